/*
 * Opens a database by checking its files against each other, keeps the summary records and five
 * sorted indexes in memory, and answers lookups from them by binary search. SetGDBName builds the
 * records and indexes in local copies and hands them to the members at the end; a failure while
 * reading or checking leaves the component closed. FSumData is in entry order, and an index record
 * pairs a key with a zero-based position in it, while callers count from 1. Insertion needs an
 * index lengthened by one slot first, and removal leaves such a slot behind.
 */
#include "qel/geo/Qel_GeoDB/geodb.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "qel/base/Qel_filesys.h"
#include "qel/geo/Qel_GeoDB/internal/dbfile.h"
#include "qel/geo/Qel_GeoDB/internal/layout.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

using geodb_internal::TDbFile;
namespace gi = geodb_internal;

namespace {

// The position in this array is the index number that SaveIndex takes, and 1 to 4 are also the
// numbers CoordKey understands.
const char* const kIndexExt[5] = {".qelgi0", ".qelgi1", ".qelgi2", ".qelgi3", ".qelgi4"};

// The binary search shared by the search functions and the sorted insertion: it stops at the
// first equal key it meets, anywhere inside a run of equal keys.
template <class Key, class KeyAt>
int BinarySearch(int Lo, int Hi, Key K, KeyAt&& At, bool& Found) {
  // Without a match the result is the last position probed, which is next to where K belongs, so
  // callers compare once more to choose the side. For keys 10, 20, 30, 40 and K = 25 it probes 20,
  // then 30, and returns 2.
  int mid = Hi / 2;
  Found = false;
  while (Hi >= Lo && !Found) {
    mid = (Lo + Hi) / 2;
    const Key k = At(mid);
    if (K > k) {
      Lo = mid + 1;
    } else if (K != k) {
      Hi = mid - 1;
    } else {
      Found = true;
    }
  }
  return mid;
}

double LLKey(const TIxLLRec& r) { return static_cast<double>(r.LLValue); }

// The 1-based closest position of the search functions.
template <class Ix, class Key, class KeyOf>
int ClosestPosition(const Ix& Index, int Count, Key K, KeyOf&& KeyFn) {
  // This also protects the read of Index[mid] below, which needs at least one record.
  if (Count <= 0) return 1;
  bool found;
  const int mid = BinarySearch(
      0, Count - 1, K, [&](int i) { return KeyFn(Index[i]); }, found);
  // The first 1 turns the zero-based position into a 1-based one; the second steps past a last
  // probe that was still smaller. With keys 10, 20, 30, 40, K = 25 gives 3 and K = 45 gives 5, one
  // past the end.
  return mid + 1 + (K > KeyFn(Index[mid]) ? 1 : 0);
}

// Key of entry record D in index i (1 .. 4).
float CoordKey(const TgdbData& D, int i) {
  switch (i) {
    case 1: return D.LatLow;
    case 2: return D.LatHigh;
    case 3: return D.LongLow;
    default: return D.LongHigh;
  }
}

template <class Rec>
std::vector<Rec> ReadIndexFile(const std::string& Name) {
  TDbFile f(Name, TDbFile::opRead);
  // The division counts whole records only; SetGDBName has already compared the length with the
  // number of entries.
  const int64_t n = f.Size() / gi::kIndexRecSize;
  std::vector<uint8_t> bytes(static_cast<size_t>(n * gi::kIndexRecSize));
  f.ReadAt(0, bytes.data(), bytes.size());
  f.Close();
  std::vector<Rec> out(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    if constexpr (std::is_same_v<Rec, TIxItemIDRec>) {
      out[i] = gi::DecodeItemIDRec(&bytes[i * gi::kIndexRecSize]);
    } else {
      out[i] = gi::DecodeLLRec(&bytes[i * gi::kIndexRecSize]);
    }
  }
  return out;
}

template <class Rec>
void WriteIndexFile(const std::string& Name, const std::vector<Rec>& Ix) {
  std::vector<uint8_t> bytes(Ix.size() * gi::kIndexRecSize);
  for (size_t i = 0; i < Ix.size(); ++i) gi::EncodeIndex(Ix[i], &bytes[i * gi::kIndexRecSize]);
  TDbFile f(Name, TDbFile::opCreate);
  f.WriteAt(0, bytes.data(), bytes.size());
  f.Close();
}

// An index matches the summary records when it holds every entry once, under its key, sorted.
template <class Rec, class KeyOf>
bool IndexMatches(const std::vector<Rec>& Ix, const std::vector<TgdbData>& Sum, KeyOf&& KeyFn) {
  // Equal lengths together with the duplicate check below prove that no entry is missing: three
  // records for entries 0, 2, 2 fail at the second 2.
  if (Ix.size() != Sum.size()) return false;
  std::vector<uint8_t> seen(Sum.size(), 0);
  for (size_t i = 0; i < Ix.size(); ++i) {
    const int32_t e = Ix[i].index;
    if (e < 0 || static_cast<size_t>(e) >= Sum.size() || seen[e]) return false;
    seen[e] = 1;
    // Comparing bits lets a NaN key match itself, which == would not, and tells 0.0 from -0.0. The
    // same line serves the integer ItemId.
    if (std::bit_cast<uint32_t>(KeyFn(Ix[i])) != std::bit_cast<uint32_t>(KeyFn(Sum[e]))) return false;
    if (i > 0 && KeyFn(Ix[i]) < KeyFn(Ix[i - 1])) return false;
  }
  return true;
}

// NaN first, then ascending: a strict weak order for rebuilding a coordinate index.
bool LessKey(float a, float b) {
  // SortIxInto also puts a NaN in front, because a NaN is never greater than a key and never equal
  // to one, so its search always goes left.
  if (std::isnan(a)) return !std::isnan(b);
  if (std::isnan(b)) return false;
  return a < b;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction, opening and closing

TGeoDB::TGeoDB(TComponent* AOwner) : TComponent(AOwner) {}

TGeoDB::~TGeoDB() {
  // The count does not matter to the saving below, which writes the whole index vectors.
  FNumSumItems = 0;
  if (FLazyWrite) {
    try {
      SaveAllIndexes();
    } catch (...) {
      // A destructor cannot report: the indexes are rebuilt from the summary file when the
      // database is opened again.
    }
  }
}

std::string TGeoDB::DBName() const { return FNameGDS.empty() ? std::string() : StripExtension(FNameGDS); }

void TGeoDB::Close() {
  // Nothing is written here, so deferred indexes must be saved before the call. Lazy writing is
  // switched off too, and clearing FNameGDS is what makes IsOpen return false.
  FLazyWrite = false;
  FSystemData = TgdbSystemData{};
  FNameGDS.clear();
  FNameGDD.clear();
  for (auto& n : FNameIX) n.clear();
  FNumSumItems = 0;
  FSumData.clear();
  FIx0ItemId.clear();
  FIx1LatLo.clear();
  FIx2LatHi.clear();
  FIx3LongLo.clear();
  FIx4LongHi.clear();
}

void TGeoDB::SetGDBName(const std::string& Name) {
  // The deferred indexes have to go out while the members still hold the old names and records.
  if (IsOpen() && FLazyWrite) SaveAllIndexes();
  if (Name.empty()) {
    Close();
    return;
  }
  const bool lazy = FLazyWrite;
  const std::string base = StripExtension(Name);
  std::array<std::string, 5> ixNames;
  for (int i = 0; i < 5; ++i) ixNames[i] = base + kIndexExt[i];
  const std::string gds = base + ".qelgds";
  const std::string gdd = base + ".qelgdd";
  // Leaves the component closed when the database cannot be opened or is refused.
  auto refuse = [&](const std::string& File) {
    Close();
    RaiseComponentError<EQELGeoDBError>(*this, "damaged database file \"" + File + "\"");
  };
  try {
    for (int i : {1, 2, 3, 4, 0}) TDbFile::EnsureExists(ixNames[i]);

    // A missing summary file means a new database, which must not take over the system record of
    // the one open before.
    if (!TDbFile::EnsureExists(gds)) FSystemData = TgdbSystemData{};
    std::vector<TgdbData> sum;
    {
      TDbFile f(gds, TDbFile::opRead);
      const int64_t size = f.Size();
      // The upper limit exists because entry numbers and counts are 32-bit.
      if (size % gi::kSummaryRecSize != 0 || size / gi::kSummaryRecSize > INT32_MAX) refuse(gds);
      std::vector<uint8_t> bytes(static_cast<size_t>(size));
      f.ReadAt(0, bytes.data(), bytes.size());
      f.Close();
      sum.resize(static_cast<size_t>(size / gi::kSummaryRecSize));
      for (size_t i = 0; i < sum.size(); ++i)
        if (!gi::DecodeSummary(&bytes[i * gi::kSummaryRecSize], sum[i])) refuse(gds);
    }

    TgdbSystemData sys = FSystemData;
    int64_t dataSize = gi::kSystemRecSize;
    // An existing data file supplies the system record; a new one gets it written at once, so
    // payloads can only start behind it and dataSize stays at the record's length.
    if (TDbFile::EnsureExists(gdd)) {
      TDbFile f(gdd, TDbFile::opRead);
      dataSize = f.Size();
      uint8_t rec[gi::kSystemRecSize];
      if (dataSize < gi::kSystemRecSize) refuse(gdd);
      f.ReadAt(0, rec, sizeof rec);
      f.Close();
      if (!gi::DecodeSystem(rec, sys)) refuse(gdd);
    } else {
      uint8_t rec[gi::kSystemRecSize];
      gi::EncodeSystem(sys, rec);
      TDbFile f(gdd, TDbFile::opReadWrite);
      f.WriteAt(0, rec, sizeof rec);
      f.Close();
    }

    // Every field that later reads rely on, checked against the files.
    for (const TgdbData& d : sum) {
      if (d.ItemId < 1 || d.ItemId > sys.HighestID) refuse(gds);
      // BLOBs always have a payload to check. A polygon kind has one only if its BlobOffset is not
      // -1, and other kinds are skipped after the ItemId check.
      if (d.ItemKind != gitBLOB && !(IsPolygonKind(d.ItemKind) && d.BlobOffset != -1)) continue;
      if (d.NumPoints < 0) refuse(gds);
      // The 64-bit arithmetic keeps a large point count times the point size from overflowing.
      const int64_t payload =
          d.ItemKind == gitBLOB ? gi::kMetaInfoSize + int64_t{d.Size()} : gi::kPointSize * int64_t{d.NumPoints};
      // The payload must lie behind the system record and end within the file: 100 bytes at offset
      // 260 need a file of at least 360 bytes.
      if (d.BlobOffset < gi::kSystemRecSize || d.BlobOffset + payload > dataSize) refuse(gds);
    }

    // Index files that do not match the summary records are rebuilt from them. One of another
    // length than the summary asks for is not even read.
    const size_t n = sum.size();
    // With 3 entries and 8-byte records, only a file of 24 bytes passes. A newly created, empty
    // index file fails as soon as there is an entry, and so gets rebuilt.
    auto holdsN = [&](const std::string& File) {
      return TDbFile(File, TDbFile::opRead).Size() == static_cast<int64_t>(n) * gi::kIndexRecSize;
    };
    std::array<bool, 5> rebuilt{};
    std::array<TIxLLRecArray, 5> ll;
    for (int k = 1; k <= 4; ++k) {
      rebuilt[k] = !holdsN(ixNames[k]);
      if (!rebuilt[k]) ll[k] = ReadIndexFile<TIxLLRec>(ixNames[k]);
    }
    TIxItemIDRecArray ix0;
    rebuilt[0] = !holdsN(ixNames[0]);
    if (!rebuilt[0]) ix0 = ReadIndexFile<TIxItemIDRec>(ixNames[0]);
    auto itemKey = [](const auto& r) {
      if constexpr (std::is_same_v<std::decay_t<decltype(r)>, TgdbData>) {
        return r.ItemId;
      } else {
        return r.ItemID;
      }
    };
    // A file of the right length can still hold wrong contents, so it is compared with the summary
    // before it is used.
    if (rebuilt[0] || !IndexMatches(ix0, sum, itemKey)) {
      ix0.resize(n);
      for (size_t i = 0; i < n; ++i) ix0[i] = TIxItemIDRec{sum[i].ItemId, static_cast<int32_t>(i)};
      std::stable_sort(ix0.begin(), ix0.end(), [](const auto& a, const auto& b) { return a.ItemID < b.ItemID; });
      rebuilt[0] = true;
    }
    // Sorting has brought equal identifiers next to each other, so comparing neighbours finds
    // every duplicate.
    for (size_t i = 1; i < n; ++i)
      if (ix0[i].ItemID == ix0[i - 1].ItemID) refuse(gds);  // identifiers are never given twice
    for (int k = 1; k <= 4; ++k) {
      auto key = [k](const auto& r) {
        if constexpr (std::is_same_v<std::decay_t<decltype(r)>, TgdbData>) {
          return CoordKey(r, k);
        } else {
          return r.LLValue;
        }
      };
      // Each coordinate index is judged on its own, so one bad file does not cause the others to
      // be rebuilt.
      if (!rebuilt[k] && IndexMatches(ll[k], sum, key)) continue;
      ll[k].resize(n);
      for (size_t i = 0; i < n; ++i) ll[k][i] = TIxLLRec{CoordKey(sum[i], k), static_cast<int32_t>(i)};
      std::stable_sort(ll[k].begin(), ll[k].end(),
                       [](const auto& a, const auto& b) { return LessKey(a.LLValue, b.LLValue); });
      rebuilt[k] = true;
    }
    // Writing waits until the last refusal is past, so a refused database does not get its index
    // files rewritten. Rebuilt indexes are written even under lazy writing.
    if (rebuilt[0]) WriteIndexFile(ixNames[0], ix0);
    for (int k = 1; k <= 4; ++k)
      if (rebuilt[k]) WriteIndexFile(ixNames[k], ll[k]);

    // From here on nothing touches the files, and setting FNameGDS makes the database count as
    // open.
    FNameIX = ixNames;
    FNameGDS = gds;
    FNameGDD = gdd;
    FSystemData = sys;
    FSumData = std::move(sum);
    FNumSumItems = static_cast<int32_t>(n);
    FIx0ItemId = std::move(ix0);
    FIx1LatLo = std::move(ll[1]);
    FIx2LatHi = std::move(ll[2]);
    FIx3LongLo = std::move(ll[3]);
    FIx4LongHi = std::move(ll[4]);
    FLazyWrite = lazy;
  } catch (...) {
    // The previously open database is given up as well; the caller gets the original error.
    Close();
    throw;
  }
}

// ---------------------------------------------------------------------------------------------
// Index files and lazy writing

void TGeoDB::SaveIndex(int i) {
  // An empty first name stands for a closed database, so calls from the destructor or SetLazyWrite
  // do nothing then.
  if (FNameIX[0].empty() || i < 0 || i > 4) return;
  switch (i) {
    case 0: WriteIndexFile(FNameIX[0], FIx0ItemId); break;
    case 1: WriteIndexFile(FNameIX[1], FIx1LatLo); break;
    case 2: WriteIndexFile(FNameIX[2], FIx2LatHi); break;
    case 3: WriteIndexFile(FNameIX[3], FIx3LongLo); break;
    default: WriteIndexFile(FNameIX[4], FIx4LongHi); break;
  }
}

void TGeoDB::SaveAllIndexes() {
  for (int i = 0; i <= 4; ++i) SaveIndex(i);
}

void TGeoDB::SetLazyWrite(bool Value) {
  // Setting the same value again writes nothing, and neither does switching on.
  if (Value == FLazyWrite) return;
  FLazyWrite = Value;
  if (!Value) SaveAllIndexes();
}

// ---------------------------------------------------------------------------------------------
// The system record

void TGeoDB::WriteSystemRecord(const char* Routine) {
  uint8_t rec[gi::kSystemRecSize];
  gi::EncodeSystem(FSystemData, rec);
  // A failure to open, write or close ends in the same message, with the calling routine's name in
  // front.
  try {
    TDbFile f(FNameGDD, TDbFile::opReadWrite);
    f.WriteAt(0, rec, sizeof rec);
    f.Close();
  } catch (const EInOutError&) {
    RaiseComponentError<EQELGeoDBError>(*this, std::string(Routine) + ": cannot open database.");
  }
}

void TGeoDB::SetDescription(const std::string& Value) {
  if (!IsOpen()) return;
  FSystemData.Description = std::string_view(Value).substr(0, 60);
  WriteSystemRecord("SetDescription");
}

void TGeoDB::SetRevision(int32_t Value) {
  if (!IsOpen()) return;
  FSystemData.Revision = Value;
  WriteSystemRecord("SetRevision");
}

// ---------------------------------------------------------------------------------------------
// Indexed properties and searches

TgdbData TGeoDB::Data(int ix) const {
  // The test must come before the clamp, because std::clamp is undefined when its upper bound is
  // below the lower one. With 5 entries, ix 0 gives entry 1 and ix 9 gives entry 5.
  if (FNumSumItems <= 0) return TgdbData{};
  return FSumData[std::clamp(ix, 1, FNumSumItems) - 1];
}

// Here ix is a position in sorted order, not an entry number; the entry to pass to Data is the
// returned index plus 1. The four coordinate variants work alike.
TIxItemIDRec TGeoDB::IxItemID(int ix) const {
  return FNumSumItems <= 0 ? TIxItemIDRec{} : FIx0ItemId[std::clamp(ix, 1, FNumSumItems) - 1];
}
TIxLLRec TGeoDB::IxLatLow(int ix) const {
  return FNumSumItems <= 0 ? TIxLLRec{} : FIx1LatLo[std::clamp(ix, 1, FNumSumItems) - 1];
}
TIxLLRec TGeoDB::IxLatHigh(int ix) const {
  return FNumSumItems <= 0 ? TIxLLRec{} : FIx2LatHi[std::clamp(ix, 1, FNumSumItems) - 1];
}
TIxLLRec TGeoDB::IxLongLow(int ix) const {
  return FNumSumItems <= 0 ? TIxLLRec{} : FIx3LongLo[std::clamp(ix, 1, FNumSumItems) - 1];
}
TIxLLRec TGeoDB::IxLongHigh(int ix) const {
  return FNumSumItems <= 0 ? TIxLLRec{} : FIx4LongHi[std::clamp(ix, 1, FNumSumItems) - 1];
}

int TGeoDB::GetClosestItemIDIx(int32_t ItemID) const {
  return ClosestPosition(FIx0ItemId, FNumSumItems, ItemID, [](const TIxItemIDRec& r) { return r.ItemID; });
}
int TGeoDB::GetClosestLatLowIx(double Latit) const { return ClosestPosition(FIx1LatLo, FNumSumItems, Latit, LLKey); }
int TGeoDB::GetClosestLatHighIx(double Latit) const { return ClosestPosition(FIx2LatHi, FNumSumItems, Latit, LLKey); }
int TGeoDB::GetClosestLongLowIx(double Longit) const {
  return ClosestPosition(FIx3LongLo, FNumSumItems, Longit, LLKey);
}
int TGeoDB::GetClosestLongHighIx(double Longit) const {
  return ClosestPosition(FIx4LongHi, FNumSumItems, Longit, LLKey);
}

int TGeoDB::SearchForItemID(int32_t ItemID) const {
  if (FNumSumItems <= 0) return 0;
  bool found;
  const int mid = BinarySearch(
      0, FNumSumItems - 1, ItemID, [&](int i) { return FIx0ItemId[i].ItemID; }, found);
  // The index record holds a zero-based entry, so adding 1 gives the entry number and leaves 0
  // free to mean not found.
  return found ? FIx0ItemId[mid].index + 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Index maintenance

void TGeoDB::SortIxInto(TIxLLRecArray& Ix, const TIxLLRec& Rec) {
  // The search covers only the slots before the free one, whose content is stale. Inserting 25
  // into 10, 20, 30 and a free slot ends its search on 30 at position 2, moves 30 up and gives 10,
  // 20, 25, 30.
  const int last = static_cast<int>(Ix.size()) - 1;  // the free slot
  if (last < 0) return;
  int pos = 0;
  if (last > 0) {
    const double k = LLKey(Rec);
    bool found;
    pos = BinarySearch(
        0, last - 1, k, [&](int i) { return LLKey(Ix[i]); }, found);
    // A key equal to the one met goes in front of it, which keeps the order sorted.
    if (k > LLKey(Ix[pos])) ++pos;
  }
  // The ranges overlap towards the end, so the copy has to run from the back.
  std::move_backward(Ix.begin() + pos, Ix.begin() + last, Ix.begin() + last + 1);
  Ix[pos] = Rec;
}

void TGeoDB::SortIxItemIDInto(TIxItemIDRecArray& Ix, const TIxItemIDRec& Rec) {
  const int last = static_cast<int>(Ix.size()) - 1;
  if (last < 0) return;
  int pos = 0;
  if (last > 0) {
    bool found;
    pos = BinarySearch(
        0, last - 1, Rec.ItemID, [&](int i) { return Ix[i].ItemID; }, found);
    if (Rec.ItemID > Ix[pos].ItemID) ++pos;
  }
  std::move_backward(Ix.begin() + pos, Ix.begin() + last, Ix.begin() + last + 1);
  Ix[pos] = Rec;
}

// The free slot must exist in all five vectors before this call, since the sorted insertion
// overwrites the last record.
void TGeoDB::InsertIntoIndex(int DBEntry, const TgdbData& Data) {
  const int32_t e = DBEntry - 1;
  SortIxItemIDInto(FIx0ItemId, TIxItemIDRec{Data.ItemId, e});
  SortIxInto(FIx1LatLo, TIxLLRec{Data.LatLow, e});
  SortIxInto(FIx2LatHi, TIxLLRec{Data.LatHigh, e});
  SortIxInto(FIx3LongLo, TIxLLRec{Data.LongLow, e});
  SortIxInto(FIx4LongHi, TIxLLRec{Data.LongHigh, e});
}

namespace {

template <class Ix>
void RemoveFrom(Ix& Index, int Count, int32_t Entry) {
  // The scan goes by entry, not by key, since several entries can share a key. Taking b out of a,
  // b, c leaves a, c, c: the last slot is now the free one, to be refilled by an insertion or cut
  // off.
  const int n = std::min<int>(Count, static_cast<int>(Index.size()));
  for (int i = 0; i < n; ++i) {
    if (Index[i].index != Entry) continue;
    std::move(Index.begin() + i + 1, Index.begin() + n, Index.begin() + i);
    return;
  }
}

}  // namespace

// The remaining records keep their entry numbers, so a caller that renumbers an entry has to
// update the indexes itself.
void TGeoDB::RemoveIndexEntries(int DBEntry) {
  const int32_t e = DBEntry - 1;
  RemoveFrom(FIx0ItemId, FNumSumItems, e);
  RemoveFrom(FIx1LatLo, FNumSumItems, e);
  RemoveFrom(FIx2LatHi, FNumSumItems, e);
  RemoveFrom(FIx3LongLo, FNumSumItems, e);
  RemoveFrom(FIx4LongHi, FNumSumItems, e);
}

void TGeoDB::Report(double Percent) {
  // Progress is reported only with a handler set and reporting enabled, as a rounded whole number.
  if (OnPercentDone && FOnPercDoneEnabled) OnPercentDone(this, RoundInt(Percent));
}

}  // namespace qel
