/*
 * Interpolates linearly in pivot tables and bilinearly within one cell, without keeping state
 * between calls. Evenly spaced tables of either element type go through one template, which
 * computes the segment index directly from x; x-y tables have arbitrary spacing and are scanned
 * pivot by pivot. Both reject tables that are too small before they touch a segment.
 */
#include "qel/math/Qel_math1/interpolation.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "qel/math/Qel_math1/unit.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

// Differences of integer neighbours are exact in 64 bits, so no pair can wrap.
inline double Diff(double a, double b) { return a - b; }
// Widening a first makes the subtraction 64-bit: 2147483647 - (-1) gives 2147483648 instead of
// overflowing.
inline double Diff(int32_t a, int32_t b) { return static_cast<double>(int64_t{a} - b); }

template <class T>
double Interpol(double x, double First, double Last, const std::vector<T>& Tab) {
  const int64_t n = static_cast<int64_t>(Tab.size());
  if (n < 2) throw EQELMath1Error("InterpolTable: pivot array must contain at least 2 values");
  if (Last - First == 0) throw EQELMath1Error("InterpolTable: specified range of pivot array is zero");
  auto at = [&](int64_t i) { return Tab[static_cast<size_t>(i)]; };
  const double steps = static_cast<double>(n - 1);
  // Rounding can carry t of a point just inside the table onto the last pivot: keep the
  // segment index inside the table.
  auto segment = [&](double t) { return std::clamp<int64_t>(Trunc(t), 0, n - 2); };
  // With First = 0, Last = 10 and Tab = {0, 10, 40}, x = 7.5 gives t = 1.5, so i = 1 and the
  // result is 10 + 30 * 0.5 = 25.
  if (Last > First) {
    if (x <= First) return at(0) + Diff(at(1), at(0)) * (x - First) / (Last - First) * steps;
    if (x >= Last) return at(n - 1) + Diff(at(n - 1), at(n - 2)) * (x - Last) / (Last - First) * steps;
    const double t = (x - First) / (Last - First) * steps;
    const int64_t i = segment(t);
    return at(i) + Diff(at(i + 1), at(i)) * (t - static_cast<double>(i));
  }
  // The divisor First - Last is positive here, the reverse of the pivots' direction, hence the
  // minus sign in both extensions.
  if (x <= Last) return at(n - 1) - Diff(at(n - 1), at(n - 2)) * (x - Last) / (First - Last) * steps;
  if (x >= First) return at(0) - Diff(at(1), at(0)) * (x - First) / (First - Last) * steps;
  // t counts segments up from the Last end, so j mirrors the index back into the table. For First
  // = 10, Last = 0 and Tab = {40, 10, 0}, x = 7.5 gives t = 1.5, j = 1 and 10 + 30 * 0.5 = 25.
  const double t = (x - Last) / (First - Last) * steps;
  const int64_t i = segment(t);
  const int64_t j = n - 1 - i;
  return at(j) + Diff(at(j - 1), at(j)) * (t - static_cast<double>(i));
}

}  // namespace

double InterpolXYTable(double x, const TDouble2DArray& Table, bool Extrapolate) {
  if (Table.empty()) throw EQELMath1Error("InterpolXYTable: pivot array must contain 2 columns");
  if (Table[0].size() < 2) throw EQELMath1Error("InterpolXYTable: pivot array must contain at least 2 rows");
  if (Table.size() != 2) throw EQELMath1Error("InterpolXYTable: pivot array must contain 2 columns");
  const TDoubleArray& X = Table[0];
  const TDoubleArray& Y = Table[1];
  // Columns of unequal length are used up to the shorter one.
  const size_t n = std::min(X.size(), Y.size());
  if (n < 2) throw EQELMath1Error("InterpolXYTable: pivot array must contain at least 2 rows");
  const bool ascending = X[n - 1] >= X[0];
  // Strict bounds guarantee that either scan stops inside the table, and that the pivots around x
  // differ, so the division is never by zero even when pivots repeat.
  if (ascending ? (X[0] < x && x < X[n - 1]) : (X[n - 1] < x && x < X[0])) {
    if (ascending) {
      size_t i = 1;
      while (X[i] < x) ++i;
      return Y[i] + (x - X[i]) / (X[i] - X[i - 1]) * (Y[i] - Y[i - 1]);
    }
    size_t j = n - 2;
    while (X[j] < x) --j;
    return Y[j] + (x - X[j]) / (X[j] - X[j + 1]) * (Y[j] - Y[j + 1]);
  }
  // At an end pivot the table holds the value itself.
  if (x == X[0]) return Y[0];
  if (x == X[n - 1]) return Y[n - 1];
  if (!Extrapolate) return std::numeric_limits<double>::quiet_NaN();
  if (ascending ? x <= X[0] : x >= X[0]) return Y[0] + (x - X[0]) / (X[1] - X[0]) * (Y[1] - Y[0]);
  return Y[n - 1] + (x - X[n - 1]) / (X[n - 1] - X[n - 2]) * (Y[n - 1] - Y[n - 2]);
}

double InterpolTable(double x, double First, double Last, const TDoubleArray& Table) {
  return Interpol(x, First, Last, Table);
}

double InterpolTable(double x, double First, double Last, const TIntArray& Table) {
  return Interpol(x, First, Last, Table);
}

double InterpolZofXYRect(double z00, double z01, double z10, double z11, double fx, double fy) {
  // a and b are the values at fx on the two y edges; fy then blends between them.
  const double a = z00 + fx * (z10 - z00);
  const double b = z01 + fx * (z11 - z01);
  return a + fy * (b - a);
}

}  // namespace qel
