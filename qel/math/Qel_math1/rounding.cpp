/*
 * Finds round steps of 1, 2 or 5 times a power of ten through decimal logarithms, beside integer
 * rounding and small scalar helpers. The three 1-2-5 roundings share Series125, which takes the
 * decade from IntNeg and the step from the mantissa. CalcScalePars derives its tick distance
 * separately, then walks the start tick forward with AdvanceStart.
 */
#include "qel/math/Qel_math1/rounding.h"

#include <cmath>
#include <cstdint>

#include "qel/base/Qel_univconst.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

// Round to a whole number, halves to even, kept as a double. From 2^52 up every double is
// whole already (the integer conversion would saturate at 2^63).
double RoundWhole(double x) { return std::fabs(x) < 4503599627370496.0 ? static_cast<double>(Round(x)) : x; }

enum class TRound125 { Nearest, Up, Down };  // Up and Down act on the magnitude

double Series125(double x, TRound125 mode) {
  if (std::isnan(x)) return x;
  const double sign = x < 0 ? -1.0 : 1.0;
  const double a = std::fabs(x);
  if (a == 0) return 0.0;
  double e = std::log(a) / uc_ln10;
  // The quotient for a power of ten can fall just below a whole number, and IntNeg would then pick
  // the decade beneath: 1000 must give k = 3, not 2.
  if (std::fabs(e - RoundWhole(e)) < 1e-14) e = RoundWhole(e);
  const int32_t k = IntNeg(e);
  const double m = std::exp((e - k) * uc_ln10);  // mantissa, 1 <= m < 10
  double step;
  switch (mode) {
    case TRound125::Nearest: step = m < 1.5 ? 1 : m < 3 ? 2 : m < 8 ? 5 : 10; break;
    case TRound125::Up: step = m > 5 ? 10 : m > 2 ? 5 : m > 1 ? 2 : 1; break;
    default: step = m < 2 ? 1 : m < 5 ? 2 : m < 10 ? 5 : 10; break;
  }
  double result = sign * step * std::exp(k * uc_ln10);
  if (result > 1) result = RoundWhole(result);
  return result;
}

// Moves StartTick forward to the first tick not before Low. Stops when a tick no longer
// changes StartTick (ticks below its precision), which would otherwise loop for ever.
void AdvanceStart(double& StartTick, double TickDist, double Low, double dir) {
  // The tolerance of a thousandth of a tick keeps a tick that rounding error left just short of
  // Low.
  while (dir * (Low - StartTick) > 0.001 * std::fabs(TickDist)) {
    const double next = StartTick + TickDist;
    if (next == StartTick) break;
    StartTick = next;
  }
}

}  // namespace

int32_t Signum(double x) { return x < 0 ? -1 : 1; }

int32_t IntPos(double x) {
  const int32_t r = RoundInt(x);
  // Rounding to nearest may land below x: 2.3 gives 2, then 3. The bound check keeps r + 1 from
  // overflowing.
  return x > r && r < INT32_MAX ? r + 1 : r;
}

int32_t IntNeg(double x) {
  const int32_t r = RoundInt(x);
  return r > x && r > INT32_MIN ? r - 1 : r;
}

int64_t RoundLimit(double x, int64_t lo, int64_t hi) {
  int64_t r = Round(x);
  if (r < lo) r = lo;
  if (r > hi) r = hi;
  return r;
}

double modr(double x, double y) { return y * Frac(x / y); }

double Squash(double x, double Centre, double Slope, double Limit) {
  const double t = Slope * -2.0 / Limit * (x - Centre);
  // Beyond 200 the curve equals its limit in double precision, and exp could overflow.
  if (std::fabs(t) < 200) return Limit * (2.0 / (std::exp(t) + 1.0) - 1.0);
  return t > 0 ? -Limit : Limit;
}

int32_t HistoBinRef(double x, double Origin, double BinWidth, double& Offset) {
  // Truncation without floor would put -0.5 (Origin 0, BinWidth 1) in bin 0 instead of -1.
  const int32_t bin = TruncInt(std::floor((x - Origin) / BinWidth));
  Offset = x - (Origin + bin * BinWidth);
  return bin;
}

double Round125(double x) { return Series125(x, TRound125::Nearest); }
// The modes act on the magnitude, so a negative x takes Down: -3 becomes -2.
double RoundPos125(double x) { return Series125(x, x > 0 ? TRound125::Up : TRound125::Down); }
double RoundNeg125(double x) { return Series125(x, x < 0 ? TRound125::Up : TRound125::Down); }

void CalcScalePars(int32_t NTicks, double Low, double High, double& StartTick, double& TickDist, uint16_t& NSubTicks) {
  if (High == Low) {
    StartTick = Low;
    TickDist = 0;
    NSubTicks = 1;
    return;
  }
  const double dir = High > Low ? 1.0 : -1.0;
  if (NTicks == 0) {
    TickDist = 1.0;
    StartTick = Int(Low) - 1;
    AdvanceStart(StartTick, TickDist, Low, dir);
    NSubTicks = std::fabs(High - Low) > 10 ? 1 : 5;
    return;
  }
  double e = std::log(std::fabs(High - Low) / NTicks) / uc_ln10;
  double f = e - Int(e);
  if (std::fabs(f) < 1e-10 || std::fabs(f) > 0.9999999999) {
    f = 0;
    e = RoundWhole(e);
  }
  // Int truncates towards zero, so a negative e is shifted to make the later Int(e) a floor.
  // Spacing 0.7: e goes from -0.155 to -1.155, f becomes 0.845, and the tick is 0.5.
  if (e < 0 && f != 0) e = e - 1;
  if (f < 0) f = f + 1;
  constexpr double delta = 1e-10;
  if (f < uc_lg2 + delta) {
    e = Int(e);
    NSubTicks = 5;
  } else if (f < uc_lg5 + delta) {
    e = Int(e) + uc_lg2;
    NSubTicks = 4;
  } else {
    e = Int(e) + uc_lg5;
    NSubTicks = 5;
  }
  TickDist = dir * std::exp(e * uc_ln10);
  StartTick = TickDist * (Int(Low / TickDist) - 1);
  AdvanceStart(StartTick, TickDist, Low, dir);
}

}  // namespace qel
