// TMatrix: copies between the matrix and vectors, other matrices and dynamic arrays.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "qel/math/Qel_matrix/internal/blocks.h"
#include "qel/math/Qel_matrix/internal/cells.h"
#include "qel/math/Qel_matrix/intmatrix.h"
#include "qel/math/Qel_matrix/mat3d.h"
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/math/Qel_vector/vector.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace mi = matrix_internal;

// Copies out of the matrix

void TMatrix::CopyRowToVec(TVector* DestVec, int Row, int FirstCol, int LastCol) const {
  CopyRowToVec(DestVec, Row, FirstCol, LastCol, 1);
}

// The column limits are taken by value and corrected here, so the caller's variables stay as they
// were. A row outside the matrix is not refused but moved to the nearest one: with 3 rows, Row 0
// reads row 1 and Row 9 reads row 3. DestElem goes to LineToVec, which fetches the cells through
// the lambda.
void TMatrix::CopyRowToVec(TVector* DestVec, int Row, int FirstCol, int LastCol, int DestElem) const {
  if (DestVec == nullptr) return;
  MakeValidColRange(FirstCol, LastCol);
  Row = std::clamp(Row, 1, FNRow);
  mi::LineToVec(DestVec, FirstCol, LastCol, DestElem, [this, Row](int c) { return GetVal(c, Row); });
}

void TMatrix::CopyColToVec(TVector* DestVec, int Col, int FirstRow, int LastRow) const {
  CopyColToVec(DestVec, Col, FirstRow, LastRow, 1);
}

// Same path as the row copy with the axes swapped: the range runs over rows, and Col is the
// clamped coordinate that stays fixed in the lambda.
void TMatrix::CopyColToVec(TVector* DestVec, int Col, int FirstRow, int LastRow, int DestElem) const {
  if (DestVec == nullptr) return;
  MakeValidRowRange(FirstRow, LastRow);
  Col = std::clamp(Col, 1, FNCol);
  mi::LineToVec(DestVec, FirstRow, LastRow, DestElem, [this, Col](int r) { return GetVal(Col, r); });
}

// An empty Dest is left as it is, so the caller has to size the array beforehand. The cells are
// read straight from FMat instead of through GetVal, which is why the row range and Col must both
// be corrected before the lambda runs.
void TMatrix::CopyColTo1DArray(TDoubleArray& Dest, int Col, int FirstRow, int LastRow, int DestElem) const {
  if (Dest.empty()) return;
  MakeValidRowRange(FirstRow, LastRow);
  Col = std::clamp(Col, 1, FNCol);
  mi::LineToArray(Dest, FirstRow, LastRow, DestElem, [this, Col](int r) { return FMat[Index(Col, r)]; });
}

void TMatrix::CopyRowTo1DArray(TDoubleArray& Dest, int Row, int FirstCol, int LastCol, int DestElem) const {
  if (Dest.empty()) return;
  MakeValidColRange(FirstCol, LastCol);
  Row = std::clamp(Row, 1, FNRow);
  mi::LineToArray(Dest, FirstCol, LastCol, DestElem, [this, Row](int c) { return FMat[Index(c, Row)]; });
}

// Dest must already hold at least one column, and its first column at least one element; otherwise
// the result is -1 and nothing is copied.
int TMatrix::DuplicateDataAsArray(TDouble2DArray& Dest) const {
  if (Dest.empty() || Dest[0].empty()) return -1;
  mi::ColumnsToArrays(*this, Dest);
  return 0;
}

int TMatrix::CopyToArray(TDouble2DArray& Dest, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int DestCol,
                         int DestRow) const {
  return mi::CopyBlockToArray(*this, Dest, SrcColLo, SrcRowLo, SrcColHi, SrcRowHi, DestCol, DestRow);
}

int TMatrix::CopyToArray(TInt2DArray& Dest, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int DestCol,
                         int DestRow) const {
  return mi::CopyBlockToArray(*this, Dest, SrcColLo, SrcRowLo, SrcColHi, SrcRowHi, DestCol, DestRow);
}

// Copies into the matrix

void TMatrix::CopyFrom(const TMatrix* MatSource, int SourceColLo, int SourceRowLo, int SourceColHi, int SourceRowHi,
                       int DestCol, int DestRow) {
  if (MatSource == nullptr) return;
  mi::LimitSourcePair(SourceColLo, SourceColHi, MatSource->FNCol);
  mi::LimitSourcePair(SourceRowLo, SourceRowHi, MatSource->FNRow);
  // Offsets from source to destination coordinates, taken after the limits are adjusted so that
  // DestCol and DestRow match the adjusted low corner. Source columns 3 to 5 with DestCol 1 give
  // dc = -2, so column 3 lands in 1 and column 5 in 3. The subtraction runs in 64 bits because
  // extreme int arguments could overflow it.
  const int64_t dc = int64_t{DestCol} - SourceColLo, dr = int64_t{DestRow} - SourceRowLo;
  if (MatSource == this) {
    // A copy within this matrix reads the cells as they were, wherever the two blocks overlap.
    const mi::TBlock b{SourceColLo, SourceRowLo, SourceColHi, SourceRowHi};
    const size_t rows = b.Rows();
    std::vector<double> own;
    // Room for the whole block is reserved before the first cell is written, so running out of
    // memory here leaves the cells unchanged.
    mi::AllocOr(*this, [&] { own.reserve(b.Cells()); });
    mi::ForEachColumnRun(*this, b, [&](int, const double* p, size_t n) { own.insert(own.end(), p, p + n); });
    mi::StoreBlock(*this, SourceColLo, SourceColHi, SourceRowLo, SourceRowHi, dc, dr, [&](int64_t c, int64_t r) {
      // The copy holds the block's columns one after another, each with rows entries, so the index
      // is relative to the block's low corner. For columns 2 to 3 and rows 4 to 6, rows is 3 and
      // cell (3, 5) is at 1 * 3 + 1 = 4.
      return own[static_cast<size_t>(c - SourceColLo) * rows + static_cast<size_t>(r - SourceRowLo)];
    });
  } else {
    // Another matrix is not written by these stores, so its cells can be read one at a time
    // without a buffer.
    mi::StoreBlock(*this, SourceColLo, SourceColHi, SourceRowLo, SourceRowHi, dc, dr,
                   [&](int64_t c, int64_t r) { return MatSource->GetVal(static_cast<int>(c), static_cast<int>(r)); });
  }
  Changed();
}

void TMatrix::CopyFrom(const TMat3D* MatSource, int SourceColLo, int SourceRowLo, int SourceColHi, int SourceRowHi,
                       int SourceLayer, int DestCol, int DestRow) {
  if (MatSource == nullptr) return;
  mi::LimitSourcePair(SourceColLo, SourceColHi, MatSource->NrOfColumns());
  mi::LimitSourcePair(SourceRowLo, SourceRowHi, MatSource->NrOfRows());
  // A layer outside the source selects the nearest existing one, so 0 reads layer 1. Only the
  // layer is fixed this way; columns and rows go through LimitSourcePair.
  const int layer = std::clamp(SourceLayer, 1, MatSource->NrOfLayers());
  mi::StoreBlock(*this, SourceColLo, SourceColHi, SourceRowLo, SourceRowHi, int64_t{DestCol} - SourceColLo,
                 int64_t{DestRow} - SourceRowLo, [&](int64_t c, int64_t r) {
                   return MatSource->GetVal(static_cast<int>(c), static_cast<int>(r), layer);
                 });
  Changed();
}

void TMatrix::CopyFrom(const TIntMatrix* MatSource, int SourceColLo, int SourceRowLo, int SourceColHi, int SourceRowHi,
                       int DestCol, int DestRow) {
  if (MatSource == nullptr) return;
  // An empty sparse matrix has no columns or rows: its cells all read 0.
  mi::LimitSourcePair(SourceColLo, SourceColHi, MatSource->NrOfColumns());
  mi::LimitSourcePair(SourceRowLo, SourceRowHi, MatSource->NrOfRows());
  mi::StoreBlock(*this, SourceColLo, SourceColHi, SourceRowLo, SourceRowHi, int64_t{DestCol} - SourceColLo,
                 int64_t{DestRow} - SourceRowLo, [&](int64_t c, int64_t r) {
                   return static_cast<double>(MatSource->GetVal(static_cast<int>(c), static_cast<int>(r)));
                 });
  Changed();
}

// The vector is handled as a block one cell wide or high. A Dim other than dimX or dimY stores
// nothing, yet Changed still runs; a null Src returns before it.
void TMatrix::CopyFromVec(TDims Dim, const TVector* Src, int FirstElem, int LastElem, int DestCol, int DestRow) {
  if (Src == nullptr) return;
  // The range has to be corrected before the offsets below are formed from FirstElem, or the first
  // element copied would miss the requested destination cell.
  Src->MakeValidElemRange(FirstElem, LastElem);
  // One of the two coordinates is always 0 in the calls below, so c + r is the element number for
  // either direction. With dimY, elements 2 to 4 and DestRow 5, the row offset is 3: element 2
  // goes to row 5 and element 4 to row 7, all in DestCol.
  const auto read = [Src](int64_t c, int64_t r) { return Src->GetVal(static_cast<int>(c + r)); };
  if (Dim == dimX)
    mi::StoreBlock(*this, FirstElem, LastElem, 0, 0, int64_t{DestCol} - FirstElem, DestRow, read);
  else if (Dim == dimY)
    mi::StoreBlock(*this, 0, 0, FirstElem, LastElem, DestCol, int64_t{DestRow} - FirstElem, read);
  Changed();
}

// Without a direction argument the elements run down a column.
void TMatrix::CopyFromVec(const TVector* Src, int FirstElem, int LastElem, int DestCol, int DestRow) {
  CopyFromVec(dimY, Src, FirstElem, LastElem, DestCol, DestRow);
}

// AsColumn true fills downwards from (DestCol, DestRow), false fills along the row.
void TMatrix::CopyFromVec(const TVector* Src, int FirstElem, int LastElem, int DestCol, int DestRow, bool AsColumn) {
  CopyFromVec(AsColumn ? dimY : dimX, Src, FirstElem, LastElem, DestCol, DestRow);
}

int TMatrix::CopyFromArray(const TDoubleArray& Src, int FirstElem, int LastElem, int Col, int Row, bool AsColumn) {
  return mi::CopyArrayIn(*this, Src, FirstElem, LastElem, Col, Row, AsColumn);
}

int TMatrix::CopyFromArray(const TIntArray& Src, int FirstElem, int LastElem, int Col, int Row, bool AsColumn) {
  return mi::CopyArrayIn(*this, Src, FirstElem, LastElem, Col, Row, AsColumn);
}

int TMatrix::CopyFromArray(const TDouble2DArray& Src, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int Col,
                           int Row) {
  return mi::Copy2DArrayIn(*this, Src, SrcColLo, SrcRowLo, SrcColHi, SrcRowHi, Col, Row);
}

int TMatrix::CopyFromArray(const TInt2DArray& Src, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int Col,
                           int Row) {
  return mi::Copy2DArrayIn(*this, Src, SrcColLo, SrcRowLo, SrcColHi, SrcRowHi, Col, Row);
}

}  // namespace qel
