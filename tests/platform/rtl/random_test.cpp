#include "qel/platform/rtl/random.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qel {
namespace {

// Stored results are reproduced from a seed, so the sequence itself is part of the contract.
TEST(Random, FollowsTheDocumentedGeneratorFromASeed) {
  struct Case {
    uint32_t seed;
    int32_t range;
  } cases[] = {{0, 1}, {0, 10}, {1, 1000}, {0xFFFFFFFFu, 7}, {0x80000000u, INT32_MAX}, {12345, 2}};
  for (const auto& c : cases) {
    SetRandSeed(static_cast<int32_t>(c.seed));
    EXPECT_EQ(static_cast<uint32_t>(RandSeed()), c.seed);  // reading does not advance
    const uint32_t x1 = c.seed * 134775813u + 1u;
    const uint32_t x2 = x1 * 134775813u + 1u;
    EXPECT_EQ(Random(), x1 / 4294967296.0) << c.seed;
    EXPECT_EQ(Random(c.range), static_cast<int32_t>((uint64_t{x2} * uint64_t(c.range)) >> 32)) << c.seed;
    EXPECT_EQ(static_cast<uint32_t>(RandSeed()), x2);
  }
}

// The seed whose next state is X (the multiplier is odd, so it has an inverse mod 2^32).
uint32_t SeedBefore(uint32_t X) {
  constexpr uint32_t a = 134775813u;
  uint32_t inv = a;
  for (int i = 0; i < 5; ++i) inv *= 2u - a * inv;  // Newton steps double the correct bits
  return (X - 1u) * inv;
}

TEST(Random, ExtremeStatesStayInsideTheRange) {
  SetRandSeed(static_cast<int32_t>(SeedBefore(0xFFFFFFFFu)));
  EXPECT_LT(Random(), 1.0);
  SetRandSeed(static_cast<int32_t>(SeedBefore(0xFFFFFFFFu)));
  EXPECT_EQ(Random(7), 6);
  SetRandSeed(static_cast<int32_t>(SeedBefore(0xFFFFFFFFu)));
  EXPECT_EQ(Random(INT32_MAX), INT32_MAX - 1);
  SetRandSeed(static_cast<int32_t>(SeedBefore(0)));
  EXPECT_EQ(Random(), 0.0);
  SetRandSeed(static_cast<int32_t>(SeedBefore(0)));
  EXPECT_EQ(Random(INT32_MAX), 0);
}

}  // namespace
}  // namespace qel
