/*
 * Exchanges raw bytes, orders pairs of doubles and reverses byte order through unsigned bit
 * patterns.
 */
#include "qel/math/Qel_math1/swap.h"

#include <bit>

namespace qel {

void ExChange(void* a, void* b, uint16_t Count) {
  auto* pa = static_cast<unsigned char*>(a);
  auto* pb = static_cast<unsigned char*>(b);
  for (uint16_t i = 0; i < Count; ++i) std::swap(pa[i], pb[i]);
}

bool SortSwap(double& a, double& b, bool Ascending) {
  // A NaN makes b > a false, so ascending exchanges such a pair on every call and descending
  // leaves it.
  const bool exchange = Ascending ? !(b > a) : (b > a);
  if (exchange) std::swap(a, b);
  return exchange;
}

double ConvertEndian(double x) { return std::bit_cast<double>(__builtin_bswap64(std::bit_cast<uint64_t>(x))); }
float ConvertEndian(float x) { return std::bit_cast<float>(__builtin_bswap32(std::bit_cast<uint32_t>(x))); }
uint16_t ConvertEndian(uint16_t x) { return __builtin_bswap16(x); }
// Swapped as unsigned, then converted back: 1 becomes 0x01000000.
int32_t ConvertEndian(int32_t x) { return static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(x))); }

}  // namespace qel
