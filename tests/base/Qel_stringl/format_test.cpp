/*
 * Checks how numbers, times and variants are turned into text, comparing whole strings so that
 * padding, signs and rounding count. strff is the base: several tests state the expected text of
 * FormatData, SigDigStr and ConvertVariant as a call of strff, so a change there moves those
 * expectations as well. The variant tests build nested arrays by hand and check the header of
 * bounds, the layout and the limits on how much is shown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "qel/base/Qel_stringl.h"

namespace qel {
namespace {

// A negative width pads with zeros behind the sign, so -3.1 in -6 gives -003.1. Negative decimals
// choose the exponent form: -2 writes two exponent digits, -1 four, and the mantissa fills the
// remaining width. An exponent of 150 does not fit two digits and fills the field with asterisks.
// Halves round away from zero: 0.5 gives 1 and 2.5 gives 3, where rounding to even would give 0
// and 2.
TEST(Strff, FixedExponentAndZeroPadding) {
  struct Case {
    double x;
    int w, d;
    std::string text;
  } cases[] = {
      {3.14159, -8, 2, "00003.14"},
      {-3.1, -6, 1, "-003.1"},
      {3.14159, 8, 2, "    3.14"},
      {1500, 10, -2, " 1.500E+03"},
      {-1500, 10, -2, "-1.500E+03"},
      {1e-5, 10, -2, " 1.000E-05"},
      {1e150, 10, -2, "**********"},
      {1e-150, 12, -2, "************"},
      {0.5, 0, 0, "1"},
      {2.5, 3, 0, "  3"},
      {1500, 14, -1, " 1.50000E+0003"},
  };
  for (const auto& c : cases) EXPECT_EQ(strff(c.x, c.w, c.d), c.text) << c.x << " " << c.w << " " << c.d;
  EXPECT_EQ(strff(1, INT32_MIN, 0).size(), 4096u);  // widths are capped, not trusted
}

// The sign counts toward the width, so 0 in -3 gives +00, and zero itself gets a plus. The width
// is a minimum: 12 in 2 becomes three characters.
TEST(Strff, ForcePlus) {
  struct Case {
    double x;
    int w, d;
    std::string text;
  } cases[] = {
      {5, 4, 0, "  +5"},    {5, -4, 0, "+005"}, {0, 1, 0, "+0"},   {0, -1, 0, "+0"},  {0.5, 3, 1, "+0.5"},
      {0.5, -4, 1, "+0.5"}, {-5, 4, 0, "  -5"}, {12, 2, 0, "+12"}, {0, -3, 0, "+00"},
  };
  for (const auto& c : cases) EXPECT_EQ(strffForcePlus(c.x, c.w, c.d), c.text) << c.x << " " << c.w;
}

TEST(FormatData, FixedWhileTheValueFits) {
  EXPECT_EQ(FormatData(0, 8, 3), "   0.000");
  // The value needs 11 digits and the field has 8, so the exponent form takes over in a field six
  // wider, 8 + 6 = 14.
  EXPECT_EQ(FormatData(1e10, 8, 0), strff(1e10, 14, -2));
  EXPECT_EQ(FormatData(1e10, 8, 0), " 1.0000000E+10");
  EXPECT_EQ(FormatData(123.456, 8, 2), "  123.46");
  EXPECT_EQ(FormatData(0.001, 8, 2), strff(0.001, 14, -2));  // below 10^-d
  EXPECT_EQ(FormatData(0.5, 6, 9), strff(0.5, 12, -2));      // decimals outside 0..8
  EXPECT_EQ(FormatData(-9.9999999, 12, 7), "  -9.9999999");
}

// The decimals are what the count leaves after the digits before the point: 3.14159 with 3 gets
// two, 999.9 with 4 gets one. Digits before the point are never dropped, so 123456 with 3 stays
// whole. If the text does not fit the width, the exponent form is used in a field of n + 6, which
// is 9 for n = 3.
TEST(SigDigStr, SignificantDigits) {
  struct Case {
    double x;
    int w, n;
    std::string text;
  } cases[] = {
      {0, 6, 3, "  0.00"},
      {0, 4, 0, "   0"},
      {3.14159, 8, 3, "    3.14"},
      {1000, 8, 4, "    1000"},
      {999.9, 8, 4, "   999.9"},
      {123456, 8, 3, "  123456"},
      {123456, 4, 3, strff(123456, 9, -2)},
      {0.00123, 10, 2, "    0.0012"},
      {0.00123, 4, 2, strff(0.00123, 8, -2)},
      {12.5, 8, 3, "    12.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(SigDigStr(c.x, c.w, c.n), c.text) << c.x;
  // The fourth argument drops the blanks on the left.
  EXPECT_EQ(SigDigStr(3.14159, 8, 3, true), "3.14");
}

TEST(SigDigStr, ValuesWithoutADigitCount) {
  struct Case {
    double x;
    int w, n;
    std::string text;
  } cases[] = {
      {std::numeric_limits<double>::infinity(), 6, 3, "  +Inf"},
      {-std::numeric_limits<double>::infinity(), 0, 3, "-Inf"},
      {std::numeric_limits<double>::quiet_NaN(), 5, 3, "  Nan"},
      {0, 10, -1, " 0.0E+0000"},  // a negative count gives the exponent form
      {0, 10, INT32_MIN, " 0.0E+0000"},
      {0, INT32_MIN, -1, " 0.0E+0000"},  // the smallest width reaches the exponent form
  };
  for (const auto& c : cases) EXPECT_EQ(SigDigStr(c.x, c.w, c.n), c.text) << c.x << " " << c.n;
}

// The fixed form needs at least one decimal within the digit count. With 3 digits 99.5 stays
// fixed, while 100 would have none left and turns into 1.00E+02. A count of 1 is raised to two
// digits, and 40 is cut back.
TEST(AutoFormatData, Cases) {
  struct Case {
    double x;
    int n;
    std::string text;
  } cases[] = {
      {0, 3, "0.00"},         {3.14159, 3, "3.14"},         {123.456, 4, "123.5"}, {0.5, 3, "0.50"},
      {1e10, 4, "1.000E+10"}, {0.01, 3, "1.00E-02"},        {100, 3, "1.00E+02"},  {99.5, 3, "99.5"},
      {5, 1, "5.0"},          {5, 40, "5.000000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(AutoFormatData(c.x, c.n), c.text) << c.x << " " << c.n;
  EXPECT_EQ(AutoFormatData(3.14159, 3, true), "3,14");
}

// Groups are counted from the right and the sign is no digit, so -123456 must not become
// "-,123,456". The magnitude of INT64_MIN does not fit int64_t, so plain negation would overflow.
TEST(IntToStrGrouped, Groups) {
  EXPECT_EQ(IntToStrGrouped(-1234567, ','), "-1,234,567");
  EXPECT_EQ(IntToStrGrouped(-123456, ','), "-123,456");
  EXPECT_EQ(IntToStrGrouped(999, ','), "999");
  EXPECT_EQ(IntToStrGrouped(1000, '\''), "1'000");
  EXPECT_EQ(IntToStrGrouped(0, ','), "0");
  EXPECT_EQ(IntToStrGrouped(INT64_MIN, ','), "-9,223,372,036,854,775,808");
}

// 3725.5 seconds are 1 h 2 min 5.5 s, and the forms without fractions cut and do not round.
// Negative times count as zero, and an unknown format gives an empty string. In the last row 65537
// hours leave 1 in 16 bits.
TEST(TimeString, Formats) {
  struct Case {
    double s;
    int f;
    std::string text;
  } cases[] = {
      {3725.5, 0, "01:02:05.50"},
      {3725.5, 1, "01:02:05"},
      {3725.5, 2, " 1h02"},
      {3725.5, 3, " 1h02'05\""},
      {50000, 4, "13:53"},
      {0, 5, "12:00a"},
      {46800, 5, " 1:00p"},
      {43200, 5, "12:00p"},
      {-5, 1, "00:00:00"},
      {3725.5, 6, ""},
      {360000, 1, "100:00:00"},
      // past the 16-bit hour field: hours wrap, minutes and seconds stay right
      {65537.0 * 3600 + 61, 1, "01:01:01"},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeString(c.s, static_cast<uint8_t>(c.f)), c.text) << c.s << " " << c.f;
}

TEST(ConvertVariant, ScalarsAndArrays) {
  EXPECT_EQ(ConvertVariant(Variant::Null()), "NULL");
  EXPECT_EQ(ConvertVariant(Variant(int32_t(-5))), "-5");
  EXPECT_EQ(ConvertVariant(Variant(uint64_t(18446744073709551615ull))), "18446744073709551615");
  EXPECT_EQ(ConvertVariant(Variant(1.5)), strff(1.5, 12, -2));
  EXPECT_EQ(ConvertVariant(Variant(true)), "TRUE");
  EXPECT_EQ(ConvertVariant(Variant("abc")), "abc");
  EXPECT_EQ(ConvertVariant(Variant()), "(unknown type: 0)");
  EXPECT_EQ(ConvertVariant(Variant::OfType(varCurrency, 5)), "(unknown type: 6)");
  EXPECT_EQ(ConvertVariant(VarArrayCreate(0, -1, varVariant)), "undefined array");
  EXPECT_EQ(ConvertVariant(VarArrayCreate(5, 4, varVariant)), "undefined array");  // empty, bounds above 0

  // Bounds may start at 1. A flat list shows twelve elements and then dots.
  Variant one = VarArrayCreate(1, 14, varVariant);
  for (int i = 1; i <= 14; ++i) one[i] = int32_t(i);
  EXPECT_EQ(ConvertVariant(one), "Array[1,14]:\r\n1,2,3,4,5,6,7,8,9,10,11,12...");

  // The outer index is the column and the inner one the row, so row j reads j,10+j. Ten of the
  // twelve rows are written before the dots.
  Variant two = VarArrayCreate(0, 1, varVariant);
  for (int i = 0; i <= 1; ++i) {
    Variant col = VarArrayCreate(0, 11, varVariant);
    for (int j = 0; j <= 11; ++j) col[j] = int32_t(10 * i + j);
    two[i] = col;
  }
  std::string expect = "Array[0,1][0,11]:\r\n";
  for (int j = 0; j < 10; ++j) expect += std::to_string(j) + "," + std::to_string(10 + j) + "\r\n";
  expect += " ......";
  EXPECT_EQ(ConvertVariant(two), expect);

  // In three levels the innermost index selects the layer, so the five leaf values become five
  // layers, of which three are shown.
  Variant three = VarArrayCreate(0, 0, varVariant);
  Variant mid = VarArrayCreate(0, 0, varVariant);
  Variant leaf = VarArrayCreate(0, 4, varVariant);
  for (int k = 0; k <= 4; ++k) leaf[k] = int32_t(k);
  mid[0] = leaf;
  three[0] = mid;
  EXPECT_EQ(ConvertVariant(three),
            "Array[0,0][0,0][0,4]:\r\nlayer 0:\r\n0\r\nlayer 1:\r\n1\r\nlayer 2:\r\n2\r\n ... more layers");

  // Ragged input: a shorter second column shows empty cells instead of reading past it.
  Variant ragged = VarArrayCreate(0, 1, varVariant);
  ragged[0] = VarArrayOf({int32_t(1), int32_t(2)});
  ragged[1] = VarArrayOf({int32_t(3)});
  EXPECT_EQ(ConvertVariant(ragged), "Array[0,1][0,1]:\r\n1,3\r\n2,\r\n");
}

TEST(ConvertVariant, EmptyInnerLevelsAndExtremeBounds) {
  // An empty first column still makes two levels; it has no rows to write.
  Variant emptyCol = VarArrayCreate(0, 1, varVariant);
  // The inner bounds come from the first column, so the 3 in the second one does not appear.
  emptyCol[0] = VarArrayCreate(0, -1, varVariant);
  emptyCol[1] = VarArrayOf({int32_t(3)});
  EXPECT_EQ(ConvertVariant(emptyCol), "Array[0,1][0,-1]:\r\n");

  // An empty list of layers: three levels and nothing to write.
  Variant emptyLayers = VarArrayCreate(0, 0, varVariant);
  Variant col = VarArrayCreate(0, 0, varVariant);
  col[0] = VarArrayCreate(0, -1, varVariant);
  emptyLayers[0] = col;
  EXPECT_EQ(ConvertVariant(emptyLayers), "Array[0,0][0,0][0,-1]:\r\n");

  // With an upper bound of INT32_MAX a 32-bit counter cannot step past the end, so a plain "up to
  // and including" loop would overflow. The grid below repeats this for both levels.
  Variant top = VarArrayCreate(INT32_MAX - 1, INT32_MAX, varVariant);
  top[INT32_MAX - 1] = int32_t(1);
  top[INT32_MAX] = int32_t(2);
  EXPECT_EQ(ConvertVariant(top), "Array[2147483646,2147483647]:\r\n1,2");

  Variant grid = VarArrayCreate(INT32_MAX, INT32_MAX, varVariant);
  Variant inner = VarArrayCreate(INT32_MAX - 1, INT32_MAX, varVariant);
  inner[INT32_MAX - 1] = int32_t(7);
  inner[INT32_MAX] = int32_t(8);
  grid[INT32_MAX] = inner;
  EXPECT_EQ(ConvertVariant(grid), "Array[2147483647,2147483647][2147483646,2147483647]:\r\n7\r\n8\r\n");
}

}  // namespace
}  // namespace qel
