// TDataTable: the cell states in bulk and the queries on them.
#include <algorithm>
#include <cstdint>

#include "qel/math/Qel_datatable/datatable.h"
#include "qel/math/Qel_datatable/internal/access.h"

namespace qel {

namespace di = datatable_internal;

// The code keeps one state byte per cell in FCState and offers bulk changes to these bytes and
// queries on them. The changing methods rewrite the bytes in a loop and call ChangedCellStates
// once at the end, even if no byte got a new value. The queries treat their argument as a bit
// mask: a cell matches as soon as it shares one bit with it, so a mask of 0 matches nothing.
void TDataTable::SetAllCellStates(uint8_t CellState) {
  std::fill(FCState.begin(), FCState.end(), CellState);
  ChangedCellStates();
}

// The bounds are corrected first, on the method's own copies, and each byte is then replaced by
// what ApplyLogicOp makes of the old byte and CellState.
void TDataTable::SetCellStates(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t CellState, TLogicOp LogicOp) {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  for (int c = LowCol; c <= HighCol; ++c)
    for (int r = LowRow; r <= HighRow; ++r) {
      uint8_t& s = FCState[StateIndex(c, r)];
      s = ApplyLogicOp(s, CellState, LogicOp);
    }
  ChangedCellStates();
}

void TDataTable::UnmarkAllCells() {
  for (uint8_t& s : FCState) s &= static_cast<uint8_t>(~(di::csMark1 | di::csMark2));
  ChangedCellStates();
}

// Being an exclusive or, a second call with the same mask restores the former states.
void TDataTable::InvertCellStates(uint8_t StateMask) {
  for (uint8_t& s : FCState) s ^= StateMask;
  ChangedCellStates();
}

void TDataTable::ExchangeMarkings() {
  // The shifts by one rely on csMark2 being the bit directly above csMark1. A cell with only
  // csMark1 ends with only csMark2 and the reverse; a cell with both or neither keeps its byte,
  // and the other bits stay.
  for (uint8_t& s : FCState)
    s = static_cast<uint8_t>((s & ~(di::csMark1 | di::csMark2)) | ((s & di::csMark1) << 1) | ((s & di::csMark2) >> 1));
  ChangedCellStates();
}

bool TDataTable::IfRowHasCellState(int row, uint8_t CellState) const {
  if (!RowInside(row)) return false;
  for (int c = 1; c <= FNrOfCols; ++c)
    if (FCState[StateIndex(c, row)] & CellState) return true;
  return false;
}

bool TDataTable::IfColHasCellState(int col, uint8_t CellState) const {
  if (!ColInside(col)) return false;
  for (int r = 1; r <= FNrOfRows; ++r)
    if (FCState[StateIndex(col, r)] & CellState) return true;
  return false;
}

// The range is corrected before the scan, unlike the row and column forms, which answer false for
// an index outside the table.
bool TDataTable::IfAnyCellHasCellState(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t CellState) const {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  for (int c = LowCol; c <= HighCol; ++c)
    for (int r = LowRow; r <= HighRow; ++r)
      if (FCState[StateIndex(c, r)] & CellState) return true;
  return false;
}

// The comparison with 0 makes a cell count once, however many bits it shares with the mask.
int TDataTable::CountMarkedCellsInRow(int Row, uint8_t StateMask) const {
  if (!RowInside(Row)) return 0;
  int n = 0;
  for (int c = 1; c <= FNrOfCols; ++c) n += (FCState[StateIndex(c, Row)] & StateMask) != 0;
  return n;
}

int TDataTable::CountMarkedCellsInColumn(int Col, uint8_t StateMask) const {
  if (!ColInside(Col)) return 0;
  int n = 0;
  for (int r = 1; r <= FNrOfRows; ++r) n += (FCState[StateIndex(Col, r)] & StateMask) != 0;
  return n;
}

}  // namespace qel
