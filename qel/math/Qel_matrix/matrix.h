// TMatrix: a two-dimensional matrix of doubles with 1-based cells (column, row), always at least
// 1 x 1, with change and resize events.
//
// Cell access never raises: GetVal gives 0.0 outside the matrix and SetVal ignores the call.
// Every store through SetVal fires OnChange; operations that write the cells directly fire it
// once at the end. A change of size fires OnChange, then OnResize.
//
// Ranges are 1-based and inclusive; MakeValidColRange and MakeValidRowRange read 0, 0 as the
// whole dimension, clamp bounds outside and exchange reversed bounds. Each ranged operation
// takes its bounds in one of two orders, part of its signature: corner to corner (LowCol,
// LowRow, HighCol, HighRow) or dimension by dimension (LowCol, HighCol, LowRow, HighRow).
#pragma once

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

class TIntMatrix;
class TIntVector;
class TMat3D;
class TVector;
namespace matrix_internal {
struct Access;
}

class QELNUMORIX_EXPORT TMatrix : public TComponent {
 public:
  // One column and one row holding 0.0; Precision 15 and -1; no event.
  explicit TMatrix(TComponent* AOwner = nullptr);
  ~TMatrix() override;

  // From a TMatrix (or descendant): size, DataID, cells, both precisions and the five handlers,
  // without any event. Other sources go to the inherited Assign (EConvertError).
  void Assign(const TPersistent* Source) override;

  // Properties

  int NrOfColumns() const { return FNCol; }
  int NrOfRows() const { return FNRow; }
  // Resize to n columns (rows); n below 1 changes nothing.
  void SetNCols(int n);
  void SetNRows(int n);
  const std::string& DataID() const { return FDataID; }
  void SetDataID(const std::string& Value) { FDataID = Value; }
  double Elem(int Nc, int Nr) const { return GetVal(Nc, Nr); }
  // Cell (column Nc, row Nr); 0.0 outside the matrix.
  double GetVal(int Nc, int Nr) const { return InRange(Nc, Nr) ? FMat[Index(Nc, Nr)] : 0.0; }
  // Stores the cell and fires OnChange; ignored (no event) outside the matrix.
  void SetVal(int Nc, int Nr, double Value) {
    if (!InRange(Nc, Nr)) return;
    FMat[Index(Nc, Nr)] = Value;
    Changed();
  }
  // Two formatting precisions kept with the matrix: ix below 2 names the first, any other the
  // second. Values are clamped into -1..25.
  int Precision(int ix) const { return GetFPrecis(ix); }
  int GetFPrecis(int ix) const { return FPrecis[ix < 2 ? 0 : 1]; }
  void SetFPrecis(int ix, int Value);

  // Size

  // False, with nothing changed and no event, for a count below 1 or the current size.
  // Otherwise keeps the cells inside both shapes (new ones 0.0), fires OnChange, then
  // OnResize, and gives true. Raises "not enough memory on heap" when the cells cannot be held.
  bool Resize(int Nc, int Nr);
  // Resize; when it gave true, every cell := 0.0, OnChange, then OnChange and OnResize again.
  bool ResizeAndClear(int Nc, int Nr);
  // Removes a column (row), moving the later ones down, then shrinks through Resize. False for
  // an index outside the matrix or a matrix of a single column (row).
  bool RemoveColumn(int col);
  bool RemoveRow(int row);
  // Size and cells of MatSource: Resize, every cell through SetVal (one OnChange each), then
  // OnChange and OnResize. DataID, precisions and handlers stay. Nil does nothing.
  void Clone(const TMatrix* MatSource);

  // Ranges: 0, 0 becomes 1..count with result 0; each bound outside 1..count is clamped and
  // makes the result -1; reversed bounds are exchanged, which only the row validator reports
  // (-1).
  int MakeValidColRange(int& LowCol, int& HighCol) const;
  int MakeValidRowRange(int& LowRow, int& HighRow) const;

  // Events (each fires only when a handler is assigned)

  void Changed() {
    if (OnChange) OnChange(this);
  }
  void Resized() {
    if (OnResize) OnResize(this);
  }
  // ExchgWhat: 1 two columns were exchanged, 2 two rows.
  void SortExchange(uint8_t ExchgWhat, int index1, int index2, int first, int last) {
    if (OnSortExchange) OnSortExchange(this, ExchgWhat, index1, index2, first, last);
  }

  // Small operations

  // Cells of the range with RangeLow <= value <= RangeHigh.
  int CountValues(int LowCol, int HighCol, int LowRow, int HighRow, double RangeLow, double RangeHigh) const;
  // HatMat := X (X'X)^-1 X' for X this matrix (one row per observation), NrOfRows x NrOfRows;
  // HatMat's events fire only through its resize. Result 0; -2 out of memory, -3 X'X singular,
  // -4 aborted through AbortMathProc (HatMat resized, its cells not computed); -1 nil HatMat.
  // Memory: the cells and the result are copied as arrays for the call; the array unit's
  // CalcHatMatrix leaves its work buffer of nr^2 + 3 nr nc + nc^2 doubles (nr rows, nc columns)
  // and InvertArray's in the work-buffer cache (workbuffers.h), which a host sees as resident
  // memory: 7.9 MiB after 1000 rows of 10 columns, 31.1 MiB after 2000, 123.2 MiB after 4000; a
  // buffer above 128 MiB (from about 4,080 rows of 10 columns) goes back at once.
  int CalcHatMatrix(TMatrix* HatMat) const;
  // Fills this matrix with round(colpct %) of SrcMat's columns and round(rowpct %) of its rows
  // (halves to even): the columns distinct and random unless all are taken (then in order), the
  // rows random, distinct unless BootStrap. RndColIx and RndRowIx (non-empty on entry) receive
  // the 1-based source numbers. Result 0; -3 nil SrcMat; -5 an empty index array; -1 no column
  // or colpct above 100; -2 no row or rowpct above 100 (wins over -1); -4 a distinct draw from
  // more than 1000000 columns or rows (nothing changed).
  int ResampleExtMat(const TMatrix* SrcMat, double colpct, double rowpct, bool BootStrap, TIntArray& RndColIx,
                     TIntArray& RndRowIx);

  TNotifyEvent OnChange;
  TNotifyEvent OnResize;
  TSortExchgEvent OnSortExchange;
  TOnCalcDistanceEvent OnCalcDistance;
  TOnPercentDoneEvent OnPercentDone;

  // Statistics, sorting and copies
  //
  // Ranged operations make their ranges valid first (see above). Statistics change nothing and
  // fire nothing. Transformations and fills write the cells directly and fire OnChange once at
  // the end (FillSerial fires nothing). Copies into the matrix store through SetVal (one
  // OnChange per stored cell when a handler is assigned) and drop cells outside the matrix.
  // Vectors passed as pointers may be nil, which leaves them out.

  // Statistics of a range (cells visited column by column, rows within a column)
  //
  // Accuracy (tests measure it against exact values): variances, the deviations of
  // StandardizeColumns and StandardizeRows and the correlation come from sums shifted by the
  // first cell (of the range, line or matrix; TShiftedSums of Qel_math1/moments.h), so a large
  // common offset costs no digits. The sum of squared deviations of n cells is within
  // 2 (n + 2) u (1 + 2 z²) of its exact value, relatively: u = 2^-53, z the first cell's distance
  // from the mean in standard deviations (divisor n), at most √(n - 1); the mean is the shift
  // plus the mean of the shifted cells.

  double Sum(int LoC, int LoR, int HiC, int HiR) const;
  // Presets uc_MaxReal and -uc_MaxReal, which only strictly smaller (larger) cells replace.
  void MinMax(int LowCol, int LowRow, int HighCol, int HighRow, double& Minimum, double& Maximum) const;
  // Sample variance (divisor n - 1) for three or more cells, 1.0 for fewer; never negative.
  void MeanVar(int LowCol, int LowRow, int HighCol, int HighRow, double& Mean, double& Variance) const;
  // 0 when a cell is 0; raises "negative argument passed to GeometricMean" for a cell below 0.
  double GeometricMean(int LowCol, int LowRow, int HighCol, int HighRow) const;
  // n / sum(1 / x); raises "negative or zero argument passed to HarmonicMean" for a cell <= 0.
  double HarmonicMean(int LowCol, int LowRow, int HighCol, int HighRow) const;
  // Moment skewness and excess kurtosis against the sample deviation; both 0 for fewer than
  // two cells or a constant range.
  void SkewKurt(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness, double& Kurtosis) const;
  // The same with the small-sample corrections; both 0 for fewer than four cells.
  void SkewKurtSample(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness, double& Kurtosis) const;
  // Quartiles at the positions (n + 1) * p of a sorted copy (SortArray: one progress step per
  // pass), interpolated, the position clamped into 1 .. n - 1. True.
  bool Quartiles(int LowCol, int LowRow, int HighCol, int HighRow, double& Q1, double& Q2, double& Q3) const;
  // The cell of rank round(prob * n / 100) (halves to even, at most n - 1, 0-based) of the n
  // cells, by selection; prob is clamped into 0..100. No interpolation.
  double Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow) const;
  // The same over SampleSize cells drawn with replacement after reseeding the process-wide
  // generator from the clock (column, then row of each draw); 0.0 when the rank falls among
  // the drawn zeros. The exact form when SampleSize is below 1 or not below n.
  double Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow, int SampleSize) const;
  // Sum of the diagonal of a square matrix, else 0.0.
  double Trace() const;
  // The first cell (column by column) nearest to Value; ColIx and RowIx are 0 when no cell is
  // nearer than uc_MaxDouble.
  void Find(int LowCol, int HighCol, int LowRow, int HighRow, double Value, int& ColIx, int& RowIx) const;
  // Bisection in a sorted column: the row holding Value, else the nearer of the two rows that
  // enclose it (a tie to the upper one), the end row for a value beyond an end. A column
  // outside the matrix reads as zeros.
  int FindInSortedColumn(int Col, bool ColIsAscending, double Value) const;
  // Pearson correlation of all cells with those of OtherMat; 0 for fewer than three cells or a
  // constant matrix, and for nil. Raises "matrices do not match" for another size. Off by at
  // most 1.5 times the sum of the two matrices' bounds above.
  double Correlate(const TMatrix* OtherMat) const;
  // ResultArray := NrOfColumns x NrOfRows of (cell > Threshold); the number of true entries.
  int Dichotomize(double Threshold, TBool2DArray& ResultArray) const;
  // dimX: the mean of every column into Means (sized to NrOfColumns); dimY: of every row.
  void MeanVec(TDims Dim, TVector* Means) const;
  // Round(|LastBin - FirstBin| / BinWidth) + 1 bins from FirstBin on, each BinWidth wide.
  // Values below FirstBin count as Underflow, values from the end of the last bin on as
  // Overflow, NaN nowhere; MaxCnt is the largest count. False, touching nothing, for more than
  // 500 bins or a BinWidth that is not positive.
  bool Histogram(int LoX, int LoY, int HiX, int HiY, double FirstBin, double LastBin, double BinWidth, TIntArray& Histo,
                 int& Underflow, int& Overflow, int& MaxCnt) const;
  // The same into a vector (sized to the bins, from element 1); left as it was when false.
  bool Histogram(int LoX, int LoY, int HiX, int HiY, double FirstBin, double LastBin, double BinWidth,
                 TIntVector* Histo, int& Underflow, int& Overflow, int& MaxCnt) const;
  // orVert: one aggregate per row over the columns EdgeIx lists (1-based; empty: all);
  // orHoriz: one per column over the listed rows. Dest is sized and filled through SetVal.
  // Result 0; -2 a listed number outside its dimension was skipped; -1 nil Dest.
  int EdgeVector(TOrientation Orient, TEdgeOp EdgeOp, const TIntArray& EdgeIx, TVector* Dest) const;
  void EdgeVector(TOrientation Orient, TEdgeOp EdgeOp, TVector* Dest) const;

  // Transformations by column or row

  // (x - mean) / sqrt(variance) per column (row) when the variance of MeanVar is above 0;
  // Means and StdDevs receive the mean and sqrt(variance) of every column (row).
  void StandardizeColumns(TVector* Means, TVector* StdDevs);
  void StandardizeRows(TVector* Means, TVector* StdDevs);
  // Subtracts the mean of every column (row); Means receives them.
  void MeanCenterColumns(TVector* Means);
  void MeanCenterRows(TVector* Means);
  // (x - median) / d per column (row) with d = |median - Percentile(RefQuant)| when d > 0;
  // Medians and QuantDiffs receive the median and d of every column (row).
  void QNormalizeColumns(double RefQuant, TVector* Medians, TVector* QuantDiffs);
  void QNormalizeRows(double RefQuant, TVector* Medians, TVector* QuantDiffs);
  // Columns become rows; OnChange, then OnResize. True. Raises "not enough memory on heap".
  bool Transpose();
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

  // Fills

  void Fill(double value);
  void Fill(int LowCol, int HighCol, int LowRow, int HighRow, double value);
  // Cells (i, i) for i = 1..min(NrOfColumns, NrOfRows).
  void FillDiag(double value);
  // RangeLow + (RangeHigh - RangeLow) * u, u uniform in [0, 1) from the process-wide generator.
  void FillRandomUniform(double RangeLow, double RangeHigh);
  void FillRandomUniform(int LowCol, int HighCol, int LowRow, int HighRow, double RangeLow, double RangeHigh);
  // Mean + StdDev * g, g from GRandom.
  void FillRandomGauss(double Mean, double StdDev);
  void FillRandomGauss(int LowCol, int HighCol, int LowRow, int HighRow, double Mean, double StdDev);
  // Offset, then each cell the previous plus Diff, column by column; no event.
  void FillSerial(double Offset, double Diff);

  // Copies out of the matrix (no matrix event)

  // DestVec := zeros, then cell (c, Row) to element c - FirstCol + DestElem for the made-valid
  // column range (Row clamped), dropping elements outside the vector; nothing unless some
  // element of the span lies inside. Nil does nothing.
  void CopyRowToVec(TVector* DestVec, int Row, int FirstCol, int LastCol) const;
  void CopyRowToVec(TVector* DestVec, int Row, int FirstCol, int LastCol, int DestElem) const;
  void CopyColToVec(TVector* DestVec, int Col, int FirstRow, int LastRow) const;
  void CopyColToVec(TVector* DestVec, int Col, int FirstRow, int LastRow, int DestElem) const;
  // The same into an existing array (0-based DestElem; its length stays); nothing for an empty
  // array.
  void CopyColTo1DArray(TDoubleArray& Dest, int Col, int FirstRow, int LastRow, int DestElem) const;
  void CopyRowTo1DArray(TDoubleArray& Dest, int Row, int FirstCol, int LastCol, int DestElem) const;
  // Dest := NrOfColumns x NrOfRows of the cells. -1, nothing copied, when Dest is empty.
  int DuplicateDataAsArray(TDouble2DArray& Dest) const;
  // Cells of the source range to Dest[DestCol..][DestRow..] (0-based), cut to what fits; Dest
  // keeps its size. 0; -1 empty Dest; -2 a column bound outside the matrix; -3 a row bound
  // outside or reversed; -4 DestCol or DestRow outside Dest. Integers are rounded half to even.
  int CopyToArray(TDouble2DArray& Dest, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int DestCol,
                  int DestRow) const;
  int CopyToArray(TInt2DArray& Dest, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int DestCol,
                  int DestRow) const;

  // Copies into the matrix (no resize)

  // Source cells (c, r) to (c - SourceColLo + DestCol, r - SourceRowLo + DestRow), then
  // OnChange. The source bounds are limited to 1..count and reversed pairs swapped (0, 0 is
  // cell 1, not the whole dimension). Copying within this matrix reads the cells as they were.
  // Nil does nothing.
  void CopyFrom(const TMatrix* MatSource, int SourceColLo, int SourceRowLo, int SourceColHi, int SourceRowHi,
                int DestCol, int DestRow);
  // The same from one layer (clamped into the cube) of a three-dimensional matrix.
  void CopyFrom(const TMat3D* MatSource, int SourceColLo, int SourceRowLo, int SourceColHi, int SourceRowHi,
                int SourceLayer, int DestCol, int DestRow);
  void CopyFrom(const TIntMatrix* MatSource, int SourceColLo, int SourceRowLo, int SourceColHi, int SourceRowHi,
                int DestCol, int DestRow);
  // The made-valid element range of Src along a row (dimX) or down a column (dimY) from
  // (DestCol, DestRow), then OnChange; another Dim copies nothing. Nil does nothing.
  void CopyFromVec(TDims Dim, const TVector* Src, int FirstElem, int LastElem, int DestCol, int DestRow);
  void CopyFromVec(const TVector* Src, int FirstElem, int LastElem, int DestCol, int DestRow);
  void CopyFromVec(const TVector* Src, int FirstElem, int LastElem, int DestCol, int DestRow, bool AsColumn);
  // Src[i] to (Col, Row + i) (AsColumn) or (Col + i, Row) for i in FirstElem..LastElem (0, 0:
  // all; reversed swapped); no final OnChange. 0; -1 empty Src; -4 a bound outside Src; -5 Col
  // or Row outside the matrix.
  int CopyFromArray(const TDoubleArray& Src, int FirstElem, int LastElem, int Col, int Row, bool AsColumn);
  int CopyFromArray(const TIntArray& Src, int FirstElem, int LastElem, int Col, int Row, bool AsColumn);
  // Src[c][r] to (Col + c, Row + r) for the given 0-based ranges (a pair of zeros: the whole
  // dimension; a reversed pair copies nothing); no final OnChange. 0; -1 empty Src; -2 a
  // column bound outside Src; -3 a row bound outside Src; -5 Col or Row outside the matrix.
  int CopyFromArray(const TDouble2DArray& Src, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int Col,
                    int Row);
  int CopyFromArray(const TInt2DArray& Src, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int Col, int Row);
  // (end of statistics, sorting and copies)

  // ---- Binary file header, data fingerprint (matfile.cpp, fingerprint.cpp) ----

  // Reads the header record of a matrix binary file (see matfile.h) into the outputs and gives
  // true when it is that of a two-dimensional matrix of doubles (NrLayers and NrTimeSlots 0,
  // Format 1); the outputs are assigned either way. False, outputs untouched, when the file does
  // not exist; a file shorter than a record, or one that cannot be opened, raises EInOutError.
  static bool ReadBinaryHeader(const std::string& FName, int& NrColumns, int& NrRows, std::string& DataID, int& Format);
  // 64 hex digits: the eight byte lanes (see Qel_vector/fingerprint.h) of the cells column by
  // column, rows within a column.
  std::string CRCofData() const;
  // ---- (end of binary file header, data fingerprint) ----

  // Algebra, norms, decompositions and the threaded product
  //
  // Result objects are existing matrices and vectors of the caller, never one of the operands;
  // an operation resizes them and stores every cell through their SetVal (one OnChange per cell
  // when they have a handler). The sums of products are fused multiply-adds in an order fixed by
  // the library, the same on every processor.

  // Every cell multiplied by Scalar, or Scalar added to it; then OnChange.
  void SMult(double Scalar);
  void SAdd(double Scalar);
  // A(c, r) := A(c, r) + B(c, r) (or minus), then OnChange. False, with nothing changed, for a
  // nil MatB or one of another size.
  bool Add(const TMatrix* MatB);
  bool Subtract(const TMatrix* MatB);
  // Memory of the products below (and of the blocked steps of LUdecomposition and Determinant):
  // a product packs its right factor into a work buffer of at most 256 rows of 1,360 to 4,080
  // columns (2.7 to 8 MiB, by CPU level) beside 0.3 MiB of scratch, and the three matrix
  // products and EMult form the result in one of its size before it goes to MatRes. Those of
  // 128 KiB up to 128 MiB stay with the process for the next call, in the platform's work-buffer
  // cache (workbuffers.h: at most 32 buffers, 128 MiB in all, shared by every routine that keeps
  // memory), which a host sees as resident memory: 33.4 to 34.7 MiB (by CPU level) after a
  // product of two 2000 x 2000 matrices, 3.2 MiB at 500 x 500.
  // MatRes := A B (MatB.NrOfColumns columns, NrOfRows rows; needs NrOfColumns = MatB.NrOfRows),
  // then OnChange on this matrix. False, with nothing changed, for a nil operand or result or
  // sizes that do not fit.
  bool Multiply(const TMatrix* MatB, TMatrix* MatRes);
  // MatRes := A B' (MatB.NrOfRows x NrOfRows; needs equal column counts), then OnChange.
  bool MultiplyTransposed(const TMatrix* MatB, TMatrix* MatRes);
  // MatRes := A' B (MatB.NrOfColumns x NrOfColumns; needs equal row counts); no event here.
  bool TransposeAndMultiply(const TMatrix* MatB, TMatrix* MatRes) const;
  // MatRes := the cell-by-cell product (equal sizes), then OnChange.
  bool EMult(const TMatrix* MatB, TMatrix* MatRes);
  // VecRes := A b (NrOfRows elements; needs NrOfColumns elements in VecB), then OnChange.
  bool Multiply(const TVector* VecB, TVector* VecRes);
  // VecRes := A' b (NrOfColumns elements; needs NrOfRows elements in VecB); no event.
  bool TransposeAndMultiply(const TVector* VecB, TVector* VecRes) const;

  // Inverts the cells by the array unit's InvertArray (progress steps, abort polling); true when
  // it succeeded, else the cells stay as they were. No event. Memory: a copy of the cells, and
  // InvertArray's work buffers, kept in the work-buffer cache (workbuffers.h), which a host sees
  // as resident memory: 16 n^2 bytes and the packing buffers, 5.0 MiB after n = 500, 18.4 MiB
  // after n = 1000, 67.9 MiB after n = 2000; from n = 2,897 on the large buffer goes back at
  // once (8.9 MiB kept after n = 2900).
  bool Invert();
  // Cholesky factor of the square matrix: MatL (resized to n x n) gets L with L L' = A in its
  // cells with column <= row (through SetVal, the diagonal last); the factor's entries are also
  // left in this matrix's cells with column > row (no event). False, with nothing changed, when
  // the matrix is not square, MatL is nil, or a pivot is not positive (not positive definite).
  bool CholeskyDecomp(TMatrix* MatL);
  // L and U with L U = A for the square matrix: U upper triangular, L lower triangular up to the
  // row exchanges of the pivoting; the sign of the exchanges is carried by U's last row, so the
  // product of U's diagonal is the determinant. MatL and MatU are resized to n x n and written
  // cell by cell through SetVal. False, with nothing changed, for a matrix that is not square or
  // singular, or a nil MatL or MatU.
  bool LUdecomposition(TMatrix* MatL, TMatrix* MatU) const;
  // The product of U's diagonal of the same decomposition; 0.0 for a singular or non-square
  // matrix.
  double Determinant() const;

  // Order-th forward differences down each column (apColumns) or along each row (apRows), in
  // place; the last Order rows (columns) are then dropped. Result 0 (OnChange, OnResize after
  // those of the resize); -1 Order outside 1..10; -2 Order not below the row (column) count.
  int Diff(int Order, TApplyColRow Mode);
  // Balances the square matrix by scaling each index's off-diagonal row by 1/f and column by f,
  // f = sqrt(row sum / column sum) of absolute values, until no f exceeds Tolerance (limited to
  // 1.000001..1.05); true when that took fewer than 100 rounds. No event. False, with nothing
  // changed, for a matrix that is not square or has an index whose off-diagonal row is zero
  // while its column is not (no balancing factor exists).
  bool Balance(double Tolerance);
  // Largest column sum or row sum of absolute values, largest singular value (through
  // SvdDecompose, with its progress steps; raises "near singular covariance matrix" when that
  // fails), or the root of the sum of squares.
  double Norm(TNormType nt) const;
  // Distance between the rows obj1 and obj2 over all columns (cells read through GetVal, so a row
  // outside reads zeros). Jaccard and Dice give 1 for two zero rows; dmUserDef asks
  // OnCalcDistance (0.0 without a handler).
  double DistanceOfObjects(TDistMode Mode, int obj1, int obj2);
  // DMat's cells (i, j) and (j, i) := DistanceOfObjects(Mode, i, j) for all rows i < j, the
  // diagonal 0.0, through DMat's SetVal; DMat is not resized. Result 0; -2 DMat nil or with a
  // column count other than NrOfRows (this check first); -1 DMat not square.
  int CalcDistMat(TDistMode Mode, TMatrix* DMat);

  // MatRes := A' A / Norm (n x n for n columns), computed by one worker per result row, at most
  // NThreads at a time (a count below 2 computes on the caller's thread). The caller's thread
  // alone steps ProcStat (once per row) and calls MathFeedBackProc; AbortMathProc stops the
  // handing out of rows (result false; the rows done so far are kept). The cells are written
  // without events; MatRes's resize fires its own. False for a nil MatRes. The result is the same
  // to the bit for any thread count. Memory: A packed (its rows by its columns rounded up to a
  // tile) and 0.3 MiB of scratch per thread, in work buffers kept as the products' are (34.3 to
  // 35.9 MiB, by CPU level, after 1000 columns of 4000 rows).
  bool Square(TMatrix* MatRes, double Norm, int NThreads) const;
  // The same with the processor count less one (at least 1) threads.
  bool Square(TMatrix* MatRes, double Norm) const;

 protected:
  // ---- Matrix XML tags (xmltags.cpp) ----
  // Applies one tag of a matrix element: numcols and numrows announce the size (Content read as
  // a decimal integer; the other extents are ignored); the first cell tag after FirstCell was
  // armed clears it and resizes the matrix to the announced size; a cell stores Content (a
  // number with '.' and an exponent) at ix, iy through SetVal, an attribute that is absent
  // counting as index 0 (so the cell is dropped). 0 go on; 1 for /matrix; -1 for an invalid
  // tag. Raises nothing of its own.
  int ProcessXmlTag(TMatXmlTag Tag, const std::string& Attributes, const std::string& Content);
  // Armed by the walker before the tags of an element.
  bool FirstCell = false;
  // ---- (end of matrix XML tags) ----

  void AssignTo(TPersistent* Dest) const override;
  // Fires OnPercentDone with this matrix as sender (Sender is not passed on).
  void PercDone(TObject* Sender, int PercentDone);

 private:
  friend struct matrix_internal::Access;

  bool InRange(int Nc, int Nr) const { return Nc >= 1 && Nc <= FNCol && Nr >= 1 && Nr <= FNRow; }
  size_t Index(int Nc, int Nr) const {
    return static_cast<size_t>(Nc - 1) * static_cast<size_t>(FNRow) + static_cast<size_t>(Nr - 1);
  }

  int FNCol = 1;
  int FNRow = 1;
  // The size announced by XML tags.
  int FAuxCol = 0;
  int FAuxRow = 0;
  std::string FDataID;
  int FPrecis[2] = {15, -1};
  // The cells, column by column: cell (c, r) at (c - 1) * FNRow + (r - 1).
  std::vector<double> FMat;
};

}  // namespace qel
