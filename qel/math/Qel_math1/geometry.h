// Plane geometry: angle of a vector, distances of a point from a rectangle, an ellipse and a
// segment, orientation of three points and intersection of two segments.
#pragma once

#include <cstdint>

#include "qel/base/Qel_qelbase.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// Angle of (dx, dy) against the positive x axis in radians, in [0, 2 pi]; (0, 0) gives 3 pi / 2.
QELNUMORIX_EXPORT double AngleToXAxis(double dx, double dy);

// Distance of P from R: 0 inside or on the border, the distance to the nearest edge beside
// it, else the rounded distance to the nearest corner. Reversed edges of R are put in order;
// distances too large for 32 bits give INT32_MAX.
QELNUMORIX_EXPORT int32_t DistFromRect(const TPoint& P, const TRect& R);

// Distance of P from the ellipse with centre (cx, cy) and semi-axes a (along x) and b (along
// y), both > 0; Nearest receives the point of the ellipse closest to P.
QELNUMORIX_EXPORT double DistFromEllipse(const TPointDouble& P, double cx, double cy, double a, double b,
                                         TPointDouble& Nearest);

// +1 when A, B, C turn counter-clockwise (y axis up), -1 clockwise, 0 when collinear.
QELNUMORIX_EXPORT int32_t CcwTriangle(const TPointDouble& A, const TPointDouble& B, const TPointDouble& C);

// True when the segments P1-P2 and Q1-Q2 share a point; touching counts. Segments on one line
// intersect only when they overlap or touch.
QELNUMORIX_EXPORT bool SegmentsIntersect(const TPointDouble& P1, const TPointDouble& P2, const TPointDouble& Q1,
                                         const TPointDouble& Q2);

// Distance of P from the segment A-B (from A when the segment has length 0).
QELNUMORIX_EXPORT double DistanceToSegment(const TPointDouble& P, const TPointDouble& A, const TPointDouble& B);

QELNUMORIX_EXPORT double EuclideanDistance(const TPointDouble& P, const TPointDouble& Q);
QELNUMORIX_EXPORT double EuclideanDistance(double x1, double y1, double x2, double y2);

}  // namespace qel
