// TSLine: a straight line in the plane in the general form A x + B y + C = 0, not normalised.
// A fresh line is y = 0 (A = 0, B = 1, C = 0).
#pragma once

#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

class QELNUMORIX_EXPORT TSLine : public TComponent {
 public:
  explicit TSLine(TComponent* AOwner = nullptr);

  // The parameters. The setters of A and B keep them from both being zero: "parameter A and B
  // must not both be zero" (EQELSLineError), the parameter unchanged. The building operations
  // below set them directly.
  double ParA() const { return FParA; }
  double ParB() const { return FParB; }
  double ParC() const { return FParC; }
  void SetParA(double Value);
  void SetParB(double Value);
  void SetParC(double Value) { FParC = Value; }
  // When set, CalcX and CalcY divide by 1e-100 where they would raise.
  bool SubstituteInf() const { return FSubstInf; }
  void SetSubstituteInf(bool Value) { FSubstInf = Value; }

  // The line through two points; false, the line unchanged, when they are equal.
  bool LineFrom2Points(double P1X, double P1Y, double P2X, double P2Y);
  // y = k x + d.
  void LineFromSlopeIcpt(double k, double d);
  // Through (px, py) in the direction angle (radians).
  void LineThroughPoint(double px, double py, double angle);
  // Through (px, py), perpendicular (parallel) to OtherLine, which may be this line.
  void NormalLine(double px, double py, const TSLine* OtherLine);
  void ParallelLine(double px, double py, const TSLine* OtherLine);

  // The crossing point; false, x and y unchanged, for parallel or identical lines.
  bool InterSection(const TSLine* OtherLine, double& x, double& y) const;
  // The acute angle to OtherLine, radians in 0..pi/2.
  double AngleBetweenLines(const TSLine* OtherLine) const;
  // Signed distance of (px, py): positive on the side the normal (A, B) points to.
  double Distance(double px, double py) const;
  // k := -A / B, d := -C / B; raises "cannot convert to k-d-form if ParB is zero".
  void CalcKDForm(double& k, double& d) const;
  // x for y; raises "cannot calculate x" when A = 0 (unless SubstituteInf).
  double CalcX(double y) const;
  // y for x; raises "cannot calculate y" when B = 0 (unless SubstituteInf).
  double CalcY(double x) const;
  // -A / B; raises "slope is infinite" when B = 0.
  double Slope() const;
  // -C / B; raises "cannot calculate intercept (line is parallel to y axis)" when B = 0.
  double Intercept() const;
  // The angle of the direction vector (B, -A), radians in 0..2 pi.
  double Direction() const;
  // The points where the line meets the box (lower left (bllx, blly), upper right (burx,
  // bury)), edges tested left, right, bottom, top, bounds inclusive: the first point to
  // (x1, y1), the next point different from it to (x2, y2). True when the line meets the box;
  // a line through a single point of the box (a corner) gives that point in both pairs.
  bool ClipBox(double bllx, double blly, double burx, double bury, double& x1, double& y1, double& x2, double& y2);

 private:
  double FParA = 0.0;
  double FParB = 1.0;
  double FParC = 0.0;
  bool FSubstInf = false;
};

}  // namespace qel
