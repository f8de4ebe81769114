/*
 * Pins the country table by its size, its order by name, and sample rows read at fixed indices, so
 * an inserted or moved row shows up here.
 */
#include <gtest/gtest.h>

#include "qel/geo/Qel_geobasics.h"

namespace qel {
namespace {

TEST(CountryData, AlphabeticalNamesAndTheFilledRows) {
  // Fatal on failure, because the fixed indices below need the full table.
  ASSERT_EQ(CountryData.size(), 231u);
  EXPECT_EQ(CountryData.front().Name, "Afghanistan");
  EXPECT_EQ(CountryData.back().Name, "Zimbabwe");
  for (size_t i = 1; i < CountryData.size(); ++i) {
    // Strictly less, so a duplicate name fails too.
    EXPECT_LT(CountryData[i - 1].Name, CountryData[i].Name) << i;
    EXPECT_LE(CountryData[i].Name.size(), 40u);
  }
  const TCountryData& at = CountryData[13];
  EXPECT_EQ(at.Name, "Austria");
  EXPECT_EQ(at.Fips10, "au");
  EXPECT_EQ(at.ISO3166_2, "at");
  EXPECT_EQ(at.ISO3166_3, "aut");
  EXPECT_EQ(at.CLat, 47.33);
  EXPECT_EQ(at.CLong, 13.33);
  EXPECT_EQ(at.Capital, "Vienna");
  EXPECT_EQ(at.CapLat, 48.2021);
  EXPECT_EQ(at.CapLong, 16.321);
  EXPECT_EQ(at.CapAlt, 170);
  const TCountryData& aq = CountryData[7];
  EXPECT_EQ(aq.Name, "Antarctica");
  EXPECT_EQ(aq.CLat, -90.0);
  EXPECT_TRUE(aq.Capital.empty());
  EXPECT_EQ(aq.CapAlt, 0);
}

}  // namespace
}  // namespace qel
