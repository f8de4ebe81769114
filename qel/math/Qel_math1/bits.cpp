/*
 * Mirrors, sets, counts and tests bits, with a table built at compile time for the byte reversal
 * and plain bit arithmetic for the rest.
 */
#include "qel/math/Qel_math1/bits.h"

#include <array>
#include <bit>

namespace qel {

namespace {

constexpr std::array<uint8_t, 256> kReversed = [] {
  std::array<uint8_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b) {
    unsigned r = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
      // Bit 0 maps to 0x80 and bit 7 to 0x01, so 0x06 becomes 0x60.
      if (b & (1u << bit)) r |= 0x80u >> bit;
    }
    t[b] = static_cast<uint8_t>(r);
  }
  return t;
}();

}  // namespace

uint8_t BitReversal(uint8_t b) { return kReversed[b]; }

uint8_t DecodeBit(int32_t i) { return i >= 0 && i <= 7 ? static_cast<uint8_t>(1u << i) : 0; }

int32_t DecodeLong(int32_t i) { return i >= 0 && i <= 31 ? static_cast<int32_t>(1u << i) : 0; }

int32_t EncodeLong(int32_t x) { return x == 0 ? 31 : std::countr_zero(static_cast<uint32_t>(x)); }

uint16_t GrayCode(uint16_t x) { return static_cast<uint16_t>(x ^ (x >> 1)); }

// x & (x - 1) clears the lowest set bit: 12 leaves 8, 8 leaves 0.
bool CheckPowerOfTwo(uint32_t x) { return (x & (x - 1u)) == 0; }

}  // namespace qel
