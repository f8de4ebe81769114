#include "qel/base/Qel_dstruct/bitfield.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "qel/base/Qel_dstruct/internal/sha1.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/random.h"

namespace qel {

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

int64_t PopCount(const uint8_t* p, size_t n) {
  int64_t c = 0;
  for (; n >= 8; n -= 8, p += 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    c += std::popcount(w);
  }
  for (; n > 0; --n, ++p) c += std::popcount(*p);
  return c;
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
  const size_t last = static_cast<size_t>(FSize / 8);
  const int64_t c =
      PopCount(FBits.data(), last) + std::popcount(static_cast<uint8_t>(FBits[last] & LowMask(FSize % 8)));
  return Wrap32(c);  // only a field of 2^31 set bits does not fit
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
  const int64_t trues =
      PopCount(FBits.data(), last) + std::popcount(static_cast<uint8_t>(FBits[last] & LowMask(FSize % 8)));
  const int64_t count = PreCondition ? trues : int64_t{FSize} + 1 - trues;
  if (count < 1) return -1;
  int64_t r = RandomBelow(count);
  for (size_t i = 0; i <= last; ++i) {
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
  SetSize(Source->FSize);
  FBits = Source->FBits;
}

void TBitFld::Assign(const TPersistent* Source) {
  if (const auto* src = dynamic_cast<const TBitFld*>(Source)) {
    if (src == this) return;
    FBits = src->FBits;
    FSize = src->FSize;
    return;
  }
  TPersistent::Assign(Source);
}

void TBitFld::AssignTo(TPersistent* Dest) const {
  if (auto* dst = dynamic_cast<TBitFld*>(Dest)) {
    dst->Assign(this);
    return;
  }
  TPersistent::AssignTo(Dest);
}

}  // namespace qel
