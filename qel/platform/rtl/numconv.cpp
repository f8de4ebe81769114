#include "qel/platform/rtl/numconv.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstring>

#include "qel/platform/rtl/chars.h"
#include "qel/platform/rtl/simd.h"

namespace qel {

namespace {

constexpr double kTwo63 = 9223372036854775808.0;
constexpr int kMaxWidth = 4096;     // widest text a conversion pads to
constexpr int kMaxDecimals = 1100;  // enough for every digit of a double
constexpr int64_t kMaxExponent = 1000000000000000;

double RoundHalfEven(double X) {
  const double t = std::trunc(X);
  const double diff = std::fabs(X - t);
  if (diff < 0.5) return t;
  if (diff > 0.5) return t + (X < 0 ? -1.0 : 1.0);
  return std::fmod(t, 2.0) == 0.0 ? t : t + (X < 0 ? -1.0 : 1.0);
}

int64_t SaturateToInt64(double R) {
  if (std::isnan(R)) return 0;
  if (R >= kTwo63) return INT64_MAX;
  if (R < -kTwo63) return INT64_MIN;
  return static_cast<int64_t>(R);
}

int32_t Clamp32(int64_t V) { return static_cast<int32_t>(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX)); }

std::string PadLeft(std::string s, int Width) {
  Width = std::min(Width, kMaxWidth);
  if (static_cast<int>(s.size()) < Width) s.insert(0, static_cast<size_t>(Width) - s.size(), ' ');
  return s;
}

std::string NonFinite(double X, int Width) { return PadLeft(std::isnan(X) ? "Nan" : (X < 0 ? "-Inf" : "+Inf"), Width); }

// Adds one unit in the last digit of a digit string (digits and at most one '.').
// Returns true when the carry runs out of the leftmost digit.
bool IncrementDigits(std::string& s) {
  for (size_t i = s.size(); i-- > 0;) {
    if (s[i] == '.') continue;
    if (s[i] == '9') {
      s[i] = '0';
    } else {
      ++s[i];
      return false;
    }
  }
  return true;
}

std::string FormatBuf(const char* fmt, int prec, double v) {
  char buf[160];
  const int n = std::snprintf(buf, sizeof buf, fmt, prec, v);
  if (n < static_cast<int>(sizeof buf)) return std::string(buf, static_cast<size_t>(n));
  std::string s(static_cast<size_t>(n), '\0');
  std::snprintf(s.data(), s.size() + 1, fmt, prec, v);
  return s;
}

// |X| with Decimals fraction digits, exact ties away from zero.
std::string FixedDigits(double Y, int Decimals) {
  // A tie needs an exact binary fraction of at most Decimals + 1 decimal digits.
  const double z = std::ldexp(Y, Decimals + 1);
  if (std::isfinite(z) && z == std::floor(z)) {
    std::string t = FormatBuf("%.*f", Decimals + 1, Y);  // exact
    if (t.back() == '5') {
      t.pop_back();
      if (Decimals == 0) t.pop_back();  // the '.'
      if (IncrementDigits(t)) t.insert(0, 1, '1');
      return t;
    }
  }
  return FormatBuf("%.*f", Decimals, Y);
}

}  // namespace

namespace {

void RoundIntPortable(const double* s, int32_t* d, size_t n) {
  for (size_t i = 0; i < n; ++i) d[i] = RoundInt(s[i]);
}

#if QEL_CPU_X86
// NaN becomes 0 and the rest is clamped to the 32-bit range before the conversion: in the
// default rounding mode exactly what RoundInt gives, the slow path's saturation included.
constexpr double kLowest = -2147483648.0, kHighest = 2147483647.0;

void RoundIntSse2(const double* s, int32_t* d, size_t n) {
  const __m128d lo = _mm_set1_pd(kLowest), hi = _mm_set1_pd(kHighest);
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128d a = _mm_loadu_pd(s + i), b = _mm_loadu_pd(s + i + 2);
    a = _mm_min_pd(_mm_max_pd(_mm_and_pd(a, _mm_cmpord_pd(a, a)), lo), hi);
    b = _mm_min_pd(_mm_max_pd(_mm_and_pd(b, _mm_cmpord_pd(b, b)), lo), hi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_unpacklo_epi64(_mm_cvtpd_epi32(a), _mm_cvtpd_epi32(b)));
  }
  RoundIntPortable(s + i, d + i, n - i);
}

QEL_TARGET_V3 void RoundIntAvx2(const double* s, int32_t* d, size_t n) {
  const __m256d lo = _mm256_set1_pd(kLowest), hi = _mm256_set1_pd(kHighest);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256d a = _mm256_loadu_pd(s + i), b = _mm256_loadu_pd(s + i + 4);
    a = _mm256_min_pd(_mm256_max_pd(_mm256_and_pd(a, _mm256_cmp_pd(a, a, _CMP_ORD_Q)), lo), hi);
    b = _mm256_min_pd(_mm256_max_pd(_mm256_and_pd(b, _mm256_cmp_pd(b, b, _CMP_ORD_Q)), lo), hi);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                        _mm256_set_m128i(_mm256_cvtpd_epi32(b), _mm256_cvtpd_epi32(a)));
  }
  RoundIntPortable(s + i, d + i, n - i);
}

QEL_TARGET_V4 void RoundIntAvx512(const double* s, int32_t* d, size_t n) {
  const __m512d lo = _mm512_set1_pd(kLowest), hi = _mm512_set1_pd(kHighest);
  for (size_t i = 0; i < n; i += 8) {
    // The last group through masks, which touch nothing beyond the arrays.
    const __mmask8 m = n - i >= 8 ? __mmask8(0xFF) : static_cast<__mmask8>((1u << (n - i)) - 1);
    __m512d x = _mm512_maskz_loadu_pd(m, s + i);
    x = _mm512_maskz_mov_pd(_mm512_cmp_pd_mask(x, x, _CMP_ORD_Q), x);
    x = _mm512_min_pd(_mm512_max_pd(x, lo), hi);
    _mm256_mask_storeu_epi32(d + i, m, _mm512_cvtpd_epi32(x));
  }
}
#endif

constexpr TCpuPath<void(const double*, int32_t*, size_t)> kRoundIntPaths[] = {
#if QEL_CPU_X86
    {kCpuV4, &RoundIntAvx512},
    {kCpuV3, &RoundIntAvx2},
    {kCpuBaseline, &RoundIntSse2},
#else
    {kCpuBaseline, &RoundIntPortable},
#endif
};

}  // namespace

void RoundIntArray(const double* Src, int32_t* Dest, size_t N) { SelectCpuPath(kRoundIntPaths)(Src, Dest, N); }

int64_t RoundSlowPath(double X) { return SaturateToInt64(std::isnan(X) ? X : RoundHalfEven(X)); }
int32_t RoundIntSlowPath(double X) { return Clamp32(RoundSlowPath(X)); }
int64_t Ceil64(double X) { return SaturateToInt64(std::ceil(X)); }
int64_t Floor64(double X) { return SaturateToInt64(std::floor(X)); }

std::string StrFixed(double X, int Width, int Decimals) {
  if (Decimals < 0) return StrExp(X, Width);
  if (!std::isfinite(X)) return NonFinite(X, Width);
  Decimals = std::min(Decimals, kMaxDecimals);
  std::string s = FixedDigits(std::fabs(X), Decimals);
  if (X < 0) s.insert(0, 1, '-');
  return PadLeft(std::move(s), Width);
}

std::string StrExp(double X, int Width) {
  if (!std::isfinite(X)) return NonFinite(X, Width);
  // Width - 9 without overflow for widths near the smallest integer.
  const int digits = Width < 10 ? 1 : std::min(Width - 9, 16);
  const double y = std::fabs(X);
  std::string m;  // mantissa "d.ddd" then 'e' and exponent
  std::string t = FormatBuf("%.*e", digits + 1, y);
  const size_t e1 = t.find('e');
  bool tie = false;
  if (t[e1 - 1] == '5') {
    // Check exactness: every later digit of the full expansion must be zero.
    const std::string full = FormatBuf("%.*e", 780, y);
    const size_t ef = full.find('e');
    tie = full.compare(0, e1, t, 0, e1) == 0 &&
          std::all_of(full.begin() + static_cast<std::ptrdiff_t>(e1), full.begin() + static_cast<std::ptrdiff_t>(ef),
                      [](char c) { return c == '0'; });
  }
  int exp10 = 0;
  if (tie) {
    m = t.substr(0, e1 - 1);
    exp10 = std::atoi(t.c_str() + e1 + 1);
    if (IncrementDigits(m)) {  // 9.99..5 -> 10.00: renormalise
      m = "1." + std::string(static_cast<size_t>(digits), '0');
      ++exp10;
    }
  } else {
    t = FormatBuf("%.*e", digits, y);
    const size_t e = t.find('e');
    m = t.substr(0, e);
    exp10 = std::atoi(t.c_str() + e + 1);
  }
  char ebuf[16];
  std::snprintf(ebuf, sizeof ebuf, "E%c%04d", exp10 < 0 ? '-' : '+', std::abs(exp10));
  std::string s;
  s.reserve(static_cast<size_t>(digits) + 9);
  s += X < 0 ? '-' : ' ';
  s += m;
  s += ebuf;
  return PadLeft(std::move(s), Width);
}

std::string StrInt(int64_t V, int Width) { return PadLeft(std::to_string(V), Width); }

// One pass over the text; the digits go straight into the conversion.
void Val(std::string_view S, double& Value, int& Code) {
  const char* const first = S.data();
  const char* const end = first + S.size();
  const char* p = first;
  while (p < end && *p == ' ') ++p;
  const bool neg = p < end && *p == '-';
  p += p < end && (*p == '+' || *p == '-');
  const char* const mantissa = p;
  TDecimalMantissa digits;
  p = digits.Read(p, end);
  int64_t nd = p - mantissa;
  int64_t fraction = 0;
  if (p < end && *p == '.') {
    const char* const f = ++p;
    p = digits.Read(p, end);
    fraction = p - f;
    nd += fraction;
  }
  const char* const mantissaEnd = p;
  const char* errAt = nullptr;  // the first unfit character
  int64_t exp10 = 0;
  if (nd == 0) {
    errAt = p;
  } else if (p < end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    bool negExp = false;
    if (q < end && (*q == '+' || *q == '-')) negExp = *q++ == '-';
    const char* const e = q;
    // Saturates far beyond any exponent that leaves a finite non-zero value.
    for (; q < end && ascii::IsDigit(*q); ++q) exp10 = std::min<int64_t>(exp10 * 10 + (*q - '0'), kMaxExponent);
    if (q == e) {
      errAt = q;
      exp10 = 0;
    } else {
      if (negExp) exp10 = -exp10;
      p = q;
    }
  }
  if (errAt == nullptr && p < end) errAt = p;
  Value = 0.0;
  if (nd > 0) {
    Value = DecimalToDouble(neg, digits.W, exp10 - fraction + digits.Dropped, digits.Truncated,
                            std::string_view(mantissa, static_cast<size_t>(mantissaEnd - mantissa)));
  }
  Code = errAt == nullptr ? 0 : static_cast<int>(errAt - first) + 1;
}

}  // namespace qel
