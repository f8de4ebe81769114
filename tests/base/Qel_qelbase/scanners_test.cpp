#include "qel/base/Qel_qelbase/scanners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "tests/support/number_reference.h"

namespace qel {
namespace {

// The float scanner as its state table reads: the number text is built and converted.
inline double ReferenceScanFloat(std::string_view Text, bool AllowExp, TDecPSep DecPSep, int& Pos) {
  enum { ccSep, ccSign, ccBlank, ccDigit, ccE, ccOther };
  static constexpr int8_t kNext[9][6] = {
      {},
      {4, 2, 1, 3, -1, -1},
      {4, -1, -1, 3, -1, -1},
      {4, 9, 9, 3, 0, 9},
      {-1, 9, 9, 5, 0, 9},
      {-1, 9, 9, 5, 0, 9},
      {-1, 7, -1, 8, -1, 9},
      {-1, -1, -1, 8, -1, 9},
      {9, 9, 9, 8, 9, 9},
  };
  auto classify = [DecPSep](char c) {
    if (c >= '0' && c <= '9') return ccDigit;
    switch (c) {
      case '.': return (DecPSep == dsDot || DecPSep == dsBoth) ? ccSep : ccOther;
      case ',': return (DecPSep == dsComma || DecPSep == dsBoth) ? ccSep : ccOther;
      case '+':
      case '-': return ccSign;
      case ' ': return ccBlank;
      case 'E':
      case 'e': return ccE;
      default: return ccOther;
    }
  };
  auto inText = [&](int p) { return p >= 1 && static_cast<size_t>(p) <= Text.size(); };
  if (!inText(Pos)) return 0.0;
  std::string number;
  int64_t exponent = 0;
  int state = 1;
  while (state >= 1 && state <= 8) {
    const char c = inText(Pos) ? Text[static_cast<size_t>(Pos - 1)] : '\x01';
    ++Pos;
    const int cls = classify(c);
    int next = kNext[state][cls];
    if (next == 0) next = AllowExp ? 6 : 9;
    if (cls == ccDigit && next == 8) {
      if (state == 6 || state == 7) exponent = 0;
      exponent = std::min<int64_t>(exponent * 10 + (c - '0'), 4201);
    }
    state = next;
    if (state >= 1 && state <= 8 && exponent <= 4200) number += (c == ',') ? '.' : c;
  }
  --Pos;
  if (state != 9) return 0.0;
  if (!number.empty() && number.back() == '.') number += '0';
  double value = 0.0;
  int code = 0;
  qeltest::ReferenceVal(number, value, code);
  return std::clamp(value, -1.7e308, 1.7e308);
}

TEST(ScanDecimal, Cases) {
  struct Case {
    std::string text;
    int pos;
    int32_t value;
    int endPos;
  } cases[] = {
      {"  -42x", 1, -42, 6},
      {"abc", 1, 0, 1},
      {"", 1, 0, 1},
      {"+7", 1, 7, 3},
      {"-", 1, 0, 2},                     // no digits: Pos after the sign
      {"   ", 1, 0, 3},                   // the last blank is never skipped
      {"12", 3, 0, 3},                    // at the end: nothing read, nothing past it
      {"12", 9, 0, 9},                    // beyond the end
      {"12", 0, 0, 0},                    // before the start
      {"-2147483648", 1, INT32_MIN, 12},  // negating the smallest value is defined
      {"2147483648", 1, INT32_MIN, 11},   // wraps
      {"4294967297", 1, 1, 11},
      {"x 15 y", 2, 15, 5},
  };
  for (const auto& c : cases) {
    int pos = c.pos;
    EXPECT_EQ(ScanDecimalInString(c.text, pos), c.value) << c.text;
    EXPECT_EQ(pos, c.endPos) << c.text;
  }
}

TEST(ScanHex, Cases) {
  struct Case {
    std::string text;
    int pos;
    int32_t value;
    int endPos;
  } cases[] = {
      {"$1F", 1, 31, 4},       {"x$1F", 2, 0, 2}, {"  ff g", 1, 255, 5}, {"FFFFFFFF", 1, -1, 9},
      {"100000001", 1, 1, 10}, {"", 1, 0, 1},     {"zz", 1, 0, 1},       {"1f", 5, 0, 5},
  };
  for (const auto& c : cases) {
    int pos = c.pos;
    EXPECT_EQ(ScanHexInString(c.text, pos), c.value) << c.text;
    EXPECT_EQ(pos, c.endPos) << c.text;
  }
}

TEST(ScanFloat, Cases) {
  struct Case {
    std::string text;
    bool allowExp;
    TDecPSep sep;
    double value;
    int endPos;
  } cases[] = {
      {"1,5", true, dsBoth, 1.5, 4},
      {"-.5e2", true, dsBoth, -50.0, 6},
      {"1.5.3", true, dsBoth, 0.0, 4},  // second separator fails on it
      {"1..2", true, dsBoth, 0.0, 3},
      {"7.", true, dsBoth, 7.0, 3},
      {".5", true, dsDot, 0.5, 3},
      {"  3", true, dsBoth, 3.0, 4},
      {"1E5000", true, dsBoth, 1.7e308, 7},  // exponent cut to 500, then clamped
      {"-1E5000", true, dsBoth, -1.7e308, 8},
      {"2E3", false, dsBoth, 2.0, 2},
      {"2.5", true, dsSystem, 2.0, 2},
      {"2,5", true, dsDot, 2.0, 2},
      {"2,5", true, dsComma, 2.5, 4},
      {"- 5", true, dsBoth, 0.0, 2},  // blank after sign fails
      {"+-5", true, dsBoth, 0.0, 2},
      {"12 34", true, dsBoth, 12.0, 3},
      {"3-4", true, dsBoth, 3.0, 2},
      {"1e+3x", true, dsBoth, 1000.0, 5},
      {"1e.3", true, dsBoth, 0.0, 3},  // separator inside the exponent fails
      {"1E", true, dsBoth, 1.0, 3},    // incomplete exponent keeps the mantissa
      {"1E-", true, dsBoth, 1.0, 4},
      {"abc", true, dsBoth, 0.0, 1},
      {"", true, dsBoth, 0.0, 1},
      {"1e-5000", true, dsBoth, 0.0, 8},
      {"5", true, dsBoth, 5.0, 2},
  };
  for (const auto& c : cases) {
    int pos = 1;
    EXPECT_EQ(ScanFloatInString(c.text, c.allowExp, c.sep, pos), c.value) << c.text;
    EXPECT_EQ(pos, c.endPos) << c.text;
  }
  int pos = 0;
  EXPECT_EQ(ScanFloatInString("5", true, dsBoth, pos), 0.0);
  EXPECT_EQ(pos, 0);
  pos = 4;
  EXPECT_EQ(ScanFloatInString("x= 2.25;", true, dsDot, pos), 2.25);
  EXPECT_EQ(pos, 8);
}

// Outside the text the first character fails: 0 and Pos left where it was.
TEST(ScanFloat, PositionOutsideTheText) {
  for (int start : {0, -3, 4, 9, INT32_MAX}) {
    int pos = start;
    EXPECT_EQ(ScanFloatInString("1.5", true, dsBoth, pos), 0.0) << start;
    EXPECT_EQ(pos, start);
  }
}

// The one-pass scanner against the table-and-text model: the same value to the bit and the
// same end position, for every separator choice, with and without exponents.
TEST(ScanFloat, OnePassEqualsTheTextModel) {
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (int k = 0; k < 200000; ++k) {
    const std::string text = qeltest::RandomNumberText(x);
    const auto sep = static_cast<TDecPSep>(k % 4);
    const bool allowExp = (k / 4) % 5 != 0;
    const int start = text.empty() ? 1 : 1 + static_cast<int>((x >> 20) % text.size()) * (k % 3 == 0);
    int p1 = start, p2 = start;
    const double a = ScanFloatInString(text, allowExp, sep, p1);
    const double b = ReferenceScanFloat(text, allowExp, sep, p2);
    ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << text << " " << a << " " << b << " sep " << sep;
    ASSERT_EQ(p1, p2) << text;
  }
}

// The scanner's own rules on numbers of any length: the clamp, the exponent kept within 4200,
// separators, and the sign of a number without digits.
TEST(ScanFloat, ClampCutAndSeparatorsOnLongNumbers) {
  const std::string tiny = "0." + std::string(499, '0') + "1";  // 1e-500
  struct Case {
    std::string text;
    TDecPSep sep;
    double value;
    int endPos;
  } cases[] = {
      {"1.7e308", dsDot, 1.7e308, 8},
      {"1.7000000000000001e308", dsDot, 1.7e308, 23},
      {"-1.8e308", dsDot, -1.7e308, 9},
      {"1e309", dsDot, 1.7e308, 6},
      {"1e4201", dsDot, 1.7e308, 7},  // the exponent keeps 420
      {"1e-4201", dsDot, 0.0, 8},     // 1e-420
      {tiny + "e4201", dsDot, 1e-80, static_cast<int>(tiny.size()) + 6},
      {tiny + "e4200", dsDot, 1.7e308, static_cast<int>(tiny.size()) + 6},  // 1e3700
      {"1,7976931348623157e308", dsComma, 1.7e308, 23},
      {"0,1000000000000000055511151231257827021181583404541015625", dsComma, 0.1, 58},
      {"0,1000000000000000055511151231257827021181583404541015625", dsBoth, 0.1, 58},
      {"1,5" + std::string(30, '0') + ";", dsBoth, 1.5, 34},
      {"9007199254740993,0000000000000000000001", dsComma, 9007199254740994.0, 40},
      {"12345678901234567890123,5", dsDot, 12345678901234567890123.0, 24},  // stops at ','
  };
  for (const auto& c : cases) {
    int pos = 1;
    EXPECT_EQ(ScanFloatInString(c.text, true, c.sep, pos), c.value) << c.text;
    EXPECT_EQ(pos, c.endPos) << c.text;
  }
  // Without digits: "-." reads as "-.0", "-.e5" has nothing before its exponent.
  int pos = 1;
  EXPECT_TRUE(std::signbit(ScanFloatInString("-.", true, dsDot, pos)));
  pos = 1;
  EXPECT_FALSE(std::signbit(ScanFloatInString("-.e5", true, dsDot, pos)));
  EXPECT_EQ(pos, 5);
}

// Numbers where a conversion that is not exact goes wrong, with each separator, against the
// table-and-text model.
TEST(ScanFloat, HardNumbersEqualTheTextModel) {
  for (const std::string& text : qeltest::HardNumberTexts(3000)) {
    std::string comma = text;
    std::replace(comma.begin(), comma.end(), '.', ',');
    for (const auto& [t, sep] :
         {std::pair{text, dsDot}, std::pair{comma, dsComma}, std::pair{comma, dsBoth}, std::pair{"-" + text, dsBoth}}) {
      int p1 = 1, p2 = 1;
      const double a = ScanFloatInString(t, true, sep, p1);
      const double b = ReferenceScanFloat(t, true, sep, p2);
      ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << t << " " << a << " " << b << " sep " << sep;
      ASSERT_EQ(p1, p2) << t;
    }
  }
}

TEST(SmallNumberTexts, HexDigitsAndZeroPadding) {
  EXPECT_EQ(FormatHexDigits(255, 4), "00FF");
  EXPECT_EQ(FormatHexDigits(255, 0), "F");
  EXPECT_EQ(FormatHexDigits(0xABCDEF12u, 8), "ABCDEF12");
  EXPECT_EQ(FormatHexDigits(0xABCDEF12u, 10), "00ABCDEF12");
  EXPECT_EQ(FormatHexDigits(0xFFFFFFFFu, 200), std::string(8, '0') + "FFFFFFFF");
  EXPECT_EQ(ZeroPaddedIntStr(-7, 3), "-007");
  EXPECT_EQ(ZeroPaddedIntStr(12345, 3), "345");
  EXPECT_EQ(ZeroPaddedIntStr(5, 0), "5");
  EXPECT_EQ(ZeroPaddedIntStr(INT32_MIN, 10), "-2147483648");
}

}  // namespace
}  // namespace qel
