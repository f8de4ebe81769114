// Shared by the matrix tests: filling matrices from lists and reading their cells back.
#pragma once

#include <initializer_list>
#include <vector>

#include "qel/math/Qel_matrix.h"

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

using Log = std::vector<std::string>;

}  // namespace qeltest
