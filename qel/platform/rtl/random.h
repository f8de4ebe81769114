// The process-wide random generator: one 32-bit linear congruential generator
// x <- x * 134775813 + 1 (mod 2^32), shared by every library of the process.
#pragma once

#include <cstdint>

#include "qel/platform/qelrtl_export.h"

namespace qel {

// Next value in [0, 1): x / 2^32.
QELRTL_EXPORT double Random();
// Next value in [0, Range) for Range > 0: the high 32 bits of x * Range (64-bit product).
QELRTL_EXPORT int32_t Random(int32_t Range);
// The generator's state; reading it does not advance it.
QELRTL_EXPORT int32_t RandSeed();
QELRTL_EXPORT void SetRandSeed(int32_t Seed);
// Seeds from a high-resolution clock.
QELRTL_EXPORT void Randomize();

}  // namespace qel
