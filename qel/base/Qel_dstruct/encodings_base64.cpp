// Bulk Base64 groups: tables everywhere, 32 characters a step with AVX2 and 64 with the
// byte permutations of AVX-512 VBMI. Every path writes the same characters and bytes.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "qel/base/Qel_dstruct/internal/base64.h"
#include "qel/platform/rtl/simd.h"

namespace qel::dstruct_internal {

namespace {

// Pairs of characters for every 12-bit value: halves the lookups of the encoder.
constexpr std::array<std::array<char, 2>, 4096> MakeB64Pairs() {
  std::array<std::array<char, 2>, 4096> t{};
  for (int i = 0; i < 4096; ++i) t[static_cast<size_t>(i)] = {kB64Alphabet[i >> 6], kB64Alphabet[i & 63]};
  return t;
}
constexpr auto kB64Pairs = MakeB64Pairs();

// The value of each character, with a high bit for anything that is not a digit.
constexpr uint32_t kNotDigit = 0x80000000u;
constexpr std::array<uint32_t, 256> MakeB64Value() {
  std::array<uint32_t, 256> t{};
  for (auto& v : t) v = kNotDigit;
  for (uint32_t i = 0; i < 64; ++i) t[static_cast<uint8_t>(kB64Alphabet[i])] = i;
  return t;
}
constexpr auto kB64Value = MakeB64Value();

size_t EncodePortable(const uint8_t* p, size_t n, char* out) {
  char* o = out;
  for (size_t i = 0; i + 3 <= n; i += 3, o += 4) {
    const uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i + 2];
    const auto& hi = kB64Pairs[v >> 12];
    const auto& lo = kB64Pairs[v & 0xFFF];
    o[0] = hi[0];
    o[1] = hi[1];
    o[2] = lo[0];
    o[3] = lo[1];
  }
  return static_cast<size_t>(o - out);
}

bool DecodePortable(const uint8_t* s, size_t n, uint8_t* o) {
  uint32_t bad = 0;
  for (size_t g = 0; g < n; g += 4, o += 3) {
    const uint32_t a = kB64Value[s[g]], b = kB64Value[s[g + 1]], c = kB64Value[s[g + 2]], d = kB64Value[s[g + 3]];
    bad |= a | b | c | d;
    const uint32_t w = (a << 18) | (b << 12) | (c << 6) | d;
    o[0] = static_cast<uint8_t>(w >> 16);
    o[1] = static_cast<uint8_t>(w >> 8);
    o[2] = static_cast<uint8_t>(w);
  }
  return (bad & kNotDigit) == 0;
}

#if QEL_CPU_X86

// Splits 24 bits (arranged b1 b0 b2 b1 in each 32-bit lane) into four 6-bit values, one per
// byte, first value lowest; then maps them to the alphabet by ranges.
QEL_TARGET_V3 inline __m256i EncodeLanes(__m256i in) {
  const __m256i t0 = _mm256_and_si256(in, _mm256_set1_epi32(0x0fc0fc00));
  const __m256i t1 = _mm256_mulhi_epu16(t0, _mm256_set1_epi32(0x04000040));
  const __m256i t2 = _mm256_and_si256(in, _mm256_set1_epi32(0x003f03f0));
  const __m256i t3 = _mm256_mullo_epi16(t2, _mm256_set1_epi32(0x01000010));
  const __m256i idx = _mm256_or_si256(t1, t3);
  // 0..25 -> 13, 26..51 -> 0, 52..61 -> 1..10, 62 -> 11, 63 -> 12: the offset to add.
  __m256i r = _mm256_subs_epu8(idx, _mm256_set1_epi8(51));
  r = _mm256_or_si256(r, _mm256_and_si256(_mm256_cmpgt_epi8(_mm256_set1_epi8(26), idx), _mm256_set1_epi8(13)));
  const __m256i offsets = _mm256_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                           '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0,
                                           'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                           '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
  return _mm256_add_epi8(_mm256_shuffle_epi8(offsets, r), idx);
}

// 24 bytes to 32 characters a step; each step reads 28 bytes.
QEL_TARGET_V3 size_t EncodeAvx2(const uint8_t* p, size_t n, char* out) {
  const __m256i spread = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10,  //
                                          1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  size_t i = 0, o = 0;
  for (; i + 28 <= n; i += 24, o += 32) {
    const __m256i in = _mm256_setr_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 12)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o), EncodeLanes(_mm256_shuffle_epi8(in, spread)));
  }
  return o + EncodePortable(p + i, n - i, out + o);
}

// Checks 32 characters by their nibbles and turns them into 6-bit values; false when one is
// not a digit of the alphabet.
QEL_TARGET_V3 inline bool DecodeValues(__m256i in, __m256i& Values) {
  const __m256i lutLo =
      _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A,
                       0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
  const __m256i lutHi =
      _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
                       0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
  const __m256i lutRoll = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                           0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i low = _mm256_set1_epi8(0x0F);
  const __m256i hiNib = _mm256_and_si256(_mm256_srli_epi32(in, 4), low);
  const __m256i loNib = _mm256_and_si256(in, low);
  const __m256i lo = _mm256_shuffle_epi8(lutLo, loNib);
  const __m256i hi = _mm256_shuffle_epi8(lutHi, hiNib);
  if (!_mm256_testz_si256(lo, hi)) return false;
  const __m256i slash = _mm256_cmpeq_epi8(in, _mm256_set1_epi8('/'));
  Values = _mm256_add_epi8(in, _mm256_shuffle_epi8(lutRoll, _mm256_add_epi8(slash, hiNib)));
  return true;
}

// 32 characters to 24 bytes a step.
QEL_TARGET_V3 bool DecodeAvx2(const uint8_t* s, size_t n, uint8_t* o) {
  const __m256i pack = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,  //
                                        2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  size_t i = 0;
  for (; i + 32 <= n; i += 32, o += 24) {
    __m256i v;
    if (!DecodeValues(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)), v)) return false;
    const __m256i ab = _mm256_maddubs_epi16(v, _mm256_set1_epi32(0x01400140));
    const __m256i abcd = _mm256_madd_epi16(ab, _mm256_set1_epi32(0x00011000));
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(abcd, pack), lanes);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(bytes));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 16), _mm256_extracti128_si256(bytes, 1));
  }
  return DecodePortable(s + i, n - i, o);
}

// Index tables of the byte permutations.
struct TVbmiTables {
  alignas(64) uint8_t Spread[64];  // input byte of each output byte before the split
  alignas(64) uint8_t Pack[64];    // merged byte of each output byte after the decoding
  alignas(64) char Alphabet[64];
  alignas(64) int8_t ValueLo[64];  // values of the characters 0..63 and 64..127 (0x80: none)
  alignas(64) int8_t ValueHi[64];
};

constexpr TVbmiTables MakeVbmiTables() {
  TVbmiTables t{};
  for (int k = 0; k < 16; ++k) {  // four output characters from input bytes 3k .. 3k + 2
    const uint8_t order[4] = {1, 0, 2, 1};
    for (int j = 0; j < 4; ++j) t.Spread[4 * k + j] = static_cast<uint8_t>(3 * k + order[j]);
  }
  for (int j = 0; j < 64; ++j) t.Pack[j] = j < 48 ? static_cast<uint8_t>(4 * (j / 3) + 2 - j % 3) : 0;
  for (int j = 0; j < 64; ++j) t.Alphabet[j] = kB64Alphabet[j];
  for (int c = 0; c < 128; ++c) {
    int8_t v = static_cast<int8_t>(0x80);
    for (int j = 0; j < 64; ++j)
      if (kB64Alphabet[j] == c) v = static_cast<int8_t>(j);
    (c < 64 ? t.ValueLo[c] : t.ValueHi[c - 64]) = v;
  }
  return t;
}
constexpr TVbmiTables kVbmi = MakeVbmiTables();

// 48 bytes to 64 characters a step; the last partial step through masks.
QEL_TARGET_V4_WITH(",avx512vbmi") size_t EncodeVbmi(const uint8_t* p, size_t n, char* out) {
  const __m512i spread = _mm512_load_si512(kVbmi.Spread);
  const __m512i alphabet = _mm512_load_si512(kVbmi.Alphabet);
  const __m512i shifts = _mm512_set1_epi64(0x3036242a1016040a);
  const size_t groups = n / 3;
  size_t i = 0, o = 0;
  for (size_t g = 0; g < groups; g += 16, i += 48, o += 64) {
    const size_t k = std::min<size_t>(16, groups - g);  // whole groups in this step
    const __mmask64 inMask = _cvtu64_mask64(~uint64_t{0} >> (64 - 3 * k));
    const __mmask64 outMask = _cvtu64_mask64(k == 16 ? ~uint64_t{0} : ~uint64_t{0} >> (64 - 4 * k));
    const __m512i in = _mm512_permutexvar_epi8(spread, _mm512_maskz_loadu_epi8(inMask, p + i));
    const __m512i idx = _mm512_multishift_epi64_epi8(shifts, in);
    _mm512_mask_storeu_epi8(out + o, outMask, _mm512_permutexvar_epi8(idx, alphabet));
  }
  return groups * 4;
}

// 64 characters to 48 bytes a step.
QEL_TARGET_V4_WITH(",avx512vbmi") bool DecodeVbmi(const uint8_t* s, size_t n, uint8_t* o) {
  const __m512i lo = _mm512_load_si512(kVbmi.ValueLo);
  const __m512i hi = _mm512_load_si512(kVbmi.ValueHi);
  const __m512i pack = _mm512_load_si512(kVbmi.Pack);
  size_t i = 0;
  for (; i < n; i += 64, o += 48) {
    const size_t k = std::min<size_t>(64, n - i);  // a multiple of 4
    const __mmask64 inMask = _cvtu64_mask64(k == 64 ? ~uint64_t{0} : ~uint64_t{0} >> (64 - k));
    const __mmask64 outMask = _cvtu64_mask64(~uint64_t{0} >> (64 - k / 4 * 3));
    const __m512i in = _mm512_maskz_loadu_epi8(inMask, s + i);
    const __m512i v = _mm512_permutex2var_epi8(lo, in, hi);
    // Characters from 128 up, and those without a value, have their high bit set.
    if ((_cvtmask64_u64(_mm512_movepi8_mask(_mm512_or_si512(v, in))) & _cvtmask64_u64(inMask)) != 0) return false;
    const __m512i ab = _mm512_maddubs_epi16(v, _mm512_set1_epi32(0x01400140));
    const __m512i abcd = _mm512_madd_epi16(ab, _mm512_set1_epi32(0x00011000));
    _mm512_mask_storeu_epi8(o, outMask, _mm512_permutexvar_epi8(pack, abcd));
  }
  return true;
}

#endif

constexpr TCpuPath<size_t(const uint8_t*, size_t, char*)> kEncodePaths[] = {
#if QEL_CPU_X86
    {kCpuV4 | cfAVX512VBMI, &EncodeVbmi},
    {kCpuV3, &EncodeAvx2},
#endif
    {kCpuBaseline, &EncodePortable},
};

constexpr TCpuPath<bool(const uint8_t*, size_t, uint8_t*)> kDecodePaths[] = {
#if QEL_CPU_X86
    {kCpuV4 | cfAVX512VBMI, &DecodeVbmi},
    {kCpuV3, &DecodeAvx2},
#endif
    {kCpuBaseline, &DecodePortable},
};

}  // namespace

size_t Base64EncodeGroups(const uint8_t* Src, size_t N, char* Dest) {
  return SelectCpuPath(kEncodePaths)(Src, N, Dest);
}

bool Base64DecodeGroups(const uint8_t* Src, size_t N, uint8_t* Dest) {
  return SelectCpuPath(kDecodePaths)(Src, N, Dest);
}

}  // namespace qel::dstruct_internal
