/*
 * Checks the datum table that is addressed by 1-based datum numbers. Selected rows are compared in
 * full, rows on the WGS 84 ellipsoid are checked for parameters that must be zero, and runs of
 * rows sharing a name are checked for position. Together they catch changed values as well as
 * shifted rows.
 */
#include "qel/geo/Qel_geobasics/internal/datums.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace qel::geobasics_internal {
namespace {

// The rows whose parameters are fixed independently of the generated table's source.
TEST(GeoDatums, GivenRowsAreReproduced) {
  struct Row {
    int Index;
    std::string_view Name, Area;
    TGeoEllipsoid Ellipsoid;
    std::array<double, 7> P;  // dX, dY, dZ, Scale, rX, rY, rZ
  };
  const Row rows[] = {
      {1, "ACCRA", "Ghana", gelWarOffice, {-199, 32, 322, 0, 0, 0, 0}},
      {13, "RD, AMERSFOORT", "Netherlands", gelBess41, {565, 49.9, 465.8, 4.08, -0.409, 0.36, -1.869}},
      {49, "CH1903+", "Switzerland", gelBess41, {674.4, 15.1, 405.3, 0, 0, 0, 0}},
      {183,
       "ORDNANCE GB 1936",
       "GB - Great Britain",
       gelAiry30,
       {446.448, -125.157, 542.06, -20.49, 0.15, 0.247, 0.8421}},
      {268, "WORLD GEODETIC SYSTEM 1972", "World", gelWGS72, {0, 0, 4.5, 0.219, 0, 0, 0.554}},
      {269, "WORLD GEODETIC SYSTEM 1984", "World", gelWGS84, {0, 0, 0, 0, 0, 0, 0}},
      {95, "GGRS87", "Greece", gelWGS84, {-199.87, 74.79, 246.62, 0, 0, 0, 0}},
      {153, "NORTH AMERICAN 1983", "US - Aleutian", gelWGS84, {-2, 0, 4, 0, 0, 0, 0}},
      {156, "NORTH AMERICAN 1983", "US - Hawaii", gelWGS84, {1, 1, -1, 0, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    // Row numbers start at 1 and the array at 0, so datum 269 is element 268.
    const TGeoDatum& d = GeoDatumData[r.Index - 1];
    EXPECT_EQ(d.Name, r.Name) << r.Index;
    EXPECT_EQ(d.Area, r.Area) << r.Index;
    EXPECT_EQ(d.Ellipsoid, r.Ellipsoid) << r.Index;
    // Gathered in the order of Row::P; the comparison is exact, with no tolerance for rounding.
    const std::array<double, 7> got = {d.dX, d.dY, d.dZ, d.Scale, d.rX, d.rY, d.rZ};
    EXPECT_EQ(got, r.P) << r.Index;
  }
}

TEST(GeoDatums, RealisationsOfWGS84HaveNoShiftExceptThreeTranslations) {
  int onWGS84 = 0;
  for (int i = 1; i <= kNumDatums; ++i) {
    const TGeoDatum& d = GeoDatumData[i - 1];
    EXPECT_LE(d.Name.size(), 33u) << i;
    EXPECT_LE(d.Area.size(), 35u) << i;
    if (d.Ellipsoid != gelWGS84) continue;
    ++onWGS84;
    EXPECT_TRUE(d.Scale == 0 && d.rX == 0 && d.rY == 0 && d.rZ == 0) << i;
    // These three carry translations, which the first test checks by value; scale and rotations
    // must be zero even for them.
    if (i != 95 && i != 153 && i != 156) {
      EXPECT_TRUE(d.dX == 0 && d.dY == 0 && d.dZ == 0) << i;
    }
  }
  // The count catches a row that moves to another ellipsoid and so escapes the checks above.
  EXPECT_EQ(onWGS84, 15);
}

TEST(GeoDatums, RunsOfOneDatumKeepTheirOrder) {
  struct Run {
    // Both ends are inclusive: 2 to 8 covers seven rows, elements 1 to 7.
    int First, Last;
    std::string_view Name, FirstArea, LastArea;
    TGeoEllipsoid Ellipsoid;
  };
  const Run runs[] = {
      {2, 8, "ADINDAN", "Burkina Faso", "Sudan", gelClrk80},
      {59, 83, "EUROPEAN DATUM 1950", "Europe", "Oman", gelInt24},
      {158, 177, "NORTH AMERICAN 1927", "US - Alaska", "Canada - Yukon", gelClrk66},
      {221, 233, "SOUTH AMERICAN 1969", "Argentina", "Venezuela", gelSAm69},
      {262, 264, "TOKYO", "Japan", "Japan - Okinawa", gelBess41},
  };
  for (const Run& r : runs) {
    for (int i = r.First; i <= r.Last; ++i) {
      // Rows of a run share name and ellipsoid, so a caller picks the region by number alone; an
      // insertion would silently change what existing numbers mean.
      EXPECT_EQ(GeoDatumData[i - 1].Name, r.Name) << i;
      EXPECT_EQ(GeoDatumData[i - 1].Ellipsoid, r.Ellipsoid) << i;
    }
    EXPECT_EQ(GeoDatumData[r.First - 1].Area, r.FirstArea);
    EXPECT_EQ(GeoDatumData[r.Last - 1].Area, r.LastArea);
  }
  EXPECT_EQ(GeoDatumData[kNumDatums - 1].Name, "ZANDERIJ");
}

}  // namespace
}  // namespace qel::geobasics_internal
