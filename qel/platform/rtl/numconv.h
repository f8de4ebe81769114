// Real-to-integer conversions, wrapping 32/64-bit integer arithmetic and the fixed and
// exponent number texts of the run-time layer.
#pragma once

#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "qel/platform/qelrtl_export.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qel {

// Real to integer. Rounding takes an exact half to the even neighbour. Every conversion is
// defined for all inputs: NaN gives 0, values beyond the target range saturate at its bounds.
// Out-of-line parts of Round and RoundInt for NaN, infinities and values beyond the fast
// range; call Round and RoundInt instead.
QELRTL_EXPORT int64_t RoundSlowPath(double X);
QELRTL_EXPORT int32_t RoundIntSlowPath(double X);

// Inline fast paths for the common in-range case (hot in array conversions). Within the range
// the conversion is exact; the processor's conversion (like nearbyint) rounds halves to even in
// the default rounding mode, which the libraries assume throughout.
inline int64_t Round(double X) {
  if (X > -4503599627370496.0 && X < 4503599627370496.0) {
#if defined(__SSE2__)
    return _mm_cvtsd_si64(_mm_set_sd(X));
#else
    return static_cast<int64_t>(std::nearbyint(X));
#endif
  }
  return RoundSlowPath(X);
}
inline int64_t Trunc(double X) {
  if (X > -9223372036854775808.0 && X < 9223372036854775808.0) return static_cast<int64_t>(X);
  return std::isnan(X) ? 0 : (X < 0 ? INT64_MIN : INT64_MAX);
}
inline int32_t RoundInt(double X) {
#if defined(__SSE2__)
  // Without a branch: NaN to 0, then clamped to the 32-bit range, whose ends convert exactly,
  // so values beyond saturate as the slow path has them.
  const __m128d x = _mm_set_sd(X);
  const __m128d y =
      _mm_min_sd(_mm_max_sd(_mm_and_pd(x, _mm_cmpord_sd(x, x)), _mm_set_sd(-2147483648.0)), _mm_set_sd(2147483647.0));
  return _mm_cvtsd_si32(y);
#else
  if (X > -2147483648.5 && X < 2147483647.5) return static_cast<int32_t>(std::nearbyint(X));
  return RoundIntSlowPath(X);
#endif
}
// RoundInt of N values, on the widest vectors the processor offers (the array conversions).
QELRTL_EXPORT void RoundIntArray(const double* Src, int32_t* Dest, size_t N);
inline int32_t TruncInt(double X) {
  if (X > -2147483649.0 && X < 2147483648.0) return static_cast<int32_t>(X);
  return std::isnan(X) ? 0 : (X < 0 ? INT32_MIN : INT32_MAX);
}
QELRTL_EXPORT int64_t Ceil64(double X);
QELRTL_EXPORT int64_t Floor64(double X);

// Integral and fractional parts (the sign of X is kept by both).
inline double Int(double X) { return std::trunc(X); }
inline double Frac(double X) { return std::isinf(X) ? 0.0 * X : X - std::trunc(X); }

// 32- and 64-bit arithmetic that wraps modulo 2^32 / 2^64 (two's complement), without UB.
inline constexpr int32_t Wrap32(int64_t V) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(V)));
}
inline constexpr int32_t WrapAdd(int32_t A, int32_t B) {
  return static_cast<int32_t>(static_cast<uint32_t>(A) + static_cast<uint32_t>(B));
}
inline constexpr int32_t WrapSub(int32_t A, int32_t B) {
  return static_cast<int32_t>(static_cast<uint32_t>(A) - static_cast<uint32_t>(B));
}
inline constexpr int32_t WrapMul(int32_t A, int32_t B) {
  return static_cast<int32_t>(static_cast<uint32_t>(A) * static_cast<uint32_t>(B));
}
inline constexpr int32_t WrapNeg(int32_t A) { return static_cast<int32_t>(0u - static_cast<uint32_t>(A)); }
inline constexpr int64_t WrapAdd64(int64_t A, int64_t B) {
  return static_cast<int64_t>(static_cast<uint64_t>(A) + static_cast<uint64_t>(B));
}
inline constexpr int64_t WrapSub64(int64_t A, int64_t B) {
  return static_cast<int64_t>(static_cast<uint64_t>(A) - static_cast<uint64_t>(B));
}
inline constexpr int64_t WrapMul64(int64_t A, int64_t B) {
  return static_cast<int64_t>(static_cast<uint64_t>(A) * static_cast<uint64_t>(B));
}
inline constexpr int64_t WrapNeg64(int64_t A) { return static_cast<int64_t>(0u - static_cast<uint64_t>(A)); }
// Absolute value; the smallest value stays itself (as the wrapping negation gives it).
inline constexpr int32_t WrapAbs(int32_t A) { return A < 0 ? WrapNeg(A) : A; }
inline constexpr int64_t WrapAbs64(int64_t A) { return A < 0 ? WrapNeg64(A) : A; }

// Fixed conversion Str(X:Width:Decimals): Decimals digits after a '.', right-aligned to at
// least Width characters, '-' for a negative value. An exact tie in the first dropped digit
// rounds away from zero (decimal text everywhere in the libraries follows this rule).
// A negative Decimals gives the exponent form.
QELRTL_EXPORT std::string StrFixed(double X, int Width, int Decimals);
// Exponent conversion Str(X:Width): sign position (blank or '-'), one digit, '.', the
// mantissa digits the width leaves room for (1 to 16), 'E', sign and four exponent digits.
// Infinities and NaN give "+Inf", "-Inf" and "Nan", right-aligned.
QELRTL_EXPORT std::string StrExp(double X, int Width);
// Integer conversion Str(V:Width).
QELRTL_EXPORT std::string StrInt(int64_t V, int Width);

// Decimal text to the nearest double (ties to even; beyond the range an infinity or 0), the
// conversion under Val and the number scanners. A reader gathers the mantissa's digits with
// TDecimalMantissa and calls DecimalToDouble with the decimal exponent that belongs to W.
struct TDecimalMantissa {
  uint64_t W = 0;          // the first (at most 19) significant digits
  int Significant = 0;     // how many digits W holds
  int64_t Dropped = 0;     // digits after those 19: the exponent grows by one for each
  bool Truncated = false;  // one of the dropped digits is not 0

  // Takes the run of digits from P on (up to End) and returns where it stops. Zeros before the
  // first significant digit are skipped, in the fraction too.
  const char* Read(const char* P, const char* End) {
    if (Significant == 0)
      while (P < End && *P == '0') ++P;
    // Eight digits at a time while they fit.
    if constexpr (std::endian::native == std::endian::little) {
      while (Significant <= 11 && End - P >= 8) {
        uint64_t v;
        std::memcpy(&v, P, 8);
        if (((v & 0xF0F0F0F0F0F0F0F0u) | (((v + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) >> 4)) !=
            0x3333333333333333u)
          break;
        v -= 0x3030303030303030u;
        v = v * 10 + (v >> 8);  // pairs of digits in bytes 0, 2, 4, 6
        v = ((v & 0x000000FF000000FFu) * (100 + (uint64_t{1000000} << 32)) +
             ((v >> 16) & 0x000000FF000000FFu) * (1 + (uint64_t{10000} << 32))) >>
            32;
        W = W * 100000000 + v;
        Significant += 8;
        P += 8;
      }
    }
    const char* const first = P;
    const char* const limit = End - P > 19 - Significant ? P + (19 - Significant) : End;
    for (; P < limit; ++P) {
      const auto d = static_cast<unsigned>(*P - '0');
      if (d > 9) return Significant += static_cast<int>(P - first), P;
      W = W * 10 + d;
    }
    Significant += static_cast<int>(P - first);
    for (; P < End; ++P) {
      const auto d = static_cast<unsigned>(*P - '0');
      if (d > 9) break;
      ++Dropped;
      Truncated |= d != 0;
    }
    return P;
  }
};

// W * 10^E10 for a mantissa that is not Truncated; otherwise the number whose digits Digits
// holds (the whole mantissa text: digits and at most one point, which may be any character),
// of which W * 10^E10 is the cut. Negated when Negative (-0 for zero). The out-of-line part
// handles what one correctly rounded operation cannot.
QELRTL_EXPORT double DecimalToDoubleSlowPath(uint64_t W, int64_t E10, bool Truncated, std::string_view Digits);
inline double DecimalToDouble(bool Negative, uint64_t W, int64_t E10, bool Truncated, std::string_view Digits) {
  // W at most 2^53 and |E10| at most 22: both factors are exact, so one rounding gives it.
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  double v;
  if (!Truncated && W <= (uint64_t{1} << 53) && E10 >= -22 && E10 <= 22) {
    const auto w = static_cast<double>(W);
    v = E10 < 0 ? w / kPow10[-E10] : w * kPow10[E10];
  } else {
    v = DecimalToDoubleSlowPath(W, E10, Truncated, Digits);
  }
  // The sign as a bit: signs of consecutive numbers are a coin toss for a branch.
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  bits |= static_cast<uint64_t>(Negative) << 63;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Text-to-float conversion of the run-time layer: leading blanks skipped, '.' as the point,
// optional sign, digits, fraction, exponent. Code is 0 on success, else the 1-based position
// of the first character that does not fit (Value then holds the number read before it).
// Overflow gives an infinity, underflow 0.
QELRTL_EXPORT void Val(std::string_view S, double& Value, int& Code);

}  // namespace qel
