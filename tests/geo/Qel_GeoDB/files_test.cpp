/*
 * Exercises TGeoDB on disk: each test changes a database through the component, then reads the raw
 * bytes of its files or opens them again. The fixture opens a new database for each test, so the
 * first record added gets id 1. Description, revision, highest id and summary records reach their
 * files at once. Index files follow at once too unless the lazy flag is set; then they wait until
 * the flag is cleared, another name is set or the component is destroyed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/geo/Qel_GeoDB/fixture.h"

namespace qel {
namespace {

using qeltest::GeoDBTest;
using qeltest::I32At;

// The order matters: entry 0 is the system file, which has content from the start, while the size
// loop from 1 expects the other six to be empty.
const char* const kExts[] = {".qelgdd", ".qelgds", ".qelgi0", ".qelgi1", ".qelgi2", ".qelgi3", ".qelgi4"};

TEST_F(GeoDBTest, OpeningANewNameCreatesSevenFiles) {
  EXPECT_EQ(DB.DBName(), Base);  // the extension given is dropped
  for (const char* ext : kExts) EXPECT_TRUE(std::filesystem::exists(File(ext))) << ext;
  for (int i = 1; i < 7; ++i) EXPECT_EQ(std::filesystem::file_size(File(kExts[i])), 0u) << kExts[i];
  const std::string sys = Bytes(".qelgdd");
  // Two 4-byte integers and 252 zero bytes make up the 260, so a new database has an empty
  // description and revision 0.
  ASSERT_EQ(sys.size(), 260u);
  EXPECT_EQ(I32At(sys, 0), 0);  // HighestID
  EXPECT_EQ(I32At(sys, 4), 4);  // DBVersion
  EXPECT_EQ(sys.substr(8), std::string(252, '\0'));
  EXPECT_EQ(DB.NumEntries(), 0);
  EXPECT_EQ(DB.DBVersion(), 4);
}

TEST_F(GeoDBTest, DBNameDropsOnlyTheLastExtension) {
  TGeoDB db;
  // Only ".xyz" goes; the dot that stays in "my.maps" must not be cut again when the file
  // extensions are appended.
  const std::string name = Dir.File("my.maps.xyz");
  db.SetGDBName(name);
  EXPECT_EQ(db.DBName(), Dir.File("my.maps"));
  EXPECT_TRUE(std::filesystem::exists(Dir.File("my.maps.qelgds")));
  db.SetGDBName("");
  EXPECT_EQ(db.DBName(), "");
}

TEST_F(GeoDBTest, SummaryRecordLayout) {
  ASSERT_EQ(DB.AddTown("Bern", 45000.25, -3, TSCoords{46.95f, 7.45f}, 540.0f, 200, 1234), 1);
  const std::string s = Bytes(".qelgds");
  // One summary record takes 120 bytes, so three records make the 360 bytes expected in the lazy
  // writing test.
  ASSERT_EQ(s.size(), 120u);
  EXPECT_EQ(I32At(s, 0), 1);  // ItemId
  EXPECT_EQ(s[4], 4);         // name length
  EXPECT_EQ(s.substr(5, 4), "Bern");
  // The length byte at 4 is followed by 59 characters, offsets 5 to 63; "Bern" uses 4 and leaves
  // 55 blanks.
  EXPECT_EQ(s.substr(9, 55), std::string(55, ' '));  // blanks after the name
  EXPECT_EQ(qeltest::F32At(s, 64), 540.0f);
  EXPECT_EQ(static_cast<uint8_t>(s[68]), 200);
  EXPECT_EQ(s.substr(69, 3), std::string(3, '\0'));
  EXPECT_EQ(I32At(s, 72), 1234);
  EXPECT_EQ(I32At(s, 76), -1);  // no payload
  double date;
  std::memcpy(&date, s.data() + 80, 8);
  EXPECT_EQ(date, 45000.25);
  EXPECT_EQ(I32At(s, 88), -3);
  // A town is a single point, so its low and high bounds are equal in both directions.
  EXPECT_EQ(qeltest::F32At(s, 92), 46.95f);
  EXPECT_EQ(qeltest::F32At(s, 96), 46.95f);
  EXPECT_EQ(qeltest::F32At(s, 100), 7.45f);
  EXPECT_EQ(qeltest::F32At(s, 104), 7.45f);
  EXPECT_EQ(s[108], gitTown);
  EXPECT_EQ(s.substr(109, 3), std::string(3, '\0'));
  EXPECT_EQ(I32At(s, 112), 0);
  EXPECT_EQ(s.substr(116, 4), std::string(4, '\0'));
  const std::string ix = Bytes(".qelgi1");
  // An index entry is a 4-byte key and a 4-byte record number. The number counts from 0, so the
  // town with id 1 is stored as 0.
  ASSERT_EQ(ix.size(), 8u);
  EXPECT_EQ(qeltest::F32At(ix, 0), 46.95f);
  EXPECT_EQ(I32At(ix, 4), 0);
  EXPECT_EQ(I32At(Bytes(".qelgdd"), 0), 1);  // HighestID written through
}

TEST_F(GeoDBTest, LongNamesAreCutTo59) {
  ASSERT_EQ(Town(std::string(70, 'x'), 1, 1), 1);
  EXPECT_EQ(DB.Data(1).Name.str(), std::string(59, 'x'));
  EXPECT_EQ(Bytes(".qelgds")[4], 59);
}

TEST_F(GeoDBTest, DescriptionAndRevisionAreWrittenThrough) {
  DB.SetDescription(std::string(70, 'd'));
  EXPECT_EQ(DB.Description(), std::string(60, 'd'));
  DB.SetRevision(17);
  const std::string sys = Bytes(".qelgdd");
  // The length byte at 8 and 60 characters end at 68; three zero bytes then bring the revision to
  // offset 72.
  EXPECT_EQ(sys[8], 60);
  EXPECT_EQ(sys.substr(9, 60), std::string(60, 'd'));
  EXPECT_EQ(sys.substr(69, 3), std::string(3, '\0'));  // unused places zero
  EXPECT_EQ(I32At(sys, 72), 17);
  // A closed component ignores both.
  TGeoDB closed;
  closed.SetDescription("x");
  closed.SetRevision(3);
  EXPECT_EQ(closed.Description(), "");
  EXPECT_EQ(closed.Revision(), 0);
}

TEST_F(GeoDBTest, SystemRecordFailureRaisesComponentError) {
  std::filesystem::remove(File(".qelgdd"));
  // A directory of the same name makes the open fail even for a user with full rights, where a
  // read-only file might still open.
  std::filesystem::create_directory(File(".qelgdd"));  // cannot be opened for writing
  try {
    DB.SetRevision(2);
    FAIL();
  } catch (const EQELGeoDBError& e) {
    EXPECT_STREQ(e.what(), "Component \"GeoDB1\": SetRevision: cannot open database.");
  }
  // The new revision stays in memory although the write failed.
  EXPECT_EQ(DB.Revision(), 2);
  EXPECT_THROW(DB.SetDescription("a"), EQELGeoDBError);
  // Adding an item raises the error too, because the highest id goes into the same system file.
  EXPECT_THROW(Town("t", 1, 1), EQELGeoDBError);
  EXPECT_THROW(Border("b", {{1, 1}}), EQELGeoDBError);
}

TEST_F(GeoDBTest, ReopeningReadsEverythingBack) {
  DB.SetDescription("alps");
  DB.SetRevision(5);
  Town("a", 10, 20);
  Border("b", {{1, 2}, {3, 4}});
  Town("c", -5, 7);
  TGeoDB again;
  again.SetGDBName(Base);
  EXPECT_EQ(again.NumEntries(), 3);
  EXPECT_EQ(again.Description(), "alps");
  EXPECT_EQ(again.Revision(), 5);
  // The latitude order differs from the id order here, since c at -5 sorts before a at 10, so the
  // index files must really be read back.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(again.Data(i).Name.str(), DB.Data(i).Name.str());
    EXPECT_EQ(again.IxLatLow(i).index, DB.IxLatLow(i).index);
    EXPECT_EQ(again.IxItemID(i).ItemID, DB.IxItemID(i).ItemID);
  }
  // Ids go on from the stored HighestID.
  EXPECT_EQ(again.Data(again.AddTown("d", 1, 0, TSCoords{}, 0, 0, 0)).ItemId, 4);
}

TEST_F(GeoDBTest, ClosingEmptiesTheComponentAndWritesNothing) {
  Town("a", 1, 1);
  DB.SetLazyWrite(true);
  Town("b", 2, 2);
  DB.SetGDBName("");  // lazy indexes are written first
  // Two entries of 8 bytes: b, added while writing was deferred, is included.
  EXPECT_EQ(Bytes(".qelgi0").size(), 16u);
  EXPECT_EQ(DB.NumEntries(), 0);
  EXPECT_FALSE(DB.LazyWrite());
  EXPECT_EQ(DB.DBName(), "");
  EXPECT_EQ(DB.Data(1).ItemId, 0);
  EXPECT_EQ(DB.AddTown("x", 0, 0, TSCoords{}, 0, 0, 0), -1);
}

TEST_F(GeoDBTest, LazyWritingDefersTheIndexFiles) {
  Town("a", 1, 1);
  const std::string before = Bytes(".qelgi0");
  DB.SetLazyWrite(true);
  DB.SetLazyWrite(true);  // writing the same value does nothing
  Town("b", 2, 2);
  Town("c", 3, 3);
  EXPECT_EQ(Bytes(".qelgi0"), before);
  EXPECT_EQ(Bytes(".qelgds").size(), 360u);  // the summary file is written at once
  DB.SetLazyWrite(false);
  EXPECT_EQ(Bytes(".qelgi0").size(), 24u);

  // Opening another database writes the deferred indexes and keeps the flag.
  DB.SetLazyWrite(true);
  Town("d", 4, 4);
  DB.SetGDBName(Dir.File("other"));
  // Bytes still reads under Base, so this looks at the database just left: four entries of 8
  // bytes.
  EXPECT_EQ(Bytes(".qelgi3").size(), 32u);
  EXPECT_TRUE(DB.LazyWrite());

  // So does destroying the component.
  {
    // The inner block makes the destructor run before the last check; the file grows from 32 to 40
    // bytes only then.
    TGeoDB db;
    db.SetGDBName(Base);
    db.SetLazyWrite(true);
    db.AddTown("e", 0, 0, TSCoords{5, 5}, 0, 0, 0);
    EXPECT_EQ(Bytes(".qelgi4").size(), 32u);
  }
  EXPECT_EQ(Bytes(".qelgi4").size(), 40u);
}

}  // namespace
}  // namespace qel
