// Check sums and digests: CRC-16 (XMODEM and CCITT-FALSE start values), CRC-32 (IEEE 802.3)
// and SHA-1 (FIPS 180-1) over byte arrays, strings, streams and files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "qel/base/Qel_qelbase.h"
#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/streams.h"

namespace qel {

// Start value of a CRC-16: 0 (XMODEM) or 0xFFFF (CCITT-FALSE).
enum TCRC16Mode : uint8_t { crcZModem, crcCCITT };

// SHA-1 digest: the five result words, each most significant byte first.
using TSHACode = std::array<uint8_t, 20>;

// Lookup tables of the one-step routines below: CRC-16 polynomial 0x1021 (most significant bit
// first) and CRC-32 polynomial 0xEDB88320 (reflected). Inline, so per-byte callers (the data
// fingerprints) do not pay a call into the library.
inline constexpr std::array<uint16_t, 256> CRC16Table = [] {
  std::array<uint16_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i << 8;
    for (int k = 0; k < 8; ++k) c = (c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1;
    t[i] = static_cast<uint16_t>(c);
  }
  return t;
}();

inline constexpr std::array<uint32_t, 256> CRC32Table = [] {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    t[i] = c;
  }
  return t;
}();

// One step, most significant bit first; no start value, no inversion.
constexpr uint16_t CalcNextCRC16(uint8_t InByte, uint16_t CRC) {
  return static_cast<uint16_t>(CRC16Table[((CRC >> 8) ^ InByte) & 0xFF] ^ (CRC << 8));
}

// Bytes 0 .. NumBytes-1 from the mode's start value, without a final exclusive or. NumBytes is
// cut to the array's length; a count <= 0 gives the start value.
QELFUNDIX_EXPORT uint16_t CRC16ofBuffer(const TBytes& Buffer, int NumBytes, TCRC16Mode Mode);

// One step of the reflected method. The caller starts from 0xFFFFFFFF and inverts at the end.
constexpr uint32_t CalcNextCRC32(uint8_t InByte, uint32_t CRC) {
  return CRC32Table[(CRC ^ InByte) & 0xFF] ^ (CRC >> 8);
}

// CRC-32 of bytes 0 .. NumBytes-1 (cut to the array's length); 0 for a count <= 0.
QELFUNDIX_EXPORT uint32_t CRC32ofBuffer(const TBytes& Buffer, int NumBytes);
// CRC-32 of a file's content; 0 when the file cannot be opened or read, or is no regular file
// (a FIFO or device is refused without waiting).
QELFUNDIX_EXPORT uint32_t CalcCRC32ofFile(const std::string& FileName);

// Digest of the UTF-16 code units as little-endian bytes, two per character. A library string
// (Windows-1252) must be widened first (Cp1252ToCodePoint) to get the digest of its characters.
QELFUNDIX_EXPORT TSHACode SHA1FromString(std::u16string_view S);
// Digest of the 8-bit characters, one byte each.
QELFUNDIX_EXPORT TSHACode SHA1FromString(std::string_view S);
// Digest of the first Length bytes of the little-endian UTF-16 form, i.e. of only half of it.
// Kept because stored digests were made this way.
QELFUNDIX_EXPORT TSHACode SHA1FromStringOLd(std::u16string_view S);
// Digest from the stream's position to its end; the stream is left at its end.
QELFUNDIX_EXPORT TSHACode SHA1FromStream(TStream& Stream);
// Raises EFOpenError when the file cannot be opened.
QELFUNDIX_EXPORT TSHACode SHA1FromFile(const std::string& FileName);
// 40 upper-case hexadecimal digits, byte 0 first.
QELFUNDIX_EXPORT std::string SHA1DigestToHex(const TSHACode& Digest);

}  // namespace qel
