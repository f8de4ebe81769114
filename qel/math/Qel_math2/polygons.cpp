/*
 * Simplifies, measures and tests planar polygons given as vertex arrays, and builds convex hulls.
 * Area and containment tests include the edge from the last vertex to the first, while length and
 * distance include it only on request. The two difference routines undo each other, up to
 * rounding, when Mode is 0 and the start point is kept. Convex2DHull delivers the
 * counter-clockwise order that PointIsInsideConvexHull needs.
 */
#include "qel/math/Qel_math2/polygons.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

#include "qel/base/Qel_univconst.h"
#include "qel/math/Qel_math1/geometry.h"

namespace qel {

namespace {

template <class TPoly>
int ReducePolygonOf(TPoly& Polygon) {
  if (Polygon.empty()) return 0;
  TPoly list;
  list.reserve(Polygon.size());
  list.push_back(Polygon[0]);
  for (size_t i = 1; i < Polygon.size(); ++i)
    if (!(Polygon[i].X == list.back().X && Polygon[i].Y == list.back().Y)) list.push_back(Polygon[i]);
  std::vector<char> marked(list.size(), 0);
  // The first and last vertices are never marked. Each vertex is judged against its neighbours in
  // list, marked or not, so the result does not depend on earlier removals.
  for (size_t i = 1; i + 1 < list.size(); ++i) {
    // Converting before the subtraction keeps integer coordinates from overflowing.
    const double dx1 = static_cast<double>(list[i - 1].X) - list[i].X,
                 dy1 = static_cast<double>(list[i - 1].Y) - list[i].Y;
    const double dx2 = static_cast<double>(list[i].X) - list[i + 1].X,
                 dy2 = static_cast<double>(list[i].Y) - list[i + 1].Y;
    // Slopes are compared only if neither edge is vertical. For (0,0), (1,1), (2,2), (2,5) the
    // slopes 1 and 1 mark (1,1), while (2,2) stays because its second edge is vertical.
    if (dx1 != 0.0 && dx2 != 0.0)
      marked[i] = std::fabs(dy1 / dx1 - dy2 / dx2) < 1e-10;
    else if (dx1 != 0.0)
      marked[i] = dy2 == 0.0;
    else
      marked[i] = dx2 == 0.0;
  }
  Polygon.clear();
  for (size_t i = 0; i < list.size(); ++i)
    if (!marked[i]) Polygon.push_back(list[i]);
  return static_cast<int>(Polygon.size());
}

// The crossing factor of the test point A for the edge B-C: 0 on the edge, -1 when a ray from
// A crosses it, +1 otherwise.
int CrossingFactor(const TPointDouble& A, TPointDouble B, TPointDouble C) {
  if (A.Y == B.Y && A.Y == C.Y) {
    const bool between = (B.X <= A.X && A.X <= C.X) || (C.X <= A.X && A.X <= B.X);
    return between ? 0 : 1;
  }
  // With B as the lower end, the sign of delta below tells on which side of the edge A lies.
  if (B.Y > C.Y) std::swap(B, C);
  // The range test that follows excludes the lower end, so a point lying on it must be caught
  // first.
  if (A.X == B.X && A.Y == B.Y) return 0;
  // The lower end is excluded and the upper included, so a ray through a vertex where the outline
  // continues upwards counts one crossing, not two.
  if (A.Y <= B.Y || A.Y > C.Y) return 1;
  // Positive when the edge lies towards larger X. A = (0,0), B = (1,-1), C = (1,1) give 1 * 1 -
  // (-1) * 1 = 2, a crossing.
  const double delta = (B.X - A.X) * (C.Y - A.Y) - (B.Y - A.Y) * (C.X - A.X);
  if (delta > 0.0) return -1;
  if (delta < 0.0) return 1;
  return 0;
}

}  // namespace

double SphereGreatCircleDist(double Radius, double Lat1, double Long1, double Lat2, double Long2) {
  constexpr double rad = std::numbers::pi / 180.0;
  const double phi1 = Lat1 * rad, phi2 = Lat2 * rad;
  double c = std::cos(phi1) * std::cos(phi2) * std::cos((Long1 - Long2) * rad) + std::sin(phi1) * std::sin(phi2);
  // Rounding can push the cosine of coinciding or opposite points just outside the range, where
  // acos returns NaN.
  c = std::clamp(c, -1.0, 1.0);
  return Radius * std::acos(c);
}

int ReducePolygon(TPDblArray& Polygon) { return ReducePolygonOf(Polygon); }
int ReducePolygon(TPIntArray& Polygon) { return ReducePolygonOf(Polygon); }

bool PointIsInsidePolygon(double x, double y, const TPDblArray& Polygon) {
  if (Polygon.empty()) return false;
  const TPointDouble a{x, y};
  // The leading minus turns an odd number of crossings into +1 and an even number into -1. A
  // factor of 0 means the point is on an edge; it ends the loop and yields false.
  int t = -CrossingFactor(a, Polygon.back(), Polygon.front());
  for (size_t i = 0; i + 1 < Polygon.size() && t != 0; ++i) t *= CrossingFactor(a, Polygon[i], Polygon[i + 1]);
  return t == 1;
}

double PolygonArea(const TPDblArray& Polygon) {
  if (Polygon.empty()) return 0.0;
  const size_t h = Polygon.size() - 1;
  // Sums signed trapezoids between the edges and the x axis, the closing edge first. For (0,0),
  // (1,0), (1,1), (0,1) only the top edge contributes, (1 - 0) * (1 + 1) = 2, and half of it is
  // the area 1.
  double s = (Polygon[h].X - Polygon[0].X) * (Polygon[h].Y + Polygon[0].Y);
  for (size_t i = 0; i < h; ++i) s += (Polygon[i].X - Polygon[i + 1].X) * (Polygon[i].Y + Polygon[i + 1].Y);
  return 0.5 * s;
}

double PolygonArea(const TPDblArray& Polygon, int& Intersections) {
  const size_t n = Polygon.size();
  // Neighbouring edges meet at their shared vertex and are counted below. A polygon of n >= 3
  // vertices has n such pairs, which this start value cancels: a square has 6 pairs, 4 of them
  // neighbours.
  Intersections = -static_cast<int>(n);
  if (n > 0) {
    const size_t h = n - 1;
    for (size_t i = 0; i < h; ++i) {
      for (size_t j = i + 1; j < h; ++j)
        if (SegmentsIntersect(Polygon[i], Polygon[i + 1], Polygon[j], Polygon[j + 1])) ++Intersections;
      if (SegmentsIntersect(Polygon[i], Polygon[i + 1], Polygon[h], Polygon[0])) ++Intersections;
    }
  }
  return PolygonArea(Polygon);
}

double PolygonLength(const TPDblArray& Polygon, bool Closed) {
  if (Polygon.empty()) return 0.0;
  double s = 0.0;
  for (size_t i = 0; i + 1 < Polygon.size(); ++i) s += EuclideanDistance(Polygon[i], Polygon[i + 1]);
  if (Closed) s += EuclideanDistance(Polygon.back(), Polygon.front());
  return s;
}

void OuterRectOfPolygon(const TPDblArray& Polygon, double& MinX, double& MinY, double& MaxX, double& MaxY) {
  if (Polygon.empty()) return;
  MinX = MaxX = Polygon[0].X;
  MinY = MaxY = Polygon[0].Y;
  for (const TPointDouble& p : Polygon) {
    if (p.X < MinX) MinX = p.X;
    if (p.X > MaxX) MaxX = p.X;
    if (p.Y < MinY) MinY = p.Y;
    if (p.Y > MaxY) MaxY = p.Y;
  }
}

double DistanceToPolygon(const TPointDouble& Point, const TPDblArray& Polygon, bool Closed) {
  double best = uc_MaxDouble;
  for (size_t i = 0; i + 1 < Polygon.size(); ++i)
    best = std::min(best, DistanceToSegment(Point, Polygon[i], Polygon[i + 1]));
  if (Closed && !Polygon.empty()) best = std::min(best, DistanceToSegment(Point, Polygon.back(), Polygon.front()));
  return best;
}

int ConvertToDiffPolygon(const TPDblArray& Polygon, TPDblArray& Differences, int Mode) {
  // Polygon and Differences must be separate arrays, as the output is emptied before the input is
  // read.
  Differences.clear();
  for (size_t k = 0; k + 1 < Polygon.size(); ++k) {
    const TPointDouble d{Polygon[k + 1].X - Polygon[k].X, Polygon[k + 1].Y - Polygon[k].Y};
    if (Mode >= 1 && d.X == 0.0 && d.Y == 0.0) continue;
    Differences.push_back(d);
  }
  if (Mode == 2 && !Differences.empty()) {
    auto slope = [](const TPointDouble& v) { return v.X == 0.0 ? 2147483647.0 : v.Y / v.X; };
    TPDblArray groups;
    double groupSlope = 0.0;
    for (const TPointDouble& v : Differences) {
      // Slope ignores direction, so (2,0) followed by (-1,0) merges into (1,0). groupSlope keeps
      // the slope of the run's first vector and does not follow the growing sum.
      if (!groups.empty() && slope(v) == groupSlope) {
        groups.back().X += v.X;
        groups.back().Y += v.Y;
      } else {
        groups.push_back(v);
        groupSlope = slope(v);
      }
    }
    Differences = std::move(groups);
  }
  return static_cast<int>(Differences.size());
}

int ConvertFromDiffPolygon(const TPointDouble& StartPoint, const TPDblArray& Differences, TPDblArray& Polygon) {
  // Differences is read while Polygon is being filled, so the two must not be the same array.
  Polygon.resize(Differences.size() + 1);
  Polygon[0] = StartPoint;
  for (size_t i = 1; i < Polygon.size(); ++i)
    Polygon[i] = {Polygon[i - 1].X + Differences[i - 1].X, Polygon[i - 1].Y + Differences[i - 1].Y};
  return static_cast<int>(Polygon.size());
}

TPDblArray Convex2DHull(const TPDblArray& Points) {
  const size_t n = Points.size();
  if (n < 4) return Points;
  double cx = 0.0, cy = 0.0;
  for (const TPointDouble& p : Points) {
    cx += p.X;
    cy += p.Y;
  }
  cx /= static_cast<double>(n);
  cy /= static_cast<double>(n);
  struct TRow {
    double dx, dy, a;
  };
  std::vector<TRow> rows(n);
  constexpr double twoPi = 2.0 * std::numbers::pi;
  for (size_t i = 0; i < n; ++i) {
    TRow& r = rows[i];
    r.dx = Points[i].X - cx;
    r.dy = Points[i].Y - cy;
    // The quarter turn moves the start of the order from the x axis to straight down; a point
    // directly to the right of the centroid gets the key pi / 2.
    r.a = AngleToXAxis(r.dx, r.dy) + std::numbers::pi / 2.0;
    if (r.a > twoPi) r.a -= twoPi;
  }
  // Counter-clockwise around the centroid from straight down.
  // (A NaN key sorts last, so the order stays a strict one.)
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TRow& u, const TRow& v) { return u.a < v.a || (!std::isnan(u.a) && std::isnan(v.a)); });
  std::vector<char> dropped(n, 0);
  auto r2 = [&](size_t i) { return rows[i].dx * rows[i].dx + rows[i].dy * rows[i].dy; };
  // Of the points in one direction only the farthest can be a vertex.
  for (size_t i = 0; i < n; ++i) {
    if (dropped[i]) continue;
    // The scan covers neighbours within 0.0001 radians and wraps around the array. At equal
    // distance i survives, so coinciding points leave one representative.
    for (size_t j = (i + 1) % n; j != i && std::fabs(rows[i].a - rows[j].a) < 0.0001; j = (j + 1) % n) {
      if (r2(j) <= r2(i))
        dropped[j] = 1;
      else
        dropped[i] = 1;
    }
  }
  size_t alive = n - static_cast<size_t>(std::count(dropped.begin(), dropped.end(), 1));
  // next and prev skip dropped rows and need at least one remaining row to terminate.
  auto next = [&](size_t i) {
    do i = (i + 1) % n;
    while (dropped[i]);
    return i;
  };
  auto prev = [&](size_t i) {
    do i = (i + n - 1) % n;
    while (dropped[i]);
    return i;
  };
  // Inner points: i2 is dropped when it lies on or inside the chord i1-i3, i.e. not to its
  // right going counter-clockwise. An orientation test, valid whatever angle the chord spans;
  // the passes go on until a whole turn keeps every point, so the rest is convex.
  if (alive >= 3) {
    size_t i1 = dropped[0] ? next(0) : 0;
    size_t i2 = next(i1), i3 = next(i2);
    size_t keeps = 0;
    while (alive >= 3 && keeps < alive) {
      const TRow &p1 = rows[i1], &p2 = rows[i2], &p3 = rows[i3];
      // For p1 = (1,0) and p3 = (0,1), the point (1,1) gives -1 and stays, while (0.2,0.2) gives
      // 0.6 and is dropped.
      const double cross = (p3.dx - p1.dx) * (p2.dy - p1.dy) - (p3.dy - p1.dy) * (p2.dx - p1.dx);
      if (cross >= 0.0) {
        dropped[i2] = 1;
        --alive;
        // Dropping i2 gives i1 a new neighbour, so the walk steps back to test i1 again and the
        // count of kept points starts over.
        keeps = 0;
        i2 = i1;
        i1 = prev(i1);
      } else {
        ++keeps;
        i1 = i2;
        i2 = i3;
        i3 = next(i3);
      }
    }
  }
  TPDblArray hull;
  for (size_t i = 0; i < n; ++i)
    if (!dropped[i]) hull.push_back({rows[i].dx + cx, rows[i].dy + cy});
  return hull;
}

bool PointIsInsideConvexHull(double x, double y, const TPDblArray& Hull) {
  if (Hull.empty()) return false;
  // True when (x, y) lies strictly to the left of the direction from A to B. One vertex gives 0,
  // and two vertices demand opposite sides at once, so such hulls contain no point.
  auto left = [&](const TPointDouble& A, const TPointDouble& B) {
    return (x - A.X) * (A.Y - B.Y) + (y - A.Y) * (B.X - A.X) > 0.0;
  };
  if (!left(Hull.back(), Hull.front())) return false;
  for (size_t i = 0; i + 1 < Hull.size(); ++i)
    if (!left(Hull[i], Hull[i + 1])) return false;
  return true;
}

}  // namespace qel
