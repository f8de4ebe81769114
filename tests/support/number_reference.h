// The run-time layer's text-to-float conversion in its straightforward form (the number read
// first, then converted by the standard library): the model its one-pass form is compared
// with, and texts to compare them on.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace qeltest {

inline void ReferenceVal(std::string_view S, double& Value, int& Code) {
  const size_t n = S.size();
  size_t i = 0;
  while (i < n && S[i] == ' ') ++i;
  const size_t start = i;
  if (i < n && (S[i] == '+' || S[i] == '-')) ++i;
  size_t nd = 0;
  while (i < n && S[i] >= '0' && S[i] <= '9') ++i, ++nd;
  if (i < n && S[i] == '.') {
    ++i;
    while (i < n && S[i] >= '0' && S[i] <= '9') ++i, ++nd;
  }
  size_t endNum = i;  // end of the part that forms a number without exponent
  size_t errAt = 0;   // 0-based position of the first unfit character, npos when none
  bool bad = nd == 0;
  if (bad) {
    errAt = i;
  } else if (i < n && (S[i] == 'e' || S[i] == 'E')) {
    size_t j = i + 1;
    if (j < n && (S[j] == '+' || S[j] == '-')) ++j;
    size_t ed = 0;
    while (j < n && S[j] >= '0' && S[j] <= '9') ++j, ++ed;
    if (ed == 0) {
      bad = true;
      errAt = j;
    } else {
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
    // std::from_chars takes no leading '+'.
    size_t from = start;
    bool neg = false;
    if (S[from] == '+' || S[from] == '-') {
      neg = S[from] == '-';
      ++from;
    }
    const char* b = S.data() + from;
    const char* e = S.data() + endNum;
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
    Value = neg ? -v : v;
  }
  Code = bad ? static_cast<int>(errAt) + 1 : 0;
}

// Texts that reach every state and both conversions: random strings over the characters the
// scanners look at, digit runs of every length, and printed doubles.
inline std::string RandomNumberText(uint64_t& X) {
  auto next = [&X] {
    X ^= X << 13, X ^= X >> 7, X ^= X << 17;
    return X;
  };
  static constexpr char kChars[] = "0123456789012345678900000.,+-eE x";
  std::string s;
  switch (next() % 4) {
    case 0: {
      const size_t len = next() % 16;
      for (size_t i = 0; i < len; ++i) s += kChars[next() % (sizeof kChars - 1)];
      break;
    }
    case 1: {
      if (next() % 2) s += '-';
      const size_t len = next() % 30 + 1;
      for (size_t i = 0; i < len; ++i) s += static_cast<char>('0' + next() % 10);
      if (next() % 2) s.insert(next() % (s.size() + 1), 1, '.');
      if (next() % 2) s += "e" + std::to_string(static_cast<int>(next() % 80) - 40);
      break;
    }
    default: {
      double v;
      uint64_t bits = next();
      std::memcpy(&v, &bits, 8);
      if (!std::isfinite(v) || next() % 2) v = (static_cast<double>(next() % 2000000) - 1e6) / 997.0;
      char buf[64];
      static constexpr const char* kFormats[] = {"%.17g", "%.9g", "%.6e", "%g", "%.3f", "%.0f", "%.25e"};
      std::snprintf(buf, sizeof buf, kFormats[next() % 7], v);
      s = buf;
      break;
    }
  }
  return s;
}

// Texts where a conversion that is not exact goes wrong, each written with a '.' as the point:
// printed doubles of every exponent (subnormals too) with 1 to 25 significant digits;
// the exact halfway points between neighbouring doubles (up to 767 significant digits), the
// same a hair above (a 1 after 900 digits) and below (cut after 17 to 40 digits); mantissas
// of 19 to 60 random digits with exponents up to +-400; and the edges of the range.
inline std::vector<std::string> HardNumberTexts(int Count) {
  std::vector<std::string> texts;
  uint64_t x = 0x243F6A8885A308D3ull;
  auto next = [&x] {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    return x;
  };
  auto printed = [](const char* Format, int Precision, auto Value) {
    char buf[1300];
    const int n = std::snprintf(buf, sizeof buf, Format, Precision, Value);
    return std::string(buf, static_cast<size_t>(n));
  };
  for (int k = 0; k < Count; ++k) {
    // A double of any exponent, a quarter of them subnormal.
    uint64_t bits = next() >> 1;
    if (k % 4 == 0) bits >>= 12 + next() % 52;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (!std::isfinite(d)) continue;
    texts.push_back(printed("%.*g", 17, d));
    texts.push_back(printed("%.*e", static_cast<int>(next() % 25), d));
    // Halfway to the next double: exact in long double, whose digits printf writes exactly.
    const double up = std::nextafter(d, HUGE_VAL);
    if (k % 3 == 0 && std::isfinite(up)) {
      const std::string full = printed("%.*Le", 1100, (static_cast<long double>(d) + up) / 2);
      const size_t e = full.find('e');
      std::string mantissa = full.substr(0, e);
      mantissa.erase(mantissa.find_last_not_of('0') + 1);
      const std::string exponent = full.substr(e);
      texts.push_back(mantissa + exponent);
      texts.push_back(mantissa + std::string(900, '0') + "1" + exponent);
      const size_t cut = 18 + next() % 24;  // 17 to 40 digits after the first
      if (cut < mantissa.size()) texts.push_back(mantissa.substr(0, cut) + exponent);
    }
    // Long mantissas.
    std::string digits;
    const size_t len = 19 + next() % 42;
    for (size_t i = 0; i < len; ++i) digits += static_cast<char>('0' + next() % 10);
    digits.insert(next() % len, 1, '.');
    texts.push_back(digits + "e" + std::to_string(static_cast<int>(next() % 801) - 400));
  }
  // The edges: half the smallest subnormal and around it, the largest double and the bound
  // where numbers overflow, 2^53 + 1 and its neighbours, far exponents.
  const long double overflowBound = 0x1.fffffffffffff8p+1023L;
  for (const std::string& t : {printed("%.*Le", 1100, 0x1p-1075L),
                               std::string("2.4703282292062327e-324"),
                               std::string("2.4703282292062328e-324"),
                               std::string("4.9406564584124654e-324"),
                               std::string("2.2250738585072011e-308"),
                               std::string("2.2250738585072014e-308"),
                               std::string("1.7976931348623157e308"),
                               std::string("1.7976931348623158e308"),
                               std::string("1.7976931348623159e308"),
                               printed("%.*Le", 400, overflowBound),
                               printed("%.*Le", 20, overflowBound),
                               std::string("9007199254740993"),
                               std::string("9007199254740993.0000000000000000000000001"),
                               std::string("9007199254740992.99999999999999999999"),
                               std::string("1e23"),
                               std::string("1e-400"),
                               std::string("1e400"),
                               "1" + std::string(400, '0') + "e-400",
                               "0." + std::string(400, '0') + "1e400",
                               std::string("123456789012345678901234567890e-30")})
    texts.push_back(t);
  return texts;
}

}  // namespace qeltest
