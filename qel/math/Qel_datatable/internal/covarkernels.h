// The sums behind CalcCovar, taken over chunks of rows of a block of columns.
//
// A chunk holds Cols columns of Rows rows each, column c at Data + c * Rows; Rows is a multiple
// of four and rows beyond the block are zeros. A panel covers the result rows I0..I0 + 3 ... of
// the lower triangle; I0 is a multiple of four and the chunk holds at least the panel's last
// column rounded up to four. Every result cell (i, j), j < i0 + 4 where i0 is i rounded down to
// four, has four lanes of partial sums at Acc + ((i - I0) * Stride + j) * 4: lane l adds the
// chunk's rows l, l + 4, l + 8, ... in order, each as one fused multiply-add. Chunks of a
// multiple of four rows keep every row of the block in the same lane, so the sums do not depend
// on how the block is cut into chunks or panels, nor on the processor: every path makes the same
// operations in the same order.
#pragma once

#include <cstddef>

namespace qel::datatable_internal {

// Acc(i, j) += P[r][i] * Q[r][j] over the chunk's rows, for the panel rows I0..I1 - 1 (I1 - I0
// a multiple of four) and the columns j below the end of i's group of four.
void AddLowerProducts(const double* P, const double* Q, size_t Rows, size_t I0, size_t I1, size_t Stride, double* Acc);

// Acc(i, j) += (d w) d with d = X[r][i] - X[r][j] and w = V[r][i] V[r][j] (w = 1 without V).
void AddLowerSquaredDiffs(const double* X, const double* V, size_t Rows, size_t I0, size_t I1, size_t Stride,
                          double* Acc);

// The four lanes of a cell, summed in a fixed order.
inline double LaneTotal(const double* Lanes) { return (Lanes[0] + Lanes[1]) + (Lanes[2] + Lanes[3]); }

}  // namespace qel::datatable_internal
