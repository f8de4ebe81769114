#include "qel/base/Qel_dstruct/encodings.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qel/base/Qel_dstruct/internal/base64.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/simd.h"

namespace qel {

using namespace dstruct_internal;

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
  // Once the stream has come to its end it is not asked again.
  bool Fill() {
    if (FAtEnd) return false;
    const int64_t n = FStream.Read(FBuf, static_cast<int64_t>(kSize));
    FPos = 0;
    FEnd = n > 0 ? static_cast<size_t>(n) : 0;
    FAtEnd = FEnd == 0;
    return FEnd > 0;
  }

  static constexpr size_t kSize = 16384;
  TStream& FStream;
  uint8_t FBuf[kSize];  // no need to clear it
  size_t FPos = 0;
  size_t FEnd = 0;
  bool FAtEnd = false;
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

// Encodes N bytes with padding; returns the characters written.
size_t EncodeBase64Text(const uint8_t* p, size_t n, char* out) {
  const size_t whole = n / 3 * 3;
  char* o = out + Base64EncodeGroups(p, whole, out);
  if (n - whole == 1) {
    const uint32_t v = uint32_t(p[whole]) << 16;
    *o++ = kB64Alphabet[v >> 18];
    *o++ = kB64Alphabet[(v >> 12) & 63];
    *o++ = '=';
    *o++ = '=';
  } else if (n - whole == 2) {
    const uint32_t v = (uint32_t(p[whole]) << 16) | (uint32_t(p[whole + 1]) << 8);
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
  constexpr size_t kLinesPerChunk = 64;
  constexpr size_t kChunk = kLine * kLinesPerChunk;
  uint8_t chunk[kChunk];
  char plain[kChunk / 3 * 4];
  char text[62 * kLinesPerChunk];
  for (;;) {
    // A short read ends the text only at the end of the stream.
    size_t n = 0;
    for (int64_t r; n < kChunk && (r = InStream.Read(chunk + n, static_cast<int64_t>(kChunk - n))) > 0;)
      n += static_cast<size_t>(r);
    if (!LineBreaks) {
      OutStream.WriteBuffer(plain, static_cast<int64_t>(EncodeBase64Text(chunk, n, plain)));
    } else {
      // The whole chunk at once, then cut into lines: every line but the last holds 45 bytes.
      const size_t len = EncodeBase64Text(chunk, n, plain);
      size_t t = 0;
      for (size_t i = 0; i < len; i += 60) {
        const size_t k = std::min<size_t>(60, len - i);
        std::memcpy(text + t, plain + i, k);
        t += k;
        text[t++] = '\r';
        text[t++] = '\n';
      }
      OutStream.WriteBuffer(text, static_cast<int64_t>(t));
    }
    if (n < kChunk) break;
  }
}

namespace {

// Decodes the groups of Blk[From .. Len) by the rules, appending to Out[Nb ..); the new count
// of bytes, or -1.
int DecodeGroupsByRules(const uint8_t* Blk, size_t From, size_t Len, uint8_t* Out, int Nb) {
  for (size_t g = From; g < Len; g += 4) {
    const size_t m = std::min<size_t>(4, Len - g);
    int8_t v[4] = {0, 0, kB64Pad, kB64Pad};  // a short last group reads as padded
    for (size_t i = 0; i < m; ++i) v[i] = kB64Decode[Blk[g + i]];
    // A lone character cannot make a byte; "=" may stand only in the last two places.
    if (m == 1 || v[0] < 0 || v[1] < 0 || v[2] == kB64Bad || v[3] == kB64Bad) return -1;
    const uint32_t w =
        (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2] & 63) << 6) | uint32_t(v[3] & 63);
    Out[Nb++] = static_cast<uint8_t>(w >> 16);
    if (v[2] == kB64Pad) continue;
    Out[Nb++] = static_cast<uint8_t>(w >> 8);
    if (v[3] == kB64Pad) continue;
    Out[Nb++] = static_cast<uint8_t>(w);
  }
  return Nb;
}

// Decodes one block of Len (<= 88) characters into Out; returns the number of bytes, or -1
// when the block holds a character outside the alphabet, a misplaced "=" or a lone last
// character (nothing of the block counts then).
int DecodeBase64Block(const uint8_t* Blk, size_t Len, uint8_t* Out) {
  // The groups before the last (which may be padded or short) hold digits only, as a rule.
  const size_t head = Len == 0 ? 0 : (Len - 1) / 4 * 4;
  if (Base64DecodeGroups(Blk, head, Out))
    return DecodeGroupsByRules(Blk, head, Len, Out, static_cast<int>(head / 4 * 3));
  return DecodeGroupsByRules(Blk, 0, Len, Out, 0);
}

// The first CR or LF among P[0 .. N), or P + N.
const uint8_t* FindLineEnd(const uint8_t* P, size_t N) {
  if (N > 256) {  // the C library's search is faster on long runs
    const auto* cr = static_cast<const uint8_t*>(std::memchr(P, '\r', N));
    const auto* lf = static_cast<const uint8_t*>(std::memchr(P, '\n', cr != nullptr ? static_cast<size_t>(cr - P) : N));
    return lf != nullptr ? lf : cr != nullptr ? cr : P + N;
  }
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  for (; i + 16 <= N; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + i));
    const int m = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    if (m != 0) return P + i + std::countr_zero(static_cast<unsigned>(m));
  }
#endif
  for (; i < N; ++i)
    if (IsLineEnd(P[i])) return P + i;
  return P + N;
}

}  // namespace

int DecodeBase64(TStream& InStream, TStream& OutStream) {
  constexpr size_t kBlock = 88;
  constexpr size_t kMaxBlocks = 64;  // per bulk step
  TByteReader in(InStream);
  TByteWriter out(OutStream);
  uint8_t clean[kBlock * kMaxBlocks];
  size_t singleBlocks = 0;  // blocks to take one by one before the next bulk step
  int result = 0;
  for (;;) {
    const uint8_t* p;
    size_t n;
    if (singleBlocks > 0) {
      --singleBlocks;
    } else if (in.Peek(p, n) && n >= 2 * kBlock) {
      // The whole blocks that lie in the read buffer, line ends left out, decoded in one go
      // when they hold nothing but digits; a padded group or a bad character leaves them to
      // the block-by-block steps below.
      const uint8_t* src = p;
      size_t len = 0, raw = 0;
      const size_t span = std::min(n, kBlock * kMaxBlocks);
      const uint8_t* lineEnd = FindLineEnd(p, span);
      if (static_cast<size_t>(lineEnd - p) >= kBlock) {
        len = raw = static_cast<size_t>(lineEnd - p) / kBlock * kBlock;
      } else {
        // Copy the runs between line ends; raw ends behind the last character of the last
        // whole block.
        src = clean;
        size_t r = 0;
        while (r < n && len < kBlock * kMaxBlocks) {
          if (IsLineEnd(p[r])) {
            ++r;
            continue;
          }
          const size_t k =
              static_cast<size_t>(FindLineEnd(p + r, std::min(n - r, kBlock * kMaxBlocks - len)) - (p + r));
          std::memcpy(clean + len, p + r, k);
          const size_t wholeBefore = len / kBlock * kBlock;
          len += k;
          r += k;
          if (len / kBlock * kBlock > wholeBefore) raw = r - (len - len / kBlock * kBlock);
        }
        len = len / kBlock * kBlock;
      }
      if (len > 0) {
        auto* dst = reinterpret_cast<uint8_t*>(out.Space(len / 4 * 3));
        if (Base64DecodeGroups(src, len, dst)) {
          out.Commit(len / 4 * 3);
          in.Consume(raw);
          continue;
        }
        singleBlocks = len / kBlock - 1;
      }
    }
    // One block. Where it lies whole in the read buffer it is decoded there; a line end in it
    // fails the decoding (CR and LF are no digits), and then it is gathered like any other.
    if (in.Peek(p, n) && n >= kBlock) {
      const int nb = DecodeBase64Block(p, kBlock, reinterpret_cast<uint8_t*>(out.Space(kBlock / 4 * 3)));
      if (nb >= 0) {
        out.Commit(static_cast<size_t>(nb));
        in.Consume(kBlock);
        continue;
      }
    }
    uint8_t blk[kBlock];
    size_t len = 0;
    // Runs between line ends are copied whole; the block ends behind its 88th character.
    while (len < kBlock && in.Peek(p, n)) {
      size_t i = 0;
      while (i < n && len < kBlock) {
        if (IsLineEnd(p[i])) {
          ++i;
          continue;
        }
        const size_t k = static_cast<size_t>(FindLineEnd(p + i, std::min(n - i, kBlock - len)) - (p + i));
        std::memcpy(blk + len, p + i, k);
        len += k;
        i += k;
      }
      in.Consume(i);
    }
    if (len == 0) break;
    const int nb = DecodeBase64Block(blk, len, reinterpret_cast<uint8_t*>(out.Space(kBlock / 4 * 3)));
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
