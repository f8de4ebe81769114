// TDataTable: the fingerprints of names and attributes and of the cell states.
#include <array>
#include <cstdint>
#include <string>

#include "qel/base/Qel_dstruct/checksums.h"
#include "qel/base/Qel_qelbase/scanners.h"
#include "qel/math/Qel_datatable/datatable.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

namespace {

// Eight CRC-32 lanes; byte i (1-based, as the caller counts) goes into lane i mod 8.
class TFingerprintLanes {
 public:
  void Add(uint8_t Byte, int64_t i) {
    uint32_t& lane = FLane[static_cast<size_t>(i & 7)];
    lane = CalcNextCRC32(Byte, lane);
  }
  void AddText(std::string_view s) {
    for (size_t k = 0; k < s.size(); ++k) Add(static_cast<uint8_t>(s[k]), static_cast<int64_t>(k) + 1);
  }
  std::string Text() const {
    std::string s;
    for (uint32_t lane : FLane) s += FormatHexDigits(~lane, 8);
    return s;
  }

 private:
  std::array<uint32_t, 8> FLane = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                   0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};

}  // namespace

std::string TDataTable::CRCofNamesAndAttributes() const {
  TFingerprintLanes l;
  // The comment enters by the low byte of each character's Unicode code (0x80, the euro sign,
  // as 0xAC), the names and identifiers by their bytes.
  for (size_t i = 0; i < FComment.size(); ++i)
    l.Add(static_cast<uint8_t>(Cp1252ToCodePoint(static_cast<unsigned char>(FComment[i]))),
          static_cast<int64_t>(i) + 1);
  for (const TDTNameStr& s : FColName) l.AddText(s);
  for (int c = 1; c <= FNrOfCols; ++c) l.Add(static_cast<uint8_t>(FColAtt[static_cast<size_t>(c - 1)]), c);
  for (const TDTNameStr& s : FRowName) l.AddText(s);
  for (int r = 1; r <= FNrOfRows; ++r) l.Add(static_cast<uint8_t>(FRowAtt[static_cast<size_t>(r - 1)]), r);
  for (int c = 1; c <= FNrOfCols; ++c) l.Add(FVType[static_cast<size_t>(c - 1)].MScaleType, c);
  for (const TVTypeSpec& t : FVType)
    for (const TNominalIDStr& id : t.IDs) l.AddText(id);
  return l.Text();
}

std::string TDataTable::CRCofCellStates() const {
  TFingerprintLanes l;
  for (int c = 1; c <= FNrOfCols; ++c)
    for (int r = 1; r <= FNrOfRows; ++r) l.Add(FCState[StateIndex(c, r)], r);
  return l.Text();
}

}  // namespace qel
