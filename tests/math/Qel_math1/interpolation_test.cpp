/*
 * Tests interpolation in tables, bilinear interpolation in a rectangle and polynomial evaluation.
 * Tables are tried with rising and falling pivots, which must give the same values, and beyond
 * their ends, where the result is either extrapolated or NaN. Malformed tables and orders must
 * raise EQELMath1Error with an exact message, checked through one shared helper.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "qel/math/Qel_math1.h"

namespace qel {
namespace {

// Runs f and demands an EQELMath1Error with exactly this text. An exception of another type is not
// caught here and fails the whole test. Since msg is a std::string, the comparison is of
// characters, not of pointers.
template <class F>
void ExpectMath1Error(F f, const std::string& msg) {
  try {
    f();
    ADD_FAILURE() << msg;
  } catch (const EQELMath1Error& e) {
    EXPECT_EQ(e.what(), msg);
  }
}

TEST(Interpolation, XYTable) {
  // The outer index is the column: the first holds the pivots x, the second their values. This is
  // why a wrong outer size is reported as a column error and a short inner array as a row error.
  const TDouble2DArray up{{0, 1, 3}, {10, 20, 40}};
  const TDouble2DArray down{{3, 1, 0}, {40, 20, 10}};
  struct Case {
    double x;
    bool extra;
    // Extrapolation continues the end segment: at x = 4 the slope (40 - 20) / (3 - 1) = 10 gives
    // 40 + 10 = 50.
    double want;
  } cases[] = {
      {0.5, false, 15}, {2, false, 30}, {1, false, 20}, {0, false, 10}, {3, false, 40},
      {0, true, 10},    {3, true, 40},  {-1, true, 0},  {4, true, 50},  {2.5, true, 35},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(InterpolXYTable(c.x, up, c.extra), c.want) << c.x << ' ' << c.extra;
    EXPECT_DOUBLE_EQ(InterpolXYTable(c.x, down, c.extra), c.want) << c.x << ' ' << c.extra;
  }
  // Beyond the pivots without extrapolation there is no value: NaN, not a plausible 0.
  for (const double x : {-1.0, 4.0, std::nan("")}) {
    EXPECT_TRUE(std::isnan(InterpolXYTable(x, up, false))) << x;
    EXPECT_TRUE(std::isnan(InterpolXYTable(x, down, false))) << x;
  }
}

TEST(Interpolation, XYTableShapeErrors) {
  const std::string rows = "InterpolXYTable: pivot array must contain at least 2 rows";
  const std::string cols = "InterpolXYTable: pivot array must contain 2 columns";
  ExpectMath1Error([] { InterpolXYTable(0, {}, true); }, cols);
  ExpectMath1Error([] { InterpolXYTable(0, {{1}, {2}}, true); }, rows);
  ExpectMath1Error([] { InterpolXYTable(0, {{1}}, true); }, rows);  // the rows come first
  ExpectMath1Error([] { InterpolXYTable(0, {{1, 2}}, true); }, cols);
  ExpectMath1Error([] { InterpolXYTable(0, {{1, 2}, {1, 2}, {1, 2}}, true); }, cols);
  ExpectMath1Error([] { InterpolXYTable(0, {{1, 2}, {1}}, true); }, rows);  // ragged: never read past
}

TEST(Interpolation, EvenlySpacedTable) {
  const TDoubleArray t{0, 100};
  const TIntArray ti{0, 100};
  const TDoubleArray t3{1, 3, 9};
  struct Case {
    // The values are spread evenly from first to last, and first may be the larger. With t3 over 0
    // to 2 the spacing is 1, so x = 1.5 lies midway between 3 and 9 and gives 6, while x = 3
    // extends the last segment to 9 + 6 = 15.
    double x, first, last;
    const TDoubleArray* tab;
    double want;
  } cases[] = {
      {5, 0, 10, &t, 50},  {15, 0, 10, &t, 150}, {-5, 0, 10, &t, -50}, {10, 0, 10, &t, 100}, {0, 0, 10, &t, 0},
      {5, 10, 0, &t, 50},  {10, 10, 0, &t, 0},   {0, 10, 0, &t, 100},  {-5, 10, 0, &t, 150}, {15, 10, 0, &t, -50},
      {1.5, 0, 2, &t3, 6}, {0.5, 2, 0, &t3, 6},  {3, 0, 2, &t3, 15},   {-1, 2, 0, &t3, 15},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(InterpolTable(c.x, c.first, c.last, *c.tab), c.want) << c.x;
  EXPECT_EQ(InterpolTable(5, 0, 10, ti), 50);
  EXPECT_EQ(InterpolTable(15, 10, 0, ti), -50);
  // Integer neighbours whose difference does not fit 32 bits.
  const TIntArray wide{INT32_MIN, INT32_MAX};
  EXPECT_EQ(InterpolTable(0.5, 0, 1, wide), -0.5);
  // Just below the last pivot, where rounding carries the position onto it, the segment
  // index stays inside the table.
  const TDoubleArray many{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const double first = -std::ldexp(1.0, -54);
  // Here x - first is 1 - 2^-54, a tie that rounds to 1. The position becomes 10, the last index,
  // although x is below the last pivot, and a segment starting there would read past the table.
  EXPECT_EQ(InterpolTable(std::nextafter(1.0, 0.0), first, 1, many), 10);
  EXPECT_EQ(InterpolTable(std::nextafter(1.0, 0.0), 1, first, many), 0);

  ExpectMath1Error([] { InterpolTable(1, 0, 1, TDoubleArray{1}); },
                   "InterpolTable: pivot array must contain at least 2 values");
  ExpectMath1Error([] { InterpolTable(1, 0, 1, TIntArray{}); },
                   "InterpolTable: pivot array must contain at least 2 values");
  ExpectMath1Error(
      [] {
        InterpolTable(1, 2, 2, TDoubleArray{1, 2});
      },
      "InterpolTable: specified range of pivot array is zero");
}

TEST(Interpolation, Bilinear) {
  // The four corner values come first; the fifth argument moves from 0 towards 20 and the sixth
  // from 0 towards 10.
  EXPECT_EQ(InterpolZofXYRect(0, 10, 20, 30, 0, 0), 0);
  EXPECT_EQ(InterpolZofXYRect(0, 10, 20, 30, 0, 1), 10);
  EXPECT_EQ(InterpolZofXYRect(0, 10, 20, 30, 1, 0), 20);
  EXPECT_EQ(InterpolZofXYRect(0, 10, 20, 30, 1, 1), 30);
  EXPECT_EQ(InterpolZofXYRect(0, 10, 20, 30, 0.5, 0.5), 15);
  EXPECT_EQ(InterpolZofXYRect(0, 10, 20, 30, 2, 0), 40);  // not clamped
}

TEST(Polynomials, RunningPowers) {
  // Coefficients start with the constant term: at x = 2 the sum is 1 + 2 * 2 + 3 * 4 = 17. The
  // centred form evaluates at the last argument minus the centre, here 3 - 1 = 2.
  const TDoubleArray c{1, 2, 3};
  EXPECT_EQ(Polynomial(c, 2, 2), 17);
  EXPECT_EQ(Polynomial(c, 0, 2), 1);
  EXPECT_EQ(Polynomial(c, 1, -1), -1);
  EXPECT_EQ(CenteredPolynomial(c, 2, 1, 3), 17);
  EXPECT_EQ(CenteredPolynomial(c, 2, 3, 3), 1);
  const std::string msg = "Polynomial: invalid order of polynomial";
  ExpectMath1Error([&] { Polynomial(c, 3, 2); }, msg);
  ExpectMath1Error([&] { Polynomial(c, -1, 2); }, msg);
  ExpectMath1Error([] { Polynomial(TDoubleArray{}, 0, 2); }, msg);
  ExpectMath1Error([&] { CenteredPolynomial(c, 3, 1, 3); }, msg);
}

}  // namespace
}  // namespace qel
