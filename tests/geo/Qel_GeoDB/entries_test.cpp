/*
 * Drives a geographic database through adding, replacing, deleting and retrieving entries, and
 * checks the answers against the raw bytes of its files. Adding or replacing an entry with a
 * payload appends that payload to the data file, behind a 260-byte system record that begins with
 * the highest id; a 120-byte summary record and the sorted index files then refer to the entry.
 * Entry numbers are positions and can change on deletion, while an id stays with its entry.
 * Progress handlers run in the middle of these operations and may themselves change the database.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "tests/geo/Qel_GeoDB/fixture.h"

namespace qel {
namespace {

using qeltest::GeoDBTest;
using qeltest::I32At;

TMetaInfo Meta(const std::string& Caption) {
  TMetaInfo m;
  m.Keywords = "k1 k2";
  m.Caption = Caption;
  m.Comment = "c";
  return m;
}

// The i * 7 part alone repeats every 256 bytes, so the i / 251 part is added to tell blocks apart:
// byte 0 is 0, but byte 16384 is 65. A block that is repeated or swapped then shows up in a
// comparison.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return v;
}

// Logs the percentages a database reports. The handler holds this object's address, so the object
// must stay in place and outlive the operations it logs.
class Progress {
 public:
  explicit Progress(TGeoDB& db) {
    db.OnPercentDone = [this, &db](TObject* Sender, int p) {
      EXPECT_EQ(Sender, &db);
      Log.push_back(p);
    };
  }
  std::vector<int> Log;
};

TEST_F(GeoDBTest, FirstEntryGetsIdOneAndItsPayloadStartsAfterTheSystemRecord) {
  ASSERT_EQ(Border("b", {{10, 20}, {12, 25}}), 1);
  const TgdbData d = DB.Data(1);
  EXPECT_EQ(d.ItemId, 1);
  EXPECT_EQ(d.BlobOffset, 260);
  EXPECT_EQ(d.NumPoints, 2);
  EXPECT_TRUE(d.Closed);
  // The box comes from the points, not from the bound arguments (all 0).
  EXPECT_EQ(d.LatLow, 10.0f);
  EXPECT_EQ(d.LatHigh, 12.0f);
  EXPECT_EQ(d.LongLow, 20.0f);
  EXPECT_EQ(d.LongHigh, 25.0f);
  const std::string data = Bytes(".qelgdd");
  // 260 bytes of system record plus two points of 8 bytes, latitude before longitude. Offset 272
  // is thus the second point's longitude: 260 + 8 + 4.
  ASSERT_EQ(data.size(), 276u);
  EXPECT_EQ(qeltest::F32At(data, 260), 10.0f);
  EXPECT_EQ(qeltest::F32At(data, 272), 25.0f);
  TgdbPolygon back;
  ASSERT_TRUE(DB.RetrievePolygon(1, back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].Longit, 25.0f);
}

TEST_F(GeoDBTest, PolygonWithoutPointsKeepsTheStartBox) {
  Town("t", 1, 1);
  const auto sizeBefore = std::filesystem::file_size(File(".qelgdd"));
  ASSERT_EQ(DB.AddRiver("r", {}, 0, 0, 5, 6, 7, 8, 0, 0, 0), 2);
  const TgdbData d = DB.Data(2);
  // The start box is inverted, low above high, so that any first point would replace both ends.
  // With no points it stays that way, and the bounds 5 to 8 passed in are ignored.
  EXPECT_EQ(d.LatLow, 90.0f);
  EXPECT_EQ(d.LatHigh, -90.0f);
  EXPECT_EQ(d.LongLow, 180.0f);
  EXPECT_EQ(d.LongHigh, -180.0f);
  EXPECT_EQ(d.NumPoints, 0);
  // The offset is the end of the data file even though no bytes are stored there. This entry is
  // still a polygon, so retrieving it succeeds and empties the caller's list, unlike a town with
  // its offset of -1.
  EXPECT_EQ(d.BlobOffset, static_cast<int32_t>(sizeBefore));
  TgdbPolygon back = {{1, 1}};
  EXPECT_TRUE(DB.RetrievePolygon(2, back));
  EXPECT_TRUE(back.empty());
}

TEST_F(GeoDBTest, KindsAndClosedFlags) {
  const TgdbPolygon p = {{1, 2}, {3, 4}, {5, 6}};
  struct Case {
    int Entry;
    TgdbItem Kind;
    bool Closed;
  };
  // Only borders and cities take the closed flag as an argument. A lake comes out closed, and a
  // river, road or route open.
  DB.AddBorder("border", p, false, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  DB.AddCity("city", p, true, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  DB.AddLake("lake", p, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  DB.AddRiver("river", p, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  DB.AddRoad("road", p, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  DB.AddRoute("route", p, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  Town("town", 46, 7);
  const Case cases[] = {{1, gitBorder, false}, {2, gitCity, true},   {3, gitLake, true}, {4, gitRiver, false},
                        {5, gitRoad, false},   {6, gitRoute, false}, {7, gitTown, false}};
  for (const Case& c : cases) {
    const TgdbData d = DB.Data(c.Entry);
    EXPECT_EQ(d.ItemKind, c.Kind) << c.Entry;
    EXPECT_EQ(d.Closed, c.Closed) << c.Entry;
  }
  const TgdbData town = DB.Data(7);
  EXPECT_EQ(town.BlobOffset, -1);
  EXPECT_EQ(town.LatLow, 46.0f);
  EXPECT_EQ(town.LatHigh, 46.0f);
  EXPECT_EQ(town.LongLow, 7.0f);
  EXPECT_EQ(town.LongHigh, 7.0f);
  EXPECT_EQ(ExtractLocation(town).Longit, 7.0f);
  TgdbPolygon back;
  EXPECT_FALSE(DB.RetrievePolygon(7, back));
  EXPECT_FALSE(DB.RetrievePolygon(8, back));
  ASSERT_TRUE(DB.RetrievePolygon(0, back));  // entry 1
  EXPECT_EQ(back.size(), 3u);
}

TEST_F(GeoDBTest, BlobFromBufferReportsPerFullBlock) {
  Progress progress(DB);
  const std::vector<uint8_t> blob = Pattern(40000);
  ASSERT_EQ(DB.AddBLOB("map", 0, 0, 1, 2, 3, 4, 0, 0, 0, Meta("cap"), blob.data(), 40000), 1);
  // Blocks are 16384 bytes: 16384 of 40000 rounds to 41 percent and 32768 to 82. Adding from a
  // buffer does not report the remaining 7232 bytes separately; the 100 closes the operation.
  // Retrieving does report them, so its log below ends with 100 twice.
  EXPECT_EQ(progress.Log, (std::vector<int>{0, 41, 82, 100}));
  const TgdbData d = DB.Data(1);
  EXPECT_EQ(d.Size(), 40000);
  EXPECT_EQ(d.LatLow, 1.0f);  // a BLOB keeps the bound arguments
  const std::string data = Bytes(".qelgdd");
  // A 1024-byte information block comes before the BLOB's bytes. Its strings are a length byte and
  // a zero-filled field: the keywords take 256 bytes from 260, so the caption's length is at 516.
  ASSERT_EQ(data.size(), 260u + 1024u + 40000u);
  EXPECT_EQ(data[260], 5);  // keywords' length
  EXPECT_EQ(data.substr(261, 5), "k1 k2");
  EXPECT_EQ(data.substr(266, 250), std::string(250, '\0'));
  EXPECT_EQ(data.substr(516, 4), std::string("\x03"
                                             "cap",
                                             4));

  progress.Log.clear();
  std::vector<uint8_t> back(40000);
  TMetaInfo m;
  ASSERT_TRUE(DB.RetrieveBLOB(1, m, back.data(), 40000));
  EXPECT_EQ(back, blob);
  EXPECT_EQ(m.Caption.str(), "cap");
  EXPECT_EQ(progress.Log, (std::vector<int>{0, 41, 82, 100, 100}));

  // One byte too few in the caller's buffer is refused outright, not answered with a partial copy.
  try {
    DB.RetrieveBLOB(1, m, back.data(), 39999);
    FAIL();
  } catch (const EQELGeoDBError& e) {
    EXPECT_STREQ(e.what(), "Component \"GeoDB1\": RetrieveBLOB: BLOB to be retrieved is larger than SizeOfBlobData.");
  }
  EXPECT_THROW(DB.AddBLOB("x", 0, 0, 0, 0, 0, 0, 0, 0, 0, Meta(""), blob.data(), -1), EQELGeoDBError);
  EXPECT_EQ(DB.NumEntries(), 1);
}

TEST_F(GeoDBTest, BlobThroughMemoryStreams) {
  TMemoryStream in;
  const std::vector<uint8_t> blob = Pattern(20000);
  in.WriteBuffer(blob.data(), 20000);
  in.SetPosition(123);  // the position plays no part
  ASSERT_EQ(DB.AddBLOB("s", 0, 0, 0, 0, 0, 0, 0, 0, 0, Meta("m"), in), 1);
  TMemoryStream out;
  // Retrieving replaces what the stream held, so the four bytes written here must not remain in
  // front of the BLOB.
  out.WriteBuffer("junk", 4);
  TMetaInfo m;
  ASSERT_TRUE(DB.RetrieveBLOB(1, m, out));
  EXPECT_EQ(out.Size(), 20000);
  EXPECT_EQ(out.Position(), 20000);
  EXPECT_EQ(std::memcmp(out.Memory(), blob.data(), 20000), 0);
  // Not a BLOB: the stream is not touched.
  Town("t", 0, 0);
  EXPECT_FALSE(DB.RetrieveBLOB(2, m, out));
  EXPECT_EQ(out.Size(), 20000);
  // Replace with another stream.
  TMemoryStream other;
  other.WriteBuffer("abc", 3);
  DB.ReplaceBLOB(1, "s2", 0, 0, 0, 0, 0, 0, 0, 0, 0, Meta("n"), other);
  ASSERT_TRUE(DB.RetrieveBLOB(1, m, out));
  EXPECT_EQ(out.Size(), 3);
  EXPECT_EQ(DB.Data(1).ItemId, 1);
  EXPECT_EQ(DB.Data(1).Name.str(), "s2");
}

TEST_F(GeoDBTest, BlobFromFileTakesItsDateAndSize) {
  const std::string src = Dir.File("source.bin");
  const std::vector<uint8_t> blob = Pattern(33000);
  qeltest::WriteBytes(src, std::string(blob.begin(), blob.end()));
  Progress progress(DB);
  ASSERT_EQ(DB.AddBLOB(src, 1.0, 0, 0, 0, 0, 0, 0, 0, 0, Meta("f")), 1);
  // 16384 of 33000 bytes is 50 percent and 32768 is 99. Reading from a file also reports the last
  // partial block, hence the second 100.
  EXPECT_EQ(progress.Log, (std::vector<int>{0, 50, 99, 100, 100}));
  const TgdbData d = DB.Data(1);
  EXPECT_EQ(d.Name.str(), "source.bin");
  EXPECT_EQ(d.Size(), 33000);
  // Dates count in days, so the tolerance is one hour.
  EXPECT_NEAR(d.Date, Now(), 1.0 / 24);  // the file's modification time, not the argument
  TMetaInfo m;
  std::vector<uint8_t> back(33000);
  ASSERT_TRUE(DB.RetrieveBLOB(1, m, back.data(), 33000));
  EXPECT_EQ(back, blob);
  EXPECT_EQ(m.FilePath.str(), src.substr(0, 127));

  // A name in the database, and a stored path of origin.
  ASSERT_EQ(DB.AddBLOB(src, "dir/inner.dat", "D:\\orig\\x.bin", 0, 0, 0, 0, 0, 0, 0, 0, 0, Meta("g")), 2);
  EXPECT_EQ(DB.Data(2).Name.str(), "inner.dat");
  ASSERT_TRUE(DB.RetrieveBLOB(2, m, back.data(), 33000));
  EXPECT_EQ(m.FilePath.str(), "D:\\orig\\x.bin");
  EXPECT_EQ(m.Caption.str(), "g");
  EXPECT_EQ(back, blob);
}

TEST_F(GeoDBTest, BlobFromAMissingFileLeavesAnUnreferencedBlock) {
  // The identifier and the information block are written before the source file is opened. The
  // failure therefore leaves 1024 bytes that no summary record refers to.
  EXPECT_THROW(DB.AddBLOB(Dir.File("missing.bin"), 0, 0, 0, 0, 0, 0, 0, 0, 0, Meta("")), EInOutError);
  EXPECT_EQ(DB.NumEntries(), 0);
  EXPECT_EQ(I32At(Bytes(".qelgdd"), 0), 1);  // HighestID raised and written
  EXPECT_EQ(Bytes(".qelgdd").size(), 260u + 1024u);
  EXPECT_EQ(Bytes(".qelgds").size(), 0u);
}

TEST_F(GeoDBTest, RetrieveBlobToAFile) {
  const std::vector<uint8_t> blob = Pattern(1000);
  DB.AddBLOB("My map.png", 0, 0, 0, 0, 0, 0, 0, 0, 0, Meta(""), blob.data(), 1000);
  TMetaInfo m;
  const std::string outDir = Dir.File("out");
  std::filesystem::create_directory(outDir);
  // A trailing slash or backslash marks the target as a directory, and the file name then comes
  // from the entry, with its space turned into an underscore. Without one, as with named.bin
  // below, the target is the file name itself.
  for (const std::string& dir : {outDir + "/", outDir + "\\"}) {
    ASSERT_TRUE(DB.RetrieveBLOB(0, dir, m));  // entry 0 reads entry 1
  }
  EXPECT_EQ(qeltest::ReadBytes(outDir + "/My_map.png"), std::string(blob.begin(), blob.end()));
  EXPECT_TRUE(std::filesystem::exists(outDir + "\\My_map.png"));  // a backslash is a character here
  ASSERT_TRUE(DB.RetrieveBLOB(1, Dir.File("named.bin"), m));
  EXPECT_EQ(std::filesystem::file_size(Dir.File("named.bin")), 1000u);
  Town("t", 0, 0);
  EXPECT_FALSE(DB.RetrieveBLOB(2, outDir + "/", m));
  EXPECT_FALSE(DB.RetrieveBLOB(3, outDir + "/", m));
}

// Stored names can never lead the target out of the directory given.
TEST_F(GeoDBTest, RetrieveBlobRefusesNamesThatNameNoFile) {
  const uint8_t byte = 1;
  const std::string outDir = Dir.File("out") + "/";
  std::filesystem::create_directory(outDir);
  struct Case {
    std::string Name;
    const char* Written;  // nullptr: refused
  };
  // Separators inside a stored name become underscores, which makes "../up" a plain file name.
  // Only the empty name, "." and ".." are refused; "..." is an ordinary name.
  const Case cases[] = {{"", nullptr},      {".", nullptr},      {"..", nullptr},
                        {"../up", ".._up"}, {"a/b\\c", "a_b_c"}, {"...", "..."}};
  int entry = 0;
  for (const Case& c : cases) {
    entry = DB.AddBLOB(c.Name, 0, 0, 0, 0, 0, 0, 0, 0, 0, Meta(""), &byte, 1);
    TMetaInfo m;
    if (c.Written == nullptr) {
      try {
        DB.RetrieveBLOB(entry, outDir, m);
        ADD_FAILURE() << c.Name;
      } catch (const EQELGeoDBError& e) {
        EXPECT_STREQ(e.what(), "Component \"GeoDB1\": RetrieveBLOB: invalid filename.");
      }
    } else {
      EXPECT_TRUE(DB.RetrieveBLOB(entry, outDir, m)) << c.Name;
      EXPECT_TRUE(std::filesystem::exists(outDir + c.Written)) << c.Name;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(Dir.File("up")));
}

TEST_F(GeoDBTest, DeleteMovesTheLastEntryIntoTheGap) {
  for (int i = 1; i <= 5; ++i) Town("t" + std::to_string(i), static_cast<float>(i), 0);
  const auto dataSize = std::filesystem::file_size(File(".qelgdd"));
  // Entry 5 takes the place of entry 2, so its number changes but its id does not. Code that keeps
  // entry numbers across a deletion must look them up again by id.
  DB.DeleteData(2);
  EXPECT_EQ(DB.NumEntries(), 4);
  EXPECT_EQ(DB.Data(2).Name.str(), "t5");
  EXPECT_EQ(DB.Data(2).ItemId, 5);
  EXPECT_EQ(DB.SearchForItemID(2), 0);
  EXPECT_EQ(DB.SearchForItemID(5), 2);
  EXPECT_EQ(std::filesystem::file_size(File(".qelgdd")), dataSize);
  const std::string s = Bytes(".qelgds");
  ASSERT_EQ(s.size(), 480u);
  EXPECT_EQ(I32At(s, 120), 5);
  // Every index names each remaining entry once, in key order.
  for (int p = 1; p <= 4; ++p)
    EXPECT_EQ(DB.Data(DB.IxLatLow(p).index + 1).LatLow, std::vector<float>({1, 3, 4, 5})[p - 1]);
  EXPECT_EQ(Bytes(".qelgi1").size(), 32u);
  DB.DeleteData(4);  // the last one
  // Entry 0 is outside here, although the retrieving calls take it as entry 1.
  DB.DeleteData(0);  // outside: nothing
  DB.DeleteData(9);
  EXPECT_EQ(DB.NumEntries(), 3);
  // Ids are never reused.
  EXPECT_EQ(DB.Data(Town("new", 0, 0)).ItemId, 6);
}

TEST_F(GeoDBTest, ReplaceAppendsANewPayloadAndKeepsTheId) {
  Border("b", {{1, 1}, {2, 2}});
  Town("t", 5, 5);
  const auto before = std::filesystem::file_size(File(".qelgdd"));
  Progress progress(DB);
  DB.ReplaceBorder(1, "b2", {{7, 8}, {9, 10}, {11, 12}}, false, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  // 33 and 67 are one and two thirds of the three points, rounded.
  EXPECT_EQ(progress.Log, (std::vector<int>{0, 0, 33, 67, 100}));
  // The file grows by the full 24 bytes of the three new points; the 16 bytes of the old payload
  // are not reused.
  EXPECT_EQ(std::filesystem::file_size(File(".qelgdd")), before + 24);
  const TgdbData d = DB.Data(1);
  EXPECT_EQ(d.ItemId, 1);
  EXPECT_EQ(d.BlobOffset, static_cast<int32_t>(before));
  EXPECT_EQ(d.LatHigh, 11.0f);
  // The border's low latitude rose from 1 to 7, past the town's 5, so entry 1 now comes second.
  EXPECT_EQ(DB.IxLatLow(2).index, 0);        // re-sorted behind the town at 5
  EXPECT_EQ(I32At(Bytes(".qelgdd"), 0), 2);  // HighestID untouched
  DB.ReplaceTown(2, "t2", 0, 0, TSCoords{-1, -1}, 0, 0, 0);
  EXPECT_EQ(DB.IxLatLow(1).index, 1);
  DB.ReplaceTown(3, "none", 0, 0, TSCoords{}, 0, 0, 0);  // outside: nothing
  EXPECT_EQ(DB.NumEntries(), 2);
}

TEST_F(GeoDBTest, PolygonReadReportsAboutAHundredTimes) {
  TgdbPolygon p(1000);
  for (size_t i = 0; i < p.size(); ++i) p[i] = TSCoords{static_cast<float>(i % 90), static_cast<float>(i % 180)};
  Border("big", p);
  Progress progress(DB);
  TgdbPolygon back;
  ASSERT_TRUE(DB.RetrievePolygon(1, back));
  EXPECT_EQ(back.size(), 1000u);
  EXPECT_EQ(back[999].Longit, p[999].Longit);
  // Every 11th point (1000 div 100 + 1), then 100 at the end.
  ASSERT_EQ(progress.Log.size(), 1u + 90u + 1u);
  EXPECT_EQ(progress.Log[1], 1);
  EXPECT_EQ(progress.Log[90], 99);
  // Switching reports off silences them while the handler stays assigned.
  DB.SetOnPercDoneEnabled(false);
  progress.Log.clear();
  DB.RetrievePolygon(1, back);
  EXPECT_TRUE(progress.Log.empty());
}

TEST(GeoDBClosed, EveryOperationDoesNothing) {
  qeltest::TempDir dir;
  TGeoDB db;
  const uint8_t b = 0;
  TMemoryStream s;
  TMetaInfo m;
  EXPECT_EQ(db.AddTown("t", 0, 0, TSCoords{}, 0, 0, 0), -1);
  EXPECT_EQ(db.AddBorder("b", {{1, 1}}, true, 0, 0, 0, 0, 0, 0, 0, 0, 0), -1);
  EXPECT_EQ(db.AddBLOB("x", 0, 0, 0, 0, 0, 0, 0, 0, 0, m, &b, 1), -1);
  EXPECT_EQ(db.AddBLOB("x", 0, 0, 0, 0, 0, 0, 0, 0, 0, m, s), -1);
  // The source file does not exist, yet the answer is -1 and not an exception: a closed database
  // is noticed before the file is opened.
  EXPECT_EQ(db.AddBLOB(dir.File("f"), 0, 0, 0, 0, 0, 0, 0, 0, 0, m), -1);
  db.DeleteData(1);
  db.ReplaceTown(1, "t", 0, 0, TSCoords{}, 0, 0, 0);
  TgdbPolygon p;
  EXPECT_FALSE(db.RetrievePolygon(1, p));
  EXPECT_FALSE(db.RetrieveBLOB(1, dir.File("o"), m));
  EXPECT_FALSE(db.RetrieveBLOB(1, m, s));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// Offsets are 32-bit: a payload that would take the data file past 2^31 - 1 bytes is refused
// before anything is written.
TEST_F(GeoDBTest, DataFileNeverPassesTwoGigabytes) {
  Town("t", 1, 1);
  // Ten bytes remain below the limit. Two points need 16 and are refused, a single point needs 8
  // and fits, and even a one-byte BLOB needs 1025 with its information block.
  const auto start = static_cast<uintmax_t>(INT32_MAX) - 10;
  // The file grows behind the back of the open database, so the check has to use the file's size
  // at the time of the add.
  std::filesystem::resize_file(File(".qelgdd"), start);  // sparse
  try {
    Border("b", {{1, 1}, {2, 2}});
    FAIL();
  } catch (const EQELGeoDBError& e) {
    EXPECT_STREQ(e.what(), "Component \"GeoDB1\": AddData: database would exceed 2 GB.");
  }
  EXPECT_THROW(DB.ReplaceBorder(1, "b", {{1, 1}, {2, 2}}, false, 0, 0, 0, 0, 0, 0, 0, 0, 0), EQELGeoDBError);
  const std::vector<uint8_t> blob(1);
  EXPECT_THROW(DB.AddBLOB("x", 0, 0, 0, 0, 0, 0, 0, 0, 0, TMetaInfo{}, blob.data(), 1), EQELGeoDBError);
  EXPECT_EQ(std::filesystem::file_size(File(".qelgdd")), start);
  EXPECT_EQ(DB.NumEntries(), 1);
  // The refused replacement left the entry as it was, still a town.
  EXPECT_EQ(DB.Data(1).ItemKind, gitTown);
  // What still fits is taken, at the last offsets there are.
  ASSERT_EQ(Border("b", {{1, 1}}), 2);
  EXPECT_EQ(DB.Data(2).BlobOffset, static_cast<int32_t>(start));
  EXPECT_EQ(Town("u", 2, 2), 3);
  EXPECT_EQ(DB.Data(3).ItemId, 3);  // the refusals gave out no identifier
}

// A progress handler that changes the database mid-operation cannot make it write out of place.
TEST_F(GeoDBTest, HandlerThatChangesTheDatabaseMidOperation) {
  Border("b", {{1, 1}, {2, 2}});
  Town("t", 3, 3);
  // Leaves out 0 and 100, so the deletion falls between two points of the payload. At 33 percent
  // it removes entry 2, the very one being replaced, and the replacement is then dropped without
  // touching entry 1.
  DB.OnPercentDone = [this](TObject*, int p) {
    if (p > 0 && p < 100 && DB.NumEntries() > 1) DB.DeleteData(DB.NumEntries());
  };
  DB.ReplaceBorder(2, "b2", {{5, 5}, {6, 6}, {7, 7}}, false, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(DB.NumEntries(), 1);
  EXPECT_EQ(DB.Data(1).Name.str(), "b");
  // Closes the database while the new border's points are being written; the add then answers -1.
  DB.OnPercentDone = [this](TObject*, int p) {
    if (p > 0 && p < 100) DB.SetGDBName("");
  };
  EXPECT_EQ(Border("c", {{1, 1}, {2, 2}, {3, 3}}), -1);
  // Cleared before reopening, since this handler would close the database again at the next report
  // in between.
  DB.OnPercentDone = nullptr;
  // Reopening runs the checks on the files, which shows that the interrupted add left them
  // consistent and added no entry.
  DB.SetGDBName(Base);
  EXPECT_EQ(DB.NumEntries(), 1);
}

// The stored FilePath keeps 127 characters; the bytes come from the whole name.
TEST_F(GeoDBTest, BlobFromAFileWithALongName) {
  std::string dir = Dir.File("");
  while (dir.size() < 150) dir += "sub_directory_of_some_length/";
  std::filesystem::create_directories(dir);
  const std::string src = dir + "long.bin";
  qeltest::WriteBytes(src, "payload");
  ASSERT_EQ(DB.AddBLOB(src, 0, 0, 0, 0, 0, 0, 0, 0, 0, Meta("")), 1);
  TMetaInfo m;
  char back[7];
  ASSERT_TRUE(DB.RetrieveBLOB(1, m, back, 7));
  EXPECT_EQ(std::string(back, 7), "payload");
  EXPECT_EQ(m.FilePath.str(), src.substr(0, 127));
  EXPECT_EQ(DB.Data(1).Name.str(), "long.bin");
}

// A data file cut short after opening: what is there is delivered and the answer is false.
TEST_F(GeoDBTest, BlobCutShortInTheDataFile) {
  const std::vector<uint8_t> blob = Pattern(20000);
  DB.AddBLOB("b", 0, 0, 0, 0, 0, 0, 0, 0, 0, Meta(""), blob.data(), 20000);
  Border("p", {{1, 1}, {2, 2}});
  // Cut while the database is open, because a file cut inside a payload is refused on opening.
  // 17000 of the BLOB's 20000 bytes remain, and the border's points behind it are lost entirely.
  std::filesystem::resize_file(File(".qelgdd"), 260 + 1024 + 17000);
  TMetaInfo m;
  TMemoryStream s;
  EXPECT_FALSE(DB.RetrieveBLOB(1, m, s));
  EXPECT_EQ(s.Size(), 17000);
  EXPECT_EQ(std::memcmp(s.Memory(), blob.data(), 17000), 0);
  std::vector<uint8_t> buf(20000);
  EXPECT_FALSE(DB.RetrieveBLOB(1, m, buf.data(), 20000));
  EXPECT_FALSE(DB.RetrieveBLOB(1, Dir.File("cut.bin"), m));
  EXPECT_EQ(std::filesystem::file_size(Dir.File("cut.bin")), 17000u);
  TgdbPolygon p = {{9, 9}};
  EXPECT_FALSE(DB.RetrievePolygon(2, p));  // its points are gone
  // A failed read leaves the caller's list as it was.
  EXPECT_EQ(p.size(), 1u);
}

TEST_F(GeoDBTest, NoIdentifierLeft) {
  DB.SetGDBName("");
  std::string sys = qeltest::ReadBytes(File(".qelgdd"));
  // The highest id is the first field of the system record. At INT32_MAX the next add must fail,
  // as one more would overflow the 32-bit id.
  qeltest::PutI32(sys, 0, INT32_MAX);
  qeltest::WriteBytes(File(".qelgdd"), sys);
  DB.SetGDBName(Base);
  try {
    Town("t", 0, 0);
    FAIL();
  } catch (const EQELGeoDBError& e) {
    EXPECT_STREQ(e.what(), "Component \"GeoDB1\": AddData: no identifier left.");
  }
  EXPECT_EQ(DB.NumEntries(), 0);
}

}  // namespace
}  // namespace qel
