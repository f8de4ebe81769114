// The comb sort of the table's sorts on a key array that carries the lines' positions along.
//
// The passes are those of every comb sort of the library: gap := span (count - 1), then before
// each pass gap := gap * 10 div 13 (at least 1), until a pass with gap 1 exchanges nothing;
// entries i and i + gap change places (keys and positions) when strictly out of order, so the
// exchanges, and with them the final order of equal keys and NaN, are exactly those of the
// live sort that moves the lines themselves.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace qel::datatable_internal {

inline int64_t NextCombGap(int64_t Gap) { return std::max<int64_t>(Gap * 10 / 13, 1); }

// Keys[0..n) with Pos moved along; true when anything moved. Dispatched by processor: the
// passes with a gap of at least four compare four keys at once.
bool CombSortKeysWithPositions(double* Keys, int32_t* Pos, size_t n, bool Ascending);

// The live form for keys a vector cannot hold: OutOfOrder(i, j) and Exchange(i, j) on the
// entries Low..High themselves.
template <class O, class X>
void CombSortEntries(int64_t Low, int64_t High, O&& OutOfOrder, X&& Exchange) {
  if (High - Low < 1) return;
  int64_t gap = High - Low;
  bool exchanged;
  do {
    gap = NextCombGap(gap);
    exchanged = false;
    for (int64_t i = Low; i + gap <= High; ++i)
      if (OutOfOrder(i, i + gap)) {
        Exchange(i, i + gap);
        exchanged = true;
      }
  } while (gap > 1 || exchanged);
}

}  // namespace qel::datatable_internal
