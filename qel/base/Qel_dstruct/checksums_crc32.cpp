// CRC-32 over buffers: slicing by 16 everywhere, and folding with carry-less multiplication
// (PCLMULQDQ on 128-bit lanes, VPCLMULQDQ on 256- and 512-bit registers) where the processor
// has it. Every path gives the byte loop's register.
#include <array>
#include <bit>
#include <cstring>

#include "qel/base/Qel_dstruct/internal/checksums.h"
#include "qel/platform/rtl/simd.h"

namespace qel::dstruct_internal {

namespace {

using TSliceTables = std::array<std::array<uint32_t, 256>, 16>;

constexpr TSliceTables MakeSliceTables() {
  TSliceTables t{};
  t[0] = CRC32Table;
  for (size_t k = 1; k < t.size(); ++k)
    for (size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ CRC32Table[t[k - 1][i] & 0xFF];
  return t;
}

constexpr TSliceTables kSlice = MakeSliceTables();

inline uint32_t Load32LE(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

// Register in, register out: neither start value nor inversion.
uint32_t Crc32Slicing(uint32_t Crc, const uint8_t* p, size_t n) {
  const auto& t = kSlice;
  for (; n >= 16; n -= 16, p += 16) {
    const uint32_t a = Load32LE(p) ^ Crc, b = Load32LE(p + 4), c = Load32LE(p + 8), d = Load32LE(p + 12);
    Crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^  //
          t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^    //
          t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^      //
          t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
  }
  for (; n > 0; --n, ++p) Crc = CalcNextCRC32(*p, Crc);
  return Crc;
}

#if QEL_CPU_X86

// Folding constants of the reflected polynomial: the remainder of x^n modulo P(x), bit-reversed
// and shifted left by one (the form the carry-less products of reflected operands need).
// Folding a 128-bit lane forward over D bits multiplies its low half by K(D + 32) and its high
// half by K(D - 32).
constexpr uint64_t K(unsigned n) {
  uint64_t r = 1;  // x^0
  for (unsigned i = 0; i < n; ++i) {
    r <<= 1;
    if (r & (uint64_t{1} << 32)) r ^= 0x104C11DB7u;
  }
  uint64_t rev = 0;
  for (int i = 0; i < 32; ++i) rev |= ((r >> i) & 1u) << (31 - i);
  return rev << 1;
}
static_assert(K(4 * 128 + 32) == 0x154442bd4 && K(4 * 128 - 32) == 0x1c6e41596);
static_assert(K(128 + 32) == 0x1751997d0 && K(128 - 32) == 0x0ccaa009e);

QEL_TARGET_V2_WITH(",pclmul") inline __m128i Load128(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

QEL_TARGET_V3_WITH(",pclmul,vpclmulqdq") inline __m256i Load256(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The last 16 folded bytes hold a remainder with the message's CRC: finish them by table.
QEL_TARGET_V2_WITH(",pclmul") uint32_t Finish(__m128i x, const uint8_t* p, size_t n) {
  uint8_t buf[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(buf), x);
  return Crc32Slicing(Crc32Slicing(0, buf, 16), p, n);
}

QEL_TARGET_V2_WITH(",pclmul") inline __m128i Fold(__m128i x, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

// The constants of a distance, computed by the compiler.
template <unsigned D>
QEL_TARGET_V2_WITH(",pclmul")
inline __m128i Constants128() {
  constexpr uint64_t lo = K(D + 32), hi = K(D - 32);
  return _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
}

// Folds 16-byte blocks into x, then finishes the tail.
QEL_TARGET_V2_WITH(",pclmul") uint32_t FoldTail(__m128i x, const uint8_t* p, size_t n) {
  const __m128i k1 = Constants128<128>();
  for (; n >= 16; n -= 16, p += 16) x = _mm_xor_si128(Fold(x, k1), Load128(p));
  return Finish(x, p, n);
}

// Four 128-bit lanes side by side, 64 bytes a step.
QEL_TARGET_V2_WITH(",pclmul") uint32_t Crc32Pclmul(uint32_t Crc, const uint8_t* p, size_t n) {
  if (n < 64) return Crc32Slicing(Crc, p, n);
  __m128i x0 = _mm_xor_si128(Load128(p), _mm_cvtsi32_si128(static_cast<int>(Crc)));
  __m128i x1 = Load128(p + 16), x2 = Load128(p + 32), x3 = Load128(p + 48);
  p += 64;
  n -= 64;
  const __m128i k4 = Constants128<4 * 128>();
  for (; n >= 64; n -= 64, p += 64) {
    x0 = _mm_xor_si128(Fold(x0, k4), Load128(p));
    x1 = _mm_xor_si128(Fold(x1, k4), Load128(p + 16));
    x2 = _mm_xor_si128(Fold(x2, k4), Load128(p + 32));
    x3 = _mm_xor_si128(Fold(x3, k4), Load128(p + 48));
  }
  const __m128i k1 = Constants128<128>();
  __m128i x = _mm_xor_si128(Fold(x0, k1), x1);
  x = _mm_xor_si128(Fold(x, k1), x2);
  x = _mm_xor_si128(Fold(x, k1), x3);
  return FoldTail(x, p, n);
}

QEL_TARGET_V3_WITH(",pclmul,vpclmulqdq") inline __m256i Fold256(__m256i x, __m256i k) {
  return _mm256_xor_si256(_mm256_clmulepi64_epi128(x, k, 0x00), _mm256_clmulepi64_epi128(x, k, 0x11));
}

template <unsigned D>
QEL_TARGET_V3_WITH(",pclmul,vpclmulqdq")
inline __m256i Constants256() {
  return _mm256_broadcastsi128_si256(Constants128<D>());
}

// Four 256-bit registers, 128 bytes a step.
QEL_TARGET_V3_WITH(",pclmul,vpclmulqdq") uint32_t Crc32Vpclmul256(uint32_t Crc, const uint8_t* p, size_t n) {
  if (n < 256) return Crc32Pclmul(Crc, p, n);
  __m256i y0 = _mm256_xor_si256(Load256(p), _mm256_zextsi128_si256(_mm_cvtsi32_si128(static_cast<int>(Crc))));
  __m256i y1 = Load256(p + 32), y2 = Load256(p + 64), y3 = Load256(p + 96);
  p += 128;
  n -= 128;
  const __m256i k4 = Constants256<4 * 256>();
  for (; n >= 128; n -= 128, p += 128) {
    y0 = _mm256_xor_si256(Fold256(y0, k4), Load256(p));
    y1 = _mm256_xor_si256(Fold256(y1, k4), Load256(p + 32));
    y2 = _mm256_xor_si256(Fold256(y2, k4), Load256(p + 64));
    y3 = _mm256_xor_si256(Fold256(y3, k4), Load256(p + 96));
  }
  const __m256i k1 = Constants256<256>();
  __m256i y = _mm256_xor_si256(Fold256(y0, k1), y1);
  y = _mm256_xor_si256(Fold256(y, k1), y2);
  y = _mm256_xor_si256(Fold256(y, k1), y3);
  for (; n >= 32; n -= 32, p += 32) y = _mm256_xor_si256(Fold256(y, k1), Load256(p));
  const __m128i x = _mm_xor_si128(Fold(_mm256_castsi256_si128(y), Constants128<128>()), _mm256_extracti128_si256(y, 1));
  return FoldTail(x, p, n);
}

QEL_TARGET_V4_WITH(",pclmul,vpclmulqdq") inline __m512i Fold512(__m512i x, __m512i k, __m512i Data) {
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x00), _mm512_clmulepi64_epi128(x, k, 0x11), Data,
                                   0x96);  // a ^ b ^ c
}

template <unsigned D>
QEL_TARGET_V4_WITH(",pclmul,vpclmulqdq")
inline __m512i Constants512() {
  return _mm512_broadcast_i32x4(Constants128<D>());
}

// Four 512-bit registers, 256 bytes a step.
QEL_TARGET_V4_WITH(",pclmul,vpclmulqdq") uint32_t Crc32Vpclmul512(uint32_t Crc, const uint8_t* p, size_t n) {
  if (n < 512) return Crc32Pclmul(Crc, p, n);
  __m512i z0 =
      _mm512_xor_si512(_mm512_loadu_si512(p), _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(Crc))));
  __m512i z1 = _mm512_loadu_si512(p + 64), z2 = _mm512_loadu_si512(p + 128), z3 = _mm512_loadu_si512(p + 192);
  p += 256;
  n -= 256;
  const __m512i k4 = Constants512<4 * 512>();
  for (; n >= 256; n -= 256, p += 256) {
    z0 = Fold512(z0, k4, _mm512_loadu_si512(p));
    z1 = Fold512(z1, k4, _mm512_loadu_si512(p + 64));
    z2 = Fold512(z2, k4, _mm512_loadu_si512(p + 128));
    z3 = Fold512(z3, k4, _mm512_loadu_si512(p + 192));
  }
  const __m512i k1 = Constants512<512>();
  __m512i z = Fold512(z0, k1, z1);
  z = Fold512(z, k1, z2);
  z = Fold512(z, k1, z3);
  for (; n >= 64; n -= 64, p += 64) z = Fold512(z, k1, _mm512_loadu_si512(p));
  // The four lanes into one: each folded forward over its distance to the last.
  const __m128i l0 = _mm512_extracti32x4_epi32(z, 0), l1 = _mm512_extracti32x4_epi32(z, 1),
                l2 = _mm512_extracti32x4_epi32(z, 2), l3 = _mm512_extracti32x4_epi32(z, 3);
  const __m128i x = _mm_ternarylogic_epi64(Fold(l0, Constants128<3 * 128>()), Fold(l1, Constants128<2 * 128>()),
                                           _mm_xor_si128(Fold(l2, Constants128<128>()), l3), 0x96);
  return FoldTail(x, p, n);
}

#endif

using TCrc32Proc = uint32_t(uint32_t, const uint8_t*, size_t);
constexpr TCpuPath<TCrc32Proc> kCrc32Paths[] = {
#if QEL_CPU_X86
    {kCpuV4 | cfPCLMUL | cfVPCLMULQDQ, &Crc32Vpclmul512},
    {kCpuV3 | cfPCLMUL | cfVPCLMULQDQ, &Crc32Vpclmul256},
    {kCpuV2 | cfPCLMUL, &Crc32Pclmul},
#endif
    {kCpuBaseline, &Crc32Slicing},
};

}  // namespace

uint32_t Crc32Update(uint32_t Crc, const uint8_t* Data, size_t Length) {
  return SelectCpuPath(kCrc32Paths)(Crc, Data, Length);
}

}  // namespace qel::dstruct_internal
