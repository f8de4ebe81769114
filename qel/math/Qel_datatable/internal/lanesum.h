// Running sums of the table's statistics in four lanes: the k-th value added goes to lane
// k mod 4, and the lanes are totalled in a fixed order. Four chains of additions instead of one,
// and the same result on every run; runs of values are added with the lanes in registers, with
// the same result as value by value.
#pragma once

#include <cstddef>

#include "qel/math/Qel_math1/moments.h"

namespace qel::datatable_internal {

struct TLaneSum {
  double Lane[4] = {};
  size_t Count = 0;

  void Add(double x) {
    Lane[Count & 3] += x;
    ++Count;
  }
  // Adds X[0..n), or their squares.
  void AddRun(const double* X, size_t n) { AddRunOf<false>(X, n); }
  void AddSquaresRun(const double* X, size_t n) { AddRunOf<true>(X, n); }
  double Total() const { return (Lane[0] + Lane[1]) + (Lane[2] + Lane[3]); }

 private:
  template <bool Squares>
  void AddRunOf(const double* X, size_t n) {
    const auto term = [](double x) { return Squares ? x * x : x; };
    size_t t = 0;
    for (; t < n && (Count & 3) != 0; ++t) Add(term(X[t]));
    double l0 = Lane[0], l1 = Lane[1], l2 = Lane[2], l3 = Lane[3];
    for (; t + 4 <= n; t += 4) {
      l0 += term(X[t]);
      l1 += term(X[t + 1]);
      l2 += term(X[t + 2]);
      l3 += term(X[t + 3]);
      Count += 4;
    }
    Lane[0] = l0;
    Lane[1] = l1;
    Lane[2] = l2;
    Lane[3] = l3;
    for (; t < n; ++t) Add(term(X[t]));
  }
};

// Shifted sums (variances without cancellation; Qel_math1/moments.h) in the same four lanes,
// shifted by the first value added.
struct TLaneShiftedSums {
  TShiftedSums Lane[4];
  size_t Count = 0;

  void Add(double x) {
    if (Count == 0)
      for (TShiftedSums& l : Lane) l.Shift = x;
    Lane[Count & 3].Add(x);
    ++Count;
  }
  void AddRun(const double* X, size_t n) {
    size_t t = 0;
    for (; t < n && (Count == 0 || (Count & 3) != 0); ++t) Add(X[t]);
    TShiftedSums l0 = Lane[0], l1 = Lane[1], l2 = Lane[2], l3 = Lane[3];
    for (; t + 4 <= n; t += 4) {
      l0.Add(X[t]);
      l1.Add(X[t + 1]);
      l2.Add(X[t + 2]);
      l3.Add(X[t + 3]);
      Count += 4;
    }
    Lane[0] = l0;
    Lane[1] = l1;
    Lane[2] = l2;
    Lane[3] = l3;
    for (; t < n; ++t) Add(X[t]);
  }
  TShiftedSums Total() const {
    TShiftedSums a = Lane[0], b = Lane[2];
    a.Merge(Lane[1]);
    b.Merge(Lane[3]);
    a.Merge(b);
    return a;
  }
};

}  // namespace qel::datatable_internal
