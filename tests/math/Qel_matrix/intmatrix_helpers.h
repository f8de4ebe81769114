// Shared by the integer matrix tests: sparse matrices from lists of occupied cells, and their
// dense twins.
#pragma once

#include <initializer_list>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_matrix/internal/access.h"

namespace qeltest {

struct Cell {
  int c, r, v;
};

inline std::unique_ptr<qel::TIntMatrix> SparseWith(std::initializer_list<Cell> Cells, int AllocBy = 4) {
  std::unique_ptr<qel::TIntMatrix> m(qel::TIntMatrix::CreateSparse(nullptr, AllocBy));
  for (const Cell& x : Cells) m->SetVal(x.c, x.r, x.v);
  return m;
}

// A dense nc x nr matrix holding the listed cells and 0 elsewhere.
inline std::unique_ptr<qel::TIntMatrix> DenseWith(int nc, int nr, std::initializer_list<Cell> Cells) {
  auto m = std::make_unique<qel::TIntMatrix>();
  m->Resize(nc, nr);
  for (const Cell& x : Cells) m->SetVal(x.c, x.r, x.v);
  return m;
}

// The occupied cells of a sparse store, in store order.
inline std::vector<std::tuple<int, int, int>> Store(const qel::TIntMatrix& m) {
  std::vector<std::tuple<int, int, int>> v;
  for (const qel::TSpMatElemInt& e : qel::matrix_internal::Access::SpMat(m))
    v.emplace_back(e.colidx, e.rowidx, e.value);
  return v;
}

}  // namespace qeltest
