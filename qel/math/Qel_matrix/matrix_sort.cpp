// TMatrix: comb sort of rows by a key column and of columns by a key row.
//
// The passes: gap := span, then before every pass gap := gap * 10 div 13 (at least 1), until a
// pass with gap 1 exchanges nothing; a pair moves only when its keys are strictly out of order,
// so equal keys (and NaN) stay. With an OnSortExchange handler the sort runs on the cells
// themselves and fires every exchange as it happens. Without one it sorts the keys with their
// positions, making exactly the same exchanges, and then moves every line once: the same
// final order at a fraction of the memory traffic.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "qel/math/Qel_matrix/internal/access.h"
#include "qel/math/Qel_matrix/internal/cells.h"
#include "qel/math/Qel_matrix/matrix.h"

namespace qel {

namespace mi = matrix_internal;

namespace {

int64_t NextGap(int64_t gap) { return std::max<int64_t>(gap * 10 / 13, 1); }

bool OutOfOrder(double a, double b, bool Ascending) { return Ascending ? a > b : a < b; }

// The comb sort on Keys, moving Pos along; true when anything moved.
bool CombSortWithPositions(std::vector<double>& Keys, std::vector<size_t>& Pos, bool Ascending) {
  const int64_t n = static_cast<int64_t>(Keys.size());
  int64_t gap = n - 1;
  bool moved = false, exchanged;
  do {
    gap = NextGap(gap);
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
    gap = NextGap(gap);
    exchanged = false;
    for (int64_t i = Low; i + gap <= High; ++i) {
      if (OutOfOrder(Key(i), Key(i + gap), Ascending)) {
        Exchange(i, i + gap);
        exchanged = true;
      }
    }
  } while (gap > 1 || exchanged);
}

}  // namespace

void TMatrix::SortRows(int SortColIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow) {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  if (HighRow - LowRow < 1) return;
  // A key column outside the matrix names no key: nothing to sort by.
  if (SortColIx < 1 || SortColIx > FNCol) return;
  const bool keyOutside = SortColIx < LowCol || SortColIx > HighCol;
  if (OnSortExchange) {
    const auto swapCell = [this](int c, int i, int j) {
      if (InRange(c, i) && InRange(c, j)) std::swap(FMat[Index(c, i)], FMat[Index(c, j)]);
    };
    CombSortLive(
        LowRow, HighRow, Ascending, [&](int64_t i) { return GetVal(SortColIx, static_cast<int>(i)); },
        [&](int64_t i64, int64_t j64) {
          const int i = static_cast<int>(i64), j = static_cast<int>(j64);
          for (int c = LowCol; c <= HighCol; ++c) swapCell(c, i, j);
          if (keyOutside) swapCell(SortColIx, i, j);
          SortExchange(2, i, j, LowCol, HighCol);
        });
  } else {
    const size_t n = static_cast<size_t>(HighRow - LowRow + 1);
    std::vector<double> keys, line;
    std::vector<size_t> pos;
    mi::AllocOr(*this, [&] {
      keys.resize(n);
      line.resize(n);
      pos.resize(n);
    });
    const double* key = FMat.data() + Index(SortColIx, LowRow);
    std::copy_n(key, n, keys.data());
    std::iota(pos.begin(), pos.end(), size_t{0});
    if (CombSortWithPositions(keys, pos, Ascending)) {
      const auto moveColumn = [&](int c) {
        double* p = FMat.data() + Index(c, LowRow);
        for (size_t k = 0; k < n; ++k) line[k] = p[pos[k]];
        std::copy_n(line.data(), n, p);
      };
      for (int c = LowCol; c <= HighCol; ++c) moveColumn(c);
      if (keyOutside) moveColumn(SortColIx);
    }
  }
  Changed();
}

void TMatrix::SortCols(int SortRowIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow) {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  if (HighCol - LowCol < 1) return;
  // A key row outside the matrix names no key: nothing to sort by.
  if (SortRowIx < 1 || SortRowIx > FNRow) return;
  const bool keyOutside = SortRowIx < LowRow || SortRowIx > HighRow;
  if (OnSortExchange) {
    const auto swapCell = [this](int i, int j, int r) {
      if (InRange(i, r) && InRange(j, r)) std::swap(FMat[Index(i, r)], FMat[Index(j, r)]);
    };
    CombSortLive(
        LowCol, HighCol, Ascending, [&](int64_t j) { return GetVal(static_cast<int>(j), SortRowIx); },
        [&](int64_t i64, int64_t j64) {
          const int i = static_cast<int>(i64), j = static_cast<int>(j64);
          for (int r = LowRow; r <= HighRow; ++r) swapCell(i, j, r);
          if (keyOutside) swapCell(i, j, SortRowIx);
          SortExchange(1, i, j, LowRow, HighRow);
        });
  } else {
    const size_t n = static_cast<size_t>(HighCol - LowCol + 1);
    const size_t rows = static_cast<size_t>(HighRow - LowRow + 1);
    std::vector<double> keys, saved;
    std::vector<size_t> pos;
    mi::AllocOr(*this, [&] {
      keys.resize(n);
      pos.resize(n);
      saved.resize(rows);
    });
    for (size_t k = 0; k < n; ++k) keys[k] = FMat[Index(LowCol + static_cast<int>(k), SortRowIx)];
    std::iota(pos.begin(), pos.end(), size_t{0});
    if (CombSortWithPositions(keys, pos, Ascending)) {
      // Column k of the range receives the part of column pos[k], cycle by cycle, so that each
      // part is moved once and one part is held aside per cycle.
      const auto part = [&](size_t k) { return FMat.data() + Index(LowCol + static_cast<int>(k), LowRow); };
      const auto keyCell = [&](size_t k) -> double& { return FMat[Index(LowCol + static_cast<int>(k), SortRowIx)]; };
      std::vector<char> done;
      mi::AllocOr(*this, [&] { done.assign(n, 0); });
      for (size_t start = 0; start < n; ++start) {
        if (done[start] || pos[start] == start) continue;
        std::copy_n(part(start), rows, saved.data());
        const double savedKey = keyOutside ? keyCell(start) : 0.0;
        size_t k = start;
        while (pos[k] != start) {
          std::copy_n(part(pos[k]), rows, part(k));
          if (keyOutside) keyCell(k) = keyCell(pos[k]);
          done[k] = 1;
          k = pos[k];
        }
        std::copy_n(saved.data(), rows, part(k));
        if (keyOutside) keyCell(k) = savedKey;
        done[k] = 1;
      }
    }
  }
  Changed();
}

}  // namespace qel
