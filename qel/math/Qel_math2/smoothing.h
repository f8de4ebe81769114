// Smoothing and derivatives of signals held in vectors: moving average, median and triangular
// smoothing, Savitzky-Golay quadratic smoothing and derivatives, filtering with a kernel.
//
// The window routines process SourceVec[FirstElem..LastElem] (clamped, in either order) and
// write DestVec[1..L], L = LastElem - FirstElem + 1, without resizing it; the h = WinLen div 2
// places at each end repeat the nearest computed value, and DestVec's OnChange fires once.
// They raise EQELMath2Error ("Routine: reason") before writing anything: a missing vector,
// a range not longer than the window, a window length out of range, an even window length.
// SourceVec may be DestVec: every value is formed from the samples as they were.
//
// Accuracy: each value is its formula evaluated in double in the order written below (the tests
// compare every CPU level with the formulas bit for bit). Cost: WinLen multiplications and
// additions per value; the median sorts its WinLen values with SortArray per value (one progress
// step per pass).
#pragma once

#include <array>
#include <cstdint>
#include <numeric>

#include "qel/math/qelnumorix_export.h"

namespace qel {

class TVector;

// A Savitzky-Golay row: the normaliser N, then c_0 .. c_12 (0 beyond c_h).
using TGolayRow = std::array<int32_t, 14>;
// Rows for the windows 5, 7, .., 25: row (WinLen - 3) div 2 - 1.
using TGolayTable = std::array<TGolayRow, 11>;

namespace math2_golay {
constexpr TGolayRow ReducedGolayRow(TGolayRow r, int m) {
  int32_t g = 0;
  for (int i = 0; i <= m + 1; ++i) g = std::gcd(g, r[static_cast<size_t>(i)]);
  for (int i = 0; i <= m + 1; ++i) r[static_cast<size_t>(i)] /= g;
  return r;
}
constexpr TGolayTable MakeGolayPoly() {
  TGolayTable t{};
  for (int m = 2; m <= 12; ++m) {
    TGolayRow r{};
    r[0] = (2 * m - 1) * (2 * m + 1) * (2 * m + 3) / 3;
    for (int i = 0; i <= m; ++i) r[static_cast<size_t>(i + 1)] = 3 * m * m + 3 * m - 1 - 5 * i * i;
    t[static_cast<size_t>(m - 2)] = ReducedGolayRow(r, m);
  }
  return t;
}
constexpr TGolayTable MakeGolay2ndDeriv() {
  TGolayTable t{};
  for (int m = 2; m <= 12; ++m) {
    TGolayRow r{};
    int32_t twiceN = 0;
    for (int i = 0; i <= m; ++i) {
      r[static_cast<size_t>(i + 1)] = 3 * i * i - m * (m + 1);
      twiceN += (i == 0 ? 0 : 2) * r[static_cast<size_t>(i + 1)] * i * i;
    }
    r[0] = twiceN / 2;
    t[static_cast<size_t>(m - 2)] = ReducedGolayRow(r, m);
  }
  return t;
}
}  // namespace math2_golay

// Quadratic smoothing: c_i = 3m^2 + 3m - 1 - 5i^2, N = (2m - 1)(2m + 1)(2m + 3)/3, reduced.
inline constexpr TGolayTable GolayPoly = math2_golay::MakeGolayPoly();
// Second derivative: c_i = 3i^2 - m(m + 1), N = 1/2 sum c_i i^2, reduced.
inline constexpr TGolayTable Golay2ndDeriv = math2_golay::MakeGolay2ndDeriv();
// First-derivative divisors D_h = h(h + 1)(2h + 1)/3 for h = 2..12 (entry h - 2).
inline constexpr std::array<int32_t, 11> GolayFirstDerivDiv = {10, 28, 60, 110, 182, 280, 408, 570, 770, 1012, 1300};

// The value at centre i (x = SourceVec); every sum adds its terms by increasing k.
// (0 + x[i - h] + ... + x[i + h]) / WinLen.
QELNUMORIX_EXPORT void MovingAverageSmooth(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec,
                                           int WinLen);
// The middle quartile of TVector::Quartiles over x[i], x[i + 1], x[i - 1], x[i + 2], x[i - 2], ...
QELNUMORIX_EXPORT void MovingMedianSmooth(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec,
                                          int WinLen);
// ((h + 1) x[i] + sum_k (h + 1 - k) (x[i + k] + x[i - k])) * 4 / (WinLen + 1)^2.
QELNUMORIX_EXPORT void WeightedAverageSmooth(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec,
                                             int WinLen);
// WinLen 5..25 for the three Savitzky-Golay routines. Smoothing and second derivative:
// (c_0 x[i] + sum_k c_k (x[i + k] + x[i - k])) / N with the row of GolayPoly or Golay2ndDeriv;
// first derivative: (0 + (-h) x[i - h] + ... + h x[i + h]) / D_h.
QELNUMORIX_EXPORT void PolynomialSmooth(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec,
                                        int WinLen);
QELNUMORIX_EXPORT void FirstDeriv(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec, int WinLen);
QELNUMORIX_EXPORT void SecondDeriv(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec, int WinLen);

// DestVec (resized to SourceVec's size)[i - FirstElem + 1] := 0 + x[j_1] FilterKernel[1] + ...,
// j_k = i - K div 2 + k - 1 held to FirstElem..LastElem; any kernel length K below the range.
// DestVec may be SourceVec or FilterKernel: the values as they were act.
QELNUMORIX_EXPORT void MovingKernelFilter(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec,
                                          const TVector* FilterKernel);

}  // namespace qel
