#include "qel/base/Qel_qelbase/scanners.h"

#include <algorithm>
#include <cstdint>

#include "qel/platform/rtl/chars.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

constexpr double kMaxDouble = 1.7e308;  // the scanners' clamp bound
constexpr int kMaxExponentText = 4200;

bool InText(std::string_view Text, int Pos) { return Pos >= 1 && static_cast<size_t>(Pos) <= Text.size(); }

char At(std::string_view Text, int Pos) { return Text[static_cast<size_t>(Pos - 1)]; }

// Blanks before the number; the last character is never skipped.
void SkipBlanks(std::string_view Text, int& Pos) {
  while (Pos >= 1 && static_cast<size_t>(Pos) < Text.size() && At(Text, Pos) == ' ') ++Pos;
}

}  // namespace

int32_t ScanDecimalInString(std::string_view Text, int& Pos) {
  if (Text.empty() || Pos < 1) return 0;
  SkipBlanks(Text, Pos);
  if (!InText(Text, Pos)) return 0;  // never read past the end
  bool neg = false;
  if (At(Text, Pos) == '-') {
    neg = true;
    ++Pos;
  } else if (At(Text, Pos) == '+') {
    ++Pos;
  }
  uint32_t value = 0;
  while (InText(Text, Pos)) {
    const char c = At(Text, Pos);
    if (!ascii::IsDigit(c)) break;
    value = value * 10u + static_cast<uint32_t>(c - '0');
    ++Pos;
  }
  const auto v = static_cast<int32_t>(value);
  return neg ? WrapNeg(v) : v;
}

int32_t ScanHexInString(std::string_view Text, int& Pos) {
  if (Pos < 1) return 0;
  SkipBlanks(Text, Pos);
  uint32_t result = 0;
  while (InText(Text, Pos)) {
    const char c = At(Text, Pos);
    ++Pos;
    if (c == '$' && Pos - 1 == 1) continue;
    const int digit = ascii::HexDigitValue(c);
    if (digit < 0) {
      --Pos;
      break;
    }
    result = result * 16u + static_cast<uint32_t>(digit);
  }
  return static_cast<int32_t>(result);
}

// The float scanner's states are places in this code: 1 the blanks, 2 after the sign, 3 and 5
// the digits, 4 after the separator, 6 after "E", 7 after the exponent's sign, 8 its digits.
// The number ends on the character at p (state 9); the digits go straight into the conversion,
// so the number is read once, whatever its length.
double ScanFloatInString(std::string_view Text, bool AllowExp, TDecPSep DecPSep, int& Pos) {
  // Outside the text the first character already fails: 0 with Pos unchanged (and no
  // stepping of a Pos near INT_MAX).
  if (!InText(Text, Pos)) return 0.0;
  const char* const t = Text.data();
  const char* const end = t + Text.size();
  const char* p = t + (Pos - 1);
  // The separators as character codes, 256 for none.
  const int sepA = DecPSep == dsDot || DecPSep == dsBoth ? '.' : 256;
  const int sepB = DecPSep == dsComma || DecPSep == dsBoth ? ',' : 256;
  // Past the end reads as a character that no rule accepts.
  auto at = [end](const char* q) { return q < end ? *q : '\x01'; };
  auto isSep = [sepA, sepB](char c) { return c == sepA || c == sepB; };
  auto isSign = [](char c) { return c == '+' || c == '-'; };
  auto isE = [](char c) { return c == 'E' || c == 'e'; };
  auto fail = [&Pos, t](const char* q) {
    Pos = static_cast<int>(q - t) + 1;
    return 0.0;
  };

  while (p < end && *p == ' ') ++p;  // state 1
  char c = at(p);
  const bool neg = c == '-';
  p += isSign(c);  // state 2
  c = at(p);
  if (!ascii::IsDigit(c) && !isSep(c)) return fail(p);
  const char* const mantissa = p;
  TDecimalMantissa digits;
  p = digits.Read(p, end);  // state 3
  int64_t nd = p - mantissa;
  int64_t fraction = 0;
  c = at(p);
  if (isSep(c)) {
    const char* const f = ++p;  // state 4
    p = digits.Read(p, end);    // state 5
    fraction = p - f;
    nd += fraction;
    c = at(p);
    if (isSep(c)) return fail(p);
  }
  const char* const mantissaEnd = p;
  int exp10 = 0;
  bool exponentPart = false;
  if (isE(c) && AllowExp) {
    exponentPart = true;
    c = at(++p);  // state 6
    const bool negExp = c == '-';
    if (isSign(c)) {
      c = at(++p);  // state 7
      if (isSign(c)) return fail(p);
    }
    if (isSep(c) || c == ' ' || isE(c)) return fail(p);
    // State 8. Digits that would take the exponent beyond the limit are dropped, so it keeps
    // its leading digits within it.
    while (ascii::IsDigit(c)) {
      const int e = exp10 * 10 + (c - '0');
      c = at(++p);
      if (e > kMaxExponentText) {
        while (ascii::IsDigit(at(p))) ++p;
        break;
      }
      exp10 = e;
    }
    exp10 = negExp ? -exp10 : exp10;
  }
  Pos = static_cast<int>(p - t) + 1;
  // Without a digit the number is "." (read as ".0") or has nothing before its exponent,
  // which the conversion reads as 0 without a sign.
  if (nd == 0) return exponentPart || !neg ? 0.0 : -0.0;
  const double value = DecimalToDouble(neg, digits.W, exp10 - fraction + digits.Dropped, digits.Truncated,
                                       std::string_view(mantissa, static_cast<size_t>(mantissaEnd - mantissa)));
  return std::clamp(value, -kMaxDouble, kMaxDouble);
}

std::string FormatHexDigits(uint32_t Value, uint8_t NDigits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const int n = std::clamp<int>(NDigits, 1, 16);
  std::string s(static_cast<size_t>(n), '0');
  for (int i = 0; i < n && i < 8; ++i) s[static_cast<size_t>(n - 1 - i)] = kHex[(Value >> (4 * i)) & 0xF];
  return s;
}

std::string ZeroPaddedIntStr(int32_t Value, uint8_t NDigits) {
  const bool neg = Value < 0;
  uint32_t v = neg ? 0u - static_cast<uint32_t>(Value) : static_cast<uint32_t>(Value);
  const int n = NDigits == 0 ? 1 : NDigits;
  std::string s(static_cast<size_t>(n), '0');
  for (int i = n - 1; i >= 0 && v != 0; --i, v /= 10) s[static_cast<size_t>(i)] = static_cast<char>('0' + v % 10);
  return neg ? "-" + s : s;
}

}  // namespace qel
