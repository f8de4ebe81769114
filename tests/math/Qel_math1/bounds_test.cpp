/*
 * Checks the range helpers for single values and for points in rectangles: membership tests, which
 * can be widened by a tolerance, and confinement, which returns the nearest limit for a number but
 * changes a point in place and reports whether it moved. Limits may come in either order, so many
 * cases pass them reversed.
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

TEST(Bounds, ReversedBoundsAndTolerance) {
  EXPECT_TRUE(WithinBounds(5, 10, 0));
  EXPECT_TRUE(WithinBounds(10, 0, 10));
  EXPECT_FALSE(WithinBounds(10.5, 0, 10));
  EXPECT_TRUE(WithinBounds(10.5, 0, 10, 0.5));
  EXPECT_TRUE(WithinBounds(-0.5, 10, 0, 0.5));
  EXPECT_FALSE(WithinBounds(kNaN, 0, 10));

  EXPECT_EQ(ConfineValue(-3, 10, 0), 0);
  EXPECT_EQ(ConfineValue(30, 0, 10), 10);
  EXPECT_EQ(ConfineValue(INT32_MIN, INT32_MAX, 0), 0);
  EXPECT_EQ(ConfineValue(2.5, 3.0, 1.0), 2.5);
  EXPECT_EQ(ConfineValue(-kInf, 3.0, 1.0), 1.0);
  EXPECT_EQ(ConfineValue(7.5f, 3.0f, 1.0f), 3.0f);
}

TEST(Bounds, PointsAndRectangles) {
  const TRectDouble r{10, 5, 0, -5};  // both pairs reversed
  EXPECT_TRUE(WithinRect({0, 5}, r));
  EXPECT_TRUE(WithinRect({3, 0}, r));
  EXPECT_FALSE(WithinRect({3, 5.1}, r));

  TPointDouble inside{3, 0};
  EXPECT_FALSE(ConfinePointToRect(inside, r));
  EXPECT_EQ(inside, (TPointDouble{3, 0}));
  TPointDouble outside{-1, 9};
  // Each coordinate is confined by itself: x = -1 rises to 0 and y = 9 falls to 5, giving the
  // corner.
  EXPECT_TRUE(ConfinePointToRect(outside, r));
  EXPECT_EQ(outside, (TPointDouble{0, 5}));
  TPointDouble onlyY{4, -7};
  EXPECT_TRUE(ConfinePointToRect(onlyY, r));
  EXPECT_EQ(onlyY, (TPointDouble{4, -5}));
}

}  // namespace
}  // namespace qel
