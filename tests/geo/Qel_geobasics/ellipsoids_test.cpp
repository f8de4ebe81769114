/*
 * Checks the ellipsoid table and the functions that derive one shape parameter from another:
 * squared eccentricity, reciprocal flattening and semi-minor axis. Values are compared with WGS 84
 * constants and then sent round trip for each table entry. The remaining tests cover refused
 * arguments, including ellipsoid ordinals beyond the table, which the projection and Cartesian
 * routines must also reject with the same exception.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "qel/geo/Qel_geobasics.h"

namespace qel {
namespace {

TEST(GeoEllipsoids, TableHoldsSixtyOneMembersAndFourSpheres) {
  EXPECT_EQ(GeoEllipsoidId[gelWGS84], "gelWGS84");
  EXPECT_EQ(GeoEllipsoidId[gelNahrwan29], "gelNahrwan29");
  // Ties the table size to the enum: a member added after this one breaks the equality.
  EXPECT_EQ(int{gelNahrwan29}, kNumGeoEllipsoids - 1);
  EXPECT_EQ(GeoEllipsoidName[gelClrk80intfoot], "Clarke 1880 (international foot)");
  EXPECT_EQ(GeoEllipsoidData[gelAiry30].a, 6377563.396);
  EXPECT_EQ(GeoEllipsoidData[gelAiry30].b, 6356256.91);
  int spheres = 0;
  for (int i = 0; i < kNumGeoEllipsoids; ++i) {
    const auto& e = GeoEllipsoidData[i];
    EXPECT_GE(e.a, e.b) << GeoEllipsoidId[i];
    if (e.a == e.b) {
      ++spheres;
      EXPECT_TRUE(i == gelSphere || i == gelAuthSph || i == gelInt24AuthSph || i == gelPopVisSphere) << i;
    }
  }
  EXPECT_EQ(spheres, 4);
}

TEST(GeoEllipsoids, EccentricityAndFlattening) {
  EXPECT_NEAR(GeoEllEccSquared(gelWGS84), 0.00669438, 5e-9);
  EXPECT_NEAR(RecipFlattening(gelWGS84), 298.257223563, 1e-6);
  // A sphere would need a division by a - b = 0, so 0 is the agreed value for no flattening.
  EXPECT_EQ(RecipFlattening(gelSphere), 0.0);
  EXPECT_EQ(GeoEllEccSquared(gelSphere), 0.0);
  EXPECT_EQ(GeoEllEccSquared(0.0), 0.0);
  // A single number is read as the reciprocal flattening here. With f = 1/298.257223563 =
  // 0.00335281, 2f - f*f = 0.00670562 - 0.00001124 = 0.00669438.
  EXPECT_NEAR(GeoEllEccSquared(298.257223563), GeoEllEccSquared(gelWGS84), 1e-12);
  // The larger axis is the major one, whatever the order; the flattening takes the first as a.
  EXPECT_EQ(GeoEllEccSquared(6356752.314245, 6378137.0), GeoEllEccSquared(6378137.0, 6356752.314245));
  EXPECT_EQ(RecipFlattening(6378137.0, 6356752.314245), RecipFlattening(gelWGS84));
  EXPECT_EQ(RecipFlattening(5.0, 5.0), 0.0);
  // In this function a single number is the squared eccentricity instead, so the two overloads
  // undo each other.
  EXPECT_NEAR(RecipFlattening(GeoEllEccSquared(gelWGS84)), 298.257223563, 1e-6);
  EXPECT_EQ(RecipFlattening(0.0), 0.0);
  // No ellipsoid has axes 0: defined as 0 rather than NaN.
  EXPECT_EQ(GeoEllEccSquared(0.0, 0.0), 0.0);
}

TEST(GeoEllipsoids, SemiMinorAxisRoundTripsForEveryEllipsoid) {
  EXPECT_EQ(EllipsoidMinAxFlat(6378137.0, 0.0), 6378137.0);
  EXPECT_EQ(EllipsoidMinAxEcc(6378137.0, 0.0), 6378137.0);
  for (int i = 0; i < kNumGeoEllipsoids; ++i) {
    const auto g = static_cast<TGeoEllipsoid>(i);
    const auto& e = GeoEllipsoidData[i];
    // For WGS 84, b = a - a/298.257223563 = 6378137 - 21384.686 = 6356752.314. Spheres pass
    // through the zero convention and give b = a.
    EXPECT_NEAR(EllipsoidMinAxFlat(e.a, RecipFlattening(g)), e.b, 1e-6) << GeoEllipsoidId[i];
    EXPECT_NEAR(EllipsoidMinAxEcc(e.a, GeoEllEccSquared(g)), e.b, 1e-6) << GeoEllipsoidId[i];
  }
}

TEST(GeoEllipsoids, InvalidArgumentsRaiseBareMessages) {
  struct Case {
    std::function<void()> Call;
    const char* Message;
  };
  // NaN needs its own case because it compares false with both bounds, so a test for below 0 or
  // above 1 would let it through.
  const Case cases[] = {
      {[] { EllipsoidMinAxFlat(6378137.0, -1.0); }, "invalid reciprocal flattening"},
      {[] { EllipsoidMinAxEcc(6378137.0, -0.1); }, "invalid eccentricity"},
      // Above 1 no real ellipsoid exists (the square root of a negative number).
      {[] { EllipsoidMinAxEcc(6378137.0, 1.5); }, "invalid eccentricity"},
      {[] { RecipFlattening(-0.001); }, "invalid eccentricity"},
      {[] { RecipFlattening(1.001); }, "invalid eccentricity"},
      {[] { RecipFlattening(std::nan("")); }, "invalid eccentricity"},
  };
  for (const Case& c : cases) {
    // Caught by hand because the full message text is compared, not just the exception type.
    try {
      c.Call();
      ADD_FAILURE() << "no exception for " << c.Message;
    } catch (const EQELGeoBasicsError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
  // A squared eccentricity of 1 gives f = 1 - sqrt(0) = 1, whose reciprocal is 1.
  EXPECT_EQ(RecipFlattening(1.0), 1.0);  // the bound itself is valid
}

// An ordinal outside the 61-entry table (a cast can make 61 .. 255) is refused by every routine
// that takes one, before any output is written; the last ordinal still works.
TEST(GeoEllipsoids, OrdinalOutsideTheTableIsRefusedEverywhere) {
  using Call = std::function<void(TGeoEllipsoid, double&, double&)>;
  // One signature for all routines: those that return a value store it in a and leave b alone.
  const struct {
    const char* Name;
    Call Run;
  } routines[] = {
      {"GeoEllEccSquared", [](TGeoEllipsoid g, double& a, double&) { a = GeoEllEccSquared(g); }},
      {"RecipFlattening", [](TGeoEllipsoid g, double& a, double&) { a = RecipFlattening(g); }},
      {"GeoToCartesian",
       [](TGeoEllipsoid g, double& a, double& b) {
         double z = 0;
         GeoToCartesian(45, 10, 0, g, a, b, z);
       }},
      {"CartesianToGeo",
       [](TGeoEllipsoid g, double& a, double& b) {
         double h = 0;
         CartesianToGeo(4e6, 1e6, 4e6, g, a, b, h);
       }},
      {"ArcLengthOfMeridian", [](TGeoEllipsoid g, double& a, double&) { a = ArcLengthOfMeridian(0.5, g); }},
      {"LatLongToTM", [](TGeoEllipsoid g, double& a, double& b) { LatLongToTM(0.8, 0.2, 0.15, g, a, b); }},
      {"TMToLatLong", [](TGeoEllipsoid g, double& a, double& b) { TMToLatLong(1e4, 5e6, 0.15, g, a, b); }},
      {"UTMToLatLong", [](TGeoEllipsoid g, double& a, double& b) { UTMToLatLong(500000, 5e6, 33, false, g, a, b); }},
      {"LatLongToUTM",
       [](TGeoEllipsoid g, double& a, double& b) {
         int zone = 0;
         LatLongToUTM(45, 15, g, zone, a, b);
       }},
      // No zone there, so the ellipsoid is not needed for the answer; still refused.
      {"LatLongToUTM outside the zones",
       [](TGeoEllipsoid g, double& a, double& b) {
         int zone = 0;
         LatLongToUTM(88, 15, g, zone, a, b);
       }},
      {"LatLongToUPS", [](TGeoEllipsoid g, double& a, double& b) { LatLongToUPS(87, 10, g, a, b); }},
      {"UPSToLatLong", [](TGeoEllipsoid g, double& a, double& b) { UPSToLatLong(2.1e6, 1.9e6, false, g, a, b); }},
  };
  for (const auto& r : routines) {
    SCOPED_TRACE(r.Name);
    double a = -7, b = -7;
    // The last valid ordinal runs first with the same arguments, so a later exception can only
    // come from the ordinal.
    EXPECT_NO_THROW(r.Run(static_cast<TGeoEllipsoid>(kNumGeoEllipsoids - 1), a, b));
    // 61 is the first ordinal past the end, where an off-by-one bound would show.
    for (const int bad : {kNumGeoEllipsoids, 250, 255}) {
      a = -7;
      b = -7;
      try {
        r.Run(static_cast<TGeoEllipsoid>(bad), a, b);
        ADD_FAILURE() << "no exception for ordinal " << bad;
      } catch (const EQELGeoBasicsError& e) {
        EXPECT_STREQ(e.what(), "invalid ellipsoid");
      }
      // For routines with output parameters this proves that the check comes before any write to a
      // and b; a zone or height local to the lambda is not observed.
      EXPECT_EQ(a, -7) << bad;
      EXPECT_EQ(b, -7) << bad;
    }
  }
}

}  // namespace
}  // namespace qel
