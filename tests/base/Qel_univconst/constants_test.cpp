/*
 * Compares the numeric constants of Qel_univconst with values recomputed from the standard maths
 * library. The mathematical constants and the logarithm constants each sit in a table of cases,
 * and the distance is measured in units of the last place, so one small bound fits values of very
 * different size. The integer and floating-point limits are compared exactly, and the table of log
 * factorials is checked with a relative tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <type_traits>

#include "qel/base/Qel_univconst.h"

namespace qel {
namespace {

// Distance in units of the last place of Expected.
double UlpsOff(double Actual, double Expected) {
  // The absolute value matters for negative logarithms: stepping from -1 towards INFINITY would go
  // towards zero, where the gap is only half as wide. With Expected = 1 the gap is 2^-52, so an
  // Actual of 1 + 2^-51 counts as 2.
  const double a = std::abs(Expected);
  return std::abs(Actual - Expected) / (std::nextafter(a, INFINITY) - a);
}

TEST(UnivConst, MathConstantsMatchTheirDefinitions) {
  using namespace std::numbers;
  struct Case {
    const char* Name;
    double Value;
    double Expected;
  } cases[] = {
      {"uc_e", uc_e, e},
      {"uc_etom1", uc_etom1, 1 / e},
      {"uc_lg2", uc_lg2, std::log10(2.0)},
      {"uc_lg5", uc_lg5, std::log10(5.0)},
      {"uc_lge", uc_lge, log10e},
      {"uc_lgPi", uc_lgPi, std::log10(pi)},
      {"uc_ln10", uc_ln10, ln10},
      {"uc_ln2", uc_ln2, ln2},
      {"uc_lnPi", uc_lnPi, std::log(pi)},
      {"uc_PiH", uc_PiH, pi / 2},
      {"uc_PiSqr", uc_PiSqr, pi * pi},
      {"uc_Pitom1", uc_Pitom1, inv_pi},
      {"uc_sqrt2", uc_sqrt2, sqrt2},
      {"uc_sqrt2pi", uc_sqrt2pi, std::sqrt(2 * pi)},
      {"uc_sqrt2pitom1", uc_sqrt2pitom1, 1 / std::sqrt(2 * pi)},
      {"uc_GoldenR", uc_GoldenR, phi},
  };
  for (const Case& c : cases) EXPECT_LE(UlpsOff(c.Value, c.Expected), 2) << c.Name;
}

TEST(UnivConst, EachLogConstantIsTheLogOfItsConstant) {
  struct Case {
    const char* Name;
    double Ln;
    double Expected;
  } cases[] = {
      // uc_MinDouble's literal 5.0e-324 rounds to the denormal 2^-1074, so take ln 5.0e-324 apart.
      {"uc_lnMinDouble", uc_lnMinDouble, std::log(5.0) - 324 * std::log(10.0)},
      {"uc_lnMaxDouble", uc_lnMaxDouble, std::log(uc_MaxDouble)},
      {"uc_lnMinExtended", uc_lnMinExtended, std::log(uc_MinExtended)},
      {"uc_lnMaxExtended", uc_lnMaxExtended, std::log(uc_MaxExtended)},
      {"uc_lnMaxInt64", uc_lnMaxInt64, std::log(static_cast<double>(uc_MaxInt64))},
      {"uc_lnMinReal", uc_lnMinReal, std::log(uc_MinReal)},
      {"uc_lnMaxReal", uc_lnMaxReal, std::log(uc_MaxReal)},
      {"uc_lnMinSingle", uc_lnMinSingle, std::log(uc_MinSingle)},
      {"uc_lnMaxSingle", uc_lnMaxSingle, std::log(uc_MaxSingle)},
  };
  // The bound is wider than for the plain constants because an expected value may itself carry
  // several roundings, as in the difference of two logarithms used for uc_lnMinDouble.
  for (const Case& c : cases) EXPECT_LE(UlpsOff(c.Ln, c.Expected), 4) << c.Name;
}

TEST(UnivConst, LimitsOfThisBuild) {
  static_assert(std::is_same_v<decltype(uc_MaxInt64), const int64_t>);
  EXPECT_EQ(uc_MaxInt64, INT64_C(9223372036854775807));
  EXPECT_EQ(uc_MaxExtended, 1.7976931348623157e308);
  EXPECT_EQ(uc_MinExtended, 4.9406564584124654e-324);
  EXPECT_EQ(uc_MinDouble, uc_MinExtended);  // 5.0e-324 as a double
}

TEST(UnivConst, LnFactorial) {
  EXPECT_EQ(uc_LnFactorial[0], 0.0);
  EXPECT_EQ(uc_LnFactorial[1], 0.0);
  EXPECT_EQ(uc_LnFactorial[2], 0.693147180559945);
  EXPECT_EQ(uc_LnFactorial[1000], 5912.12817848816);
  // lgamma(n + 1) is ln n!. The loop starts at 2 because ln 0! and ln 1! are 0, which would shrink
  // the relative tolerance to nothing. At n = 1000 it allows about 5.9e-10.
  for (int n = 2; n <= 1000; ++n) {
    const double expected = std::lgamma(n + 1.0);
    EXPECT_NEAR(uc_LnFactorial[n], expected, 1e-13 * expected) << "n = " << n;
  }
}

}  // namespace
}  // namespace qel
