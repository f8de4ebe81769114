// Byte layout of the gazetteer's records, little-endian on any machine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qel/geo/Qel_GeoDB/unit.h"

namespace qel::geodb_internal {

inline constexpr int64_t kSummaryRecSize = 120;
inline constexpr int64_t kSystemRecSize = 260;
inline constexpr int64_t kMetaInfoSize = 1024;
inline constexpr int64_t kIndexRecSize = 8;
inline constexpr int64_t kPointSize = 8;
// Offsets and sizes in the data file are 32-bit signed.
inline constexpr int64_t kMaxDataFileSize = INT32_MAX;

// Name with blanks after it; padding zero.
void EncodeSummary(const TgdbData& D, uint8_t* Out);
// False when the record cannot be one of ours: a name longer than 59 or a kind above
// gitUndefined.
bool DecodeSummary(const uint8_t* In, TgdbData& D);

void EncodeSystem(const TgdbSystemData& S, uint8_t* Out);
// False for a description longer than its 63 places.
bool DecodeSystem(const uint8_t* In, TgdbSystemData& S);

// Unused character places zero.
void EncodeMetaInfo(const TMetaInfo& M, uint8_t* Out);
// A length beyond a string's capacity is cut to the capacity.
void DecodeMetaInfo(const uint8_t* In, TMetaInfo& M);

void EncodePoint(const TSCoords& P, uint8_t* Out);
TSCoords DecodePoint(const uint8_t* In);

void EncodeIndex(const TIxItemIDRec& R, uint8_t* Out);
void EncodeIndex(const TIxLLRec& R, uint8_t* Out);
TIxItemIDRec DecodeItemIDRec(const uint8_t* In);
TIxLLRec DecodeLLRec(const uint8_t* In);

}  // namespace qel::geodb_internal
