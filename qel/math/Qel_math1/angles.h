// Angles: reduction to a canonical range, rounding to pleasant steps, conversion between
// decimal degrees and degrees with minutes and seconds, and angle text.
#pragma once

#include <cstdint>
#include <string>

#include "qel/base/Qel_qelbase.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// The angle reduced into [-pi, pi] ([-180, 180]); pi and -pi stay as they are.
QELNUMORIX_EXPORT double CanonicalAngleRadians(double a);
QELNUMORIX_EXPORT double CanonicalAngleDegrees(double a);

// Rounds the angle up or down to the nearest of the steps 1, 2, 3, 5, 10, 15, 20, 30, 60, 90,
// 180, 360 in the largest unit that is not zero (degrees, else minutes, else seconds); the
// smaller units become 0. Negative input becomes 0, 0, 0; minutes and seconds above 59 count
// as 59.
QELNUMORIX_EXPORT void RoundDegrees(int32_t& Deg, int32_t& Min, int32_t& Sec, bool Up);

// Converts the angle held in Deg, Min and Sec from one representation to another. Minutes
// and seconds are unsigned; the sign of the angle is the sign of Deg (-0 for angles between -1
// and 0), so negative angles survive a round trip. Min or Sec outside 0..60 raises
// EQELMath1Error. dfNumeric on either side, and dfDegMinSec to itself, change nothing.
QELNUMORIX_EXPORT void ConvertDegrees(double& Deg, double& Min, double& Sec, TDegreeFormat FromFormat,
                                      TDegreeFormat ToFormat);

// Angle text with the degree sign (byte 0xB0 of the system code page), minutes (') and
// seconds ("); Decimals (0..8) applies to the last unit shown.
QELNUMORIX_EXPORT std::string DegreeToStr(double Angle, TDegreeFormat Format, int Decimals);

}  // namespace qel
