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
// The number ends on the character at i (state 9); the digits go straight into the conversion,
// so the number is read once, whatever its length.
double ScanFloatInString(std::string_view Text, bool AllowExp, TDecPSep DecPSep, int& Pos) {
  // Outside the text the first character already fails: 0 with Pos unchanged (and no
  // stepping of a Pos near INT_MAX).
  if (!InText(Text, Pos)) return 0.0;
  const char* t = Text.data();
  const size_t n = Text.size();
  size_t i = static_cast<size_t>(Pos - 1);
  const bool dot = DecPSep == dsDot || DecPSep == dsBoth;
  const bool comma = DecPSep == dsComma || DecPSep == dsBoth;
  // Past the end reads as a character that no rule accepts.
  auto at = [t, n](size_t k) { return k < n ? t[k] : '\x01'; };
  auto isSep = [dot, comma](char c) { return (c == '.' && dot) || (c == ',' && comma); };
  auto isE = [](char c) { return c == 'E' || c == 'e'; };
  auto isSign = [](char c) { return c == '+' || c == '-'; };
  auto fail = [&Pos](size_t k) {
    Pos = static_cast<int>(k + 1);
    return 0.0;
  };

  while (i < n && t[i] == ' ') ++i;  // state 1
  const bool neg = at(i) == '-';
  if (isSign(at(i))) {
    ++i;  // state 2: a digit or a separator must follow
    if (!ascii::IsDigit(at(i)) && !isSep(at(i))) return fail(i);
  } else if (!ascii::IsDigit(at(i)) && !isSep(at(i))) {
    return fail(i);
  }
  const size_t mantissa = i;
  TDecimalMantissa digits;
  i = static_cast<size_t>(digits.Read(t + i, t + n) - t);  // state 3
  size_t nd = i - mantissa;
  int64_t fraction = 0;
  char c = at(i);
  if (isSep(c)) {
    ++i;  // state 4
    if (isSep(at(i))) return fail(i);
    const size_t f = i;
    i = static_cast<size_t>(digits.Read(t + i, t + n) - t);  // state 5
    fraction = static_cast<int64_t>(i - f);
    nd += i - f;
    if (isSep(at(i))) return fail(i);
    c = at(i);
  }
  const size_t mantissaEnd = i;
  int64_t exp10 = 0;
  bool exponentPart = false;
  if (isE(c) && AllowExp) {
    exponentPart = true;
    ++i;  // state 6
    c = at(i);
    if (isSep(c) || c == ' ' || isE(c)) return fail(i);
    bool negExp = false;
    if (isSign(c)) {
      negExp = c == '-';
      ++i;  // state 7
      c = at(i);
      if (isSep(c) || isSign(c) || c == ' ' || isE(c)) return fail(i);
    }
    // State 8. Digits that would take the exponent beyond the limit are dropped, so it keeps
    // its leading digits within it.
    bool cut = false;
    for (; ascii::IsDigit(at(i)); ++i) {
      const int64_t e = exp10 * 10 + (t[i] - '0');
      cut |= e > kMaxExponentText;
      if (!cut) exp10 = e;
    }
    if (negExp) exp10 = -exp10;
  }
  Pos = static_cast<int>(i + 1);
  // Without a digit the number is "." (read as ".0") or has nothing before its exponent,
  // which the conversion reads as 0 without a sign.
  if (nd == 0) return exponentPart || !neg ? 0.0 : -0.0;
  const double value =
      DecimalToDouble(digits.W, exp10 - fraction + digits.Dropped, digits.Truncated,
                      std::string_view(t + mantissa, mantissaEnd - mantissa));
  return std::clamp(neg ? -value : value, -kMaxDouble, kMaxDouble);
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
