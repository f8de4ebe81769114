/*
 * Holds a matrix of bytes in one vector, column after column, with columns and rows counted from
 * 1. Accessors check the position first: reads outside give the default byte, writes outside do
 * nothing. Operations that alter cells or dimensions finish through Changed, which notifies the
 * owner's handler, whereas Assign copies the state without calling it.
 */
#include "qel/base/Qel_dstruct/bytematrix.h"

#include <algorithm>

#include "qel/platform/rtl/objects.h"

namespace qel {

TByteMatrix::TByteMatrix(TComponent* AOwner) : TComponent(AOwner) {
  AllocOrRaise<EQELDStructError>(*this, [&] { FCells.assign(1, 0); });
}

// Values below 1 become 1 here, whereas Resize itself refuses them; the matrix therefore has at
// least one cell.
void TByteMatrix::SetNrOfColumns(int n) { Resize(std::max(n, 1), FNRows); }
void TByteMatrix::SetNrOfRows(int n) { Resize(FNCols, std::max(n, 1)); }

bool TByteMatrix::Resize(int NrColumns, int NrRows) {
  if (NrColumns < 1 || NrRows < 1 || (NrColumns == FNCols && NrRows == FNRows)) return false;
  // The new cells are built aside, so an exception during allocation leaves the old matrix intact.
  std::vector<uint8_t> cells;
  AllocOrRaise<EQELDStructError>(
      *this, [&] { cells.assign(static_cast<size_t>(NrColumns) * static_cast<size_t>(NrRows), 0); });
  const auto rows = static_cast<size_t>(std::min(NrRows, FNRows));
  // Only the overlap is copied, column by column, because the column stride changes with the row
  // count. Going from 3 columns by 2 rows to 2 by 4, column 2 moves to offsets 4 and 5; offsets 2,
  // 3, 6 and 7 stay 0, not the default byte, and column 3 is dropped. Index must still see the old
  // dimensions, so they are updated after the loop.
  for (int c = 0; c < std::min(NrColumns, FNCols); ++c)
    std::copy_n(FCells.begin() + static_cast<std::ptrdiff_t>(Index(c + 1, 1)), rows,
                cells.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(c) * static_cast<size_t>(NrRows)));
  FCells.swap(cells);
  FNCols = NrColumns;
  FNRows = NrRows;
  Changed();
  return true;
}

uint8_t TByteMatrix::GetByte(int ix, int iy) const { return Inside(ix, iy) ? FCells[Index(ix, iy)] : FDefault; }

void TByteMatrix::SetByte(int ix, int iy, uint8_t value) {
  if (!Inside(ix, iy)) return;
  FCells[Index(ix, iy)] = value;
  Changed();
}

bool TByteMatrix::GetBit(int ix, int iy, int ixBit) const {
  if (ixBit < 0 || ixBit > 7) return false;
  // Outside the matrix this tests the default byte: with a default of 5, bits 0 and 2 read as
  // true.
  return (GetByte(ix, iy) >> ixBit) & 1;
}

void TByteMatrix::SetBit(int ix, int iy, int ixBit, bool value) {
  if (!Inside(ix, iy) || ixBit < 0 || ixBit > 7) return;
  uint8_t& b = FCells[Index(ix, iy)];
  const auto m = static_cast<uint8_t>(1u << ixBit);
  b = value ? static_cast<uint8_t>(b | m) : static_cast<uint8_t>(b & ~m);
  // The handler is called even when the bit already had this value.
  Changed();
}

void TByteMatrix::ToggleBit(int col, int row, int ixBit) {
  if (!Inside(col, row) || ixBit < 0 || ixBit > 7) return;
  FCells[Index(col, row)] ^= static_cast<uint8_t>(1u << ixBit);
  Changed();
}

void TByteMatrix::Fill(uint8_t value) {
  std::fill(FCells.begin(), FCells.end(), value);
  Changed();
}

void TByteMatrix::MirrorColumns() {
  const auto rows = static_cast<std::ptrdiff_t>(FNRows);
  // The two ends walk inwards: of 5 columns, 1 swaps with 5 and 2 with 4, while column 3 stays.
  for (int lo = 1, hi = FNCols; lo < hi; ++lo, --hi) {
    const auto a = FCells.begin() + static_cast<std::ptrdiff_t>(Index(lo, 1));
    std::swap_ranges(a, a + rows, FCells.begin() + static_cast<std::ptrdiff_t>(Index(hi, 1)));
  }
  Changed();
}

void TByteMatrix::MirrorRows() {
  const auto rows = static_cast<std::ptrdiff_t>(FNRows);
  for (int c = 1; c <= FNCols; ++c) {
    const auto a = FCells.begin() + static_cast<std::ptrdiff_t>(Index(c, 1));
    std::reverse(a, a + rows);
  }
  Changed();
}

void TByteMatrix::CombineWith(const TByteMatrix* SecondByteMatrix, TLogicOp Operation) {
  // Equal dimensions are required because the loop pairs cells by plain offset, which names the
  // same column and row only when both matrices share one layout.
  if (SecondByteMatrix == nullptr || SecondByteMatrix->FNCols != FNCols || SecondByteMatrix->FNRows != FNRows) return;
  for (size_t i = 0; i < FCells.size(); ++i)
    FCells[i] = ApplyLogicOp(FCells[i], SecondByteMatrix->FCells[i], Operation);
  Changed();
}

void TByteMatrix::Changed() {
  // Runs synchronously inside the altering call, after the cells and dimensions are final. A
  // handler that alters the same matrix re-enters this method.
  if (OnChange) OnChange(this);
}

void TByteMatrix::Assign(const TPersistent* Source) {
  if (AssignSameClass(*this, Source, [&](const TByteMatrix& src) {
        FCells = src.FCells;
        FNCols = src.FNCols;
        FNRows = src.FNRows;
        FDefault = src.FDefault;
        // The handler is copied too, so one installed on the target beforehand is replaced.
        OnChange = src.OnChange;
      }))
    return;
  TPersistent::Assign(Source);
}

void TByteMatrix::AssignTo(TPersistent* Dest) const {
  if (AssignToSameClass(*this, Dest)) return;
  TPersistent::AssignTo(Dest);
}

}  // namespace qel
