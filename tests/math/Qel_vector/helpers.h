// Shared by the vector tests: both classes under one typed suite, filling from a list, and the
// message of a raised error.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "qel/math/Qel_vector.h"
#include "tests/support/exact_moments.h"

namespace qeltest {

template <class V>
using ElemT = std::conditional_t<std::is_same_v<V, qel::TVector>, double, int32_t>;

// Size and values of v, set without events (handlers are attached afterwards).
template <class V>
void SetTo(V& v, std::initializer_list<double> Values) {
  v.Resize(static_cast<int>(Values.size()));
  int i = 1;
  for (double x : Values) v.SetVal(i++, static_cast<ElemT<V>>(x));
}

template <class V>
void SetTo(V& v, const std::vector<double>& Values) {
  v.Resize(static_cast<int>(Values.size()));
  int i = 1;
  for (double x : Values) v.SetVal(i++, static_cast<ElemT<V>>(x));
}

// The offset cases of tests/support/exact_moments.h that V's elements hold.
template <class V>
std::span<const TOffsetCase> OffsetCasesFor() {
  if constexpr (std::is_same_v<V, qel::TVector>)
    return kOffsetCases;
  else
    return kIntOffsetCases;
}

template <class V>
std::vector<ElemT<V>> ValuesOf(const V& v) {
  std::vector<ElemT<V>> r;
  for (int i = 1; i <= v.NrOfElem(); ++i) r.push_back(v.GetVal(i));
  return r;
}

template <class V>
std::vector<ElemT<V>> Vals(std::initializer_list<double> Values) {
  std::vector<ElemT<V>> r;
  for (double x : Values) r.push_back(static_cast<ElemT<V>>(x));
  return r;
}

// The message of the EQELVectorError that f raises.
template <class F>
std::string MessageOf(F&& f) {
  try {
    f();
  } catch (const qel::EQELVectorError& e) {
    return e.Message();
  }
  return "(no EQELVectorError)";
}

using BothVectors = ::testing::Types<qel::TVector, qel::TIntVector>;

}  // namespace qeltest
