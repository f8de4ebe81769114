// Running sums for variances, standard deviations and correlations that keep their digits when
// the mean is large against the spread (map coordinates, time stamps, instrument offsets).
//
// Every value enters less a shift, one of the values themselves (by convention the first one
// met), so Σd² - (Σd)²/n cancels only the spread, not the square of a common offset: 1e8 + 1,
// 1e8 + 2, 1e8 + 3 has Σd² - (Σd)²/n = 2 exactly, where Σx² - (Σx)²/n gives 0.
//
// Accuracy: with running sums in any order the sum of squared deviations is off by at most
// 2 (n + 2) u (1 + 2 z²) of its value, u = 2^-53 and z the distance of the shift from the mean
// in standard deviations (divisor n), whatever the offset; a correlation from the pair sums is
// off by at most 1.5 times the sum of that bound for x and for y. A value of the data never
// lies more than √(n - 1) standard deviations from the mean, and the first value of ordinary
// data lies within a few. Tests measure these bounds against exact values. Plain sums of x and
// x² are off by about n u (mean / standard deviation)² instead.
//
// Inline (but for the pair sums of two arrays), so the scans that use it keep their loops and the
// compiler its registers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qel/math/qelnumorix_export.h"

namespace qel {

struct TShiftedSums {
  double Shift = 0.0;
  double Sum = 0.0;    // Σ (x - Shift)
  double SumSq = 0.0;  // Σ (x - Shift)²

  constexpr TShiftedSums() = default;
  constexpr explicit TShiftedSums(double AShift) : Shift(AShift) {}
  constexpr TShiftedSums(double AShift, double ASum, double ASumSq) : Shift(AShift), Sum(ASum), SumSq(ASumSq) {}

  void Add(double x) {
    const double d = x - Shift;
    Sum += d;
    SumSq += d * d;
  }
  // Count values equal to x at once (the unoccupied cells of a sparse matrix, say).
  void AddRepeated(double x, double Count) {
    const double d = x - Shift;
    Sum += Count * d;
    SumSq += Count * (d * d);
  }
  // The sums of more values taken with the same shift (the partial sums of one scan).
  void Merge(const TShiftedSums& Other) {
    Sum += Other.Sum;
    SumSq += Other.SumSq;
  }

  // Σ (x - mean)² of the n values added. Rounding can leave it slightly below 0; callers clamp
  // where their rules say so. NaN and infinite values give NaN.
  double SquaredDeviations(double n) const { return SumSq - Sum * Sum / n; }
  // The mean of the n values added.
  double Mean(double n) const { return Shift + Sum / n; }
};

// Adds x[i] to line i of n lines whose sums lie side by side, in arrays of their own (the
// per-row sums of a column-major matrix, say): one loop, which the compiler runs on vectors.
template <class T>
void AddToLines(const T* x, size_t n, const double* Shift, double* Sum, double* SumSq) {
  for (size_t i = 0; i < n; ++i) {
    const double d = static_cast<double>(x[i]) - Shift[i];
    Sum[i] += d;
    SumSq[i] += d * d;
  }
}

// The same for pairs (x, y), with Σ (x - X.Shift)(y - Y.Shift) for the covariance.
struct TShiftedPairSums {
  TShiftedSums X, Y;
  double SumXY = 0.0;

  constexpr TShiftedPairSums() = default;
  constexpr TShiftedPairSums(double ShiftX, double ShiftY) : X(ShiftX), Y(ShiftY) {}

  void Add(double x, double y) {
    const double dx = x - X.Shift, dy = y - Y.Shift;
    X.Sum += dx;
    X.SumSq += dx * dx;
    Y.Sum += dy;
    Y.SumSq += dy * dy;
    SumXY += dx * dy;
  }

  // The sums of more pairs taken with the same shifts.
  void Merge(const TShiftedPairSums& Other) {
    X.Merge(Other.X);
    Y.Merge(Other.Y);
    SumXY += Other.SumXY;
  }

  // Σ (x - mean x)(y - mean y) of the n pairs added.
  double CrossDeviations(double n) const { return SumXY - X.Sum * Y.Sum / n; }
};

// The pair sums of (x[i], y[i]), i < n (n >= 1), shifted by the first pair, even and odd i in
// sums of their own (the two lanes of a register; out of line for that).
QELNUMORIX_EXPORT TShiftedPairSums ShiftedPairSumsOf(const double* x, const double* y, size_t n);
QELNUMORIX_EXPORT TShiftedPairSums ShiftedPairSumsOf(const int32_t* x, const int32_t* y, size_t n);

}  // namespace qel
