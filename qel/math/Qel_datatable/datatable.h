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

class TIntVector;
class TVector;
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
  // The slot of MScaleID (case ignored) when the column's identifiers hold it, whatever the
  // scale (a column neither nominal nor ordinal becomes stNominal, with OnChangeSetup); else
  // the lowest empty slot receives it, the column becomes stNominal and OnChangeSetup fires.
  // -1 for a column outside or a full table.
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

  // ---- Copies (datatable_copy.cpp, datatable_copytables.cpp) ----
  //
  // "As stored" reads the cell matrix; "through GetElem" rounds nominal and ordinal columns to
  // the nearest integer (a half to even); integer destinations get RoundInt of that value. A
  // negative result changes nothing (but CopyColumnFrom's -3). A nil container where a member
  // has no code for it does nothing (result 0, or false).

  // Whole column (row) as stored: the array is resized to NrOfRows (NrOfColumns); the vector is
  // given that size (a size below 1 leaves it alone) and each element is stored through SetVal.
  // -1 for an index outside.
  int CopyDataColumnToArray(int Col, TDoubleArray& Dest) const;
  int CopyDataColumnToVector(int Col, TVector* Dest) const;
  int CopyDataRowToArray(int Row, TDoubleArray& Dest) const;
  int CopyDataRowToVector(int Row, TVector* Dest) const;
  // Rows FirstRow..LastRow (0, 0: all; reversed bounds exchanged) of a column through GetElem
  // into the destination from DestElem on (0-based for arrays, 1-based for vectors); the range
  // is cut to the places left; the destination keeps its size. -4 empty array or nil vector,
  // -1 column outside, -2 a row bound outside, -3 DestElem outside the destination, tested in
  // this order. The row forms take columns FirstCol..LastCol of a row.
  int CopyDataColumnToArray(TDoubleArray& Dest, int Col, int FirstRow, int LastRow, int DestElem) const;
  int CopyDataColumnToArray(TIntArray& Dest, int Col, int FirstRow, int LastRow, int DestElem) const;
  int CopyDataColumnToVector(TVector* Dest, int Col, int FirstRow, int LastRow, int DestElem) const;
  int CopyDataColumnToVector(TIntVector* Dest, int Col, int FirstRow, int LastRow, int DestElem) const;
  int CopyDataRowToArray(TDoubleArray& Dest, int Row, int FirstCol, int LastCol, int DestElem) const;
  int CopyDataRowToArray(TIntArray& Dest, int Row, int FirstCol, int LastCol, int DestElem) const;
  int CopyDataRowToVector(TVector* Dest, int Row, int FirstCol, int LastCol, int DestElem) const;
  int CopyDataRowToVector(TIntVector* Dest, int Row, int FirstCol, int LastCol, int DestElem) const;
  // Every Step-th stored value of rows FirstRow..LastRow (reversed bounds exchanged) of a
  // column; DstVec gets exactly those values and their number is the result. -3 Step below 1,
  // -2 a row bound outside, -1 column outside, tested in this order. SliceRow along a row.
  int SliceCol(int Col, int FirstRow, int LastRow, int Step, TDoubleArray& DstVec) const;
  int SliceRow(int Row, int FirstCol, int LastCol, int Step, TDoubleArray& DstVec) const;

  // The first min(NrOfRows, length) rows of a column (columns of a row) := the source, each
  // stored through the cell matrix (OnChange per value). -1 for an index outside.
  int CopyDataColumnFromArray(int Col, const TDoubleArray& SrcArray);
  int CopyDataColumnFromVector(int Col, const TVector* SrcVec);
  int CopyDataRowFromArray(int Row, const TDoubleArray& SrcArray);
  int CopyDataRowFromVector(int Row, const TVector* SrcVec);
  // Elements FirstElem..LastElem (0, 0: all; 1-based for vectors, 0-based for arrays; reversed
  // bounds exchanged) down column Col from row Row (AsColumn) or along row Row from column Col;
  // cells outside the table are skipped; OnChange once. -1 nil or empty source, -4 a bound
  // outside the source, -5 Col or Row outside the table.
  int CopyDataFromVector(const TVector* Src, int FirstElem, int LastElem, int Col, int Row, bool AsColumn);
  int CopyDataFromVector(const TIntVector* Src, int FirstElem, int LastElem, int Col, int Row, bool AsColumn);
  int CopyDataFromArray(const TDoubleArray& Src, int FirstElem, int LastElem, int Col, int Row, bool AsColumn);
  int CopyDataFromArray(const TIntArray& Src, int FirstElem, int LastElem, int Col, int Row, bool AsColumn);
  // Src[i][j] for SrcColLo..SrcColHi, SrcRowLo..SrcRowHi (0-based; a pair of zeros is the whole
  // dimension, the rows counted in the first column) to cell (Col + i - SrcColLo, Row + j -
  // SrcRowLo); reversed bounds make an empty block; cells outside the table and elements a
  // ragged array lacks are skipped; OnChange once. -1 no columns or an empty first column, -2
  // (-3) a column (row) bound outside, -5 Col or Row outside the table.
  int CopyDataFromArray(const TDouble2DArray& Src, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int Col,
                        int Row);
  int CopyDataFromArray(const TInt2DArray& Src, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int Col,
                        int Row);
  // A block of MatSrc (its own range rule) to (DstCol, DstRow) on, at most the table's size in
  // each dimension, cells outside skipped, read as they were when MatSrc is the cell matrix;
  // OnChange once. -1 DstCol or DstRow outside.
  int CopyDataFromMatrix(const TMatrix* MatSrc, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int DstCol,
                         int DstRow);
  // A block of stored values (the table's range rule) into Dest from (DestCol, DestRow) on,
  // cut to fit, through Dest's SetVal. -1 nil Dest, -2 a column bound clamped, -3 a row bound
  // clamped or the row bounds reversed, -4 DestCol or DestRow outside Dest.
  int CopyDataToMatrix(TMatrix* Dest, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int DestCol,
                       int DestRow) const;
  // The same into an existing array (0-based DestCol, DestRow; the rows counted in the first
  // column; only elements the array has are written); -1 no columns or an empty first column.
  int CopyDataToArray(TDouble2DArray& Dest, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int DestCol,
                      int DestRow) const;
  int CopyDataToArray(TInt2DArray& Dest, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int DestCol,
                      int DestRow) const;
  // Dest := every stored value, NrOfColumns x NrOfRows. -1, Dest untouched, when Dest has no
  // columns or an empty first column on entry.
  int DuplicateDataAsArray(TDouble2DArray& Dest) const;

  // Column SrcCol of ExtTab to column DestCol: name, attribute, scale, the identifiers as
  // GetNominalID reads them, and the values (through GetElem) and states of the common rows;
  // then OnChange, OnChangeCellState, OnChangeSetup, OnChangeNames, OnChangeAttrib. -4 nil
  // ExtTab, -2 DestCol outside, -1 SrcCol outside ExtTab; -3 when the row counts differ (the
  // copy is made).
  int CopyColumnFrom(const TDataTable* ExtTab, int SrcCol, int DestCol);
  // This table := ExtTab: size (OnResize when it changes), comment, names, attributes, scales,
  // identifiers as GetNominalID reads them, values through GetElem, states; then OnChange,
  // OnChangeCellState, OnChangeSetup, OnChangeNames, OnChangeAttrib, and OnResize(old, new)
  // once more. Handlers and the sort flag stay.
  void Clone(const TDataTable* ExtTab);
  void CopyContentsFrom(const TDataTable* ExtTab);
  // Every state byte of a table of the same size; OnChangeCellState. False for another size.
  bool CopyCellStatesFrom(const TDataTable* ExtTab);
  // Values (through GetElem) and states of ExtTab's block (bounds clamped to 1..count, so 0, 0
  // is the first cell; reversed bounds exchanged) to (DestCol, DestRow) on, cells outside
  // skipped; then OnChange and OnChangeCellState.
  void CopyFrom(const TDataTable* ExtTab, int SourceColLo, int SourceRowLo, int SourceColHi, int SourceRowHi,
                int DestCol, int DestRow);
  // ---- (end of copies) ----

  // ---- Statistics (datatable_stats.cpp, datatable_standardize.cpp) ----
  //
  // Selections: numeric cells (interval or ratio columns, state without 0x01 and 0x02), marked
  // cells (numeric, and state AND CellState AND 0xFC not 0), valid cells (state without 0x01
  // and 0x02, any scale). Ranges follow the range rule; cells are visited column by column,
  // values as stored. Variances come from sums of deviations from a value of the data, so a
  // large common offset cancels nothing.

  int CountNumCells(int LowCol, int LowRow, int HighCol, int HighRow) const;
  int CountValidCells(int LowCol, int LowRow, int HighCol, int HighRow) const;
  // Cells with the empty (imputed) bit, any scale.
  int CountEmptyCells(int LowCol, int LowRow, int HighCol, int HighRow) const;
  int CountImputedCells(int LowCol, int LowRow, int HighCol, int HighRow) const;
  // Every cell whose state shares a bit with StateMask := Value (states stay); OnChange once when
  // any was written. The number written.
  int FillMarkedCells(double Value, uint8_t StateMask);
  // The valid cells whose state shares a bit with CellState (255: every valid cell) into
  // DestVect from element 1; DestVect is sized to the range's cell count first and to the
  // number copied at the end (kept when none was). The number copied; 0 for a nil vector.
  int CopyCellsToVector(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t CellState, TVector* DestVect) const;

  double SumOfNumCells(int LowCol, int LowRow, int HighCol, int HighRow, int& NumData) const;
  double SumOfMarkedCells(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t CellState, int& NumData) const;
  double SumOfSquaredNumCells(int LowCol, int LowRow, int HighCol, int HighRow, int& NumData) const;
  double SumOfSquaredMarkedCells(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t CellState,
                                 int& NumData) const;
  // The number n of cells; Mean 0.0 for none; Variance the sample variance for n >= 3 (0 when
  // rounding leaves it below), else 1.0.
  int MeanVarOfNumCells(int LowCol, int LowRow, int HighCol, int HighRow, double& Mean, double& Variance) const;
  int MeanVarOfMarkedCells(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t CellState, double& Mean,
                           double& Variance) const;
  // exp of the mean log of the positive cells (NumData of them); 0.0 when a cell is 0 or there
  // is none. A negative cell raises EQELMatrixError "negative argument passed to GeometricMean".
  double GeometricMeanOfNumCells(int LowCol, int LowRow, int HighCol, int HighRow, int& NumData) const;
  // NumData / sum of reciprocals; 0.0 without cells. A cell <= 0 raises EQELMatrixError
  // "negative or zero argument passed to HarmonicMean".
  double HarmonicMeanOfNumCells(int LowCol, int LowRow, int HighCol, int HighRow, int& NumData) const;

  // Minimum and maximum (from uc_MaxReal and -uc_MaxReal, replaced only by strictly smaller or
  // larger values) and the number of cells. The marked form does not test the scale; the valid
  // form rounds nominal and ordinal values.
  int MinMaxOfNumCells(int LowCol, int LowRow, int HighCol, int HighRow, double& Minimum, double& Maximum) const;
  int MinMaxOfMarkedCells(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t CellState, double& Minimum,
                          double& Maximum) const;
  int MinMaxOfValidCells(int LowCol, int LowRow, int HighCol, int HighRow, double& Minimum, double& Maximum) const;
  // Quartiles of the sorted cells: position (n + 1) p, interpolated; 0.0 for none. True; raises
  // EQELDataTableError "not enough memory on heap" when the work array cannot be had.
  bool QuartilesOfNumCells(int LowCol, int LowRow, int HighCol, int HighRow, double& Q1, double& Q2, double& Q3,
                           int& NumData) const;
  bool QuartilesOfMarkedCells(int LowCol, int LowRow, int HighCol, int HighRow, double& Q1, double& Q2, double& Q3,
                              uint8_t CellState, int& NumData) const;
  // The prob-th percentile (clamped to 0..100) at position (n - 1) prob / 100 of the sorted
  // cells, interpolated; 0.0 for none. Raises EQELMatrixError "not enough memory on heap".
  double PercentileOfNumCells(double prob, int LowCol, int LowRow, int HighCol, int HighRow, int& NumData) const;
  double PercentileOfMarkedCells(double prob, int LowCol, int LowRow, int HighCol, int HighRow, uint8_t CellState,
                                 int& NumData) const;

  // The nominal and ordinal columns, ascending.
  TIntArray ListOfCategorialVars() const;
  // The highest scale of the columns (starting from stNominal), the lowest (from stRatio).
  TMScaleType FindHighestMLevel(int FirstCol, int LastCol) const;
  TMScaleType FindLowestMLevel(int FirstCol, int LastCol) const;
  // True when the column's stored values take exactly two values, v1 < v2 (exact comparison,
  // states ignored); false for fewer than two rows or a column outside.
  bool CheckDichotomousColumn(int col, double& v1, double& v2) const;
  bool IsDichotomousColumn(int ColIx) const;
  // Distinct row (column) attributes among 0..255; others are not counted.
  int RowAttribLevels() const;
  int ColAttribLevels() const;
  // The largest (smallest) attribute of the range and the first row (column) holding it; 0 and
  // 0 for an empty range.
  int MaxRowAttrib(int FirstRow, int LastRow, int& Row) const;
  int MinRowAttrib(int FirstRow, int LastRow, int& Row) const;
  int MaxColAttrib(int FirstCol, int LastCol, int& Col) const;
  int MinColAttrib(int FirstCol, int LastCol, int& Col) const;

  // Each interval or ratio column (each row over all columns) with a variance above 0 by
  // MeanVarOfNumCells: its cells without 0x01 and 0x02 := (x - mean) / sd; Means and StdDevs
  // (either may be nil; not resized) get mean and sd at the column's (row's) position. OnChange
  // once. The row forms raise EQELDataTableError, changing nothing, when a column is nominal
  // or ordinal. Centring subtracts the mean without the variance test.
  void StandardizeNumCellColumns(TVector* Means, TVector* StdDevs);
  void StandardizeNumCellRows(TVector* Means, TVector* StdDevs);
  void MeanCenterNumCellColumns(TVector* Means);
  void MeanCenterNumCellRows(TVector* Means);
  // ---- (end of statistics) ----

  // ---- Covariance (datatable_covar.cpp) ----

  // The k x k matrix of table columns LoC..HiC over rows LoR..HiR (bounds as given; cells
  // outside the table read as valid zeros), each pair over the rows where both cells are
  // without 0x01 and 0x02, values through GetElem: Mode 0 sum of products / (n - 1); 1 the
  // same about the columns' means of MeanVarOfNumCells; 2 Pearson's r; 3 its square; 4 sum of
  // squared differences / (n - 1); other modes 0. A pair with fewer than two common rows gives
  // 0 (r: fewer than three); r's diagonal is 1. Stored at (j, i) and (i, j) of CovarMat.
  // Clears AbortMathProc; steps ProcStat (and calls MathFeedBackProc) once per column for the
  // means when Mode > 0 and once per row of the result, before it is stored; stops, giving
  // false, when AbortMathProc is set. False, CovarMat untouched, when it is smaller than k x k
  // or nil. Memory: the columns are read in chunks of one array of values (two with cells
  // without a number, four of them for modes 2 and 3) of 16 to 4096 rows, about 128 KiB; past
  // 1024 columns per array a chunk has 16 rows, 128 bytes per column and array. Its work buffer
  // grows with the panels of result rows, and every one it outgrows from 128 KiB on goes to the
  // platform's work-buffer cache, as the last does (workbuffers.h: at most 32 buffers, 128 MiB
  // in all, for the whole process). So a wide block leaves up to 32 of them, at most 4 KiB per
  // column and array, which a host sees as resident memory: 7.4 MiB after 2000 columns of
  // 20,000 rows, 10.9 MiB after 4000 columns of 20 rows, 60.6 MiB after those 4000 in mode 2
  // with a cell without a number; at most 128 KiB up to 1024 columns per array.
  bool CalcCovar(TMatrix* CovarMat, int LoC, int HiC, int LoR, int HiR, int Mode) const;
  // ---- (end of covariance) ----

  // ---- Sorting, search and long form (datatable_sort.cpp, datatable_serialize.cpp) ----

  // Sort the columns LowCol..HighCol by row SortRowIx (the rows by column SortColIx) through
  // the cell matrix; each exchange moves the states of the range (with IncludeHeaders also the
  // names, attributes and, for columns, the type records) and fires OnSortExchange. The flag
  // is kept for later sorts run on NumericData. OnChange at the end; OnChangeNames and
  // OnChangeAttrib after it with IncludeHeaders. A range of one column (row), or a key outside
  // the cell matrix, does nothing.
  void SortCols(int SortRowIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow, bool IncludeHeaders);
  void SortRows(int SortColIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow, bool IncludeHeaders);
  // Comb sort of the rows LowRow..HighRow (columns LowCol..HighCol) by their attributes (as
  // signed integers) or names (bytes; with IgnoreCase, A-Z folded and compared as the UTF-16
  // units they stand for). An exchange moves names, attributes, the values (OnChange per value
  // stored) and states of the other range, and for columns the type records, then fires
  // OnSortExchange. At the end OnChange and OnChangeAttrib (OnChangeNames).
  void SortRowAttributes(bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow);
  void SortColAttributes(bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow);
  void SortRowNames(bool Ascending, bool IgnoreCase, int LowCol, int LowRow, int HighCol, int HighRow);
  void SortRowNames(bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow);
  void SortColNames(bool Ascending, bool IgnoreCase, int LowCol, int LowRow, int HighCol, int HighRow);
  void SortColNames(bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow);

  // The first column (row) whose name, blanks stripped and a-z upper-cased, equals ColID so
  // treated; 0 when none does.
  int FindColIndex(const TDTNameStr& ColID) const;
  int FindRowIndex(const TDTNameStr& RowID) const;
  // CellList[0] and [1] := column and row of each stored value of the range, column by column,
  // that meets CompareOp (IEEE comparisons). The number found; -2 when a 10001st cell matches
  // (the first 10000 kept); -1 for an unknown CompareOp.
  int FindCells(double Limit, double Limit2, TCompareMode CompareOp, int LowCol, int LowRow, int HighCol, int HighRow,
                TInt2DArray& CellList) const;
  // Long form: one row per cell, column after column. Columns: with ColHeadsAsVar "(column)",
  // nominal, holding c - 1 for source column c, whose identifier "c:name" (cut to 10
  // characters) sits in slot c - 1 (the first 151 columns); with IncludeColRowNumbers "(col.
  // index)" and "(row index)"; last "(data)" with the value through GetElem and the cell's
  // state, at the highest scale of the columns. Each long row has its source row's name and
  // attribute. OnChangeSetup at the end; raises "not enough memory on heap" when the cells
  // would number more than a count can hold.
  void Serialize(bool ColHeadsAsVar, bool IncludeColRowNumbers);
  // ---- (end of sorting, search and long form) ----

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
