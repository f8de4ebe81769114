/*
 * Checks the polygon routines on outlines small enough to verify by hand, and the convex hull also
 * against a second algorithm on random points. Counter-clockwise order is the positive direction
 * throughout: it gives a positive area, it is the order of the computed hulls, and the convex
 * inside test depends on it. Points on an outline count as outside. ModelHull supplies the
 * reference hull and SameCycle compares it regardless of the starting vertex.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "qel/base/Qel_univconst.h"
#include "qel/math/Qel_math2.h"

namespace qel {
namespace {

TEST(SphereGreatCircleDist, QuarterCircleAndEqualPoints) {
  // The arguments are radius, then latitude and longitude of both points in degrees; 90 degrees of
  // the equator are a quarter of the circumference.
  EXPECT_DOUBLE_EQ(SphereGreatCircleDist(6371, 0, 0, 0, 90), 6371 * std::numbers::pi / 2);
  // The cosine of equal points may round above 1; it is clamped.
  for (const double lat : {0.0, 12.3456789, 47.1, -89.9})
    EXPECT_EQ(SphereGreatCircleDist(6371, lat, 11.7, lat, 11.7), 0.0) << lat;
}

TEST(ReducePolygon, DuplicatesAndCollinearVertices) {
  struct Case {
    TPDblArray in, out;
  };
  // The first and last vertices stay, and the outline is not treated as closed. In the second case
  // the turning point (1, 0) goes, which leaves two equal ends that are not merged.
  const Case cases[] = {
      {{{0, 0}, {0, 0}, {1, 1}, {2, 2}, {2, 0}}, {{0, 0}, {2, 2}, {2, 0}}},
      {{{0, 0}, {1, 0}, {0, 0}}, {{0, 0}, {0, 0}}},                  // turning back along the line
      {{{0, 0}, {0, 1}, {0, 3}, {1, 3}}, {{0, 0}, {0, 3}, {1, 3}}},  // both edges vertical
      {{{0, 0}, {1, 0}, {1, 0}, {1, 5}}, {{0, 0}, {1, 0}, {1, 5}}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    TPDblArray p = c.in;
    EXPECT_EQ(ReducePolygon(p), static_cast<int>(c.out.size()));
    EXPECT_EQ(p, c.out);
  }
  TPIntArray ip{{0, 0}, {0, 0}, {1, 1}, {2, 2}, {2, 0}};
  // The overload for integer points follows the same rules and leaves (0, 0), (2, 2), (2, 0).
  EXPECT_EQ(ReducePolygon(ip), 3);
  EXPECT_EQ(ip[1].X, 2);
  EXPECT_EQ(ip[2].Y, 0);
}

TEST(PointIsInsidePolygon, InsideOutsideAndBoundary) {
  const TPDblArray square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  struct Case {
    double x, y;
    bool inside;
  };
  // Corners and edge points of the square give false; (0.999, 0.001) lies just within and gives
  // true.
  const Case cases[] = {{0.5, 0.5, true}, {1, 0.5, false}, {2, 2, false},      {0, 0, false},
                        {0.5, 0, false},  {0.5, 1, false}, {-0.5, 0.5, false}, {0.999, 0.001, true}};
  for (const Case& c : cases) EXPECT_EQ(PointIsInsidePolygon(c.x, c.y, square), c.inside) << c.x << ", " << c.y;
  // A concave outline: the notch is outside.
  const TPDblArray notch{{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}};
  EXPECT_TRUE(PointIsInsidePolygon(1, 1, notch));
  // At x = 2 the outline only reaches up to y = 1, so (2, 3) is outside although the bounding box
  // contains it.
  EXPECT_FALSE(PointIsInsidePolygon(2, 3, notch));
  EXPECT_FALSE(PointIsInsidePolygon(0.5, 0.5, {}));
}

TEST(PolygonArea, SignAndIntersections) {
  int crossings = -99;
  EXPECT_EQ(PolygonArea({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, crossings), 1.0);
  EXPECT_EQ(crossings, 0);
  EXPECT_EQ(PolygonArea({{0, 1}, {1, 1}, {1, 0}, {0, 0}}), -1.0);
  // The two diagonals cross once, and the triangles on either side run in opposite directions, so
  // their areas cancel.
  EXPECT_EQ(PolygonArea({{0, 0}, {1, 1}, {1, 0}, {0, 1}}, crossings), 0.0);  // bow tie
  EXPECT_EQ(crossings, 1);
  // The count still holds 1 from the bow tie, so this shows that an empty polygon resets it.
  EXPECT_EQ(PolygonArea({}, crossings), 0.0);
  EXPECT_EQ(crossings, 0);
}

TEST(PolygonLengthAndBounds, OpenClosedEmpty) {
  const TPDblArray tri{{0, 0}, {3, 0}, {3, 4}};
  EXPECT_EQ(PolygonLength(tri, false), 7.0);
  // Closing adds the edge from (3, 4) back to (0, 0), of length 5.
  EXPECT_EQ(PolygonLength(tri, true), 12.0);
  EXPECT_EQ(PolygonLength({}, true), 0.0);
  double x0 = 9, y0 = 9, x1 = 9, y1 = 9;
  OuterRectOfPolygon({}, x0, y0, x1, y1);
  // An empty polygon leaves the four outputs as they were, 4 * 9 = 36.
  EXPECT_EQ(x0 + y0 + x1 + y1, 36.0);
  OuterRectOfPolygon({{1, 5}, {-2, 3}, {4, -1}}, x0, y0, x1, y1);
  EXPECT_EQ((std::vector<double>{x0, y0, x1, y1}), (std::vector<double>{-2, -1, 4, 5}));
}

TEST(DistanceToPolygon, EdgesAndDegenerateInput) {
  const TPDblArray tri{{0, 0}, {4, 0}, {4, 4}};
  EXPECT_EQ(DistanceToPolygon({2, -1}, tri, false), 1.0);
  EXPECT_DOUBLE_EQ(DistanceToPolygon({0, 4}, tri, false), 4.0);
  // Open, the nearest points are the ends, 4 away. Closing adds the diagonal y = x, at 4 / sqrt(2)
  // = sqrt(8).
  EXPECT_DOUBLE_EQ(DistanceToPolygon({0, 4}, tri, true), std::sqrt(8.0));
  EXPECT_EQ(DistanceToPolygon({0, 4}, {}, true), uc_MaxDouble);
  EXPECT_EQ(DistanceToPolygon({0, 4}, {{1, 1}}, false), uc_MaxDouble);
  // A single point has no edge when open, but closed it forms an edge to itself, so the distance
  // to the point counts.
  EXPECT_DOUBLE_EQ(DistanceToPolygon({0, 4}, {{0, 1}}, true), 3.0);
}

TEST(DiffPolygon, ModesAndBack) {
  const TPDblArray poly{{0, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 1}};
  struct Case {
    int mode;
    TPDblArray diffs;
  };
  // Mode 0 keeps every difference, 1 drops zero vectors, and 2 also merges neighbours on one line.
  // The unknown mode -3 acts like 0.
  const Case cases[] = {{0, {{1, 0}, {0, 0}, {1, 0}, {0, 1}}},
                        {1, {{1, 0}, {1, 0}, {0, 1}}},
                        {2, {{2, 0}, {0, 1}}},
                        {-3, {{1, 0}, {0, 0}, {1, 0}, {0, 1}}}};
  for (const Case& c : cases) {
    TPDblArray d{{9, 9}};
    EXPECT_EQ(ConvertToDiffPolygon(poly, d, c.mode), static_cast<int>(c.diffs.size()));
    EXPECT_EQ(d, c.diffs) << c.mode;
  }
  // Opposite vectors on one line share their slope and are merged too.
  TPDblArray d;
  // (2, 2) and (-1, -1) merge to (1, 1), and the vertical (0, 4) and (0, -2) to (0, 2).
  EXPECT_EQ(ConvertToDiffPolygon({{0, 0}, {2, 2}, {1, 1}, {1, 5}, {1, 3}}, d, 2), 2);
  EXPECT_EQ(d, (TPDblArray{{1, 1}, {0, 2}}));
  EXPECT_EQ(ConvertToDiffPolygon({{3, 3}}, d, 0), 0);
  TPDblArray back;
  // The start point comes first, so n differences give n + 1 points.
  EXPECT_EQ(ConvertFromDiffPolygon({5, 5}, {{1, 0}, {0, 1}}, back), 3);
  EXPECT_EQ(back, (TPDblArray{{5, 5}, {6, 5}, {6, 6}}));
}

// The hull by Andrew's monotone chain, counter-clockwise, without collinear points.
TPDblArray ModelHull(TPDblArray p) {
  std::sort(p.begin(), p.end(),
            [](const TPointDouble& a, const TPointDouble& b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); });
  // Positive when o, a, b turn left. The loops below drop the last vertex at 0 or less, which
  // removes right turns, collinear points and duplicates.
  auto cross = [](const TPointDouble& o, const TPointDouble& a, const TPointDouble& b) {
    return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
  };
  TPDblArray h(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // The way back builds the upper chain; t keeps the loop from removing vertices of the finished
  // lower one. p must not be empty, since p.size() - 1 would wrap.
  for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  // The upper chain ends on the starting point again, so that last entry is cut off.
  h.resize(k - 1);
  return h;
}

// a and b hold the same points in the same cyclic order.
bool SameCycle(const TPDblArray& a, const TPDblArray& b) {
  if (a.size() != b.size()) return false;
  // Tries each rotation s of a but never the reverse order, so a hull running clockwise does not
  // match. Two empty lists give false, as there is no rotation to try.
  for (size_t s = 0; s < a.size(); ++s) {
    bool same = true;
    for (size_t i = 0; i < a.size() && same; ++i) {
      const TPointDouble &p = a[(s + i) % a.size()], &q = b[i];
      same = std::fabs(p.X - q.X) < 1e-12 && std::fabs(p.Y - q.Y) < 1e-12;
    }
    if (same) return true;
  }
  return false;
}

TEST(Convex2DHull, SquareWithCentreAndSmallSets) {
  const TPDblArray square{{1, 1}, {-1, 1}, {0, 0}, {-1, -1}, {1, -1}};
  // From straight down counter-clockwise the first corner is (1, -1).
  EXPECT_EQ(Convex2DHull(square), (TPDblArray{{1, -1}, {1, 1}, {-1, 1}, {-1, -1}}));
  const TPDblArray three{{5, 1}, {0, 0}, {1, 7}};
  // Three points come back in the given order, even though these run clockwise.
  EXPECT_EQ(Convex2DHull(three), three);
  EXPECT_TRUE(Convex2DHull({}).empty());
}

TEST(Convex2DHull, ChordsSpanningMoreThanHalfATurn) {
  const TPDblArray pts{{4.02, 4.37}, {2.71, -1.9}, {2.63, -1.11}, {-4.9, -0.47}, {2.14, -1.59}};
  const TPDblArray hull = Convex2DHull(pts);
  EXPECT_TRUE(SameCycle(hull, ModelHull(pts))) << hull.size() << " vertices";
  std::mt19937_64 gen(4711);
  std::uniform_real_distribution<double> d(-5.0, 5.0);
  std::uniform_int_distribution<int> count(4, 12);
  int checked = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    TPDblArray p(static_cast<size_t>(count(gen)));
    // Rounding to hundredths makes equal coordinates possible, so the sets can contain duplicates
    // and collinear points.
    for (TPointDouble& q : p) q = {std::round(d(gen) * 100) / 100, std::round(d(gen) * 100) / 100};
    const TPDblArray model = ModelHull(p);
    // Sets whose hull is not a real polygon are skipped; the count checked at the end makes sure
    // that nearly all trials were compared.
    if (model.size() < 3) continue;
    ++checked;
    const TPDblArray hull = Convex2DHull(p);
    ASSERT_TRUE(SameCycle(hull, model)) << "trial " << trial;
    EXPECT_GT(PolygonArea(hull), 0.0);
  }
  EXPECT_GT(checked, 19000);
}

TEST(PointIsInsideConvexHull, OrientationMatters) {
  const TPDblArray ccw{{0, 0}, {4, 0}, {0, 4}};
  const TPDblArray cw{{0, 0}, {0, 4}, {4, 0}};
  EXPECT_TRUE(PointIsInsideConvexHull(1, 1, ccw));
  EXPECT_FALSE(PointIsInsideConvexHull(0, 0, ccw));
  EXPECT_FALSE(PointIsInsideConvexHull(2, 0, ccw));
  EXPECT_FALSE(PointIsInsideConvexHull(3, 3, ccw));
  // The same inner point as in the first check, but with the vertices clockwise it is reported as
  // outside.
  EXPECT_FALSE(PointIsInsideConvexHull(1, 1, cw));
  EXPECT_FALSE(PointIsInsideConvexHull(1, 1, {}));
}

}  // namespace
}  // namespace qel
