/*
 * Checks the sorted indexes: closest-position searches, insertion among equal keys, clamped access
 * and lookup by id. Index positions count from 1, while the record number inside an entry counts
 * from 0, so a record is reached with Data(index + 1). A search key above the last entry gives the
 * number of entries plus 1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/geo/Qel_GeoDB/fixture.h"

namespace qel {
namespace {

using qeltest::GeoDBTest;

// Gives the tests the protected index routines.
class TIndexProbe : public TGeoDB {
 public:
  using TGeoDB::SortIxInto;
  using TGeoDB::SortIxItemIDInto;
};

TEST_F(GeoDBTest, ClosestPositionsInARunOfEqualKeys) {
  for (float k : {1.0f, 3.0f, 3.0f, 3.0f, 5.0f}) Town("t", k, k);
  struct Case {
    double Key;
    int Pos;
  };
  // With keys 1, 3, 3, 3, 5 the key 3 gives the middle of its run, position 3, while 4 is absent
  // and gives 5, the first larger key.
  for (const Case& c : {Case{3, 3}, Case{4, 5}, Case{0, 1}, Case{6, 6}, Case{1, 1}, Case{5, 5}}) {
    EXPECT_EQ(DB.GetClosestLatLowIx(c.Key), c.Pos) << c.Key;
    EXPECT_EQ(DB.GetClosestLatHighIx(c.Key), c.Pos) << c.Key;
    EXPECT_EQ(DB.GetClosestLongLowIx(c.Key), c.Pos) << c.Key;
    EXPECT_EQ(DB.GetClosestLongHighIx(c.Key), c.Pos) << c.Key;
  }
  // Ids 1..5: the closest position of an id is its own place.
  EXPECT_EQ(DB.GetClosestItemIDIx(4), 4);
  EXPECT_EQ(DB.GetClosestItemIDIx(0), 1);
  EXPECT_EQ(DB.GetClosestItemIDIx(9), 6);
}

TEST_F(GeoDBTest, ClosestPositionInAnEvenRun) {
  for (float k : {1.0f, 3.0f, 3.0f, 5.0f}) Town("t", k, k);
  // Of the two middle positions among four entries, the lower one is returned.
  EXPECT_EQ(DB.GetClosestLatLowIx(3), 2);
}

TEST(GeoDBIndex, InsertionGoesBeforeTheEqualKeyTheSearchMet) {
  TIxLLRecArray ix = {{1, 0}, {3, 1}, {3, 2}, {3, 3}, {5, 4}, {0, 0}};  // last slot free
  // The array must already have its extra slot: the new entry takes position 3 and entries 2, 3
  // and 4 move one place towards the free end.
  TIndexProbe::SortIxInto(ix, TIxLLRec{3, 9});
  const std::vector<int> order = {0, 1, 9, 2, 3, 4};
  for (size_t i = 0; i < ix.size(); ++i) EXPECT_EQ(ix[i].index, order[i]) << i;

  TIxItemIDRecArray ids = {{0, 0}};
  TIndexProbe::SortIxItemIDInto(ids, TIxItemIDRec{7, 3});
  EXPECT_EQ(ids[0].ItemID, 7);
  ids.push_back({});
  TIndexProbe::SortIxItemIDInto(ids, TIxItemIDRec{2, 4});
  EXPECT_EQ(ids[0].ItemID, 2);
  EXPECT_EQ(ids[1].ItemID, 7);
}

TEST_F(GeoDBTest, IndexedPropertiesClampAndSearchFindsIds) {
  EXPECT_EQ(DB.SearchForItemID(1), 0);  // empty database
  EXPECT_EQ(DB.GetClosestLatLowIx(0), 1);
  EXPECT_EQ(DB.IxLongHigh(1).index, 0);
  Town("a", 30, 1);
  Town("b", 10, 2);
  Town("c", 20, 3);
  // Positions outside 1 to 3 give the nearest record, so 5 reads the third and 0 the first.
  EXPECT_EQ(DB.Data(5).Name.str(), "c");
  EXPECT_EQ(DB.Data(0).Name.str(), "a");
  EXPECT_EQ(DB.IxLatLow(1).LLValue, 10.0f);
  EXPECT_EQ(DB.IxLatLow(1).index, 1);
  EXPECT_EQ(DB.IxLatLow(99).LLValue, 30.0f);
  EXPECT_EQ(DB.SearchForItemID(2), 2);
  EXPECT_EQ(DB.SearchForItemID(4), 0);
  EXPECT_EQ(DB.SearchForItemID(-1), 0);
}

// A host scans a range of bounds with the closest position and the index records.
TEST_F(GeoDBTest, RangeScanThroughAnIndex) {
  const float lats[] = {47.1f, 46.2f, 45.9f, 48.3f, 46.8f, 46.2f};
  for (float l : lats) Town("t", l, 8);
  std::vector<float> found;
  // The sorted latitudes start 45.9, 46.2, so 46.0 gives position 2 and the scan stops at 47.1.
  // The NumEntries test is needed because a position past the end is clamped to the last entry.
  for (int p = DB.GetClosestLatLowIx(46.0); p <= DB.NumEntries() && DB.IxLatLow(p).LLValue <= 47.0f; ++p)
    found.push_back(DB.Data(DB.IxLatLow(p).index + 1).LatLow);
  EXPECT_EQ(found, (std::vector<float>{46.2f, 46.2f, 46.8f}));
}

}  // namespace
}  // namespace qel
