// TGeoDB: a gazetteer kept in seven files that share one base name B:
//   B.qelgdd  data file: the 260-byte system record, then the payloads (point lists, BLOBs)
//   B.qelgds  summary file: one 120-byte record per entry
//   B.qelgi0  index by ItemId; B.qelgi1 .. B.qelgi4 indexes by LatLow, LatHigh, LongLow,
//             LongHigh (8-byte records sorted by their key)
// Opening reads the summary records and the five indexes into memory; every change is written
// through at once (the index files may be deferred by LazyWrite). No file stays open between
// calls. File errors raise EInOutError; the component's own refusals raise EQELGeoDBError.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "qel/base/Qel_qelbase.h"
#include "qel/geo/Qel_GeoDB/unit.h"
#include "qel/geo/qelterrix_export.h"
#include "qel/platform/rtl/objects.h"
#include "qel/platform/rtl/streams.h"

namespace qel {

class QELTERRIX_EXPORT TGeoDB : public TComponent {
 public:
  explicit TGeoDB(TComponent* AOwner = nullptr);
  // Writes the index files first when LazyWrite is on.
  ~TGeoDB() override;

  // The summary file's name without its extension (B); empty when no database is open.
  std::string DBName() const;
  // A non-empty name opens the database B (the name without its extension), creating the
  // files that are missing; an empty name closes. A database that is open is left first (its
  // deferred indexes written). Opening checks the files against each other: a summary or data
  // file that is not a whole number of records, a record that cannot be one of ours or a
  // payload outside the data file refuses the database (EQELGeoDBError "damaged database
  // file ...", the component closed); index files that do not match the summary records are
  // rebuilt from them and rewritten.
  void SetGDBName(const std::string& Name);

  int32_t NumEntries() const { return FNumSumItems; }
  bool LazyWrite() const { return FLazyWrite; }
  // Switching it off writes the five index files.
  void SetLazyWrite(bool Value);

  TOnPercentDoneEvent OnPercentDone;
  bool OnPercDoneEnabled() const { return FOnPercDoneEnabled; }
  void SetOnPercDoneEnabled(bool Value) { FOnPercDoneEnabled = Value; }

  std::string Description() const { return FSystemData.Description; }
  // Nothing when no database is open; the first 60 characters are stored and the system record
  // written ("SetDescription: cannot open database." when that fails).
  void SetDescription(const std::string& Value);
  int32_t Revision() const { return FSystemData.Revision; }
  void SetRevision(int32_t Value);
  int32_t DBVersion() const { return FSystemData.DBVersion; }

  // Indexed properties: ix counts from 1 and is clamped to 1 .. NumEntries; a record of zeros
  // when there are no entries.
  TgdbData Data(int ix) const;
  TIxItemIDRec IxItemID(int ix) const;
  TIxLLRec IxLatLow(int ix) const;
  TIxLLRec IxLatHigh(int ix) const;
  TIxLLRec IxLongLow(int ix) const;
  TIxLLRec IxLongHigh(int ix) const;

  // The 1-based sorted position of a record whose key equals the argument (the one the binary
  // search meets), else of the first greater key, else NumEntries + 1; 1 on an empty index.
  int GetClosestItemIDIx(int32_t ItemID) const;
  int GetClosestLatLowIx(double Latit) const;
  int GetClosestLatHighIx(double Latit) const;
  int GetClosestLongLowIx(double Longit) const;
  int GetClosestLongHighIx(double Longit) const;
  // The entry number with that ItemId, or 0.
  int SearchForItemID(int32_t ItemID) const;

  // Adding entries: the new entry's number, or -1 when no database is open. Polygon kinds take
  // their bounding box from the points (the bound arguments are not used). An entry whose
  // payload would take the data file beyond 2^31 - 1 bytes is refused (EQELGeoDBError
  // "AddData: database would exceed 2 GB.") before anything is written.
  int AddBorder(const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine, TDateTime Date, int32_t StateFlag,
                float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber,
                int32_t UserTag);
  int AddCity(const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine, TDateTime Date, int32_t StateFlag,
              float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber,
              int32_t UserTag);
  int AddLake(const TgdbName& Name, const TgdbPolygon& Polygon, TDateTime Date, int32_t StateFlag, float LatLow,
              float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag);
  int AddRiver(const TgdbName& Name, const TgdbPolygon& Polygon, TDateTime Date, int32_t StateFlag, float LatLow,
               float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag);
  int AddRoad(const TgdbName& Name, const TgdbPolygon& Polygon, TDateTime Date, int32_t StateFlag, float LatLow,
              float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag);
  int AddRoute(const TgdbName& Name, const TgdbPolygon& Polygon, TDateTime Date, int32_t StateFlag, float LatLow,
               float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag);
  int AddTown(const TgdbName& Name, TDateTime Date, int32_t StateFlag, TSCoords Location, float Altitude,
              uint8_t ClassNumber, int32_t UserTag);
  // A BLOB read from the file FileName (stored as MInfo's FilePath, cut to 127 characters);
  // the entry is named after the file-name part of FileName, or of FNameInDB. With
  // OrgFilePath the stored FilePath becomes OrgFilePath afterwards. Date becomes the file's
  // modification time.
  int AddBLOB(const std::string& FileName, TDateTime Date, int32_t StateFlag, float LatLow, float LatHigh,
              float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag,
              const TMetaInfo& MInfo);
  int AddBLOB(const std::string& FileName, const std::string& FNameInDB, TDateTime Date, int32_t StateFlag,
              float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber,
              int32_t UserTag, const TMetaInfo& MInfo);
  int AddBLOB(const std::string& FileName, const std::string& FNameInDB, const std::string& OrgFilePath, TDateTime Date,
              int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
              uint8_t ClassNumber, int32_t UserTag, const TMetaInfo& MInfo);
  // A BLOB of SizeOfBLOBData bytes at PBLOBData (a negative size is refused: "AddData:
  // invalid size of BLOB data."), or the whole content of a memory stream.
  int AddBLOB(const std::string& Name, TDateTime Date, int32_t StateFlag, float LatLow, float LatHigh, float LongLow,
              float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag, const TMetaInfo& MInfo,
              const void* PBLOBData, int32_t SizeOfBLOBData);
  int AddBLOB(const std::string& Name, TDateTime Date, int32_t StateFlag, float LatLow, float LatHigh, float LongLow,
              float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag, const TMetaInfo& MInfo,
              TMemoryStream& Data);

  // Replacing entry DBEntry (nothing when no database is open or DBEntry is outside
  // 1 .. NumEntries): the entry keeps its ItemId; the new payload is appended and the old one
  // stays in the data file, unreferenced.
  void ReplaceBorder(int DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine, TDateTime Date,
                     int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                     uint8_t ClassNumber, int32_t UserTag);
  void ReplaceCity(int DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine, TDateTime Date,
                   int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude,
                   uint8_t ClassNumber, int32_t UserTag);
  void ReplaceLake(int DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, TDateTime Date, int32_t StateFlag,
                   float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber,
                   int32_t UserTag);
  void ReplaceRiver(int DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, TDateTime Date, int32_t StateFlag,
                    float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber,
                    int32_t UserTag);
  void ReplaceRoad(int DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, TDateTime Date, int32_t StateFlag,
                   float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber,
                   int32_t UserTag);
  void ReplaceRoute(int DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, TDateTime Date, int32_t StateFlag,
                    float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber,
                    int32_t UserTag);
  void ReplaceTown(int DBEntry, const TgdbName& Name, TDateTime Date, int32_t StateFlag, TSCoords Location,
                   float Altitude, uint8_t ClassNumber, int32_t UserTag);
  void ReplaceBLOB(int DBEntry, const std::string& FileName, TDateTime Date, int32_t StateFlag, float LatLow,
                   float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag,
                   const TMetaInfo& MInfo);
  void ReplaceBLOB(int DBEntry, const std::string& Name, TDateTime Date, int32_t StateFlag, float LatLow, float LatHigh,
                   float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag,
                   const TMetaInfo& MInfo, const void* PBLOBData, int32_t SizeOfBLOBData);
  void ReplaceBLOB(int DBEntry, const std::string& Name, TDateTime Date, int32_t StateFlag, float LatLow, float LatHigh,
                   float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber, int32_t UserTag,
                   const TMetaInfo& MInfo, TMemoryStream& Data);

  // Removes entry DbEntry: the last entry takes its number (keeping its ItemId); the payload
  // stays in the data file.
  void DeleteData(int DbEntry);

  // The point list of a polygon-kind entry (DBEntry below 1 reads entry 1); false for an entry
  // of another kind, beyond NumEntries, or whose points the data file no longer holds.
  bool RetrievePolygon(int DBEntry, TgdbPolygon& Polygon);
  // A BLOB's meta information and bytes, written to a file, a buffer or a memory stream. The
  // file variant writes to Filepath, or, when Filepath is empty or ends with "\" or "/", to the
  // entry's name (characters outside 8.3 names made "_") in that directory; a name that is
  // empty, "." or ".." raises "RetrieveBLOB: invalid filename.". A buffer smaller than the BLOB
  // raises "RetrieveBLOB: BLOB to be retrieved is larger than SizeOfBlobData.". When the data
  // file ends before the BLOB does, what was there is delivered and the result is false.
  bool RetrieveBLOB(int DBEntry, const std::string& Filepath, TMetaInfo& MetaInfo);
  bool RetrieveBLOB(int DBEntry, TMetaInfo& MetaInfo, void* PBLOBData, int32_t SizeOfBLOBData);
  bool RetrieveBLOB(int DBEntry, TMetaInfo& MetaInfo, TMemoryStream& BlobStream);

 protected:
  // Writes index i (0 ItemId, 1 LatLow, 2 LatHigh, 3 LongLow, 4 LongHigh) to its file; nothing
  // when no database is open.
  void SaveIndex(int i);
  // Sorted insertion into an index whose last slot is free.
  static void SortIxInto(TIxLLRecArray& Ix, const TIxLLRec& Rec);
  static void SortIxItemIDInto(TIxItemIDRecArray& Ix, const TIxItemIDRec& Rec);
  // Inserts entry DBEntry into the five indexes (each already lengthened by a free slot).
  void InsertIntoIndex(int DBEntry, const TgdbData& Data);
  // Takes entry DBEntry out of the five indexes; the lengths stay.
  void RemoveIndexEntries(int DBEntry);

  // The two cores of the add and replace families.
  int AddData(const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine, TgdbItem ItemKind, uint8_t ClassNumber,
              TDateTime Date, int32_t StateFlag, float LatLow, float LatHigh, float LongLow, float LongHigh,
              float Altitude, int32_t UserTag, const TMetaInfo& MInfo, const void* PBLOBData, int32_t SizeOfBLOBData,
              bool FromFile);
  void ReplaceData(int DBEntry, const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine, TgdbItem ItemKind,
                   uint8_t ClassNumber, TDateTime Date, int32_t StateFlag, float LatLow, float LatHigh, float LongLow,
                   float LongHigh, float Altitude, int32_t UserTag, const TMetaInfo& MInfo, const void* PBLOBData,
                   int32_t SizeOfBLOBData, bool FromFile);

  // The stored meta information of a BLOB entry: read, or written over in place. False when no
  // database is open, DBEntry lies outside 1 .. NumEntries or the entry is no BLOB.
  bool ReadMetaInfo(int DBEntry, TMetaInfo& MInfo);
  bool WriteMetaInfo(int DBEntry, const TMetaInfo& MInfo);

 private:
  bool IsOpen() const { return !FNameGDS.empty(); }
  void Report(double Percent);
  void SaveAllIndexes();
  void WriteSystemRecord(const char* Routine);
  void Close();
  // Steps 4 and 5 of AddData: the summary record with its payload written; returns the record.
  TgdbData BuildRecord(int32_t ItemId, const TgdbName& Name, const TgdbPolygon& Polygon, bool ClosedLine,
                       TgdbItem ItemKind, uint8_t ClassNumber, TDateTime Date, int32_t StateFlag, float LatLow,
                       float LatHigh, float LongLow, float LongHigh, float Altitude, int32_t UserTag,
                       const TMetaInfo& MInfo, const void* PBLOBData, int32_t SizeOfBLOBData, bool FromFile);
  void CheckPayloadFits(const char* Routine, const TgdbPolygon& Polygon, TgdbItem ItemKind, const TMetaInfo& MInfo,
                        const void* PBLOBData, int32_t SizeOfBLOBData, bool FromFile);
  int AddBlobFromFile(const std::string& FileName, const std::string& NameInDB, TDateTime Date, int32_t StateFlag,
                      float LatLow, float LatHigh, float LongLow, float LongHigh, float Altitude, uint8_t ClassNumber,
                      int32_t UserTag, const TMetaInfo& MInfo);
  void WriteSummaryRecord(int DBEntry, const TgdbData& Rec);
  // The BLOB entry chosen as RetrievePolygon chooses, or -1.
  int BlobEntryFor(int DBEntry) const;
  std::string TargetFileName(const std::string& Filepath, const TgdbData& Rec) const;

  std::string FNameGDS;
  std::string FNameGDD;
  std::array<std::string, 5> FNameIX;
  std::vector<TgdbData> FSumData;
  int32_t FNumSumItems = 0;
  bool FLazyWrite = false;
  TIxItemIDRecArray FIx0ItemId;
  TIxLLRecArray FIx1LatLo;
  TIxLLRecArray FIx2LatHi;
  TIxLLRecArray FIx3LongLo;
  TIxLLRecArray FIx4LongHi;
  bool FOnPercDoneEnabled = true;
  TgdbSystemData FSystemData;
  // The full name of the file a BLOB is read from (the stored FilePath holds 127 characters).
  std::string FBlobSource;
};

}  // namespace qel
