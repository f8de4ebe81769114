// Comb sort of the rows of a dense matrix by a key column, and of its columns by a key row,
// shared by TMatrix and the dense TIntMatrix (M is the class; its cells must be dense).
//
// The passes: gap := span, then before every pass gap := gap * 10 div 13 (at least 1), until a
// pass with gap 1 exchanges nothing; a pair moves only when its keys are strictly out of order,
// so equal keys (and NaN) stay. With an OnSortExchange handler the sort runs on the cells
// themselves and fires every exchange as it happens. Without one it sorts the keys with their
// positions, making exactly the same exchanges, and then moves every line once: the same
// final order at a fraction of the memory traffic.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "qel/math/Qel_matrix/internal/access.h"
#include "qel/math/Qel_matrix/internal/blocks.h"
#include "qel/math/Qel_matrix/internal/cells.h"

namespace qel::matrix_internal {

inline int64_t NextCombGap(int64_t gap) { return std::max<int64_t>(gap * 10 / 13, 1); }

template <class K>
bool OutOfOrder(K a, K b, bool Ascending) {
  return Ascending ? a > b : a < b;
}

// The comb sort on Keys, moving Pos along; true when anything moved.
template <class K>
bool CombSortWithPositions(std::vector<K>& Keys, std::vector<size_t>& Pos, bool Ascending) {
  const int64_t n = static_cast<int64_t>(Keys.size());
  int64_t gap = n - 1;
  bool moved = false, exchanged;
  do {
    gap = NextCombGap(gap);
    exchanged = false;
    for (int64_t i = 0; i + gap < n; ++i) {
      const size_t a = static_cast<size_t>(i), b = static_cast<size_t>(i + gap);
      if (OutOfOrder(Keys[a], Keys[b], Ascending)) {
        std::swap(Keys[a], Keys[b]);
        std::swap(Pos[a], Pos[b]);
        exchanged = true;
      }
    }
    moved = moved || exchanged;
  } while (gap > 1 || exchanged);
  return moved;
}

// The live sort: Key(i) reads the key of line i, Exchange(i, j) exchanges two lines and fires
// the event. Both go through the current matrix, whatever the handler did to it.
template <class K, class X>
void CombSortLive(int64_t Low, int64_t High, bool Ascending, K&& Key, X&& Exchange) {
  int64_t gap = High - Low;
  bool exchanged;
  do {
    gap = NextCombGap(gap);
    exchanged = false;
    for (int64_t i = Low; i + gap <= High; ++i) {
      if (OutOfOrder(Key(i), Key(i + gap), Ascending)) {
        Exchange(i, i + gap);
        exchanged = true;
      }
    }
  } while (gap > 1 || exchanged);
}

// Exchanges cells (c1, r1) and (c2, r2) of m when both lie inside its buffer (a handler may
// have resized m meanwhile, or moved its cells out of the buffer).
template <class M>
void SwapCellsInside(M& m, int c1, int r1, int c2, int r2) {
  const int nc = Access::NCol(m), nr = Access::NRow(m);
  if (c1 < 1 || c1 > nc || c2 < 1 || c2 > nc || r1 < 1 || r1 > nr || r2 < 1 || r2 > nr) return;
  auto& cells = Access::Cells(m);
  const size_t rows = static_cast<size_t>(nr);
  const size_t a = static_cast<size_t>(c1 - 1) * rows + static_cast<size_t>(r1 - 1);
  const size_t b = static_cast<size_t>(c2 - 1) * rows + static_cast<size_t>(r2 - 1);
  if (a < cells.size() && b < cells.size()) std::swap(cells[a], cells[b]);
}

template <class M>
void SortRowsOf(M& m, int SortColIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow) {
  using K = CellOf<M>;
  m.MakeValidColRange(LowCol, HighCol);
  m.MakeValidRowRange(LowRow, HighRow);
  if (HighRow - LowRow < 1) return;
  // A key column outside the matrix names no key: nothing to sort by.
  if (SortColIx < 1 || SortColIx > Access::NCol(m)) return;
  const bool keyOutside = SortColIx < LowCol || SortColIx > HighCol;
  if (m.OnSortExchange) {
    CombSortLive(
        LowRow, HighRow, Ascending, [&](int64_t i) { return m.GetVal(SortColIx, static_cast<int>(i)); },
        [&](int64_t i64, int64_t j64) {
          const int i = static_cast<int>(i64), j = static_cast<int>(j64);
          for (int c = LowCol; c <= HighCol; ++c) SwapCellsInside(m, c, i, c, j);
          if (keyOutside) SwapCellsInside(m, SortColIx, i, SortColIx, j);
          Access::SortExchange(m, 2, i, j, LowCol, HighCol);
        });
  } else {
    auto& cells = Access::Cells(m);
    const size_t rows = static_cast<size_t>(Access::NRow(m));
    const auto column = [&](int c) {
      return cells.data() + static_cast<size_t>(c - 1) * rows + static_cast<size_t>(LowRow - 1);
    };
    const size_t n = static_cast<size_t>(HighRow - LowRow + 1);
    std::vector<K> keys, line;
    std::vector<size_t> pos;
    AllocOr(m, [&] {
      keys.resize(n);
      line.resize(n);
      pos.resize(n);
    });
    std::copy_n(column(SortColIx), n, keys.data());
    std::iota(pos.begin(), pos.end(), size_t{0});
    if (CombSortWithPositions(keys, pos, Ascending)) {
      const auto moveColumn = [&](int c) {
        K* p = column(c);
        for (size_t k = 0; k < n; ++k) line[k] = p[pos[k]];
        std::copy_n(line.data(), n, p);
      };
      for (int c = LowCol; c <= HighCol; ++c) moveColumn(c);
      if (keyOutside) moveColumn(SortColIx);
    }
  }
  m.Changed();
}

template <class M>
void SortColsOf(M& m, int SortRowIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow) {
  using K = CellOf<M>;
  m.MakeValidColRange(LowCol, HighCol);
  m.MakeValidRowRange(LowRow, HighRow);
  if (HighCol - LowCol < 1) return;
  // A key row outside the matrix names no key: nothing to sort by.
  if (SortRowIx < 1 || SortRowIx > Access::NRow(m)) return;
  const bool keyOutside = SortRowIx < LowRow || SortRowIx > HighRow;
  if (m.OnSortExchange) {
    CombSortLive(
        LowCol, HighCol, Ascending, [&](int64_t j) { return m.GetVal(static_cast<int>(j), SortRowIx); },
        [&](int64_t i64, int64_t j64) {
          const int i = static_cast<int>(i64), j = static_cast<int>(j64);
          for (int r = LowRow; r <= HighRow; ++r) SwapCellsInside(m, i, r, j, r);
          if (keyOutside) SwapCellsInside(m, i, SortRowIx, j, SortRowIx);
          Access::SortExchange(m, 1, i, j, LowRow, HighRow);
        });
  } else {
    auto& cells = Access::Cells(m);
    const size_t nr = static_cast<size_t>(Access::NRow(m));
    const auto cell = [&](size_t k, int r) -> K& {
      return cells[(static_cast<size_t>(LowCol - 1) + k) * nr + static_cast<size_t>(r - 1)];
    };
    const size_t n = static_cast<size_t>(HighCol - LowCol + 1);
    const size_t rows = static_cast<size_t>(HighRow - LowRow + 1);
    std::vector<K> keys, saved;
    std::vector<size_t> pos;
    AllocOr(m, [&] {
      keys.resize(n);
      pos.resize(n);
      saved.resize(rows);
    });
    for (size_t k = 0; k < n; ++k) keys[k] = cell(k, SortRowIx);
    std::iota(pos.begin(), pos.end(), size_t{0});
    if (CombSortWithPositions(keys, pos, Ascending)) {
      // Column k of the range receives the part of column pos[k], cycle by cycle, so that each
      // part is moved once and one part is held aside per cycle.
      const auto part = [&](size_t k) { return &cell(k, LowRow); };
      std::vector<char> done;
      AllocOr(m, [&] { done.assign(n, 0); });
      for (size_t start = 0; start < n; ++start) {
        if (done[start] || pos[start] == start) continue;
        std::copy_n(part(start), rows, saved.data());
        const K savedKey = keyOutside ? cell(start, SortRowIx) : K{};
        size_t k = start;
        while (pos[k] != start) {
          std::copy_n(part(pos[k]), rows, part(k));
          if (keyOutside) cell(k, SortRowIx) = cell(pos[k], SortRowIx);
          done[k] = 1;
          k = pos[k];
        }
        std::copy_n(saved.data(), rows, part(k));
        if (keyOutside) cell(k, SortRowIx) = savedKey;
        done[k] = 1;
      }
    }
  }
  m.Changed();
}

}  // namespace qel::matrix_internal
