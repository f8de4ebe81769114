// Rectangular blocks of a column-major cell buffer: made-valid ranges, column runs, block copies
// into and out of a TMatrix, and a cache-blocked transposition.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "qel/math/Qel_matrix/internal/access.h"
#include "qel/math/Qel_matrix/matrix.h"

namespace qel::matrix_internal {

// A range made valid by the matrix's validators (so never empty), 1-based and inclusive.
struct TBlock {
  int LowCol, LowRow, HighCol, HighRow;
  size_t Cols() const { return static_cast<size_t>(int64_t{HighCol} - LowCol + 1); }
  size_t Rows() const { return static_cast<size_t>(int64_t{HighRow} - LowRow + 1); }
  size_t Cells() const { return Cols() * Rows(); }
};

template <class M>
TBlock ValidBlock(const M& m, int LowCol, int LowRow, int HighCol, int HighRow) {
  m.MakeValidColRange(LowCol, HighCol);
  m.MakeValidRowRange(LowRow, HighRow);
  return {LowCol, LowRow, HighCol, HighRow};
}

// Mean := Sum / n; Variance := the sample variance (divisor n - 1) for n >= 3, never negative,
// and 1.0 for fewer values.
inline void FinishMeanVar(double Sum, double SumSq, double n, double& Mean, double& Variance) {
  Mean = Sum / n;
  Variance = 1.0;
  if (n >= 3) {
    Variance = (SumSq - Sum * Sum / n) / (n - 1);
    if (Variance < 0) Variance = 0.0;
  }
}

// Run(c, cells, n) for every column c of the block, with the n cells of its rows (contiguous).
template <class F>
void ForEachColumnRun(const TMatrix& m, const TBlock& b, F&& Run) {
  const auto& cells = Access::Cells(m);
  const size_t rows = static_cast<size_t>(Access::NRow(m));
  const size_t n = b.Rows();
  for (int c = b.LowCol; c <= b.HighCol; ++c)
    Run(c, cells.data() + static_cast<size_t>(c - 1) * rows + static_cast<size_t>(b.LowRow - 1), n);
}
template <class F>
void ForEachColumnRun(TMatrix& m, const TBlock& b, F&& Run) {
  auto& cells = Access::Cells(m);
  const size_t rows = static_cast<size_t>(Access::NRow(m));
  const size_t n = b.Rows();
  for (int c = b.LowCol; c <= b.HighCol; ++c)
    Run(c, cells.data() + static_cast<size_t>(c - 1) * rows + static_cast<size_t>(b.LowRow - 1), n);
}

// Stores Read(c, r) for c in Lc..Hc, r in Lr..Hr (column by column) at (c + Dc, r + Dr) of m.
// With an OnChange handler every cell goes through SetVal (one event each; a handler that
// resizes m cannot make the loop leave it); without one the targets inside m are written
// directly. Targets outside m are dropped either way. Offsets and indices are 64-bit, so no
// placement can overflow.
template <class Read>
void StoreBlock(TMatrix& m, int64_t Lc, int64_t Hc, int64_t Lr, int64_t Hr, int64_t Dc, int64_t Dr, Read&& read) {
  if (m.OnChange) {
    for (int64_t c = Lc; c <= Hc; ++c) {
      const int64_t tc = c + Dc;
      for (int64_t r = Lr; r <= Hr; ++r) {
        const int64_t tr = r + Dr;
        const double v = read(c, r);
        if (tc >= 1 && tc <= INT32_MAX && tr >= 1 && tr <= INT32_MAX)
          m.SetVal(static_cast<int>(tc), static_cast<int>(tr), v);
      }
    }
    return;
  }
  const int64_t nc = Access::NCol(m), nr = Access::NRow(m);
  const int64_t c0 = std::max(Lc, 1 - Dc), c1 = std::min(Hc, nc - Dc);
  const int64_t r0 = std::max(Lr, 1 - Dr), r1 = std::min(Hr, nr - Dr);
  auto& cells = Access::Cells(m);
  for (int64_t c = c0; c <= c1; ++c) {
    const int64_t at = (c + Dc - 1) * nr + Dr - 1;  // + r lands inside the target column
    for (int64_t r = r0; r <= r1; ++r) cells[static_cast<size_t>(at + r)] = read(c, r);
  }
}

// Dst[r * nc + c] := Src[c * nr + r]: the transpose of nc columns of nr rows (column by column)
// into nr columns of nc rows, in tiles that stay in the cache.
inline void TransposeInto(const double* Src, size_t nc, size_t nr, double* Dst) {
  constexpr size_t kTile = 32;
  for (size_t c0 = 0; c0 < nc; c0 += kTile) {
    const size_t c1 = std::min(nc, c0 + kTile);
    for (size_t r0 = 0; r0 < nr; r0 += kTile) {
      const size_t r1 = std::min(nr, r0 + kTile);
      for (size_t c = c0; c < c1; ++c)
        for (size_t r = r0; r < r1; ++r) Dst[r * nc + c] = Src[c * nr + r];
    }
  }
}

}  // namespace qel::matrix_internal
