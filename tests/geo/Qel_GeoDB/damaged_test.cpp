// Damaged databases: refused with an error, or their indexes rebuilt; never a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/geo/Qel_GeoDB/fixture.h"

namespace qel {
namespace {

using qeltest::GeoDBTest;
using qeltest::PutI32;

// Leaves a closed database of four entries on disk, so that a test can change its bytes and open
// it with a component of its own. ExpectRefused catches only EQELGeoDBError; any other exception
// escapes it and fails the test.
class DamagedDB : public GeoDBTest {
 protected:
  // The towns store no payload, the border stores 24 bytes of points and the BLOB a 1024-byte
  // information block plus 100 bytes. After the 260-byte system record the data file therefore
  // ends with the BLOB, at 1408 bytes. The entries differ in id and in each bound; the byte
  // comparison of rebuilt indexes needs such distinct keys.
  void SetUp() override {
    GeoDBTest::SetUp();
    Town("a", 10, 1);
    Border("b", {{1, 2}, {3, 4}, {5, 6}});
    const uint8_t blob[100] = {1, 2, 3};
    DB.AddBLOB("c", 0, 0, 0, 0, 0, 0, 0, 0, 0, TMetaInfo{}, blob, 100);
    Town("d", 30, 3);
    DB.SetGDBName("");
  }

  void Edit(const std::string& Ext, const std::function<void(std::string&)>& Change) {
    std::string b = Bytes(Ext);
    Change(b);
    qeltest::WriteBytes(File(Ext), b);
  }

  // Opening raises the component's refusal and leaves it closed.
  void ExpectRefused(const std::string& What) {
    TGeoDB db;
    db.SetName("GeoDB1");
    try {
      db.SetGDBName(Base);
      ADD_FAILURE() << What << ": opened";
    } catch (const EQELGeoDBError& e) {
      EXPECT_NE(std::string(e.what()).find("damaged database file"), std::string::npos) << What;
    }
    EXPECT_EQ(db.NumEntries(), 0) << What;
    EXPECT_EQ(db.DBName(), "") << What;
    EXPECT_EQ(db.AddTown("x", 0, 0, TSCoords{}, 0, 0, 0), -1) << What;
  }
};

TEST_F(DamagedDB, SummaryAndDataFilesThatCannotBeOursAreRefused) {
  struct Case {
    const char* What;
    const char* Ext;
    std::function<void(std::string&)> Change;
  };
  // Summary records are 120 bytes, so offset 120 starts entry 2, 240 the BLOB and 360 entry 4.
  // Within a record the id is at 0, the name's length at 4, the payload offset at 76, the kind at
  // 108 and the point count or BLOB size at 112. A count of 1 << 28 points of 8 bytes makes 2^31
  // bytes, one more than a signed 32-bit offset holds.
  const Case cases[] = {
      {"summary not whole records", ".qelgds", [](std::string& b) { b.pop_back(); }},
      {"data file shorter than its system record", ".qelgdd", [](std::string& b) { b.resize(100); }},
      {"data file cut inside a payload", ".qelgdd", [](std::string& b) { b.resize(b.size() - 1); }},
      {"name longer than 59", ".qelgds", [](std::string& b) { b[120 + 4] = 60; }},
      {"kind beyond the last", ".qelgds", [](std::string& b) { b[120 + 108] = 9; }},
      {"point list beyond the end", ".qelgds", [](std::string& b) { PutI32(b, 120 + 112, 1 << 28); }},
      {"negative point count", ".qelgds", [](std::string& b) { PutI32(b, 120 + 112, -3); }},
      {"payload offset beyond the end", ".qelgds", [](std::string& b) { PutI32(b, 120 + 76, INT32_MAX); }},
      {"payload inside the system record", ".qelgds", [](std::string& b) { PutI32(b, 120 + 76, 8); }},
      {"BLOB without payload", ".qelgds", [](std::string& b) { PutI32(b, 240 + 76, -1); }},
      {"BLOB size beyond the end", ".qelgds", [](std::string& b) { PutI32(b, 240 + 112, 1 << 30); }},
      {"negative BLOB size", ".qelgds", [](std::string& b) { PutI32(b, 240 + 112, -100); }},
      {"id above HighestID", ".qelgds", [](std::string& b) { PutI32(b, 0, 99); }},
      {"id 0", ".qelgds", [](std::string& b) { PutI32(b, 0, 0); }},
      {"id given twice", ".qelgds", [](std::string& b) { PutI32(b, 360, 1); }},
      {"description longer than 63", ".qelgdd", [](std::string& b) { b[8] = 64; }},
  };
  for (const Case& c : cases) {
    // Each damage starts from the intact file and is undone afterwards, so a refusal has a single
    // cause.
    const std::string saved = Bytes(c.Ext);
    Edit(c.Ext, c.Change);
    ExpectRefused(c.What);
    qeltest::WriteBytes(File(c.Ext), saved);
  }
  TGeoDB db;
  db.SetGDBName(Base);  // intact again
  EXPECT_EQ(db.NumEntries(), 4);
}

TEST_F(DamagedDB, IndexFilesThatDoNotMatchAreRebuilt) {
  std::string original[5];
  for (int i = 0; i < 5; ++i) original[i] = Bytes(".qelgi" + std::to_string(i));
  struct Case {
    const char* What;
    std::function<void(std::string&)> Change;
  };
  // An index record is 8 bytes, the key at 0 and the entry number at 4. Of the 32 bytes for four
  // entries, cutting 3 leaves a broken record, while cutting 8 leaves whole records but one too
  // few.
  const Case cases[] = {
      {"truncated", [](std::string& b) { b.resize(b.size() - 3); }},
      {"a record short", [](std::string& b) { b.resize(b.size() - 8); }},
      {"emptied", [](std::string& b) { b.clear(); }},
      {"one record more", [](std::string& b) { b += b.substr(0, 8); }},
      {"entry number out of range", [](std::string& b) { PutI32(b, 4, 1000); }},
      {"negative entry number", [](std::string& b) { PutI32(b, 12, -1); }},
      {"entry named twice", [](std::string& b) { PutI32(b, 4, qeltest::I32At(b, 12)); }},
      {"key not the entry's", [](std::string& b) { PutI32(b, 0, 12345); }},
      {"out of order", [](std::string& b) { std::swap_ranges(b.begin(), b.begin() + 8, b.begin() + 8); }},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 5; ++i) {
      const std::string ext = ".qelgi" + std::to_string(i);
      Edit(ext, c.Change);
      TGeoDB db;
      db.SetGDBName(Base);
      EXPECT_EQ(db.NumEntries(), 4) << c.What << " " << i;
      // Read while the database is still open: the rebuilt index is on disk once SetGDBName
      // returns. The next case starts from this file.
      EXPECT_EQ(Bytes(ext), original[i]) << c.What << " " << i;  // distinct keys: the same order
      EXPECT_EQ(db.SearchForItemID(3), 3);
    }
  }
  std::filesystem::remove(File(".qelgi2"));
  TGeoDB db;
  db.SetGDBName(Base);
  EXPECT_EQ(Bytes(".qelgi2"), original[2]);
}

TEST_F(DamagedDB, MissingDataFileWithPayloadsIsRefused) {
  std::filesystem::remove(File(".qelgdd"));
  ExpectRefused("no data file");
}

// Random damage to any file: the database opens or is refused, and whatever opens reads back.
TEST_F(DamagedDB, RandomCorruptionNeverCrashes) {
  const char* const exts[] = {".qelgdd", ".qelgds", ".qelgi0", ".qelgi1", ".qelgi2", ".qelgi3", ".qelgi4"};
  std::vector<std::string> saved;
  for (const char* e : exts) saved.push_back(Bytes(e));
  // The fixed seed repeats the same damage on every run; the two counts at the end rely on it
  // producing both outcomes.
  std::mt19937 rng(20240611);
  int opened = 0, refused = 0;
  for (int round = 0; round < 120; ++round) {
    // Puts back all seven files, because an opening in an earlier round may have rewritten
    // indexes.
    for (size_t k = 0; k < 7; ++k) qeltest::WriteBytes(File(exts[k]), saved[k]);
    const size_t k = rng() % 7;
    std::string b = saved[k];
    if (b.empty()) continue;
    // About one round in four cuts the file, possibly to nothing; the others overwrite one to four
    // bytes.
    if (rng() % 4 == 0) {
      b.resize(rng() % b.size());
    } else {
      for (int flips = 1 + static_cast<int>(rng() % 4); flips > 0; --flips)
        b[rng() % b.size()] = static_cast<char>(rng());
    }
    qeltest::WriteBytes(File(exts[k]), b);
    TGeoDB db;
    try {
      db.SetGDBName(Base);
    } catch (const EQELGeoDBError&) {
      ++refused;
      continue;
    }
    ++opened;
    // Results are not compared. What passed the checks on opening must be readable without an
    // exception, whatever kind the entry now claims to be.
    for (int e = 1; e <= db.NumEntries(); ++e) {
      TgdbPolygon p;
      TMetaInfo m;
      TMemoryStream s;
      db.RetrievePolygon(e, p);
      db.RetrieveBLOB(e, m, s);
      db.SearchForItemID(db.Data(e).ItemId);
      db.GetClosestLatLowIx(db.Data(e).LatLow);
    }
  }
  EXPECT_GT(opened, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace qel
