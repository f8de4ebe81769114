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

#include "qel/base/Qel_qelbase/events.h"
#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/Qel_matrix/unit.h"
#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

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

 protected:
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
  std::string FDataID;
  int FPrecis[2] = {15, -1};
  // The cells, column by column: cell (c, r) at (c - 1) * FNRow + (r - 1).
  std::vector<double> FMat;
};

}  // namespace qel
