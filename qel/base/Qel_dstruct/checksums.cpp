/*
 * Computes CRC-16, CRC-32 and SHA-1 over buffers, strings, streams and files. The CRC functions
 * run a register from a start value over the clamped bytes, and CRC-32 inverts it at the end. The
 * SHA-1 entry points feed a local context through Update and end with Final, which pads, writes
 * out the digest and clears the context. Whole 64-byte blocks go to a block function selected by
 * processor features; both candidates update the same five chaining words, so they are
 * interchangeable.
 */
#include "qel/base/Qel_dstruct/checksums.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "qel/base/Qel_dstruct/internal/checksums.h"
#include "qel/base/Qel_qelbase/scanners.h"
#include "qel/platform/rtl/fileopen.h"
#include "qel/platform/rtl/simd.h"

namespace qel {

namespace dstruct_internal {

// ---------------------------------------------------------------------------------------------
// SHA-1 block functions

void Sha1CompressPortable(uint32_t* H, const uint8_t* p, size_t Blocks) {
  // Sixteen words used as a ring stand in for the full 80-word schedule, because a new word
  // depends on nothing older than 16 places back.
  uint32_t w[16];
  for (; Blocks > 0; --Blocks, p += 64) {
    for (int i = 0; i < 16; ++i) {
      uint32_t v;
      std::memcpy(&v, p + 4 * i, 4);
      if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
      w[i] = v;
    }
    uint32_t a = H[0], b = H[1], c = H[2], d = H[3], e = H[4];
    auto step = [&](uint32_t f, uint32_t k, uint32_t wi) {
      const uint32_t t = std::rotl(a, 5) + f + e + k + wi;
      e = d;
      d = c;
      c = std::rotl(b, 30);
      b = a;
      a = t;
    };
    auto next = [&](int i) {
      // Modulo 16, i + 13, i + 8 and i + 2 are the words 3, 8 and 14 places back, and slot i still
      // holds the one 16 back. For i = 16 these are slots 13, 8, 2 and 0, and slot 0 is then
      // overwritten, so the calls must come in ascending order.
      const uint32_t v = std::rotl(w[(i + 13) & 15] ^ w[(i + 8) & 15] ^ w[(i + 2) & 15] ^ w[i & 15], 1);
      w[i & 15] = v;
      return v;
    };
    for (int i = 0; i < 16; ++i) step((b & c) | (~b & d), 0x5A827999u, w[i]);
    for (int i = 16; i < 20; ++i) step((b & c) | (~b & d), 0x5A827999u, next(i));
    for (int i = 20; i < 40; ++i) step(b ^ c ^ d, 0x6ED9EBA1u, next(i));
    for (int i = 40; i < 60; ++i) step((b & c) | (b & d) | (c & d), 0x8F1BBCDCu, next(i));
    for (int i = 60; i < 80; ++i) step(b ^ c ^ d, 0xCA62C1D6u, next(i));
    H[0] += a;
    H[1] += b;
    H[2] += c;
    H[3] += d;
    H[4] += e;
  }
}

#if QEL_CPU_X86
namespace {

// The processor's SHA extensions: four rounds per instruction, about four times faster.
// A, B, C, D lie in one register (A in the highest lane); E rides in the highest lane of the
// message word it is added to.
template <int F>
QEL_TARGET_V2_WITH(",sha")
inline void Sha1Rounds(__m128i& Abcd, __m128i& Prev, __m128i Ew) {
  // The state before the four rounds is kept because its A, rotated left by 30, is the E of the
  // next group.
  Prev = Abcd;
  Abcd = _mm_sha1rnds4_epu32(Abcd, Ew, F);
}

QEL_TARGET_V2_WITH(",sha") void Sha1CompressShaNi(uint32_t* H, const uint8_t* p, size_t Blocks) {
  // Reverses all 16 bytes, which turns the big-endian words into native ones and puts the earliest
  // word into the highest lane, where the round instruction expects it.
  const __m128i swap = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(H)), 0x1B);
  __m128i e = _mm_set_epi32(static_cast<int>(H[4]), 0, 0, 0);
  for (; Blocks > 0; --Blocks, p += 64) {
    const __m128i abcdSave = abcd, eSave = e;
    __m128i m[4];
    __m128i prev = abcd;
#pragma GCC unroll 20  // constant lanes and round functions keep everything in registers
    for (int g = 0; g < 20; ++g) {
      __m128i& msg = m[g & 3];
      if (g < 4) {
        msg = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * g)), swap);
      } else {
        // W[t] from W[t-16 .. t-13], W[t-12 .. t-9], W[t-8 .. t-5] and W[t-4 .. t-1].
        msg =
            _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(msg, m[(g + 1) & 3]), m[(g + 2) & 3]), m[(g + 3) & 3]);
      }
      // Only the first group has E at hand as a plain value and adds it directly. Later groups
      // derive it from the A in prev.
      const __m128i ew = g == 0 ? _mm_add_epi32(e, msg) : _mm_sha1nexte_epu32(prev, msg);
      switch (g / 5) {
        case 0: Sha1Rounds<0>(abcd, prev, ew); break;
        case 1: Sha1Rounds<1>(abcd, prev, ew); break;
        case 2: Sha1Rounds<2>(abcd, prev, ew); break;
        default: Sha1Rounds<3>(abcd, prev, ew); break;
      }
    }
    // prev holds the state before rounds 76 to 79, so its rotated A is the final E. The zero
    // message makes the instruction yield just that value, to which the block's starting E is
    // added.
    e = _mm_add_epi32(_mm_sha1nexte_epu32(prev, _mm_setzero_si128()), eSave);
    abcd = _mm_add_epi32(abcd, abcdSave);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(H), _mm_shuffle_epi32(abcd, 0x1B));
  H[4] = static_cast<uint32_t>(_mm_extract_epi32(e, 3));
}

}  // namespace

#endif

namespace {
constexpr TCpuPath<void(uint32_t*, const uint8_t*, size_t)> kSha1Paths[] = {
#if QEL_CPU_X86
    {kCpuV2 | cfSHA, &Sha1CompressShaNi},
#endif
    {kCpuBaseline, &Sha1CompressPortable},
};
}  // namespace

void Sha1Compress(uint32_t* H, const uint8_t* p, size_t Blocks) { SelectCpuPath(kSha1Paths)(H, p, Blocks); }

namespace {

// ---------------------------------------------------------------------------------------------
// SHA-1 engine: whole bytes, big-endian words, 64-byte blocks.

class TSha1 {
 public:
  TSha1() = default;
  TSha1(const TSha1&) = delete;
  TSha1& operator=(const TSha1&) = delete;
  ~TSha1() { Wipe(); }

  void Update(const uint8_t* p, size_t n) {
    // Counted before n is reduced below; the padding needs the message length in bits, modulo
    // 2^64.
    FBitLength += static_cast<uint64_t>(n) * 8;
    if (FWaiting > 0) {
      // Tops up a partly filled block first. With 60 bytes waiting and n = 10, four bytes complete
      // the block and the other six end up at the start of FBlock.
      const size_t k = std::min(n, sizeof FBlock - FWaiting);
      std::memcpy(FBlock + FWaiting, p, k);
      FWaiting += k;
      p += k;
      n -= k;
      // Must return here while the block is still short: n is 0 by now, and the last line would
      // reset FWaiting and lose the waiting bytes.
      if (FWaiting < sizeof FBlock) return;
      Compress(FBlock, 1);
      FWaiting = 0;
    }
    if (n >= 64) {
      Compress(p, n / 64);
      p += n / 64 * 64;
      n %= 64;
    }
    if (n > 0) std::memcpy(FBlock, p, n);
    FWaiting = n;
  }

  TSHACode Final() {
    // Saved first, since the Update call with the padding adds to FBitLength too.
    const uint64_t bits = FBitLength;
    uint8_t pad[72] = {0x80};
    // Brings the data to 56 bytes modulo 64, leaving room for the 8 length bytes. 3 waiting bytes
    // give 53 (3 + 53 + 8 = 64); 60 give 60 (60 + 60 + 8 = 128). The longest case, 56 waiting,
    // needs 64 + 8 bytes and just fills pad.
    const size_t padLen = (FWaiting < 56 ? 56 : 120) - FWaiting;
    for (int i = 0; i < 8; ++i) pad[padLen + static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    Update(pad, padLen + 8);
    TSHACode d{};
    for (size_t i = 0; i < 20; ++i) d[i] = static_cast<uint8_t>(FH[i / 4] >> (24 - 8 * (i % 4)));
    // Clears the chaining words as well, so the object cannot start another digest afterwards.
    Wipe();
    return d;
  }

 private:
  void Compress(const uint8_t* p, size_t Blocks) { Sha1Compress(FH, p, Blocks); }

  // The context may hold key material of the caller: clear it in a way the compiler keeps.
  void Wipe() {
    volatile uint8_t* v = reinterpret_cast<volatile uint8_t*>(FBlock);
    for (size_t i = 0; i < sizeof FBlock; ++i) v[i] = 0;
    volatile uint32_t* h = FH;
    for (int i = 0; i < 5; ++i) h[i] = 0;
    FBitLength = 0;
    FWaiting = 0;
  }

  uint64_t FBitLength = 0;
  size_t FWaiting = 0;
  uint32_t FH[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  uint8_t FBlock[64] = {};
};

}  // namespace

TSHACode Sha1OfMemory(const uint8_t* Data, size_t Length) {
  TSha1 s;
  s.Update(Data, Length);
  return s.Final();
}

}  // namespace dstruct_internal

using namespace dstruct_internal;

namespace {
// The count of bytes to read from Buffer: never beyond its end.
size_t ClampCount(const TBytes& Buffer, int NumBytes) {
  // The sign is tested before the cast, which would turn a negative count into a huge one.
  return NumBytes <= 0 ? 0 : std::min(Buffer.size(), static_cast<size_t>(NumBytes));
}
}  // namespace

uint16_t CRC16ofBuffer(const TBytes& Buffer, int NumBytes, TCRC16Mode Mode) {
  uint16_t crc = Mode == crcCCITT ? 0xFFFF : 0;
  const size_t n = ClampCount(Buffer, NumBytes);
  for (size_t i = 0; i < n; ++i) crc = CalcNextCRC16(Buffer[i], crc);
  return crc;
}

uint32_t CRC32ofBuffer(const TBytes& Buffer, int NumBytes) {
  return ~Crc32Update(0xFFFFFFFFu, Buffer.data(), ClampCount(Buffer, NumBytes));
}

uint32_t CalcCRC32ofFile(const std::string& FileName) {
  const int fd = OpenRegularFileToRead(FileName);
  if (fd < 0) return 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(::fdopen(fd, "rb"), &std::fclose);
  // Once fdopen succeeds, fclose also closes the descriptor; only on failure must it be closed by
  // hand.
  if (!f) {
    ::close(fd);
    return 0;
  }
  std::vector<uint8_t> buf(65536);
  uint32_t crc = 0xFFFFFFFFu;
  for (;;) {
    const size_t n = std::fread(buf.data(), 1, buf.size(), f.get());
    crc = Crc32Update(crc, buf.data(), n);
    // A short count means end of file or an error, which ferror tells apart after the loop.
    if (n < buf.size()) break;
  }
  if (std::ferror(f.get())) return 0;
  return ~crc;
}

TSHACode SHA1FromString(std::u16string_view S) {
  TSha1 s;
  uint8_t buf[512];
  while (!S.empty()) {
    const size_t k = std::min(S.size(), sizeof buf / 2);
    for (size_t i = 0; i < k; ++i) {
      // Splitting by value rather than copying memory gives little-endian bytes on any host.
      buf[2 * i] = static_cast<uint8_t>(S[i] & 0xFF);
      buf[2 * i + 1] = static_cast<uint8_t>(S[i] >> 8);
    }
    s.Update(buf, 2 * k);
    S.remove_prefix(k);
  }
  return s.Final();
}

TSHACode SHA1FromString(std::string_view S) {
  return Sha1OfMemory(reinterpret_cast<const uint8_t*>(S.data()), S.size());
}

TSHACode SHA1FromStringOLd(std::u16string_view S) {
  // Byte j of the little-endian form is the low (even j) or high (odd j) byte of unit j / 2.
  std::vector<uint8_t> bytes(S.size());
  // The index j / 2 stays inside S because j is below its length. For "AB" the hashed bytes are
  // 0x41 and 0x00, both from the first unit.
  for (size_t j = 0; j < bytes.size(); ++j) {
    const char16_t u = S[j / 2];
    bytes[j] = static_cast<uint8_t>(j % 2 == 0 ? u & 0xFF : u >> 8);
  }
  return Sha1OfMemory(bytes.data(), bytes.size());
}

TSHACode SHA1FromStream(TStream& Stream) {
  TSha1 s;
  std::vector<uint8_t> buf(65536);
  for (;;) {
    const int64_t n = Stream.Read(buf.data(), static_cast<int64_t>(buf.size()));
    // A read shorter than the buffer does not end the loop; only a count of zero or less does.
    if (n <= 0) break;
    s.Update(buf.data(), static_cast<size_t>(n));
  }
  return s.Final();
}

TSHACode SHA1FromFile(const std::string& FileName) {
  TFileStream f(FileName, fmOpenRead);
  return SHA1FromStream(f);
}

std::string SHA1DigestToHex(const TSHACode& Digest) {
  std::string r;
  r.reserve(40);
  for (uint8_t b : Digest) r += FormatHexDigits(b, 2);
  return r;
}

}  // namespace qel
