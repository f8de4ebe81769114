#include "qel/platform/rtl/numconv.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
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

namespace {

// Accumulates decimal digits: the first 19 significant ones exactly, the rest only noted.
struct TDigits {
  uint64_t W = 0;
  int Significant = 0;
  bool Lost = false;
  void Add(int d) {
    if (W == 0 && d == 0) return;  // leading zeros
    if (Significant == 19) {
      Lost = true;
      return;
    }
    W = W * 10 + static_cast<uint64_t>(d);
    ++Significant;
  }
};

// The full conversion of S[From .. End) (an optional sign, digits with a point, an exponent).
double ConvertNumber(std::string_view S, size_t From, size_t End) {
  bool neg = false;
  if (S[From] == '+' || S[From] == '-') {
    neg = S[From] == '-';
    ++From;
  }
  // std::from_chars takes no leading '+'.
  const char* b = S.data() + From;
  const char* e = S.data() + End;
  double v = 0.0;
  auto [p, ec] = std::from_chars(b, e, v, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Out of range: decide by the decimal magnitude whether it overflowed or underflowed.
    // The exponent is read within the text: S need not be NUL-terminated.
    long exp10 = 0;
    const char* q = std::find_if(b, e, [](char c) { return c == 'e' || c == 'E'; });
    if (q != e) {
      const char* d = q + 1;
      const bool negExp = d != e && *d == '-';
      if (d != e && (*d == '+' || *d == '-')) ++d;
      for (; d != e; ++d) exp10 = std::min(exp10 * 10 + (*d - '0'), 1000000000000000L);
      if (negExp) exp10 = -exp10;
    }
    const char* firstNz = std::find_if(b, q, [](char c) { return c >= '1' && c <= '9'; });
    const char* dot = std::find(b, q, '.');
    long lead = (firstNz < dot) ? static_cast<long>(dot - firstNz) : -static_cast<long>(firstNz - dot - 1);
    v = (lead + exp10 > 0) ? HUGE_VAL : 0.0;
  }
  (void)p;
  return neg ? -v : v;
}

}  // namespace

// One pass over the text; numbers of at most 19 significant digits with a small exponent (the
// usual ones) are converted on the way, the rest by the full conversion.
void Val(std::string_view S, double& Value, int& Code) {
  const size_t n = S.size();
  size_t i = 0;
  while (i < n && S[i] == ' ') ++i;
  const size_t start = i;
  bool neg = false;
  if (i < n && (S[i] == '+' || S[i] == '-')) {
    neg = S[i] == '-';
    ++i;
  }
  TDigits digits;
  size_t nd = 0;
  int64_t fraction = 0;
  for (; i < n && ascii::IsDigit(S[i]); ++i, ++nd) digits.Add(S[i] - '0');
  if (i < n && S[i] == '.') {
    ++i;
    for (; i < n && ascii::IsDigit(S[i]); ++i, ++nd, ++fraction) digits.Add(S[i] - '0');
  }
  size_t endNum = i;  // end of the part that forms a number
  size_t errAt = 0;   // 0-based position of the first unfit character
  bool bad = nd == 0;
  int64_t exp10 = 0;
  if (bad) {
    errAt = i;
  } else if (i < n && (S[i] == 'e' || S[i] == 'E')) {
    size_t j = i + 1;
    bool negExp = false;
    if (j < n && (S[j] == '+' || S[j] == '-')) negExp = S[j++] == '-';
    size_t ed = 0;
    for (; j < n && ascii::IsDigit(S[j]); ++j, ++ed) exp10 = std::min<int64_t>(exp10 * 10 + (S[j] - '0'), 100000);
    if (ed == 0) {
      bad = true;
      errAt = j;
      exp10 = 0;
    } else {
      if (negExp) exp10 = -exp10;
      endNum = j;
      i = j;
    }
  }
  if (!bad && i < n) {
    bad = true;
    errAt = i;
  }
  Value = 0.0;
  if (nd > 0) {
    double v;
    if (!digits.Lost && ExactDecimalToDouble(digits.W, exp10 - fraction, v)) {
      Value = neg ? -v : v;
    } else {
      Value = ConvertNumber(S, start, endNum);
    }
  }
  Code = bad ? static_cast<int>(errAt) + 1 : 0;
}

}  // namespace qel
