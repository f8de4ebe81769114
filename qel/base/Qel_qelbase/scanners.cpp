#include "qel/base/Qel_qelbase/scanners.h"

#include <algorithm>
#include <cstdint>

#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/strutils.h"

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
    if (c < '0' || c > '9') break;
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
    const char c = UpCase(At(Text, Pos));
    ++Pos;
    if (c == '$' && Pos - 1 == 1) continue;
    int digit = -1;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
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
  if (c >= '0' && c <= '9') return ccDigit;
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

}  // namespace

double ScanFloatInString(std::string_view Text, bool AllowExp, TDecPSep DecPSep, int& Pos) {
  // Outside the text the first character already fails: 0 with Pos unchanged (and no
  // stepping of a Pos near INT_MAX).
  if (!InText(Text, Pos)) return 0.0;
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
