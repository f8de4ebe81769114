/*
 * Checks conversion to whole numbers, clamping, the 1-2-5 series and the choice of axis ticks,
 * mostly through tables of worked cases that include NaN, infinities and values beyond the integer
 * types. Whole numbers are compared exactly, while values built from powers of ten or decimal
 * steps get a tolerance. Results that come back through reference arguments are checked after the
 * call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "qel/math/Qel_math1.h"

namespace qel {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Conversions saturate and never overflow on the way (the UB sanitizer watches this test).
TEST(Rounding, WholeNumbersAtTheEdges) {
  struct Case {
    double x;
    // pos is x rounded up and neg is x rounded down, so -2.1 gives -2 and -3.
    int32_t pos, neg;
  } cases[] = {
      {2.0, 2, 2},
      {2.1, 3, 2},
      {-2.1, -2, -3},
      {2.5, 3, 2},
      {-2.5, -2, -3},
      {0.0, 0, 0},
      {kNaN, 0, 0},
      {1e10, INT32_MAX, INT32_MAX},
      {-1e10, INT32_MIN, INT32_MIN},
      {kInf, INT32_MAX, INT32_MAX},
      {-kInf, INT32_MIN, INT32_MIN},
      {2147483646.5, INT32_MAX, 2147483646},
      {-2147483647.5, -2147483647, INT32_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntPos(c.x), c.pos) << c.x;
    EXPECT_EQ(IntNeg(c.x), c.neg) << c.x;
  }
  EXPECT_EQ(Signum(-0.1), -1);
  EXPECT_EQ(Signum(0), 1);
  EXPECT_EQ(Signum(kNaN), 1);

  // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  EXPECT_EQ(RoundLimit(2.5, 0, 10), 2);
  EXPECT_EQ(RoundLimit(3.5, 0, 10), 4);
  EXPECT_EQ(RoundLimit(7.6, 0, 5), 5);
  EXPECT_EQ(RoundLimit(-7.6, 0, 5), 0);
  EXPECT_EQ(RoundLimit(3, 8, 5), 5);  // lo > hi gives hi
  EXPECT_EQ(RoundLimit(kNaN, 1, 5), 1);
  EXPECT_EQ(RoundLimit(1e300, INT64_MIN, INT64_MAX), INT64_MAX);
}

TEST(Rounding, SmallHelpers) {
  // The result takes the sign of the first argument: -5 = -1 * 3 - 2.
  EXPECT_EQ(modr(-5, 3), -2);
  EXPECT_EQ(modr(5, 3), 2);
  EXPECT_EQ(modr(5, -3), 2);

  EXPECT_EQ(Squash(4, 4, 3, 2), 0);
  EXPECT_EQ(Squash(1e6, 4, 3, 2), 2);
  EXPECT_EQ(Squash(-1e6, 4, 3, 2), -2);
  // The curve is centred on 4 and bounded by 2, so 4.5 gives 2 * tanh(0.75), about 1.27.
  EXPECT_NEAR(Squash(4.5, 4, 3, 2), 2 * std::tanh(3 * 0.5 / 2), 1e-15);

  double offset = 0;
  EXPECT_EQ(HistoBinRef(-0.5, 0, 1, offset), -1);
  EXPECT_EQ(offset, 0.5);
  // The offset is in units of x, not a fraction of the bin: bin 3 starts at 1 + 3 * 2 = 7, leaving
  // 0.25.
  EXPECT_EQ(HistoBinRef(7.25, 1, 2, offset), 3);
  EXPECT_EQ(offset, 0.25);
  EXPECT_EQ(HistoBinRef(1e300, 0, 1, offset), INT32_MAX);
  EXPECT_EQ(HistoBinRef(kNaN, 0, 1, offset), 0);
}

TEST(Rounding, Series125) {
  struct Case {
    // nearest is not the plain closest member: 3 goes to 5 although 2 is closer. Up and down
    // follow the sign, so -2.7 gives -2 and -5.
    double x, nearest, up, down;  // up: RoundPos125, down: RoundNeg125
  } cases[] = {
      {0, 0, 0, 0},
      {2.7, 2, 5, 2},
      {-2.7, -2, -2, -5},
      {3, 5, 5, 2},
      {350, 500, 500, 200},
      {-7.9, -5, -5, -10},
      {9, 10, 10, 5},
      {100, 100, 100, 100},
      {1e30, 1e30, 1e30, 1e30},
      {2.5e30, 2e30, 5e30, 2e30},
  };
  for (const auto& c : cases) {
    const double tol = 1e-13 * std::fabs(c.x);  // the powers of ten come from exp()
    EXPECT_NEAR(Round125(c.x), c.nearest, tol) << c.x;
    EXPECT_NEAR(RoundPos125(c.x), c.up, tol) << c.x;
    EXPECT_NEAR(RoundNeg125(c.x), c.down, tol) << c.x;
  }
  EXPECT_EQ(RoundPos125(8), 10);
  EXPECT_EQ(RoundNeg125(8), 5);
  EXPECT_NEAR(Round125(0.0012), 0.001, 1e-17);
  EXPECT_NEAR(RoundPos125(0.0012), 0.002, 1e-17);
  EXPECT_TRUE(std::isnan(Round125(kNaN)));
  EXPECT_EQ(Round125(kInf), kInf);
}

TEST(Rounding, AxisScales) {
  struct Case {
    int ticks;
    // For 4 ticks over 0 to 100 the quotient 25 falls to a dist of 20. start is the first multiple
    // of dist inside the range: -0.37 with step 0.1 gives -0.3.
    double low, high, start, dist;
    uint16_t sub;
  } cases[] = {
      {4, 0, 100, 0, 20, 4}, {5, 0, 100, 0, 10, 5},          {5, 100, 0, 100, -10, 5},   {0, 2.5, 7, 3, 1, 5},
      {0, 3, 30, 3, 1, 1},   {5, -0.37, 0.61, -0.3, 0.1, 5}, {4, 0.3, 1.3, 0.4, 0.2, 4}, {3, 0, 1500, 0, 200, 4},
      {0, 7, 7, 7, 0, 1},    {3, 0, 30, 0, 10, 5},  // a quotient of exactly 10 stays
      {5, 0, 10, 0, 1, 5},                          // exactly 2 falls to 1 (and 500 above to 200)
  };
  for (const auto& c : cases) {
    // No row expects these initial values, so an output left unwritten fails.
    double start = -1, dist = -1;
    uint16_t sub = 0;
    CalcScalePars(c.ticks, c.low, c.high, start, dist, sub);
    EXPECT_NEAR(start, c.start, 1e-12) << c.ticks << ' ' << c.low << ' ' << c.high;
    EXPECT_NEAR(dist, c.dist, 1e-12) << c.ticks << ' ' << c.low << ' ' << c.high;
    EXPECT_EQ(sub, c.sub) << c.ticks << ' ' << c.low << ' ' << c.high;
  }
}

// Ticks below the precision of the start value must not stall the search for the first tick.
TEST(Rounding, AxisScalesEndBeyondDoublePrecision) {
  double start = 0, dist = 0;
  uint16_t sub = 0;
  const double big = 9007199254740994.0;  // 2^53 + 2: a unit step from 2^53 - 1 is lost
  CalcScalePars(0, big, big + 100, start, dist, sub);
  EXPECT_EQ(dist, 1);
  EXPECT_LE(std::fabs(start - big), 2);
  CalcScalePars(0, -big, -big + 100, start, dist, sub);
  EXPECT_LE(std::fabs(start + big), 4);
  // Doubles near 1e17 are 16 apart, but 64 / 20 asks for a step of about 3.
  CalcScalePars(20, 1e17, 1e17 + 64, start, dist, sub);
  EXPECT_NEAR(start, 1e17, 64);
  // These two calls only have to return; their results are not checked.
  CalcScalePars(5, kNaN, 1, start, dist, sub);
  CalcScalePars(5, -kInf, kInf, start, dist, sub);
}

}  // namespace
}  // namespace qel
