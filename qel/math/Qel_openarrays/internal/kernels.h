// Shape and traversal kernels shared by the sources of the array unit. Not included by the
// unit header: each source instantiates them behind its own list of overloads.
//
// Every kernel reads sizes from the first elements (the rectangular view) but bounds each
// access by the vector actually at hand, so a ragged array cannot lead outside its storage.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

#include "qel/platform/rtl/numconv.h"

namespace qel::openarrays_internal {

using Idx = int64_t;

template <class A>
struct Traits {
  static constexpr size_t Rank = 0;
  using Elem = A;
};
template <class T>
struct Traits<std::vector<T>> {
  static constexpr size_t Rank = Traits<T>::Rank + 1;
  using Elem = typename Traits<T>::Elem;
};
template <class A>
inline constexpr size_t RankOf = Traits<std::remove_cvref_t<A>>::Rank;
template <class A>
using ElemOf = typename Traits<std::remove_cvref_t<A>>::Elem;

template <size_t N>
using Shape = std::array<Idx, N>;

template <class A>
void DimsInto(const A& a, Idx* s) {
  s[0] = static_cast<Idx>(a.size());
  if constexpr (RankOf < A >> 1) {
    if (s[0] > 0) DimsInto(a[0], s + 1);
  }
}

// Columns, rows, layers, time slots; a level below a size of 0 is not read and stays 0.
template <class A>
Shape<RankOf<A>> Dims(const A& a) {
  Shape<RankOf<A>> s{};
  DimsInto(a, s.data());
  return s;
}

// Empty: one of the first Levels sizes is 0.
template <size_t N>
bool AnyZero(const Shape<N>& s, size_t Levels = N) {
  for (size_t d = 0; d < Levels; ++d)
    if (s[d] == 0) return true;
  return false;
}

// The box Lo..Hi lies inside an array of size S and is not reversed.
template <size_t N>
bool BoxInside(const Shape<N>& S, const Shape<N>& Lo, const Shape<N>& Hi) {
  for (size_t d = 0; d < N; ++d)
    if (Lo[d] < 0 || Hi[d] < Lo[d] || Hi[d] >= S[d]) return false;
  return true;
}

// How many of Want elements from index From a vector of length Have holds.
inline Idx Avail(size_t Have, Idx From, Idx Want) {
  return std::max<Idx>(0, std::min<Idx>(Want, static_cast<Idx>(Have) - From));
}

// V is stored in A (a column of a two-dimensional array): writing V changes A.
template <class T>
bool IsElementOf(const T& V, const std::vector<T>& A) {
  const std::less<const T*> lt;
  return !A.empty() && !lt(&V, A.data()) && lt(&V, A.data() + A.size());
}

// Element conversions: real to integer clamps and rounds half to even, the rest is the
// language's conversion (exact, or to the nearest single).
template <class To, class From>
inline To Convert(From X) {
  if constexpr (std::is_integral_v<To> && std::is_floating_point_v<From>)
    return RoundInt(X);
  else
    return static_cast<To>(X);
}

// Element arithmetic of the scalar and element-wise routines: integers wrap around (32-bit
// two's complement), doubles are plain IEEE arithmetic.
struct OpAdd {
  static double Do(double a, double b) { return a + b; }
  static int32_t Do(int32_t a, int32_t b) { return WrapAdd(a, b); }
};
struct OpSub {
  static double Do(double a, double b) { return a - b; }
  static int32_t Do(int32_t a, int32_t b) { return WrapSub(a, b); }
};
struct OpMul {
  static double Do(double a, double b) { return a * b; }
  static int32_t Do(int32_t a, int32_t b) { return WrapMul(a, b); }
};

// Copies a run of N > 0 elements, converting; runs of one type may overlap.
struct ConvertRun {
  template <class S, class D>
  void operator()(const S* Src, D* Dest, Idx N) const {
    if constexpr (std::is_same_v<S, D>) {
      std::memmove(Dest, Src, static_cast<size_t>(N) * sizeof(D));
    } else if constexpr (std::is_same_v<S, double> && std::is_same_v<D, int32_t>) {
      RoundIntArray(Src, Dest, static_cast<size_t>(N));
    } else {
      for (Idx i = 0; i < N; ++i) Dest[i] = Convert<D>(Src[i]);
    }
  }
};

// Calls F(T* Run, Idx N) on each innermost run of the box of Cnt elements from Lo.
template <class A, class F>
void ForEachRun(A& Arr, const Idx* Lo, const Idx* Cnt, F& Fn) {
  const Idx n = Avail(Arr.size(), Lo[0], Cnt[0]);
  if constexpr (RankOf<A> == 1) {
    if (n > 0) Fn(Arr.data() + Lo[0], n);
  } else {
    for (Idx k = 0; k < n; ++k) ForEachRun(Arr[static_cast<size_t>(Lo[0] + k)], Lo + 1, Cnt + 1, Fn);
  }
}

// Calls F(const S* SrcRun, D* DestRun, Idx N) on the matching innermost runs of a box of Cnt
// elements from SLo in Src and from DLo in Dest.
template <class S, class D, class F>
void ForEachRun2(const S& Src, const Idx* SLo, D& Dest, const Idx* DLo, const Idx* Cnt, F& Fn) {
  const Idx n = std::min(Avail(Src.size(), SLo[0], Cnt[0]), Avail(Dest.size(), DLo[0], Cnt[0]));
  if constexpr (RankOf<D> == 1) {
    if (n > 0) Fn(Src.data() + SLo[0], Dest.data() + DLo[0], n);
  } else {
    for (Idx k = 0; k < n; ++k)
      ForEachRun2(Src[static_cast<size_t>(SLo[0] + k)], SLo + 1, Dest[static_cast<size_t>(DLo[0] + k)], DLo + 1,
                  Cnt + 1, Fn);
  }
}

// Gives Dest the rectangular sizes Dims and fills it from Src through Op (as ConvertRun);
// cells Src lacks become zero. Existing storage of Dest is reused.
template <class S, class D, class Op>
void CloneInto(const S& Src, D& Dest, const Idx* Dims, Op& Fn) {
  Dest.resize(static_cast<size_t>(Dims[0]));
  const Idx n = std::min<Idx>(Dims[0], static_cast<Idx>(Src.size()));
  if constexpr (RankOf<D> == 1) {
    if (n > 0) Fn(Src.data(), Dest.data(), n);
    std::fill(Dest.begin() + n, Dest.end(), ElemOf<D>{});
  } else {
    for (Idx i = 0; i < n; ++i) CloneInto(Src[static_cast<size_t>(i)], Dest[static_cast<size_t>(i)], Dims + 1, Fn);
    const typename S::value_type none{};
    for (Idx i = n; i < Dims[0]; ++i) CloneInto(none, Dest[static_cast<size_t>(i)], Dims + 1, Fn);
  }
}

// Rectangular sizes Dims; new cells are zero, kept cells keep their values.
template <class A>
void ResizeTo(A& Arr, const Idx* Dims) {
  Arr.resize(static_cast<size_t>(Dims[0]));
  if constexpr (RankOf < A >> 1)
    for (auto& sub : Arr) ResizeTo(sub, Dims + 1);
}

// The cell at Index, or nullptr where the array has none.
template <class A>
ElemOf<A>* CellPtr(A& Arr, const Idx* Index) {
  if (Index[0] < 0 || Index[0] >= static_cast<Idx>(Arr.size())) return nullptr;
  if constexpr (RankOf<A> == 1)
    return &Arr[static_cast<size_t>(Index[0])];
  else
    return CellPtr(Arr[static_cast<size_t>(Index[0])], Index + 1);
}

}  // namespace qel::openarrays_internal
