// Helpers the clustering sources share.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "qel/math/Qel_matrix.h"

namespace qel::math2_internal {

// Rows Lo..Hi of M (1-based), all columns, row by row: row r at (r - Lo) * NrOfColumns.
inline std::vector<double> RowsOf(const TMatrix& M, int Lo, int Hi) {
  const int p = M.NrOfColumns();
  std::vector<double> out;
  if (Hi < Lo) return out;
  out.resize(static_cast<size_t>(Hi - Lo + 1) * static_cast<size_t>(p));
  for (int c = 1; c <= p; ++c)
    for (int r = Lo; r <= Hi; ++r) out[static_cast<size_t>(r - Lo) * p + static_cast<size_t>(c - 1)] = M.GetVal(c, r);
  return out;
}

// Sum of (a[c] - b[c])^2 over c < p, in order.
inline double SquaredDistance(const double* a, const double* b, size_t p) {
  double s = 0.0;
  for (size_t c = 0; c < p; ++c) {
    const double d = a[c] - b[c];
    s += d * d;
  }
  return s;
}

// The range rule of the neighbour searches: bounds clamped to 1..rows, reversed ones exchanged.
inline void ClampRowRange(int rows, int& Lo, int& Hi) {
  Lo = std::clamp(Lo, 1, rows);
  Hi = std::clamp(Hi, 1, rows);
  if (Lo > Hi) std::swap(Lo, Hi);
}

}  // namespace qel::math2_internal
