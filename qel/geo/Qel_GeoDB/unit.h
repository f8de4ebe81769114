// The gazetteer's exception class, records and index records.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "qel/base/Qel_qelbase.h"
#include "qel/geo/qelterrix_export.h"
#include "qel/platform/rtl/datetime.h"

namespace qel {

// Raised by TGeoDB with the component message ("Component \"GeoDB1\": reason").
QEL_EXCEPTION_CLASS(QELTERRIX_EXPORT, EQELGeoDBError, EQELError);

// A position in degrees, north and east positive; 8 bytes in the files.
struct TSCoords {
  float Latit = 0.0f;
  float Longit = 0.0f;
};

// The point list of a polygon-kind entry.
using TgdbPolygon = std::vector<TSCoords>;

// An entry's name: at most 59 characters, longer names are cut.
using TgdbName = TShortString<59>;

// The kind of an entry, one byte in the files. Border, city, lake, river, road and route carry
// a point list; a BLOB carries bytes; towns and undefined entries carry nothing.
enum TgdbItem : uint8_t { gitBorder, gitTown, gitCity, gitLake, gitRiver, gitRoad, gitRoute, gitBLOB, gitUndefined };

inline constexpr std::array<std::string_view, 9> GDB_ITEMNAMES = {"Border", "Town",  "City", "Lake",     "River",
                                                                  "Road",   "Route", "BLOB", "Undefined"};

// Whether entries of the kind carry a point list.
constexpr bool IsPolygonKind(TgdbItem Kind) {
  return Kind == gitBorder || Kind == gitCity || Kind == gitLake || Kind == gitRiver || Kind == gitRoad ||
         Kind == gitRoute;
}

enum TMetaItem : uint8_t { miKwd, miCaption, miFilePath, miDescriptor, miComment };

// Meta information stored in front of every BLOB's bytes (1024 bytes in the data file).
struct TMetaInfo {
  TShortString<255> Keywords;
  TShortString<127> Caption;
  TShortString<127> FilePath;
  TShortString<255> Descriptor;
  TShortString<255> Comment;
};

// The summary record of one entry (120 bytes in the summary file).
struct TgdbData {
  int32_t ItemId = 0;  // given out from HighestID when the entry is added, never reused
  TgdbName Name;       // stored with blanks after the name
  float Altitude = 0.0f;
  uint8_t ClassFlag = 0;
  int32_t Tag = 0;
  int32_t BlobOffset = 0;  // of the payload in the data file; -1 when there is none
  TDateTime Date = 0.0;
  int32_t StateFlag = 0;
  float LatLow = 0.0f;
  float LatHigh = 0.0f;
  float LongLow = 0.0f;
  float LongHigh = 0.0f;
  TgdbItem ItemKind = gitBorder;
  // The variant part: the number of points of a polygon kind, the number of bytes of a BLOB
  // after its meta information (Size), zero for the other kinds.
  int32_t NumPoints = 0;
  bool Closed = false;  // polygon kinds: the points describe a closed line

  int32_t Size() const { return NumPoints; }
  void SetSize(int32_t Value) { NumPoints = Value; }
};

// The system record at the start of the data file (260 bytes).
struct TgdbSystemData {
  int32_t HighestID = 0;
  int32_t DBVersion = 4;
  TShortString<63> Description;  // at most 60 characters are stored
  int32_t Revision = 0;
  std::array<uint8_t, 184> Reserved{};  // carried as read
};

// Index records: the key and the entry's record number counted from 0.
struct TIxItemIDRec {
  int32_t ItemID = 0;
  int32_t index = 0;
};

struct TIxLLRec {
  float LLValue = 0.0f;
  int32_t index = 0;
};

using TIxItemIDRecArray = std::vector<TIxItemIDRec>;
using TIxLLRecArray = std::vector<TIxLLRec>;

}  // namespace qel
