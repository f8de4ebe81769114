/*
 * Tests conversions between numbers and text: integers in several bases, Roman numerals, fixed,
 * exponential and engineering formats, and hexadecimal images of floating-point values. The
 * expected strings fix how widths are padded, cut or limited and how values round. Hexadecimal
 * images are also converted back and compared bit by bit, and malformed ones must raise an error
 * that quotes the input.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "qel/base/Qel_stringl/format.h"
#include "qel/math/Qel_math1.h"

namespace qel {
namespace {

TEST(NumText, IntegerTexts) {
  // The width counts digits, without the minus sign of Decimal. Short numbers are padded with
  // zeros and long ones keep only their rightmost digits, so 12345 in 3 digits is 345. A width of
  // 0 still gives one digit, and the widest Hex, Octal and Bin cases stop at 16, 11 and 32 digits.
  struct Case {
    std::string got, want;
  } cases[] = {
      {Decimal(42, 5), "00042"},
      {Decimal(-42, 3), "-042"},
      {Decimal(12345, 3), "345"},
      {Decimal(7, 0), "7"},
      {Decimal(INT32_MIN, 10), "-2147483648"},
      {Decimal(INT32_MIN, 3), "-648"},
      {Decimal(INT32_MAX, 12), "002147483647"},
      {Hex(255, 4), "00FF"},
      {Hex(-1, 10), "00FFFFFFFF"},
      {Hex(0x1234, 0), "4"},
      {Hex(INT32_MIN, 8), "80000000"},
      {Hex(-1, 200), "00000000FFFFFFFF"},
      {Octal(8, 3), "010"},
      {Octal(-1, 11), "37777777777"},
      {Octal(-1, 40), "37777777777"},
      {Octal(INT32_MIN, 11), "20000000000"},
      {Octal(9, 0), "1"},
      {Bin(5, 40), std::string(29, '0') + "101"},
      {Bin(5, 0), "1"},
      {Bin(INT32_MIN, 32), "1" + std::string(31, '0')},
      {Bin(-2, 4), "1110"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(NumText, Roman) {
  EXPECT_EQ(Roman(0), "");
  EXPECT_EQ(Roman(-5), "");
  EXPECT_EQ(Roman(INT32_MIN), "");
  // The upper limit is 29999; from 30000 on the result is empty, as for zero and negative numbers.
  // Thousands are written as repeated M, so 4000 is MMMM.
  EXPECT_EQ(Roman(30000), "");
  EXPECT_EQ(Roman(1), "I");
  EXPECT_EQ(Roman(1994), "MCMXCIV");
  EXPECT_EQ(Roman(4000), "MMMM");
  EXPECT_EQ(Roman(3888), "MMMDCCCLXXXVIII");
  EXPECT_EQ(Roman(29999), std::string(29, 'M') + "CMXCIX");
}

TEST(NumText, StrToIntDefault) {
  EXPECT_EQ(StrToIntDefault("", 7), 7);
  EXPECT_EQ(StrToIntDefault("12a", 7), 7);
  EXPECT_EQ(StrToIntDefault("-15", 7), -15);
  EXPECT_EQ(StrToIntDefault("-2147483648", 7), INT32_MIN);
  // One above INT32_MAX does not fit, so the default is returned instead of a wrapped number.
  EXPECT_EQ(StrToIntDefault("2147483648", 7), 7);
}

TEST(NumText, StrfMatchesStrffAndTwoDigitExponents) {
  const double xs[] = {0, 2.5, -1.5, 1234.5, 1e-7, -3.75e12, 1e100, -1e-200};
  for (const double x : xs)
    for (const int w : {0, 1, 8, 12})
      for (const int d : {0, 2, -1, -2}) EXPECT_EQ(strf(x, w, d), strff(x, w, d)) << x << ' ' << w << ' ' << d;
  EXPECT_EQ(strf(1234.5, 10, -2), " 1.235E+03");  // the tie rounds away from zero
  // The exponent needs three digits but this format has room for two, so the field is filled with
  // asterisks.
  EXPECT_EQ(strf(1e100, 8, -2), "********");
  EXPECT_EQ(strf(-1e-100, 8, -2), "********");
  // A negative width pads nothing (strff would pad with zeros).
  EXPECT_EQ(strf(1.25, -6, 1), "1.3");
  EXPECT_EQ(strf(1.0, -1, -2), " 1.0E+00");
}

// A negative digit count puts the prefix in place of the decimal point, so 4700 becomes 4k7.
// Values beyond the prefixes keep the outermost one: 1e15 is 1000T and 1e-20 is 0.010a. A request
// for 20 digits is cut to 9.
TEST(NumText, EngineeringNotation) {
  struct Case {
    double x;
    int digits;
    const char* want;
  } cases[] = {
      {4700, 2, "4.7k"},
      {4700, -2, "4k7"},
      {-4700, -2, "-4k7"},
      {0.00123, 3, "1.23m"},
      {123456, 3, "123k"},
      {-12, 2, "-12"},
      {4.7, 2, "4.7"},
      {0, 3, "0.00"},
      {0, -1, "0"},
      {1000, 3, "1.00k"},
      {1e-20, 2, "0.010a"},
      {1e15, 2, "1000T"},
      {2.2e-6, -2, "2u2"},
      {33e9, 2, "33G"},
      {4700, 20, "4.70000000k"},
      {1e6, 1, "1M"},
      {std::numeric_limits<double>::quiet_NaN(), 2, "Nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(EEngStr(c.x, c.digits), c.want) << c.x << ' ' << c.digits;
}

// The mantissa lies between 0.1 and 1, so 1234.5 is 0.12345E+04. Rounding can carry it up to 1:
// 9.99 is 0.999E+01, which in two digits becomes 1.00 and must be rescaled to 0.10E+02. Widths are
// limited to the range 8 to 40.
TEST(NumText, MakeEFormat) {
  struct Case {
    double x;
    int width, digits;
    std::string want;
  } cases[] = {
      {1234.5, 12, 5, " 0.12345E+04"},
      {-0.001, 12, 3, "  -0.100E-02"},
      {0, 9, 2, " 0.00E+00"},
      {0, 10, 2, "  0.00E+00"},
      {9.99, 9, 2, " 0.10E+02"},
      {1e-5, 8, 2, " 0.10E-04"},
      {1, 2, 2, " 0.10E+01"},      // width clamped to 8, the text is longer
      {1, 12, 1, "    0.10E+01"},  // digits clamped to 2
      {1, 100, 2, std::string(31, ' ') + " 0.10E+01"},
      {1e99, 9, 2, " 0.10E+100"},  // exponents beyond two digits are kept whole
      {2.5e-200, 9, 2, " 0.25E-199"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeEFormat(c.x, c.width, c.digits), c.want) << c.x;
  EXPECT_EQ(MakeEFormat(std::numeric_limits<double>::infinity(), 8, 2), "    +Inf");
}

TEST(NumText, FloatHexImages) {
  EXPECT_EQ(FPNumToHex(1.0), "3FF0000000000000");
  EXPECT_EQ(FPNumToHex(1.0f), "3F800000");
  EXPECT_EQ(FPNumToHex(-2.0), "C000000000000000");
  EXPECT_EQ(HexToDouble("3FF0000000000000"), 1.0);
  EXPECT_EQ(HexToDouble("3ff0000000000000"), 1.0);
  // With false the bytes are read in reverse order, lowest first, so 3F F0 stands at the end as F0
  // 3F.
  EXPECT_EQ(HexToDouble("000000000000F03F", false), 1.0);
  EXPECT_EQ(HexToSingle("3F800000"), 1.0f);
  EXPECT_EQ(HexToSingle("0000803F", false), 1.0f);
  // Every bit survives the round trip, signed zeros, NaN payloads and denormals included.
  const double ds[] = {-0.0, 3.141592653589793, 4.9e-324, std::numeric_limits<double>::infinity(),
                       std::bit_cast<double>(uint64_t{0x7FF8000000000123})};
  // The bits are compared because == would treat -0.0 as equal to 0.0 and would never find a NaN
  // equal to itself.
  for (const double d : ds)
    EXPECT_EQ(std::bit_cast<uint64_t>(HexToDouble(FPNumToHex(d))), std::bit_cast<uint64_t>(d)) << FPNumToHex(d);
  const float fs[] = {-0.0f, 1.5e-45f, 3.4e38f};
  for (const float f : fs) EXPECT_EQ(std::bit_cast<uint32_t>(HexToSingle(FPNumToHex(f))), std::bit_cast<uint32_t>(f));
}

TEST(NumText, InvalidHexImagesRaise) {
  // Exactly 16 hex digits are required. The strings with the G and the leading space have the
  // right length, so only a check of each character can reject them.
  for (const char* s :
       {"3FF000000000000", "3FF00000000000000", "3FF000000000000G", "", " 3FF000000000000", "$3FF00000000000"}) {
    try {
      HexToDouble(s);
      ADD_FAILURE() << s;
    } catch (const EQELError& e) {
      EXPECT_EQ(std::string(e.what()), "HexToDouble: invalid hex string \"" + std::string(s) + "\"");
    }
  }
  try {
    // Seven digits are one short of the eight a single needs, and the reversed byte order must not
    // bypass the length check.
    HexToSingle("3F80000", false);
    ADD_FAILURE();
  } catch (const EQELError& e) {
    EXPECT_STREQ(e.what(), "HexToSingle: invalid hex string \"3F80000\"");
  }
}

}  // namespace
}  // namespace qel
