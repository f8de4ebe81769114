// TIntMatrix: construction, dense cells, size, ranges and events.
#include <algorithm>
#include <cstddef>

#include "qel/math/Qel_matrix/internal/cells.h"
#include "qel/math/Qel_matrix/intmatrix.h"

namespace qel {

namespace mi = matrix_internal;

TIntMatrix::TIntMatrix(TComponent* AOwner) : TComponent(AOwner) {
  mi::AllocOr(*this, [this] { FMat.assign(1, 0); });
}

// An AllocBy below 1 is taken as 1, because SparseSetVal grows the store by this step and a step
// of 0 would gain no room.
TIntMatrix::TIntMatrix(TComponent* AOwner, int AllocBy, TSparseStorage)
    : TComponent(AOwner), FNCol(0), FNRow(0), FIsSparse(true), FAllocBy(std::max(AllocBy, 1)) {
  const size_t n = mi::CheckedCount(*this, {FAllocBy}, sizeof(TSpMatElemInt));
  mi::AllocOr(*this, [&] { FSpMat.reserve(n); });
  FNumAllocated = n;
}

TIntMatrix* TIntMatrix::CreateSparse(TComponent* AOwner, int AllocBy) {
  return new TIntMatrix(AOwner, AllocBy, TSparseStorage{});
}

TIntMatrix::~TIntMatrix() = default;

// A count below 1 becomes 0, which Resize refuses. A new sparse matrix has 0 rows, so setting its
// columns alone is refused too.
void TIntMatrix::SetNCols(int n) { Resize(std::max(n, 0), FNRow); }

void TIntMatrix::SetNRows(int n) { Resize(FNCol, std::max(n, 0)); }

int TIntMatrix::MakeValidColRange(int& LowCol, int& HighCol) const {
  return mi::MakeValidRange(FNCol, LowCol, HighCol, false);
}

int TIntMatrix::MakeValidRowRange(int& LowRow, int& HighRow) const {
  return mi::MakeValidRange(FNRow, LowRow, HighRow, true);
}

bool TIntMatrix::Resize(int Nc, int Nr) {
  if (Nc <= 0 || Nr <= 0 || (Nc == FNCol && Nr == FNRow)) return false;
  if (FIsSparse) {
    FNCol = Nc;
    FNRow = Nr;
    // The bounds are clamped, not recomputed: with cells (2, 2) and (5, 1), resizing to 3 x 3
    // leaves a high column of 3.
    FSparseHighCol = std::min(FSparseHighCol, Nc);
    FSparseHighRow = std::min(FSparseHighRow, Nr);
    FSparseLowCol = std::min(FSparseLowCol, FSparseHighCol);
    FSparseLowRow = std::min(FSparseLowRow, FSparseHighRow);
    // Erasing keeps the column and row order that the binary searches rely on.
    std::erase_if(FSpMat, [Nc, Nr](const TSpMatElemInt& e) { return e.colidx > Nc || e.rowidx > Nr; });
    return true;
  }
  // Needs the old extents, so FNCol and FNRow change only afterwards.
  mi::Reshape(*this, FMat, {FNCol, FNRow, 1}, {Nc, Nr, 1});
  FNCol = Nc;
  FNRow = Nr;
  Resized();
  Changed();
  return true;
}

bool TIntMatrix::ResizeAndClear(int Nc, int Nr) {
  // For a dense matrix this already fires both events, while the kept cells still hold their old
  // values.
  if (!Resize(Nc, Nr)) return false;
  if (FIsSparse)
    ClearSparse();
  else
    std::fill(FMat.begin(), FMat.end(), 0);
  Changed();  // the clearing's own notification
  Changed();
  Resized();
  return true;
}

bool TIntMatrix::RemoveColumn(int col) {
  if (FIsSparse || col < 1 || col > FNCol || FNCol < 2) return false;
  // Resize cuts off the last column, so the shift comes first.
  mi::ShiftOutColumn(FMat, FNCol, FNRow, col);
  Resize(FNCol - 1, FNRow);
  return true;
}

bool TIntMatrix::RemoveRow(int row) {
  // A lone row is refused up front, since Resize rejects 0 rows.
  if (FIsSparse || row < 1 || row > FNRow || FNRow < 2) return false;
  mi::ShiftOutRow(FMat, FNCol, FNRow, row);
  Resize(FNCol, FNRow - 1);
  return true;
}

void TIntMatrix::PercDone(TObject* /*Sender*/, int Percent) {
  if (OnPercentDone) OnPercentDone(this, Percent);
}

}  // namespace qel
