#include "qel/base/Qel_dstruct/encodings.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qel/platform/rtl/exceptions.h"

namespace qel {

namespace {

// Reads a stream through a buffer. GiveBack moves the stream back over what was read ahead but
// not consumed, so a decoder that stops early leaves the stream behind its last character.
class TByteReader {
 public:
  explicit TByteReader(TStream& S) : FStream(S) {}
  bool Next(uint8_t& B) {
    if (FPos == FEnd && !Fill()) return false;
    B = FBuf[FPos++];
    return true;
  }
  // The buffered bytes not yet consumed (refilled when none are left); false at the end.
  bool Peek(const uint8_t*& P, size_t& N) {
    if (FPos == FEnd && !Fill()) return false;
    P = FBuf + FPos;
    N = FEnd - FPos;
    return true;
  }
  void Consume(size_t N) { FPos += N; }
  // Up to Count bytes; fewer only at the end of the stream.
  size_t Read(uint8_t* Dest, size_t Count) {
    size_t done = 0;
    while (done < Count) {
      if (FPos == FEnd && !Fill()) break;
      const size_t k = std::min(Count - done, FEnd - FPos);
      std::memcpy(Dest + done, FBuf + FPos, k);
      FPos += k;
      done += k;
    }
    return done;
  }
  void GiveBack() {
    if (FPos < FEnd) FStream.Seek(-static_cast<int64_t>(FEnd - FPos), soCurrent);
    FPos = FEnd = 0;
  }

 private:
  bool Fill() {
    const int64_t n = FStream.Read(FBuf, static_cast<int64_t>(kSize));
    FPos = 0;
    FEnd = n > 0 ? static_cast<size_t>(n) : 0;
    return FEnd > 0;
  }

  static constexpr size_t kSize = 16384;
  TStream& FStream;
  uint8_t FBuf[kSize];  // no need to clear it
  size_t FPos = 0;
  size_t FEnd = 0;
};

// Collects output and writes it in large pieces.
class TByteWriter {
 public:
  explicit TByteWriter(TStream& S) : FStream(S) {}
  // Room for N <= 16384 bytes at the end of the buffer; Commit tells how many were used.
  char* Space(size_t N) {
    if (kSize - FLen < N) Flush();
    return FBuf + FLen;
  }
  void Commit(size_t N) { FLen += N; }
  void Put(char C) {
    if (FLen == kSize) Flush();
    FBuf[FLen++] = C;
  }
  void Put(const char* P, size_t N) {
    while (N > 0) {
      if (FLen == kSize) Flush();
      const size_t k = std::min(N, kSize - FLen);
      std::memcpy(FBuf + FLen, P, k);
      FLen += k;
      P += k;
      N -= k;
    }
  }
  void Flush() {
    FStream.WriteBuffer(FBuf, static_cast<int64_t>(FLen));
    FLen = 0;
  }

 private:
  static constexpr size_t kSize = 16384;
  TStream& FStream;
  char FBuf[kSize];
  size_t FLen = 0;
};

bool IsLineEnd(uint8_t C) { return C == 13 || C == 10; }

// ---------------------------------------------------------------------------------------------
// Base64 tables

constexpr char kB64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kB64Pad = -2;
constexpr int8_t kB64Bad = -1;

constexpr std::array<int8_t, 256> MakeB64Decode() {
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = kB64Bad;
  for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kB64Alphabet[i])] = static_cast<int8_t>(i);
  t['='] = kB64Pad;
  return t;
}
constexpr std::array<int8_t, 256> kB64Decode = MakeB64Decode();

// The same as 32-bit values, with a high bit for anything that is not a digit ("=" included).
constexpr uint32_t kB64NotDigit = 0x80000000u;
constexpr std::array<uint32_t, 256> MakeB64Value() {
  std::array<uint32_t, 256> t{};
  for (size_t i = 0; i < 256; ++i) t[i] = kB64Decode[i] >= 0 ? static_cast<uint32_t>(kB64Decode[i]) : kB64NotDigit;
  return t;
}
constexpr std::array<uint32_t, 256> kB64Value = MakeB64Value();

// Pairs of characters for every 12-bit value: halves the lookups of the encoder.
constexpr std::array<std::array<char, 2>, 4096> MakeB64Pairs() {
  std::array<std::array<char, 2>, 4096> t{};
  for (int i = 0; i < 4096; ++i) t[static_cast<size_t>(i)] = {kB64Alphabet[i >> 6], kB64Alphabet[i & 63]};
  return t;
}
constexpr auto kB64Pairs = MakeB64Pairs();

// Encodes N bytes (a line's worth or less) with padding; returns the characters written.
size_t EncodeBase64Line(const uint8_t* p, size_t n, char* out) {
  char* o = out;
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    const uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i + 2];
    const auto& hi = kB64Pairs[v >> 12];
    const auto& lo = kB64Pairs[v & 0xFFF];
    o[0] = hi[0];
    o[1] = hi[1];
    o[2] = lo[0];
    o[3] = lo[1];
    o += 4;
  }
  if (n - i == 1) {
    const uint32_t v = uint32_t(p[i]) << 16;
    *o++ = kB64Alphabet[v >> 18];
    *o++ = kB64Alphabet[(v >> 12) & 63];
    *o++ = '=';
    *o++ = '=';
  } else if (n - i == 2) {
    const uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8);
    *o++ = kB64Alphabet[v >> 18];
    *o++ = kB64Alphabet[(v >> 12) & 63];
    *o++ = kB64Alphabet[(v >> 6) & 63];
    *o++ = '=';
  }
  return static_cast<size_t>(o - out);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ASCII85

void EncodeASCII85(TStream& InStream, TStream& OutStream, bool LineBreaks) {
  TByteReader in(InStream);
  TByteWriter out(OutStream);
  int groups = 0;
  for (;;) {
    uint8_t b[4];
    const size_t n = in.Read(b, 4);
    if (n == 0) break;
    if (n == 4 && (b[0] | b[1] | b[2] | b[3]) == 0) {
      out.Put('z');
      continue;
    }
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v = (v << 8) | b[i];
    // All five digits, of which the last n + 1 are written (n < 4 only for the final group).
    char d[5];
    for (size_t i = 0; i < 5; ++i) {
      d[4 - i] = static_cast<char>(v % 85 + 33);
      v /= 85;
    }
    out.Put(d + (4 - n), n + 1);
    if (++groups > 11) {
      groups = 0;
      if (LineBreaks) out.Put("\r\n", 2);
    }
    if (n < 4) break;
  }
  out.Put("~>", 2);
  out.Flush();
}

int DecodeASCII85(TStream& InStream, TStream& OutStream) {
  TByteReader in(InStream);
  TByteWriter out(OutStream);
  int result = 0;
  for (bool last = false; !last;) {
    uint8_t c;
    do {
      if (!in.Next(c)) {
        last = true;
        break;
      }
    } while (IsLineEnd(c));
    if (last) break;
    if (c == 'z') {
      out.Put("\0\0\0\0", 4);
      continue;
    }
    // The group ends at the fifth digit, at the end of the input or in front of a "~", which
    // ends the text; what follows the "~" is left unread.
    uint8_t g[5];
    size_t k = 0;
    for (;;) {
      if (c == '~') {
        last = true;
        break;
      }
      if (!IsLineEnd(c)) g[k++] = c;
      if (k == 5) break;
      if (!in.Next(c)) {
        last = true;
        break;
      }
    }
    int64_t v = 0;
    for (size_t i = 0; i < k; ++i) {
      if (g[i] < '!' || g[i] > 'u') result = g[i] == 'z' ? -2 : -1;
      v = v * 85 + (int64_t(g[i]) - 33);
      if (v < 0 || v > 0xFFFFFFFF) {
        out.Flush();
        in.GiveBack();
        throw EIntOverflow("Integer overflow");
      }
    }
    const size_t nbytes = k == 5 ? 4 : k >= 2 ? k - 1 : 0;
    char bytes[4];
    for (size_t i = 0; i < nbytes; ++i) bytes[i] = static_cast<char>(v >> (8 * (nbytes - 1 - i)));
    out.Put(bytes, nbytes);
  }
  in.GiveBack();
  out.Flush();
  return result;
}

// ---------------------------------------------------------------------------------------------
// Base64

void EncodeBase64(TStream& InStream, TStream& OutStream, bool LineBreaks) {
  constexpr size_t kLine = 45;  // bytes per line of 60 characters
  constexpr size_t kLinesPerChunk = 256;
  constexpr size_t kChunk = kLine * kLinesPerChunk;
  uint8_t chunk[kChunk];
  char text[62 * kLinesPerChunk];
  for (;;) {
    // A short read ends the text only at the end of the stream.
    size_t n = 0;
    for (int64_t r; n < kChunk && (r = InStream.Read(chunk + n, static_cast<int64_t>(kChunk - n))) > 0;)
      n += static_cast<size_t>(r);
    size_t t = 0;
    for (size_t i = 0; i < n; i += kLine) {
      t += EncodeBase64Line(chunk + i, std::min(kLine, n - i), text + t);
      if (LineBreaks) {
        text[t++] = '\r';
        text[t++] = '\n';
      }
    }
    OutStream.WriteBuffer(text, static_cast<int64_t>(t));
    if (n < kChunk) break;
  }
}

namespace {

// Decodes one block of Len (<= 88) characters into Out, which has room for one byte more than
// the block can give; returns the number of bytes, or -1 when the
// block holds a character outside the alphabet, a misplaced "=" or a lone last character.
int DecodeBase64Block(const uint8_t* Blk, size_t Len, char* Out) {
  // Full groups without padding, the bulk of any text, go without branches.
  if (Len % 4 == 0) {
    uint32_t bad = 0;
    char* o = Out;
    for (size_t g = 0; g < Len; g += 4) {
      const uint32_t a = kB64Value[Blk[g]], b = kB64Value[Blk[g + 1]], c = kB64Value[Blk[g + 2]],
                     d = kB64Value[Blk[g + 3]];
      bad |= a | b | c | d;
      const uint32_t w = (a << 18) | (b << 12) | (c << 6) | d;
      // One 4-byte store; its fourth byte is overwritten by the next group (Out has room).
      const uint32_t be = std::endian::native == std::endian::little ? __builtin_bswap32(w << 8) : w << 8;
      std::memcpy(o, &be, 4);
      o += 3;
    }
    if ((bad & kB64NotDigit) == 0) return static_cast<int>(o - Out);
  }
  int nb = 0;
  for (size_t g = 0; g < Len; g += 4) {
    const size_t m = std::min<size_t>(4, Len - g);
    int8_t v[4] = {0, 0, kB64Pad, kB64Pad};  // a short last group reads as padded
    for (size_t i = 0; i < m; ++i) v[i] = kB64Decode[Blk[g + i]];
    // A lone character cannot make a byte; "=" may stand only in the last two places.
    if (m == 1 || v[0] < 0 || v[1] < 0 || v[2] == kB64Bad || v[3] == kB64Bad) return -1;
    const uint32_t w =
        (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2] & 63) << 6) | uint32_t(v[3] & 63);
    Out[nb++] = static_cast<char>(w >> 16);
    if (v[2] == kB64Pad) continue;
    Out[nb++] = static_cast<char>(w >> 8);
    if (v[3] == kB64Pad) continue;
    Out[nb++] = static_cast<char>(w);
  }
  return nb;
}

}  // namespace

int DecodeBase64(TStream& InStream, TStream& OutStream) {
  constexpr size_t kBlock = 88;
  TByteReader in(InStream);
  TByteWriter out(OutStream);
  int result = 0;
  for (;;) {
    uint8_t blk[kBlock];
    const uint8_t* src = blk;
    size_t len = 0;
    const uint8_t* p;
    size_t n;
    if (in.Peek(p, n) && n >= kBlock) {
      // Most blocks lie in the read buffer without line ends: decode them where they are.
      if (std::memchr(p, '\n', kBlock) == nullptr && std::memchr(p, '\r', kBlock) == nullptr) {
        src = p;
        len = kBlock;
        in.Consume(kBlock);
      }
    }
    while (len < kBlock && in.Peek(p, n)) {
      size_t i = 0;
      for (; i < n && len < kBlock; ++i) {
        blk[len] = p[i];
        len += !IsLineEnd(p[i]);
      }
      in.Consume(i);
    }
    if (len == 0) break;
    const int nb = DecodeBase64Block(src, len, out.Space(kBlock / 4 * 3 + 1));
    if (nb < 0) {
      result = -1;
      break;
    }
    out.Commit(static_cast<size_t>(nb));
    if (len < kBlock) break;
  }
  in.GiveBack();
  out.Flush();
  return result;
}

}  // namespace qel
