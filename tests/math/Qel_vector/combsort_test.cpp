/*
 * Checks the comb sort kernels against a plain loop that makes one exchange at a time.
 * CheckKernels builds a data set, sorts one copy with the loop and others with the baseline, AVX2
 * and dispatched kernels, and compares the results as bit patterns. A kernel passes only if it
 * leaves the very same order, even where NaNs and signed zeros would let several orders look
 * acceptable.
 */
#include "qel/math/Qel_vector/internal/combsort.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "qel/platform/rtl/random.h"

namespace qel {
namespace {

// The comb sort as the vector documents it, one comparison at a time.
template <class T>
void Reference(std::vector<T>& d, bool asc) {
  const int64_t n = static_cast<int64_t>(d.size());
  if (n < 2) return;
  int64_t gap = n - 1;
  bool swapped;
  do {
    // The gap shrinks before the first pass too: n = 20 starts from 19 and runs the gaps 14, 10,
    // 7, 5, 3, 2, 1.
    gap = gap * 10000 / 13000;
    if (gap == 0) gap = 1;
    swapped = false;
    for (int64_t i = 0; i + gap < n; ++i) {
      T& a = d[static_cast<size_t>(i)];
      T& b = d[static_cast<size_t>(i + gap)];
      // The strict comparison leaves ties, 0.0 against -0.0 and pairs with a NaN in place; a
      // non-strict one would keep exchanging equal values and the loop would not end.
      if (asc ? b < a : a < b) {
        std::swap(a, b);
        swapped = true;
      }
    }
  } while (gap != 1 || swapped);
}

// Comparing doubles with == would reject identical NaNs and accept 0.0 for -0.0, so both sides are
// compared as raw bits.
template <class T>
std::vector<uint64_t> Bits(const std::vector<T>& d) {
  std::vector<uint64_t> r;
  for (T x : d) {
    if constexpr (sizeof(T) == 8)
      r.push_back(std::bit_cast<uint64_t>(x));
    else
      r.push_back(static_cast<uint32_t>(x));
  }
  return r;
}

// Doubles with ties, signed zeros, infinities and NaNs, whose places depend on every exchange.
std::vector<double> Doubles(size_t n, int kind) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  std::vector<double> d(n);
  for (size_t i = 0; i < n; ++i) {
    const double u = Random();
    switch (kind) {
      case 0: d[i] = u; break;
      case 1: d[i] = std::floor(u * 5) - 2; break;
      case 2: d[i] = u < 0.1 ? nan : u < 0.2 ? -0.0 : u < 0.3 ? 0.0 : u < 0.35 ? -inf : std::floor(u * 8); break;
      default: d[i] = static_cast<double>(n - i); break;
    }
  }
  return d;
}

std::vector<int32_t> Ints(size_t n, int kind) {
  std::vector<int32_t> d(n);
  for (size_t i = 0; i < n; ++i) {
    switch (kind) {
      // A product such as 3e9 does not fit int32_t, and converting it straight from double would
      // be undefined, so it passes through uint32_t.
      case 0: d[i] = static_cast<int32_t>(static_cast<uint32_t>(Random() * 4294967296.0)); break;
      case 1: d[i] = Random(7) - 3; break;
      case 2: d[i] = i % 3 == 0 ? INT_MIN : i % 3 == 1 ? INT_MAX : Random(100); break;
      default: d[i] = static_cast<int32_t>(n - i); break;
    }
  }
  return d;
}

template <class T, class Make>
void CheckKernels(Make make) {
  SetRandSeed(77);
  std::vector<size_t> sizes;
  for (size_t n = 0; n <= 70; ++n) sizes.push_back(n);
  for (size_t n : {127u, 128u, 129u, 1000u, 4097u, 20011u}) sizes.push_back(n);
  for (size_t n : sizes) {
    for (int kind = 0; kind < 4; ++kind) {
      const std::vector<T> data = make(n, kind);
      for (bool asc : {true, false}) {
        std::vector<T> want = data;
        Reference(want, asc);
        std::vector<T> got = data;
        vector_internal::CombSortBaseline(got.data(), got.size(), asc);
        ASSERT_EQ(Bits(got), Bits(want)) << "baseline n=" << n << " kind=" << kind << " asc=" << asc;
        if (vector_internal::HasAvx2()) {
          got = data;
          vector_internal::CombSortAvx2(got.data(), got.size(), asc);
          ASSERT_EQ(Bits(got), Bits(want)) << "avx2 n=" << n << " kind=" << kind << " asc=" << asc;
        }
        got = data;
        vector_internal::CombSort(got.data(), got.size(), asc);
        ASSERT_EQ(Bits(got), Bits(want)) << "dispatched n=" << n << " kind=" << kind << " asc=" << asc;
      }
    }
  }
}

TEST(CombSortKernel, DoublesMatchTheElementByElementSort) { CheckKernels<double>(Doubles); }

TEST(CombSortKernel, IntegersMatchTheElementByElementSort) { CheckKernels<int32_t>(Ints); }

}  // namespace
}  // namespace qel
