// TMatrix: comb sort of rows by a key column and of columns by a key row (internal/linesort.h).
#include "qel/math/Qel_matrix/internal/linesort.h"
#include "qel/math/Qel_matrix/matrix.h"

namespace qel {

namespace mi = matrix_internal;

void TMatrix::SortRows(int SortColIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow) {
  mi::SortRowsOf(*this, SortColIx, Ascending, LowCol, LowRow, HighCol, HighRow);
}

void TMatrix::SortCols(int SortRowIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow) {
  mi::SortColsOf(*this, SortRowIx, Ascending, LowCol, LowRow, HighCol, HighRow);
}

}  // namespace qel
