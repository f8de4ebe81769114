#include "qel/geo/Qel_geomap/internal/orientation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace qel::geomap_internal {

namespace {

using u128 = unsigned __int128;

// A product of two doubles, as a whole number below 2^106 times a power of two, with its sign.
struct TExactProduct {
  u128 Mantissa;
  int Exponent;
  bool Negative;
};

// Exponents of the products lie within -2148 .. 1942. Aligned on the least, a product of 106
// bits starts within the first 64 bits of its word and ends within the third, and the eight
// together stay below 2^(span + 109): words for the span and three more hold them.
constexpr int kMaxSumWords = (1942 + 2148) / 64 + 3;

// |X| = M·2^E with M a whole number below 2^53, read from the bits (subnormals included).
void SplitDouble(double X, uint64_t& M, int& E, bool& Negative) {
  const uint64_t bits = std::bit_cast<uint64_t>(X);
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  M = exponent == 0 ? fraction : fraction | (uint64_t{1} << 52);
  E = (exponent == 0 ? 1 : exponent) - 1075;
  Negative = (bits >> 63) != 0;
}

// P·Q, negated when Negate; false when it is 0.
bool ExactProduct(double P, double Q, bool Negate, TExactProduct& R) {
  if (P == 0 || Q == 0) return false;
  uint64_t mp = 0, mq = 0;
  int ep = 0, eq = 0;
  bool np = false, nq = false;
  SplitDouble(P, mp, ep, np);
  SplitDouble(Q, mq, eq, nq);
  R.Mantissa = u128(mp) * mq;
  R.Exponent = ep + eq;
  R.Negative = (np != nq) != Negate;
  return true;
}

// Adds M·2^Shift (M below 2^106) to the little-endian words of Sum.
void AddShifted(uint64_t* Sum, u128 M, int Shift) {
  const int w = Shift / 64, b = Shift % 64;
  const u128 low = M << b;
  const uint64_t parts[3] = {uint64_t(low), uint64_t(low >> 64), b == 0 ? 0 : uint64_t(M >> (128 - b))};
  uint64_t carry = 0;
  for (int i = 0; i < 3 || carry != 0; ++i) {
    const u128 s = u128(Sum[w + i]) + (i < 3 ? parts[i] : 0) + carry;
    Sum[w + i] = uint64_t(s);
    carry = uint64_t(s >> 64);
  }
}

}  // namespace

int CrossSumSignBySums(double A1, double A2, double B1, double B2, double C1, double C2, double D1, double D2) {
  for (double v : {A1, A2, B1, B2, C1, C2, D1, D2})
    if (!std::isfinite(v)) return 0;
  // (A1 - A2)(B1 - B2) + (C1 - C2)(D1 - D2) as eight products, each exact.
  TExactProduct terms[8];
  int n = 0;
  const auto add = [&](double P, double Q, bool Negate) { n += ExactProduct(P, Q, Negate, terms[n]); };
  add(A1, B1, false);
  add(A1, B2, true);
  add(A2, B1, true);
  add(A2, B2, false);
  add(C1, D1, false);
  add(C1, D2, true);
  add(C2, D1, true);
  add(C2, D2, false);
  if (n == 0) return 0;
  int low = terms[0].Exponent, high = low;
  for (int i = 1; i < n; ++i) {
    low = std::min(low, terms[i].Exponent);
    high = std::max(high, terms[i].Exponent);
  }
  // The positive and the negative products summed apart, then compared from the top.
  const int words = (high - low) / 64 + 3;
  uint64_t sums[2][kMaxSumWords];
  std::fill_n(sums[0], words, 0);
  std::fill_n(sums[1], words, 0);
  for (int i = 0; i < n; ++i) AddShifted(sums[terms[i].Negative ? 1 : 0], terms[i].Mantissa, terms[i].Exponent - low);
  for (int i = words - 1; i >= 0; --i)
    if (sums[0][i] != sums[1][i]) return sums[0][i] > sums[1][i] ? 1 : -1;
  return 0;
}

}  // namespace qel::geomap_internal
