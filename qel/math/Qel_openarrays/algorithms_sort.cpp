// Sorting with an index vector, removal of duplicates, shuffling.
#include <cstdint>
#include <span>
#include <utility>

#include "qel/math/Qel_math1/sort.h"
#include "qel/math/Qel_openarrays/algorithms.h"
#include "qel/math/Qel_openarrays/internal/progress.h"
#include "qel/platform/rtl/random.h"

namespace qel {

namespace {

using namespace openarrays_internal;

// One comb pass of gap g over Data and Ix; true when it exchanged anything. Written without a
// branch on the comparison (half of which would be mispredicted on random data).
template <bool Asc, class T>
bool CombPass(T* d, int32_t* ix, size_t n, size_t g) {
  bool swapped = false;
  for (size_t i = 0; i + g < n; ++i) {
    const T a = d[i], b = d[i + g];
    const bool s = Asc ? b < a : a < b;
    const int32_t ia = ix[i], ib = ix[i + g];
    d[i] = s ? b : a;
    d[i + g] = s ? a : b;
    ix[i] = s ? ib : ia;
    ix[i + g] = s ? ia : ib;
    swapped |= s;
  }
  return swapped;
}

template <class T>
int SortWithIndex(bool Ascending, std::vector<T>& Data, TIntArray& Ix) {
  AbortMathProc = false;
  const size_t n = Data.size();
  Ix.resize(n);
  for (size_t i = 0; i < n; ++i) Ix[i] = static_cast<int32_t>(i + 1);
  int64_t gap = static_cast<int64_t>(n) - 1;
  if (gap <= 0) return -1;
  bool swapped;
  do {
    if (StepAndPollAbort()) return -2;
    gap = gap * 10 / 13;
    if (gap < 1) gap = 1;
    const size_t g = static_cast<size_t>(gap);
    swapped = Ascending ? CombPass<true>(Data.data(), Ix.data(), n, g) : CombPass<false>(Data.data(), Ix.data(), n, g);
  } while (gap != 1 || swapped);
  return 0;
}

template <class T>
int Shuffle(std::vector<T>& Data) {
  const size_t n = Data.size();
  if (n < 2) return -1;
  // Position i takes one of the positions below it, never itself: every element leaves its
  // place, and the result is a random cyclic permutation.
  for (size_t i = n - 1; i >= 1; --i) {
    const size_t j = static_cast<size_t>(Random(static_cast<int32_t>(i)));
    std::swap(Data[i], Data[j]);
  }
  return 0;
}

}  // namespace

int SortArray(bool Ascending, TDoubleArray& Data, TIntArray& Ix) { return SortWithIndex(Ascending, Data, Ix); }
int SortArray(bool Ascending, TIntArray& Data, TIntArray& Ix) { return SortWithIndex(Ascending, Data, Ix); }

int SortAndRemoveDuplicates(TIntArray& Data, bool Ascending) {
  const size_t n = Data.size();
  if (n < 2) return -1;
  TIntArray sorted = Data;
  SortArray(std::span<int32_t>(sorted), Ascending);
  size_t k = 1;
  Data[0] = sorted[0];
  for (size_t i = 1; i < n; ++i)
    if (sorted[i] != Data[k - 1]) Data[k++] = sorted[i];
  Data.resize(k);
  return static_cast<int>(n - k);
}

int ShuffleArray(TIntArray& Data) { return Shuffle(Data); }
int ShuffleArray(TDoubleArray& Data) { return Shuffle(Data); }

}  // namespace qel
