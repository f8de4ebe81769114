#include "qel/platform/rtl/numconv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/cpu_levels.h"
#include "tests/support/number_reference.h"

namespace qel {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(NumConv, RoundAndTruncAreDefinedEverywhere) {
  struct Case {
    double x;
    int64_t round, trunc;
  } cases[] = {
      {0.5, 0, 0},
      {1.5, 2, 1},
      {2.5, 2, 2},
      {-0.5, 0, 0},
      {-1.5, -2, -1},
      {-2.5, -2, -2},
      {2.4999, 2, 2},
      {-2.6, -3, -2},
      {kNaN, 0, 0},
      {kInf, INT64_MAX, INT64_MAX},
      {-kInf, INT64_MIN, INT64_MIN},
      {1e300, INT64_MAX, INT64_MAX},
      {-9223372036854775808.0, INT64_MIN, INT64_MIN},
      {4503599627370497.0, 4503599627370497, 4503599627370497},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Round(c.x), c.round) << c.x;
    EXPECT_EQ(Trunc(c.x), c.trunc) << c.x;
  }
  EXPECT_EQ(RoundInt(3e9), INT32_MAX);
  EXPECT_EQ(RoundInt(-3e9), INT32_MIN);
  EXPECT_EQ(TruncInt(kNaN), 0);
  EXPECT_EQ(RoundInt(2147483646.5), 2147483646);
  // The ends of the range and beyond: what the slow path's half-even rounding and
  // saturation give.
  for (double x : {2147483647.5, 2147483647.49, 2147483648.0, -2147483648.5, -2147483648.51, kInf, -kInf, kNaN, -0.5})
    EXPECT_EQ(RoundInt(x), RoundIntSlowPath(x)) << x;
}

// Every path of the array form gives RoundInt's result, at every position of the last group.
TEST(NumConv, RoundIntArrayAsRoundInt) {
  std::vector<double> src;
  for (int i = 0; i < 300; ++i) {
    const double base[] = {kNaN, -kInf, kInf, 2147483647.5, -2147483648.5, 2147483647.49, -2147483648.51,
                           0.5,  -0.5,  1.5,  -0.0,         1e10,          -1e10,         123456.5};
    src.push_back(i % 3 == 0 ? base[i % std::size(base)] : (i - 150) * 1.25e7 + 0.5);
  }
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    for (size_t n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 300}) {
      std::vector<int32_t> got(n + 1, 77);
      RoundIntArray(src.data(), got.data(), n);
      for (size_t i = 0; i < n; ++i) ASSERT_EQ(got[i], RoundInt(src[i])) << n << " " << i;
      EXPECT_EQ(got[n], 77) << n;  // nothing written beyond
    }
  });
}

TEST(NumConv, WrappingArithmetic) {
  EXPECT_EQ(WrapAdd(INT32_MAX, 1), INT32_MIN);
  EXPECT_EQ(WrapNeg(INT32_MIN), INT32_MIN);
  EXPECT_EQ(WrapMul(65536, 65536), 0);
  EXPECT_EQ(WrapNeg64(INT64_MIN), INT64_MIN);
  EXPECT_EQ(Wrap32(0x1'0000'0005LL), 5);
  EXPECT_EQ(WrapAbs(INT32_MIN), INT32_MIN);
}

TEST(NumConv, FixedTextRoundsExactTiesAwayFromZero) {
  struct Case {
    double x;
    int w, d;
    const char* text;
  } cases[] = {
      {2.5, 0, 0, "3"},
      {3.5, 0, 0, "4"},
      {-2.5, 0, 0, "-3"},
      {0.125, 0, 2, "0.13"},
      {0.375, 0, 2, "0.38"},
      {1.005, 0, 2, "1.00"},
      {0.045, 0, 2, "0.04"},
      {9.995, 0, 2, "9.99"},
      {99.5, 0, 0, "100"},
      {0.5, 0, 0, "1"},
      {3.14159, 8, 2, "    3.14"},
      {-3.1, 6, 1, "  -3.1"},
      {0.0, 8, 3, "   0.000"},
      {1e20, 0, 0, "100000000000000000000"},
      {-0.001, 0, 2, "-0.00"},
      {kInf, 6, 2, "  +Inf"},
      {-kInf, 0, 2, "-Inf"},
      {kNaN, 0, 2, "Nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(StrFixed(c.x, c.w, c.d), c.text) << c.x;
}

TEST(NumConv, ExponentText) {
  struct Case {
    double x;
    int w;
    const char* text;
  } cases[] = {
      {1500.0, 14, " 1.50000E+0003"},
      {-1500.0, 14, "-1.50000E+0003"},
      {0.0, 10, " 0.0E+0000"},
      {1e-300, 12, " 1.000E-0300"},
      {9.99999, 11, " 1.00E+0001"},
      {1.0, 0, " 1.0E+0000"},
      {2.5, 10, " 2.5E+0000"},
      {0.25, 10, " 2.5E-0001"},
      {0.125, 10, " 1.3E-0001"},
      {1.0, 30, "      1.0000000000000000E+0000"},
      {1.25e21, 10, " 1.3E+0021"},         // exact tie, away from zero
      {-1234.5, 12, "-1.235E+0003"},       // exact tie, away from zero
      {1234.5000001, 12, " 1.235E+0003"},  // just above a tie
      {1.005, 11, " 1.00E+0000"},          // 1.00499999...: looks like a tie, is not
  };
  for (const auto& c : cases) EXPECT_EQ(StrExp(c.x, c.w), c.text) << c.x;
  EXPECT_EQ(StrFixed(1500.0, 14, -1), " 1.50000E+0003");
  // Widths down to the smallest integer: one mantissa digit, no overflow on the way.
  for (int w : {INT32_MIN, INT32_MIN + 8, -1, 9}) {
    EXPECT_EQ(StrExp(-2.5, w), "-2.5E+0000") << w;
    EXPECT_EQ(StrFixed(2.5, w, -1), " 2.5E+0000") << w;
  }
}

TEST(NumConv, ValParsesAndReportsTheFirstUnfitCharacter) {
  struct Case {
    const char* s;
    double v;
    int code;
  } cases[] = {
      {"  1.5", 1.5, 0},       {"-2e3", -2000.0, 0}, {"+.5", 0.5, 0},      {"7.", 7.0, 0},
      {"12x", 12.0, 3},        {"1E", 1.0, 3},       {"1E-", 1.0, 4},      {"", 0.0, 1},
      {"abc", 0.0, 1},         {"1e400", kInf, 0},   {"-1e400", -kInf, 0}, {"1e-400", 0.0, 0},
      {"0.0001e-320", 0.0, 0}, {"1,5", 1.0, 2},
  };
  for (const auto& c : cases) {
    double v = -99;
    int code = -99;
    Val(c.s, v, code);
    EXPECT_EQ(code, c.code) << c.s;
    EXPECT_EQ(v, c.v) << c.s;
  }
}

// The text need not end in a NUL: nothing past the view is read, also when out of range.
// The one-pass conversion against the straightforward one: the same value to the bit and the
// same code.
TEST(NumConv, ValOnePassEqualsTheModel) {
  uint64_t x = 0xD1B54A32D192ED03ull;
  for (int k = 0; k < 200000; ++k) {
    const std::string text = qeltest::RandomNumberText(x);
    double a = 1.0, b = 2.0;
    int ca = -1, cb = -2;
    Val(text, a, ca);
    qeltest::ReferenceVal(text, b, cb);
    ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << text << " " << a << " " << b;
    ASSERT_EQ(ca, cb) << text;
  }
}

// Correct rounding where a short cut fails: halfway points (ties go to the even neighbour),
// the edges of the range, long mantissas. Values from hand derivations.
TEST(NumConv, ValRoundsTiesAndEdgesExactly) {
  // Half the smallest subnormal, all 750 digits: a tie, to 0; a hair above it rounds up.
  char half[1200];
  std::snprintf(half, sizeof half, "%.760Le", 0x1p-1075L);
  const std::string halfSmallest = half;
  const size_t e = halfSmallest.find('e');
  struct Case {
    std::string s;
    double v;
  } cases[] = {
      {"9007199254740993", 9007199254740992.0},  // 2^53 + 1: a tie, to the even 2^53
      {"9007199254740995", 9007199254740996.0},  // a tie, to the even above
      {"9007199254740993.00000000000000000000000000001", 9007199254740994.0},
      {"9007199254740992.99999999999999999999999999999", 9007199254740992.0},
      {"2.4703282292062327e-324", 0.0},  // just below half the smallest subnormal
      {"2.4703282292062328e-324", 0x1p-1074},
      {halfSmallest, 0.0},
      {halfSmallest.substr(0, e) + std::string(1000, '0') + "1" + halfSmallest.substr(e), 0x1p-1074},
      {halfSmallest.substr(0, 40) + halfSmallest.substr(e), 0.0},  // cut: below the tie
      {"4.9406564584124654e-324", 0x1p-1074},
      {"2.2250738585072011e-308", 0x0.fffffffffffffp-1022},
      {"1.7976931348623157e308", 0x1.fffffffffffffp1023},
      {"1.7976931348623158e308", 0x1.fffffffffffffp1023},
      {"1.7976931348623159e308", kInf},
      {"1" + std::string(400, '0') + "e-400", 1.0},
      {"0." + std::string(400, '0') + "1e401", 1.0},
      {"0.1" + std::string(2000, '0') + "1", 0.1},
      {"1.5" + std::string(20, '0'), 1.5},
      {"65396411421800350e-2", 653964114218003.5},  // a double written with more digits
  };
  for (const auto& c : cases) {
    double v = -1;
    int code = -1;
    Val(c.s, v, code);
    EXPECT_EQ(code, 0) << c.s;
    EXPECT_EQ(v, c.v) << c.s;
  }
}

// Against the standard library's conversion: printed doubles of every exponent, exact
// halfway points and their neighbours, long mantissas, the edges of the range.
TEST(NumConv, ValAgreesWithFromCharsOnHardNumbers) {
  for (const std::string& text : qeltest::HardNumberTexts(6000)) {
    for (const bool neg : {false, true}) {
      const std::string t = neg ? "-" + text : text;
      double a = 1.0, b = 2.0;
      int ca = -1, cb = -2;
      Val(t, a, ca);
      qeltest::ReferenceVal(t, b, cb);
      ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << t << " " << a << " " << b;
      ASSERT_EQ(ca, cb) << t;
    }
  }
}

TEST(NumConv, ValStaysInsideItsText) {
  const std::vector<char> over{'1', 'e', '4', '0', '0'};
  const std::vector<char> under{'1', 'e', '-', '4', '0', '0'};
  double v = 0;
  int code = -1;
  Val(std::string_view(over.data(), over.size()), v, code);
  EXPECT_EQ(v, kInf);
  EXPECT_EQ(code, 0);
  Val(std::string_view(under.data(), under.size()), v, code);
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace qel
