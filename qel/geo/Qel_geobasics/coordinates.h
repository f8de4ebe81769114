// Geodetic and earth-centred Cartesian coordinates, and the seven-parameter datum shift. The
// routines taking an ellipsoid raise EQELGeoBasicsError "invalid ellipsoid" for an ordinal
// outside the table, before writing any output.
#pragma once

#include "qel/geo/Qel_geobasics/unit.h"
#include "qel/geo/qelterrix_export.h"

namespace qel {

// Latitude and longitude in degrees, height above the ellipsoid and X, Y, Z in metres.
QELTERRIX_EXPORT void GeoToCartesian(double Latitude, double Longitude, double Height, TGeoEllipsoid Ellipsoid,
                                     double& X, double& Y, double& Z);

// Bowring's closed form, without iteration; the longitude lies in -180 .. 180. On a sphere the
// flattening is 0. On the polar axis (X = Y = 0) the latitude is +90 for Z >= 0 (the centre
// included) and -90 below, with the height |Z| - b.
QELTERRIX_EXPORT void CartesianToGeo(double X, double Y, double Z, TGeoEllipsoid Ellipsoid, double& Latitude,
                                     double& Longitude, double& Height);

// Shifts a position from datum SourceDatum to datum TargetDatum (indices 1 .. 271 of the datum
// table) through WGS 84. Result 0, or (a later failing check wins) -1 bad source, -2 bad target,
// -3 latitude outside -90 .. 90, -4 longitude outside -180 .. 180. With a bad datum index the
// outputs are left as they were; with a bad latitude or longitude the shift is still computed.
QELTERRIX_EXPORT int HelmertTransform(int SourceDatum, double Latitude, double Longitude, double Height,
                                      int TargetDatum, double& LatOut, double& LongOut, double& HeightOut);

}  // namespace qel
