// Bit routines on bytes, words and 32-bit integers.
#pragma once

#include <bit>
#include <cstdint>

#include "qel/math/qelnumorix_export.h"

namespace qel {

// b with its eight bits in mirrored order (bit 0 becomes bit 7).
QELNUMORIX_EXPORT uint8_t BitReversal(uint8_t b);
// 1 shl i for 0 <= i <= 7, else 0.
QELNUMORIX_EXPORT uint8_t DecodeBit(int32_t i);
// 1 shl i for 0 <= i <= 31 (bit 31 gives -2147483648), else 0.
QELNUMORIX_EXPORT int32_t DecodeLong(int32_t i);
// The number of trailing zero bits of x, at most 31 (x = 0 gives 31).
QELNUMORIX_EXPORT int32_t EncodeLong(int32_t x);
// The number of set bits. Inline, so that counting over a buffer costs no call into the
// library: the processor's instruction where the host is compiled for it, else a few shifts
// and masks that the compiler can vectorise.
constexpr int32_t CountBits(uint8_t b) {
#if defined(__POPCNT__)
  return std::popcount(b);
#else
  uint32_t x = b;
  x = x - ((x >> 1) & 0x55u);
  x = (x & 0x33u) + ((x >> 2) & 0x33u);
  return static_cast<int32_t>((x + (x >> 4)) & 0x0Fu);
#endif
}
// Binary-reflected Gray code x xor (x shr 1).
QELNUMORIX_EXPORT uint16_t GrayCode(uint16_t x);
// True when x has at most one bit set (0 counts as a power of two).
QELNUMORIX_EXPORT bool CheckPowerOfTwo(uint32_t x);

}  // namespace qel
