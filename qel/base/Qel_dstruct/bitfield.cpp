#include "qel/base/Qel_dstruct/bitfield.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "qel/base/Qel_dstruct/internal/checksums.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/random.h"
#include "qel/platform/rtl/simd.h"

namespace qel {

namespace dstruct_internal {

namespace {

int64_t PopCountPortable(const uint8_t* p, size_t n) {
  int64_t c = 0;
  for (; n >= 8; n -= 8, p += 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    c += std::popcount(w);
  }
  for (; n > 0; --n, ++p) c += std::popcount(*p);
  return c;
}

#if QEL_CPU_X86
// Four counters, so that the instruction's latency overlaps.
QEL_TARGET_V2 int64_t PopCountPopcnt(const uint8_t* p, size_t n) {
  uint64_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
  // The last bytes of a run of at least 8: the 8-byte word that ends with them, the bytes
  // before them shifted out.
  if (n >= 8 && n % 8 != 0) {
    uint64_t w;
    std::memcpy(&w, p + n - 8, 8);
    if constexpr (std::endian::native == std::endian::little)
      w >>= 8 * (8 - n % 8);
    else
      w <<= 8 * (8 - n % 8);
    c3 = static_cast<uint64_t>(_mm_popcnt_u64(w));
    n -= n % 8;
  }
  for (; n >= 32; n -= 32, p += 32) {
    uint64_t w[4];
    std::memcpy(w, p, 32);
    c0 += static_cast<uint64_t>(_mm_popcnt_u64(w[0]));
    c1 += static_cast<uint64_t>(_mm_popcnt_u64(w[1]));
    c2 += static_cast<uint64_t>(_mm_popcnt_u64(w[2]));
    c3 += static_cast<uint64_t>(_mm_popcnt_u64(w[3]));
  }
  for (; n >= 8; n -= 8, p += 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    c0 += static_cast<uint64_t>(_mm_popcnt_u64(w));
  }
  for (; n > 0; --n, ++p) c1 += static_cast<uint64_t>(_mm_popcnt_u32(*p));
  return static_cast<int64_t>(c0 + c1 + c2 + c3);
}

// Nibble counts by table lookup in the register, summed per 64-bit lane.
QEL_TARGET_V3 int64_t PopCountAvx2(const uint8_t* p, size_t n) {
  const __m256i table = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4,  //
                                         0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
  const __m256i low = _mm256_set1_epi8(0x0F);
  __m256i total = _mm256_setzero_si256();
  while (n >= 32) {
    // At most 31 steps of 8 per byte before the byte counters are widened.
    __m256i acc = _mm256_setzero_si256();
    for (int k = 0; k < 31 && n >= 32; ++k, n -= 32, p += 32) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      const __m256i lo = _mm256_shuffle_epi8(table, _mm256_and_si256(v, low));
      const __m256i hi = _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(v, 4), low));
      acc = _mm256_add_epi8(acc, _mm256_add_epi8(lo, hi));
    }
    total = _mm256_add_epi64(total, _mm256_sad_epu8(acc, _mm256_setzero_si256()));
  }
  alignas(32) uint64_t lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), total);
  return static_cast<int64_t>(lanes[0] + lanes[1] + lanes[2] + lanes[3]) + PopCountPopcnt(p, n);
}

QEL_TARGET_V4_WITH(",avx512vpopcntdq") int64_t PopCountAvx512(const uint8_t* p, size_t n) {
  if (n < 128) return PopCountPopcnt(p, n);  // short fields: no reduction across the register
  __m512i c0 = _mm512_setzero_si512(), c1 = _mm512_setzero_si512();
  for (; n >= 128; n -= 128, p += 128) {
    c0 = _mm512_add_epi64(c0, _mm512_popcnt_epi64(_mm512_loadu_si512(p)));
    c1 = _mm512_add_epi64(c1, _mm512_popcnt_epi64(_mm512_loadu_si512(p + 64)));
  }
  if (n >= 64) {
    c0 = _mm512_add_epi64(c0, _mm512_popcnt_epi64(_mm512_loadu_si512(p)));
    n -= 64;
    p += 64;
  }
  // The last bytes through a masked load, which reads nothing beyond them.
  const __m512i last = _mm512_maskz_loadu_epi8(_cvtu64_mask64(n == 0 ? 0 : ~uint64_t{0} >> (64 - n)), p);
  c1 = _mm512_add_epi64(c1, _mm512_popcnt_epi64(last));
  return static_cast<int64_t>(_mm512_reduce_add_epi64(_mm512_add_epi64(c0, c1)));
}
#endif

constexpr TCpuPath<int64_t(const uint8_t*, size_t)> kPopCountPaths[] = {
#if QEL_CPU_X86
    {kCpuV4 | cfAVX512VPOPCNTDQ, &PopCountAvx512},
    {kCpuV3, &PopCountAvx2},
    {kCpuV2, &PopCountPopcnt},
#endif
    {kCpuBaseline, &PopCountPortable},
};

}  // namespace

int64_t PopCount(const uint8_t* Data, size_t Length) { return SelectCpuPath(kPopCountPaths)(Data, Length); }

}  // namespace dstruct_internal

using namespace dstruct_internal;

namespace {

// Uniform integer in 0 .. n-1 for 0 < n <= 2^32, drawn as the platform's Random(n) draws it
// (the high half of state * n), but not limited to a 32-bit range.
int64_t RandomBelow(int64_t n) {
  const auto x = static_cast<uint64_t>(Trunc(Random() * 4294967296.0));
  return static_cast<int64_t>((x * static_cast<uint64_t>(n)) >> 32);
}

// Bits 0 .. k of a byte.
constexpr uint8_t LowMask(int k) { return static_cast<uint8_t>((2u << k) - 1u); }

// Set bits among 0 .. Size of a field's storage.
int64_t CountSet(const std::vector<uint8_t>& Bits, int Size) {
  const size_t last = static_cast<size_t>(Size / 8);
  return PopCount(Bits.data(), last) + std::popcount(static_cast<uint8_t>(Bits[last] & LowMask(Size % 8)));
}

}  // namespace

TBitFld::TBitFld(TComponent* AOwner) : TComponent(AOwner) {
  AllocOrRaise<EQELDStructError>(*this, [&] { FBits.assign(static_cast<size_t>(FSize / 8 + 2), 0); });
}

void TBitFld::SetSize(int n) {
  if (n < 0 || n == FSize) return;
  FBits.resize(static_cast<size_t>(n / 8 + 2), 0);
  FSize = n;
}

bool TBitFld::GetBit(int ix) const {
  if (ix < 0 || ix > FSize) return false;
  return (FBits[static_cast<size_t>(ix / 8)] >> (ix % 8)) & 1;
}

void TBitFld::SetBit(int ix, bool value) {
  if (ix < 0 || ix > FSize) return;
  uint8_t& b = FBits[static_cast<size_t>(ix / 8)];
  const auto m = static_cast<uint8_t>(1u << (ix % 8));
  b = value ? static_cast<uint8_t>(b | m) : static_cast<uint8_t>(b & ~m);
}

void TBitFld::ToggleBit(int ix) {
  if (ix < 0 || ix > FSize) return;
  FBits[static_cast<size_t>(ix / 8)] ^= static_cast<uint8_t>(1u << (ix % 8));
}

void TBitFld::Clear() { std::fill(FBits.begin(), FBits.end(), 0); }

void TBitFld::Invert() {
  const size_t n = static_cast<size_t>(FSize / 8) + 1;
  for (size_t i = 0; i < n; ++i) FBits[i] = static_cast<uint8_t>(~FBits[i]);
}

int TBitFld::CountTrueBits() const {
  return Wrap32(CountSet(FBits, FSize));  // only a field of 2^31 set bits does not fit
}

int TBitFld::FirstTrueBit() const {
  const size_t last = static_cast<size_t>(FSize / 8);
  size_t i = 0;
  for (; i + 8 <= last; i += 8) {
    uint64_t w;
    std::memcpy(&w, FBits.data() + i, 8);
    if (w != 0) break;
  }
  for (; i < last; ++i)
    if (FBits[i] != 0) return static_cast<int>(i * 8) + std::countr_zero(FBits[i]);
  const auto b = static_cast<uint8_t>(FBits[last] & LowMask(FSize % 8));
  return b != 0 ? static_cast<int>(last * 8) + std::countr_zero(b) : -1;
}

int TBitFld::SelectRandomBit(bool PreCondition) const {
  const size_t last = static_cast<size_t>(FSize / 8);
  // The bits equal to PreCondition, as set bits; only the valid ones of the last byte.
  auto matching = [&](size_t i) {
    auto b = static_cast<uint8_t>(PreCondition ? FBits[i] : ~FBits[i]);
    if (i == last) b &= LowMask(FSize % 8);
    return b;
  };
  const int64_t trues = CountSet(FBits, FSize);
  const int64_t count = PreCondition ? trues : int64_t{FSize} + 1 - trues;
  if (count < 1) return -1;
  int64_t r = RandomBelow(count);
  // Whole blocks that hold fewer than r + 1 matching bits are counted in one go.
  constexpr size_t kBlock = 256;
  size_t i = 0;
  for (; i + kBlock <= last; i += kBlock) {
    const int64_t ones = PopCount(FBits.data() + i, kBlock);
    const int64_t c = PreCondition ? ones : int64_t{8 * kBlock} - ones;
    if (r < c) break;
    r -= c;
  }
  for (; i <= last; ++i) {
    uint8_t m = matching(i);
    const int c = std::popcount(m);
    if (r >= c) {
      r -= c;
      continue;
    }
    for (; r > 0; --r) m &= static_cast<uint8_t>(m - 1);  // drop the lowest r matching bits
    return static_cast<int>(i * 8) + std::countr_zero(m);
  }
  return -1;  // not reached: r < count
}

void TBitFld::RandomFill(double Percent) {
  const double p = Percent > 100 ? 100 : Percent < 0 ? 0 : Percent;  // NaN rounds to 0 below
  RandomFill(static_cast<int>(Round(p / 100 * FSize)));
}

void TBitFld::RandomFill(int NBits) {
  const int64_t n = std::clamp<int64_t>(NBits, 0, int64_t{FSize} + 1);
  // Draw the smaller share: positions 0 and Size come up half as often, as Round makes them.
  const bool setting = n <= FSize / 2;
  std::fill(FBits.begin(), FBits.end(), setting ? 0 : 0xFF);
  const int64_t target = setting ? n : int64_t{FSize} + 1 - n;
  for (int64_t done = 0; done < target;) {
    const int ix = static_cast<int>(Round(Random() * FSize));
    if (GetBit(ix) != setting) {
      SetBit(ix, setting);
      ++done;
    }
  }
}

void TBitFld::MakeListOfBits(TIntArray& BitList, bool State) const {
  BitList.clear();
  const size_t last = static_cast<size_t>(FSize / 8);
  for (size_t i = 0; i <= last; ++i) {
    auto m = static_cast<uint8_t>(State ? FBits[i] : ~FBits[i]);
    if (i == last) m &= LowMask(FSize % 8);
    for (; m != 0; m &= static_cast<uint8_t>(m - 1)) BitList.push_back(static_cast<int>(i * 8) + std::countr_zero(m));
  }
}

void TBitFld::CombineWith(const TBitFld* SecondBArray, TLogicOp Operation) {
  if (SecondBArray == nullptr || SecondBArray->FSize != FSize) return;
  const size_t n = static_cast<size_t>(FSize / 8) + 1;
  for (size_t i = 0; i < n; ++i) FBits[i] = ApplyLogicOp(FBits[i], SecondBArray->FBits[i], Operation);
}

TSHACode TBitFld::Hash() const { return Sha1OfMemory(FBits.data(), static_cast<size_t>(FSize / 8) + 1); }

void TBitFld::Clone(const TBitFld* Source) {
  if (Source == nullptr || Source == this) return;
  FSize = Source->FSize;
  FBits = Source->FBits;
}

void TBitFld::Assign(const TPersistent* Source) {
  if (AssignSameClass(*this, Source, [&](const TBitFld& src) {
        FBits = src.FBits;
        FSize = src.FSize;
      }))
    return;
  TPersistent::Assign(Source);
}

void TBitFld::AssignTo(TPersistent* Dest) const {
  if (AssignToSameClass(*this, Dest)) return;
  TPersistent::AssignTo(Dest);
}

}  // namespace qel
