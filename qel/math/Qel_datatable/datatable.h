// TDataTable: a rectangular table of typed variables, one column per variable and one row per
// object. The values are doubles in the cell matrix NumericData; beside them the table keeps a
// state byte per cell, a scale type, an identifier table, a name and an attribute per column, a
// name and an attribute per row, and a comment.
//
// The state byte of a cell: 0x01 not a number, 0x02 empty, 0x20 imputed, 0x40 and 0x80 two
// marks; a cell is a number when neither 0x01 nor 0x02 is set. 0x04, 0x08 and 0x10 are kept and
// combined but mean nothing.
//
// Columns and rows are numbered from 1. Getters given an index outside the table return 0,
// 0.0, false, an empty text or stUnknown; setters ignore it. A table may have no columns or no
// rows; NumericData never has fewer than one of each, and has the table's size whenever both
// counts are at least 1.
//
// Notifications (each fires only when its handler is assigned, with the table as sender):
// OnChange the values, OnChangeSetup scale types, identifiers, comment and structure,
// OnChangeNames, OnChangeAttrib, OnChangeCellState; OnResize reports every change of size and
// is the only notification a change of size fires. What each operation fires, and in which
// order, is given with it. Bulk operations detach the cell matrix's change hook while they work
// and report once at the end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qel/base/Qel_dstruct/unit.h"
#include "qel/base/Qel_qelbase/events.h"
#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/Qel_datatable/unit.h"
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

namespace datatable_internal {
struct Access;
}

class QELNUMORIX_EXPORT TDataTable : public TComponent {
 public:
  // ---- Model (datatable_core.cpp, datatable_cells.cpp, datatable_fingerprint.cpp) ----

  // One column and one row: value 0.0, state 0, names "C-1" and "R-1", attributes 0, scale
  // stInterval without identifiers, empty comment, an owned cell matrix. Raises "failed to
  // initialize (out of memory)" when the arrays cannot be had.
  explicit TDataTable(TComponent* AOwner = nullptr);
  // Frees an owned cell matrix; an adopted one is unhooked and left to its owner.
  ~TDataTable() override;

  // The cell values, cell (c, r). Owned by the table unless adopted by AssignAnotherDataMatrix.
  TMatrix* NumericData = nullptr;

  // Adopts NewDMat as the cell matrix: the table takes its size (OnResize when it differs; the
  // matrix let go keeps its own), frees an owned matrix or unhooks an adopted one, hooks
  // NewDMat, makes every column stInterval (identifiers stay), then fires OnResize (old and new
  // size, always), OnChange, OnChangeSetup, OnChangeNames, OnChangeAttrib, OnChangeCellState.
  // Names, attributes and states of the common part stay. Should NewDMat be freed by its owner,
  // the table falls back to an owned matrix of its size holding 0.0 and fires OnChange. Nil or
  // the present matrix does nothing.
  void AssignAnotherDataMatrix(TMatrix* NewDMat);

  // From a TDataTable: comment, size, the sort flag, the cell matrix's size and values (through
  // TMatrix::Assign, then hooked to this table again), attributes, names, type records, states
  // and the nine handlers. Which matrix the table holds, and whether it owns it, stays. Fires
  // nothing. Other sources go to the inherited Assign.
  void Assign(const TPersistent* Source) override;

  // Size. Nothing when the size stays. Otherwise everything common to both sizes is kept; new
  // cells are 0.0 with state 0, new columns "C-<n>" with attribute 0 and stInterval, new rows
  // "R-<n>" with attribute 0; then OnResize(old columns, old rows, new columns, new rows). A
  // count of 0 leaves a table without columns (rows). A negative count, or a size whose arrays
  // cannot be had, raises "not enough memory on heap" (the matrix's own error when the matrix
  // cannot be resized); the table keeps its size.
  void Resize(int NrCols, int NrRows);
  int NrOfColumns() const { return FNrOfCols; }
  void SetNrCols(int Value);
  int NrOfRows() const { return FNrOfRows; }
  void SetNrRows(int Value);

  // Keeps the size: names "C-<n>", "R-<n>", states 0, attributes 0, stInterval without
  // identifiers, empty comment, values 0.0 (OnChange through the matrix); then OnChangeNames,
  // OnChangeAttrib, OnChangeCellState, OnChangeSetup.
  void Clear();

  // Cells. The value as stored, rounded to the nearest integer (a half to even) in nominal and
  // ordinal columns.
  double GetElem(int ACol, int ARow) const;
  double Elem(int ACol, int ARow) const { return GetElem(ACol, ARow); }
  // Stores through the matrix (OnChange from its hook), then OnChange.
  void SetElem(int ACol, int ARow, double Value);
  // The identifier of the rounded value v of a nominal or ordinal cell: slot v for 0..150, else
  // the decimal text of v cut to 10 characters (also for NaN and values beyond 32 bits).
  TNominalIDStr GetElemNominal(int ACol, int ARow) const;
  TNominalIDStr ElemNominal(int ACol, int ARow) const { return GetElemNominal(ACol, ARow); }
  // The cell := the slot of Value in the column's identifiers (case ignored, whatever the
  // scale), else of the lowest empty slot, which receives Value; then OnChange as SetElem.
  // Raises "number of available nominal values exceeded", storing nothing, when all 151 slots
  // are taken. The scale stays.
  void SetElemNominal(int ACol, int ARow, const TNominalIDStr& Value);

  // Nominal identifiers: slots 0..150 of a column. Identifiers compare with A-Z folded when
  // IgnoreCase is true, else exactly.
  // The lowest slot holding ID; -1 for a column outside, an empty ID, a column neither nominal
  // nor ordinal, or no such slot.
  int OrdinalOfNominalID(int Col, const TNominalIDStr& ID, bool IgnoreCase) const;
  // The slot of MScaleID when OrdinalOfNominalID (case ignored) finds it; else the lowest empty
  // slot receives it, the column becomes stNominal and OnChangeSetup fires. -1 for a column
  // outside or a full table.
  int AddNominalID(int Col, const TNominalIDStr& MScaleID);
  // Slot OrdVal := MScaleID when the column is nominal or ordinal; an empty MScaleID empties the
  // slot whatever the scale. OnChangeSetup for any column and slot inside, also when nothing
  // was stored.
  void SetNominalID(int ColIx, int OrdVal, const TNominalIDStr& MScaleID);
  // The slot's identifier in a nominal or ordinal column, else empty.
  TNominalIDStr GetNominalID(int ColIx, int OrdVal) const;
  TNominalIDStr NominalID(int ColIx, int OrdVal) const { return GetNominalID(ColIx, OrdVal); }
  // Empties all 151 slots, then OnChangeSetup.
  void ClearNominalIDs(int Col);
  // The non-empty slots, whatever the scale.
  int CountNominalIDs(int Col) const;

  // Names (cut to 50 characters; the setters fire OnChangeNames).
  void SetColName(int ColNr, const TDTNameStr& HLine);
  void SetRowName(int RowNr, const TDTNameStr& HLine);
  TDTNameStr GetColName(int ColNr) const;
  TDTNameStr GetRowName(int RowNr) const;
  TDTNameStr ColName(int ColNr) const { return GetColName(ColNr); }
  TDTNameStr RowName(int RowNr) const { return GetRowName(RowNr); }
  // The length of the longest name; 0 without columns (rows).
  int MaxColNameLength() const;
  int MaxRowNameLength() const;

  // Attributes (the setters fire OnChangeAttrib).
  int GetRowAttrib(int RowNr) const;
  int GetColAttrib(int ColNr) const;
  int RowAttrib(int RowNr) const { return GetRowAttrib(RowNr); }
  int ColAttrib(int ColNr) const { return GetColAttrib(ColNr); }
  void SetRowAttrib(int RowNr, int Attrib);
  void SetColAttrib(int ColNr, int Attrib);
  // Every attribute := Attrib, or (attribute and not Mask) or (Attrib and Mask); then
  // OnChangeAttrib, also without rows (columns).
  void SetRowAttributes(int Attrib);
  void SetColAttributes(int Attrib);
  void SetRowAttributes(int Attrib, uint32_t Mask);
  void SetColAttributes(int Attrib, uint32_t Mask);

  // Scale types; the setter leaves the identifiers alone and fires OnChangeSetup.
  TMScaleType GetMScaleType(int ColNr) const;
  TMScaleType MScaleType(int ColNr) const { return GetMScaleType(ColNr); }
  void SetMScaleType(int ColNr, TMScaleType MScaleType);

  // The comment, stored without characters of code 31 or less; the setter fires OnChangeSetup.
  const std::string& Comment() const { return FComment; }
  void SetFComment(std::string_view Value);

  // Cell states. SetCellState fires OnChangeCellState only when the byte changes; SetIsEmpty
  // and SetIsImputed set or clear their bit through it, then fire OnChange.
  uint8_t GetCellState(int ACol, int ARow) const;
  uint8_t CellState(int ACol, int ARow) const { return GetCellState(ACol, ARow); }
  void SetCellState(int ACol, int ARow, uint8_t Value);
  bool GetIsNumber(int ACol, int ARow) const;
  bool GetIsEmpty(int ACol, int ARow) const;
  bool GetIsImputed(int ACol, int ARow) const;
  bool IsNumber(int ACol, int ARow) const { return GetIsNumber(ACol, ARow); }
  bool IsEmpty(int ACol, int ARow) const { return GetIsEmpty(ACol, ARow); }
  bool IsImputed(int ACol, int ARow) const { return GetIsImputed(ACol, ARow); }
  void SetIsEmpty(int ACol, int ARow, bool Value);
  void SetIsImputed(int ACol, int ARow, bool Value);

  // True when every stored value of the column (row) equals exactly that of its first row
  // (column), which ConstVal receives (0.0 when there is none; true then). False, ConstVal
  // untouched, for an index outside. States play no part.
  bool IsConstantColumn(int ColIx, double& ConstVal) const;
  bool IsConstantColumn(int ColIx) const;
  bool IsConstantRow(int RowIx, double& ConstVal) const;
  bool IsConstantRow(int RowIx) const;

  // Fire their notification.
  void ChangedData();
  void ChangedSetup();
  void ChangedNames();
  void ChangedAttrib();
  void ChangedCellStates();

  // 64 hex digits: eight CRC-32 lanes over the comment (the low byte of each character's
  // Unicode code), the column names and attributes, the row names and attributes, the scale
  // types and the identifier slots; the low byte of each attribute only. Stored and compared
  // by hosts, so a format of its own.
  std::string CRCofNamesAndAttributes() const;
  // The same over the state bytes, column by column.
  std::string CRCofCellStates() const;

  TNotifyEvent OnChange;
  TNotifyEvent OnChangeSetup;
  TNotifyEvent OnChangeNames;
  TNotifyEvent OnChangeAttrib;
  TNotifyEvent OnChangeCellState;
  // No operation of the table reports progress yet.
  TOnPercentDoneEvent OnPercentDone;
  TDataTableResizeEvent OnResize;
  // Every exchange of a sort of the cell matrix, after the table moved the states with it.
  TSortExchgEvent OnSortExchange;
  TExportTextEvent OnExportText;
  // ---- (end of model) ----

  // ---- Cell states in bulk (datatable_states.cpp); each fires OnChangeCellState once, also
  // for an empty table or range ----

  void SetAllCellStates(uint8_t CellState);
  // Every byte s of the range := s op CellState (NOT within 8 bits); an unknown op changes
  // nothing.
  void SetCellStates(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t CellState, TLogicOp LogicOp);
  // Clears both marks.
  void UnmarkAllCells();
  void InvertCellStates(uint8_t StateMask);
  // Exchanges the bits 0x40 and 0x80 of every byte.
  void ExchangeMarkings();

  // Queries (no notification): whether a byte of the row (column, range) shares a bit with
  // CellState; false for an index outside or an empty other dimension.
  bool IfRowHasCellState(int row, uint8_t CellState) const;
  bool IfColHasCellState(int col, uint8_t CellState) const;
  bool IfAnyCellHasCellState(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t CellState) const;
  // The cells of the row (column) whose byte shares a bit with StateMask; 0 outside.
  int CountMarkedCellsInRow(int Row, uint8_t StateMask) const;
  int CountMarkedCellsInColumn(int Col, uint8_t StateMask) const;
  // ---- (end of cell states in bulk) ----

  // ---- Structural editing (datatable_structure.cpp) ----
  //
  // Values move as GetElem reads them (rounded in nominal and ordinal columns), with the change
  // hook and OnChange detached. Names, attributes and states moved through their setters fire
  // those setters' notifications along the way; a change of size fires OnResize.

  // Inserts an empty row (name "", attribute 0, values 0.0, states 0) before row ix (1 ..
  // NrOfRows + 1), moving the later rows down; then OnChangeSetup.
  void InsertRow(int ix);
  // Removes row ix when the table has at least two rows; then OnChangeSetup.
  void RemoveRow(int ix);
  // The column counterparts; a column moves with its whole type record.
  void InsertColumn(int ix);
  void RemoveColumn(int ix);
  // Removes the rows FirstRow..LastRow (0, 0: all); then OnChangeSetup. The number removed; -1,
  // nothing changed, for a bound outside or FirstRow above LastRow.
  int RemoveRows(int FirstRow, int LastRow);
  // Removes the columns of FirstCol..LastCol (0, 0: all) with (without) a cell whose byte
  // shares a bit with CSMask; then OnChangeSetup. The number removed (0, firing nothing, when
  // there is none); -1, nothing changed, for a bound outside.
  int RemoveMarkedColumns(int FirstCol, int LastCol, uint8_t CSMask);
  int RemoveUnmarkedColumns(int FirstCol, int LastCol, uint8_t CSMask);
  int RemoveMarkedRows(int FirstRow, int LastRow, uint8_t CSMask);
  int RemoveUnmarkedRows(int FirstRow, int LastRow, uint8_t CSMask);
  // Exchange two columns (rows) with everything that belongs to them; then OnChange,
  // OnChangeCellState, OnChangeAttrib, OnChangeNames, OnChangeSetup. An index outside does
  // nothing.
  void ExchangeColumns(int c1, int c2);
  void ExchangeRows(int r1, int r2);
  // Reverse the order of the columns (rows) by exchanges; then the five notifications once more.
  void MirrorColumns();
  void MirrorRows();
  // ---- (end of structural editing) ----

  // ---- Categories (datatable_categories.cpp) ----

  // ContTab[a - 1][b - 1] counts the rows of the range whose rounded values in Col1 and Col2
  // are a and b (1..150), both cells numbers; ContTab is cut to (max a + 1) x (max b + 1) and
  // its last column and row hold the margins and the total (1 x 1 holding 0 when nothing was
  // counted). 0; -1 a column outside; -2 a column neither nominal nor ordinal (ContTab
  // untouched); -3 some row had a value outside 1..150 (the table holds the other rows).
  int CreateContingencyTable(int Col1, int Col2, int LowRow, int HighRow, TInt2DArray& ContTab) const;
  // OrdList := 151 counts of the rounded values 0..150 of the column's rows; the number of
  // values outside. -1, OrdList untouched, for a column outside or neither nominal nor ordinal.
  int ScanForCatValues(int ACol, int LowRow, int HighRow, TIntArray& OrdList) const;
  // ---- (end of categories) ----

 protected:
  void AssignTo(TPersistent* Dest) const override;
  // An adopted cell matrix is being freed by its owner.
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend struct datatable_internal::Access;

  // Hook of the cell matrix's OnChange.
  void DataHasChanged(TObject* Sender);
  // Hook of the cell matrix's OnSortExchange (datatable_sort.cpp): moves the states (with
  // FSortIncludeHd also attributes, names and type records) of the exchanged columns or rows,
  // then fires OnSortExchange.
  void ExchangeDuringSort(TObject* Sender, uint8_t ExchgWhat, int index1, int index2, int first, int last);
  void PercDone(TObject* Sender, int Percent);
  void HookMatrix();
  void UnhookMatrix();

  // The range rule: 0, 0 is the whole dimension (result 0); bounds outside 1..count are
  // clamped (result -1); reversed bounds are exchanged, which only the row rule reports (-1).
  // An empty dimension gives the empty range 1..0.
  int MakeValidColRange(int& LowCol, int& HighCol) const;
  int MakeValidRowRange(int& LowRow, int& HighRow) const;

  // The size change behind Resize, SetNrCols and SetNrRows. The cell matrix is resized unless
  // KeepMatrix; its change hook is then bound to the table again (RebindHook) or put back as
  // it was.
  void ChangeSize(int NrCols, int NrRows, bool KeepMatrix, bool RebindHook);

  bool ColInside(int c) const { return c >= 1 && c <= FNrOfCols; }
  bool RowInside(int r) const { return r >= 1 && r <= FNrOfRows; }
  size_t StateIndex(int c, int r) const {
    return static_cast<size_t>(c - 1) * static_cast<size_t>(FNrOfRows) + static_cast<size_t>(r - 1);
  }

  std::string FComment;
  std::vector<int32_t> FRowAtt;
  std::vector<int32_t> FColAtt;
  std::vector<TVTypeSpec> FVType;
  // The state bytes column by column: cell (c, r) at StateIndex(c, r).
  std::vector<uint8_t> FCState;
  std::vector<TDTNameStr> FColName;
  std::vector<TDTNameStr> FRowName;
  int FNrOfCols = 1;
  int FNrOfRows = 1;
  bool FSortIncludeHd = false;
  bool FExtMatAssigned = false;
};

}  // namespace qel
