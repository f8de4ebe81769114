// Shared by the matrix and modelling tests: matrices and vectors filled from lists or a seeded
// generator, and their cells read back.
#pragma once

#include <initializer_list>
#include <random>
#include <vector>

#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "tests/support/bits.h"

namespace qeltest {

// Size nc x nr and the cells column by column, set before any handler is attached.
template <class M>
void SetCells(M& m, int nc, int nr, std::initializer_list<double> Cells) {
  m.Resize(nc, nr);
  auto it = Cells.begin();
  for (int c = 1; c <= nc; ++c)
    for (int r = 1; r <= nr; ++r) m.SetVal(c, r, static_cast<decltype(m.GetVal(1, 1))>(*it++));
}

// The cells column by column.
template <class M>
auto CellsOf(const M& m) {
  std::vector<decltype(m.GetVal(1, 1))> v;
  for (int c = 1; c <= m.NrOfColumns(); ++c)
    for (int r = 1; r <= m.NrOfRows(); ++r) v.push_back(m.GetVal(c, r));
  return v;
}

// nc x nr cells drawn uniformly from [Lo, Hi) by a seeded generator.
inline void FillRandom(qel::TMatrix& m, int nc, int nr, unsigned seed, double Lo = -1.0, double Hi = 1.0) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> d(Lo, Hi);
  m.Resize(nc, nr);
  for (int c = 1; c <= nc; ++c)
    for (int r = 1; r <= nr; ++r) m.SetVal(c, r, d(gen));
}

inline std::vector<double> ValuesOf(const qel::TVector& v) {
  std::vector<double> x;
  for (int i = 1; i <= v.NrOfElem(); ++i) x.push_back(v.GetVal(i));
  return x;
}

}  // namespace qeltest
