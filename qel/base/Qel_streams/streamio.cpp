/*
 * Moves strings and fixed-size numbers between memory and a stream, in a byte order set by the
 * code and not by the machine. Number writers pass the bit pattern of a value to WriteLE; the
 * readers get it back from ReadLE, which reports a short read through a flag. The Extended pair
 * forwards to the Double pair, so both take eight bytes. StreamAsString decodes 16-bit units,
 * while StreamAsByteString returns the bytes as they are.
 */
#include "qel/base/Qel_streams/streamio.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>

#include "qel/base/Qel_streams/internal/bytesource.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

using namespace streams_internal;

namespace {

constexpr size_t kWriteBlock = 4096;

template <size_t N>
void StoreLE(uint64_t Bits, uint8_t (&B)[N]) {
  // Shifts give the same bytes on every machine: 0x01020304 with N = 4 is stored as 04 03 02 01.
  for (size_t i = 0; i < N; ++i) B[i] = static_cast<uint8_t>(Bits >> (8 * i));
}

template <size_t N>
uint64_t LoadLE(const uint8_t (&B)[N]) {
  uint64_t v = 0;
  // The byte is widened first, since shifting a promoted int by 32 or more would be undefined.
  for (size_t i = 0; i < N; ++i) v |= uint64_t{B[i]} << (8 * i);
  return v;
}

template <size_t N>
void WriteLE(TStream* Stream, uint64_t Bits) {
  uint8_t b[N];
  StoreLE(Bits, b);
  Stream->WriteBuffer(b, N);
}

// Reads N bytes; those the stream does not deliver stay zero.
template <size_t N>
uint64_t ReadLE(TStream* Stream, bool& Error) {
  uint8_t b[N] = {};
  // Error is overwritten by each read, so callers must test it before the next one. If only 05 01
  // arrives of four bytes, the value is 261 and Error is true.
  Error = ReadFully(Stream, b, N) != N;
  return LoadLE(b);
}

void AppendUtf8(std::string& Out, char32_t Cp) {
  // The ranges select one to four bytes; U+20AC takes three, E2 82 AC. Surrogates must be resolved
  // by the caller.
  if (Cp < 0x80) {
    Out += static_cast<char>(Cp);
  } else if (Cp < 0x800) {
    Out += static_cast<char>(0xC0 | (Cp >> 6));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  } else if (Cp < 0x10000) {
    Out += static_cast<char>(0xE0 | (Cp >> 12));
    Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Cp >> 18));
    Out += static_cast<char>(0x80 | ((Cp >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  }
}

}  // namespace

void WriteStringStream(TStream* Stream, std::string_view Text) {
  // Empty text makes no write call at all.
  for (size_t i = 0; i < Text.size(); i += kWriteBlock) {
    const size_t n = std::min(kWriteBlock, Text.size() - i);
    Stream->WriteBuffer(Text.data() + i, static_cast<int64_t>(n));
  }
}

void WriteLnStream(TStream* Stream, std::string_view Text) {
  WriteStringStream(Stream, Text);
  Stream->WriteBuffer("\r\n", 2);
}

void WriteExtendedToStream(TStream* Stream, Extended Value) { WriteDoubleToStream(Stream, Value); }

void WriteDoubleToStream(TStream* Stream, Double Value) { WriteLE<8>(Stream, std::bit_cast<uint64_t>(Value)); }

void WriteSingleToStream(TStream* Stream, Single Value) { WriteLE<4>(Stream, std::bit_cast<uint32_t>(Value)); }

void WriteLongintToStream(TStream* Stream, Integer Value) { WriteLE<4>(Stream, static_cast<uint32_t>(Value)); }

Extended ReadExtendedFromStream(TStream* Stream, bool& Error) { return ReadDoubleFromStream(Stream, Error); }

Double ReadDoubleFromStream(TStream* Stream, bool& Error) { return std::bit_cast<double>(ReadLE<8>(Stream, Error)); }

Single ReadSingleFromStream(TStream* Stream, bool& Error) {
  return std::bit_cast<float>(static_cast<uint32_t>(ReadLE<4>(Stream, Error)));
}

Integer ReadLongintFromStream(TStream* Stream, bool& Error) {
  return static_cast<int32_t>(static_cast<uint32_t>(ReadLE<4>(Stream, Error)));
}

std::string StreamAsString(TStream* Stream) {
  const std::string bytes = ReadRest(Stream);
  // An odd last byte forms no unit and is ignored.
  const size_t units = bytes.size() / 2;
  auto unit = [&](size_t i) -> char32_t {
    return static_cast<char32_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  };
  // Through UTF-8, whose conversion knows Windows-1252's characters above 127.
  std::string utf8;
  utf8.reserve(units);
  for (size_t i = 0; i < units; ++i) {
    char32_t cp = unit(i);
    // The bound is tested before the next unit is read. D83D DE00 combines to 0x10000 + 0xF400 +
    // 0x200, which is U+1F600, and the extra step of i skips its second half.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = U'?';  // a lone surrogate names no character
    }
    AppendUtf8(utf8, cp);
  }
  return Utf8ToCp1252(utf8);
}

std::string StreamAsByteString(TStream* Stream) { return ReadRest(Stream); }

}  // namespace qel
