// Ellipsoid functions: squared eccentricity, reciprocal flattening and semi-minor axis. The
// forms taking an ellipsoid raise EQELGeoBasicsError "invalid ellipsoid" for an ordinal outside
// the table.
#pragma once

#include "qel/geo/Qel_geobasics/unit.h"
#include "qel/geo/qelterrix_export.h"

namespace qel {

// 1 - b^2/a^2 of the ellipsoid.
QELTERRIX_EXPORT double GeoEllEccSquared(TGeoEllipsoid Ellipsoid);
// 1 - b^2/a^2 with the larger argument taken as the major axis; 0 when both axes are 0 (no
// ellipsoid has an eccentricity there, and 0/0 would spread NaN through every conversion).
QELTERRIX_EXPORT double GeoEllEccSquared(double MajorAx, double MinorAx);
// 2/rf - 1/rf^2; 0 for rf = 0 (a sphere).
QELTERRIX_EXPORT double GeoEllEccSquared(double RecipFlat);

// 1/(1 - b/a); 0 for a sphere (a = b exactly). The two-axis form takes its first argument as a.
QELTERRIX_EXPORT double RecipFlattening(TGeoEllipsoid Ellipsoid);
QELTERRIX_EXPORT double RecipFlattening(double MajorAx, double MinorAx);
// 1/(1 - sqrt(1 - e^2)); 0 for e^2 = 0. Raises EQELGeoBasicsError "invalid eccentricity" for
// e^2 outside 0 .. 1.
QELTERRIX_EXPORT double RecipFlattening(double EccSquared);

// a (1 - 1/rf); a for rf = 0. Raises "invalid reciprocal flattening" for a negative rf.
QELTERRIX_EXPORT double EllipsoidMinAxFlat(double MajorAx, double RecipFlat);
// a sqrt(1 - e^2). Raises "invalid eccentricity" for e^2 outside 0 .. 1 (above 1 no real
// ellipsoid exists).
QELTERRIX_EXPORT double EllipsoidMinAxEcc(double MajorAx, double EccSquared);

}  // namespace qel
