// The private storage of the matrix components, for the unit's own sources. Every class keeps
// its cells in one contiguous buffer, the last index running fastest:
//   TMatrix, dense TIntMatrix: FMat[(c - 1) * NRow + (r - 1)] (column by column);
//   TMat3D:                    FMat[((x - 1) * NY + (y - 1)) * NZ + (z - 1)];
//   TMat4D:                    FMat[Offset(NX, NY, NZ, NT, x, y, z, t)], time slot fastest;
//   sparse TIntMatrix:         FSpMat, the occupied cells sorted by column, then row.
// Kernels that write the buffer directly fire OnChange themselves, once, as their operation says.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qel::matrix_internal {

struct Access {
  template <class M>
  static auto& Cells(M& m) {
    return m.FMat;
  }
  template <class M>
  static auto& NCol(M& m) {
    return m.FNCol;
  }
  template <class M>
  static auto& NRow(M& m) {
    return m.FNRow;
  }
  // The sort-exchange event of any class (protected in some).
  template <class M>
  static void SortExchange(M& m, uint8_t ExchgWhat, int index1, int index2, int first, int last) {
    m.SortExchange(ExchgWhat, index1, index2, first, last);
  }

  // TMat3D
  template <class M>
  static auto& NX(M& m) {
    return m.FNumX;
  }
  template <class M>
  static auto& NY(M& m) {
    return m.FNumY;
  }
  template <class M>
  static auto& NZ(M& m) {
    return m.FNumZ;
  }

  // TMat4D (NX, NY and NZ as above): the fourth extent, and the layout function for any extents.
  template <class M>
  static auto& NT(M& m) {
    return m.FNumT;
  }
  template <class M>
  static size_t Offset(int NX, int NY, int NZ, int NT, int x, int y, int z, int t) {
    return M::Offset(NX, NY, NZ, NT, x, y, z, t);
  }

  // TIntMatrix
  template <class M>
  static auto& IsSparse(M& m) {
    return m.FIsSparse;
  }
  template <class M>
  static auto& AllocBy(M& m) {
    return m.FAllocBy;
  }
  template <class M>
  static auto& NumAllocated(M& m) {
    return m.FNumAllocated;
  }
  template <class M>
  static auto& SpMat(M& m) {
    return m.FSpMat;
  }
  template <class M>
  static auto& SparseLowCol(M& m) {
    return m.FSparseLowCol;
  }
  template <class M>
  static auto& SparseHighCol(M& m) {
    return m.FSparseHighCol;
  }
  template <class M>
  static auto& SparseLowRow(M& m) {
    return m.FSparseLowRow;
  }
  template <class M>
  static auto& SparseHighRow(M& m) {
    return m.FSparseHighRow;
  }
};

}  // namespace qel::matrix_internal
