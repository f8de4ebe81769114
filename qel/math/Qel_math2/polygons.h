// Planar polygons given as arrays of points (the closing edge from the last vertex to the first
// is implied where a routine says so) and the great-circle distance on a sphere.
// Counter-clockwise means the positive sense with the y axis pointing up.
#pragma once

#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// Distance along the great circle between two points given in degrees (latitude, longitude),
// in the unit of Radius (spherical law of cosines, the cosine clamped to -1..1).
QELNUMORIX_EXPORT double SphereGreatCircleDist(double Radius, double Lat1, double Long1, double Lat2, double Long2);

// Removes vertices equal to their predecessor, then every inner vertex collinear with its two
// neighbours (also where the outline turns back along its line); returns the new length.
QELNUMORIX_EXPORT int ReducePolygon(TPDblArray& Polygon);
QELNUMORIX_EXPORT int ReducePolygon(TPIntArray& Polygon);

// True for a point strictly inside the closed polygon (the boundary is outside).
QELNUMORIX_EXPORT bool PointIsInsidePolygon(double x, double y, const TPDblArray& Polygon);

// Signed area, positive for counter-clockwise vertices; 0 for an empty polygon.
QELNUMORIX_EXPORT double PolygonArea(const TPDblArray& Polygon);
// The same; Intersections := the number of crossings or contacts of edges that are not
// neighbours (0 for a simple polygon).
QELNUMORIX_EXPORT double PolygonArea(const TPDblArray& Polygon, int& Intersections);

// Sum of the edge lengths, with the closing edge when Closed.
QELNUMORIX_EXPORT double PolygonLength(const TPDblArray& Polygon, bool Closed);

// The bounding rectangle; an empty polygon leaves the four values as they are.
QELNUMORIX_EXPORT void OuterRectOfPolygon(const TPDblArray& Polygon, double& MinX, double& MinY, double& MaxX,
                                          double& MaxY);

// Smallest distance of Point to an edge (with the closing edge when Closed); 1.7e308
// (uc_MaxDouble) for a polygon without edges.
QELNUMORIX_EXPORT double DistanceToPolygon(const TPointDouble& Point, const TPDblArray& Polygon, bool Closed);

// Differences := the vectors from each vertex to the next. Mode >= 1 leaves out zero vectors;
// Mode 2 then adds up runs of vectors whose slope (y / x, 2147483647 for x = 0) equals that of
// the run's first vector. Returns the number of vectors.
QELNUMORIX_EXPORT int ConvertToDiffPolygon(const TPDblArray& Polygon, TPDblArray& Differences, int Mode);
// Polygon := StartPoint and each following vertex the previous one plus a difference; returns
// the number of vertices.
QELNUMORIX_EXPORT int ConvertFromDiffPolygon(const TPointDouble& StartPoint, const TPDblArray& Differences,
                                             TPDblArray& Polygon);

// The convex hull, counter-clockwise from the vertex first met turning counter-clockwise from
// straight below the centroid. Fewer than 4 points come back unchanged.
QELNUMORIX_EXPORT TPDblArray Convex2DHull(const TPDblArray& Points);
// True for a point strictly inside the counter-clockwise convex polygon Hull.
QELNUMORIX_EXPORT bool PointIsInsideConvexHull(double x, double y, const TPDblArray& Hull);

}  // namespace qel
