// Rectangular blocks of a column-major cell buffer, shared by TMatrix and the dense TIntMatrix:
// made-valid ranges, column runs, block copies into and out of a matrix, lines copied to vectors
// and arrays, rank selection and quartiles of a copy, a cache-blocked transposition, and the
// operations whose dense forms the two classes share.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "qel/math/Qel_math1/moments.h"
#include "qel/math/Qel_math1/sort.h"
#include "qel/math/Qel_matrix/internal/access.h"
#include "qel/math/Qel_matrix/internal/cells.h"
#include "qel/math/Qel_matrix/intmatrix.h"
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/math/Qel_openarrays/marginals.h"
#include "qel/math/Qel_vector/vector.h"
#include "qel/platform/rtl/numconv.h"

namespace qel::matrix_internal {

// A range made valid by the matrix's validators, 1-based and inclusive. It is never empty for a
// dense matrix; for a sparse TIntMatrix without columns or rows it can be (High = Low - 1).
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

// The type of a matrix's cells (double, int32_t).
template <class M>
using CellOf = typename std::remove_cvref_t<decltype(Access::Cells(std::declval<M&>()))>::value_type;

// True when the cells of m lie in its contiguous buffer: every matrix but a sparse TIntMatrix.
inline bool HasDenseCells(const TMatrix&) { return true; }
inline bool HasDenseCells(const TIntMatrix& m) { return !Access::IsSparse(m); }

// A value converted to the cell type V: reals to an integer cell are rounded (halves to even).
template <class V, class X>
V CellValue(X x) {
  if constexpr (std::is_integral_v<V> && std::is_floating_point_v<X>)
    return RoundInt(x);
  else
    return static_cast<V>(x);
}

// Mean and Variance of n values from their shifted sums: the variance is the sample variance
// (divisor n - 1) for n >= 3, never negative, and 1.0 for fewer values.
inline void FinishMeanVar(const TShiftedSums& Dev, double n, double& Mean, double& Variance) {
  Mean = Dev.Mean(n);
  Variance = 1.0;
  if (n >= 3) {
    Variance = Dev.SquaredDeviations(n) / (n - 1);
    if (Variance < 0) Variance = 0.0;
  }
}

// Run(c, cells, n) for every column c of the block, with the n cells of its rows (contiguous).
// M is the matrix class, const for reading; its cells must be dense.
template <class M, class F>
void ForEachColumnRun(M& m, const TBlock& b, F&& Run) {
  auto& cells = Access::Cells(m);
  const size_t rows = static_cast<size_t>(Access::NRow(m));
  const size_t n = b.Rows();
  for (int c = b.LowCol; c <= b.HighCol; ++c)
    Run(c, cells.data() + static_cast<size_t>(c - 1) * rows + static_cast<size_t>(b.LowRow - 1), n);
}

// Stores Read(c, r) for c in Lc..Hc, r in Lr..Hr (column by column) at (c + Dc, r + Dr) of m,
// converted to m's cell type. With an OnChange handler, and always for a sparse TIntMatrix,
// every cell goes through SetVal (one event each; a handler that resizes m cannot make the loop
// leave it; a sparse matrix grows); otherwise the targets inside m are written directly.
// Targets outside a dense m are dropped either way. Offsets and indices are 64-bit, so no
// placement can overflow.
template <class M, class Read>
void StoreBlock(M& m, int64_t Lc, int64_t Hc, int64_t Lr, int64_t Hr, int64_t Dc, int64_t Dr, Read&& read) {
  using V = CellOf<M>;
  if (m.OnChange || !HasDenseCells(m)) {
    for (int64_t c = Lc; c <= Hc; ++c) {
      const int64_t tc = c + Dc;
      for (int64_t r = Lr; r <= Hr; ++r) {
        const int64_t tr = r + Dr;
        const V v = CellValue<V>(read(c, r));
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
    for (int64_t r = r0; r <= r1; ++r) cells[static_cast<size_t>(at + r)] = CellValue<V>(read(c, r));
  }
}

// Source bounds of the matrix-to-matrix copies: each bound limited to Count and raised to at
// least 1, then a reversed pair swapped (a pair of zeros is the first line, not all of them).
// An empty sparse source (Count 0) thus copies its cell (1, 1), which reads 0.
inline void LimitSourcePair(int& Lo, int& Hi, int Count) {
  Lo = std::max(std::min(Lo, Count), 1);
  Hi = std::max(std::min(Hi, Count), 1);
  if (Lo > Hi) std::swap(Lo, Hi);
}

// Cells First..Last of one row (column) to a vector: zeros, then cell k to element
// k - First + DestElem where that element exists. Nothing unless some element of the span lies
// inside the vector. Cell(k) should read through GetVal, so that a handler of the vector that
// changes the matrix cannot make the loop read outside it.
template <class Vec, class Cell>
void LineToVec(Vec* Dest, int First, int Last, int DestElem, Cell&& cell) {
  const int64_t len = Dest->NrOfElem(), cells = int64_t{Last} - First + 1;
  if (DestElem > len || DestElem < 2 - cells) return;
  Dest->Fill(0);
  // Only the cells that land on elements 1..len.
  const int64_t k0 = std::max<int64_t>(First, int64_t{First} + 1 - DestElem);
  const int64_t k1 = std::min<int64_t>(Last, int64_t{First} + len - DestElem);
  for (int64_t k = k0; k <= k1; ++k) Dest->SetVal(static_cast<int>(k - First + DestElem), cell(static_cast<int>(k)));
}

// The same into an existing array with a 0-based DestElem (its length stays).
template <class T, class Cell>
void LineToArray(std::vector<T>& Dest, int First, int Last, int DestElem, Cell&& cell) {
  const int64_t len = static_cast<int64_t>(Dest.size()), cells = int64_t{Last} - First + 1;
  if (DestElem > len - 1 || DestElem < 1 - cells) return;
  std::fill(Dest.begin(), Dest.end(), T{});
  // Only the cells that land on indices 0..len - 1.
  const int64_t k0 = std::max<int64_t>(First, int64_t{First} - DestElem);
  const int64_t k1 = std::min<int64_t>(Last, int64_t{First} + len - 1 - DestElem);
  for (int64_t k = k0; k <= k1; ++k) Dest[static_cast<size_t>(k - First + DestElem)] = cell(static_cast<int>(k));
}

// Cells of the source range of a dense matrix to Dest[DestCol..][DestRow..] (0-based), cut to
// what fits; Dest keeps its size. 0; -1 empty Dest; -2 the column validator corrected a bound;
// -3 the row validator corrected the range; -4 DestCol or DestRow outside Dest. Reals going to
// an integer array are rounded half to even.
template <class M, class T>
int CopyBlockToArray(const M& m, std::vector<std::vector<T>>& Dest, int SrcColLo, int SrcRowLo, int SrcColHi,
                     int SrcRowHi, int DestCol, int DestRow) {
  if (Dest.empty() || Dest[0].empty()) return -1;
  if (m.MakeValidColRange(SrcColLo, SrcColHi) == -1) return -2;
  if (m.MakeValidRowRange(SrcRowLo, SrcRowHi) == -1) return -3;
  const int64_t dc = static_cast<int64_t>(Dest.size()), dr = static_cast<int64_t>(Dest[0].size());
  if (DestCol < 0 || DestCol >= dc || DestRow < 0 || DestRow >= dr) return -4;
  const int64_t hc = std::min<int64_t>(SrcColHi, SrcColLo + (dc - DestCol) - 1);
  const int64_t hr = std::min<int64_t>(SrcRowHi, SrcRowLo + (dr - DestRow) - 1);
  const auto& cells = Access::Cells(m);
  const size_t nr = static_cast<size_t>(m.NrOfRows());
  for (int64_t c = SrcColLo; c <= hc; ++c) {
    auto& col = Dest[static_cast<size_t>(c - SrcColLo + DestCol)];
    // A column shorter than the first (outside the contract) takes what fits.
    const int64_t last = std::min<int64_t>(hr, SrcRowLo + (static_cast<int64_t>(col.size()) - DestRow) - 1);
    const auto* p = cells.data() + static_cast<size_t>(c - 1) * nr;
    for (int64_t r = SrcRowLo; r <= last; ++r)
      col[static_cast<size_t>(r - SrcRowLo + DestRow)] = CellValue<T>(p[r - 1]);
  }
  return 0;
}

// Src[i] to (Col, Row + i) (AsColumn) or (Col + i, Row) for i in FirstElem..LastElem (0, 0:
// all; reversed swapped), through StoreBlock. 0; -1 empty Src; -4 a bound outside Src; -5 Col or
// Row outside the matrix.
template <class M, class T>
int CopyArrayIn(M& m, const std::vector<T>& Src, int FirstElem, int LastElem, int Col, int Row, bool AsColumn) {
  if (Src.empty()) return -1;
  const int64_t len = static_cast<int64_t>(Src.size());
  if (FirstElem == 0 && LastElem == 0) LastElem = static_cast<int>(std::min<int64_t>(len - 1, INT32_MAX));
  if (FirstElem < 0 || FirstElem >= len || LastElem < 0 || LastElem >= len) return -4;
  if (Col < 1 || Col > m.NrOfColumns() || Row < 1 || Row > m.NrOfRows()) return -5;
  if (FirstElem > LastElem) std::swap(FirstElem, LastElem);
  // Index 0 of the array belongs to (Col, Row).
  const auto read = [&Src](int64_t c, int64_t r) { return Src[static_cast<size_t>(c + r)]; };
  if (AsColumn)
    StoreBlock(m, 0, 0, FirstElem, LastElem, Col, Row, read);
  else
    StoreBlock(m, FirstElem, LastElem, 0, 0, Col, Row, read);
  return 0;
}

// Src[c][r] to (Col + c, Row + r) for the given 0-based ranges (a pair of zeros: the whole
// dimension; a reversed pair copies nothing), through StoreBlock. 0; -1 empty Src; -2 a column
// bound outside Src; -3 a row bound outside Src; -5 Col or Row outside the matrix.
template <class M, class T>
int Copy2DArrayIn(M& m, const std::vector<std::vector<T>>& Src, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi,
                  int Col, int Row) {
  if (Src.empty() || Src[0].empty()) return -1;
  const int64_t nc = static_cast<int64_t>(Src.size()), nr = static_cast<int64_t>(Src[0].size());
  if (SrcColLo == 0 && SrcColHi == 0) SrcColHi = static_cast<int>(std::min<int64_t>(nc - 1, INT32_MAX));
  if (SrcRowLo == 0 && SrcRowHi == 0) SrcRowHi = static_cast<int>(std::min<int64_t>(nr - 1, INT32_MAX));
  if (SrcColLo < 0 || SrcColLo >= nc || SrcColHi < 0 || SrcColHi >= nc) return -2;
  if (SrcRowLo < 0 || SrcRowLo >= nr || SrcRowHi < 0 || SrcRowHi >= nr) return -3;
  if (Col < 1 || Col > m.NrOfColumns() || Row < 1 || Row > m.NrOfRows()) return -5;
  // A reversed pair copies nothing (the loops below do not run).
  // Cells beyond a column shorter than the first (outside the contract) read nothing: they are
  // left out by limiting each column's rows.
  for (int64_t c = SrcColLo; c <= SrcColHi; ++c) {
    const auto& col = Src[static_cast<size_t>(c)];
    const int64_t hr = std::min<int64_t>(SrcRowHi, static_cast<int64_t>(col.size()) - 1);
    StoreBlock(m, c, c, SrcRowLo, hr, Col, Row, [&col](int64_t, int64_t r) { return col[static_cast<size_t>(r)]; });
  }
  return 0;
}

// The value of rank Round(prob * n / 100) (halves to even, at most n - 1, 0-based) among the n
// values, by partitioning; prob is clamped into 0..100. The values are reordered, which leaves
// every rank's value where a later selection finds it.
inline double SelectRank(std::span<double> v, double prob) {
  const int64_t n = static_cast<int64_t>(v.size());
  const int64_t k = std::min<int64_t>(Round(std::clamp(prob, 0.0, 100.0) * static_cast<double>(n) / 100.0), n - 1);
  return QuickSelect(v, static_cast<int32_t>(k), 0, static_cast<int32_t>(n - 1));
}

// Quartiles of the n >= 1 values t, sorted ascending: at the positions (n + 1) * p, the
// integer part clamped into 1 .. n - 1 (the fraction then 0), interpolated in double precision.
template <class T>
void SortedQuartiles(std::span<const T> t, double& Q1, double& Q2, double& Q3) {
  const size_t n = t.size();
  if (n == 1) {
    Q1 = Q2 = Q3 = static_cast<double>(t[0]);
    return;
  }
  const auto quartile = [&t, n](double p) {
    const double x = static_cast<double>(n + 1) * p;
    int64_t pos = Trunc(x);
    double frac = Frac(x);
    if (pos == 0) {
      pos = 1;
      frac = 0;
    }
    if (pos > static_cast<int64_t>(n) - 1) {
      pos = static_cast<int64_t>(n) - 1;
      frac = 0;
    }
    const double lo = static_cast<double>(t[static_cast<size_t>(pos - 1)]);
    const double hi = static_cast<double>(t[static_cast<size_t>(pos)]);
    return lo + (hi - lo) * frac;
  };
  Q1 = quartile(0.25);
  Q2 = quartile(0.5);
  Q3 = quartile(0.75);
}

// Dst[r * nc + c] := Src[c * nr + r]: the transpose of nc columns of nr rows (column by column)
// into nr columns of nc rows, in tiles that stay in the cache.
template <class T>
void TransposeInto(const T* Src, size_t nc, size_t nr, T* Dst) {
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

// The operations of TMatrix and TIntMatrix that are the same on the dense buffer. M is the
// class; its cells must be dense (the integer matrix's members guard against sparse storage).

// Dest := one array per column, holding that column's cells.
template <class M, class T>
void ColumnsToArrays(const M& m, std::vector<std::vector<T>>& Dest) {
  const auto& cells = Access::Cells(m);
  const size_t nr = static_cast<size_t>(Access::NRow(m));
  AllocOr(m, [&] {
    Dest.resize(static_cast<size_t>(Access::NCol(m)));
    for (size_t c = 0; c < Dest.size(); ++c)
      Dest[c].assign(cells.begin() + static_cast<ptrdiff_t>(c * nr),
                     cells.begin() + static_cast<ptrdiff_t>((c + 1) * nr));
  });
}

// The array routine's edge vector of a copy of the cells, with 0-based indices Ix0; Dest (not
// nil) is then sized to it and filled through SetVal, so its handlers see the finished result.
// The routine's result; at -1 Dest is left alone.
template <class M>
int EdgeVectorOf(const M& m, TOrientation Orient, TEdgeOp EdgeOp, const TIntArray& Ix0, TVector* Dest) {
  std::vector<std::vector<CellOf<M>>> cells;
  TDoubleArray out;
  ColumnsToArrays(m, cells);
  const int result = qel::EdgeVector(cells, Orient, EdgeOp, Ix0, out);
  if (result == -1) return -1;
  Dest->SetVecSize(static_cast<int>(out.size()));
  for (size_t i = 0; i < out.size(); ++i) Dest->SetVal(static_cast<int>(i + 1), out[i]);
  return result;
}

template <class M>
int DichotomizeOf(const M& m, CellOf<M> Threshold, TBool2DArray& ResultArray) {
  const size_t nc = static_cast<size_t>(Access::NCol(m)), nr = static_cast<size_t>(Access::NRow(m));
  AllocOr(m, [&] {
    ResultArray.resize(nc);
    for (auto& col : ResultArray) col.resize(nr);
  });
  int64_t count = 0;
  for (size_t c = 0; c < nc; ++c) {
    const auto* p = Access::Cells(m).data() + c * nr;
    Boolean* out = ResultArray[c].data();
    for (size_t r = 0; r < nr; ++r) {
      out[r] = p[r] > Threshold;
      count += out[r];
    }
  }
  return Wrap32(count);
}

template <class M>
double GeometricMeanOf(const M& m, int LowCol, int LowRow, int HighCol, int HighRow) {
  const TBlock b = ValidBlock(m, LowCol, LowRow, HighCol, HighRow);
  double s = 0;
  bool zero = false;
  ForEachColumnRun(m, b, [&](int, const auto* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if (p[i] < 0) Raise(m, "negative argument passed to GeometricMean");
      if (p[i] == 0)
        zero = true;  // the rest is still checked for negative cells
      else if (!zero)
        s += std::log(static_cast<double>(p[i]));
    }
  });
  if (zero) return 0.0;
  return std::exp(s / static_cast<double>(b.Rows()) / static_cast<double>(b.Cols()));
}

template <class M>
double HarmonicMeanOf(const M& m, int LowCol, int LowRow, int HighCol, int HighRow) {
  const TBlock b = ValidBlock(m, LowCol, LowRow, HighCol, HighRow);
  double s = 0;
  ForEachColumnRun(m, b, [&](int, const auto* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if (p[i] <= 0) Raise(m, "negative or zero argument passed to HarmonicMean");
      s += 1.0 / p[i];
    }
  });
  return static_cast<double>(b.Cells()) / s;
}

// The moments of the class's SkewKurt with the small-sample corrections; both 0 for fewer than
// four cells.
template <class M>
void SkewKurtSampleOf(const M& m, int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness,
                      double& Kurtosis) {
  double g1 = 0, g2 = 0;
  m.SkewKurt(LowCol, LowRow, HighCol, HighRow, g1, g2);
  const double n = static_cast<double>(ValidBlock(m, LowCol, LowRow, HighCol, HighRow).Cells());
  if (n < 4) {
    Skewness = 0;
    Kurtosis = 0;
    return;
  }
  Skewness = g1 * n * n / ((n - 1) * (n - 2));
  Kurtosis = (g2 + 3) * n * n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) - 3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3));
}

// Columns become rows, through a buffer of their own; no event.
template <class M>
void TransposeCells(M& m) {
  auto& cells = Access::Cells(m);
  std::remove_cvref_t<decltype(cells)> t;
  AllocOr(m, [&] { t.resize(cells.size()); });
  TransposeInto(cells.data(), static_cast<size_t>(Access::NCol(m)), static_cast<size_t>(Access::NRow(m)), t.data());
  cells.swap(t);
  std::swap(Access::NCol(m), Access::NRow(m));
}

template <class M>
void MirrorColumnsOf(M& m) {
  auto& cells = Access::Cells(m);
  const size_t nr = static_cast<size_t>(Access::NRow(m));
  for (size_t a = 0, b = static_cast<size_t>(Access::NCol(m)) - 1; a < b; ++a, --b)
    std::swap_ranges(cells.begin() + static_cast<ptrdiff_t>(a * nr),
                     cells.begin() + static_cast<ptrdiff_t>((a + 1) * nr),
                     cells.begin() + static_cast<ptrdiff_t>(b * nr));
  m.Changed();
}

template <class M>
void MirrorRowsOf(M& m) {
  auto& cells = Access::Cells(m);
  const size_t nr = static_cast<size_t>(Access::NRow(m));
  for (size_t c = 0; c < static_cast<size_t>(Access::NCol(m)); ++c)
    std::reverse(cells.begin() + static_cast<ptrdiff_t>(c * nr), cells.begin() + static_cast<ptrdiff_t>((c + 1) * nr));
  m.Changed();
}

// An index outside the matrix changes nothing (no event).
template <class M>
void ExchangeColumnsOf(M& m, int c1, int c2) {
  const int nc = Access::NCol(m);
  if (c1 < 1 || c1 > nc || c2 < 1 || c2 > nc) return;
  auto& cells = Access::Cells(m);
  const size_t nr = static_cast<size_t>(Access::NRow(m));
  if (c1 != c2)
    std::swap_ranges(cells.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(c1 - 1) * nr),
                     cells.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(c1) * nr),
                     cells.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(c2 - 1) * nr));
  m.Changed();
}

template <class M>
void ExchangeRowsOf(M& m, int r1, int r2) {
  const int nr = Access::NRow(m);
  if (r1 < 1 || r1 > nr || r2 < 1 || r2 > nr) return;
  auto& cells = Access::Cells(m);
  const size_t rows = static_cast<size_t>(nr);
  for (size_t c = 0; c < static_cast<size_t>(Access::NCol(m)); ++c)
    std::swap(cells[c * rows + static_cast<size_t>(r1 - 1)], cells[c * rows + static_cast<size_t>(r2 - 1)]);
  m.Changed();
}

}  // namespace qel::matrix_internal
