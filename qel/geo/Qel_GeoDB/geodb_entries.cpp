// Adding, replacing, deleting and reading back entries.
#include <algorithm>
#include <cstring>
#include <vector>

#include "qel/base/Qel_filesys.h"
#include "qel/base/Qel_stringl.h"
#include "qel/geo/Qel_GeoDB/geodb.h"
#include "qel/geo/Qel_GeoDB/internal/dbfile.h"
#include "qel/geo/Qel_GeoDB/internal/layout.h"

namespace qel {

using geodb_internal::TDbFile;
namespace gi = geodb_internal;

namespace {

// Payloads pass through memory in blocks of this size when files are copied or points are encoded,
// so a large item never needs one buffer of its full length.
constexpr int64_t kBlockSize = 16384;
// The integer division gives whole points only, so no point is split between two blocks.
constexpr int64_t kPointsPerBlock = kBlockSize / gi::kPointSize;

// Clears a member on leaving the scope, also by an exception.
struct TClearOnExit {
  // Held by reference, so the string must outlive the guard. The methods below bind it to
  // FBlobSource.
  std::string& S;
  ~TClearOnExit() { S.clear(); }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The cores

void TGeoDB::CheckPayloadFits(const char* Routine, const TgdbPolygon& Polygon, TgdbItem ItemKind,
                              const TMetaInfo& MInfo, const void* PBLOBData, int32_t SizeOfBLOBData, bool FromFile) {
  // Adds up the bytes BuildRecord will append for this item and raises before anything is written
  // if they would not fit. It stays 0 for kinds without a payload, and those skip the size test
  // below.
  int64_t payload = 0;
  if (IsPolygonKind(ItemKind)) {
    // The count is capped at 2147483648 before multiplying. The product therefore cannot overflow
    // 64 bits, yet a capped count still stands for at least 2 GiB.
    payload = static_cast<int64_t>(std::min<size_t>(Polygon.size(), INT32_MAX + size_t{1})) * gi::kPointSize;
  } else if (ItemKind == gitBLOB) {
    // A BLOB is stored as a meta block of fixed size followed by its bytes, so even an empty BLOB
    // takes kMetaInfoSize bytes.
    payload = gi::kMetaInfoSize;
    if (FromFile) {
      double modified;
      int64_t size;
      // The source is chosen by the same rule as in BuildRecord, so the file measured here is the
      // file copied there. If it cannot be examined, only the meta block is counted.
      if (gi::FileInfo(FBlobSource.empty() ? MInfo.FilePath.str() : FBlobSource, modified, size)) payload += size;
    } else {
      // A null pointer is accepted together with size 0, which stores an empty BLOB. A negative
      // size is refused here because BuildRecord uses the value without testing it again.
      if (SizeOfBLOBData < 0 || (PBLOBData == nullptr && SizeOfBLOBData > 0))
        RaiseComponentError<EQELGeoDBError>(*this, std::string(Routine) + ": invalid size of BLOB data.");
      payload += SizeOfBLOBData;
    }
  }
  double modified;
  int64_t current;
  // A data file that cannot be examined fails in the operation itself, with its own error.
  if (payload == 0 || !gi::FileInfo(FNameGDD, modified, current)) return;
  // The sum is formed in 64 bits, and a file that ends exactly at the limit is still accepted.
  // BuildRecord narrows offsets and sizes to 32 bits and depends on this bound.
  if (current + payload > gi::kMaxDataFileSize)
    RaiseComponentError<EQELGeoDBError>(*this, std::string(Routine) + ": database would exceed 2 GB.");
}

// Appends the payload to the data file and returns the summary record that points at it. The
// summary file, FSumData and the indexes are left to the caller, so if this step raises, no entry
// refers to a payload that was only partly written. Progress handlers run in here, so callers must
// look at the database state again afterwards.
TgdbData TGeoDB::BuildRecord(int32_t ItemId, const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine,
                             TgdbItem ItemKind, uint8_t ClassNumber, TDateTime Date, int32_t StateFlag, float LatLow,
                             float LatHigh, float LongLow, float LongHigh, float Altitude, int32_t UserTag,
                             const TMetaInfo& MInfo, const void* PBLOBData, int32_t SizeOfBLOBData, bool FromFile) {
  TgdbData rec;
  rec.ItemId = ItemId;
  rec.Name = Name;
  // -1 marks a record without payload. RetrievePolygon and ReadMeta test for a negative offset
  // before they read.
  rec.BlobOffset = -1;
  rec.ClassFlag = ClassNumber;
  rec.Tag = UserTag;
  rec.ItemKind = ItemKind;
  rec.LatLow = LatLow;
  rec.LatHigh = LatHigh;
  rec.LongLow = LongLow;
  rec.LongHigh = LongHigh;
  rec.Altitude = Altitude;
  rec.Date = Date;
  rec.StateFlag = StateFlag;
  // Taken once before the loops, so that without a handler the points are not walked a second time
  // just for reporting.
  const bool reporting = OnPercentDone && FOnPercDoneEnabled;

  if (IsPolygonKind(ItemKind)) {
    rec.Closed = ClosedLine;
    // For polygon kinds the bounds passed in are dropped and computed from the points. The box
    // starts inside out so that the first point sets all four sides: (10, 20) followed by (-5, 30)
    // gives latitudes -5 to 10 and longitudes 20 to 30. Without points the box stays inverted.
    rec.LatLow = 90.0f;
    rec.LatHigh = -90.0f;
    rec.LongLow = 180.0f;
    rec.LongHigh = -180.0f;
    for (const TSCoords& p : Polygon) {
      if (p.Latit < rec.LatLow) rec.LatLow = p.Latit;
      if (p.Latit > rec.LatHigh) rec.LatHigh = p.Latit;
      if (p.Longit < rec.LongLow) rec.LongLow = p.Longit;
      if (p.Longit > rec.LongHigh) rec.LongHigh = p.Longit;
    }
    TDbFile f(FNameGDD, TDbFile::opReadWrite);
    // The payload starts at the present end of the file, so data of other entries is never
    // overwritten.
    const int64_t offset = f.Size();
    rec.BlobOffset = static_cast<int32_t>(offset);
    const int64_t n = static_cast<int64_t>(Polygon.size());
    rec.NumPoints = static_cast<int32_t>(n);
    // Sized for the smaller of the whole polygon and one block. With no points it is empty and the
    // loop below does not run.
    std::vector<uint8_t> block(static_cast<size_t>(std::min(n, kPointsPerBlock) * gi::kPointSize));
    // The last block may be shorter: with P points per block, 2P + 5 points are written as P, P
    // and 5.
    for (int64_t first = 0; first < n; first += kPointsPerBlock) {
      const int64_t count = std::min(kPointsPerBlock, n - first);
      for (int64_t i = 0; i < count; ++i) gi::EncodePoint(Polygon[first + i], &block[i * gi::kPointSize]);
      f.WriteAt(offset + first * gi::kPointSize, block.data(), static_cast<size_t>(count * gi::kPointSize));
      // Reported after the block has been written. The value stays below 100 because i is less
      // than n; the caller reports 100 once the entry is complete.
      if (reporting)
        for (int64_t i = first; i < first + count; ++i) Report(100.0 * static_cast<double>(i) / static_cast<double>(n));
    }
    f.Close();
  } else if (ItemKind == gitBLOB) {
    std::vector<uint8_t> block(kBlockSize);
    uint8_t meta[gi::kMetaInfoSize];
    gi::EncodeMetaInfo(MInfo, meta);
    if (FromFile) {
      // FBlobSource, set by the file-based callers for the length of the call, takes precedence
      // over the path in the meta information.
      const std::string source = FBlobSource.empty() ? MInfo.FilePath.str() : FBlobSource;
      double modified;
      int64_t size;
      if (gi::FileInfo(source, modified, size)) {
        // For a BLOB from a file, the file's modification time replaces the Date passed in. If the
        // file cannot be examined, the caller's Date stays.
        rec.Date = modified;
        rec.SetSize(static_cast<int32_t>(size));
      }
      TDbFile f(FNameGDD, TDbFile::opReadWrite);
      const int64_t offset = f.Size();
      rec.BlobOffset = static_cast<int32_t>(offset);
      // The meta block comes first and the bytes follow at offset + kMetaInfoSize. CopyBlob and
      // ReadMeta rely on this layout.
      f.WriteAt(offset, meta, sizeof meta);
      TDbFile src(source, TDbFile::opRead);
      int64_t copied = 0;
      // At most the size taken above: a source that grows meanwhile cannot pass the checked size.
      while (copied < rec.Size()) {
        // A source of 40000 bytes is asked for as 16384, 16384 and 7232 bytes. A read may return
        // less, so the loop advances by what it got and not by what it wanted.
        const size_t want = static_cast<size_t>(std::min<int64_t>(kBlockSize, rec.Size() - copied));
        const size_t got = src.ReadSome(copied, block.data(), want);
        // Nothing read means the source has ended early. Without this exit the loop would never
        // finish, since copied would stop growing.
        if (got == 0) break;
        f.WriteAt(offset + gi::kMetaInfoSize + copied, block.data(), got);
        copied += static_cast<int64_t>(got);
        Report(100.0 * static_cast<double>(copied) / static_cast<double>(rec.Size()));
      }
      // A source that shrank meanwhile: the record tells what the data file holds.
      rec.SetSize(static_cast<int32_t>(copied));
      src.Close();
      f.Close();
    } else {
      // The size was checked in CheckPayloadFits, so it is not negative, and the pointer can be
      // null only if the size is 0. In that case just the meta block is written.
      rec.SetSize(SizeOfBLOBData);
      TDbFile f(FNameGDD, TDbFile::opReadWrite);
      const int64_t offset = f.Size();
      rec.BlobOffset = static_cast<int32_t>(offset);
      f.WriteAt(offset, meta, sizeof meta);
      const auto* src = static_cast<const uint8_t*>(PBLOBData);
      const int64_t total = SizeOfBLOBData;
      for (int64_t done = 0, k = 1; done < total; ++k) {
        const int64_t count = std::min(kBlockSize, total - done);
        f.WriteAt(offset + gi::kMetaInfoSize + done, src + done, static_cast<size_t>(count));
        done += count;
        // Only full blocks are reported. For 40000 bytes the handler sees 40.96 and 81.92; the
        // last 7232 bytes are covered by the caller's Report(100).
        if (count == kBlockSize) Report(100.0 * static_cast<double>(k * kBlockSize) / static_cast<double>(total));
      }
      f.Close();
    }
  }
  return rec;
}

// Entry numbers start at 1 and records have a fixed size, so entry 3 begins at 2 *
// kSummaryRecSize. Passing the number after the last entry extends the file by one record.
void TGeoDB::WriteSummaryRecord(int DBEntry, const TgdbData& Rec) {
  uint8_t bytes[gi::kSummaryRecSize];
  gi::EncodeSummary(Rec, bytes);
  TDbFile f(FNameGDS, TDbFile::opReadWrite);
  // DBEntry - 1 is widened before the multiplication so that the offset is computed in 64 bits.
  f.WriteAt(int64_t{DBEntry - 1} * gi::kSummaryRecSize, bytes, sizeof bytes);
  f.Close();
}

// Stores a new entry and returns its number, counted from 1, or -1 if the database is closed or a
// progress handler closes it on the way. The order is size check, identifier, payload, summary
// record, memory, indexes; each step refers only to what is already stored.
int TGeoDB::AddData(const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine, TgdbItem ItemKind,
                    uint8_t ClassNumber, TDateTime Date, int32_t StateFlag, float LatLow, float LatHigh, float LongLow,
                    float LongHigh, float Altitude, int32_t UserTag, const TMetaInfo& MInfo, const void* PBLOBData,
                    int32_t SizeOfBLOBData, bool FromFile) {
  if (!IsOpen()) return -1;
  CheckPayloadFits("AddData", Polygon, ItemKind, MInfo, PBLOBData, SizeOfBLOBData, FromFile);
  // The identifier is a signed 32-bit number, so raising it past INT32_MAX would overflow.
  if (FSystemData.HighestID == INT32_MAX) RaiseComponentError<EQELGeoDBError>(*this, "AddData: no identifier left.");
  Report(0);
  ++FSystemData.HighestID;
  // The raised identifier goes to disk before the payload is written. If a later step fails, that
  // number is skipped and not given out a second time.
  WriteSystemRecord("AddData");
  const TgdbData rec =
      BuildRecord(FSystemData.HighestID, Name, Polygon, ClosedLine, ItemKind, ClassNumber, Date, StateFlag, LatLow,
                  LatHigh, LongLow, LongHigh, Altitude, UserTag, MInfo, PBLOBData, SizeOfBLOBData, FromFile);
  if (!IsOpen()) return -1;  // closed by a progress handler
  // FNumSumItems is read after BuildRecord, so entries added by a progress handler are counted.
  // The file is written before memory changes; if the write raises, the count and FSumData still
  // match each other.
  WriteSummaryRecord(FNumSumItems + 1, rec);
  ++FNumSumItems;
  FSumData.push_back(rec);
  // Each index vector gets one more element before InsertIntoIndex runs, keeping its length equal
  // to FNumSumItems.
  FIx0ItemId.emplace_back();
  FIx1LatLo.emplace_back();
  FIx2LatHi.emplace_back();
  FIx3LongLo.emplace_back();
  FIx4LongHi.emplace_back();
  InsertIntoIndex(FNumSumItems, rec);
  // With lazy writing the index files are not brought up to date here, while the summary record
  // above has been written in either case.
  if (!FLazyWrite) SaveAllIndexes();
  Report(100);
  return FNumSumItems;
}

void TGeoDB::ReplaceData(int DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine,
                         TgdbItem ItemKind, uint8_t ClassNumber, TDateTime Date, int32_t StateFlag, float LatLow,
                         float LatHigh, float LongLow, float LongHigh, float Altitude, int32_t UserTag,
                         const TMetaInfo& MInfo, const void* PBLOBData, int32_t SizeOfBLOBData, bool FromFile) {
  // An entry number out of range is ignored without an error.
  if (!IsOpen() || DBEntry < 1 || DBEntry > FNumSumItems) return;
  // The new payload is appended like that of an added entry, and the old one keeps its place in
  // the data file. Replacing therefore makes the file grow even if the new payload is smaller.
  CheckPayloadFits("ReplaceData", Polygon, ItemKind, MInfo, PBLOBData, SizeOfBLOBData, FromFile);
  Report(0);
  // The record keeps the ItemId of the entry it replaces, so HighestID does not change. Everything
  // else, including the kind, is built anew from the arguments.
  const TgdbData rec =
      BuildRecord(FSumData[DBEntry - 1].ItemId, Name, Polygon, ClosedLine, ItemKind, ClassNumber, Date, StateFlag,
                  LatLow, LatHigh, LongLow, LongHigh, Altitude, UserTag, MInfo, PBLOBData, SizeOfBLOBData, FromFile);
  // A progress handler may have changed the database meanwhile.
  if (!IsOpen() || DBEntry > FNumSumItems) return;
  WriteSummaryRecord(DBEntry, rec);
  FSumData[DBEntry - 1] = rec;
  // The old index entries are taken out before the new ones go in, otherwise the item would be
  // listed under both its old and its new values. The number of entries stays the same, so no
  // vector is resized.
  RemoveIndexEntries(DBEntry);
  InsertIntoIndex(DBEntry, rec);
  if (!FLazyWrite) SaveAllIndexes();
  Report(100);
}

// ---------------------------------------------------------------------------------------------
// The families

namespace {
// Stand in for the arguments a kind does not use: no points for towns and BLOBs, no meta
// information for anything but BLOBs. They are shared and constant, so no call has to build its
// own.
const TgdbPolygon kNoPoints;
const TMetaInfo kNoMeta;
}  // namespace

// The caller decides whether a border is closed. As with the other families that take a polygon,
// the four bounds count only if IsPolygonKind is false for the kind; otherwise BuildRecord
// computes them from the points.
int TGeoDB::AddBorder(const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine, TDateTime Date,
                      int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                      uint8_t ClassNumber, int32_t UserTag) {
  return AddData(Name, Polygon, ClosedLine, gitBorder, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh,
                 Altitude, UserTag, kNoMeta, nullptr, 0, false);
}

int TGeoDB::AddCity(const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine, TDateTime Date,
                    int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                    uint8_t ClassNumber, int32_t UserTag) {
  return AddData(Name, Polygon, ClosedLine, gitCity, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh,
                 Altitude, UserTag, kNoMeta, nullptr, 0, false);
}

int TGeoDB::AddLake(const TgdbName& Name, const TgdbPolygon& Polygon, TDateTime Date, int32_t StateFlag, float LatLow,
                    float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber,
                    int32_t UserTag) {
  // A lake is always stored as a closed line, so there is no parameter for it.
  return AddData(Name, Polygon, true, gitLake, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh,
                 Altitude, UserTag, kNoMeta, nullptr, 0, false);
}

int TGeoDB::AddRiver(const TgdbName& Name, const TgdbPolygon& Polygon, TDateTime Date, int32_t StateFlag, float LatLow,
                     float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber,
                     int32_t UserTag) {
  // Rivers, roads and routes are always stored as open lines.
  return AddData(Name, Polygon, false, gitRiver, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh,
                 Altitude, UserTag, kNoMeta, nullptr, 0, false);
}

int TGeoDB::AddRoad(const TgdbName& Name, const TgdbPolygon& Polygon, TDateTime Date, int32_t StateFlag, float LatLow,
                    float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber,
                    int32_t UserTag) {
  return AddData(Name, Polygon, false, gitRoad, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh,
                 Altitude, UserTag, kNoMeta, nullptr, 0, false);
}

int TGeoDB::AddRoute(const TgdbName& Name, const TgdbPolygon& Polygon, TDateTime Date, int32_t StateFlag, float LatLow,
                     float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber,
                     int32_t UserTag) {
  return AddData(Name, Polygon, false, gitRoute, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh,
                 Altitude, UserTag, kNoMeta, nullptr, 0, false);
}

int TGeoDB::AddTown(const TgdbName& Name, TDateTime Date, int32_t StateFlag, TSCoords Location, float Altitude,
                    uint8_t ClassNumber, int32_t UserTag) {
  // A town is a single location, so its box has no extent: latitude 48.2 and longitude 16.4 give
  // LatLow = LatHigh = 48.2 and LongLow = LongHigh = 16.4. The coordinates live in the summary
  // record alone.
  return AddData(Name, kNoPoints, false, gitTown, ClassNumber, Date, StateFlag, Location.Latit, Location.Latit,
                 Location.Longit, Location.Longit, Altitude, UserTag, kNoMeta, nullptr, 0, false);
}

// Common path of the variants that add a BLOB from a file. The file name travels twice: in the
// meta information, which is stored, and in FBlobSource, which tells CheckPayloadFits and
// BuildRecord what to open.
int TGeoDB::AddBlobFromFile(const std::string& FileName, const std::string& NameInDB, TDateTime Date, int32_t StateFlag,
                            float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                            uint8_t ClassNumber, int32_t UserTag, const TMetaInfo& MInfo) {
  TMetaInfo meta = MInfo;
  meta.FilePath = FileName;
  FBlobSource = FileName;
  // A name left behind in FBlobSource after an exception would take precedence over the meta path
  // in a later file-based call.
  TClearOnExit clear{FBlobSource};
  // Only the name without its folder becomes the entry's name; the full path remains in the meta
  // information.
  return AddData(StripPath(NameInDB), kNoPoints, false, gitBLOB, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow,
                 LongHigh, Altitude, UserTag, meta, nullptr, 0, true);
}

int TGeoDB::AddBLOB(const std::string& FileName, TDateTime Date, int32_t StateFlag, float LatLow, float LatHigh,
                    float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag,
                    const TMetaInfo& MInfo) {
  // The same name serves as the source to read and, without its path, as the name of the entry.
  return AddBlobFromFile(FileName, FileName, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude, ClassNumber,
                         UserTag, MInfo);
}

int TGeoDB::AddBLOB(const std::string& FileName, const std::string& FNameInDB, TDateTime Date, int32_t StateFlag,
                    float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber,
                    int32_t UserTag, const TMetaInfo& MInfo) {
  return AddBlobFromFile(FileName, FNameInDB, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude,
                         ClassNumber, UserTag, MInfo);
}

int TGeoDB::AddBLOB(const std::string& FileName, const std::string& FNameInDB, const std::string& OrgFilePath,
                    TDateTime Date, int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
                    float Altitude, uint8_t ClassNumber, int32_t UserTag, const TMetaInfo& MInfo) {
  // While the BLOB is being added, the meta information must carry the real source path. The path
  // the caller wants recorded is therefore put in afterwards.
  const int result = AddBlobFromFile(FileName, FNameInDB, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh, Altitude,
                                     ClassNumber, UserTag, MInfo);
  TMetaInfo stored;
  // The stored block is read back, so that only FilePath changes and the other fields keep what
  // AddData wrote. If the entry was not added, nothing is touched.
  if (result > 0 && ReadMetaInfo(FNumSumItems, stored)) {
    stored.FilePath = OrgFilePath;
    WriteMetaInfo(FNumSumItems, stored);
  }
  return result;
}

int TGeoDB::AddBLOB(const std::string& Name, TDateTime Date, int32_t StateFlag, float LatLow, float LatHigh,
                    float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag,
                    const TMetaInfo& MInfo, const void* PBLOBData, int32_t SizeOfBLOBData) {
  // The bytes come from memory, so the Date passed in is kept and no source file is involved.
  return AddData(Name, kNoPoints, false, gitBLOB, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh,
                 Altitude, UserTag, MInfo, PBLOBData, SizeOfBLOBData, false);
}

int TGeoDB::AddBLOB(const std::string& Name, TDateTime Date, int32_t StateFlag, float LatLow, float LatHigh,
                    float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag,
                    const TMetaInfo& MInfo, TMemoryStream& Data) {
  // Tested before the size so that a closed database gives -1 and not an error about the stream.
  if (!IsOpen()) return -1;
  // The size must be bounded before it is cast to 32 bits. A stream of 4294967306 bytes would
  // otherwise pass as one of 10 bytes.
  if (Data.Size() > gi::kMaxDataFileSize)
    RaiseComponentError<EQELGeoDBError>(*this, "AddData: database would exceed 2 GB.");
  // Takes the whole stream from its start, whatever its current position is.
  return AddData(Name, kNoPoints, false, gitBLOB, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh,
                 Altitude, UserTag, MInfo, Data.Memory(), static_cast<int32_t>(Data.Size()), false);
}

void TGeoDB::ReplaceBorder(int DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine,
                           TDateTime Date, int32_t StateFlag, float LatLow, float LatHigh, float LongLow,
                           float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag) {
  // The kind comes from the method called and not from the stored entry, so calling this on a road
  // turns that entry into a border.
  ReplaceData(DBEntry, Name, Polygon, ClosedLine, gitBorder, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow,
              LongHigh, Altitude, UserTag, kNoMeta, nullptr, 0, false);
}

void TGeoDB::ReplaceCity(int DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine, TDateTime Date,
                         int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                         uint8_t ClassNumber, int32_t UserTag) {
  ReplaceData(DBEntry, Name, Polygon, ClosedLine, gitCity, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow,
              LongHigh, Altitude, UserTag, kNoMeta, nullptr, 0, false);
}

void TGeoDB::ReplaceLake(int DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, TDateTime Date,
                         int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                         uint8_t ClassNumber, int32_t UserTag) {
  // Closed or open is fixed per kind just as in the Add methods: lakes are closed, while rivers,
  // roads and routes are open.
  ReplaceData(DBEntry, Name, Polygon, true, gitLake, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh,
              Altitude, UserTag, kNoMeta, nullptr, 0, false);
}

void TGeoDB::ReplaceRiver(int DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, TDateTime Date,
                          int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                          uint8_t ClassNumber, int32_t UserTag) {
  ReplaceData(DBEntry, Name, Polygon, false, gitRiver, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh,
              Altitude, UserTag, kNoMeta, nullptr, 0, false);
}

void TGeoDB::ReplaceRoad(int DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, TDateTime Date,
                         int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                         uint8_t ClassNumber, int32_t UserTag) {
  ReplaceData(DBEntry, Name, Polygon, false, gitRoad, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh,
              Altitude, UserTag, kNoMeta, nullptr, 0, false);
}

void TGeoDB::ReplaceRoute(int DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, TDateTime Date,
                          int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                          uint8_t ClassNumber, int32_t UserTag) {
  ReplaceData(DBEntry, Name, Polygon, false, gitRoute, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow, LongHigh,
              Altitude, UserTag, kNoMeta, nullptr, 0, false);
}

void TGeoDB::ReplaceTown(int DBEntry, const TgdbName& Name, TDateTime Date, int32_t StateFlag, TSCoords Location,
                         float Altitude, uint8_t ClassNumber, int32_t UserTag) {
  // Location fills both ends of the box, as in AddTown.
  ReplaceData(DBEntry, Name, kNoPoints, false, gitTown, ClassNumber, Date, StateFlag, Location.Latit, Location.Latit,
              Location.Longit, Location.Longit, Altitude, UserTag, kNoMeta, nullptr, 0, false);
}

void TGeoDB::ReplaceBLOB(int DBEntry, const std::string& FileName, TDateTime Date, int32_t StateFlag, float LatLow,
                         float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber,
                         int32_t UserTag, const TMetaInfo& MInfo) {
  TMetaInfo meta = MInfo;
  meta.FilePath = FileName;
  // Follows the same steps as AddBlobFromFile: the source name is set for the length of the call
  // and cleared by the guard, also if ReplaceData raises.
  FBlobSource = FileName;
  TClearOnExit clear{FBlobSource};
  // The entry takes the file's name without its path, so its former name is lost.
  ReplaceData(DBEntry, StripPath(FileName), kNoPoints, false, gitBLOB, ClassNumber, Date, StateFlag, LatLow, LatHigh,
              LongLow, LongHigh, Altitude, UserTag, meta, nullptr, 0, true);
}

void TGeoDB::ReplaceBLOB(int DBEntry, const std::string& Name, TDateTime Date, int32_t StateFlag, float LatLow,
                         float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber,
                         int32_t UserTag, const TMetaInfo& MInfo, const void* PBLOBData, int32_t SizeOfBLOBData) {
  ReplaceData(DBEntry, Name, kNoPoints, false, gitBLOB, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow,
              LongHigh, Altitude, UserTag, MInfo, PBLOBData, SizeOfBLOBData, false);
}

void TGeoDB::ReplaceBLOB(int DBEntry, const std::string& Name, TDateTime Date, int32_t StateFlag, float LatLow,
                         float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber,
                         int32_t UserTag, const TMetaInfo& MInfo, TMemoryStream& Data) {
  // The entry is checked here as well, so that a wrong number is ignored even when the stream is
  // too large. ReplaceData would come too late for that.
  if (!IsOpen() || DBEntry < 1 || DBEntry > FNumSumItems) return;
  if (Data.Size() > gi::kMaxDataFileSize)
    RaiseComponentError<EQELGeoDBError>(*this, "ReplaceData: database would exceed 2 GB.");
  ReplaceData(DBEntry, Name, kNoPoints, false, gitBLOB, ClassNumber, Date, StateFlag, LatLow, LatHigh, LongLow,
              LongHigh, Altitude, UserTag, MInfo, Data.Memory(), static_cast<int32_t>(Data.Size()), false);
}

// ---------------------------------------------------------------------------------------------
// Deleting

void TGeoDB::DeleteData(int DbEntry) {
  // Deleting fills the gap with the last record, so the last entry takes over the number DbEntry
  // while its ItemId stays. Callers must not keep entry numbers across a deletion. The payload
  // bytes remain in the data file.
  if (!IsOpen() || DbEntry < 1 || DbEntry > FNumSumItems) return;
  const int n = FNumSumItems;
  {
    uint8_t last[gi::kSummaryRecSize];
    TDbFile f(FNameGDS, TDbFile::opReadWrite);
    // With 5 entries and DbEntry 2, record 5 is copied over record 2 and the file is cut to 4
    // records. The copy must come before the cut. If the last entry itself is deleted, it is
    // written onto itself and then cut off.
    f.ReadAt(int64_t{n - 1} * gi::kSummaryRecSize, last, sizeof last);
    f.WriteAt(int64_t{DbEntry - 1} * gi::kSummaryRecSize, last, sizeof last);
    f.Truncate(int64_t{n - 1} * gi::kSummaryRecSize);
    f.Close();
  }
  FSumData[DbEntry - 1] = FSumData[n - 1];
  // The references to the deleted entry have to go before the renumbering, or the moved record and
  // the deleted one would both be listed as DbEntry - 1.
  RemoveIndexEntries(DbEntry);
  // Points the moved record's reference at its new place. The index fields count from 0, so in the
  // example above 4 becomes 1. The record's values do not change, so its position within each
  // index remains right.
  auto renumber = [&](auto& ix) {
    for (auto& r : ix)
      if (r.index == n - 1) {
        r.index = DbEntry - 1;
        break;
      }
  };
  renumber(FIx0ItemId);
  renumber(FIx1LatLo);
  renumber(FIx2LatHi);
  renumber(FIx3LongLo);
  renumber(FIx4LongHi);
  FNumSumItems = n - 1;
  FSumData.resize(FNumSumItems);
  // This cuts off the last element of each index, so the place freed by RemoveIndexEntries has to
  // be at the end by now.
  FIx0ItemId.resize(FNumSumItems);
  FIx1LatLo.resize(FNumSumItems);
  FIx2LatHi.resize(FNumSumItems);
  FIx3LongLo.resize(FNumSumItems);
  FIx4LongHi.resize(FNumSumItems);
  if (!FLazyWrite) SaveAllIndexes();
}

// ---------------------------------------------------------------------------------------------
// Reading back

bool TGeoDB::RetrievePolygon(int DBEntry, TgdbPolygon& Polygon) {
  // Fills Polygon only if all points could be read; in every other case it returns false and
  // leaves the caller's polygon as it was. An entry stored with 0 points succeeds and gives an
  // empty polygon.
  if (!IsOpen()) return false;
  Report(0);
  bool result = false;
  TDbFile f(FNameGDD, TDbFile::opRead);
  // Entry numbers below 1 are taken as the first entry. Numbers above the last one fail the next
  // test.
  const int e = std::max(DBEntry - 1, 0);
  if (e < FNumSumItems) {
    const TgdbData rec = FSumData[e];  // a copy: progress handlers run while it is used
    const int64_t n = rec.NumPoints;
    // The points must lie in the data file as it is now, before any memory is asked for them.
    if (IsPolygonKind(rec.ItemKind) && rec.BlobOffset >= 0 && n >= 0 &&
        int64_t{rec.BlobOffset} + n * gi::kPointSize <= f.Size()) {
      TgdbPolygon points(static_cast<size_t>(n));
      std::vector<uint8_t> block(static_cast<size_t>(std::min(n, kPointsPerBlock) * gi::kPointSize));
      // Spaces the reports so that there are at most 100 of them: 50 points give a step of 1 and
      // 50 reports, 1000 points give a step of 11 and 90 reports.
      const int64_t step = n / 100 + 1;
      result = true;
      for (int64_t first = 0; first < n && result; first += kPointsPerBlock) {
        const int64_t count = std::min(kPointsPerBlock, n - first);
        const size_t bytes = static_cast<size_t>(count * gi::kPointSize);
        // A block that comes back short makes the whole call fail; no partial polygon is handed
        // out.
        if (f.ReadSome(rec.BlobOffset + first * gi::kPointSize, block.data(), bytes) != bytes) {
          result = false;
          break;
        }
        for (int64_t i = 0; i < count; ++i) {
          points[first + i] = gi::DecodePoint(&block[i * gi::kPointSize]);
          const int64_t done = first + i + 1;
          if (done % step == 0) Report(100.0 * static_cast<double>(done) / static_cast<double>(n));
        }
      }
      if (result) Polygon = std::move(points);
    }
  }
  f.Close();
  // Sent on failure too, so that a progress display always reaches its end.
  Report(100);
  return result;
}

// Turns an entry number into a position in FSumData, counted from 0, or gives -1 if there is no
// such entry or it is not a BLOB. Numbers below 1 mean the first entry, as in RetrievePolygon.
int TGeoDB::BlobEntryFor(int DBEntry) const {
  const int e = std::max(DBEntry - 1, 0);
  if (e >= FNumSumItems || FSumData[e].ItemKind != gitBLOB) return -1;
  return e;
}

std::string TGeoDB::TargetFileName(const std::string& Filepath, const TgdbData& Rec) const {
  std::string target = Filepath;
  // An empty path or one ending in a separator is a folder, and the entry's name is added to it.
  // Anything else is used as the complete file name, so a folder given without its final separator
  // is taken for a file.
  if (target.empty() || target.back() == '\\' || target.back() == '/') {
    // The reduction turns separators into "_"; what is left must still name a file of its own.
    const std::string name = ReduceStringToFN83CompliantChars(Rec.Name.str());
    // "." and ".." denote folders and cannot be created as files.
    if (name.empty() || name == "." || name == "..")
      RaiseComponentError<EQELGeoDBError>(*this, "RetrieveBLOB: invalid filename.");
    target += name;
  }
  return target;
}

namespace {

// Reads a BLOB's meta information and up to Size bytes in blocks, handing each block to
// Deliver(offset, data, count) and reporting after it; true when all Size bytes were there.
template <class Deliver, class ReportFn>
bool CopyBlob(const TDbFile& f, const TgdbData& rec, Deliver&& deliver, ReportFn&& report) {
  std::vector<uint8_t> block(kBlockSize);
  const int64_t size = rec.Size();
  int64_t copied = 0;
  while (copied < size) {
    const size_t want = static_cast<size_t>(std::min(kBlockSize, size - copied));
    // Starts behind the meta block. BlobOffset is not tested here, so callers first run ReadMeta,
    // which refuses a negative one.
    const size_t got = f.ReadSome(int64_t{rec.BlobOffset} + gi::kMetaInfoSize + copied, block.data(), want);
    if (got == 0) break;
    deliver(copied, block.data(), got);
    copied += static_cast<int64_t>(got);
    report(100.0 * static_cast<double>(copied) / static_cast<double>(size));
    // A short read means the data file ends inside this BLOB. What was there has already been
    // delivered, and the result becomes false.
    if (got < want) break;
  }
  // An empty BLOB skips the loop and counts as complete.
  return copied == size;
}

bool ReadMeta(const TDbFile& f, const TgdbData& rec, TMetaInfo& MetaInfo) {
  uint8_t meta[gi::kMetaInfoSize];
  // MetaInfo is changed only if the full block could be read.
  if (rec.BlobOffset < 0 || f.ReadSome(rec.BlobOffset, meta, sizeof meta) != sizeof meta) return false;
  gi::DecodeMetaInfo(meta, MetaInfo);
  return true;
}

}  // namespace

bool TGeoDB::RetrieveBLOB(int DBEntry, const std::string& Filepath, TMetaInfo& MetaInfo) {
  if (!IsOpen()) return false;
  TDbFile f(FNameGDD, TDbFile::opRead);
  const int e = BlobEntryFor(DBEntry);
  // Leaves before the first report and before any file is created, so a wrong entry has no visible
  // effect.
  if (e < 0) return false;
  // Copied because progress handlers run during the transfer and may change FSumData.
  const TgdbData rec = FSumData[e];
  Report(0);
  bool result = ReadMeta(f, rec, MetaInfo);
  const std::string target = TargetFileName(Filepath, rec);
  // The target is created even if the meta information could not be read; it then stays empty and
  // the result is false.
  TDbFile out(target, TDbFile::opCreate);
  if (result)
    result = CopyBlob(
        f, rec, [&](int64_t at, const uint8_t* p, size_t n) { out.WriteAt(at, p, n); }, [&](double pc) { Report(pc); });
  out.Close();
  Report(100);
  f.Close();
  return result;
}

bool TGeoDB::RetrieveBLOB(int DBEntry, TMetaInfo& MetaInfo, void* PBLOBData, int32_t SizeOfBLOBData) {
  if (!IsOpen()) return false;
  Report(0);
  bool result = false;
  TDbFile f(FNameGDD, TDbFile::opRead);
  const int e = BlobEntryFor(DBEntry);
  if (e >= 0 && ReadMeta(f, FSumData[e], MetaInfo)) {
    const TgdbData rec = FSumData[e];
    // The buffer must hold the entire BLOB, since CopyBlob writes up to rec.Size() bytes into it.
    // The test comes before the first byte is copied, but MetaInfo is already filled when it
    // raises. A null buffer is accepted for an empty BLOB.
    if (SizeOfBLOBData < rec.Size() || (PBLOBData == nullptr && rec.Size() > 0))
      RaiseComponentError<EQELGeoDBError>(*this, "RetrieveBLOB: BLOB to be retrieved is larger than SizeOfBlobData.");
    auto* dest = static_cast<uint8_t*>(PBLOBData);
    result = CopyBlob(
        f, rec, [&](int64_t at, const uint8_t* p, size_t n) { std::memcpy(dest + at, p, n); },
        [&](double pc) { Report(pc); });
  }
  f.Close();
  Report(100);
  return result;
}

bool TGeoDB::RetrieveBLOB(int DBEntry, TMetaInfo& MetaInfo, TMemoryStream& BlobStream) {
  if (!IsOpen()) return false;
  Report(0);
  bool result = false;
  TDbFile f(FNameGDD, TDbFile::opRead);
  const int e = BlobEntryFor(DBEntry);
  if (e >= 0) {
    const TgdbData rec = FSumData[e];
    // Sized in advance and rewound, so the blocks replace the earlier content from the start. If
    // the entry is not a BLOB, the stream is left alone.
    BlobStream.SetSize(rec.Size());
    BlobStream.SetPosition(0);
    if (ReadMeta(f, rec, MetaInfo)) {
      // Counts what really arrived, because the stream already has its full expected size.
      int64_t delivered = 0;
      result = CopyBlob(
          f, rec,
          [&](int64_t, const uint8_t* p, size_t n) {
            BlobStream.WriteBuffer(p, static_cast<int64_t>(n));
            delivered += static_cast<int64_t>(n);
          },
          [&](double pc) { Report(pc); });
      // Cuts off the part that was never filled: if only 20000 of 40000 bytes are in the data
      // file, the stream ends at 20000.
      if (!result) BlobStream.SetSize(delivered);
    } else {
      BlobStream.SetSize(0);
    }
  }
  f.Close();
  Report(100);
  return result;
}

// ---------------------------------------------------------------------------------------------
// Stored meta information

bool TGeoDB::ReadMetaInfo(int DBEntry, TMetaInfo& MInfo) {
  // Unlike the Retrieve methods, entry numbers below 1 are refused here and not taken as the first
  // entry.
  if (!IsOpen() || DBEntry < 1 || DBEntry > FNumSumItems || FSumData[DBEntry - 1].ItemKind != gitBLOB) return false;
  TDbFile f(FNameGDD, TDbFile::opRead);
  const bool ok = ReadMeta(f, FSumData[DBEntry - 1], MInfo);
  f.Close();
  return ok;
}

bool TGeoDB::WriteMetaInfo(int DBEntry, const TMetaInfo& MInfo) {
  if (!IsOpen() || DBEntry < 1 || DBEntry > FNumSumItems || FSumData[DBEntry - 1].ItemKind != gitBLOB) return false;
  uint8_t meta[gi::kMetaInfoSize];
  gi::EncodeMetaInfo(MInfo, meta);
  TDbFile f(FNameGDD, TDbFile::opReadWrite);
  // The block has a fixed size, so it is overwritten in place and the bytes behind it stay where
  // they are. Neither the summary record nor the indexes hold anything from it, so they need no
  // update.
  f.WriteAt(FSumData[DBEntry - 1].BlobOffset, meta, sizeof meta);
  f.Close();
  return true;
}

}  // namespace qel
