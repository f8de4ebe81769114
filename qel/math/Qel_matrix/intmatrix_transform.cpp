// TIntMatrix: fills, transposition, cloning, copies between integer matrices, mirroring,
// exchanges and the sorts of rows and columns.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "qel/math/Qel_matrix/internal/blocks.h"
#include "qel/math/Qel_matrix/internal/cells.h"
#include "qel/math/Qel_matrix/internal/linesort.h"
#include "qel/math/Qel_matrix/intmatrix.h"

namespace qel {

namespace mi = matrix_internal;

// Fills

void TIntMatrix::Fill(int value) {
  if (FIsSparse) {
    if (value == 0)
      ClearSparse();
    else
      for (TSpMatElemInt& e : FSpMat) e.value = value;  // unoccupied cells stay 0
  } else {
    std::fill(FMat.begin(), FMat.end(), value);
  }
  Changed();
}

void TIntMatrix::Fill(int LowCol, int HighCol, int LowRow, int HighRow, int value) {
  if (FIsSparse) return;
  mi::ForEachColumnRun(*this, mi::ValidBlock(*this, LowCol, LowRow, HighCol, HighRow),
                       [&](int, int32_t* p, size_t n) { std::fill_n(p, n, value); });
  Changed();
}

void TIntMatrix::FillDiag(int value) {
  if (FIsSparse) return;
  const int n = std::min(FNCol, FNRow);
  for (int i = 1; i <= n; ++i) FMat[Index(i, i)] = value;
  Changed();
}

void TIntMatrix::FillSerial(int Offset, int Diff) {
  if (FIsSparse) return;
  // The serial fill of a two-dimensional array: a running sum modulo 2^32 in index order, which
  // is the buffer's order.
  uint32_t v = static_cast<uint32_t>(Offset);
  const uint32_t step = static_cast<uint32_t>(Diff);
  for (int32_t& x : FMat) {
    x = static_cast<int32_t>(v);
    v += step;
  }
}

// Structure

bool TIntMatrix::Transpose() {
  if (FIsSparse) {
    for (TSpMatElemInt& e : FSpMat) std::swap(e.colidx, e.rowidx);
    std::swap(FSparseLowCol, FSparseLowRow);
    std::swap(FSparseHighCol, FSparseHighRow);
    std::swap(FNCol, FNRow);
    // No two elements share a cell, so the order by column and row is unique: any sort gives
    // the store the comb sort would.
    std::sort(FSpMat.begin(), FSpMat.end(), [](const TSpMatElemInt& a, const TSpMatElemInt& b) {
      return a.colidx < b.colidx || (a.colidx == b.colidx && a.rowidx < b.rowidx);
    });
  } else {
    mi::TransposeCells(*this);
  }
  Changed();
  Resized();
  return true;
}

void TIntMatrix::Clone(const TIntMatrix* MatSource) {
  if (MatSource == nullptr || MatSource->FIsSparse != FIsSparse) return;
  if (FIsSparse) {
    std::vector<TSpMatElemInt> store;
    mi::AllocOr(*this, [&] {
      store.reserve(std::max(MatSource->FNumAllocated, MatSource->FSpMat.size()));
      store.assign(MatSource->FSpMat.begin(), MatSource->FSpMat.end());
    });
    FSpMat.swap(store);
    FNumAllocated = MatSource->FNumAllocated;
    FAllocBy = MatSource->FAllocBy;
    FSparseLowCol = MatSource->FSparseLowCol;
    FSparseLowRow = MatSource->FSparseLowRow;
    FSparseHighCol = MatSource->FSparseHighCol;
    FSparseHighRow = MatSource->FSparseHighRow;
    FNCol = MatSource->FNCol;
    FNRow = MatSource->FNRow;
    Changed();
    Resized();
    return;
  }
  const int nc = MatSource->FNCol, nr = MatSource->FNRow;
  Resize(nc, nr);
  if (MatSource != this) {
    if (!OnChange && FNCol == nc && FNRow == nr && !FIsSparse && !MatSource->FIsSparse) {
      std::copy(MatSource->FMat.begin(), MatSource->FMat.end(), FMat.begin());
    } else {
      // One OnChange per cell; reads and stores stay inside both matrices whatever the handler
      // does to them.
      for (int c = 1; c <= nc; ++c)
        for (int r = 1; r <= nr; ++r) SetVal(c, r, MatSource->GetVal(c, r));
    }
  } else if (OnChange) {
    for (int c = 1; c <= nc; ++c)
      for (int r = 1; r <= nr; ++r) SetVal(c, r, GetVal(c, r));
  }
  Changed();
}

void TIntMatrix::CopyFrom(const TIntMatrix* MatSource, int SourceColLo, int SourceRowLo, int SourceColHi,
                          int SourceRowHi, int DestCol, int DestRow) {
  if (MatSource == nullptr) return;
  mi::LimitSourcePair(SourceColLo, SourceColHi, MatSource->FNCol);
  mi::LimitSourcePair(SourceRowLo, SourceRowHi, MatSource->FNRow);
  const int64_t dc = int64_t{DestCol} - SourceColLo, dr = int64_t{DestRow} - SourceRowLo;
  if (MatSource == this) {
    // A copy within this matrix reads the cells as they were, wherever the two blocks overlap
    // (and however a sparse store grows meanwhile).
    const mi::TBlock b{SourceColLo, SourceRowLo, SourceColHi, SourceRowHi};
    const size_t rows = b.Rows();
    std::vector<int32_t> own;
    const size_t n =
        mi::CheckedCount(*this, {static_cast<int64_t>(b.Cols()), static_cast<int64_t>(rows)}, sizeof(int32_t));
    mi::AllocOr(*this, [&] { own.reserve(n); });
    for (int c = b.LowCol; c <= b.HighCol; ++c)
      for (int r = b.LowRow; r <= b.HighRow; ++r) own.push_back(GetVal(c, r));
    mi::StoreBlock(*this, SourceColLo, SourceColHi, SourceRowLo, SourceRowHi, dc, dr, [&](int64_t c, int64_t r) {
      return own[static_cast<size_t>(c - SourceColLo) * rows + static_cast<size_t>(r - SourceRowLo)];
    });
  } else {
    mi::StoreBlock(*this, SourceColLo, SourceColHi, SourceRowLo, SourceRowHi, dc, dr,
                   [&](int64_t c, int64_t r) { return MatSource->GetVal(static_cast<int>(c), static_cast<int>(r)); });
  }
  Changed();
}

void TIntMatrix::MirrorColumns() {
  if (!FIsSparse) mi::MirrorColumnsOf(*this);
}

void TIntMatrix::MirrorRows() {
  if (!FIsSparse) mi::MirrorRowsOf(*this);
}

void TIntMatrix::ExchangeColumns(int c1, int c2) {
  if (!FIsSparse) mi::ExchangeColumnsOf(*this, c1, c2);
}

void TIntMatrix::ExchangeRows(int r1, int r2) {
  if (!FIsSparse) mi::ExchangeRowsOf(*this, r1, r2);
}

void TIntMatrix::SortRows(int SortColIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow) {
  if (FIsSparse) return;
  mi::SortRowsOf(*this, SortColIx, Ascending, LowCol, LowRow, HighCol, HighRow);
}

void TIntMatrix::SortCols(int SortRowIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow) {
  if (FIsSparse) return;
  mi::SortColsOf(*this, SortRowIx, Ascending, LowCol, LowRow, HighCol, HighRow);
}

}  // namespace qel
