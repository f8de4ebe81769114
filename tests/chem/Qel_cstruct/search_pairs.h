// Query fragments cut out of a table, and the rows of search_rdkit.inc: a fragment of an SD
// record searched in another record, with RDKit's answer and the atoms the search marks.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "qel/chem/Qel_cstruct.h"

namespace qeltest {

// The first Size atoms met breadth-first from atom Start (neighbours in slot order), numbered in
// the order met, with their elements and charges and the bonds among them (types kept).
inline void CutFragment(const qel::TCTab& t, int Start, int Size, qel::TCTab& Out) {
  std::vector<int> order{Start}, place(qel::kMaxCTabAtoms + 1, 0);
  place[static_cast<size_t>(Start)] = 1;
  std::deque<int> queue{Start};
  while (!queue.empty() && static_cast<int>(order.size()) < Size) {
    const int a = queue.front();
    queue.pop_front();
    for (int k = 1; k <= qel::kMaxCTabBonds && static_cast<int>(order.size()) < Size; ++k) {
      const int n = t.GetConnTo(a, k);
      if (n < 1 || n > t.NAtoms() || place[static_cast<size_t>(n)] != 0) continue;
      order.push_back(n);
      place[static_cast<size_t>(n)] = static_cast<int>(order.size());
      queue.push_back(n);
    }
  }
  Out.Clear();
  for (int a : order) {
    qel::CTElem e;
    e.AtNum = t.GetAtNum(a);
    e.Charge = t.GetCharge(a);
    Out.AddAtom(e);
  }
  for (size_t i = 0; i < order.size(); ++i)
    for (int k = 1; k <= qel::kMaxCTabBonds; ++k) {
      const int n = t.GetConnTo(order[i], k);
      if (n >= 1 && n <= t.NAtoms() && place[static_cast<size_t>(n)] > static_cast<int>(i) + 1)
        Out.MakeConnection(static_cast<int>(i) + 1, place[static_cast<size_t>(n)], t.GetTypConn(order[i], k));
    }
}

// Fragment (Start, Size) of record Record of SD file Source, searched in record TargetRecord of
// Target, bond types compared or not: whether RDKit finds it, and the atoms the search marks
// (bit i - 1 for atom i).
struct SearchPair {
  const char* Source;
  int Record, Start, Size;
  const char* Target;
  int TargetRecord;
  bool Bonds, Found;
  uint64_t Marks;
};

}  // namespace qeltest
