// Helpers of the graphics tests: bitmaps as text pictures, and hand-made image files.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "qel/platform/graphics/graphics.h"
#include "qel/platform/rtl/streams.h"

namespace qeltest {

// The bitmap as rows of characters: white '.', black '#', red 'r', blue 'b', anything else '?'.
inline std::string Picture(const qel::TBitmap& B) {
  static const std::map<qel::TColor, char> kChars = {
      {qel::clWhite, '.'}, {qel::clBlack, '#'}, {qel::clRed, 'r'}, {qel::clBlue, 'b'}};
  std::string s;
  for (int y = 0; y < B.Height(); ++y) {
    for (int x = 0; x < B.Width(); ++x) {
      const auto it = kChars.find(B.ScanLine(y)[x]);
      s += it == kChars.end() ? '?' : it->second;
    }
    s += '\n';
  }
  return s;
}

// Rows joined with line ends, as Picture writes them.
inline std::string Rows(std::initializer_list<const char*> Lines) {
  std::string s;
  for (const char* l : Lines) s += std::string(l) + '\n';
  return s;
}

// A white bitmap of the given size.
inline void Blank(qel::TBitmap& B, int W, int H) {
  B.SetSize(0, 0);
  B.SetSize(W, H);
}

inline bool SamePixels(const qel::TBitmap& A, const qel::TBitmap& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return false;
  for (int y = 0; y < A.Height(); ++y)
    for (int x = 0; x < A.Width(); ++x)
      if (A.ScanLine(y)[x] != B.ScanLine(y)[x]) return false;
  return true;
}

// A picture with many colours: every pixel differs from its neighbours.
inline void Colourful(qel::TBitmap& B, int W, int H) {
  B.SetSize(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      B.ScanLine(y)[x] = qel::RGB(static_cast<uint8_t>(x * 37 + y * 11), static_cast<uint8_t>(x * 5 + y * 71),
                                  static_cast<uint8_t>((x ^ y) * 13));
}

// The file a graphic writes, and a graphic read from file bytes, through memory streams.
inline std::string Saved(const qel::TGraphic& G) {
  qel::TStringStream s;
  G.SaveToStream(&s);
  return s.DataString();
}

inline void Load(qel::TGraphic& G, const std::string& Bytes) {
  qel::TStringStream s(Bytes);
  G.LoadFromStream(&s);
}

// --- hand-made files -----------------------------------------------------------------------

inline void PutLE(std::string& S, uint64_t V, int Bytes) {
  for (int i = 0; i < Bytes; ++i) S += static_cast<char>((V >> (8 * i)) & 0xFF);
}
inline void PutBE(std::string& S, uint64_t V, int Bytes) {
  for (int i = Bytes - 1; i >= 0; --i) S += static_cast<char>((V >> (8 * i)) & 0xFF);
}

inline uint32_t Crc32(const std::string& S) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char ch : S) {
    c ^= ch;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

inline std::string PngChunk(const std::string& Type, const std::string& Data) {
  std::string s;
  PutBE(s, Data.size(), 4);
  const std::string body = Type + Data;
  s += body;
  PutBE(s, Crc32(body), 4);
  return s;
}

// A zlib stream of stored (uncompressed) deflate blocks.
inline std::string ZlibStored(const std::string& Raw) {
  std::string s = "\x78\x01";
  size_t pos = 0;
  do {
    const size_t n = std::min<size_t>(65535, Raw.size() - pos);
    s += static_cast<char>(pos + n == Raw.size() ? 1 : 0);
    PutLE(s, n, 2);
    PutLE(s, ~n & 0xFFFF, 2);
    s += Raw.substr(pos, n);
    pos += n;
  } while (pos < Raw.size());
  uint32_t a = 1, b = 0;
  for (unsigned char ch : Raw) {
    a = (a + ch) % 65521;
    b = (b + a) % 65521;
  }
  PutBE(s, (b << 16) | a, 4);
  return s;
}

// A PNG file: IHDR, the Extra chunks (PLTE, tRNS ...), the image data Raw (filtered rows,
// filter bytes included) and IEND.
inline std::string MakePng(uint32_t W, uint32_t H, int Depth, int ColorType, int Interlace, const std::string& Raw,
                           const std::string& Extra = std::string()) {
  std::string ihdr;
  PutBE(ihdr, W, 4);
  PutBE(ihdr, H, 4);
  ihdr += static_cast<char>(Depth);
  ihdr += static_cast<char>(ColorType);
  ihdr += '\0';
  ihdr += '\0';
  ihdr += static_cast<char>(Interlace);
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + Extra + PngChunk("IDAT", ZlibStored(Raw)) +
         PngChunk("IEND", "");
}

}  // namespace qeltest
