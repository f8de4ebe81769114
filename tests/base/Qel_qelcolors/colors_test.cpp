#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "qel/base/Qel_qelcolors.h"
#include "qel/platform/rtl/random.h"
#include "qel/platform/rtl/stringlist.h"
#include "tests/support/temp_dir.h"
#include "qel/platform/rtl/textfile.h"

namespace qel {
namespace {

// Asymmetric channels everywhere, so a red/blue swap shows.
constexpr TColor kA = RGB(0x12, 0x34, 0x56);

int IndexOfName(std::string_view Name) {
  for (int i = 0; i < 466; ++i)
    if (AllQELColorNames[i] == Name) return i;
  return -1;
}

TEST(ColorTables, BasicEntriesX11ValuesAndOverrides) {
  struct Case {
    std::string_view name;
    TColor value;
  } cases[] = {
      {"Black", clBlack},
      {"Maroon", clMaroon},
      {"Navy", clNavy},
      {"Aqua", clAqua},
      {"Cream", clCream},
      {"MedGray", clMedGray},
      {"AliceBlue", RGB(0xF0, 0xF8, 0xFF)},
      {"DarkOrange3", RGB(205, 102, 0)},
      {"LightGoldenRod", RGB(238, 221, 130)},
      {"Crimson", RGB(0xDC, 0x14, 0x3C)},
      {"Bronze", RGB(0x99, 0x88, 0x77)},
      {"SkyBlue", clSkyBlue},
      {"SkyBlue1", RGB(0x87, 0xCE, 0xEB)},
      {"WebMaroon", clMaroon},
      {"YellowGreen", RGB(154, 205, 50)},
  };
  for (const auto& c : cases) {
    const int i = IndexOfName(c.name);
    ASSERT_GE(i, 0) << c.name;
    EXPECT_EQ(AllQELColors[i], c.value) << c.name;
  }
  EXPECT_EQ(AllQELColorNames[0], "Black");
  EXPECT_EQ(AllQELColorNames[19], "AliceBlue");
  EXPECT_EQ(AllQELColorNames[465], "YellowGreen");
  EXPECT_EQ(std::set<TColor>(std::begin(AllQELColors), std::end(AllQELColors)).size(), 417u);
}

TEST(ColorTables, X11AndPredefined) {
  EXPECT_EQ(X11Colors[0], RGB(0xF0, 0xF8, 0xFF));  // AliceBlue
  EXPECT_EQ(X11Colors[2], clAqua);
  EXPECT_EQ(X11Colors[19], RGB(0xDC, 0x14, 0x3C));  // Crimson
  EXPECT_EQ(X11Colors[144], RGB(154, 205, 50));     // YellowGreen
  EXPECT_EQ(PredefinedColors[16], clMoneyGreen);
  EXPECT_EQ(PredefinedColors[17], clSkyBlue);
  EXPECT_EQ(PredefinedColors[18], clCream);
  EXPECT_EQ(PredefinedColors[20], static_cast<TColor>(0xFF00000Au));
  EXPECT_EQ(PredefinedColors[29], clDefault);
  EXPECT_EQ(PredefinedColors[40], clNone);
  EXPECT_EQ(PredefinedColors[46], static_cast<TColor>(0xFF000008u));
  EXPECT_EQ(ColorArray_Rainbow[2], RGB(0x00, 0x12, 0xEF));
}

TEST(Colors, Interpolation) {
  EXPECT_EQ(InterpolateColor(clBlack, clWhite, 0.5), RGB(0x7F, 0x7F, 0x7F));
  EXPECT_EQ(InterpolateColor(clBlack, clWhite, 2), clWhite);
  EXPECT_EQ(InterpolateColor(clBlack, clWhite, -1), clBlack);
  EXPECT_EQ(InterpolateColor(clBlack, clWhite, std::nan("")), clBlack);
  // Truncation towards zero on a falling channel: 30 - 7.5 = 22.5 gives 22.
  EXPECT_EQ(InterpolateColor(RGB(10, 20, 30), RGB(110, 20, 0), 0.25), RGB(35, 20, 22));
  EXPECT_EQ(MeanColor(RGB(0, 100, 200), RGB(100, 0, 0)), RGB(50, 50, 100));
  EXPECT_EQ(Interpolate3Colors(clRed, clLime, clBlue, 0.25), RGB(127, 127, 0));
  EXPECT_EQ(Interpolate3Colors(clRed, clLime, clBlue, 0.75), RGB(0, 127, 127));
  EXPECT_EQ(Interpolate3Colors(clRed, clLime, clBlue, 5), clBlue);
}

TEST(Colors, ChannelOperationsAndHexText) {
  EXPECT_EQ(ReverseRGBColor(kA), RGB(0x56, 0x34, 0x12));
  EXPECT_EQ(InvertColor(RGB(0, 100, 255)), RGB(255, 155, 0));
  EXPECT_EQ(ReverseRGBColor(clNone), clWhite);  // the high byte is not a channel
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
  EXPECT_DOUBLE_EQ(RGBColorDistance(clRed, clBlack), std::sqrt(1.0 / 3));
  EXPECT_EQ(ContrastBWColor(clYellow), clBlack);
  EXPECT_EQ(ContrastBWColor(clNavy), clWhite);
  EXPECT_EQ(ContrastBWColor(clRed, 77), clWhite);
  EXPECT_EQ(ContrastBWColor(clRed, 76), clBlack);
}

TEST(Colors, RGBToHueModels) {
  double h, s, v;
  RGBtoHSV(128, 128, 128, h, s, v);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(s, 0);
  EXPECT_DOUBLE_EQ(v, 128 / 255.0);
  RGBtoHSV(0, 0, 0, h, s, v);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 0);
  RGBtoHSV(255, 0, 128, h, s, v);
  EXPECT_NEAR(h, 360 - 60 * 128 / 255.0, 1e-12);
  EXPECT_DOUBLE_EQ(s, 1);
  RGBtoHSI(0, 0, 255, h, s, v);
  EXPECT_DOUBLE_EQ(h, 240);
  EXPECT_DOUBLE_EQ(s, 1);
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
  EXPECT_EQ(AdjustColorIntSat(clRed, -1, 0), RGB(85, 85, 85));
  // Models that invert exactly give the colour back.
  for (TColor c : {kA, RGB(0xF0, 0x80, 0x10), RGB(200, 30, 90), clTeal, clMedGray}) {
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
  for (const auto& c : cases) {
    EXPECT_EQ(HSLtoColor(c.h, 1, 0.5), c.hsl) << c.h;
    EXPECT_EQ(HSVtoColor(c.h, 1, 1), c.hsv) << c.h;
  }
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
  for (const auto& c : cases) {
    EXPECT_EQ(HSLtoColor(c.h, 1, 0.5), c.hsl) << c.h;
    EXPECT_EQ(HSItoColor(c.h, 1, 1.0 / 3), c.hsi) << c.h;
  }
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

TEST(Colors, Names) {
  EXPECT_EQ(ObtainColorName(clAqua), "Aqua");  // before Cyan and Cyan1
  EXPECT_EQ(ObtainColorName(clAqua, true), "$00FFFF00 (clAqua)");
  EXPECT_EQ(ObtainColorName(clGray), "Gray");  // before WebGray
  EXPECT_EQ(ObtainColorName(RGB(0xF0, 0xF8, 0xFF)), "AliceBlue");
  EXPECT_EQ(ObtainColorName(kA, true), "$00563412");
  EXPECT_EQ(ObtainColorName(kA), "$00563412");
  EXPECT_EQ(ObtainColorName(clNone), "$1FFFFFFF");
}

// ---------------------------------------------------------------------------------------------

class ColorArrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ca.SetName("Pal");
    ca.OnChange = [this](TObject* Sender) {
      EXPECT_EQ(Sender, &ca);
      ++changes;
    };
  }
  // Entries 1..n set to RGB(i, 2i, 3i).
  void Ramp(int n) {
    ca.Resize(n);
    for (int i = 1; i <= n; ++i) ca.SetColorElem(i, RGB(i, 2 * i, 3 * i));
    changes = 0;
  }
  std::vector<TColor> Entries() const {
    std::vector<TColor> v;
    for (int i = 1; i <= ca.Size(); ++i) v.push_back(ca.GetColorElem(i));
    return v;
  }

  TColorArray ca;
  int changes = 0;
};

TEST_F(ColorArrayTest, CreatedWithTheRainbow) {
  TColorArray fresh;
  EXPECT_EQ(fresh.Size(), 1000);
  EXPECT_EQ(fresh.GetColorElem(1), ColorArray_Rainbow[0]);
  EXPECT_EQ(fresh.GetColorElem(100), ColorArray_Rainbow[1]);
  EXPECT_EQ(fresh.GetColorElem(1000), ColorArray_Rainbow[10]);
  fresh.Fill(clRed);
  fresh.Restore();  // the backup holds the rainbow
  EXPECT_EQ(fresh.GetColorElem(1000), ColorArray_Rainbow[10]);
}

TEST_F(ColorArrayTest, IndicesAreClampedOnReadAndIgnoredOnWrite) {
  Ramp(10);
  EXPECT_EQ(ca.GetColorElem(0), RGB(1, 2, 3));
  EXPECT_EQ(ca.GetColorElem(-7), RGB(1, 2, 3));
  EXPECT_EQ(ca.GetColorElem(15), RGB(10, 20, 30));
  EXPECT_EQ(ca.ColorElem(4), RGB(4, 8, 12));
  ca.SetColorElem(0, kA);
  ca.SetColorElem(11, kA);
  ca.SetColorElem(-1, kA);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(ca.GetColorElem(1), RGB(1, 2, 3));
  ca.SetColorElem(10, kA);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(ca.GetColorElem(10), kA);
}

TEST_F(ColorArrayTest, Resize) {
  Ramp(10);
  EXPECT_FALSE(ca.Resize(0));
  EXPECT_TRUE(ca.Resize(10));
  EXPECT_EQ(changes, 0);
  ca.SetSize(-3);
  EXPECT_EQ(ca.Size(), 10);
  ca.Backup();
  EXPECT_TRUE(ca.Resize(12));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(ca.GetColorElem(10), RGB(10, 20, 30));
  EXPECT_EQ(ca.GetColorElem(12), 0);
  ca.SetSize(3);
  EXPECT_EQ(Entries(), (std::vector<TColor>{RGB(1, 2, 3), RGB(2, 4, 6), RGB(3, 6, 9)}));
  ca.Restore();  // the backup follows the size
  EXPECT_EQ(ca.Size(), 3);
}

TEST_F(ColorArrayTest, FillByInterpolation) {
  ca.Resize(5);
  changes = 0;
  const TColor one[] = {kA};
  ca.Fill(clWhite);
  ca.FillByInterpolation(0, one);
  EXPECT_EQ(changes, 1);  // the Fill only
  EXPECT_EQ(ca.GetColorElem(3), clWhite);
  ca.FillByInterpolation(0, {RGB(0, 0, 100), RGB(200, 100, 0)});
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(Entries(), (std::vector<TColor>{RGB(40, 20, 80), RGB(80, 40, 60), RGB(120, 60, 40), RGB(160, 80, 20),
                                            RGB(200, 100, 0)}));
}

TEST_F(ColorArrayTest, QuantisedFillKeepsIndicesInTheColourList) {
  ca.Resize(1000);
  ca.FillByInterpolation(4, ColorArray_Rainbow);
  const auto e = Entries();
  EXPECT_LE(std::set<TColor>(e.begin(), e.end()).size(), 5u);
  // More colours than entries: a quantised step of 0 must not reach before the first colour.
  ca.Resize(3);
  ca.FillByInterpolation(1, ColorArray_Contrast);
  EXPECT_EQ(ca.GetColorElem(1), ColorArray_Contrast[0]);
}

TEST_F(ColorArrayTest, LogTransform) {
  Ramp(10);
  ca.LogTransform(0);
  EXPECT_EQ(ca.GetColorElem(7), RGB(7, 14, 21));
  ca.LogTransform(std::nan(""));
  EXPECT_EQ(ca.GetColorElem(7), RGB(7, 14, 21));
  ca.LogTransform(5);  // clamped to 1
  const int expect[] = {1, 4, 6, 7, 8, 9, 9, 10, 10, 10};
  for (int i = 1; i <= 10; ++i)
    EXPECT_EQ(ca.GetColorElem(i), RGB(expect[i - 1], 2 * expect[i - 1], 3 * expect[i - 1])) << i;
  EXPECT_EQ(changes, 3);
  // A single entry has nothing to stretch.
  ca.Resize(1);
  ca.SetColorElem(1, kA);
  ca.LogTransform(1);
  EXPECT_EQ(ca.GetColorElem(1), kA);
}

TEST_F(ColorArrayTest, WholeTableTransforms) {
  Ramp(3);
  ca.MirrorColors();
  EXPECT_EQ(Entries(), (std::vector<TColor>{RGB(3, 6, 9), RGB(2, 4, 6), RGB(1, 2, 3)}));
  ca.ReverseRGB();
  EXPECT_EQ(ca.GetColorElem(1), RGB(9, 6, 3));
  ca.InvertColors();
  EXPECT_EQ(ca.GetColorElem(1), RGB(246, 249, 252));
  EXPECT_EQ(changes, 3);
  ca.Backup();  // no event
  EXPECT_EQ(changes, 3);
  ca.Fill(clRed);
  ca.Restore();
  EXPECT_EQ(changes, 5);
  EXPECT_EQ(ca.GetColorElem(1), RGB(246, 249, 252));
}

TEST_F(ColorArrayTest, ColorToIndex) {
  Ramp(5);
  ca.SetColorElem(4, RGB(2, 4, 6));  // a tie with entry 2
  double d = -1;
  EXPECT_EQ(ca.ColorToIndex(RGB(2, 4, 6), d), 2);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(ca.ColorToIndex(RGB(5, 10, 16), d), 5);
  EXPECT_DOUBLE_EQ(d, RGBColorDistance(RGB(5, 10, 16), RGB(5, 10, 15)));
  ca.Fill(clWhite);
  EXPECT_EQ(ca.ColorToIndex(clBlack, d), 1);
  EXPECT_EQ(d, 1);
}

TEST_F(ColorArrayTest, CopyFrom) {
  TColorArray src;
  src.Resize(5);
  for (int i = 1; i <= 5; ++i) src.SetColorElem(i, RGB(0, 0, i));
  ca.Resize(10);
  ca.Fill(0);
  changes = 0;
  ca.CopyFrom(nullptr, 1, 5, 1);
  EXPECT_EQ(changes, 0);
  ca.CopyFrom(&src, 4, 100, 9);  // 4..5 to 9..10
  ca.CopyFrom(&src, 3, -2, -1);  // swapped to 1..3, to -1..1
  EXPECT_EQ(Entries(), (std::vector<TColor>{RGB(0, 0, 3), 0, 0, 0, 0, 0, 0, 0, RGB(0, 0, 4), RGB(0, 0, 5)}));
  EXPECT_EQ(changes, 2);
  // Within one table the range is read before it is written.
  Ramp(7);
  ca.CopyFrom(&ca, 1, 4, 3);
  const int expect[] = {1, 2, 1, 2, 3, 4, 7};
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(GetRValue(ca.GetColorElem(i)), expect[i - 1]) << i;
}

TEST_F(ColorArrayTest, AssignAndIsEqual) {
  Ramp(4);
  ca.Backup();
  TColorArray other;
  int otherChanges = 0;
  other.OnChange = [&](TObject*) { ++otherChanges; };
  EXPECT_FALSE(other.IsEqual(&ca));
  EXPECT_FALSE(ca.IsEqual(nullptr));
  other.Assign(&ca);
  EXPECT_EQ(otherChanges, 0);
  EXPECT_TRUE(other.IsEqual(&ca));
  other.Fill(0);
  other.Restore();  // the backup came along
  EXPECT_TRUE(other.IsEqual(&ca));
  TStringList list;
  EXPECT_THROW(ca.Assign(&list), EConvertError);
  EXPECT_THROW(list.Assign(&ca), EConvertError);
}

class PaletteFileTest : public ColorArrayTest {
 protected:
  qeltest::TempDir dir;
  std::string file = dir.File("pal.txt");
};

TEST_F(PaletteFileTest, WriteLayoutAndReadBack) {
  Ramp(4);
  ca.SetColorElem(2, kA);
  ASSERT_TRUE(ca.StoreOnFile(3, 0, file));  // swapped to 0..3, raised to 1
  EXPECT_EQ(qeltest::ReadBytes(file), "1 3\r\n00030201\r\n00563412\r\n00090603\r\n");
  TColorArray back;
  int backChanges = 0;
  back.OnChange = [&](TObject*) { ++backChanges; };
  ASSERT_TRUE(back.LoadFromFile(file, true));
  EXPECT_EQ(back.Size(), 3);
  EXPECT_EQ(back.GetColorElem(2), kA);
  EXPECT_EQ(back.GetColorElem(3), RGB(3, 6, 9));
  EXPECT_GE(backChanges, 1);
}

TEST_F(PaletteFileTest, ReaderEdgeCases) {
  Ramp(5);
  // A header larger than the table without AdjustSize: false, nothing changed, still an event.
  qeltest::WriteBytes(file, "1 6\r\n000000FF\r\n");
  EXPECT_FALSE(ca.LoadFromFile(file, false));
  EXPECT_EQ(ca.GetColorElem(1), RGB(1, 2, 3));
  EXPECT_EQ(changes, 1);
  // Lines with '$', unreadable lines and missing lines leave their entries; indices below 1 skip.
  qeltest::WriteBytes(file, "0 4\r\n00000001\r\n$00563412\r\nzz\r\n");
  EXPECT_TRUE(ca.LoadFromFile(file, false));
  EXPECT_EQ(Entries(), (std::vector<TColor>{kA, RGB(2, 4, 6), RGB(3, 6, 9), RGB(4, 8, 12), RGB(5, 10, 15)}));
  // A huge range in a short file ends at the end of the file.
  qeltest::WriteBytes(file, "-2000000000 2\r\n00000001\r\n");
  EXPECT_TRUE(ca.LoadFromFile(file, false));
  for (const char* bad : {"", "x 3\r\n", "3\r\n", "1 -\r\n"}) {
    qeltest::WriteBytes(file, bad);
    EXPECT_FALSE(ca.LoadFromFile(file, true)) << bad;
  }
  EXPECT_EQ(ca.Size(), 5);
  EXPECT_FALSE(ca.LoadFromFile(dir.File("missing.txt"), true));
  EXPECT_FALSE(ca.StoreOnFile(1, 5, dir.File("no/such/dir.txt")));
}

TEST_F(PaletteFileTest, WriterOnAnOpenFile) {
  Ramp(3);
  TextFile f(file);
  f.Rewrite();
  f.WriteLn("head");
  EXPECT_TRUE(ca.WriteToOpenTextFile(f, 2, 99));
  f.CloseFile();
  EXPECT_EQ(qeltest::ReadBytes(file), "head\r\n2 3\r\n00060402\r\n00090603\r\n");
  TextFile closed(file);
  EXPECT_FALSE(ca.WriteToOpenTextFile(closed, 1, 3));
  EXPECT_FALSE(ca.ReadFromOpenTextFile(closed, true));
}

TEST(ColorUnit, StartedByThePackage) { EXPECT_NE(Qel_qelcolors_Unit.Counter(), 0); }

}  // namespace
}  // namespace qel
