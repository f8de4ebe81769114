/*
 * Checks the free colour functions: blending, channel operations, hex text, grey and distance,
 * conversions between RGB and the hue and ink models, random colours, wavelengths and names. Most
 * tests compare a call with a value worked out by hand, and some convert a colour to a model and
 * back. Rounding, limited arguments and grey input get cases of their own. The random test shares
 * the global seed, which it saves first and puts back last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "qel/base/Qel_qelcolors.h"
#include "qel/platform/rtl/random.h"
#include "qel/platform/rtl/stringlist.h"
#include "qel/platform/rtl/textfile.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

// Asymmetric channels everywhere, so a red/blue swap shows.
constexpr TColor kA = RGB(0x12, 0x34, 0x56);

TEST(Colors, Interpolation) {
  // Half of 255 is 127.5, which is cut to 127 (0x7F).
  EXPECT_EQ(InterpolateColor(clBlack, clWhite, 0.5), RGB(0x7F, 0x7F, 0x7F));
  // Factors outside 0 to 1 are limited to the nearer end, and NaN counts as 0.
  EXPECT_EQ(InterpolateColor(clBlack, clWhite, 2), clWhite);
  EXPECT_EQ(InterpolateColor(clBlack, clWhite, -1), clBlack);
  EXPECT_EQ(InterpolateColor(clBlack, clWhite, std::nan("")), clBlack);
  // Truncation towards zero on a falling channel: 30 - 7.5 = 22.5 gives 22.
  EXPECT_EQ(InterpolateColor(RGB(10, 20, 30), RGB(110, 20, 0), 0.25), RGB(35, 20, 22));
  EXPECT_EQ(MeanColor(RGB(0, 100, 200), RGB(100, 0, 0)), RGB(50, 50, 100));
  // The middle colour sits at 0.5, so 0.25 is halfway from red to lime: 127.5 in both channels,
  // cut to 127.
  EXPECT_EQ(Interpolate3Colors(clRed, clLime, clBlue, 0.25), RGB(127, 127, 0));
  EXPECT_EQ(Interpolate3Colors(clRed, clLime, clBlue, 0.75), RGB(0, 127, 127));
  EXPECT_EQ(Interpolate3Colors(clRed, clLime, clBlue, 5), clBlue);
}

TEST(Colors, ChannelOperationsAndHexText) {
  EXPECT_EQ(ReverseRGBColor(kA), RGB(0x56, 0x34, 0x12));
  EXPECT_EQ(InvertColor(RGB(0, 100, 255)), RGB(255, 155, 0));
  EXPECT_EQ(ReverseRGBColor(clNone), clWhite);  // the high byte is not a channel
  // Red is the lowest byte of a colour value, so the text shows blue, green, red: 56, 34, 12.
  EXPECT_EQ(ColorToHexStr(kA), "00563412");
  EXPECT_EQ(ColorToHexStr(clNone), "1FFFFFFF");
  struct Case {
    std::string_view text;
    TColor value;
  } cases[] = {{"00563412", kA}, {"  $00563412  ", kA}, {"", 0}, {"   ", 0}, {"ff", 0xFF}, {"$", 0}};
  for (const auto& c : cases) EXPECT_EQ(HexStrToColor(c.text), c.value) << c.text;
}

TEST(Colors, GreyDistanceContrast) {
  EXPECT_EQ(ColorToGray(clRed), 76);  // 76.5 rounds to even
  EXPECT_EQ(ColorToGray(clBlue), 28);
  EXPECT_EQ(ColorToGrayColor(clRed), RGB(76, 76, 76));
  EXPECT_EQ(RGBtoGrayColor(1000, 1000, 1000), RGB(0xE8, 0xE8, 0xE8));  // 1000 masked to 8 bits
  EXPECT_DOUBLE_EQ(RGBColorDistance(clBlack, clWhite), 1.0);
  EXPECT_DOUBLE_EQ(RGBColorDistance(kA, kA), 0.0);
  // One channel of three differs, by its full range, so the mean of the squared differences is
  // 1/3.
  EXPECT_DOUBLE_EQ(RGBColorDistance(clRed, clBlack), std::sqrt(1.0 / 3));
  EXPECT_EQ(ContrastBWColor(clYellow), clBlack);
  EXPECT_EQ(ContrastBWColor(clNavy), clWhite);
  // The grey value of red is 76. A threshold of 77 is above it and gives white, while 76 is
  // reached and gives black.
  EXPECT_EQ(ContrastBWColor(clRed, 77), clWhite);
  EXPECT_EQ(ContrastBWColor(clRed, 76), clBlack);
}

TEST(Colors, RGBToHueModels) {
  double h, s, v;
  RGBtoHSV(128, 128, 128, h, s, v);
  // Grey has no hue, which is reported as -1. Black is the exception in HSV and reports 0.
  EXPECT_EQ(h, -1);
  EXPECT_EQ(s, 0);
  EXPECT_DOUBLE_EQ(v, 128 / 255.0);
  RGBtoHSV(0, 0, 0, h, s, v);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 0);
  RGBtoHSV(255, 0, 128, h, s, v);
  // With red highest and blue above green, the hue runs back from 360: 60 * 128 / 255 is about
  // 30.1, which gives about 329.9.
  EXPECT_NEAR(h, 360 - 60 * 128 / 255.0, 1e-12);
  EXPECT_DOUBLE_EQ(s, 1);
  RGBtoHSI(0, 0, 255, h, s, v);
  EXPECT_DOUBLE_EQ(h, 240);
  EXPECT_DOUBLE_EQ(s, 1);
  // Intensity is the mean of the channels, so one full channel out of three gives 1/3.
  EXPECT_DOUBLE_EQ(v, 1.0 / 3);
  RGBtoHSI(100, 100, 100, h, s, v);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(s, 0);
  ColorToHSL(RGB(255, 0, 255), h, s, v);
  EXPECT_DOUBLE_EQ(h, 300);
  EXPECT_DOUBLE_EQ(s, 1);
  EXPECT_DOUBLE_EQ(v, 0.5);
  ColorToHSL(RGB(0, 0, 255), h, s, v);
  EXPECT_DOUBLE_EQ(h, 240);
}

TEST(Colors, HueModelsBackToRGB) {
  int r, g, b;
  HSLtoRGB(360, 1, 0.5, r, g, b);
  EXPECT_EQ(RGB(r, g, b), clRed);
  EXPECT_EQ(HSLtoColor(120, 1, 0.5), clLime);
  EXPECT_EQ(HSVtoColor(240, 1, 1), clBlue);
  EXPECT_EQ(HSVtoColor(360, 1, 1), clRed);  // 360 counts as 0
  EXPECT_EQ(HSVtoColor(10, 0, 0.5), RGB(128, 128, 128));
  EXPECT_EQ(HSItoColor(240, 1, 1.0 / 3), clBlue);
  EXPECT_EQ(HSItoColor(60, 1, 2.0 / 3), clYellow);
  // Red loses its saturation but keeps its intensity, so it becomes the grey of its mean, 255 / 3
  // = 85.
  EXPECT_EQ(AdjustColorIntSat(clRed, -1, 0), RGB(85, 85, 85));
  // Models that invert exactly give the colour back.
  for (TColor c : {kA, RGB(0xF0, 0x80, 0x10), RGB(200, 30, 90), clTeal, clMedGray}) {
    // The third variable holds the lightness for HSL and then the value for HSV, so each
    // conversion back must directly follow its own conversion out.
    double h, s, l;
    ColorToHSL(c, h, s, l);
    EXPECT_EQ(HSLtoColor(h, s, l), c) << std::hex << c;
    ColorToHSV(c, h, s, l);
    EXPECT_EQ(HSVtoColor(h, s, l), c) << std::hex << c;
  }
}

TEST(Colors, HueSectorsOfTheThreeModels) {
  // Pure hues at the sector starts; HSI at a third of full intensity and saturation 1.
  struct Case {
    double h;
    TColor hsl, hsv;
  } cases[] = {
      {0, clRed, clRed},      {60, clYellow, clYellow},    {120, clLime, clLime},   {180, clAqua, clAqua},
      {240, clBlue, clBlue},  {300, clFuchsia, clFuchsia}, {-60, clFuchsia, clRed},  // HSV takes a negative hue as 0
      {420, clYellow, clRed},  // HSV takes a hue of 360 or more as 0
  };
  // HSL wraps a hue outside one turn, so -60 becomes 300, while HSV falls back to 0. The separate
  // expected values keep that difference fixed.
  for (const auto& c : cases) {
    EXPECT_EQ(HSLtoColor(c.h, 1, 0.5), c.hsl) << c.h;
    EXPECT_EQ(HSVtoColor(c.h, 1, 1), c.hsv) << c.h;
  }
  // Intensity is a mean, so a pure hue with one full channel needs 1/3 and one with two full
  // channels needs 2/3.
  EXPECT_EQ(HSItoColor(120, 1, 1.0 / 3), clLime);
  EXPECT_EQ(HSItoColor(300, 1, 2.0 / 3), clFuchsia);
  EXPECT_EQ(HSItoColor(180, 1, 2.0 / 3), clAqua);
  // Channels above 1 are limited before scaling: full intensity at a pure hue stays red.
  EXPECT_EQ(HSItoColor(0, 1, 1), clRed);
}

TEST(Colors, HueBeyondOneTurnIsTakenModulo360) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double h;
    TColor hsl, hsi;
  } cases[] = {
      {240 + 720, clBlue, clBlue},
      {-600, clLime, clLime},
      {-1e-300, clRed, clRed},
      {nan, clRed, clRed},
      {inf, clRed, clRed},
      {1e300, HSLtoColor(std::fmod(1e300, 360), 1, 0.5), HSItoColor(std::fmod(1e300, 360), 1, 1.0 / 3)},
  };
  // 960 - 720 = 240 is blue and -600 + 720 = 120 is lime. Adding 360 to -1e-300 rounds to exactly
  // 360, which must still give red. NaN and infinity count as hue 0.
  for (const auto& c : cases) {
    EXPECT_EQ(HSLtoColor(c.h, 1, 0.5), c.hsl) << c.h;
    EXPECT_EQ(HSItoColor(c.h, 1, 1.0 / 3), c.hsi) << c.h;
  }
  // NaN as saturation and lightness counts as 0, hence black.
  EXPECT_EQ(HSLtoColor(0, nan, nan), clBlack);
}

TEST(Colors, CMYAndCMYK) {
  double c, m, y, k;
  RGBtoCMY(255, 0, 51, c, m, y);
  EXPECT_DOUBLE_EQ(c, 0);
  EXPECT_DOUBLE_EQ(m, 1);
  EXPECT_DOUBLE_EQ(y, 0.8);
  Byte r, g, b;
  CMYtoRGB(c, m, y, r, g, b);
  EXPECT_EQ(RGB(r, g, b), RGB(255, 0, 51));
  CMYtoRGB(-1, 2, 0.5, r, g, b);
  EXPECT_EQ(RGB(r, g, b), RGB(255, 0, 128));  // 127.5 to even
  // The 1.5 is first limited to 1. The black part is the smallest ink, 0.2, and is simply
  // subtracted from the others, so y becomes 0.8 and comes back below as 1, not 1.5.
  c = 0.2, m = 0.5, y = 1.5;
  CMYtoCMYK(c, m, y, k);
  EXPECT_DOUBLE_EQ(k, 0.2);
  EXPECT_DOUBLE_EQ(c, 0);
  EXPECT_DOUBLE_EQ(m, 0.3);
  EXPECT_DOUBLE_EQ(y, 0.8);
  CMYKtoCMY(c, m, y, k);
  EXPECT_DOUBLE_EQ(c, 0.2);
  EXPECT_DOUBLE_EQ(m, 0.5);
  EXPECT_DOUBLE_EQ(y, 1);
}

TEST(Colors, RandomColorsDrawBlueGreenRed) {
  const int32_t saved = RandSeed();
  SetRandSeed(4711);
  const TColor c = RandomColor();
  SetRandSeed(4711);
  // Separate declarators are evaluated from left to right, which fixes the draw order. Calls
  // written as arguments of RGB would have no fixed order.
  const int b = Random(256), g = Random(256), r = Random(256);
  EXPECT_EQ(c, RGB(r, g, b));
  for (int i = 0; i < 300; ++i) {
    const TColor d = RandomColor(10, 20, 100, 100, 250, 5);  // blue range wraps past 255
    EXPECT_GE(GetRValue(d), 10);
    EXPECT_LE(GetRValue(d), 20);
    EXPECT_EQ(GetGValue(d), 100);
    EXPECT_TRUE(GetBValue(d) >= 250 || GetBValue(d) <= 5) << int(GetBValue(d));
  }
  SetRandSeed(saved);
}

TEST(Colors, Wavelength) {
  struct Case {
    int w;
    double gamma;
    TColor c;
  } cases[] = {
      {300, 1, clBlack}, {379, 1, clBlack}, {780, 1, clBlack},          {440, 1, clBlue},
      {510, 1, clLime},  {700, 0.8, clRed}, {600, 1, RGB(255, 177, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(WavelengthToColor(c.w, c.gamma), c.c) << c.w;
}

// Several names can share one value, and the first in table order wins. A colour without a name
// comes back as its hex text.
TEST(Colors, Names) {
  EXPECT_EQ(ObtainColorName(clAqua), "Aqua");  // before Cyan and Cyan1
  EXPECT_EQ(ObtainColorName(clAqua, true), "$00FFFF00 (clAqua)");
  EXPECT_EQ(ObtainColorName(clGray), "Gray");  // before WebGray
  EXPECT_EQ(ObtainColorName(RGB(0xF0, 0xF8, 0xFF)), "AliceBlue");
  EXPECT_EQ(ObtainColorName(kA, true), "$00563412");
  EXPECT_EQ(ObtainColorName(kA), "$00563412");
  EXPECT_EQ(ObtainColorName(clNone), "$1FFFFFFF");
}

}  // namespace
}  // namespace qel
