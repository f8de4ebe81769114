// TIntMatrix: a two-dimensional matrix of 32-bit integers with 1-based cells (column, row), kept
// either dense or as a sparse store of occupied cells; nothing public tells which.
//
// Dense storage: at least 1 x 1; cell access outside the matrix reads 0 and ignores writes.
// Sparse storage: a new sparse matrix has 0 columns and 0 rows and reads 0 everywhere; writing a
// cell occupies it (also with the value 0) and makes the size the extent of the occupied cells,
// so writing beyond the size grows the matrix. Column 0 and row 0 are never stored.
//
// Events: every store through SetVal fires OnChange. A dense resize fires OnResize, then
// OnChange; a sparse resize fires nothing; converting between the two kinds fires only OnResize.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qel/base/Qel_qelbase/enums.h"
#include "qel/base/Qel_qelbase/events.h"
#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/Qel_matrix/unit.h"
#include "qel/math/Qel_matrix/xmltags.h"
#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

class TIntVector;
class TVector;
namespace matrix_internal {
struct Access;
}

class QELNUMORIX_EXPORT TIntMatrix : public TComponent {
 public:
  // Dense storage, one column and one row holding 0; no event.
  explicit TIntMatrix(TComponent* AOwner = nullptr);
  // A new matrix with sparse storage, growing its store by AllocBy cells at a time (below 1
  // taken as 1). It belongs to AOwner, or to the caller when AOwner is nil.
  static TIntMatrix* CreateSparse(TComponent* AOwner, int AllocBy);
  ~TIntMatrix() override;

  // Properties

  const std::string& DataID() const { return FDataID; }
  void SetDataID(const std::string& Value) { FDataID = Value; }
  int NrOfColumns() const { return FNCol; }
  int NrOfRows() const { return FNRow; }
  // Resize to n columns (rows); n below 1 changes nothing.
  void SetNCols(int n);
  void SetNRows(int n);
  int Elem(int Nc, int Nr) const { return GetVal(Nc, Nr); }
  // Cell (column Nc, row Nr); 0 outside the matrix and for an unoccupied sparse cell.
  int GetVal(int Nc, int Nr) const {
    if (FIsSparse) return SparseGetVal(Nc, Nr);
    return Nc >= 1 && Nc <= FNCol && Nr >= 1 && Nr <= FNRow ? FMat[Index(Nc, Nr)] : 0;
  }
  // Stores the cell and fires OnChange. Dense: ignored (no event) outside the matrix. Sparse:
  // ignored for Nc or Nr below 1; any other cell is stored, growing the matrix when needed.
  // Raises "not enough memory on heap" when the sparse store cannot grow.
  void SetVal(int Nc, int Nr, int Value) {
    if (FIsSparse) {
      SparseSetVal(Nc, Nr, Value);
      return;
    }
    if (Nc < 1 || Nc > FNCol || Nr < 1 || Nr > FNRow) return;
    FMat[Index(Nc, Nr)] = Value;
    Changed();
  }

  // Ranges: 0, 0 becomes 1..count with result 0; each bound outside 1..count is clamped and
  // makes the result -1; reversed bounds are exchanged, which only the row validator reports
  // (-1).
  int MakeValidColRange(int& LowCol, int& HighCol) const;
  int MakeValidRowRange(int& LowRow, int& HighRow) const;

  // Size

  // False, with nothing changed and no event, for a count below 1 or the current size. Dense:
  // keeps the cells inside both shapes (new ones 0), fires OnResize, then OnChange. Sparse: drops
  // the cells outside the new size, fires nothing. Raises "not enough memory on heap" when the
  // dense cells cannot be held.
  bool Resize(int Nc, int Nr);
  // Resize; when it gave true the matrix is cleared (dense: every cell 0; sparse: no cell
  // occupied, size kept) with OnChange, then OnChange and OnResize fire again.
  bool ResizeAndClear(int Nc, int Nr);
  // Dense storage: removes a column (row), moving the later ones down, then shrinks through
  // Resize. False for an index outside the matrix, a matrix of a single column (row), and for
  // sparse storage, which is left alone.
  bool RemoveColumn(int col);
  bool RemoveRow(int row);

  // Storage conversion (each does nothing in the kind it leads to; fires only OnResize).
  // To dense: the size becomes the extent of the occupied cells (1 x 1 for an empty store).
  // Raises "not enough memory on heap", with nothing changed, when that size cannot be held.
  void SparseToArray();
  // To sparse, growing the store by AllocBy (below 1 taken as 1); the non-zero cells are
  // occupied, the size stays.
  void ArrayToSparse(int AllocBy);

  // Events (each fires only when a handler is assigned)

  void Changed() {
    if (OnChange) OnChange(this);
  }
  void Resized() {
    if (OnResize) OnResize(this);
  }

  TNotifyEvent OnChange;
  TNotifyEvent OnResize;
  TSortExchgEvent OnSortExchange;
  TOnPercentDoneEvent OnPercentDone;

  // ---- Operations on the cells: counting, fills, statistics, arithmetic, structure ----
  //
  // Ranged operations make their ranges valid first (see above); the argument order is part of
  // each signature. Integer sums and products wrap around in 32 bits; means and other
  // statistics are computed in double precision. Operations that write the cells directly fire
  // OnChange once at the end (FillSerial fires nothing); stores through SetVal fire it per cell.
  //
  // Storage: operations marked "both" work on dense and sparse storage. All others need dense
  // storage; on sparse storage they change nothing, fire nothing and give their neutral result
  // (0, 0.0, false, -1 for result codes; their outputs stay as they were).

  // Counting and searching

  // Cells of the range with RangeLow <= value <= RangeHigh.
  int CountValues(int LowCol, int HighCol, int LowRow, int HighRow, int RangeLow, int RangeHigh) const;
  // Cells of the range whose value AND Bitmask is 0.
  int CountMaskedZeros(int LowCol, int HighCol, int LowRow, int HighRow, uint32_t Bitmask) const;
  // ResultArray := NrOfColumns x NrOfRows of (cell > Threshold); the number of true entries.
  int Dichotomize(int Threshold, TBool2DArray& ResultArray) const;
  // The first cell (column by column) nearest to Value; ColIx and RowIx are set to 0 first.
  void Find(int LowCol, int HighCol, int LowRow, int HighRow, int Value, int& ColIx, int& RowIx) const;
  // Bisection in a sorted column: the row holding Value, else the nearer of the two rows that
  // enclose it (a tie to the upper one), the end row for a value beyond an end. A column
  // outside the matrix reads as zeros.
  int FindInSortedColumn(int Col, bool ColIsAscending, int Value) const;

  // Fills

  // Both. Dense: every cell. Sparse: value 0 empties the store (size kept); any other value
  // goes to the occupied cells only. OnChange.
  void Fill(int value);
  void Fill(int LowCol, int HighCol, int LowRow, int HighRow, int value);
  // Cells (i, i) for i = 1..min(NrOfColumns, NrOfRows).
  void FillDiag(int value);
  // Offset, then each cell the previous plus Diff (wrapping), column by column; no event.
  void FillSerial(int Offset, int Diff);

  // Statistics of a range (cells visited column by column, rows within a column)

  // Both; sparse: the occupied cells of the range.
  int Sum(int LoC, int LoR, int HiC, int HiR) const;
  // Both. Dense: the diagonal of a square matrix, else 0. Sparse: the occupied diagonal cells
  // when the occupied extent is square, else 0 (also for an empty store).
  int Trace() const;
  // Both. Presets 2147483647 and -2147483647, replaced by smaller (larger) cells; sparse
  // storage looks at the occupied cells of the range only.
  void MinMax(int LowCol, int LowRow, int HighCol, int HighRow, int& Minimum, int& Maximum) const;
  // Both, every cell of the range counting (unoccupied sparse cells as 0). Sample variance
  // (divisor n - 1) for three or more cells, 1.0 for one or two; never negative. 0, 0 for a
  // range without cells. From sums shifted by the first cell of the range (sparse: the first
  // occupied one), so cells near the ends of the 32-bit range keep their digits: accurate as
  // TMatrix::MeanVar states (tests measure it against exact values).
  void MeanVar(int LowCol, int LowRow, int HighCol, int HighRow, double& Mean, double& Variance) const;
  // 0 when a cell is 0; raises "negative argument passed to GeometricMean" for a cell below 0.
  double GeometricMean(int LowCol, int LowRow, int HighCol, int HighRow) const;
  // n / sum(1 / x); raises "negative or zero argument passed to HarmonicMean" for a cell <= 0.
  double HarmonicMean(int LowCol, int LowRow, int HighCol, int HighRow) const;
  // Both, every cell counting. Moment skewness and excess kurtosis against the sample
  // deviation; both 0 for fewer than two cells; a constant range gives the raw third and
  // fourth moment sums (0).
  void SkewKurt(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness, double& Kurtosis) const;
  // Both. The same with the small-sample corrections; both 0 for fewer than four cells.
  void SkewKurtSample(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness, double& Kurtosis) const;
  // Quartiles at the positions (n + 1) * p of a sorted copy (SortArray: one progress step per
  // pass), interpolated, the position clamped into 1 .. n - 1. True (false and zeros on sparse
  // storage).
  bool Quartiles(int LowCol, int LowRow, int HighCol, int HighRow, double& Q1, double& Q2, double& Q3) const;
  // The cell of rank round(prob * n / 100) (halves to even, at most n - 1, 0-based) of the n
  // cells, by selection; prob is clamped into 0..100. No interpolation.
  double Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow) const;
  // The same over SampleSize cells drawn with replacement after reseeding the process-wide
  // generator from the clock (column, then row of each draw). The exact form when SampleSize
  // is below 1 or not below n.
  double Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow, int SampleSize) const;
  // dimX: the mean of every column into Means (sized to NrOfColumns); dimY: of every row;
  // other dimensions and nil do nothing.
  void MeanVec(TDims Dim, TVector* Means) const;

  // Arithmetic (this matrix dense). Nil arguments and sizes that do not fit give false and
  // change nothing. Products are computed from the operands as they were before the call, so
  // the result may be an operand; the result is sized through its Resize and written through
  // its SetVal (one OnChange of the result per cell).

  // Cell by cell += MatB (equal sizes), or, for a sparse MatB, += each occupied cell (this
  // matrix must reach MatB's occupied extent). OnChange.
  bool Add(const TIntMatrix* MatB);
  // Cell by cell -= a dense MatB of the same size. OnChange.
  bool Subtract(const TIntMatrix* MatB);
  void SMult(int Scalar);
  void SAdd(int Scalar);
  // MatRes := this * MatB (NrOfColumns = MatB's NrOfRows), then this matrix's OnChange.
  bool Multiply(const TIntMatrix* MatB, TIntMatrix* MatRes);
  // MatRes := this * MatB' (equal column counts), then this matrix's OnChange.
  bool MultiplyTransposed(const TIntMatrix* MatB, TIntMatrix* MatRes);
  // MatRes := this' * MatB (equal row counts); no event of this matrix.
  bool TransposeAndMultiply(const TIntMatrix* MatB, TIntMatrix* MatRes);
  // MatRes := the cell by cell product (equal sizes), then this matrix's OnChange.
  bool EMult(const TIntMatrix* MatB, TIntMatrix* MatRes);
  // VecRes (sized NrOfRows) := this * VecB (NrOfColumns elements), then OnChange.
  bool Multiply(const TIntVector* VecB, TIntVector* VecRes);
  // VecRes (sized NrOfColumns) := this' * VecB (NrOfRows elements); no event of this matrix.
  bool TransposeAndMultiply(const TIntVector* VecB, TIntVector* VecRes);

  // Structure

  // Both: columns become rows (a sparse store is re-sorted); OnChange, then OnResize. True.
  bool Transpose();
  // Both, between matrices of the same storage kind only (else nothing). Dense: Resize, every
  // cell through SetVal, then OnChange. Sparse: the store, its bookkeeping and the size, then
  // OnChange and OnResize. DataID and handlers stay. Nil does nothing.
  void Clone(const TIntMatrix* MatSource);
  // Both. Source cells (c, r) to (c - SourceColLo + DestCol, r - SourceRowLo + DestRow) through
  // SetVal (cells outside a dense matrix are dropped, a sparse one grows), then OnChange. The
  // source bounds are limited to 1..count and reversed pairs swapped. Copying within this
  // matrix reads the cells as they were. Nil does nothing.
  void CopyFrom(const TIntMatrix* MatSource, int SourceColLo, int SourceRowLo, int SourceColHi, int SourceRowHi,
                int DestCol, int DestRow);
  // Reverses the order of the columns (rows); OnChange also for a single one.
  void MirrorColumns();
  void MirrorRows();
  // Exchanges two whole columns (rows); an index outside the matrix changes nothing (no event).
  void ExchangeColumns(int c1, int c2);
  void ExchangeRows(int r1, int r2);
  // Comb sort of the rows LowRow..HighRow by the cells of column SortColIx (equal keys stay);
  // each exchange moves the cells of LowCol..HighCol and the key cell and fires
  // OnSortExchange(2, i, i + gap, LowCol, HighCol); OnChange at the end. Nothing (no event)
  // for fewer than two rows or a key column outside the matrix.
  void SortRows(int SortColIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow);
  // The same for the columns by row SortRowIx: OnSortExchange(1, j, j + gap, LowRow, HighRow).
  void SortCols(int SortRowIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow);
  // ---- (end of the operations on the cells) ----

  // ---- Copies to and from vectors and arrays, edge vectors ----
  //
  // Copies out of the matrix change nothing in it; vectors are written through their SetVal
  // (their own events). Copies into the matrix go through SetVal (one OnChange per stored
  // cell) and work on both storages; values of real arrays are rounded (halves to even).

  // Both. DestVec := zeros, then cell (c, Row) to element c - FirstCol + 1 for the made-valid
  // column range (Row clamped), as many as the vector holds. Nil does nothing.
  void CopyRowToVec(TIntVector* DestVec, int Row, int FirstCol, int LastCol) const;
  // The same from element DestElem on, dropping elements outside the vector; nothing unless
  // some element of the span lies inside.
  void CopyRowToVec(TIntVector* DestVec, int Row, int FirstCol, int LastCol, int DestElem) const;
  // Both: the same for a column.
  void CopyColToVec(TIntVector* DestVec, int Col, int FirstRow, int LastRow) const;
  void CopyColToVec(TIntVector* DestVec, int Col, int FirstRow, int LastRow, int DestElem) const;
  // Both. The same into an existing array (0-based DestElem; its length stays); nothing for an
  // empty array.
  void CopyColTo1DArray(TIntArray& Dest, int Col, int FirstRow, int LastRow, int DestElem) const;
  void CopyRowTo1DArray(TIntArray& Dest, int Row, int FirstCol, int LastCol, int DestElem) const;
  // Cells of the source range to Dest[DestCol..][DestRow..] (0-based), cut to what fits; Dest
  // keeps its size. 0; -1 empty Dest; -2 a column bound outside the matrix; -3 a row bound
  // outside or reversed; -4 DestCol or DestRow outside Dest.
  int CopyToArray(TDouble2DArray& Dest, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int DestCol,
                  int DestRow) const;
  int CopyToArray(TInt2DArray& Dest, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int DestCol,
                  int DestRow) const;
  // Dest := NrOfColumns x NrOfRows of the cells. -1, nothing copied, when Dest is empty.
  int DuplicateDataAsArray(TInt2DArray& Dest) const;
  // Both. Src[i] to (Col, Row + i) (AsColumn) or (Col + i, Row) for i in FirstElem..LastElem
  // (0, 0: all; reversed swapped). 0; -1 empty Src; -4 a bound outside Src; -5 Col or Row
  // outside the matrix.
  int CopyFromArray(const TDoubleArray& Src, int FirstElem, int LastElem, int Col, int Row, bool AsColumn);
  int CopyFromArray(const TIntArray& Src, int FirstElem, int LastElem, int Col, int Row, bool AsColumn);
  // Both. Src[c][r] to (Col + c, Row + r) for the given 0-based ranges (a pair of zeros: the
  // whole dimension; a reversed pair copies nothing). 0; -1 empty Src; -2 a column bound
  // outside Src; -3 a row bound outside Src; -5 Col or Row outside the matrix.
  int CopyFromArray(const TDouble2DArray& Src, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int Col,
                    int Row);
  int CopyFromArray(const TInt2DArray& Src, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int Col, int Row);
  // orVert: one aggregate per row over the columns EdgeIx lists (0-based; empty: all); orHoriz:
  // one per column over the listed rows. Dest is sized and filled through SetVal. Result 0;
  // -2 a listed index outside its dimension was skipped; -1 sparse storage or nil Dest. The
  // mean of no listed index inside its dimension is 0.
  int EdgeVector(TOrientation Orient, TEdgeOp EdgeOp, const TIntArray& EdgeIx, TVector* Dest) const;
  void EdgeVector(TOrientation Orient, TEdgeOp EdgeOp, TVector* Dest) const;
  // ---- (end of the copies and edge vectors) ----

  // ---- Binary file header, data fingerprint (matfile.cpp, fingerprint.cpp) ----

  // As TMatrix::ReadBinaryHeader, true for the header of a two-dimensional matrix of integers
  // (NrLayers and NrTimeSlots 0, Format 2).
  static bool ReadBinaryHeader(const std::string& FName, int& NrColumns, int& NrRows, std::string& DataID, int& Format);
  // 32 hex digits: the four byte lanes of the dense cells, column by column; empty for sparse
  // storage.
  std::string CRCofData() const;
  // ---- (end of binary file header, data fingerprint) ----

 protected:
  // ---- Matrix XML tags (xmltags.cpp) ----
  // As TMatrix::ProcessXmlTag, the cell content read as a decimal integer; sparse storage grows
  // with the cells (see SetVal).
  int ProcessXmlTag(TMatXmlTag Tag, const std::string& Attributes, const std::string& Content);
  bool FirstCell = false;
  // ---- (end of matrix XML tags) ----

  struct TSparseStorage {};
  // Sparse storage, as CreateSparse makes it.
  TIntMatrix(TComponent* AOwner, int AllocBy, TSparseStorage);

  // ExchgWhat: 1 two columns were exchanged, 2 two rows.
  void SortExchange(uint8_t ExchgWhat, int index1, int index2, int first, int last) {
    if (OnSortExchange) OnSortExchange(this, ExchgWhat, index1, index2, first, last);
  }
  // Fires OnPercentDone with this matrix as sender (Sender is not passed on).
  void PercDone(TObject* Sender, int Percent);

 private:
  friend struct matrix_internal::Access;

  size_t Index(int Nc, int Nr) const {
    return static_cast<size_t>(Nc - 1) * static_cast<size_t>(FNRow) + static_cast<size_t>(Nr - 1);
  }
  int SparseGetVal(int Nc, int Nr) const;
  void SparseSetVal(int Nc, int Nr, int Value);
  // No cell occupied, the store back to AllocBy cells, the bounds empty; the size stays.
  void ClearSparse();

  int FNCol = 1;
  int FNRow = 1;
  // The size announced by XML tags.
  int FAuxCol = 0;
  int FAuxRow = 0;
  std::string FDataID;
  bool FIsSparse = false;
  int FAllocBy = 0;
  // Cells the sparse store has room for.
  size_t FNumAllocated = 0;
  // Bounds of the occupied cells, a quick-reject filter: they widen with every insertion and
  // narrow only when Resize cuts them.
  int FSparseLowCol = INT_MAX;
  int FSparseHighCol = 1;
  int FSparseLowRow = INT_MAX;
  int FSparseHighRow = 1;
  // Sparse store: the occupied cells, sorted by column, then row; no cell twice.
  std::vector<TSpMatElemInt> FSpMat;
  // Dense cells, column by column: cell (c, r) at (c - 1) * FNRow + (r - 1).
  std::vector<int32_t> FMat;
};

}  // namespace qel
