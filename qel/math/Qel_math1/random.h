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
// Seed other than 0 first reseeds it from Seed's remainder by 990923, which keeps the sign of
// Seed: seeds with the same remainder give the same sequence (-1 and -990924 do), seeds of
// the same class but opposite signs do not (-1 and 990922 differ).
QELNUMORIX_EXPORT double LongRand(int32_t Seed);

}  // namespace qel
