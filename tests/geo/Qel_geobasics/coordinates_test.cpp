/*
 * Exercises the conversions between geographic and Cartesian coordinates and the datum shift
 * HelmertTransform. Known points pin the forward conversion, then a set of positions goes there
 * and back on every ellipsoid. The datum tests pass degrees, metres and datum numbers, and the WGS
 * 72 example chains all three functions. The last test pins which result code wins and when the
 * outputs are written.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "qel/geo/Qel_geobasics.h"

namespace qel {
namespace {

// Datum numbers count from 1, so 268 is the row GeoDatumData[267].
constexpr int kWGS72 = 268;
constexpr int kWGS84 = 269;

TEST(GeoCartesian, KnownPositions) {
  double x, y, z;
  GeoToCartesian(0.0, 0.0, 0.0, gelWGS84, x, y, z);
  EXPECT_DOUBLE_EQ(x, 6378137.0);
  EXPECT_NEAR(y, 0.0, 1e-9);
  EXPECT_NEAR(z, 0.0, 1e-9);
  GeoToCartesian(90.0, 0.0, 100.0, gelWGS84, x, y, z);
  EXPECT_NEAR(x, 0.0, 1e-6);
  EXPECT_NEAR(z, 6356752.314245 + 100.0, 1e-6);
  GeoToCartesian(0.0, 90.0, 0.0, gelSphere, x, y, z);
  EXPECT_NEAR(y, 6370997.0, 1e-6);
}

// Every ellipsoid, the four spheres among them, and the poles: back where it started.
TEST(GeoCartesian, RoundTripOnEveryEllipsoid) {
  const double positions[][3] = {{0.0, 0.0, 0.0},      {47.5, 8.25, 420.0},    {-33.9, -70.6, 2500.0},
                                 {89.999, 179.0, 0.0}, {-89.5, -120.0, -50.0}, {90.0, 0.0, 10.0},
                                 {-90.0, 0.0, 1234.5}, {12.0, 120.0, 8000.0},  {-60.0, -179.9, 0.0}};
  for (int i = 0; i < kNumGeoEllipsoids; ++i) {
    const auto g = static_cast<TGeoEllipsoid>(i);
    for (const auto& p : positions) {
      double x, y, z, lat, lon, h;
      GeoToCartesian(p[0], p[1], p[2], g, x, y, z);
      CartesianToGeo(x, y, z, g, lat, lon, h);
      EXPECT_NEAR(lat, p[0], 1e-9) << GeoEllipsoidId[i] << " " << p[0] << " " << p[1];
      // At a pole every longitude names the same point, so the one returned is not compared.
      if (std::fabs(p[0]) < 90.0) {
        EXPECT_NEAR(lon, p[1], 1e-9) << GeoEllipsoidId[i];
      }
      EXPECT_NEAR(h, p[2], 1e-3) << GeoEllipsoidId[i] << " " << p[0] << " " << p[1];
    }
  }
}

TEST(GeoCartesian, PolarAxisAndCentre) {
  const double b = GeoEllipsoidData[gelWGS84].b;
  struct Case {
    double Z, Lat, Height;
  };
  // The centre has no latitude of its own: it is reported as lying under the north pole, one
  // semi-minor axis down, hence height -b.
  const Case cases[] = {{b + 10.0, 90.0, 10.0}, {-b - 10.0, -90.0, 10.0}, {0.0, 90.0, -b}};
  for (const Case& c : cases) {
    double lat = 0, lon = 99, h = 0;
    CartesianToGeo(0.0, 0.0, c.Z, gelWGS84, lat, lon, h);
    EXPECT_EQ(lat, c.Lat) << c.Z;
    EXPECT_EQ(lon, 0.0);
    EXPECT_NEAR(h, c.Height, 1e-6) << c.Z;
  }
}

TEST(HelmertTransform, SameDatumIsIdentity) {
  double lat = 0, lon = 0, h = 0;
  EXPECT_EQ(HelmertTransform(kWGS84, 51.5, -0.12, 45.0, kWGS84, lat, lon, h), 0);
  EXPECT_NEAR(lat, 51.5, 1e-9);
  EXPECT_NEAR(lon, -0.12, 1e-9);
  EXPECT_NEAR(h, 45.0, 1e-3);
}

TEST(HelmertTransform, LongitudeKeepsItsHemisphere) {
  // All lie beyond 90 degrees, where an arctangent of y/x alone loses the quadrant: 120 would come
  // out as -60.
  for (double lonIn : {120.0, -150.0, 179.9, -100.0}) {
    double lat = 0, lon = 0, h = 0;
    EXPECT_EQ(HelmertTransform(262, 35.0, lonIn, 0.0, kWGS84, lat, lon, h), 0);  // Tokyo
    EXPECT_NEAR(lon, lonIn, 0.01) << lonIn;
  }
}

// The published worked example of a position-vector shift from WGS 72 to WGS 84.
TEST(HelmertTransform, ReproducesThePublishedWGS72Example) {
  double lat72, lon72, h72;
  CartesianToGeo(3657660.66, 255768.55, 5201382.11, gelWGS72, lat72, lon72, h72);
  double lat84, lon84, h84;
  ASSERT_EQ(HelmertTransform(kWGS72, lat72, lon72, h72, kWGS84, lat84, lon84, h84), 0);
  double x, y, z;
  GeoToCartesian(lat84, lon84, h84, gelWGS84, x, y, z);
  // The x change of +0.12 is the 0.219 ppm scale (+0.80) less the 0.554 arc-second turn about Z
  // (-0.69). That turn gives y about +9.82, and z gains 4.5 plus 1.14 of scale.
  EXPECT_NEAR(x, 3657660.78, 0.01);
  EXPECT_NEAR(y, 255778.43, 0.01);
  EXPECT_NEAR(z, 5201387.75, 0.01);
}

TEST(HelmertTransform, ShiftThereAndBackReturnsNearTheStart) {
  // Ordnance Survey 1936 (seven parameters) to the Netherlands datum and back.
  double lat1, lon1, h1, lat2, lon2, h2;
  ASSERT_EQ(HelmertTransform(183, 52.0, 1.5, 30.0, 13, lat1, lon1, h1), 0);
  EXPECT_GT(std::fabs(lat1 - 52.0) + std::fabs(lon1 - 1.5), 1e-4);  // it did move
  ASSERT_EQ(HelmertTransform(13, lat1, lon1, h1, 183, lat2, lon2, h2), 0);
  EXPECT_NEAR(lat2, 52.0, 1e-7);
  EXPECT_NEAR(lon2, 1.5, 1e-7);
  EXPECT_NEAR(h2, 30.0, 0.01);
}

TEST(HelmertTransform, ResultCodes) {
  struct Case {
    int Source, Target;
    double Lat, Lon;
    int Code;
    bool Written;
  };
  // A later check overrides an earlier one: with source 0 and target 300 both bad, the target's -2
  // wins over -1, and longitude's -4 wins over latitude's -3. Two valid datum numbers are enough
  // for the outputs to be written, even when the position is out of range; the limits 90 and 180
  // themselves are accepted.
  const Case cases[] = {
      {0, 300, 10.0, 10.0, -2, false}, {0, 269, 10.0, 10.0, -1, false},  {272, 1, 10.0, 10.0, -1, false},
      {1, 0, 10.0, 10.0, -2, false},   {0, 269, 95.0, 10.0, -3, false},  {1, 269, 95.0, 10.0, -3, true},
      {1, 269, 10.0, 181.0, -4, true}, {1, 269, 95.0, -181.0, -4, true}, {1, 269, 90.0, -180.0, 0, true},
      {271, 1, -90.0, 180.0, 0, true},
  };
  for (const Case& c : cases) {
    double lat = -1, lon = -1, h = -1;
    EXPECT_EQ(HelmertTransform(c.Source, c.Lat, c.Lon, 0.0, c.Target, lat, lon, h), c.Code) << c.Source;
    EXPECT_EQ(lat != -1 || lon != -1 || h != -1, c.Written) << c.Source << " " << c.Target;
  }
}

}  // namespace
}  // namespace qel
