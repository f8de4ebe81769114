// The gazetteer database files. The input holds the data file, the summary file and the five
// index files, in that order, apart at the separator line (a missing part: no such file). A
// database that opens is read entry by entry (records, point lists, BLOBs, the index searches),
// gets an entry added and one removed, and must open again with what the library wrote.
#include <array>
#include <filesystem>

#include "qel/geo/Qel_GeoDB.h"
#include "qel/platform/rtl/exceptions.h"
#include "tests/fuzz/fuzz.h"

namespace {

constexpr std::array<const char*, 7> kGeoDBExtensions = {".qelgdd", ".qelgds", ".qelgi0", ".qelgi1",
                                                         ".qelgi2", ".qelgi3", ".qelgi4"};

void ReadEveryEntry(qel::TGeoDB& DB) {
  for (int i = 1; i <= DB.NumEntries(); ++i) {
    const qel::TgdbData d = DB.Data(i);
    (void)DB.IxItemID(i);
    (void)DB.IxLatLow(i);
    (void)DB.IxLongHigh(i);
    qelfuzz::Check(DB.SearchForItemID(d.ItemId) >= 1, "an entry's ItemId is not found");
    (void)DB.GetClosestLatLowIx(d.LatLow);
    (void)DB.GetClosestLongHighIx(d.LongHigh);
    qel::TgdbPolygon poly;
    if (DB.RetrievePolygon(i, poly))
      qelfuzz::Check(poly.size() == static_cast<size_t>(d.NumPoints), "a point list of another length");
    qel::TMetaInfo meta;
    qel::TMemoryStream blob;
    if (DB.RetrieveBLOB(i, meta, blob)) qelfuzz::Check(blob.Size() == d.Size(), "a BLOB of another size");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view input = qelfuzz::AsText(Data, Size);
  const std::filesystem::path dir = qelfuzz::ScratchDir::Path() / "geodb";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directory(dir);
  const std::string base = (dir / "gaz").string();
  size_t from = 0;
  for (const char* ext : kGeoDBExtensions) {
    if (from > input.size()) break;
    const size_t sep = input.find(qelfuzz::kPartSeparator, from);
    const size_t to = sep == std::string_view::npos ? input.size() : sep;
    qelfuzz::PutFile("geodb/gaz" + std::string(ext), input.substr(from, to - from));
    from = sep == std::string_view::npos ? input.size() + 1 : sep + qelfuzz::kPartSeparator.size();
  }

  qel::TGeoDB db;
  try {
    db.SetGDBName(base);
  } catch (const qel::EQELGeoDBError&) {
    return 0;  // refused as damaged
  } catch (const qel::EInOutError&) {
    return 0;
  }
  ReadEveryEntry(db);
  const int n = db.NumEntries();
  int added = -1;
  try {
    qel::TSCoords where;
    where.Latit = 47.5f;
    where.Longit = 16.25f;
    added = db.AddTown(qel::TgdbName("Fuzzdorf"), 45000.0, 0, where, 120.0f, 3, 7);
  } catch (const qel::EQELGeoDBError&) {
    // HighestID exhausted, or the data file would pass 2 GB
  }
  if (added > 0) {
    qelfuzz::Check(db.NumEntries() == n + 1, "an added entry is not counted");
    db.DeleteData(1);
  }
  const int kept = db.NumEntries();
  db.SetGDBName("");
  try {
    db.SetGDBName(base);
  } catch (const qel::Exception&) {
    qelfuzz::Fail("a database the library wrote does not open");
  }
  qelfuzz::Check(db.NumEntries() == kept, "a database the library wrote opens with another count");
  ReadEveryEntry(db);
  return 0;
}
