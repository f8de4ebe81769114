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

#include "qel/base/Qel_qelbase/events.h"
#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/Qel_matrix/unit.h"
#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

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

 protected:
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
