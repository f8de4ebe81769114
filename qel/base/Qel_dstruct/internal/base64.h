// Bulk Base64 conversion of the data-structure unit: whole groups only, no padding, no line
// ends, on the fastest path the processor offers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qel::dstruct_internal {

// The alphabet of RFC 4648.
inline constexpr char kB64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Encodes N / 3 whole groups of Src into Dest (N / 3 * 4 characters); the bytes of a last
// partial group are left to the caller. Returns the number of characters written.
size_t Base64EncodeGroups(const uint8_t* Src, size_t N, char* Dest);

// Decodes N characters (a multiple of 4) into N / 4 * 3 bytes. False when a character is not
// a digit of the alphabet ("=" included); Dest is then undefined.
bool Base64DecodeGroups(const uint8_t* Src, size_t N, uint8_t* Dest);

}  // namespace qel::dstruct_internal
