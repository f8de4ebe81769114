// UTM zones and bands, the meridian arc, transverse Mercator, UTM and UPS.
//
// Degrees throughout, except the transverse Mercator routines, the meridian arc and the UTM
// central meridian, which work in radians. Grid coordinates are in metres. Every routine taking
// an ellipsoid raises EQELGeoBasicsError "invalid ellipsoid" for an ordinal outside the table.
#pragma once

#include <string>

#include "qel/geo/Qel_geobasics/unit.h"
#include "qel/geo/qelterrix_export.h"

namespace qel {

// Zone 1 .. 60 and band letter C .. X (without I and O), with the Norway (32V) and Svalbard
// (31X, 33X, 35X, 37X) exceptions. Outside -80 <= latitude <= 84, -180 <= longitude < 180:
// zone 0 and a blank letter.
QELTERRIX_EXPORT void GeoToUTMZone(double Latitude, double Longitude, int& Zone, char16_t& Band);
// The same as text ("32V"); empty outside the UTM range.
QELTERRIX_EXPORT std::string GeoToUTMZone(double Latitude, double Longitude);

// Meridian arc from the equator to latitude Phi (radians), in metres.
QELTERRIX_EXPORT double ArcLengthOfMeridian(double Phi, TGeoEllipsoid Ellipsoid);
// (6 zone - 183) degrees in radians for zones 1 .. 60, else 0.
QELTERRIX_EXPORT double UTMCentralMeridian(int Zone);

// Transverse Mercator without scale factor, false easting or false northing; a series of the
// eighth order in the longitude difference (angles in radians).
QELTERRIX_EXPORT void LatLongToTM(double Phi, double Lambda, double Lambda0, TGeoEllipsoid Ellipsoid, double& X,
                                  double& Y);
QELTERRIX_EXPORT void TMToLatLong(double X, double Y, double Lambda0, TGeoEllipsoid Ellipsoid, double& Phi,
                                  double& Lambda);

// Zone from GeoToUTMZone; northing plus 10000000 in the south (a negative unshifted northing
// marks the south; the hemisphere is not returned). A position without a zone gives zone 0
// with easting and northing 0.
QELTERRIX_EXPORT void LatLongToUTM(double Latitude, double Longitude, TGeoEllipsoid Ellipsoid, int& Zone,
                                   double& Easting, double& Northing);
QELTERRIX_EXPORT void UTMToLatLong(double Easting, double Northing, int Zone, bool Southern, TGeoEllipsoid Ellipsoid,
                                   double& Latitude, double& Longitude);

// Polar stereographic with scale 0.994 and false easting and northing 2000000; the pole is
// the one nearer to the latitude (the north for 0).
QELTERRIX_EXPORT void LatLongToUPS(double Latitude, double Longitude, TGeoEllipsoid Ellipsoid, double& X, double& Y);
QELTERRIX_EXPORT void UPSToLatLong(double X, double Y, bool Southern, TGeoEllipsoid Ellipsoid, double& Latitude,
                                   double& Longitude);

}  // namespace qel
