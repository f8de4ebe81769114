// TIntMatrix: copies between the matrix and vectors or dynamic arrays, and edge vectors.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "qel/math/Qel_matrix/internal/blocks.h"
#include "qel/math/Qel_matrix/internal/cells.h"
#include "qel/math/Qel_matrix/intmatrix.h"
#include "qel/math/Qel_openarrays/marginals.h"
#include "qel/math/Qel_vector/intvector.h"
#include "qel/math/Qel_vector/vector.h"

namespace qel {

namespace mi = matrix_internal;

namespace {

// Index clamped into 1..Count; 1 for a sparse matrix without columns (rows), whose cells all
// read 0.
int ClampIndex(int Ix, int Count) { return std::max(std::min(Ix, Count), 1); }

// The four-argument copies to a vector: zeros, then the cells of the range from element 1 on,
// as many as the vector holds.
template <class Cell>
void LineToWholeVec(TIntVector* Dest, int First, int Last, Cell&& cell) {
  // A null or empty vector ends the copy here, so the caller has to size Dest beforehand. This is
  // also the only null test for the four-argument copies, which pass their pointer on unchecked.
  if (Dest == nullptr || Dest->NrOfElem() < 1) return;
  // This test relies on the callers having put the range through MakeValidColRange or
  // MakeValidRowRange first.
  if (Last < First) {
    Dest->Fill(0);  // a range without cells (a sparse matrix without columns or rows)
    return;
  }
  mi::LineToVec(Dest, First, Last, 1, cell);
}

}  // namespace

// Copies to vectors and one-dimensional arrays

void TIntMatrix::CopyRowToVec(TIntVector* DestVec, int Row, int FirstCol, int LastCol) const {
  MakeValidColRange(FirstCol, LastCol);
  // Row is clamped rather than rejected: with 5 rows, 0 becomes 1 and 9 becomes 5. With no rows,
  // min(3, 0) gives 0 and max lifts it to 1. The clamp has to come before the lambda, which
  // captures Row by value.
  Row = ClampIndex(Row, FNRow);
  LineToWholeVec(DestVec, FirstCol, LastCol, [this, Row](int c) { return GetVal(c, Row); });
}

void TIntMatrix::CopyRowToVec(TIntVector* DestVec, int Row, int FirstCol, int LastCol, int DestElem) const {
  // A sparse matrix leaves DestVec untouched here, while the four-argument copy also serves sparse
  // matrices through GetVal.
  if (FIsSparse || DestVec == nullptr || DestVec->NrOfElem() < 1) return;
  MakeValidColRange(FirstCol, LastCol);
  Row = ClampIndex(Row, FNRow);
  mi::LineToVec(DestVec, FirstCol, LastCol, DestElem, [this, Row](int c) { return GetVal(c, Row); });
}

void TIntMatrix::CopyColToVec(TIntVector* DestVec, int Col, int FirstRow, int LastRow) const {
  MakeValidRowRange(FirstRow, LastRow);
  Col = ClampIndex(Col, FNCol);
  // Here the row varies and the column stays fixed; GetVal takes the column first in both
  // directions.
  LineToWholeVec(DestVec, FirstRow, LastRow, [this, Col](int r) { return GetVal(Col, r); });
}

void TIntMatrix::CopyColToVec(TIntVector* DestVec, int Col, int FirstRow, int LastRow, int DestElem) const {
  // There is no sparse test, so sparse columns are copied too, cell by cell through GetVal.
  if (DestVec == nullptr || DestVec->NrOfElem() < 1) return;
  MakeValidRowRange(FirstRow, LastRow);
  Col = ClampIndex(Col, FNCol);
  // The range goes straight to LineToVec, without the zero fill that LineToWholeVec does for a
  // range without cells.
  mi::LineToVec(DestVec, FirstRow, LastRow, DestElem, [this, Col](int r) { return GetVal(Col, r); });
}

void TIntMatrix::CopyColTo1DArray(TIntArray& Dest, int Col, int FirstRow, int LastRow, int DestElem) const {
  // An empty array stays empty, so the caller decides its length before the call.
  if (Dest.empty()) return;
  MakeValidRowRange(FirstRow, LastRow);
  Col = ClampIndex(Col, FNCol);
  mi::LineToArray(Dest, FirstRow, LastRow, DestElem, [this, Col](int r) { return GetVal(Col, r); });
}

void TIntMatrix::CopyRowTo1DArray(TIntArray& Dest, int Row, int FirstCol, int LastCol, int DestElem) const {
  if (Dest.empty()) return;
  MakeValidColRange(FirstCol, LastCol);
  Row = ClampIndex(Row, FNRow);
  mi::LineToArray(Dest, FirstCol, LastCol, DestElem, [this, Row](int c) { return GetVal(c, Row); });
}

// Copies to two-dimensional arrays

int TIntMatrix::CopyToArray(TDouble2DArray& Dest, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int DestCol,
                            int DestRow) const {
  // For a sparse matrix the result is -1 and Dest is not touched; otherwise the result is whatever
  // CopyBlockToArray returns.
  if (FIsSparse) return -1;
  return mi::CopyBlockToArray(*this, Dest, SrcColLo, SrcRowLo, SrcColHi, SrcRowHi, DestCol, DestRow);
}

int TIntMatrix::CopyToArray(TInt2DArray& Dest, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int DestCol,
                            int DestRow) const {
  if (FIsSparse) return -1;
  return mi::CopyBlockToArray(*this, Dest, SrcColLo, SrcRowLo, SrcColHi, SrcRowHi, DestCol, DestRow);
}

int TIntMatrix::DuplicateDataAsArray(TInt2DArray& Dest) const {
  // Dest needs at least one element on entry, since an empty outer array is refused with -1 rather
  // than sized to the matrix.
  if (FIsSparse || Dest.empty()) return -1;
  mi::ColumnsToArrays(*this, Dest);
  return 0;
}

// Copies from arrays

int TIntMatrix::CopyFromArray(const TDoubleArray& Src, int FirstElem, int LastElem, int Col, int Row, bool AsColumn) {
  // Sparse matrices are not turned away here, unlike in CopyToArray; the call goes on to
  // CopyArrayIn whatever the storage, and its result is returned unchanged.
  return mi::CopyArrayIn(*this, Src, FirstElem, LastElem, Col, Row, AsColumn);
}

int TIntMatrix::CopyFromArray(const TIntArray& Src, int FirstElem, int LastElem, int Col, int Row, bool AsColumn) {
  return mi::CopyArrayIn(*this, Src, FirstElem, LastElem, Col, Row, AsColumn);
}

int TIntMatrix::CopyFromArray(const TDouble2DArray& Src, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi,
                              int Col, int Row) {
  return mi::Copy2DArrayIn(*this, Src, SrcColLo, SrcRowLo, SrcColHi, SrcRowHi, Col, Row);
}

int TIntMatrix::CopyFromArray(const TInt2DArray& Src, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int Col,
                              int Row) {
  return mi::Copy2DArrayIn(*this, Src, SrcColLo, SrcRowLo, SrcColHi, SrcRowHi, Col, Row);
}

// Edge vectors

int TIntMatrix::EdgeVector(TOrientation Orient, TEdgeOp EdgeOp, const TIntArray& EdgeIx, TVector* Dest) const {
  // Both refusals come before any work, so -1 from this line means Dest was not written.
  if (FIsSparse || Dest == nullptr) return -1;
  // The array routine has the same aggregates and the same 0-based indices.
  return mi::EdgeVectorOf(*this, Orient, EdgeOp, EdgeIx, Dest);
}

void TIntMatrix::EdgeVector(TOrientation Orient, TEdgeOp EdgeOp, TVector* Dest) const {
  // Passes an empty index array to the overload above and drops its result, so a sparse matrix or
  // a null Dest ends the call without any sign to the caller.
  EdgeVector(Orient, EdgeOp, TIntArray{}, Dest);
}

}  // namespace qel
