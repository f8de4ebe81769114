#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "qel/math/Qel_math1.h"

namespace qel {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(Geometry, AngleToXAxis) {
  struct Case {
    double dx, dy, want;
  } cases[] = {{1, 0, 0},       {-1, 0, kPi},         {0, -1, 3 * kPi / 2},  {0, 0, 3 * kPi / 2}, {1, -1, 7 * kPi / 4},
               {0, 1, kPi / 2}, {-1, 1, 3 * kPi / 4}, {-1, -1, 5 * kPi / 4}, {1, 1, kPi / 4}};
  for (const auto& c : cases) EXPECT_NEAR(AngleToXAxis(c.dx, c.dy), c.want, 1e-15) << c.dx << ' ' << c.dy;
}

TEST(Geometry, DistFromRect) {
  const TRect r{0, 0, 10, 10};
  struct Case {
    TPoint p;
    int32_t want;
  } cases[] = {
      {{5, 5}, 0},
      {{0, 5}, 0},
      {{10, 5}, 0},
      {{5, 0}, 0},
      {{5, 10}, 0},
      {{0, 0}, 0},
      {{10, 10}, 0},
      {{-3, 5}, 3},
      {{13, 5}, 3},
      {{5, -4}, 4},
      {{5, 12}, 2},
      {{13, 14}, 5},
      {{-3, -4}, 5},
      {{11, -1}, 1},
      // Far points must not wrap around in 32-bit squares.
      {{-100000, -100000}, 141421},
      {{INT32_MIN, 5}, INT32_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(DistFromRect(c.p, r), c.want) << c.p.X << ',' << c.p.Y;
  // Reversed edges describe the same rectangle.
  EXPECT_EQ(DistFromRect({5, 5}, TRect{10, 10, 0, 0}), 0);
  EXPECT_EQ(DistFromRect({13, 14}, TRect{10, 0, 0, 10}), 5);
}

TEST(Geometry, DistFromEllipse) {
  struct Case {
    TPointDouble p;
    double cx, cy, a, b;
    double want;
    TPointDouble nearest;
  } cases[] = {
      {{5, 0}, 0, 0, 3, 1, 2, {3, 0}},      {{-5, 0}, 0, 0, 3, 1, 2, {-3, 0}},
      {{0, 3}, 0, 0, 3, 1, 2, {0, 1}},      {{0, 0}, 0, 0, 3, 1, 1, {0, 1}},  // centre: the end of the minor axis
      {{0, 1}, 0, 0, 3, 1, 0, {0, 1}},                                        // on the ellipse
      {{11, 2}, 10, 2, 1, 3, 0, {11, 2}},                                     // on it, taller than wide, shifted
      {{10, -3}, 10, 2, 1, 3, 2, {10, -1}},
  };
  for (const auto& c : cases) {
    TPointDouble n{};
    EXPECT_NEAR(DistFromEllipse(c.p, c.cx, c.cy, c.a, c.b, n), c.want, 1e-12) << c.p.X << ',' << c.p.Y;
    EXPECT_NEAR(n.X, c.nearest.X, 1e-12);
    EXPECT_NEAR(n.Y, c.nearest.Y, 1e-12);
  }
  // Centre of a circle: distance 2 to some point of the circle.
  TPointDouble n{};
  EXPECT_EQ(DistFromEllipse({1, 1}, 1, 1, 2, 2, n), 2);
  EXPECT_NEAR(std::hypot(n.X - 1, n.Y - 1), 2, 1e-15);
  // A general point: the nearest point lies on the ellipse and the distance is its distance.
  for (const TPointDouble p : {TPointDouble{4, 3}, TPointDouble{-1, 0.5}, TPointDouble{0.3, -2}}) {
    const double d = DistFromEllipse(p, 0, 0, 3, 1, n);
    EXPECT_NEAR(n.X * n.X / 9 + n.Y * n.Y, 1, 1e-12);
    EXPECT_NEAR(std::hypot(p.X - n.X, p.Y - n.Y), d, 1e-12);
    // No other point of the ellipse is closer.
    for (int k = 0; k < 360; ++k) {
      const double t = k * kPi / 180;
      EXPECT_GE(std::hypot(p.X - 3 * std::cos(t), p.Y - std::sin(t)), d - 1e-12);
    }
  }
}

TEST(Geometry, OrientationAndSegments) {
  EXPECT_EQ(CcwTriangle({0, 0}, {1, 0}, {0, 1}), 1);
  EXPECT_EQ(CcwTriangle({0, 0}, {0, 1}, {1, 0}), -1);
  EXPECT_EQ(CcwTriangle({0, 0}, {1, 1}, {2, 2}), 0);

  struct Case {
    TPointDouble p1, p2, q1, q2;
    bool want;
  } cases[] = {
      {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
      {{0, 0}, {1, 0}, {0, 1}, {1, 1}, false},
      {{0, 0}, {1, 0}, {1, 0}, {1, 5}, true},   // touching at an end
      {{0, 0}, {1, 0}, {2, 0}, {2, 1}, false},  // the line of one meets the other beyond its end
      // Collinear: only overlapping or touching segments intersect.
      {{0, 0}, {1, 0}, {2, 0}, {3, 0}, false},
      {{0, 0}, {2, 0}, {1, 0}, {3, 0}, true},
      {{0, 0}, {1, 0}, {1, 0}, {3, 0}, true},
      {{3, 0}, {2, 0}, {1, 0}, {0, 0}, false},
      {{0, 0}, {0, 1}, {0, 2}, {0, 3}, false},  // vertical
      {{0, 0}, {4, 4}, {1, 1}, {2, 2}, true},   // one inside the other
      {{5, 5}, {5, 5}, {0, 0}, {1, 1}, false},  // a point on the line, off the segment
      {{0.5, 0.5}, {0.5, 0.5}, {0, 0}, {1, 1}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SegmentsIntersect(c.p1, c.p2, c.q1, c.q2), c.want) << c.p1.X << ',' << c.p1.Y << ' ' << c.q1.X;
    EXPECT_EQ(SegmentsIntersect(c.q1, c.q2, c.p1, c.p2), c.want);
  }
}

TEST(Geometry, Distances) {
  EXPECT_EQ(DistanceToSegment({5, 5}, {0, 0}, {0, 0}), std::sqrt(50.0));
  EXPECT_EQ(DistanceToSegment({-3, 4}, {0, 0}, {10, 0}), 5);
  EXPECT_EQ(DistanceToSegment({13, 4}, {0, 0}, {10, 0}), 5);
  EXPECT_EQ(DistanceToSegment({5, 4}, {0, 0}, {10, 0}), 4);
  EXPECT_EQ(EuclideanDistance(TPointDouble{0, 0}, TPointDouble{3, 4}), 5);
  EXPECT_EQ(EuclideanDistance(1, 1, 4, -3), 5);
}

}  // namespace
}  // namespace qel
