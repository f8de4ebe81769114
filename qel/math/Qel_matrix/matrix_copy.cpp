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

namespace {

// Source bounds of the matrix-to-matrix copies: each bound limited to Count and raised to at
// least 1, then a reversed pair swapped (a pair of zeros is the first line, not all of them).
// An empty sparse source (Count 0) thus copies its cell (1, 1), which reads 0.
void LimitSourcePair(int& Lo, int& Hi, int Count) {
  Lo = std::max(std::min(Lo, Count), 1);
  Hi = std::max(std::min(Hi, Count), 1);
  if (Lo > Hi) std::swap(Lo, Hi);
}

// Cells First..Last of one row (column) to a vector: zeros, then cell k to element
// k - First + DestElem where that element exists. Nothing unless some element of the span lies
// inside the vector. Cells are read through GetVal, so a handler of the vector that changes
// the matrix cannot make the loop read outside it.
template <class Cell>
void LineToVec(TVector* Dest, int First, int Last, int DestElem, Cell&& cell) {
  const int64_t len = Dest->NrOfElem(), cells = int64_t{Last} - First + 1;
  if (DestElem > len || DestElem < 2 - cells) return;
  Dest->Fill(0.0);
  for (int64_t k = First; k <= Last; ++k) {
    const int64_t e = k - First + DestElem;
    if (e >= 1 && e <= len) Dest->SetVal(static_cast<int>(e), cell(static_cast<int>(k)));
  }
}

// The same into an existing array with a 0-based DestElem.
template <class Cell>
void LineToArray(TDoubleArray& Dest, int First, int Last, int DestElem, Cell&& cell) {
  const int64_t len = static_cast<int64_t>(Dest.size()), cells = int64_t{Last} - First + 1;
  if (DestElem > len - 1 || DestElem < 1 - cells) return;
  std::fill(Dest.begin(), Dest.end(), 0.0);
  for (int64_t k = First; k <= Last; ++k) {
    const int64_t e = k - First + DestElem;
    if (e >= 0 && e < len) Dest[static_cast<size_t>(e)] = cell(static_cast<int>(k));
  }
}

template <class T>
int CopyBlockToArray(const TMatrix& m, std::vector<std::vector<T>>& Dest, int SrcColLo, int SrcRowLo, int SrcColHi,
                     int SrcRowHi, int DestCol, int DestRow) {
  if (Dest.empty() || Dest[0].empty()) return -1;
  if (m.MakeValidColRange(SrcColLo, SrcColHi) == -1) return -2;
  if (m.MakeValidRowRange(SrcRowLo, SrcRowHi) == -1) return -3;
  const int64_t dc = static_cast<int64_t>(Dest.size()), dr = static_cast<int64_t>(Dest[0].size());
  if (DestCol < 0 || DestCol >= dc || DestRow < 0 || DestRow >= dr) return -4;
  const int64_t hc = std::min<int64_t>(SrcColHi, SrcColLo + (dc - DestCol) - 1);
  const int64_t hr = std::min<int64_t>(SrcRowHi, SrcRowLo + (dr - DestRow) - 1);
  const auto& cells = mi::Access::Cells(m);
  const size_t nr = static_cast<size_t>(m.NrOfRows());
  for (int64_t c = SrcColLo; c <= hc; ++c) {
    auto& col = Dest[static_cast<size_t>(c - SrcColLo + DestCol)];
    // A column shorter than the first (outside the contract) takes what fits.
    const int64_t last = std::min<int64_t>(hr, SrcRowLo + (static_cast<int64_t>(col.size()) - DestRow) - 1);
    const double* p = cells.data() + static_cast<size_t>(c - 1) * nr;
    for (int64_t r = SrcRowLo; r <= last; ++r) {
      const double x = p[r - 1];
      if constexpr (std::is_same_v<T, double>)
        col[static_cast<size_t>(r - SrcRowLo + DestRow)] = x;
      else
        col[static_cast<size_t>(r - SrcRowLo + DestRow)] = RoundInt(x);
    }
  }
  return 0;
}

template <class T>
int CopyArrayIn(TMatrix& m, const std::vector<T>& Src, int FirstElem, int LastElem, int Col, int Row, bool AsColumn) {
  if (Src.empty()) return -1;
  const int64_t len = static_cast<int64_t>(Src.size());
  if (FirstElem == 0 && LastElem == 0) LastElem = static_cast<int>(std::min<int64_t>(len - 1, INT32_MAX));
  if (FirstElem < 0 || FirstElem >= len || LastElem < 0 || LastElem >= len) return -4;
  if (Col < 1 || Col > m.NrOfColumns() || Row < 1 || Row > m.NrOfRows()) return -5;
  if (FirstElem > LastElem) std::swap(FirstElem, LastElem);
  // Index 0 of the array belongs to (Col, Row).
  const auto read = [&Src](int64_t c, int64_t r) { return static_cast<double>(Src[static_cast<size_t>(c + r)]); };
  if (AsColumn)
    mi::StoreBlock(m, 0, 0, FirstElem, LastElem, Col, Row, read);
  else
    mi::StoreBlock(m, FirstElem, LastElem, 0, 0, Col, Row, read);
  return 0;
}

template <class T>
int Copy2DArrayIn(TMatrix& m, const std::vector<std::vector<T>>& Src, int SrcColLo, int SrcRowLo, int SrcColHi,
                  int SrcRowHi, int Col, int Row) {
  if (Src.empty() || Src[0].empty()) return -1;
  const int64_t nc = static_cast<int64_t>(Src.size()), nr = static_cast<int64_t>(Src[0].size());
  if (SrcColLo == 0 && SrcColHi == 0) SrcColHi = static_cast<int>(std::min<int64_t>(nc - 1, INT32_MAX));
  if (SrcRowLo == 0 && SrcRowHi == 0) SrcRowHi = static_cast<int>(std::min<int64_t>(nr - 1, INT32_MAX));
  if (SrcColLo < 0 || SrcColLo >= nc || SrcColHi < 0 || SrcColHi >= nc) return -2;
  if (SrcRowLo < 0 || SrcRowLo >= nr || SrcRowHi < 0 || SrcRowHi >= nr) return -3;
  if (Col < 1 || Col > m.NrOfColumns() || Row < 1 || Row > m.NrOfRows()) return -5;
  // A reversed pair copies nothing (the loops below do not run).
  // Cells beyond a column shorter than the first (outside the contract) read nothing: they are
  // left out by limiting each column's rows.
  for (int64_t c = SrcColLo; c <= SrcColHi; ++c) {
    const auto& col = Src[static_cast<size_t>(c)];
    const int64_t hr = std::min<int64_t>(SrcRowHi, static_cast<int64_t>(col.size()) - 1);
    mi::StoreBlock(m, c, c, SrcRowLo, hr, Col, Row,
                   [&col](int64_t, int64_t r) { return static_cast<double>(col[static_cast<size_t>(r)]); });
  }
  return 0;
}

}  // namespace

// Copies out of the matrix

void TMatrix::CopyRowToVec(TVector* DestVec, int Row, int FirstCol, int LastCol) const {
  CopyRowToVec(DestVec, Row, FirstCol, LastCol, 1);
}

void TMatrix::CopyRowToVec(TVector* DestVec, int Row, int FirstCol, int LastCol, int DestElem) const {
  if (DestVec == nullptr) return;
  MakeValidColRange(FirstCol, LastCol);
  Row = std::clamp(Row, 1, FNRow);
  LineToVec(DestVec, FirstCol, LastCol, DestElem, [this, Row](int c) { return GetVal(c, Row); });
}

void TMatrix::CopyColToVec(TVector* DestVec, int Col, int FirstRow, int LastRow) const {
  CopyColToVec(DestVec, Col, FirstRow, LastRow, 1);
}

void TMatrix::CopyColToVec(TVector* DestVec, int Col, int FirstRow, int LastRow, int DestElem) const {
  if (DestVec == nullptr) return;
  MakeValidRowRange(FirstRow, LastRow);
  Col = std::clamp(Col, 1, FNCol);
  LineToVec(DestVec, FirstRow, LastRow, DestElem, [this, Col](int r) { return GetVal(Col, r); });
}

void TMatrix::CopyColTo1DArray(TDoubleArray& Dest, int Col, int FirstRow, int LastRow, int DestElem) const {
  if (Dest.empty()) return;
  MakeValidRowRange(FirstRow, LastRow);
  Col = std::clamp(Col, 1, FNCol);
  LineToArray(Dest, FirstRow, LastRow, DestElem, [this, Col](int r) { return FMat[Index(Col, r)]; });
}

void TMatrix::CopyRowTo1DArray(TDoubleArray& Dest, int Row, int FirstCol, int LastCol, int DestElem) const {
  if (Dest.empty()) return;
  MakeValidColRange(FirstCol, LastCol);
  Row = std::clamp(Row, 1, FNRow);
  LineToArray(Dest, FirstCol, LastCol, DestElem, [this, Row](int c) { return FMat[Index(c, Row)]; });
}

int TMatrix::DuplicateDataAsArray(TDouble2DArray& Dest) const {
  if (Dest.empty() || Dest[0].empty()) return -1;
  const size_t nr = static_cast<size_t>(FNRow);
  mi::AllocOr(*this, [&] {
    Dest.resize(static_cast<size_t>(FNCol));
    for (size_t c = 0; c < Dest.size(); ++c)
      Dest[c].assign(FMat.begin() + static_cast<ptrdiff_t>(c * nr),
                     FMat.begin() + static_cast<ptrdiff_t>((c + 1) * nr));
  });
  return 0;
}

int TMatrix::CopyToArray(TDouble2DArray& Dest, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int DestCol,
                         int DestRow) const {
  return CopyBlockToArray(*this, Dest, SrcColLo, SrcRowLo, SrcColHi, SrcRowHi, DestCol, DestRow);
}

int TMatrix::CopyToArray(TInt2DArray& Dest, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int DestCol,
                         int DestRow) const {
  return CopyBlockToArray(*this, Dest, SrcColLo, SrcRowLo, SrcColHi, SrcRowHi, DestCol, DestRow);
}

// Copies into the matrix

void TMatrix::CopyFrom(const TMatrix* MatSource, int SourceColLo, int SourceRowLo, int SourceColHi, int SourceRowHi,
                       int DestCol, int DestRow) {
  if (MatSource == nullptr) return;
  LimitSourcePair(SourceColLo, SourceColHi, MatSource->FNCol);
  LimitSourcePair(SourceRowLo, SourceRowHi, MatSource->FNRow);
  const int64_t dc = int64_t{DestCol} - SourceColLo, dr = int64_t{DestRow} - SourceRowLo;
  if (MatSource == this) {
    // A copy within this matrix reads the cells as they were, wherever the two blocks overlap.
    const mi::TBlock b{SourceColLo, SourceRowLo, SourceColHi, SourceRowHi};
    const size_t rows = b.Rows();
    std::vector<double> own;
    mi::AllocOr(*this, [&] { own.reserve(b.Cells()); });
    mi::ForEachColumnRun(*this, b, [&](int, const double* p, size_t n) { own.insert(own.end(), p, p + n); });
    mi::StoreBlock(*this, SourceColLo, SourceColHi, SourceRowLo, SourceRowHi, dc, dr, [&](int64_t c, int64_t r) {
      return own[static_cast<size_t>(c - SourceColLo) * rows + static_cast<size_t>(r - SourceRowLo)];
    });
  } else {
    mi::StoreBlock(*this, SourceColLo, SourceColHi, SourceRowLo, SourceRowHi, dc, dr,
                   [&](int64_t c, int64_t r) { return MatSource->GetVal(static_cast<int>(c), static_cast<int>(r)); });
  }
  Changed();
}

void TMatrix::CopyFrom(const TMat3D* MatSource, int SourceColLo, int SourceRowLo, int SourceColHi, int SourceRowHi,
                       int SourceLayer, int DestCol, int DestRow) {
  if (MatSource == nullptr) return;
  LimitSourcePair(SourceColLo, SourceColHi, MatSource->NrOfColumns());
  LimitSourcePair(SourceRowLo, SourceRowHi, MatSource->NrOfRows());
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
  LimitSourcePair(SourceColLo, SourceColHi, MatSource->NrOfColumns());
  LimitSourcePair(SourceRowLo, SourceRowHi, MatSource->NrOfRows());
  mi::StoreBlock(*this, SourceColLo, SourceColHi, SourceRowLo, SourceRowHi, int64_t{DestCol} - SourceColLo,
                 int64_t{DestRow} - SourceRowLo, [&](int64_t c, int64_t r) {
                   return static_cast<double>(MatSource->GetVal(static_cast<int>(c), static_cast<int>(r)));
                 });
  Changed();
}

void TMatrix::CopyFromVec(TDims Dim, const TVector* Src, int FirstElem, int LastElem, int DestCol, int DestRow) {
  if (Src == nullptr) return;
  Src->MakeValidElemRange(FirstElem, LastElem);
  const auto read = [Src](int64_t c, int64_t r) { return Src->GetVal(static_cast<int>(c + r)); };
  if (Dim == dimX)
    mi::StoreBlock(*this, FirstElem, LastElem, 0, 0, int64_t{DestCol} - FirstElem, DestRow, read);
  else if (Dim == dimY)
    mi::StoreBlock(*this, 0, 0, FirstElem, LastElem, DestCol, int64_t{DestRow} - FirstElem, read);
  Changed();
}

void TMatrix::CopyFromVec(const TVector* Src, int FirstElem, int LastElem, int DestCol, int DestRow) {
  CopyFromVec(dimY, Src, FirstElem, LastElem, DestCol, DestRow);
}

void TMatrix::CopyFromVec(const TVector* Src, int FirstElem, int LastElem, int DestCol, int DestRow, bool AsColumn) {
  CopyFromVec(AsColumn ? dimY : dimX, Src, FirstElem, LastElem, DestCol, DestRow);
}

int TMatrix::CopyFromArray(const TDoubleArray& Src, int FirstElem, int LastElem, int Col, int Row, bool AsColumn) {
  return CopyArrayIn(*this, Src, FirstElem, LastElem, Col, Row, AsColumn);
}

int TMatrix::CopyFromArray(const TIntArray& Src, int FirstElem, int LastElem, int Col, int Row, bool AsColumn) {
  return CopyArrayIn(*this, Src, FirstElem, LastElem, Col, Row, AsColumn);
}

int TMatrix::CopyFromArray(const TDouble2DArray& Src, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int Col,
                           int Row) {
  return Copy2DArrayIn(*this, Src, SrcColLo, SrcRowLo, SrcColHi, SrcRowHi, Col, Row);
}

int TMatrix::CopyFromArray(const TInt2DArray& Src, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int Col,
                           int Row) {
  return Copy2DArrayIn(*this, Src, SrcColLo, SrcRowLo, SrcColHi, SrcRowHi, Col, Row);
}

}  // namespace qel
