/*
 * Tests the UTM, UPS and plain transverse Mercator projections together with the choice of UTM
 * zone. Zone rules and fixed points come first, then forward and inverse results are compared with
 * tables from the included reference file. Tolerances follow the distance from the central
 * meridian, because the series loses accuracy outwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "qel/geo/Qel_geobasics.h"

namespace qel {
namespace {

// One reference position in degrees with its grid coordinates; North is 0 for the southern
// hemisphere, the opposite sense of the functions' south flag.
struct TUtmUpsReference {
  double Lat, Lon;
  int Zone;  // 0: UPS
  int North;
  double X, Y;
};

#include "tests/geo/Qel_geobasics/utmups_reference.inc"

// LatLongToTM and UTMCentralMeridian work in radians, while the UTM and UPS functions take
// degrees.
constexpr double kDeg = std::numbers::pi / 180.0;

TEST(UTMZone, ZonesBandsAndExceptions) {
  struct Case {
    double Lat, Lon;
    int Zone;
    char16_t Band;
  };
  // The six-degree rule puts longitude 5 in zone 31, but in band V it belongs to 32. In band X
  // zone 32 is not used: 8.9 goes to 31, and 9 to 33. Latitudes -80 and 84 are included, and
  // longitude -180 is zone 1 while +180 has no zone. Without a zone the result is 0 and a blank.
  const Case cases[] = {
      {60, 5, 32, u'V'},          {60, 2, 31, u'V'},    {60, 12, 33, u'V'},     {55.9, 5, 31, u'U'},
      {78, 10, 33, u'X'},         {84, 0, 31, u'X'},    {78, 8.9, 31, u'X'},    {78, 9, 33, u'X'},
      {78, 21, 35, u'X'},         {78, 41.9, 37, u'X'}, {78, 42, 38, u'X'},     {78, -0.1, 30, u'X'},
      {-80, -180, 1, u'C'},       {0, 0, 31, u'N'},     {-0.1, -0.1, 30, u'M'}, {9, 177, 60, u'P'},
      {71.9, 5, 31, u'W'},        {50, 180, 0, u' '},   {84.01, 0, 0, u' '},    {-80.01, 0, 0, u' '},
      {std::nan(""), 0, 0, u' '},
  };
  for (const Case& c : cases) {
    int zone = -1;
    char16_t band = u'?';
    GeoToUTMZone(c.Lat, c.Lon, zone, band);
    EXPECT_EQ(zone, c.Zone) << c.Lat << " " << c.Lon;
    EXPECT_EQ(band, c.Band) << c.Lat << " " << c.Lon;
  }
  EXPECT_EQ(GeoToUTMZone(50, 9), "32U");
  EXPECT_EQ(GeoToUTMZone(78, 10), "33X");
  EXPECT_EQ(GeoToUTMZone(50, 180), "");
}

TEST(UTMZone, CentralMeridian) {
  // The centre is 6 * zone - 183 degrees: 32 gives 9. No real zone is centred on 0, so 0.0 can
  // mark an invalid number.
  EXPECT_DOUBLE_EQ(UTMCentralMeridian(32), 9.0 * kDeg);
  EXPECT_DOUBLE_EQ(UTMCentralMeridian(1), -177.0 * kDeg);
  EXPECT_DOUBLE_EQ(UTMCentralMeridian(60), 177.0 * kDeg);
  EXPECT_EQ(UTMCentralMeridian(0), 0.0);
  EXPECT_EQ(UTMCentralMeridian(61), 0.0);
}

TEST(UTM, MeridianArcOfTheEquatorAndThePole) {
  EXPECT_EQ(ArcLengthOfMeridian(0.0, gelWGS84), 0.0);
  EXPECT_NEAR(ArcLengthOfMeridian(std::numbers::pi / 2, gelWGS84), 10001965.729, 0.001);
  EXPECT_NEAR(ArcLengthOfMeridian(std::numbers::pi / 2, gelSphere), 6370997.0 * std::numbers::pi / 2, 1e-6);
}

TEST(UTM, SouthernHemisphereGetsTheFalseNorthing) {
  int zone;
  double e, n;
  LatLongToUTM(-10.0, 20.0, gelWGS84, zone, e, n);
  EXPECT_EQ(zone, 34);
  // Latitude -10 lies about 1.1 million metres south of the equator; the false northing of 10
  // million turns that into roughly 8.9 million.
  EXPECT_GT(n, 8000000.0);
  double lat, lon;
  UTMToLatLong(e, n, zone, true, gelWGS84, lat, lon);
  EXPECT_NEAR(lat, -10.0, 1e-9);
  EXPECT_NEAR(lon, 20.0, 1e-9);
}

TEST(UTM, PositionWithoutZoneGivesZoneZeroAndZeroGrid) {
  for (double lat : {85.0, -81.0}) {
    int zone = -1;
    double e = -1, n = -1;
    LatLongToUTM(lat, 10.0, gelWGS84, zone, e, n);
    EXPECT_EQ(zone, 0);
    EXPECT_EQ(e, 0.0);
    EXPECT_EQ(n, 0.0);
  }
}

// Within 3 degrees of the central meridian the series agrees with an exact transverse Mercator
// to a millimetre, in both directions.
TEST(UTM, AgreesWithIndependentReferenceNearTheCentralMeridian) {
  for (const auto& r : kUtmReference) {
    int zone;
    double e, n;
    LatLongToUTM(r.Lat, r.Lon, gelWGS84, zone, e, n);
    // Fatal, since grid values from different zones cannot be compared.
    ASSERT_EQ(zone, r.Zone) << r.Lat << " " << r.Lon;
    EXPECT_NEAR(e, r.X, 1e-3) << r.Lat << " " << r.Lon;
    EXPECT_NEAR(n, r.Y, 1e-3) << r.Lat << " " << r.Lon;
    double lat, lon;
    // The inverse starts from the reference grid, not from e and n, so errors in the two
    // directions cannot cancel out.
    UTMToLatLong(r.X, r.Y, r.Zone, r.North == 0, gelWGS84, lat, lon);
    // 1e-8 degrees is about a millimetre.
    EXPECT_NEAR(lat, r.Lat, 1e-8) << r.Lat << " " << r.Lon;
    EXPECT_NEAR(lon, r.Lon, 1e-8) << r.Lat << " " << r.Lon;
  }
}

// The Norway and Svalbard zones reach up to 9 degrees from their central meridian; there the
// series still agrees to a centimetre.
TEST(UTM, NorwayAndSvalbardZonesStayCloseToReference) {
  for (const auto& r : kUtmWideReference) {
    int zone;
    double e, n;
    LatLongToUTM(r.Lat, r.Lon, gelWGS84, zone, e, n);
    ASSERT_EQ(zone, r.Zone);
    EXPECT_LT(std::hypot(e - r.X, n - r.Y), 0.01) << r.Lat << " " << r.Lon;
  }
}

// Further out the eighth-order series falls behind the exact projection, by more the further
// it goes: metres at 20 degrees from the central meridian on the equator.
TEST(TransverseMercator, DiffersFromReferenceFarFromTheCentralMeridianAsTheSeriesDoes) {
  double previous = 0.0, lastLat = -1.0;
  for (const auto& r : kTmWideReference) {
    double x, y;
    LatLongToTM(r.Lat * kDeg, r.Lon * kDeg, 0.0, gelWGS84, x, y);
    const double d = std::hypot(x - r.X, y - r.Y);
    // The error must grow only along one latitude, so the comparison restarts with each new one;
    // this relies on rows grouped by latitude with longitude ascending.
    if (r.Lat != lastLat) previous = 0.0;
    if (r.Lon <= 3.0) {
      EXPECT_LT(d, 1e-3) << r.Lat << " " << r.Lon;
    } else {
      EXPECT_GE(d, previous) << r.Lat << " " << r.Lon;
    }
    if (r.Lat == 0.0 && r.Lon == 20.0) {
      EXPECT_GT(d, 1.0);
      EXPECT_LT(d, 10.0);
    }
    previous = d;
    lastLat = r.Lat;
  }
}

TEST(UPS, PolesMapToTheFalseOrigin) {
  for (double lat : {90.0, -90.0}) {
    double x, y;
    LatLongToUPS(lat, 0.0, gelWGS84, x, y);
    EXPECT_EQ(x, 2000000.0);
    EXPECT_EQ(y, 2000000.0);
    double rlat, rlon;
    // The grid point is the same for both poles, so only the south flag tells them apart.
    UPSToLatLong(x, y, lat < 0, gelWGS84, rlat, rlon);
    EXPECT_EQ(rlat, lat);
  }
}

TEST(UPS, AgreesWithIndependentReference) {
  for (const auto& r : kUpsReference) {
    double x, y;
    LatLongToUPS(r.Lat, r.Lon, gelWGS84, x, y);
    EXPECT_NEAR(x, r.X, 1e-3) << r.Lat << " " << r.Lon;
    EXPECT_NEAR(y, r.Y, 1e-3) << r.Lat << " " << r.Lon;
    double lat, lon;
    UPSToLatLong(r.X, r.Y, r.North == 0, gelWGS84, lat, lon);
    EXPECT_NEAR(lat, r.Lat, 1e-8) << r.Lat << " " << r.Lon;
    if (std::fabs(r.Lat) < 90.0) {
      // Wraps the difference into -180 to 180, so that 180 and -180 count as equal.
      const double dl = std::remainder(lon - r.Lon, 360.0);
      // Looser than latitude because meridians converge: near a pole a tiny distance spans a
      // larger angle.
      EXPECT_NEAR(dl, 0.0, 1e-7) << r.Lat << " " << r.Lon;
    }
  }
}

TEST(UPS, LongitudeNormalisationAndExactAxes) {
  double x1, y1, x2, y2;
  LatLongToUPS(85.0, 190.0, gelWGS84, x1, y1);
  LatLongToUPS(85.0, -170.0, gelWGS84, x2, y2);
  EXPECT_DOUBLE_EQ(x1, x2);
  EXPECT_DOUBLE_EQ(y1, y2);
  LatLongToUPS(85.0, -180.0, gelWGS84, x1, y1);
  // Offsets from the false origin follow the sine and cosine of the longitude, so a point on an
  // axis must hit 2000000 exactly in one coordinate.
  EXPECT_EQ(x1, 2000000.0);
  LatLongToUPS(-85.0, 90.0, gelWGS84, x1, y1);
  EXPECT_EQ(y1, 2000000.0);
  // East stays on the positive x side in the southern hemisphere too.
  EXPECT_GT(x1, 2000000.0);
}

// With zero eccentricity the ellipsoidal terms vanish, and the inverse must still recover the
// position.
TEST(UPS, SphereRoundTrips) {
  double x, y, lat, lon;
  LatLongToUPS(-84.0, 45.0, gelSphere, x, y);
  UPSToLatLong(x, y, true, gelSphere, lat, lon);
  EXPECT_NEAR(lat, -84.0, 1e-9);
  EXPECT_NEAR(lon, 45.0, 1e-9);
}

}  // namespace
}  // namespace qel
