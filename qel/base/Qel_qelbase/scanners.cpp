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

namespace {

enum CharClass { ccSep, ccSign, ccBlank, ccDigit, ccE, ccOther };

// Transitions of the float scanner; 0 marks "E", which depends on AllowExp (6 or 9).
constexpr int8_t kNext[9][6] = {
    {},                      // unused
    {4, 2, 1, 3, -1, -1},    // 1 start
    {4, -1, -1, 3, -1, -1},  // 2 after sign
    {4, 9, 9, 3, 0, 9},      // 3 integer digits
    {-1, 9, 9, 5, 0, 9},     // 4 after separator
    {-1, 9, 9, 5, 0, 9},     // 5 fraction digits
    {-1, 7, -1, 8, -1, 9},   // 6 after E
    {-1, -1, -1, 8, -1, 9},  // 7 after exponent sign
    {9, 9, 9, 8, 9, 9},      // 8 exponent digits
};

CharClass Classify(char c, TDecPSep sep) {
  if (ascii::IsDigit(c)) return ccDigit;
  switch (c) {
    case '.': return (sep == dsDot || sep == dsBoth) ? ccSep : ccOther;
    case ',': return (sep == dsComma || sep == dsBoth) ? ccSep : ccOther;
    case '+':
    case '-': return ccSign;
    case ' ': return ccBlank;
    case 'E':
    case 'e': return ccE;
    default: return ccOther;
  }
}

// The scan as the state table reads, building the number text for the platform's conversion:
// the path for numbers the direct one does not take.
double ScanFloatByText(std::string_view Text, bool AllowExp, TDecPSep DecPSep, int& Pos) {
  std::string number;
  int64_t exponent = 0;  // saturates above the limit; only its size matters
  int state = 1;
  while (state >= 1 && state <= 8) {
    // Past the end reads as a character that no rule accepts.
    const char c = InText(Text, Pos) ? At(Text, Pos) : '\x01';
    ++Pos;
    const CharClass cls = Classify(c, DecPSep);
    int next = kNext[state][cls];
    if (next == 0) next = AllowExp ? 6 : 9;
    if (cls == ccDigit && next == 8) {
      if (state == 6 || state == 7) exponent = 0;
      exponent = std::min<int64_t>(exponent * 10 + (c - '0'), kMaxExponentText + 1);
    }
    state = next;
    if (state >= 1 && state <= 8 && exponent <= kMaxExponentText) number += (c == ',') ? '.' : c;
  }
  --Pos;
  if (state != 9) return 0.0;
  if (!number.empty() && number.back() == '.') number += '0';
  double value = 0.0;
  int code = 0;
  Val(number, value, code);  // an incomplete exponent keeps the value read before it
  return std::clamp(value, -kMaxDouble, kMaxDouble);
}

}  // namespace

// The same scan in one pass without building a text: the states of the table are the places in
// this code. Numbers of at most 19 significant digits with a small exponent are converted on
// the way; any other number is scanned again by the text-building path.
double ScanFloatInString(std::string_view Text, bool AllowExp, TDecPSep DecPSep, int& Pos) {
  // Outside the text the first character already fails: 0 with Pos unchanged (and no
  // stepping of a Pos near INT_MAX).
  if (!InText(Text, Pos)) return 0.0;
  const int start = Pos;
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

  uint64_t w = 0;
  int significant = 0;
  bool lost = false;
  auto digit = [&](char c) {
    if (w == 0 && c == '0') return;
    if (significant == 19) {
      lost = true;
      return;
    }
    w = w * 10 + static_cast<uint64_t>(c - '0');
    ++significant;
  };
  int64_t fraction = 0;
  int64_t exp10 = 0;
  bool negExp = false;

  while (i < n && t[i] == ' ') ++i;  // state 1
  const bool neg = at(i) == '-';
  if (isSign(at(i))) {
    ++i;  // state 2: a digit or a separator must follow
    if (!ascii::IsDigit(at(i)) && !isSep(at(i))) return fail(i);
  } else if (!ascii::IsDigit(at(i)) && !isSep(at(i))) {
    return fail(i);
  }
  for (; ascii::IsDigit(at(i)); ++i) digit(t[i]);  // state 3
  char c = at(i);
  if (isSep(c)) {
    ++i;  // state 4
    if (isSep(at(i))) return fail(i);
    for (; ascii::IsDigit(at(i)); ++i, ++fraction) digit(t[i]);  // state 5
    if (isSep(at(i))) return fail(i);
    c = at(i);
  }
  if (isE(c) && AllowExp) {
    ++i;  // state 6
    c = at(i);
    if (isSep(c) || c == ' ' || isE(c)) return fail(i);
    if (isSign(c)) {
      negExp = c == '-';
      ++i;  // state 7
      c = at(i);
      if (isSep(c) || isSign(c) || c == ' ' || isE(c)) return fail(i);
    }
    for (; ascii::IsDigit(at(i)); ++i) exp10 = std::min<int64_t>(exp10 * 10 + (t[i] - '0'), kMaxExponentText + 1);  // 8
  }
  // The number ends on the character at i (state 9).
  double value;
  if (lost || exp10 > kMaxExponentText || !ExactDecimalToDouble(w, (negExp ? -exp10 : exp10) - fraction, value)) {
    Pos = start;
    return ScanFloatByText(Text, AllowExp, DecPSep, Pos);
  }
  Pos = static_cast<int>(i + 1);
  return neg ? -value : value;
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
