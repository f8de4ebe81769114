// Running sums of the table's statistics in four lanes: the k-th value added goes to lane
// k mod 4, and the lanes are totalled in a fixed order. Four chains of additions instead of one,
// and the same result on every run.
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
  double Total() const { return (Lane[0] + Lane[1]) + (Lane[2] + Lane[3]); }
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
  TShiftedSums Total() const {
    TShiftedSums a = Lane[0], b = Lane[2];
    a.Merge(Lane[1]);
    b.Merge(Lane[3]);
    a.Merge(b);
    return a;
  }
};

}  // namespace qel::datatable_internal
