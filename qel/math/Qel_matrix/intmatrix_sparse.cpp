// TIntMatrix: the sparse store and the conversion between the two storage kinds.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <vector>

#include "qel/math/Qel_matrix/internal/cells.h"
#include "qel/math/Qel_matrix/intmatrix.h"

namespace qel {

namespace mi = matrix_internal;

namespace {

// The first occupied cell that does not sort before (Nc, Nr): by column, then row.
template <class V>
auto LowerBound(V& s, int Nc, int Nr) {
  return std::lower_bound(s.begin(), s.end(), 0, [Nc, Nr](const TSpMatElemInt& e, int) {
    return e.colidx < Nc || (e.colidx == Nc && e.rowidx < Nr);
  });
}

}  // namespace

int TIntMatrix::SparseGetVal(int Nc, int Nr) const {
  if (Nc < FSparseLowCol || Nc > FSparseHighCol || Nr < FSparseLowRow || Nr > FSparseHighRow) return 0;
  const auto it = LowerBound(FSpMat, Nc, Nr);
  return it != FSpMat.end() && it->colidx == Nc && it->rowidx == Nr ? it->value : 0;
}

void TIntMatrix::SparseSetVal(int Nc, int Nr, int Value) {
  if (Nc < 1 || Nr < 1) return;
  const auto it = LowerBound(FSpMat, Nc, Nr);
  if (it != FSpMat.end() && it->colidx == Nc && it->rowidx == Nr) {
    it->value = Value;  // an occupied cell stays occupied, also for 0
    Changed();
    return;
  }
  const auto pos = it - FSpMat.begin();
  if (FSpMat.size() + 1 > FNumAllocated) {
    // The store grows by the fixed step, as the caller chose it.
    const size_t n = mi::CheckedCount(*this, {static_cast<int64_t>(FNumAllocated) + FAllocBy}, sizeof(TSpMatElemInt));
    mi::AllocOr(*this, [&] { FSpMat.reserve(n); });
    FNumAllocated = n;
  }
  FSpMat.insert(FSpMat.begin() + pos, TSpMatElemInt{Nc, Nr, Value});
  FSparseLowCol = std::min(FSparseLowCol, Nc);
  FSparseLowRow = std::min(FSparseLowRow, Nr);
  FSparseHighCol = std::max(FSparseHighCol, Nc);
  FSparseHighRow = std::max(FSparseHighRow, Nr);
  FNCol = FSparseHighCol;
  FNRow = FSparseHighRow;
  Changed();
}

void TIntMatrix::ClearSparse() {
  std::vector<TSpMatElemInt> fresh;
  mi::AllocOr(*this, [&] { fresh.reserve(static_cast<size_t>(FAllocBy)); });
  FSpMat.swap(fresh);
  FNumAllocated = static_cast<size_t>(FAllocBy);
  FSparseLowCol = INT_MAX;
  FSparseLowRow = INT_MAX;
  FSparseHighCol = 1;
  FSparseHighRow = 1;
}

void TIntMatrix::SparseToArray() {
  if (!FIsSparse) return;
  // The extent may come from a cell index read from a file: its size is computed in 64 bits
  // and refused, with nothing changed, when it cannot be held.
  const int nc = FSparseHighCol, nr = FSparseHighRow;
  const size_t n = mi::CheckedCount(*this, {nc, nr}, sizeof(int32_t));
  std::vector<int32_t> dense;
  mi::AllocOr(*this, [&] { dense.assign(n, 0); });
  for (const TSpMatElemInt& e : FSpMat)
    if (e.colidx <= nc && e.rowidx <= nr)
      dense[static_cast<size_t>(e.colidx - 1) * static_cast<size_t>(nr) + static_cast<size_t>(e.rowidx - 1)] = e.value;
  FIsSparse = false;
  FNCol = nc;
  FNRow = nr;
  FMat.swap(dense);
  std::vector<TSpMatElemInt>().swap(FSpMat);
  FNumAllocated = 0;
  Resized();
}

void TIntMatrix::ArrayToSparse(int AllocBy) {
  if (FIsSparse) return;
  const int allocBy = std::max(AllocBy, 1);
  // The room the store reaches growing one step at a time before each visited cell, found
  // first so that it is allocated once.
  size_t used = 0, room = static_cast<size_t>(allocBy);
  for (const int32_t v : FMat) {
    if (used + 1 > room) room += static_cast<size_t>(allocBy);
    used += v != 0;
  }
  const size_t n = mi::CheckedCount(*this, {static_cast<int64_t>(room)}, sizeof(TSpMatElemInt));
  std::vector<TSpMatElemInt> store;
  mi::AllocOr(*this, [&] { store.reserve(n); });
  int lowCol = INT_MAX, lowRow = INT_MAX, highCol = 1, highRow = 1;
  const int32_t* cell = FMat.data();
  for (int c = 1; c <= FNCol; ++c)
    for (int r = 1; r <= FNRow; ++r, ++cell) {
      if (*cell == 0) continue;
      store.push_back(TSpMatElemInt{c, r, *cell});
      lowCol = std::min(lowCol, c);
      lowRow = std::min(lowRow, r);
      highCol = std::max(highCol, c);
      highRow = std::max(highRow, r);
    }
  FIsSparse = true;
  FAllocBy = allocBy;
  FNumAllocated = n;
  FSpMat.swap(store);
  FSparseLowCol = lowCol;
  FSparseLowRow = lowRow;
  FSparseHighCol = highCol;
  FSparseHighRow = highRow;
  std::vector<int32_t>().swap(FMat);
  Resized();
}

}  // namespace qel
