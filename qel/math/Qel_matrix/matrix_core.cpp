// TMatrix: construction, assignment, size, cells, ranges and events.
#include <algorithm>
#include <cstddef>

#include "qel/math/Qel_matrix/internal/access.h"
#include "qel/math/Qel_matrix/internal/cells.h"
#include "qel/math/Qel_matrix/matrix.h"

namespace qel {

namespace mi = matrix_internal;

// A new matrix owns one zero cell, so its storage is not empty even before the first Resize.
TMatrix::TMatrix(TComponent* AOwner) : TComponent(AOwner) {
  mi::AllocOr(*this, [this] { FMat.assign(1, 0.0); });
}

TMatrix::~TMatrix() = default;

void TMatrix::Assign(const TPersistent* Source) {
  const bool done = AssignSameClass<TMatrix>(*this, Source, [this](const TMatrix& src) {
    // The cells are copied first because this step can run out of memory; the size fields must not
    // change unless the storage has. The event handlers are taken over too, but neither Changed
    // nor Resized is called here.
    mi::AllocOr(*this, [&] { FMat = src.FMat; });
    FNCol = src.FNCol;
    FNRow = src.FNRow;
    FDataID = src.FDataID;
    FPrecis[0] = src.FPrecis[0];
    FPrecis[1] = src.FPrecis[1];
    OnChange = src.OnChange;
    OnResize = src.OnResize;
    OnSortExchange = src.OnSortExchange;
    OnCalcDistance = src.OnCalcDistance;
    OnPercentDone = src.OnPercentDone;
  });
  if (!done) TComponent::Assign(Source);
}

void TMatrix::AssignTo(TPersistent* Dest) const {
  if (!AssignToSameClass<TMatrix>(*this, Dest)) TComponent::AssignTo(Dest);
}

// A negative count becomes 0, which Resize refuses, so the matrix keeps its size.
void TMatrix::SetNCols(int n) { Resize(std::max(n, 0), FNRow); }

void TMatrix::SetNRows(int n) { Resize(FNCol, std::max(n, 0)); }

// Any ix up to 1 selects the first entry and any larger one the second; a Value of 30 is stored as
// 25.
void TMatrix::SetFPrecis(int ix, int Value) { FPrecis[ix > 1 ? 1 : 0] = std::clamp(Value, -1, 25); }

bool TMatrix::Resize(int Nc, int Nr) {
  if (Nc < 1 || Nr < 1 || (Nc == FNCol && Nr == FNRow)) return false;
  // Reshape needs the old dimensions, so it must run before the fields are updated. The events
  // come last, when handlers can see a consistent size.
  mi::Reshape(*this, FMat, {FNCol, FNRow, 1}, {Nc, Nr, 1});
  FNCol = Nc;
  FNRow = Nr;
  Changed();
  Resized();
  return true;
}

bool TMatrix::ResizeAndClear(int Nc, int Nr) {
  // Asking for the current size returns false here and keeps the cell values.
  if (!Resize(Nc, Nr)) return false;
  std::fill(FMat.begin(), FMat.end(), 0.0);
  Changed();  // the fill's own notification
  Changed();
  Resized();
  return true;
}

bool TMatrix::RemoveColumn(int col) {
  if (col < 1 || col > FNCol || FNCol < 2) return false;
  // The later columns have to move up before Resize cuts off the last one. The only remaining
  // column cannot be removed.
  mi::ShiftOutColumn(FMat, FNCol, FNRow, col);
  Resize(FNCol - 1, FNRow);
  return true;
}

bool TMatrix::RemoveRow(int row) {
  if (row < 1 || row > FNRow || FNRow < 2) return false;
  mi::ShiftOutRow(FMat, FNCol, FNRow, row);
  Resize(FNCol, FNRow - 1);
  return true;
}

void TMatrix::Clone(const TMatrix* MatSource) {
  if (MatSource == nullptr) return;
  Resize(MatSource->FNCol, MatSource->FNRow);
  // The sizes are compared again because a resize handler called by Resize may have changed them.
  if (!OnChange && MatSource != this && FNCol == MatSource->FNCol && FNRow == MatSource->FNRow) {
    // What the cell loop below does when nobody listens.
    std::copy(MatSource->FMat.begin(), MatSource->FMat.end(), FMat.begin());
  } else {
    // Through SetVal, so a handler that resizes either matrix cannot make the loop leave it.
    for (int c = 1; c <= MatSource->FNCol; ++c)
      for (int r = 1; r <= MatSource->FNRow; ++r) SetVal(c, r, MatSource->GetVal(c, r));
  }
  Changed();
  Resized();
}

int TMatrix::MakeValidColRange(int& LowCol, int& HighCol) const {
  return mi::MakeValidRange(FNCol, LowCol, HighCol, false);
}

int TMatrix::MakeValidRowRange(int& LowRow, int& HighRow) const {
  return mi::MakeValidRange(FNRow, LowRow, HighRow, true);
}

void TMatrix::PercDone(TObject* /*Sender*/, int PercentDone) {
  // Handlers receive this matrix as the sender, whatever object reported the progress.
  if (OnPercentDone) OnPercentDone(this, PercentDone);
}

}  // namespace qel
