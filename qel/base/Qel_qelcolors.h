// Colours: interpolation, the HSL, HSV, HSI, CMY and CMYK models, grey values and distances,
// contrast colours, the colour of a light wavelength, colour names, the named colour tables and
// schemes, and TColorArray, a 1-based table of colours (a palette) with its text file format.
//
// Colours are TColor values in the 0x00BBGGRR layout. Every routine works on the three low bytes;
// a colour built from channels keeps the low 8 bits of each channel.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qel/base/Qel_qelbase.h"
#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/objects.h"
#include "qel/platform/rtl/textfile.h"
#include "qel/platform/rtl/types.h"
#include "qel/platform/rtl/unitinit.h"

namespace qel {

// ---------------------------------------------------------------------------------------------
// Named colours

// 466 colours and their names (no "cl" prefix): the 19 basic colours, then the X11 names in
// alphabetical order. Several names share a value; a lookup by value takes the first entry.
extern QELFUNDIX_EXPORT const TColor AllQELColors[466];
extern QELFUNDIX_EXPORT const std::string_view AllQELColorNames[466];
// The values of 145 of those names (the X11 web colours), without names.
extern QELFUNDIX_EXPORT const TColor X11Colors[145];
// The basic colours with sky blue, then system colours (high byte 0xFF), clDefault and clNone.
extern QELFUNDIX_EXPORT const TColor PredefinedColors[47];

namespace detail {
// Scheme entries are written as 0xRRGGBB, as they are usually quoted.
constexpr TColor Rrggbb(uint32_t v) { return RGB(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)); }
}  // namespace detail

inline constexpr TColor ColorArray_Geo1[] = {
    detail::Rrggbb(0xBDD2DE), detail::Rrggbb(0x639F63), detail::Rrggbb(0x88BA89), detail::Rrggbb(0xADCFA7),
    detail::Rrggbb(0xD2E5C5), detail::Rrggbb(0xF5F1CB), detail::Rrggbb(0xEACE96), detail::Rrggbb(0xD8AE6C),
    detail::Rrggbb(0xBD8635), detail::Rrggbb(0x946542), detail::Rrggbb(0xFCFAF0)};
inline constexpr TColor ColorArray_Geo2[] = {
    detail::Rrggbb(0x7FAEDF), detail::Rrggbb(0x8CB6DE), detail::Rrggbb(0x9BBEE3), detail::Rrggbb(0xADC9E2),
    detail::Rrggbb(0xBBCCDC), detail::Rrggbb(0xACBB90), detail::Rrggbb(0xC6C999), detail::Rrggbb(0xDAD7A4),
    detail::Rrggbb(0xDAC8A1), detail::Rrggbb(0xC5B69A), detail::Rrggbb(0xC8AC96)};
inline constexpr TColor ColorArray_Geo3[] = {
    detail::Rrggbb(0x2B8AFF), detail::Rrggbb(0x439CFF), detail::Rrggbb(0x61AFFF), detail::Rrggbb(0x89CAFF),
    detail::Rrggbb(0xA8D1F9), detail::Rrggbb(0x85A84A), detail::Rrggbb(0xC2CA5D), detail::Rrggbb(0xF4ED74),
    detail::Rrggbb(0xF4C76D), detail::Rrggbb(0xC09C5F), detail::Rrggbb(0xC78556)};
inline constexpr TColor ColorArray_Rainbow[] = {
    detail::Rrggbb(0x200040), detail::Rrggbb(0x600080), detail::Rrggbb(0x0012EF), detail::Rrggbb(0x006EF5),
    detail::Rrggbb(0x00F4FF), detail::Rrggbb(0x18FF00), detail::Rrggbb(0xFFF600), detail::Rrggbb(0xFFC100),
    detail::Rrggbb(0xFF1300), detail::Rrggbb(0x8D0000), detail::Rrggbb(0x400000)};
inline constexpr TColor ColorArray_Circle[] = {
    detail::Rrggbb(0xFF0000), detail::Rrggbb(0xFFFF00), detail::Rrggbb(0x00FF00), detail::Rrggbb(0x00FFFF),
    detail::Rrggbb(0x0000FF), detail::Rrggbb(0xFF00FF), detail::Rrggbb(0xFF0000)};
inline constexpr TColor ColorArray_MorgenStemning[] = {
    detail::Rrggbb(0x000000), detail::Rrggbb(0x0E2F4E), detail::Rrggbb(0x802874), detail::Rrggbb(0xC21B71),
    detail::Rrggbb(0xEF614C), detail::Rrggbb(0xFFFB2A), detail::Rrggbb(0xFFFFFF)};
inline constexpr TColor ColorArray_PythonDefault[] = {detail::Rrggbb(0x410453), detail::Rrggbb(0x404382),
                                                      detail::Rrggbb(0x2A768B), detail::Rrggbb(0x22A582),
                                                      detail::Rrggbb(0x74D053), detail::Rrggbb(0xECE748)};
inline constexpr TColor ColorArray_Contrast[] = {
    detail::Rrggbb(0x000000), detail::Rrggbb(0x0000FF), detail::Rrggbb(0x008000), detail::Rrggbb(0xFF0000),
    detail::Rrggbb(0xFF8000), detail::Rrggbb(0x808080), detail::Rrggbb(0x804040), detail::Rrggbb(0xFF00FF),
    detail::Rrggbb(0x000080), detail::Rrggbb(0x00FF00), detail::Rrggbb(0x18CDC5), detail::Rrggbb(0x008080),
    detail::Rrggbb(0x8000FF), detail::Rrggbb(0xEEE141), detail::Rrggbb(0x800080), detail::Rrggbb(0xFF0080)};

// ---------------------------------------------------------------------------------------------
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

// ---------------------------------------------------------------------------------------------
// The colour table

QEL_EXCEPTION_CLASS(QELFUNDIX_EXPORT, EQELColArrayError, EQELError);

class QELFUNDIX_EXPORT TColorArray : public TComponent {
 public:
  // 1000 entries of the rainbow scheme, backed up.
  explicit TColorArray(TComponent* AOwner = nullptr);
  ~TColorArray() override;

  // From another colour table: size, entries and backup, no event.
  void Assign(const TPersistent* Source) override;
  bool IsEqual(const TColorArray* OtherColorArray) const;

  int Size() const { return FNColors; }
  // Resizes when n > 0 and differs from Size.
  void SetSize(int n);
  // False for n < 1; new entries are 0. Raises EQELColArrayError when memory runs out.
  bool Resize(int n);

  // The index is clamped to 1..Size.
  TColor GetColorElem(int ix) const;
  // Ignored outside 1..Size.
  void SetColorElem(int ix, TColor Value);
  TColor ColorElem(int ix) const { return GetColorElem(ix); }

  void Fill(TColor Color);
  // Spreads the colours evenly over the table; DiscreteLevels > 0 quantises it into steps.
  // Nothing happens with fewer than two colours.
  void FillByInterpolation(int DiscreteLevels, std::span<const TColor> Colors);
  void FillByInterpolation(int DiscreteLevels, std::initializer_list<TColor> Colors) {
    FillByInterpolation(DiscreteLevels, std::span<const TColor>(Colors.begin(), Colors.size()));
  }
  // Gamma 0..1: 0 leaves the table, 1 stretches the low indices logarithmically.
  void LogTransform(double Gamma);
  void MirrorColors();
  void InvertColors();
  void ReverseRGB();
  void Backup();
  void Restore();
  // Index of the entry nearest to cl (first one on ties); 1 with distance 1 when none is nearer.
  int ColorToIndex(TColor cl, double& distance) const;
  // Source entries SourceElemLo..SourceElemHi to DestElem onwards (clamped; outside dest skipped).
  void CopyFrom(const TColorArray* ColArraySource, int SourceElemLo, int SourceElemHi, int DestElem);

  // Palette text file: "first last", then one line of eight hex digits per entry.
  bool ReadFromOpenTextFile(TextFile& F, bool AdjustSize);
  bool LoadFromFile(const std::string& FileName, bool AdjustSize);
  bool WriteToOpenTextFile(TextFile& F, int FirstElem, int LastElem) const;
  bool StoreOnFile(int FirstElem, int LastElem, const std::string& FileName) const;

  void Changed();

  TNotifyEvent OnChange;

 protected:
  void AssignTo(TPersistent* Dest) const override;

 private:
  int FNColors = 0;
  std::vector<TColor> FColArray;
  std::vector<TColor> FColArrayBak;
};

// Start-up of this unit (run by the qelfundix package); it has no work, only the count.
extern QELFUNDIX_EXPORT TUnitLifecycle Qel_qelcolors_Unit;

}  // namespace qel
