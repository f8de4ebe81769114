/*
 * Reduces, rounds, converts and prints angles. Degrees, minutes and seconds travel as separate
 * numbers in which the degrees alone carry the sign, so the code works on magnitudes and puts the
 * sign back through Join or DegreePart. RoundDegrees looks up its result in the step table through
 * StepIndex. DegreeToStr rounds in the smallest unit shown before it splits the angle, so that
 * carries reach the larger units.
 */
#include "qel/math/Qel_math1/angles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "qel/math/Qel_math1/unit.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kPi = std::numbers::pi;
// Entry 9 is 60, a full unit of minutes or seconds, and entry 12 is 360; callers pass one of these
// as Last.
constexpr int32_t kSteps[13] = {0, 1, 2, 3, 5, 10, 15, 20, 30, 60, 90, 180, 360};  // 1-based
constexpr char kDegreeSign[] = "\xB0";

// Rounds to the nearest step among kSteps[1 .. Last] scaled by 1 / Unit; Up takes the first
// step not below a, down the last step not above it. Returns the step's table index.
int StepIndex(double a, double Unit, int Last, bool Up) {
  // With Unit 1, a = 7 gives index 5 (step 10) upwards and index 4 (step 5) downwards. Values
  // beyond the ends of the table stay at the first or last step.
  int i;
  if (Up) {
    i = 1;
    while (a > kSteps[i] / Unit && i < Last) ++i;
  } else {
    i = Last;
    while (kSteps[i] / Unit > a && i > 1) --i;
  }
  return i;
}

// Minutes and seconds join a degree value on its side of zero; -0 counts as negative.
double Join(double Deg, double Rest) { return std::signbit(Deg) ? Int(Deg) - Rest : Int(Deg) + Rest; }

// Pulls a value that missed a whole number by rounding error back onto it; otherwise Int would cut
// 11.9999999999999 to 11 and leave nearly 60 for the next unit.
double Snap(double v) {
  const double r = std::nearbyint(v);
  return std::fabs(v - r) < 3e-12 ? r : v;
}

// v to D decimals, halves away from zero.
double SimpleRound(double v, int D) {
  // Works on the magnitude so that both signs round alike: -2.5 with D = 0 becomes -3.
  const double p = std::pow(10.0, D);
  const double r = std::floor(std::fabs(v) * p + 0.5) / p;
  return v < 0 ? -r : r;
}

// The degree part: "-0" keeps the sign of an angle between -1 and 0.
std::string DegreePart(double a) { return (Int(a) == 0 && a < 0) ? std::string("-0") : StrFixed(Int(a), 1, 0); }

}  // namespace

double CanonicalAngleRadians(double a) {
  // Keeps the fraction of a turn: 7 pi / 2 is 1.75 turns, leaves 3 pi / 2, and the shift below
  // makes it -pi / 2.
  if (a > kTwoPi) a = Frac(a / kTwoPi) * kTwoPi;
  if (a < -kTwoPi) a = Frac(-a / kTwoPi) * (-kTwoPi);
  if (a > kPi) return a - kTwoPi;
  if (a < -kPi) return a + kTwoPi;
  return a;
}

double CanonicalAngleDegrees(double a) {
  // The period is exact in degrees, so the remainder can be too.
  if (a > 360 || a < -360) a = std::fmod(a, 360.0);
  // fmod keeps the sign and leaves at most one turn, so a single shift is enough: -550 becomes
  // -190, then 170.
  if (a > 180) return a - 360;
  if (a < -180) return a + 360;
  return a;
}

void RoundDegrees(int32_t& Deg, int32_t& Min, int32_t& Sec, bool Up) {
  if (Deg < 0 || Min < 0 || Sec < 0) {
    Deg = Min = Sec = 0;
    return;
  }
  Min = std::min(Min, 59);
  Sec = std::min(Sec, 59);
  // The smaller units count in the comparison: 12 degrees 30 minutes is 12.5 and goes up to 15 or
  // down to 10.
  const double a = Deg + Min / 60.0 + Sec / 3600.0;
  if (Deg > 0) {
    Min = 0;
    Sec = 0;
    Deg = kSteps[StepIndex(a, 1, 12, Up)];
  } else if (Min > 0) {
    Sec = 0;
    const int i = StepIndex(a, 60, 9, Up);
    // Step 9 is 60 minutes, which must be carried: 45 minutes rounded up become 1 degree 0
    // minutes. Downwards it cannot be reached, as the value stays below 60.
    if (Up && i == 9) {
      Deg = 1;
      Min = 0;
    } else {
      Min = kSteps[i];
    }
  } else if (Sec >= 1) {
    const int i = StepIndex(a, 3600, 9, Up);
    if (Up && i == 9) {
      Min = 1;
      Sec = 0;
    } else {
      Sec = kSteps[i];
    }
  }
}

void ConvertDegrees(double& Deg, double& Min, double& Sec, TDegreeFormat FromFormat, TDegreeFormat ToFormat) {
  if (Min < 0 || Min > 60) throw EQELMath1Error("ConvertDegrees: invalid range of minutes");
  if (Sec < 0 || Sec > 60) throw EQELMath1Error("ConvertDegrees: invalid range of seconds");
  switch (ToFormat) {
    case dfDeg:
      if (FromFormat == dfDeg) {
        Min = Sec = 0;
      } else if (FromFormat == dfDegMin) {
        // Join moves away from zero on the side of Deg: -12 degrees 30 minutes give -12.5, not
        // -11.5.
        Deg = Join(Deg, Min / 60);
        Min = Sec = 0;
      } else if (FromFormat == dfDegMinSec) {
        // Only whole minutes count here, since the seconds carry the fraction.
        Deg = Join(Deg, Int(Min) / 60 + Sec / 3600);
        Min = Sec = 0;
      }
      break;
    case dfDegMin:
      if (FromFormat == dfDeg) {
        // Taken before Deg loses its fraction, and from the magnitude because minutes are
        // unsigned: -12.5 gives 30 and -12.
        Min = Frac(std::fabs(Deg)) * 60;
        Deg = Int(Deg);
        Sec = 0;
      } else if (FromFormat == dfDegMin) {
        Sec = 0;
      } else if (FromFormat == dfDegMinSec) {
        Min = Min + Sec / 60;
        Sec = 0;
      }
      break;
    case dfDegMinSec:
      if (FromFormat == dfDeg) {
        const double d = Deg;
        Deg = Int(d);
        const double m = Frac(std::fabs(d)) * 60;
        Min = Int(m);
        Sec = Frac(m) * 60;
      } else if (FromFormat == dfDegMin) {
        const double m = Min;
        Min = Int(m);
        Sec = Frac(m) * 60;
      }
      break;
    default: break;
  }
}

std::string DegreeToStr(double Angle, TDegreeFormat Format, int Decimals) {
  Decimals = std::clamp(Decimals, 0, 8);
  switch (Format) {
    case dfDeg: return StrFixed(Angle, 1, Decimals) + kDegreeSign;
    case dfDegMin: {
      // Rounding the total minutes first avoids a text with 60 minutes: 12.9999 degrees with no
      // decimals is 779.994, rounds to 780 and prints as 13 degrees 0 minutes.
      const double a = Snap(SimpleRound(Angle * 60, Decimals) / 60);
      return DegreePart(a) + kDegreeSign + " " + StrFixed(Frac(std::fabs(a)) * 60, Decimals + 3, Decimals) + "'";
    }
    case dfDegMinSec: {
      const double a = Snap(SimpleRound(Angle * 3600, Decimals) / 3600);
      // Snapped again because the multiplication can leave the minutes just under a whole number.
      const double m = Snap(Frac(std::fabs(a)) * 60);
      return DegreePart(a) + kDegreeSign + " " + StrFixed(Int(m), 2, 0) + "' " +
             StrFixed(Frac(m) * 60, Decimals + 3, Decimals) + "\"";
    }
    default: return StrFixed(Angle, 1, Decimals);
  }
}

}  // namespace qel
