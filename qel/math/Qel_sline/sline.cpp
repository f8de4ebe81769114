/*
 * Builds lines from points, slopes, angles or other lines by overwriting the three coefficients,
 * and answers geometric questions from them. Nothing derived is cached, so each query computes
 * from the coefficients as they stand. Where a query would divide by a zero A or B it raises
 * EQELSLineError, except that CalcX and CalcY can return a substitute value while FSubstInf is
 * set; ClipBox depends on this.
 */
#include "qel/math/Qel_sline/sline.h"

#include <cmath>
#include <numbers>

#include "qel/math/Qel_sline/unit.h"

namespace qel {

namespace {
constexpr double kSLineSubstituteDivisor = 1e-100;
}  // namespace

TSLine::TSLine(TComponent* AOwner) : TComponent(AOwner) {}

void TSLine::SetParA(double Value) {
  // The test uses the other coefficient as it stands, so order matters: to make a fresh line (A =
  // 0, B = 1) vertical, set A before setting B to 0.
  if (Value == 0.0 && FParB == 0.0) throw EQELSLineError("parameter A and B must not both be zero");
  FParA = Value;
}

void TSLine::SetParB(double Value) {
  if (Value == 0.0 && FParA == 0.0) throw EQELSLineError("parameter A and B must not both be zero");
  FParB = Value;
}

bool TSLine::LineFrom2Points(double P1X, double P1Y, double P2X, double P2Y) {
  if (P1X == P2X && P1Y == P2Y) return false;
  // Points (0, 1) and (2, 5) give A = -4, B = 2, C = -2, which is y = 2 x + 1.
  FParA = P1Y - P2Y;
  FParB = P2X - P1X;
  FParC = P1X * P2Y - P1Y * P2X;
  return true;
}

void TSLine::LineFromSlopeIcpt(double k, double d) {
  FParA = k;
  FParB = -1.0;
  FParC = d;
}

void TSLine::LineThroughPoint(double px, double py, double angle) {
  FParA = -std::sin(angle);
  FParB = std::cos(angle);
  FParC = -FParA * px - FParB * py;
}

void TSLine::NormalLine(double px, double py, const TSLine* OtherLine) {
  if (OtherLine == nullptr) return;
  // Both coefficients are read before either is written, because OtherLine may be this line.
  const double a = -OtherLine->FParB, b = OtherLine->FParA;
  FParA = a;
  FParB = b;
  FParC = -a * px - b * py;
}

void TSLine::ParallelLine(double px, double py, const TSLine* OtherLine) {
  if (OtherLine == nullptr) return;
  const double a = OtherLine->FParA, b = OtherLine->FParB;
  FParA = a;
  FParB = b;
  FParC = -a * px - b * py;
}

bool TSLine::InterSection(const TSLine* OtherLine, double& x, double& y) const {
  if (OtherLine == nullptr) return false;
  // Cramer's rule; the determinant is 0 when the normals are parallel. Only an exact 0 is
  // rejected, so nearly parallel lines give a far-off point.
  const double det = FParA * OtherLine->FParB - OtherLine->FParA * FParB;
  if (det == 0.0) return false;
  x = (FParB * OtherLine->FParC - OtherLine->FParB * FParC) / det;
  y = (FParC * OtherLine->FParA - OtherLine->FParC * FParA) / det;
  return true;
}

double TSLine::AngleBetweenLines(const TSLine* OtherLine) const {
  if (OtherLine == nullptr) return 0.0;
  const double s = FParA * OtherLine->FParA + FParB * OtherLine->FParB;
  if (s == 0.0) return std::numbers::pi / 2.0;
  return std::fabs(std::atan((FParA * OtherLine->FParB - FParB * OtherLine->FParA) / s));
}

double TSLine::Distance(double px, double py) const {
  // The root is needed because (A, B) need not have length 1: for 3 x + 4 y - 10 = 0 the origin
  // gives -10 / 5 = -2.
  return (FParA * px + FParB * py + FParC) / std::sqrt(FParA * FParA + FParB * FParB);
}

void TSLine::CalcKDForm(double& k, double& d) const {
  if (FParB == 0.0) throw EQELSLineError("cannot convert to k-d-form if ParB is zero");
  k = -FParA / FParB;
  d = -FParC / FParB;
}

double TSLine::CalcX(double y) const {
  if (FParA != 0.0) return (-y * FParB - FParC) / FParA;
  if (!FSubstInf) throw EQELSLineError("cannot calculate x");
  return (-y * FParB - FParC) / kSLineSubstituteDivisor;
}

double TSLine::CalcY(double x) const {
  if (FParB != 0.0) return (-x * FParA - FParC) / FParB;
  if (!FSubstInf) throw EQELSLineError("cannot calculate y");
  return (-x * FParA - FParC) / kSLineSubstituteDivisor;
}

double TSLine::Slope() const {
  if (FParB == 0.0) throw EQELSLineError("slope is infinite");
  return -FParA / FParB;
}

double TSLine::Intercept() const {
  if (FParB == 0.0) throw EQELSLineError("cannot calculate intercept (line is parallel to y axis)");
  return -FParC / FParB;
}

double TSLine::Direction() const {
  double phi;
  if (FParB != 0.0)
    phi = std::atan(-FParA / FParB);
  else
    phi = FParA > 0.0 ? std::numbers::pi / 2.0 : -std::numbers::pi / 2.0;
  // atan covers only the right half plane, so B <= 0 adds half a turn. With A = 1, B = 0 the
  // vector (0, -1) gives pi/2 + pi = 3 pi/2.
  if (FParB <= 0.0)
    phi += std::numbers::pi;
  else if (FParA > 0.0)
    phi += 2.0 * std::numbers::pi;
  return phi;
}

bool TSLine::ClipBox(double bllx, double blly, double burx, double bury, double& x1, double& y1, double& x2,
                     double& y2) {
  const bool saved = FSubstInf;
  // Lines parallel to an axis must not raise here. For x = 3, CalcY(0) gives 3 / 1e-100 = 3e100,
  // which an ordinary box rejects, and the horizontal edges supply the points.
  FSubstInf = true;
  int found = 0;
  // A corner is met by two edges; it counts once, so that the other end is not lost.
  auto take = [&](double x, double y) {
    if (found == 0) {
      x1 = x2 = x;
      y1 = y2 = y;
      found = 1;
    } else if (found == 1 && !(x == x1 && y == y1)) {
      x2 = x;
      y2 = y;
      found = 2;
    }
  };
  double v = CalcY(bllx);
  if (blly <= v && v <= bury) take(bllx, v);
  v = CalcY(burx);
  if (blly <= v && v <= bury) take(burx, v);
  v = CalcX(blly);
  if (bllx <= v && v <= burx) take(v, blly);
  v = CalcX(bury);
  if (bllx <= v && v <= burx) take(v, bury);
  FSubstInf = saved;
  return found > 0;
}

}  // namespace qel
