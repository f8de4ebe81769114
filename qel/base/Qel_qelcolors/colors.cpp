/*
 * Converts colours between packed, hue-based, CMY and grey forms, and mixes, compares, names and
 * randomly draws them. The TColor variants unpack the channels, call the numeric converter and,
 * where they return a colour, repack the result. The hue-based inverses first bring their inputs
 * into range, pick one of six 60-degree sectors and scale channel fractions to 0..255. Nothing is
 * kept here between calls; the two RandomColor overloads advance the shared random generator.
 */
#include "qel/base/Qel_qelcolors/colors.h"

#include <algorithm>
#include <cmath>

#include "qel/base/Qel_qelbase/scanners.h"
#include "qel/base/Qel_qelcolors/tables.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/random.h"

namespace qel {

namespace {

// Channels are masked to their low 8 bits, as every colour built from channels is.
TColor MakeColor(int64_t R, int64_t G, int64_t B) {
  // Out-of-range channels wrap instead of saturating: 256 becomes 0 and 300 becomes 44. Callers
  // that need saturation clamp beforehand.
  return RGB(static_cast<uint8_t>(R & 0xFF), static_cast<uint8_t>(G & 0xFF), static_cast<uint8_t>(B & 0xFF));
}

// Clamps to 0..1; NaN counts as 0 so that every result stays a defined colour.
double Clamp01(double X) {
  // The negated test is what catches NaN, for which X > 0 is false; X <= 0 would let it through.
  if (!(X > 0)) return 0;
  return X > 1 ? 1 : X;
}

// A hue taken modulo 360 into [0, 360). For hues within one turn of the range this is the same
// as adding or subtracting 360 once.
double WrapHue(double H) {
  if (!std::isfinite(H)) return 0;
  H = std::fmod(H, 360.0);
  // fmod keeps the sign of H, so -390 leaves -30 and ends as 330. A tiny negative remainder can
  // round up to exactly 360, which HueSector maps to sector 0.
  if (H < 0) H += 360.0;
  return H;
}

// Sector 0..5 of a hue in [0, 360]; exactly 360 is sector 0.
int HueSector(double H) {
  const auto s = static_cast<int>(Trunc(H / 60));
  return (s < 0 || s > 5) ? 0 : s;
}

// Puts the leading component C, the second one X and zero in the channels of the sector. The
// callers then add the same offset to all three.
void SectorRGB(int Sector, double C, double X, double& r, double& g, double& b) {
  switch (Sector) {
    case 0: r = C, g = X, b = 0; break;
    case 1: r = X, g = C, b = 0; break;
    case 2: r = 0, g = C, b = X; break;
    case 3: r = 0, g = X, b = C; break;
    case 4: r = X, g = 0, b = C; break;
    default: r = C, g = 0, b = X; break;
  }
}

int Channel255(double v) { return RoundInt(v * 255); }

// Maximum channel: red, else green when it exceeds red, else blue when it exceeds both.
enum TMaxChannel { mcRed, mcGreen, mcBlue };
TMaxChannel MaxChannel(int R, int G, int B) {
  if (B > R && B > G) return mcBlue;
  if (G > R) return mcGreen;
  return mcRed;
}

// Hue in degrees of the HSV and HSI models (max > min).
double IntegerHue(int R, int G, int B, int Max, int Min) {
  // The difference of the two other channels over the spread lies in -1..1; adding 0, 2 or 4
  // centres it on red, green or blue. For 255, 0, 128 this is -128 / 255 * 60, about -30.1,
  // returned as 329.9.
  const double d = double(Max) - double(Min);
  double h;
  switch (MaxChannel(R, G, B)) {
    case mcRed: h = 60 * ((double(G) - B) / d); break;
    case mcGreen: h = 60 * ((double(B) - R) / d + 2); break;
    default: h = 60 * ((double(R) - G) / d + 4); break;
  }
  return h < 0 ? h + 360 : h;
}

}  // namespace

TColor InterpolateColor(TColor C1, TColor C2, double Frac) {
  const double f = Clamp01(Frac);
  // The signed difference lets a channel fall as well as rise: 200 to 100 at 0.25 gives 175.
  auto mix = [f](int a, int b) { return Trunc(a + (b - a) * f); };
  return MakeColor(mix(GetRValue(C1), GetRValue(C2)), mix(GetGValue(C1), GetGValue(C2)),
                   mix(GetBValue(C1), GetBValue(C2)));
}

TColor Interpolate3Colors(TColor C1, TColor C2, TColor C3, double Frac) {
  const double f = Clamp01(Frac);
  // Both halves meet in C2: 0.5 is the end of the first, and the second starts just above it. A
  // fraction of 0.75 lies halfway between C2 and C3.
  return f > 0.5 ? InterpolateColor(C2, C3, (f - 0.5) * 2) : InterpolateColor(C1, C2, f * 2);
}

TColor MeanColor(TColor C1, TColor C2) { return InterpolateColor(C1, C2, 0.5); }

TColor ReverseRGBColor(TColor C) { return RGB(GetBValue(C), GetGValue(C), GetRValue(C)); }

TColor InvertColor(TColor C) { return RGB(255 - GetRValue(C), 255 - GetGValue(C), 255 - GetBValue(C)); }

std::string ColorToHexStr(TColor C) { return FormatHexDigits(static_cast<uint32_t>(C), 8); }

TColor HexStrToColor(std::string_view Text) {
  const auto b = Text.find_first_not_of(' ');
  // Without this exit, empty or all-blank text would call substr with npos, which raises
  // out_of_range.
  if (b == std::string_view::npos) return 0;
  const auto e = Text.find_last_not_of(' ');
  int pos = 1;
  return ScanHexInString(Text.substr(b, e - b + 1), pos);
}

// The weights add up to 1, so equal channels keep their value and white stays 255.
int RGBtoGray(int R, int G, int B) { return RoundInt(0.3 * R + 0.59 * G + 0.11 * B); }

TColor RGBtoGrayColor(int R, int G, int B) {
  const int g = RGBtoGray(R, G, B);
  return MakeColor(g, g, g);
}

int ColorToGray(TColor C) { return RGBtoGray(GetRValue(C), GetGValue(C), GetBValue(C)); }

TColor ColorToGrayColor(TColor C) { return RGBtoGrayColor(GetRValue(C), GetGValue(C), GetBValue(C)); }

double RGBColorDistance(TColor C1, TColor C2) {
  const double dr = double(GetRValue(C1)) - GetRValue(C2);
  const double dg = double(GetGValue(C1)) - GetGValue(C2);
  const double db = double(GetBValue(C1)) - GetBValue(C2);
  // 195075 is 3 * 255 * 255, the squared distance between black and white.
  return std::sqrt((dr * dr + dg * dg + db * db) / 195075.0);
}

TColor ContrastBWColor(TColor C, int Threshold) { return ColorToGray(C) < Threshold ? clWhite : clBlack; }

// With 140, pure green (grey 150) gets black and pure blue (grey 28) gets white.
TColor ContrastBWColor(TColor C) { return ContrastBWColor(C, 140); }

void RGBtoHSL(int R, int G, int B, double& H, double& S, double& L) {
  const double r = Clamp01(R / 255.0), g = Clamp01(G / 255.0), b = Clamp01(B / 255.0);
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double d = mx - mn;
  L = (mx + mn) / 2;
  // A grey has no spread to divide by; its hue is reported as 0 here, not as -1.
  if (d == 0) {
    H = 0;
    S = 0;
    return;
  }
  double h;
  if (mx == r)
    h = 6 * Frac((g - b) / d / 6);
  else if (mx == g)
    h = (b - r) / d + 2;
  else
    h = (r - g) / d + 4;
  // The red case yields -1..1 sectors, so hues just below red come out negative and need the full
  // turn added.
  H = 60 * h;
  if (H < 0) H += 360;
  // The divisor cannot be 0, because a positive d keeps L strictly between 0 and 1.
  S = d / (1 - std::fabs(2 * L - 1));
}

void RGBtoHSV(int R, int G, int B, double& H, double& S, double& V) {
  const int mx = std::max({R, G, B}), mn = std::min({R, G, B});
  V = mx / 255.0;
  if (mx == 0) {
    H = 0;
    S = 0;
    return;
  }
  S = (double(mx) - mn) / mx;
  // S is 0 exactly when mx equals mn, so IntegerHue is not called with a zero spread. Black has
  // already left above with hue 0.
  H = S == 0 ? -1 : IntegerHue(R, G, B, mx, mn);
}

void RGBtoHSI(int R, int G, int B, double& H, double& S, double& I) {
  const int mx = std::max({R, G, B}), mn = std::min({R, G, B});
  I = (double(R) + G + B) / 3 / 255;
  if (mx == 0) {
    H = 0;
    S = 0;
    return;
  }
  // For a grey the channel sum divides back to exactly the channel value, so the quotient is
  // exactly 1 and the comparison of S with 0 is reliable.
  S = 1 - (mn / 255.0) / I;
  H = S == 0 ? -1 : IntegerHue(R, G, B, mx, mn);
}

void ColorToHSL(TColor C, double& H, double& S, double& L) {
  RGBtoHSL(GetRValue(C), GetGValue(C), GetBValue(C), H, S, L);
}
void ColorToHSV(TColor C, double& H, double& S, double& V) {
  RGBtoHSV(GetRValue(C), GetGValue(C), GetBValue(C), H, S, V);
}
void ColorToHSI(TColor C, double& H, double& S, double& I) {
  RGBtoHSI(GetRValue(C), GetGValue(C), GetBValue(C), H, S, I);
}

void HSLtoRGB(double H, double S, double L, int& R, int& G, int& B) {
  H = WrapHue(H);
  S = Clamp01(S);
  L = Clamp01(L);
  const double c = (1 - std::fabs(2 * L - 1)) * S;
  // A triangle wave over 120 degrees: x is 0 at H = 0, c / 2 at 30 and c at 60, then falls again.
  const double x = c * (1 - std::fabs(Frac(H / 120) * 2 - 1));
  double r, g, b;
  SectorRGB(HueSector(H), c, x, r, g, b);
  // Centres the channels on L, the smallest being m and the largest m + c. H = 30, S = 1, L = 0.5
  // gives c = 1, x = 0.5, m = 0 and so 255, 128, 0.
  const double m = L - c / 2;
  R = Channel255(r + m);
  G = Channel255(g + m);
  B = Channel255(b + m);
}

void HSVtoRGB(double H, double S, double V, int& R, int& G, int& B) {
  S = Clamp01(S);
  V = Clamp01(V);
  if (!(H >= 0 && H < 360)) H = 0;
  if (S == 0) {
    R = G = B = Channel255(V);
    return;
  }
  const int h = static_cast<int>(Trunc(H / 60));
  const double f = H / 60 - h;
  // p is the lowest channel; within a sector q falls from V to p while t rises from p to V. H =
  // 90, S = 1, V = 1 has f = 0.5 and q = 0.5, giving 128, 255, 0.
  const double p = V * (1 - S), q = V * (1 - S * f), t = V * (1 - S * (1 - f));
  double r, g, b;
  switch (h) {
    case 0: r = V, g = t, b = p; break;
    case 1: r = q, g = V, b = p; break;
    case 2: r = p, g = V, b = t; break;
    case 3: r = p, g = q, b = V; break;
    case 4: r = t, g = p, b = V; break;
    default: r = V, g = p, b = q; break;
  }
  R = Channel255(r);
  G = Channel255(g);
  B = Channel255(b);
}

void HSItoRGB(double H, double S, double I, int& R, int& G, int& B) {
  H = WrapHue(H);
  S = Clamp01(S);
  I = Clamp01(I);
  const double z = 1 - std::fabs(Frac(H / 120) * 2 - 1);
  // Chosen so that the channels average I: c + x + 3m is 3IS + 3I(1 - S), which is 3I.
  const double c = 3 * I * S / (1 + z);
  const double x = c * z;
  double r, g, b;
  SectorRGB(HueSector(H), c, x, r, g, b);
  const double m = I * (1 - S);
  // Bright saturated input overshoots: H = 0, S = 1, I = 1 gives r = 3. Without the cap, MakeColor
  // would wrap 765 to 253.
  R = Channel255(std::min(r + m, 1.0));
  G = Channel255(std::min(g + m, 1.0));
  B = Channel255(std::min(b + m, 1.0));
}

TColor HSLtoColor(double H, double S, double L) {
  int r, g, b;
  HSLtoRGB(H, S, L, r, g, b);
  return MakeColor(r, g, b);
}

TColor HSVtoColor(double H, double S, double V) {
  int r, g, b;
  HSVtoRGB(H, S, V, r, g, b);
  return MakeColor(r, g, b);
}

TColor HSItoColor(double H, double S, double I) {
  int r, g, b;
  HSItoRGB(H, S, I, r, g, b);
  return MakeColor(r, g, b);
}

TColor AdjustColorIntSat(TColor C, double DeltaS, double DeltaI) {
  double h, s, i;
  ColorToHSI(C, h, s, i);
  // A grey arrives with hue -1, which HSItoRGB wraps to 359, so raising its saturation gives a
  // reddish tone.
  return HSItoColor(h, Clamp01(s + DeltaS), Clamp01(i + DeltaI));
}

void RGBtoCMY(Byte R, Byte G, Byte B, double& C, double& M, double& Y) {
  C = 1 - R / 255.0;
  M = 1 - G / 255.0;
  Y = 1 - B / 255.0;
}

void CMYtoRGB(double C, double M, double Y, Byte& R, Byte& G, Byte& B) {
  // Clamping before scaling keeps the product in 0..255, so the cast to Byte loses nothing.
  R = static_cast<Byte>(Round((1 - Clamp01(C)) * 255));
  G = static_cast<Byte>(Round((1 - Clamp01(M)) * 255));
  B = static_cast<Byte>(Round((1 - Clamp01(Y)) * 255));
}

void CMYtoCMYK(double& C, double& M, double& Y, double& K) {
  C = Clamp01(C);
  M = Clamp01(M);
  Y = Clamp01(Y);
  // K is the share common to all three, so at least one of them ends at 0: 0.5, 0.7, 0.2 becomes
  // 0.3, 0.5, 0 with K = 0.2.
  K = std::min({C, M, Y});
  C -= K;
  M -= K;
  Y -= K;
}

void CMYKtoCMY(double& C, double& M, double& Y, double K) {
  C = Clamp01(C + K);
  M = Clamp01(M + K);
  Y = Clamp01(Y + K);
}

TColor RandomColor() {
  // Separate statements fix the order of the draws; as arguments of one call their evaluation
  // order would be unspecified, and a given seed could yield other colours.
  const int b = Random(256);
  const int g = Random(256);
  const int r = Random(256);
  return MakeColor(r, g, b);
}

TColor RandomColor(Byte RLo, Byte RHi, Byte GLo, Byte GHi, Byte BLo, Byte BHi) {
  // Hi - Lo in 8-bit arithmetic: a reversed pair wraps around instead of failing.
  auto draw = [](Byte Lo, Byte Hi) { return Lo + Random(static_cast<Byte>(Hi - Lo) + 1); };
  // For the reversed pair 20, 10 the span is 246, so draws run from 20 to 266 and the mask in
  // MakeColor turns 256..266 into 0..10.
  const int b = draw(BLo, BHi);
  const int g = draw(GLo, GHi);
  const int r = draw(RLo, RHi);
  return MakeColor(r, g, b);
}

TColor WavelengthToColor(int Wavelength, double Gamma) {
  const double w = Wavelength;
  double r = 0, g = 0, b = 0;
  // Linear ramps that meet at the band edges, so the colour has no jumps there: at 440 red has
  // reached 0 and blue is 1. A wavelength outside 380..779 matches no band and stays black.
  if (Wavelength >= 380 && Wavelength < 440) {
    r = (440 - w) / 60;
    b = 1;
  } else if (Wavelength >= 440 && Wavelength < 490) {
    g = (w - 440) / 50;
    b = 1;
  } else if (Wavelength >= 490 && Wavelength < 510) {
    g = 1;
    b = (510 - w) / 20;
  } else if (Wavelength >= 510 && Wavelength < 580) {
    r = (w - 510) / 70;
    g = 1;
  } else if (Wavelength >= 580 && Wavelength < 645) {
    r = 1;
    g = (645 - w) / 65;
  } else if (Wavelength >= 645 && Wavelength < 780) {
    r = 1;
  }
  double factor;
  if (Wavelength < 420)
    factor = 0.3 + 0.7 * (w - 380) / 40;
  else if (Wavelength <= 700)
    factor = 1;
  else
    factor = 0.3 + 0.7 * (780 - w) / 80;
  // The brightness falls to 0.3 at 380 and 780; further out the line drops below 0, which has no
  // real logarithm.
  if (factor < 0) factor = 0;
  auto channel = [factor, Gamma](double v) -> int64_t {
    // The formula below raises factor * v to the power Gamma. Zero has no finite logarithm, so
    // dark channels return early and stay 0 even for Gamma 0.
    if (factor == 0 || v == 0) return 0;
    return Round(255 * std::exp(Gamma * std::log(factor * v)));
  };
  return MakeColor(channel(r), channel(g), channel(b));
}

std::string ObtainColorName(TColor C, bool Extended) {
  std::string text = "$";
  text += ColorToHexStr(C);
  // The whole value is compared, high byte included. The position found also indexes
  // AllQELColorNames, so both tables must keep the same order.
  const auto* it = std::find(std::begin(AllQELColors), std::end(AllQELColors), C);
  if (it == std::end(AllQELColors)) return text;
  const std::string_view name = AllQELColorNames[it - std::begin(AllQELColors)];
  if (!Extended) return std::string(name);
  return text + " (cl" + std::string(name) + ")";
}

std::string ObtainColorName(TColor C) { return ObtainColorName(C, false); }

}  // namespace qel
