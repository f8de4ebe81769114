// Random deviates drawn from the platform's process-wide generator, and a combined
// congruential generator of the unit's own.
//
// GRandom and LongRand keep process-wide state; calls from several threads are well-defined
// but may interleave their sequences.
#pragma once

#include <cstdint>

#include "qel/math/qelnumorix_export.h"

namespace qel {

// True when p >= 1; otherwise Random < p (so p <= 0 always gives false).
QELNUMORIX_EXPORT bool BRandom(double p);
// Cauchy deviate Location + Scale * tan((Random - 0.5) * pi).
QELNUMORIX_EXPORT double CRandom(double Location, double Scale);
// Standard normal deviate by the polar method; every second call returns the cached partner
// of the pair drawn before and costs no uniform draw.
QELNUMORIX_EXPORT double GRandom();
// Combined multiplicative congruential generator (three 32-bit state words), in [0, 1). A
// Seed other than 0 first reseeds it; seeds in the same class modulo 990923 give the same
// sequence.
QELNUMORIX_EXPORT double LongRand(int32_t Seed);

}  // namespace qel
