// Sums over contiguous elements. Real sums keep eight independent partial sums in four two-lane
// registers, so that the additions do not wait on one another; they are combined pairwise at
// the end. Sums of integers with a real result are taken in double precision; integer sums with
// an integer result wrap in 32 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "qel/math/Qel_math1/moments.h"

namespace qel::vector_internal {

using Lanes = double __attribute__((vector_size(16)));

inline Lanes LoadLanes(const double* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline double Total(const Lanes (&a)[4]) {
  const Lanes t = (a[0] + a[1]) + (a[2] + a[3]);
  return t[0] + t[1];
}

inline double SumOf(const double* x, size_t n) {
  Lanes a[4] = {};
  size_t i = 0;
  for (; i + 8 <= n; i += 8)
    for (size_t k = 0; k < 4; ++k) a[k] += LoadLanes(x + i + 2 * k);
  double s = Total(a);
  for (; i < n; ++i) s += x[i];
  return s;
}

inline double DotOf(const double* x, const double* y, size_t n) {
  Lanes a[4] = {};
  size_t i = 0;
  for (; i + 8 <= n; i += 8)
    for (size_t k = 0; k < 4; ++k) a[k] += LoadLanes(x + i + 2 * k) * LoadLanes(y + i + 2 * k);
  double s = Total(a);
  for (; i < n; ++i) s += x[i] * y[i];
  return s;
}

struct Sums {
  double s = 0;  // sum
  double q = 0;  // sum of squares
};

inline Sums SumAndSquaresOf(const int32_t* x, size_t n) {
  double s[4] = {0, 0, 0, 0}, q[4] = {0, 0, 0, 0};
  size_t i = 0;
  for (; i + 4 <= n; i += 4)
    for (size_t k = 0; k < 4; ++k) {
      const double y = x[i + k];
      s[k] += y;
      q[k] += y * y;
    }
  for (; i < n; ++i) {
    const double y = x[i];
    s[0] += y;
    q[0] += y * y;
  }
  return {(s[0] + s[1]) + (s[2] + s[3]), (q[0] + q[1]) + (q[2] + q[3])};
}

// The sums of n >= 1 elements shifted by the first one (for MeanVar), with the eight partial
// sums of the loops above; AVX2 keeps the same eight in two four-lane registers, so every
// processor gives the same bits (internal/sums.cpp).
TShiftedSums ShiftedSumsOf(const double* x, size_t n);

inline TShiftedSums ShiftedSumsOf(const int32_t* x, size_t n) {
  const double k = x[0];
  TShiftedSums t[4] = {TShiftedSums(k), TShiftedSums(k), TShiftedSums(k), TShiftedSums(k)};
  size_t i = 0;
  for (; i + 4 <= n; i += 4)
    for (size_t j = 0; j < 4; ++j) t[j].Add(x[i + j]);
  for (; i < n; ++i) t[0].Add(x[i]);
  t[0].Merge(t[1]);
  t[2].Merge(t[3]);
  t[0].Merge(t[2]);
  return t[0];
}

inline double SumOf(const int32_t* x, size_t n) { return SumAndSquaresOf(x, n).s; }
inline double SquaresOf(const double* x, size_t n) { return DotOf(x, x, n); }
inline double SquaresOf(const int32_t* x, size_t n) { return SumAndSquaresOf(x, n).q; }

// The wrapping 32-bit sum and sum of products.
inline int32_t WrappingSum(const int32_t* x, size_t n) {
  uint32_t s = 0;
  for (size_t i = 0; i < n; ++i) s += static_cast<uint32_t>(x[i]);
  return static_cast<int32_t>(s);
}
inline int32_t WrappingDot(const int32_t* x, const int32_t* y, size_t n) {
  uint32_t s = 0;
  for (size_t i = 0; i < n; ++i) s += static_cast<uint32_t>(x[i]) * static_cast<uint32_t>(y[i]);
  return static_cast<int32_t>(s);
}

}  // namespace qel::vector_internal
