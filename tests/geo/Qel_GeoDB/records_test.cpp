/*
 * Checks the plain record helpers and the text form of positions, without opening a database.
 */
#include <gtest/gtest.h>

#include <string>

#include "qel/geo/Qel_GeoDB.h"
#include "qel/math/Qel_math1.h"

namespace qel {
namespace {

TEST(GeoDBRecords, ClearGdbDataKeepsOnlyTheVariantField) {
  TgdbData d;
  d.ItemId = 5;
  d.Name = "x";
  d.LatLow = 3;
  d.Tag = 9;
  d.Closed = true;
  d.NumPoints = 77;
  ClearGdbData(d);
  EXPECT_EQ(d.ItemId, 0);
  EXPECT_TRUE(d.Name.empty());
  EXPECT_EQ(d.BlobOffset, -1);
  EXPECT_EQ(d.ItemKind, gitUndefined);
  EXPECT_EQ(d.LatLow, 0.0f);
  EXPECT_EQ(d.Tag, 0);
  EXPECT_FALSE(d.Closed);
  // The count set before clearing survives, unlike the fields checked above.
  EXPECT_EQ(d.NumPoints, 77);
  // Dates are counted in days, so the tolerance of 1/24 is one hour.
  EXPECT_NEAR(d.Date, Now(), 1.0 / 24);
  TMetaInfo m;
  m.Keywords = "k";
  m.Comment = "c";
  ClearMetaInfo(m);
  EXPECT_TRUE(m.Keywords.empty() && m.Comment.empty());
}

TEST(GeoDBRecords, PositionTexts) {
  struct Case {
    double Value;
    bool Latitude;
    std::string Suffix;
    double Shown;
  };
  // Values beyond the range are clamped, -91 to 90 S and -200 to 180 W, and zero counts as north
  // or east.
  const Case cases[] = {{-91, true, " S", 90}, {0, true, " N", 0},       {45.5, true, " N", 45.5},
                        {0, false, " E", 0},   {-200, false, " W", 180}, {12.25, false, " E", 12.25}};
  for (const Case& c : cases) {
    // The expected text also comes from DegreeToStr, so only clamping, sign and suffix are tested
    // here, not the digits.
    const std::string text = c.Latitude ? GeoLatitude(c.Value, dfDeg, 2) : GeoLongitude(c.Value, dfDeg, 2);
    EXPECT_EQ(text, DegreeToStr(c.Shown, dfDeg, 2) + c.Suffix) << c.Value;
  }
}

}  // namespace
}  // namespace qel
