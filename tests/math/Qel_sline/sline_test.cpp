/*
 * Checks a straight line stored as A*x + B*y + C = 0: its setters, the ways to construct it,
 * intersection, angle, signed distance, conversion to other forms and clipping to a box. The signs
 * of A and B carry an orientation, which decides the direction angle and the side on which
 * distances are positive. A vertical line has B = 0, so solving for y raises an error unless the
 * SubstituteInf switch replaces the zero divisor by a tiny number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "qel/base/Qel_qelbase.h"
#include "qel/math/Qel_sline.h"

namespace qel {
namespace {

std::vector<double> Params(const TSLine& l) { return {l.ParA(), l.ParB(), l.ParC()}; }

// The text of the EQELSLineError that f raises ("" when none).
template <class F>
std::string Raised(F&& f) {
  // EQELError is caught first. If EQELSLineError derived from it, the message would be lost and
  // "EQELError" returned, so the comparisons with message texts also show that the two types are
  // unrelated.
  try {
    f();
  } catch (const EQELError&) {
    return "EQELError";
  } catch (const EQELSLineError& e) {
    return e.what();
  }
  return "";
}

TEST(TSLine, FreshLineAndSetters) {
  TSLine l;
  EXPECT_EQ(Params(l), (std::vector<double>{0, 1, 0}));
  EXPECT_FALSE(l.SubstituteInf());
  EXPECT_EQ(l.Direction(), 0.0);
  l.SetParA(0);  // B is 1
  EXPECT_EQ(Raised([&] { l.SetParB(0); }), "parameter A and B must not both be zero");
  EXPECT_EQ(l.ParB(), 1.0);
  // A has to become non-zero before B may be set to 0; a refused setter leaves the old value in
  // place.
  l.SetParA(2);
  l.SetParB(0);
  EXPECT_EQ(Raised([&] { l.SetParA(0); }), "parameter A and B must not both be zero");
  EXPECT_EQ(l.ParA(), 2.0);
  l.SetParC(-3);
  EXPECT_EQ(Params(l), (std::vector<double>{2, 0, -3}));
}

TEST(TSLine, Construction) {
  TSLine l, other;
  EXPECT_TRUE(l.LineFrom2Points(0, 0, 1, 1));
  EXPECT_EQ(Params(l), (std::vector<double>{-1, 1, 0}));
  // Two equal points define no line: the result is false and the previous parameters stay.
  EXPECT_FALSE(l.LineFrom2Points(2, 3, 2, 3));
  EXPECT_EQ(Params(l), (std::vector<double>{-1, 1, 0}));
  l.LineFromSlopeIcpt(2, 5);
  EXPECT_EQ(Params(l), (std::vector<double>{2, -1, 5}));
  l.LineThroughPoint(1, 2, std::numbers::pi / 2);  // vertical through x = 1
  EXPECT_NEAR(l.Distance(4, 7), -3.0, 1e-15);      // the normal (-1, 0) points left
  other.LineFromSlopeIcpt(1, 0);
  l.NormalLine(1, 1, &other);  // y = -x + 2
  EXPECT_DOUBLE_EQ(l.CalcY(3), -1.0);
  l.ParallelLine(0, 3, &other);
  EXPECT_DOUBLE_EQ(l.CalcY(2), 5.0);
  // The parameters of the other line must be read before this one is overwritten, since both are
  // the same object: y = x + 3 becomes y = x.
  l.ParallelLine(0, 0, &l);  // the line itself as the other one
  EXPECT_DOUBLE_EQ(l.CalcY(2), 2.0);
}

TEST(TSLine, IntersectionAngleDistance) {
  TSLine a, b;
  a.LineFromSlopeIcpt(1, 0);
  b.LineFromSlopeIcpt(-1, 2);
  double x = 9, y = 9;
  EXPECT_TRUE(a.InterSection(&b, x, y));
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, 1.0);
  b.LineFromSlopeIcpt(1, 5);
  x = y = 9;
  EXPECT_FALSE(a.InterSection(&b, x, y));
  // Parallel lines have no intersection, and both outputs keep their 9.
  EXPECT_EQ(x + y, 18.0);
  TSLine axis;
  EXPECT_DOUBLE_EQ(axis.AngleBetweenLines(&a), std::numbers::pi / 4);
  b.LineFromSlopeIcpt(-1, 0);
  EXPECT_EQ(a.AngleBetweenLines(&b), 1.5707963267948966);
  EXPECT_EQ(axis.Distance(3, -2), -2.0);  // the normal (0, 1) points up
}

TEST(TSLine, FormsAndTheirErrors) {
  TSLine l;
  ASSERT_TRUE(l.LineFrom2Points(0, 0, 0, 1));  // x = 0: A = -1, B = 0
  EXPECT_DOUBLE_EQ(l.Direction(), std::numbers::pi / 2);
  double k = 7, d = 7;
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {[&] { l.CalcKDForm(k, d); }, "cannot convert to k-d-form if ParB is zero"},
      {[&] { l.CalcY(1); }, "cannot calculate y"},
      {[&] { l.Slope(); }, "slope is infinite"},
      {[&] { l.Intercept(); }, "cannot calculate intercept (line is parallel to y axis)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Raised(c.call), c.message);
  // Both are still 7: CalcKDForm raised its error before writing to either.
  EXPECT_EQ(k + d, 14.0);
  EXPECT_EQ(l.CalcX(5), 0.0);
  l.SetSubstituteInf(true);
  // With A = -1 and C = 0 the zero B is replaced by 1e-100, so y becomes 1e100 instead of an
  // error.
  EXPECT_EQ(l.CalcY(1), (1.0 - 0.0) / 1e-100);
  TSLine h;  // y = 0
  EXPECT_EQ(Raised([&] { h.CalcX(1); }), "cannot calculate x");
  h.LineFromSlopeIcpt(0.5, 1);
  h.CalcKDForm(k, d);
  EXPECT_EQ(k, 0.5);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(h.Slope(), 0.5);
  EXPECT_EQ(h.Intercept(), 1.0);
  EXPECT_EQ(h.CalcX(2), 2.0);
}

// Angles run from 0 up to, but not including, 2 pi, and follow the order of the points: up is pi /
// 2, down is 3 pi / 2, although both are the same vertical line.
TEST(TSLine, Directions) {
  struct Case {
    double x1, y1, x2, y2, angle;
  };
  const double pi = std::numbers::pi;
  const Case cases[] = {{0, 0, 1, 0, 0},   {0, 0, 1, 1, pi / 4},      {0, 0, 0, 1, pi / 2},
                        {0, 0, -1, 0, pi}, {0, 0, 0, -1, 3 * pi / 2}, {0, 0, 1, -1, 7 * pi / 4}};
  for (const Case& c : cases) {
    TSLine l;
    l.LineFrom2Points(c.x1, c.y1, c.x2, c.y2);
    EXPECT_NEAR(l.Direction(), c.angle, 1e-15) << c.x2 << ", " << c.y2;
  }
}

TEST(TSLine, ClipBox) {
  struct Case {
    double k, d;
    bool hit;
    std::vector<double> ends;
  };
  const Case cases[] = {
      {1, 5, true, {0, 5, 5, 10}},  {0, 20, false, {}},
      {1, 0, true, {0, 0, 10, 10}},  // the diagonal: both corners twice
      {2, 0, true, {0, 0, 5, 10}},   // through a corner and out of the top
      {-1, 0, true, {0, 0, 0, 0}},   // touching one corner only
      {0, 3, true, {0, 3, 10, 3}},   // parallel to the x axis
  };
  for (const Case& c : cases) {
    TSLine l;
    l.LineFromSlopeIcpt(c.k, c.d);
    double x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    EXPECT_EQ(l.ClipBox(0, 0, 10, 10, x1, y1, x2, y2), c.hit) << c.k << ", " << c.d;
    if (c.hit) {
      EXPECT_EQ((std::vector<double>{x1, y1, x2, y2}), c.ends) << c.k << ", " << c.d;
    }
    // ClipBox has to leave the switch as the caller set it: off here, on for the vertical line
    // below.
    EXPECT_FALSE(l.SubstituteInf());
  }
  TSLine v;  // x = 4, vertical: the substitute division keeps it off the side edges
  // At the side edges x = 0 and x = 10 the substitute yields y values of about 4e100 and 6e100 in
  // size, far outside the box, so just the hits on the bottom and top remain.
  v.LineFrom2Points(4, 0, 4, 1);
  v.SetSubstituteInf(true);
  double x1, y1, x2, y2;
  EXPECT_TRUE(v.ClipBox(0, 0, 10, 10, x1, y1, x2, y2));
  EXPECT_EQ((std::vector<double>{x1, y1, x2, y2}), (std::vector<double>{4, 0, 4, 10}));
  EXPECT_TRUE(v.SubstituteInf());
}

}  // namespace
}  // namespace qel
