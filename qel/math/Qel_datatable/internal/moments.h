// Sums of squared deviations without cancellation, for the table's variances, standardising and
// correlations: a first pass gives the mean, the second sums the deviations from it, d = x - c,
// and Σd² - (Σd)²/n removes what the rounded centre c leaves. Σx² - (Σx)²/n would lose the
// spread to the square of a common offset: 1e8 + 1, 1e8 + 2, 1e8 + 3 gives 0 instead of 2.
#pragma once

namespace qel::datatable_internal {

// The centre for the second pass: the first pass's mean, kept within the values' range Lo..Hi
// (rounding can put the mean of nearly equal values just outside), so that constant data
// centre exactly and have no spread at all. NaN stays NaN.
inline double CentreOfValues(double Sum, double n, double Lo, double Hi) {
  double c = Sum / n;
  if (c < Lo) c = Lo;
  if (c > Hi) c = Hi;
  return c;
}

// Running sums of the second pass for one set of values.
struct TDeviationSums {
  double Centre = 0.0;
  double Sum = 0.0;    // Σ (x - Centre)
  double SumSq = 0.0;  // Σ (x - Centre)²

  void Add(double x) {
    const double d = x - Centre;
    Sum += d;
    SumSq += d * d;
  }
  // Σ (x - mean)² of the n values added; rounding may leave it a little below 0.
  double SquaredDeviations(double n) const { return SumSq - Sum * Sum / n; }
};

// First-pass bookkeeping: count, sum and range.
struct TFirstPass {
  double n = 0.0;
  double Sum = 0.0;
  double Lo = 0.0;
  double Hi = 0.0;

  void Add(double x) {
    if (n == 0.0) {
      Lo = Hi = x;
    } else {
      if (x < Lo) Lo = x;
      if (x > Hi) Hi = x;
    }
    n += 1.0;
    Sum += x;
  }
  double Centre() const { return CentreOfValues(Sum, n, Lo, Hi); }
};

}  // namespace qel::datatable_internal
