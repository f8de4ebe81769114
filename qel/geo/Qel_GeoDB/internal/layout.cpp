/*
 * Converts the gazetteer's records to and from fixed byte images, field by field, so neither
 * struct padding nor the machine's byte order reaches the files. The wider number helpers all go
 * through PutU32 and GetU32, and texts go through PutShort and GetShort as a length byte followed
 * by a fixed number of places. Encoders and decoders repeat the same literal offsets, so a change
 * to one must be made in its partner too. The caller supplies buffers of at least the record's
 * size.
 */
#include "qel/geo/Qel_GeoDB/internal/layout.h"

#include <bit>
#include <cstring>
#include <string_view>

namespace qel::geodb_internal {

namespace {

void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
uint32_t GetU32(const uint8_t* p) {
  // Each byte is widened to unsigned before the shift; as a promoted int, a top byte of 128 or
  // more would be shifted into the sign bit.
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
void PutI32(uint8_t* p, int32_t v) { PutU32(p, static_cast<uint32_t>(v)); }
int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }
void PutF32(uint8_t* p, float v) { PutU32(p, std::bit_cast<uint32_t>(v)); }
float GetF32(const uint8_t* p) { return std::bit_cast<float>(GetU32(p)); }
void PutF64(uint8_t* p, double v) {
  const uint64_t u = std::bit_cast<uint64_t>(v);
  // Low word first, so the eight bytes together are little-endian as well.
  PutU32(p, static_cast<uint32_t>(u));
  PutU32(p + 4, static_cast<uint32_t>(u >> 32));
}
double GetF64(const uint8_t* p) { return std::bit_cast<double>(uint64_t{GetU32(p)} | (uint64_t{GetU32(p + 4)} << 32)); }

// Length byte, the text, then Fill up to the capacity.
void PutShort(uint8_t* p, std::string_view s, size_t Capacity, uint8_t Fill) {
  // Longer text is cut to the capacity. "Bonn" with capacity 59 gives the length 4, four
  // characters and 55 fill bytes, 60 bytes in all.
  const size_t n = std::min(s.size(), Capacity);
  p[0] = static_cast<uint8_t>(n);
  std::memcpy(p + 1, s.data(), n);
  std::memset(p + 1 + n, Fill, Capacity - n);
}
// The view points into the caller's buffer and is valid only as long as that buffer. The length
// byte is limited to the capacity, so a damaged one cannot reach into the next field.
std::string_view GetShort(const uint8_t* p, size_t Capacity) {
  return std::string_view(reinterpret_cast<const char*>(p + 1), std::min<size_t>(p[0], Capacity));
}

}  // namespace

void EncodeSummary(const TgdbData& D, uint8_t* Out) {
  // Clears the gaps no field covers, such as bytes 69 to 71 after ClassFlag, so equal records give
  // equal bytes.
  std::memset(Out, 0, kSummaryRecSize);
  PutI32(Out + 0, D.ItemId);
  PutShort(Out + 4, D.Name, 59, ' ');
  PutF32(Out + 64, D.Altitude);
  Out[68] = D.ClassFlag;
  PutI32(Out + 72, D.Tag);
  PutI32(Out + 76, D.BlobOffset);
  PutF64(Out + 80, D.Date);
  PutI32(Out + 88, D.StateFlag);
  PutF32(Out + 92, D.LatLow);
  PutF32(Out + 96, D.LatHigh);
  PutF32(Out + 100, D.LongLow);
  PutF32(Out + 104, D.LongHigh);
  Out[108] = D.ItemKind;
  PutI32(Out + 112, D.NumPoints);
  Out[116] = D.Closed ? 1 : 0;
}

bool DecodeSummary(const uint8_t* In, TgdbData& D) {
  // Both tests come before the first assignment, so a rejected record leaves D as it was.
  if (In[4] > 59 || In[108] > gitUndefined) return false;
  D.ItemId = GetI32(In + 0);
  D.Name = GetShort(In + 4, 59);
  D.Altitude = GetF32(In + 64);
  D.ClassFlag = In[68];
  D.Tag = GetI32(In + 72);
  D.BlobOffset = GetI32(In + 76);
  D.Date = GetF64(In + 80);
  D.StateFlag = GetI32(In + 88);
  D.LatLow = GetF32(In + 92);
  D.LatHigh = GetF32(In + 96);
  D.LongLow = GetF32(In + 100);
  D.LongHigh = GetF32(In + 104);
  D.ItemKind = static_cast<TgdbItem>(In[108]);
  D.NumPoints = GetI32(In + 112);
  D.Closed = In[116] != 0;
  return true;
}

void EncodeSystem(const TgdbSystemData& S, uint8_t* Out) {
  std::memset(Out, 0, kSystemRecSize);
  PutI32(Out + 0, S.HighestID);
  PutI32(Out + 4, S.DBVersion);
  PutShort(Out + 8, S.Description, 63, 0);
  PutI32(Out + 72, S.Revision);
  // Reserved follows the last field and ends the record: 76 + 184 = 260 bytes.
  std::memcpy(Out + 76, S.Reserved.data(), S.Reserved.size());
}

bool DecodeSystem(const uint8_t* In, TgdbSystemData& S) {
  if (In[8] > 63) return false;
  S.HighestID = GetI32(In + 0);
  S.DBVersion = GetI32(In + 4);
  S.Description = GetShort(In + 8, 63);
  S.Revision = GetI32(In + 72);
  std::memcpy(S.Reserved.data(), In + 76, S.Reserved.size());
  return true;
}

// No clearing is needed first: each string fills all its places, and 256 + 128 + 128 + 256 + 256
// makes up the 1024 bytes.
void EncodeMetaInfo(const TMetaInfo& M, uint8_t* Out) {
  PutShort(Out + 0, M.Keywords, 255, 0);
  PutShort(Out + 256, M.Caption, 127, 0);
  PutShort(Out + 384, M.FilePath, 127, 0);
  PutShort(Out + 512, M.Descriptor, 255, 0);
  PutShort(Out + 768, M.Comment, 255, 0);
}

void DecodeMetaInfo(const uint8_t* In, TMetaInfo& M) {
  M.Keywords = GetShort(In + 0, 255);
  M.Caption = GetShort(In + 256, 127);
  M.FilePath = GetShort(In + 384, 127);
  M.Descriptor = GetShort(In + 512, 255);
  M.Comment = GetShort(In + 768, 255);
}

void EncodePoint(const TSCoords& P, uint8_t* Out) {
  PutF32(Out, P.Latit);
  PutF32(Out + 4, P.Longit);
}

TSCoords DecodePoint(const uint8_t* In) { return TSCoords{GetF32(In), GetF32(In + 4)}; }

void EncodeIndex(const TIxItemIDRec& R, uint8_t* Out) {
  PutI32(Out, R.ItemID);
  PutI32(Out + 4, R.index);
}

void EncodeIndex(const TIxLLRec& R, uint8_t* Out) {
  PutF32(Out, R.LLValue);
  PutI32(Out + 4, R.index);
}

TIxItemIDRec DecodeItemIDRec(const uint8_t* In) { return TIxItemIDRec{GetI32(In), GetI32(In + 4)}; }

TIxLLRec DecodeLLRec(const uint8_t* In) { return TIxLLRec{GetF32(In), GetI32(In + 4)}; }

}  // namespace qel::geodb_internal
