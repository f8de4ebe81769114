// Sums for the table's means, variances, standardising and correlations.
//
// Sums of squared deviations come without cancellation: a first pass gives the mean, the second
// sums the deviations from it, d = x - c, and Σd² - (Σd)²/n removes what the rounded centre c
// leaves. Σx² - (Σx)²/n would lose the spread to the square of a common offset: 1e8 + 1,
// 1e8 + 2, 1e8 + 3 gives 0 instead of 2.
//
// Running sums keep four lanes, the k-th value added going to lane k mod 4, totalled in a fixed
// order: four chains of additions instead of one, and the same result on every run.
#pragma once

#include <cstddef>

namespace qel::datatable_internal {

struct TLaneSum {
  double Lane[4] = {};
  size_t Count = 0;

  void Add(double x) {
    Lane[Count & 3] += x;
    ++Count;
  }
  double Total() const { return (Lane[0] + Lane[1]) + (Lane[2] + Lane[3]); }
};

// The centre for the second pass: the first pass's mean, kept within the values' range Lo..Hi
// (rounding can put the mean of nearly equal values just outside), so that constant data
// centre exactly and have no spread at all. NaN stays NaN.
inline double CentreOfValues(double Sum, double n, double Lo, double Hi) {
  double c = Sum / n;
  if (c < Lo) c = Lo;
  if (c > Hi) c = Hi;
  return c;
}

// First pass: count, sum and range.
struct TFirstPass {
  TLaneSum Sum;
  double Lo = 0.0;
  double Hi = 0.0;

  void Add(double x) {
    if (Sum.Count == 0) {
      Lo = Hi = x;
    } else {
      if (x < Lo) Lo = x;
      if (x > Hi) Hi = x;
    }
    Sum.Add(x);
  }
  double n() const { return static_cast<double>(Sum.Count); }
  double Mean() const { return Sum.Total() / n(); }
  double Centre() const { return CentreOfValues(Sum.Total(), n(), Lo, Hi); }
};

// Second pass: the deviations from the centre.
struct TDeviationSums {
  double Centre;
  TLaneSum Sum;    // Σ (x - Centre)
  TLaneSum SumSq;  // Σ (x - Centre)²

  explicit TDeviationSums(double ACentre) : Centre(ACentre) {}

  void Add(double x) {
    const double d = x - Centre;
    Sum.Add(d);
    SumSq.Add(d * d);
  }
  // Σ (x - mean)² of the n values added; rounding may leave it a little below 0.
  double SquaredDeviations(double n) const {
    const double s = Sum.Total();
    return SumSq.Total() - s * s / n;
  }
};

}  // namespace qel::datatable_internal
