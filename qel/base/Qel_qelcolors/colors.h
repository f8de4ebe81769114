// Colours: interpolation, the HSL, HSV, HSI, CMY and CMYK models, grey values and distances,
// contrast colours, the colour of a light wavelength and colour names.
//
// Colours are TColor values in the 0x00BBGGRR layout. Every routine works on the three low bytes;
// a colour built from channels keeps the low 8 bits of each channel.
#pragma once

#include <string>
#include <string_view>

#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/types.h"

namespace qel {

// Free routines

// Per channel Trunc(c1 + (c2 - c1) * Frac), Frac clamped to 0..1 (NaN counts as 0).
QELFUNDIX_EXPORT TColor InterpolateColor(TColor C1, TColor C2, double Frac);
// C1 to C2 over the first half of Frac (0..1), C2 to C3 over the second.
QELFUNDIX_EXPORT TColor Interpolate3Colors(TColor C1, TColor C2, TColor C3, double Frac);
QELFUNDIX_EXPORT TColor MeanColor(TColor C1, TColor C2);
QELFUNDIX_EXPORT TColor ReverseRGBColor(TColor C);
QELFUNDIX_EXPORT TColor InvertColor(TColor C);

// Eight upper-case hex digits of the stored value, no prefix.
QELFUNDIX_EXPORT std::string ColorToHexStr(TColor C);
// Blanks at the ends removed, an optional leading '$', hex digits; empty text gives 0.
QELFUNDIX_EXPORT TColor HexStrToColor(std::string_view Text);

// Round(0.3 R + 0.59 G + 0.11 B).
QELFUNDIX_EXPORT int RGBtoGray(int R, int G, int B);
QELFUNDIX_EXPORT TColor RGBtoGrayColor(int R, int G, int B);
QELFUNDIX_EXPORT int ColorToGray(TColor C);
QELFUNDIX_EXPORT TColor ColorToGrayColor(TColor C);
// Euclidean RGB distance scaled to 0 (equal) .. 1 (black against white).
QELFUNDIX_EXPORT double RGBColorDistance(TColor C1, TColor C2);
// White when the grey value of C is below Threshold, else black.
QELFUNDIX_EXPORT TColor ContrastBWColor(TColor C, int Threshold);
QELFUNDIX_EXPORT TColor ContrastBWColor(TColor C);

// H in degrees 0..360, the other components 0..1. RGBtoHSV and RGBtoHSI give H = -1 for a grey
// (undefined hue).
QELFUNDIX_EXPORT void RGBtoHSL(int R, int G, int B, double& H, double& S, double& L);
QELFUNDIX_EXPORT void RGBtoHSV(int R, int G, int B, double& H, double& S, double& V);
QELFUNDIX_EXPORT void RGBtoHSI(int R, int G, int B, double& H, double& S, double& I);
QELFUNDIX_EXPORT void ColorToHSL(TColor C, double& H, double& S, double& L);
QELFUNDIX_EXPORT void ColorToHSV(TColor C, double& H, double& S, double& V);
QELFUNDIX_EXPORT void ColorToHSI(TColor C, double& H, double& S, double& I);
// Any hue is taken modulo 360 (a hue that is not finite counts as 0); the other components are
// clamped to 0..1.
QELFUNDIX_EXPORT void HSLtoRGB(double H, double S, double L, int& R, int& G, int& B);
QELFUNDIX_EXPORT void HSVtoRGB(double H, double S, double V, int& R, int& G, int& B);
QELFUNDIX_EXPORT void HSItoRGB(double H, double S, double I, int& R, int& G, int& B);
QELFUNDIX_EXPORT TColor HSLtoColor(double H, double S, double L);
QELFUNDIX_EXPORT TColor HSVtoColor(double H, double S, double V);
QELFUNDIX_EXPORT TColor HSItoColor(double H, double S, double I);
// Adds the amounts to saturation and intensity (each clamped to 0..1) in the HSI model.
QELFUNDIX_EXPORT TColor AdjustColorIntSat(TColor C, double DeltaS, double DeltaI);

QELFUNDIX_EXPORT void RGBtoCMY(Byte R, Byte G, Byte B, double& C, double& M, double& Y);
QELFUNDIX_EXPORT void CMYtoRGB(double C, double M, double Y, Byte& R, Byte& G, Byte& B);
QELFUNDIX_EXPORT void CMYtoCMYK(double& C, double& M, double& Y, double& K);
QELFUNDIX_EXPORT void CMYKtoCMY(double& C, double& M, double& Y, double K);

// Channels from the process-wide random generator, drawn blue first, then green, then red.
QELFUNDIX_EXPORT TColor RandomColor();
QELFUNDIX_EXPORT TColor RandomColor(Byte RLo, Byte RHi, Byte GLo, Byte GHi, Byte BLo, Byte BHi);

// Colour of light of the wavelength (nm, visible from 380 to 779), with a gamma correction.
QELFUNDIX_EXPORT TColor WavelengthToColor(int Wavelength, double Gamma);

// Name of the first table entry equal to C, else "$" and the eight hex digits. Extended gives
// "$xxxxxxxx (clName)" for a named colour.
QELFUNDIX_EXPORT std::string ObtainColorName(TColor C, bool Extended);
QELFUNDIX_EXPORT std::string ObtainColorName(TColor C);

}  // namespace qel
