/*
 * Tests angle helpers: reduction to one turn, rounding to tidy steps, conversion between degrees,
 * minutes and seconds, and text output. Most tests walk a table of inputs and expected results and
 * print the input on failure. RoundDegrees and ConvertDegrees change their arguments in place, so
 * each case works on copies. Negative angles carry their sign on the degrees alone, even when
 * these are zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "qel/math/Qel_math1.h"

namespace qel {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(Angles, CanonicalRanges) {
  // Both ends of the range are kept, and an odd number of half turns keeps its sign: 540 - 360 =
  // 180, but -540 + 360 = -180. Other angles lose whole turns, as in 725 - 720 = 5 and 190 - 360 =
  // -170.
  struct Case {
    double in, want;
  } degrees[] = {{540, 180}, {-190, 170}, {725, 5},     {180, 180},  {-180, -180}, {360, 0},
                 {-360, 0},  {720, 0},    {-540, -180}, {190, -170}, {-725, -5},   {0.5, 0.5}};
  // Exact comparison is possible because these degree values and whole turns have exact doubles.
  for (const auto& c : degrees) EXPECT_EQ(CanonicalAngleDegrees(c.in), c.want) << c.in;
  EXPECT_TRUE(std::isnan(CanonicalAngleDegrees(NAN)));

  EXPECT_EQ(CanonicalAngleRadians(kPi), kPi);
  EXPECT_EQ(CanonicalAngleRadians(-kPi), -kPi);
  // Multiples of pi are already rounded in the argument, so these results can only be near. The
  // error grows with the angle, hence the wider tolerance for 20 pi + 1.
  EXPECT_NEAR(CanonicalAngleRadians(3 * kPi), kPi, 1e-15);
  EXPECT_NEAR(CanonicalAngleRadians(-3 * kPi), -kPi, 1e-15);
  EXPECT_NEAR(CanonicalAngleRadians(4), 4 - 2 * kPi, 1e-15);
  EXPECT_NEAR(CanonicalAngleRadians(-7), -7 + 2 * kPi, 1e-15);
  EXPECT_NEAR(CanonicalAngleRadians(20 * kPi + 1), 1, 1e-13);
}

TEST(Angles, RoundDegreesToSteps) {
  // The flag chooses the next step above or below: 7 degrees 20 minutes goes to 10 or 5 degrees,
  // 40 minutes to 1 degree or 30 minutes. A value already on a step stays there even when rounding
  // up. A negative part makes the whole result zero, and 400 degrees is held at 360. Minutes
  // beyond 59 do not carry: 90 minutes gives 30 minutes, not 1 degree.
  struct Case {
    int32_t d, m, s;
    bool up;
    int32_t wd, wm, ws;
  } cases[] = {
      {7, 20, 0, true, 10, 0, 0},   {7, 20, 0, false, 5, 0, 0},    {0, 40, 0, true, 1, 0, 0},
      {0, 40, 0, false, 0, 30, 0},  {0, 0, 25, false, 0, 0, 20},   {0, 0, 25, true, 0, 0, 30},
      {0, 0, 45, true, 0, 1, 0},    {-1, 0, 0, true, 0, 0, 0},     {3, -5, 0, false, 0, 0, 0},
      {400, 0, 0, true, 360, 0, 0}, {400, 0, 0, false, 360, 0, 0}, {0, 0, 0, true, 0, 0, 0},
      {1, 0, 0, true, 1, 0, 0},     {0, 90, 99, false, 0, 30, 0},  {0, 12, 0, true, 0, 15, 0},
  };
  for (const auto& c : cases) {
    int32_t d = c.d, m = c.m, s = c.s;
    RoundDegrees(d, m, s, c.up);
    EXPECT_EQ(d, c.wd) << c.d << ' ' << c.m << ' ' << c.s << ' ' << c.up;
    EXPECT_EQ(m, c.wm) << c.d << ' ' << c.m << ' ' << c.s << ' ' << c.up;
    EXPECT_EQ(s, c.ws) << c.d << ' ' << c.m << ' ' << c.s << ' ' << c.up;
  }
}

TEST(Angles, ConvertDegrees) {
  // Parts that the source format does not use are ignored, and those the target does not use
  // become 0, as the sevens show. With dfNumeric on either side all three values stay as they are.
  // For 10 degrees 30 minutes 36 seconds the sum is 10 + 30/60 + 36/3600 = 10.51.
  struct Case {
    double d, m, s;
    TDegreeFormat from, to;
    double wd, wm, ws;
  } cases[] = {
      {10.5, 0, 0, dfDeg, dfDegMinSec, 10, 30, 0},
      {10, 30.5, 0, dfDegMin, dfDegMinSec, 10, 30, 30},
      {10, 30, 30, dfDegMinSec, dfDegMin, 10, 30.5, 0},
      {10, 30, 36, dfDegMinSec, dfDeg, 10.51, 0, 0},
      {10.75, 7, 7, dfDeg, dfDegMin, 10, 45, 0},
      {10.75, 7, 7, dfDeg, dfDeg, 10.75, 0, 0},
      {10, 30.5, 7, dfDegMin, dfDegMin, 10, 30.5, 0},
      {1, 2, 3, dfDegMinSec, dfDegMinSec, 1, 2, 3},
      {1, 2, 3, dfNumeric, dfDeg, 1, 2, 3},
      {1, 2, 3, dfDeg, dfNumeric, 1, 2, 3},
      // Negative angles: the sign stays on the degrees, minutes and seconds are unsigned.
      {-10.5, 0, 0, dfDeg, dfDegMin, -10, 30, 0},
      {-10, 30, 0, dfDegMin, dfDeg, -10.5, 0, 0},
      {-10, 30, 36, dfDegMinSec, dfDeg, -10.51, 0, 0},
  };
  for (const auto& c : cases) {
    double d = c.d, m = c.m, s = c.s;
    ConvertDegrees(d, m, s, c.from, c.to);
    EXPECT_NEAR(d, c.wd, 1e-12) << c.d << ' ' << int(c.from) << "->" << int(c.to);
    EXPECT_NEAR(m, c.wm, 1e-12) << c.d << ' ' << int(c.from) << "->" << int(c.to);
    // Seconds are 3600 times a fraction of a degree, which magnifies its rounding error, so they
    // get a wider tolerance.
    EXPECT_NEAR(s, c.ws, 1e-9) << c.d << ' ' << int(c.from) << "->" << int(c.to);
  }
}

// Every negative angle comes back with its sign, also between -1 and 0 (kept as -0 degrees).
TEST(Angles, NegativeAnglesSurviveTheRoundTrip) {
  for (const double a : {-10.5, -0.5, -0.25, -179.9875, -1.0}) {
    for (const TDegreeFormat via : {dfDegMin, dfDegMinSec}) {
      double d = a, m = 0, s = 0;
      ConvertDegrees(d, m, s, dfDeg, via);
      // signbit is needed because -0.5 becomes -0 degrees 30 minutes, and -0 < 0 is false.
      EXPECT_TRUE(std::signbit(d)) << a;
      EXPECT_GE(m, 0);
      EXPECT_GE(s, 0);
      ConvertDegrees(d, m, s, via, dfDeg);
      EXPECT_NEAR(d, a, 1e-12) << a << ' ' << int(via);
    }
  }
}

TEST(Angles, ConvertDegreesChecksRangesFirst) {
  // Minutes are checked before seconds, as the row with both at 61 shows. The range check applies
  // even to dfNumeric, where nothing would be converted.
  struct Case {
    double m, s;
    const char* msg;
  } cases[] = {{61, 0, "ConvertDegrees: invalid range of minutes"},
               {-1, 0, "ConvertDegrees: invalid range of minutes"},
               {0, 60.5, "ConvertDegrees: invalid range of seconds"},
               {61, 61, "ConvertDegrees: invalid range of minutes"}};
  for (const auto& c : cases) {
    double d = 1, m = c.m, s = c.s;
    try {
      ConvertDegrees(d, m, s, dfNumeric, dfNumeric);
      // Reached only if nothing was thrown. It records the failure and lets the remaining rows
      // run.
      ADD_FAILURE() << c.msg;
    } catch (const EQELMath1Error& e) {
      EXPECT_STREQ(e.what(), c.msg);
    }
    // The exception comes before any argument is changed.
    EXPECT_EQ(d, 1);
  }
}

TEST(Angles, DegreeText) {
  // The degree sign is the single byte B0 as in Latin-1, not the two bytes of UTF-8.
  const std::string deg = "\xB0";
  // The number of decimals is held between 0 and 8, so 20 gives eight and -3 gives none. The last
  // part is padded to three characters without decimals and to four with one, and whole minutes
  // before seconds to two. In the row 12.5125 the fraction is 30.75 minutes, hence 30' 45.0".
  struct Case {
    double a;
    TDegreeFormat f;
    int dec;
    std::string want;
  } cases[] = {
      {12.5, dfDeg, 1, "12.5" + deg},
      {12.5, dfNumeric, 1, "12.5"},
      {12.5, dfDeg, 20, "12.50000000" + deg},
      {12.5, dfDegMin, 0, "12" + deg + "  30'"},
      {-0.5, dfDegMin, 0, "-0" + deg + "  30'"},
      {-12.5, dfDegMin, 1, "-12" + deg + " 30.0'"},
      {12.5125, dfDegMinSec, 1, "12" + deg + " 30' 45.0\""},
      {-10.5125, dfDegMinSec, 0, "-10" + deg + " 30'  45\""},
      {12.0125, dfDegMinSec, 0, "12" + deg + "  0'  45\""},
      {-0.0125, dfDegMinSec, 0, "-0" + deg + "  0'  45\""},
      {29.99999999999, dfDegMinSec, 0, "30" + deg + "  0'   0\""},  // snapped, never 60"
      {12.5, dfDegMinSec, -3, "12" + deg + " 30'   0\""},
  };
  for (const auto& c : cases) EXPECT_EQ(DegreeToStr(c.a, c.f, c.dec), c.want) << c.a << ' ' << int(c.f);
}

}  // namespace
}  // namespace qel
