// The process-wide random generator: one 32-bit linear congruential generator
// x <- x * 134775813 + 1 (mod 2^32), shared by every library of the process.
#pragma once

#include <cstdint>

namespace qel {

// Next value in [0, 1): x / 2^32.
double Random();
// Next value in [0, Range) for Range > 0: the high 32 bits of x * Range (64-bit product).
int32_t Random(int32_t Range);
// The generator's state; reading it does not advance it.
int32_t RandSeed();
void SetRandSeed(int32_t Seed);
// Seeds from a high-resolution clock.
void Randomize();

}  // namespace qel
