// Decimal to double, correctly rounded for any number of digits and any exponent.
//
// Usual numbers take one or two 64 x 64-bit products with a 128-bit power of five; the value's
// position between two doubles is then known well enough to round, except for numbers lying
// within about 2^-64 of a rounding boundary (and for 19-digit cuts of longer mantissas whose
// neighbours round apart). Those are decided exactly: the number, its first 800 significant
// digits and whether any later digit is not 0, is compared with the halfway points next to
// the estimate in big integer arithmetic. (A halfway point between doubles has at most 768
// significant digits, so the digits beyond 800 only matter through that sticky bit.)
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "qel/platform/rtl/internal/pow5table.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

using u128 = unsigned __int128;
using rtl_internal::kPow5;
using rtl_internal::kPow5First;
using rtl_internal::kPow5Last;

constexpr uint64_t kInfBits = 0x7FF0000000000000u;

// 5^0 .. 5^27, the powers of five below 2^64, and 10^0 .. 10^18.
template <int N>
constexpr std::array<uint64_t, N> Powers(uint64_t Base) {
  std::array<uint64_t, N> p{};
  p[0] = 1;
  for (int i = 1; i < N; ++i) p[i] = p[i - 1] * Base;
  return p;
}
constexpr auto kPow5Small = Powers<28>(5);
constexpr auto kPow10Small = Powers<19>(10);

double FromBits(uint64_t Bits) {
  double d;
  std::memcpy(&d, &Bits, sizeof d);
  return d;
}

// The value is Tt * 2^Base, where Tt (a real, 2^126 <= Tt < 2^128) is A = Hi:Lo when AtA, else
// lies in (A, A + Span) for a Span of 1, 2 or 2^64. Sets Bits to the rounded double and
// returns true when every such Tt rounds alike; otherwise Bits holds A cut to a double (a
// starting point for the exact comparison) and the result is false. Span enters as the
// largest Lo with which a rest just below a rounding boundary cannot reach it (2^64 - Span).
[[gnu::always_inline]] inline bool Round(uint64_t Hi, uint64_t Lo, int Base, bool AtA, uint64_t MaxLoAtEdge,
                                         uint64_t& Bits) {
  const int p = 127 - __builtin_clzll(Hi);  // the leading bit of A (Hi is not 0)
  int unitExp = p + Base - 52;              // exponent of the last place
  int j = p - 52 - 64;                      // its bit in Hi
  if (unitExp < -1074) {                    // subnormal
    unitExp = -1074;
    j = -1074 - Base - 64;
    if (j > 64) {  // below half the smallest subnormal
      Bits = 0;
      return true;
    }
  }
  const int k = j - 1;  // the rounding bit, 9 .. 63
  const uint64_t mask = (uint64_t{1} << k) - 1;
  const uint64_t restHi = Hi & mask;
  const bool half = ((Hi >> k) & 1) != 0;
  const uint64_t m = j == 64 ? 0 : Hi >> j;
  // Normal or subnormal alike: a carry out of m moves into the exponent field.
  Bits = (static_cast<uint64_t>(unitExp + 1074) << 52) + m;
  // Without a branch: the rounding bit is a coin toss for the predictor. (When undecided, the
  // starting point may as well be rounded.)
  Bits += static_cast<uint64_t>(half & (!AtA | ((restHi | Lo) != 0) | ((m & 1) != 0)));
  Bits = std::min(Bits, kInfBits);
  return AtA || restHi != mask || Lo <= MaxLoAtEdge;
}

struct TEstimate {
  uint64_t Bits;
  bool Decided;
};

// W * 10^Q for W != 0 and Q within the table.
[[gnu::always_inline]] inline TEstimate Estimate(uint64_t W, int64_t Q) {
  const int lz = __builtin_clzll(W);  // W is not 0
  const uint64_t w = W << lz;
  const uint64_t* t = kPow5[Q - kPow5First];
  // 10^Q = 5^Q 2^Q with 5^Q = (t + d) 2^e5; the product's upper 128 bits Tt carry 2^Base.
  const int e5 = static_cast<int>(((Q * 152170) >> 16) - 127);
  const int base = e5 + static_cast<int>(Q) - lz + 64;
  const bool exactPower = Q >= 0 && Q <= 55;  // d = 0
  const u128 x = u128{w} * t[0];
  const auto xh = static_cast<uint64_t>(x >> 64), xl = static_cast<uint64_t>(x);
  uint64_t bits;
  if (exactPower && t[1] == 0) {
    Round(xh, xl, base, true, 0, bits);
    return {bits, true};
  }
  // The rest of the product adds less than 2^64 to x.
  if (Round(xh, xl, base, false, 0, bits)) return {bits, true};
  const u128 a = x + ((u128{w} * t[1]) >> 64);
  const auto ah = static_cast<uint64_t>(a >> 64), al = static_cast<uint64_t>(a);
  if (exactPower) {  // the full product: Tt is a plus the fraction (w t[1]) mod 2^64
    Round(ah, al, base, w * t[1] == 0, ~uint64_t{0}, bits);
    return {bits, true};
  }
  // The truncated power adds less than one more unit.
  if (Round(ah, al, base, false, ~uint64_t{0} - 1, bits)) return {bits, true};
  // Such a value lies too close to a boundary to tell, mostly because it is a double (such as
  // 1.5 written with 17 digits) or halfway between two: then 5^-Q divides W, and W 5^Q is an
  // integer that converts with one rounding (the scaling by 2^Q is exact here).
  if (Q >= -27 && Q < 0) {
    const uint64_t p5 = kPow5Small[-Q];
    if (W % p5 == 0) {
      const double v = std::ldexp(static_cast<double>(W / p5), static_cast<int>(Q));
      std::memcpy(&bits, &v, sizeof bits);
      return {bits, true};
    }
  }
  return {bits, false};
}

// Unsigned integers of up to 4096 bits, enough for 801 digits and the powers of five they meet.
class TBig {
 public:
  explicit TBig(uint64_t V = 0) : FN(V != 0) { FL[0] = V; }

  void MulAdd(uint64_t M, uint64_t Add) {
    u128 carry = Add;
    for (int i = 0; i < FN; ++i) {
      const u128 p = u128{FL[i]} * M + carry;
      FL[i] = static_cast<uint64_t>(p);
      carry = p >> 64;
    }
    if (carry != 0 && FN < kLimbs) FL[FN++] = static_cast<uint64_t>(carry);
  }
  void MulPow5(int64_t K) {
    for (; K >= 27; K -= 27) MulAdd(kPow5Small[27], 0);
    if (K > 0) MulAdd(kPow5Small[K], 0);
  }
  // Callers keep the result within the capacity.
  void ShiftLeft(int64_t S) {
    if (FN == 0 || S == 0) return;
    const int limbs = static_cast<int>(S / 64), bits = static_cast<int>(S % 64);
    const int n = std::min(FN + limbs + 1, kLimbs);
    for (int i = n - 1; i >= limbs; --i) {
      const int s = i - limbs;
      uint64_t v = s < FN ? FL[s] << bits : 0;
      if (bits != 0 && s >= 1 && s - 1 < FN) v |= FL[s - 1] >> (64 - bits);
      FL[i] = v;
    }
    std::fill(FL, FL + limbs, 0);
    FN = n;
    while (FN > 0 && FL[FN - 1] == 0) --FN;
  }
  int64_t BitLength() const { return FN == 0 ? 0 : 64 * FN - std::countl_zero(FL[FN - 1]); }

  friend int Compare(const TBig& A, const TBig& B) {
    if (A.FN != B.FN) return A.FN < B.FN ? -1 : 1;
    for (int i = A.FN - 1; i >= 0; --i)
      if (A.FL[i] != B.FL[i]) return A.FL[i] < B.FL[i] ? -1 : 1;
    return 0;
  }

 private:
  static constexpr int kLimbs = 64;
  uint64_t FL[kLimbs] = {};
  int FN;
};

// A * 2^EA against B * 2^EB.
int CompareScaled(TBig A, int64_t EA, TBig B, int64_t EB) {
  const int64_t la = A.BitLength() + EA, lb = B.BitLength() + EB;
  if (la != lb) return la < lb ? -1 : 1;
  // Equal lengths: the shifted one ends no longer than the other.
  if (EA > EB) A.ShiftLeft(EA - EB);
  if (EB > EA) B.ShiftLeft(EB - EA);
  return Compare(A, B);
}

constexpr int64_t kExactDigits = 800;

// The exact decision: Start is within a few units of the result.
uint64_t ExactConversion(std::string_view Digits, int64_t E10, uint64_t Start) {
  // D * 10^qd is the number cut after 800 significant digits, D * 10 + 1 stands for a longer one.
  TBig d;
  int64_t n = 0;
  bool sticky = false;
  uint64_t chunk = 0;
  int chunkLen = 0;
  for (const char c : Digits) {
    const auto v = static_cast<unsigned>(c - '0');
    if (v > 9 || (n == 0 && v == 0)) continue;
    if (++n > kExactDigits) {
      sticky |= v != 0;
      continue;
    }
    chunk = chunk * 10 + v;
    if (++chunkLen == 18) {
      d.MulAdd(kPow10Small[18], chunk);
      chunk = 0;
      chunkLen = 0;
    }
  }
  d.MulAdd(kPow10Small[chunkLen], chunk);
  int64_t qd = E10 + std::min<int64_t>(n, 19) - std::min(n, kExactDigits);
  if (sticky) {
    d.MulAdd(10, 1);
    --qd;
  }
  // The number is V = D 5^qd 2^qd; a halfway point is (2 m + 1) 2^(e - 1). With qd < 0 both
  // sides are multiplied by 5^-qd.
  TBig left = d, five(1);
  if (qd >= 0) {
    left.MulPow5(qd);
  } else {
    five.MulPow5(-qd);
  }
  // Sign of V - (the halfway point above the double with these bits).
  auto vsHalfwayAbove = [&](uint64_t Bits) {
    const uint64_t field = Bits >> 52, frac = Bits & ((uint64_t{1} << 52) - 1);
    const uint64_t m = field == 0 ? frac : frac | (uint64_t{1} << 52);
    const int64_t e = field == 0 ? -1074 : static_cast<int64_t>(field) - 1075;
    TBig right = five;
    right.MulAdd(2 * m + 1, 0);
    return CompareScaled(left, qd, right, e - 1);
  };
  uint64_t bits = std::min(Start, kInfBits);
  for (;;) {
    if (bits > 0) {
      const int c = vsHalfwayAbove(bits - 1);
      if (c < 0) {
        --bits;
        continue;
      }
      if (c == 0) return (bits - 1) % 2 == 0 ? bits - 1 : bits;
    }
    if (bits < kInfBits) {
      const int c = vsHalfwayAbove(bits);
      if (c > 0) {
        ++bits;
        continue;
      }
      if (c == 0) return bits % 2 == 0 ? bits : bits + 1;
    }
    return bits;
  }
}

}  // namespace

double DecimalToDoubleSlowPath(uint64_t W, int64_t E10, bool Truncated, std::string_view Digits) {
  if (W == 0) return 0.0;
  // Beyond these the number is at least 1e309, or below 10^19 * 10^-343, under half the
  // smallest subnormal.
  if (E10 > kPow5Last) return std::numeric_limits<double>::infinity();
  if (E10 < kPow5First) return 0.0;
  const TEstimate low = Estimate(W, E10);
  if (low.Decided) {
    if (!Truncated) return FromBits(low.Bits);
    // The number lies in [W, W + 1) * 10^E10; rounding is monotonic.
    const TEstimate high = Estimate(W + 1, E10);
    if (high.Decided && high.Bits == low.Bits) return FromBits(low.Bits);
  }
  return FromBits(ExactConversion(Digits, E10, low.Bits));
}

}  // namespace qel
