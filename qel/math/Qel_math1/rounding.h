// Rounding to whole numbers and to the 1-2-5 series, axis scales, and small scalar helpers.
//
// Real-to-integer conversions saturate at the bounds of the result type; NaN gives 0.
#pragma once

#include <cstdint>

#include "qel/math/qelnumorix_export.h"

namespace qel {

// -1 for x < 0, otherwise +1 (also for 0).
QELNUMORIX_EXPORT int32_t Signum(double x);
// The smallest integer >= x and the largest integer <= x.
QELNUMORIX_EXPORT int32_t IntPos(double x);
QELNUMORIX_EXPORT int32_t IntNeg(double x);
// Round(x) (halves to even), raised to lo, then lowered to hi (lo > hi gives hi).
QELNUMORIX_EXPORT int64_t RoundLimit(double x, int64_t lo, int64_t hi);
// y * Frac(x / y): the remainder with the sign of x (modr(-5, 3) = -2).
QELNUMORIX_EXPORT double modr(double x, double y);
// Soft limiter Limit * tanh(Slope * (x - Centre) / Limit): slope Slope at Centre, bounded by
// +-Limit.
QELNUMORIX_EXPORT double Squash(double x, double Centre, double Slope, double Limit);
// Histogram bin floor((x - Origin) / BinWidth); Offset receives the position of x in its bin.
QELNUMORIX_EXPORT int32_t HistoBinRef(double x, double Origin, double BinWidth, double& Offset);

// Rounding of x to the series 1, 2, 5, 10, 20, ...: to the nearest, towards plus infinity
// and towards minus infinity. Results above 1 are whole numbers.
QELNUMORIX_EXPORT double Round125(double x);
QELNUMORIX_EXPORT double RoundPos125(double x);
QELNUMORIX_EXPORT double RoundNeg125(double x);

// A pleasant axis scale for Low .. High with about NTicks ticks: TickDist is 1, 2 or 5 times a
// power of ten (signed like High - Low), StartTick the first multiple of it not before Low,
// NSubTicks the suggested number of sub-intervals. NTicks = 0 asks for unit ticks.
QELNUMORIX_EXPORT void CalcScalePars(int32_t NTicks, double Low, double High, double& StartTick, double& TickDist,
                                     uint16_t& NSubTicks);

}  // namespace qel
