// TDataTable: inserting, removing, exchanging and mirroring rows and columns.
#include <utility>
#include <vector>

#include "qel/math/Qel_datatable/datatable.h"
#include "qel/math/Qel_datatable/internal/access.h"

namespace qel {

namespace di = datatable_internal;
using di::Access;

namespace {

// The code changes the layout of a table by shifting whole rows or columns, each with its name,
// attribute, values and cell states, and for columns the type record. Insertion enlarges the table
// first and then opens a gap from the far end; removal closes the gap first and then cuts off the
// surplus end. Lines travel either through the public setters or, in the bulk removals, mostly
// straight through the arrays. Change handlers and the matrix hook are paused by scoped objects
// during the work, and ChangedSetup is called after these have gone.
bool TableHasColumn(const TDataTable& t, int c) { return c >= 1 && c <= t.NrOfColumns(); }
bool TableHasRow(const TDataTable& t, int r) { return r >= 1 && r <= t.NrOfRows(); }

// Row Src's attribute, name, values and states to row Dst through the setters.
void CopyTableRow(TDataTable& t, int Src, int Dst) {
  t.SetRowAttrib(Dst, t.GetRowAttrib(Src));
  t.SetRowName(Dst, t.GetRowName(Src));
  for (int c = 1; c <= t.NrOfColumns(); ++c) {
    t.SetElem(c, Dst, t.GetElem(c, Src));
    t.SetCellState(c, Dst, t.GetCellState(c, Src));
  }
}

// The column counterpart; the whole type record goes with it.
void CopyTableColumn(TDataTable& t, int Src, int Dst) {
  t.SetColAttrib(Dst, t.GetColAttrib(Src));
  t.SetColName(Dst, t.GetColName(Src));
  if (TableHasColumn(t, Src) && TableHasColumn(t, Dst))
    Access::VType(t)[static_cast<size_t>(Dst - 1)] = Access::VType(t)[static_cast<size_t>(Src - 1)];
  for (int r = 1; r <= t.NrOfRows(); ++r) {
    t.SetElem(Dst, r, t.GetElem(Src, r));
    t.SetCellState(Dst, r, t.GetCellState(Src, r));
  }
}

// Names, attributes, type records and states straight in the arrays, values through the setter.
void MoveTableRow(TDataTable& t, int Src, int Dst) {
  // The arrays are indexed directly below, so both rows must exist; otherwise nothing is moved.
  if (!TableHasRow(t, Src) || !TableHasRow(t, Dst)) return;
  Access::RowName(t)[static_cast<size_t>(Dst - 1)] = Access::RowName(t)[static_cast<size_t>(Src - 1)];
  Access::RowAtt(t)[static_cast<size_t>(Dst - 1)] = Access::RowAtt(t)[static_cast<size_t>(Src - 1)];
  for (int c = 1; c <= t.NrOfColumns(); ++c) {
    Access::State(t, c, Dst) = Access::State(t, c, Src);
    t.SetElem(c, Dst, t.GetElem(c, Src));
  }
}

void MoveTableColumn(TDataTable& t, int Src, int Dst) {
  if (!TableHasColumn(t, Src) || !TableHasColumn(t, Dst)) return;
  const auto s = static_cast<size_t>(Src - 1);
  const auto d = static_cast<size_t>(Dst - 1);
  Access::ColName(t)[d] = Access::ColName(t)[s];
  Access::ColAtt(t)[d] = Access::ColAtt(t)[s];
  Access::VType(t)[d] = Access::VType(t)[s];
  for (int r = 1; r <= t.NrOfRows(); ++r) {
    Access::State(t, Dst, r) = Access::State(t, Src, r);
    t.SetElem(Dst, r, t.GetElem(Src, r));
  }
}

}  // namespace

void TDataTable::InsertRow(int ix) {
  if (ix < 1 || ix > FNrOfRows + 1) return;
  {
    di::TPausedMatrixHook hook(*this);
    di::TPausedHandler change(OnChange);
    SetNrRows(FNrOfRows + 1);
    // Copying starts at the end so that a row is read before it is overwritten. Inserting at 2
    // into four rows copies 4 to 5, 3 to 4 and 2 to 3. Appending at the end makes no copies.
    for (int r = FNrOfRows; r > ix; --r) CopyTableRow(*this, r - 1, r);
    // Row ix still holds the contents that were just copied down, so all its parts have to be
    // reset.
    SetRowAttrib(ix, 0);
    SetRowName(ix, "");
    for (int c = 1; c <= FNrOfCols; ++c) {
      SetElem(c, ix, 0.0);
      SetCellState(c, ix, 0);
    }
  }
  ChangedSetup();
}

void TDataTable::RemoveRow(int ix) {
  // The last remaining row cannot be removed this way; the call then returns without any
  // notification.
  if (ix < 1 || ix > FNrOfRows || FNrOfRows < 2) return;
  {
    di::TPausedMatrixHook hook(*this);
    di::TPausedHandler change(OnChange);
    // Here the copying goes upwards in number, again so that a row is read before it is
    // overwritten. The final row is left as a duplicate, which the shrinking drops.
    for (int r = ix; r < FNrOfRows; ++r) CopyTableRow(*this, r + 1, r);
    SetNrRows(FNrOfRows - 1);
  }
  ChangedSetup();
}

void TDataTable::InsertColumn(int ix) {
  if (ix < 1 || ix > FNrOfCols + 1) return;
  {
    di::TPausedMatrixHook hook(*this);
    di::TPausedHandler change(OnChange);
    // The column forms also hold back OnChangeSetup while the columns are being moved, so its
    // handler does not run on a half-finished table; the row forms pause only OnChange.
    di::TPausedHandler setup(OnChangeSetup);
    SetNrCols(FNrOfCols + 1);
    for (int c = FNrOfCols; c > ix; --c) CopyTableColumn(*this, c - 1, c);
    SetColAttrib(ix, 0);
    SetColName(ix, "");
    // Without this the new column would keep the type record of the column that was shifted to the
    // right.
    if (ColInside(ix)) FVType[static_cast<size_t>(ix - 1)] = TVTypeSpec{};
    for (int r = 1; r <= FNrOfRows; ++r) {
      SetElem(ix, r, 0.0);
      SetCellState(ix, r, 0);
    }
  }
  ChangedSetup();
}

void TDataTable::RemoveColumn(int ix) {
  if (ix < 1 || ix > FNrOfCols || FNrOfCols < 2) return;
  {
    di::TPausedMatrixHook hook(*this);
    di::TPausedHandler change(OnChange);
    di::TPausedHandler setup(OnChangeSetup);
    for (int c = ix; c < FNrOfCols; ++c) CopyTableColumn(*this, c + 1, c);
    SetNrCols(FNrOfCols - 1);
  }
  ChangedSetup();
}

int TDataTable::RemoveRows(int FirstRow, int LastRow) {
  // Two zeros stand for all rows. Unlike RemoveRow this may empty the table, and it returns the
  // number of rows removed, or -1 for an invalid range.
  if (FirstRow == 0 && LastRow == 0) {
    if (FNrOfRows == 0) return 0;
    FirstRow = 1;
    LastRow = FNrOfRows;
  }
  if (FirstRow < 1 || LastRow > FNrOfRows || FirstRow > LastRow) return -1;
  const int count = LastRow - FirstRow + 1;
  {
    di::TPausedMatrixHook hook(*this);
    di::TPausedHandler change(OnChange);
    // With ten rows and 3 to 5 leaving, rows 6 to 10 move to 3 to 7 and the table is resized to
    // seven rows. As dst stays below src, no row is overwritten before it has been moved.
    for (int src = LastRow + 1, dst = FirstRow; src <= FNrOfRows; ++src, ++dst) MoveTableRow(*this, src, dst);
    Resize(FNrOfCols, FNrOfRows - count);
  }
  ChangedSetup();
  return count;
}

namespace {

// The removal behind the four marked/unmarked forms: the lines of First..Last (0, 0: all) whose
// mark test equals Marked leave; the later lines move up over them, then the table shrinks.
template <bool Columns>
int RemoveTableLines(TDataTable& t, int First, int Last, uint8_t Mask, bool Marked) {
  const int count = Columns ? t.NrOfColumns() : t.NrOfRows();
  if (First == 0 && Last == 0) {
    if (count == 0) return 0;
    First = 1;
    Last = count;
  }
  // Each bound is checked by itself, so First above Last is accepted, selects no line and returns
  // 0, where RemoveRows answers -1.
  if (First < 1 || First > count || Last < 1 || Last > count) return -1;
  // The decisions are made for all lines before the first move, because moving overwrites the
  // states they depend on. Slot 0 is unused, so line numbers serve as indices.
  std::vector<bool> leaves(static_cast<size_t>(count) + 1, false);
  int removed = 0;
  int firstRemoved = 0;
  for (int i = First; i <= Last; ++i) {
    const bool marked = Columns ? t.IfColHasCellState(i, Mask) : t.IfRowHasCellState(i, Mask);
    if (marked != Marked) continue;
    leaves[static_cast<size_t>(i)] = true;
    if (removed++ == 0) firstRemoved = i;
  }
  if (removed == 0) return 0;
  {
    di::TPausedMatrixHook hook(t);
    di::TPausedHandler change(t.OnChange);
    // Lines before the first removed one stay where they are. If 2 and 4 of six leave, 3 moves to
    // 2, 5 to 3 and 6 to 4, and the table shrinks to four.
    int dst = firstRemoved;
    for (int src = firstRemoved + 1; src <= count; ++src) {
      if (leaves[static_cast<size_t>(src)]) continue;
      if (Columns)
        MoveTableColumn(t, src, dst);
      else
        MoveTableRow(t, src, dst);
      ++dst;
    }
    if (Columns)
      t.Resize(count - removed, t.NrOfRows());
    else
      t.Resize(t.NrOfColumns(), count - removed);
  }
  t.ChangedSetup();
  return removed;
}

}  // namespace

int TDataTable::RemoveMarkedColumns(int FirstCol, int LastCol, uint8_t CSMask) {
  return RemoveTableLines<true>(*this, FirstCol, LastCol, CSMask, true);
}

// A column leaves if none of its cells, over all rows, shares a bit with CSMask; a mask of 0
// therefore removes the whole range.
int TDataTable::RemoveUnmarkedColumns(int FirstCol, int LastCol, uint8_t CSMask) {
  return RemoveTableLines<true>(*this, FirstCol, LastCol, CSMask, false);
}

int TDataTable::RemoveMarkedRows(int FirstRow, int LastRow, uint8_t CSMask) {
  return RemoveTableLines<false>(*this, FirstRow, LastRow, CSMask, true);
}

int TDataTable::RemoveUnmarkedRows(int FirstRow, int LastRow, uint8_t CSMask) {
  return RemoveTableLines<false>(*this, FirstRow, LastRow, CSMask, false);
}

void TDataTable::ExchangeColumns(int c1, int c2) {
  if (!ColInside(c1) || !ColInside(c2)) return;
  {
    di::TPausedMatrixHook hook(*this);
    NumericData->ExchangeColumns(c1, c2);
    // Both values are read before either is written, and the same holds for the names and states
    // below.
    const int a1 = GetColAttrib(c1);
    const int a2 = GetColAttrib(c2);
    SetColAttrib(c1, a2);
    SetColAttrib(c2, a1);
    const TDTNameStr n1 = GetColName(c1);
    const TDTNameStr n2 = GetColName(c2);
    SetColName(c1, n2);
    SetColName(c2, n1);
    // The handlers above may have changed the table.
    if (ColInside(c1) && ColInside(c2))
      std::swap(FVType[static_cast<size_t>(c1 - 1)], FVType[static_cast<size_t>(c2 - 1)]);
    for (int r = 1; r <= FNrOfRows; ++r) {
      const uint8_t s1 = GetCellState(c1, r);
      const uint8_t s2 = GetCellState(c2, r);
      SetCellState(c1, r, s2);
      SetCellState(c2, r, s1);
    }
  }
  ChangedData();
  ChangedCellStates();
  ChangedAttrib();
  ChangedNames();
  ChangedSetup();
}

// Rows have no type record, so values, attributes, names and states are all there is to swap. Both
// indices must lie inside the table, or nothing happens and no notification is sent.
void TDataTable::ExchangeRows(int r1, int r2) {
  if (!RowInside(r1) || !RowInside(r2)) return;
  {
    di::TPausedMatrixHook hook(*this);
    NumericData->ExchangeRows(r1, r2);
    const int a1 = GetRowAttrib(r1);
    const int a2 = GetRowAttrib(r2);
    SetRowAttrib(r1, a2);
    SetRowAttrib(r2, a1);
    const TDTNameStr n1 = GetRowName(r1);
    const TDTNameStr n2 = GetRowName(r2);
    SetRowName(r1, n2);
    SetRowName(r2, n1);
    for (int c = 1; c <= FNrOfCols; ++c) {
      const uint8_t s1 = GetCellState(c, r1);
      const uint8_t s2 = GetCellState(c, r2);
      SetCellState(c, r1, s2);
      SetCellState(c, r2, s1);
    }
  }
  ChangedData();
  ChangedCellStates();
  ChangedAttrib();
  ChangedNames();
  ChangedSetup();
}

void TDataTable::MirrorColumns() {
  // The pairs close in from both ends: with five columns 5 and 1 are exchanged, then 4 and 2, and
  // column 3 stays. Each exchange sends its own notifications, and the calls below add a final
  // round, which also comes when there was nothing to exchange.
  for (int i = 1, j = FNrOfCols; i < j; ++i, --j) ExchangeColumns(j, i);
  ChangedData();
  ChangedCellStates();
  ChangedAttrib();
  ChangedNames();
  ChangedSetup();
}

void TDataTable::MirrorRows() {
  for (int i = 1, j = FNrOfRows; i < j; ++i, --j) ExchangeRows(i, j);
  ChangedData();
  ChangedCellStates();
  ChangedAttrib();
  ChangedNames();
  ChangedSetup();
}

}  // namespace qel
