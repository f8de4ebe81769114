// What TVector and TIntVector share: storage access, element arithmetic of each element type,
// and the sizing, range and copy operations of both, written once as templates over the
// vector class. Included only by the unit's sources, which instantiate them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "qel/math/Qel_vector/internal/sums.h"
#include "qel/math/Qel_vector/unit.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/objects.h"
#include "qel/platform/sys/machine.h"

namespace qel::vector_internal {

// The private storage of both classes.
struct Access {
  template <class V>
  static auto& Vec(V& v) {
    return v.FVec;
  }
  template <class V>
  static auto& NElem(V& v) {
    return v.FNElem;
  }
  template <class V>
  static auto& Empty(V& v) {
    return v.FIsEmpty;
  }
};

template <class V>
using ElemOf = typename std::remove_cvref_t<decltype(Access::Vec(std::declval<V&>()))>::value_type;

// Element addition: plain for doubles, wrapping modulo 2^32 for integers.
inline double AddElem(double a, double b) { return a + b; }
inline int32_t AddElem(int32_t a, int32_t b) { return WrapAdd(a, b); }

template <class V>
[[noreturn]] void Raise(const V& v, std::string_view Reason) {
  RaiseComponentError<EQELVectorError>(v, Reason);
}

// Runs Alloc; an allocation failure (or a size beyond what a vector can hold) raises Reason.
template <class V, class F>
void AllocOr(const V& v, std::string_view Reason, F&& Alloc) {
  try {
    Alloc();
  } catch (const std::bad_alloc&) {
    Raise(v, Reason);
  } catch (const std::length_error&) {
    Raise(v, Reason);
  }
}

// Lifecycle and sizing

template <class V>
void Construct(V& v) {
  AllocOr(v, kNotEnoughMemory, [&] { Access::Vec(v).assign(1, 0); });
  Access::NElem(v) = 1;
  Access::Empty(v) = true;
}

template <class V>
bool Resize(V& v, int NE) {
  auto& vec = Access::Vec(v);
  if (NE == Access::NElem(v)) return true;
  if (NE <= 0) return false;
  const size_t n = static_cast<size_t>(NE);
  // Sizes can come from files: one beyond the machine's memory fails as an allocation would,
  // before zero-filling it could exhaust the memory.
  const uint64_t bytes = uint64_t{n} * sizeof(vec[0]);
  uint64_t total = 0, available = 0;
  if (bytes >= (uint64_t{1} << 30) && PhysicalMemory(total, available) && bytes > total) Raise(v, "not enough memory");
  AllocOr(v, "not enough memory", [&] { vec.resize(n, 0); });
  // A vector cut far below its storage gives the memory back; failing to is harmless.
  if (vec.capacity() / 2 > n) {
    try {
      vec.shrink_to_fit();
    } catch (const std::bad_alloc&) {
    }
  }
  Access::NElem(v) = NE;
  v.Changed();
  v.Resized();
  return true;
}

template <class V>
void CopyAll(V& v, const V& src) {
  AllocOr(v, kNotEnoughMemory, [&] { Access::Vec(v) = Access::Vec(src); });
  Access::NElem(v) = Access::NElem(src);
  Access::Empty(v) = Access::Empty(src);
  v.OnChange = src.OnChange;
  v.OnResize = src.OnResize;
  v.OnSortExchange = src.OnSortExchange;
}

template <class V>
int MakeValidElemRange(const V& v, int& LowElem, int& HighElem) {
  const int n = Access::NElem(v);
  if (LowElem == 0 && HighElem == 0) {
    LowElem = 1;
    HighElem = n;
    return 0;
  }
  int result = 0;
  for (int* b : {&LowElem, &HighElem}) {
    if (*b < 1 || *b > n) {
      *b = std::clamp(*b, 1, n);
      result = -1;
    }
  }
  if (LowElem > HighElem) std::swap(LowElem, HighElem);
  return result;
}

// The normalised range as 0-based [first, last).
struct Span0 {
  size_t first;
  size_t last;
  size_t size() const { return last - first; }
};
template <class V>
Span0 ValidRange(const V& v, int LowElem, int HighElem) {
  MakeValidElemRange(v, LowElem, HighElem);
  return {static_cast<size_t>(LowElem - 1), static_cast<size_t>(HighElem)};
}

// Length and dichotomy

template <class V>
double CalcVecLeng(const V& v) {
  const auto& vec = Access::Vec(v);
  return std::sqrt(SquaresOf(vec.data(), vec.size()));
}

template <class V, class T>
bool IsDichotomous(const V& v, T& v1, T& v2) {
  const auto& e = Access::Vec(v);
  const size_t n = e.size();
  v1 = 0;
  v2 = 0;
  if (n < 2) return false;
  v1 = e[0];
  v2 = v1;
  // i is 1-based as in the walk it mirrors: e[i - 1] is Elem[i].
  size_t i = 1;
  while (i < n && e[i - 1] == v1) ++i;
  if (e[i - 1] != v1) v2 = e[i - 1];
  bool result = true;
  while (result && i < n) {
    ++i;
    const T x = e[i - 1];
    if (x != v1 && x != v2) result = false;
  }
  return result;
}

// Copies. Stores go through SetVal (one OnChange each), so a handler that resizes the vector
// meanwhile cannot make the loop write outside it. Without a handler the stores are written
// directly, which is what SetVal would do.

// Stores Get(k) at Dest + (k - First) for k = First..Last, positions outside 1..NrOfElem
// dropped; forward order, so an overlapping copy within one vector repeats as SetVal would.
template <class V, class G>
void StoreRun(V& v, int64_t First, int64_t Last, int64_t Dest, G&& Get) {
  const int64_t n = Access::NElem(v);
  int64_t k0 = std::max(First, First + (1 - Dest));
  int64_t k1 = std::min(Last, Last - (Dest + (Last - First) - n));
  if (k0 > k1) return;
  if (!v.OnChange) {
    auto* d = Access::Vec(v).data();
    for (int64_t k = k0; k <= k1; ++k) d[Dest + (k - First) - 1] = Get(k);
    Access::Empty(v) = false;
    return;
  }
  for (int64_t k = k0; k <= k1; ++k) v.SetVal(static_cast<int>(Dest + (k - First)), Get(k));
}

template <class V>
void Clone(V& v, const V* src) {
  if (src == nullptr) return;
  v.Resize(src->NrOfElem());
  StoreRun(v, 1, src->NrOfElem(), 1, [src](int64_t k) { return src->GetVal(static_cast<int>(k)); });
  v.Changed();
}

template <class V>
int CopyFromVector(V& v, const V* Src, int SrcElemLo, int SrcElemHi, int DestElem) {
  if (Src == nullptr) return -1;
  const int sn = Src->NrOfElem();
  if (SrcElemLo == 0 && SrcElemHi == 0) {
    SrcElemLo = 1;
    SrcElemHi = sn;
  } else {
    int result = 0;
    if (SrcElemLo < 1 || SrcElemLo > sn || SrcElemHi < 1 || SrcElemHi > sn) result = -2;
    if (DestElem < 1 || DestElem > v.NrOfElem()) result = -3;
    if (result != 0) return result;
  }
  if (SrcElemLo > SrcElemHi) std::swap(SrcElemLo, SrcElemHi);
  StoreRun(v, SrcElemLo, SrcElemHi, DestElem, [Src](int64_t k) { return Src->GetVal(static_cast<int>(k)); });
  v.Changed();
  return 0;
}

template <class V, class T>
int CopyFromArray(V& v, const std::vector<T>& Src, int SrcElemLo, int SrcElemHi, int DestElem) {
  if (Src.empty()) return -1;
  const int64_t last = static_cast<int64_t>(Src.size()) - 1;
  int64_t lo = SrcElemLo, hi = SrcElemHi;
  if (lo == 0 && hi == 0) {
    hi = last;
  } else {
    int result = 0;
    if (lo < 0 || lo > last || hi < 0 || hi > last) result = -2;
    if (DestElem < 1 || DestElem > v.NrOfElem()) result = -3;
    if (result != 0) return result;
  }
  if (lo > hi) std::swap(lo, hi);
  const T* s = Src.data();
  StoreRun(v, lo, hi, DestElem, [s](int64_t k) { return s[k]; });
  v.Changed();
  return 0;
}

// Rows of the rectangular view: the length of the first column.
template <class T>
int64_t RowsOf(const std::vector<std::vector<T>>& a) {
  return a.empty() ? 0 : static_cast<int64_t>(a[0].size());
}

template <class V, class T>
void CopyFrom2DArrayRow(V& v, const std::vector<std::vector<T>>& a, int Row, int FirstCol, int LastCol, int DestElem) {
  const int64_t cols = static_cast<int64_t>(a.size()), rows = RowsOf(a);
  if (cols == 0 || rows == 0) return;
  const int64_t r = std::clamp<int64_t>(Row, 0, rows - 1);
  int64_t c0 = std::clamp<int64_t>(FirstCol, 0, cols - 1), c1 = std::clamp<int64_t>(LastCol, 0, cols - 1);
  if (c0 > c1) std::swap(c0, c1);
  if (DestElem > v.NrOfElem() || DestElem + (c1 - c0) < 1) return;
  // A column shorter than the first one (a ragged array) has no such row: nothing to store.
  for (int64_t c = c0; c <= c1; ++c) {
    const auto& col = a[static_cast<size_t>(c)];
    if (r < static_cast<int64_t>(col.size())) {
      const int64_t pos = DestElem + (c - c0);
      if (pos >= 1 && pos <= v.NrOfElem()) v.SetVal(static_cast<int>(pos), col[static_cast<size_t>(r)]);
    }
  }
  v.Changed();
}

template <class V, class T>
void CopyFrom2DArrayColumn(V& v, const std::vector<std::vector<T>>& a, int Col, int FirstRow, int LastRow,
                           int DestElem) {
  const int64_t cols = static_cast<int64_t>(a.size()), rows = RowsOf(a);
  if (cols == 0 || rows == 0) return;
  const auto& col = a[static_cast<size_t>(std::clamp<int64_t>(Col, 0, cols - 1))];
  int64_t r0 = std::clamp<int64_t>(FirstRow, 0, rows - 1), r1 = std::clamp<int64_t>(LastRow, 0, rows - 1);
  if (r0 > r1) std::swap(r0, r1);
  if (DestElem > v.NrOfElem() || DestElem + (r1 - r0) < 1) return;
  r1 = std::min<int64_t>(r1, static_cast<int64_t>(col.size()) - 1);
  const T* s = col.data();
  StoreRun(v, r0, r1, DestElem, [s](int64_t k) { return s[k]; });
  v.Changed();
}

template <class V, class T>
void CopyToArray(const V& v, std::vector<T>& Dest, int LowElem, int HighElem, int DestElem) {
  MakeValidElemRange(v, LowElem, HighElem);
  const size_t at = static_cast<size_t>(std::max(DestElem, 0));
  const size_t count = static_cast<size_t>(HighElem - LowElem + 1);
  AllocOr(v, kNotEnoughMemory, [&] { Dest.resize(count + at); });
  const auto& e = Access::Vec(v);
  std::copy_n(e.begin() + (LowElem - 1), count, Dest.begin() + static_cast<ptrdiff_t>(at));
}

template <class V, class T>
void CopyToArray(const V& v, std::vector<std::vector<T>>& Dest, int LowElem, int HighElem, int DestCol, int DestRow,
                 bool AsColumn) {
  MakeValidElemRange(v, LowElem, HighElem);
  const int64_t cols = static_cast<int64_t>(Dest.size()), rows = RowsOf(Dest);
  if (cols == 0 || rows == 0) return;
  const int64_t c = std::clamp<int64_t>(DestCol, 0, cols - 1), r = std::clamp<int64_t>(DestRow, 0, rows - 1);
  const auto& e = Access::Vec(v);
  for (int64_t i = LowElem; i <= HighElem; ++i) {
    const int64_t k = i - LowElem;
    const int64_t col = AsColumn ? c : c + k, row = AsColumn ? r + k : r;
    if (col >= cols || row >= rows) break;
    // Ragged columns bound every store by the column at hand.
    auto& dst = Dest[static_cast<size_t>(col)];
    if (row < static_cast<int64_t>(dst.size())) dst[static_cast<size_t>(row)] = e[static_cast<size_t>(i - 1)];
  }
}

}  // namespace qel::vector_internal
