/*
 * Answers distance, orientation and intersection questions in the plane. DistFromEllipse moves the
 * point into the first quadrant of a centred ellipse with its longer axis first, lets EllipseCore
 * and the bisection in EllipseRoot find the nearest point, and maps that back. SegmentsIntersect
 * rests on the sign returned by CcwTriangle, and DistanceToSegment projects the point onto the
 * segment and measures with EuclideanDistance.
 */
#include "qel/math/Qel_math1/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

// Limits only the upper end, as the callers pass distances that are not negative.
int32_t Saturate(int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)); }

// Root of the distance equation by bisection (r0 = (e0 / e1)^2, z = y / e, g = |z|^2 - 1).
double EllipseRoot(double r0, double z0, double z1, double g) {
  // The function g falls as s grows, and the start values enclose its root: g is not negative at
  // s0 and not positive at s1. As z1 > 0 and r0 >= 1, both divisors stay positive.
  const double n0 = r0 * z0;
  double s0 = z1 - 1;
  double s1 = g > 0 ? std::sqrt(n0 * n0 + z1 * z1) - 1 : 0;
  double s = 0;
  for (int i = 0; i < 1075; ++i) {
    s = (s0 + s1) / 2;
    // The midpoint equals an end once no double lies between them, so the bracket cannot shrink
    // further.
    if (s == s0 || s == s1) break;
    const double ratio0 = n0 / (s + r0);
    const double ratio1 = z1 / (s + 1);
    g = ratio0 * ratio0 + ratio1 * ratio1 - 1;
    if (g > 0)
      s0 = s;
    else if (g < 0)
      s1 = s;
    else
      break;
  }
  return s;
}

// Nearest point x of the ellipse with semi-axes e0 >= e1 to y in the first quadrant.
double EllipseCore(double e0, double e1, double y0, double y1, double& x0, double& x1) {
  if (y1 > 0) {
    if (y0 > 0) {
      const double z0 = y0 / e0;
      const double z1 = y1 / e1;
      const double g = z0 * z0 + z1 * z1 - 1;
      // The point lies on the ellipse and is its own nearest point.
      if (g == 0) {
        x0 = y0;
        x1 = y1;
        return 0;
      }
      const double r0 = (e0 / e1) * (e0 / e1);
      const double s = EllipseRoot(r0, z0, z1, g);
      x0 = r0 * y0 / (s + r0);
      x1 = y1 / (s + 1);
      return std::sqrt((x0 - y0) * (x0 - y0) + (x1 - y1) * (x1 - y1));
    }
    // On the shorter axis, away from the centre, the nearest point is the end of that axis.
    x0 = 0;
    x1 = e1;
    return std::fabs(y1 - e1);
  }
  const double w = e0 * y0;
  const double d0 = e0 * e0 - e1 * e1;
  // On the longer axis near the centre the nearest point lies off the axis. With e0 = 5, e1 = 3
  // and y0 = 1.6, w is 8 and d0 is 16, so q = 0.5 and x0 = 2.5. For a circle d0 is 0, the test
  // fails and nothing is divided by it.
  if (w < d0) {
    const double q = w / d0;
    x0 = e0 * q;
    x1 = e1 * std::sqrt(1 - q * q);
    return std::sqrt((x0 - y0) * (x0 - y0) + x1 * x1);
  }
  x0 = e0;
  x1 = 0;
  return std::fabs(y0 - e0);
}

}  // namespace

double AngleToXAxis(double dx, double dy) {
  double a;
  if (dx != 0) {
    // atan covers only the right half plane, so a negative dx adds half a turn: (-1, -1) gives pi
    // / 4 + pi. A negative result, as for (1, -1), gains a full turn below.
    a = std::atan(dy / dx);
    if (dx < 0) a += std::numbers::pi;
  } else {
    a = dy > 0 ? std::numbers::pi / 2 : 3 * std::numbers::pi / 2;
  }
  if (a < 0) a += 2 * std::numbers::pi;
  if (a > 2 * std::numbers::pi) a -= 2 * std::numbers::pi;
  return a;
}

int32_t DistFromRect(const TPoint& P, const TRect& R) {
  // 64-bit differences and squares in double: far points cannot wrap to a wrong distance.
  const int64_t left = std::min(R.Left, R.Right), right = std::max(R.Left, R.Right);
  const int64_t top = std::min(R.Top, R.Bottom), bottom = std::max(R.Top, R.Bottom);
  const int64_t x = P.X, y = P.Y;
  if (left < x && x < right) {
    if (y < top) return Saturate(top - y);
    if (y <= bottom) return 0;
    return Saturate(y - bottom);
  }
  if (top < y && y < bottom) return Saturate(x <= left ? left - x : x - right);
  // P is now neither directly above, below nor beside the rectangle, so a corner is nearest;
  // offsets of 3 and 4 give 5.
  double best = std::numeric_limits<double>::infinity();
  for (const int64_t cx : {left, right})
    for (const int64_t cy : {top, bottom}) {
      const double dx = static_cast<double>(x - cx), dy = static_cast<double>(y - cy);
      best = std::min(best, std::sqrt(dx * dx + dy * dy));
    }
  return RoundInt(best);
}

double DistFromEllipse(const TPointDouble& P, double cx, double cy, double a, double b, TPointDouble& Nearest) {
  double y0 = P.X - cx, y1 = P.Y - cy;
  const bool swapped = a < b;
  // EllipseCore needs e0 >= e1, so the coordinates change places along with the axes.
  if (swapped) std::swap(y0, y1);
  const double e0 = swapped ? b : a, e1 = swapped ? a : b;
  const bool neg0 = y0 < 0, neg1 = y1 < 0;
  if (neg0) y0 = -y0;
  if (neg1) y1 = -y1;
  double x0 = 0, x1 = 0;
  const double dist = EllipseCore(e0, e1, y0, y1, x0, x1);
  // The steps are undone in reverse order: the sign flags belong to the exchanged coordinates, so
  // the signs return before the swap.
  if (neg0) x0 = -x0;
  if (neg1) x1 = -x1;
  if (swapped) std::swap(x0, x1);
  Nearest = {x0 + cx, x1 + cy};
  return dist;
}

int32_t CcwTriangle(const TPointDouble& A, const TPointDouble& B, const TPointDouble& C) {
  // Twice the signed area of the triangle: (0, 0), (1, 0), (0, 1) gives 1.
  const double d = (B.X - A.X) * (C.Y - A.Y) - (C.X - A.X) * (B.Y - A.Y);
  return d > 0 ? 1 : (d < 0 ? -1 : 0);
}

bool SegmentsIntersect(const TPointDouble& P1, const TPointDouble& P2, const TPointDouble& Q1, const TPointDouble& Q2) {
  const int32_t p1 = CcwTriangle(P1, P2, Q1), p2 = CcwTriangle(P1, P2, Q2);
  // Both ends of Q lie strictly on the same side of the line through P1 and P2, so the segments
  // cannot meet.
  if (p1 * p2 > 0) return false;
  const int32_t q1 = CcwTriangle(Q1, Q2, P1), q2 = CcwTriangle(Q1, Q2, P2);
  if (p1 == 0 && p2 == 0 && q1 == 0 && q2 == 0) {
    // All four on one line: the orientation test cannot tell apart segments that lie side by
    // side with a gap, so their extents must overlap on both axes.
    auto overlap = [](double a1, double a2, double b1, double b2) {
      // The larger start must not exceed the smaller end: 0..1 and 2..3 compare 2 with 1 and do
      // not overlap.
      return std::max(std::min(a1, a2), std::min(b1, b2)) <= std::min(std::max(a1, a2), std::max(b1, b2));
    };
    return overlap(P1.X, P2.X, Q1.X, Q2.X) && overlap(P1.Y, P2.Y, Q1.Y, Q2.Y);
  }
  return q1 * q2 <= 0;
}

double DistanceToSegment(const TPointDouble& P, const TPointDouble& A, const TPointDouble& B) {
  const double bx = B.X - A.X, by = B.Y - A.Y;
  const double len2 = bx * bx + by * by;
  // t is the position of the projection along A-B, 0 at A and 1 at B. The -1 for a segment of
  // length 0 avoids dividing by zero and keeps n at A. For A = (0, 0), B = (4, 0) and P = (1, 3),
  // t is 0.25, n is (1, 0) and the distance 3.
  const double t = len2 == 0 ? -1 : ((P.X - A.X) * bx + (P.Y - A.Y) * by) / len2;
  TPointDouble n = A;
  if (t > 1)
    n = B;
  else if (t >= 0)
    n = {A.X + t * bx, A.Y + t * by};
  return EuclideanDistance(P, n);
}

double EuclideanDistance(const TPointDouble& P, const TPointDouble& Q) { return EuclideanDistance(P.X, P.Y, Q.X, Q.Y); }

double EuclideanDistance(double x1, double y1, double x2, double y2) {
  return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

}  // namespace qel
