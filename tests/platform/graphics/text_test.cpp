#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "qel/platform/graphics/bitmap.h"
#include "qel/platform/graphics/canvas.h"
#include "qel/platform/graphics/screen.h"
#include "tests/platform/graphics/pictures.h"

namespace qel {
namespace {

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qeltest::Blank(bmp, 200, 120);
    c = bmp.Canvas();
    c->Font()->SetName("Arial");
    c->Font()->SetSize(10);
    c->Font()->SetColor(clBlack);
    c->Brush()->SetStyle(bsClear);
    TTextMetric tm;
    ASSERT_TRUE(c->GetTextMetrics(tm)) << "the DejaVu fonts (fonts-dejavu-core) are not installed";
  }
  // The smallest rectangle holding every pixel that is not white (empty: Left > Right).
  TRect Inked() const {
    TRect r{bmp.Width(), bmp.Height(), -1, -1};
    for (int y = 0; y < bmp.Height(); ++y)
      for (int x = 0; x < bmp.Width(); ++x)
        if (bmp.ScanLine(y)[x] != clWhite) {
          r.Left = std::min(r.Left, x), r.Right = std::max(r.Right, x);
          r.Top = std::min(r.Top, y), r.Bottom = std::max(r.Bottom, y);
        }
    return r;
  }
  int Dark() const {
    int n = 0;
    for (int y = 0; y < bmp.Height(); ++y)
      for (int x = 0; x < bmp.Width(); ++x) n += GetRValue(bmp.ScanLine(y)[x]) < 128;
    return n;
  }
  int Count(TColor C) const {
    int n = 0;
    for (int y = 0; y < bmp.Height(); ++y)
      for (int x = 0; x < bmp.Width(); ++x) n += bmp.ScanLine(y)[x] == C;
    return n;
  }
  TBitmap bmp;
  TCanvas* c = nullptr;
};

TEST_F(TextTest, FontSizesAndHeights) {
  TFont f;
  EXPECT_EQ(f.Name(), "MS Sans Serif");
  EXPECT_EQ(f.Size(), 8);
  EXPECT_EQ(f.Height(), -11);
  EXPECT_EQ(f.PixelsPerInch(), 96);
  f.SetHeight(-16);
  EXPECT_EQ(f.Size(), 12);
  // Sizes whose height leaves the integer range saturate, both ways.
  for (const int size : {INT_MAX, INT_MIN, INT_MIN + 1}) {
    TFont big;
    big.SetSize(size);
    EXPECT_EQ(big.Height(), size > 0 ? -INT_MAX : INT_MAX);
    EXPECT_EQ(big.Size(), size > 0 ? 1610612735 : -1610612735);
  }
  // At a printer's resolution the same point size takes more pixels; assignment keeps points.
  TFont p;
  p.SetPixelsPerInch(150);
  p.SetSize(8);
  EXPECT_EQ(p.Height(), -17);
  p.SetStyle({fsBold, fsItalic});
  p.SetOrientation(900);
  f.Assign(&p);
  EXPECT_EQ(f.Size(), 8);
  EXPECT_EQ(f.Height(), -11);
  EXPECT_EQ(f.Style(), (TFontStyles{fsItalic, fsBold}));
  EXPECT_EQ(f.Orientation(), 900);
  EXPECT_TRUE(f.Style().Contains(fsBold));
  EXPECT_FALSE(f.Style().Contains(fsUnderline));
  EXPECT_EQ((f.Style() - TFontStyles{fsBold}), TFontStyles{fsItalic});
}

TEST_F(TextTest, MetricsArePlausible) {
  c->Font()->SetSize(8);
  TTextMetric tm;
  ASSERT_TRUE(c->GetTextMetrics(tm));
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmHeight, 13);  // an 8-point font on the screen
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 11);
  EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
  EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);  // set means variable pitch
  EXPECT_EQ(tm.tmWeight, 400);
  EXPECT_EQ(c->TextHeight("anything"), 13);
  const int m = c->TextWidth("M");
  EXPECT_GT(m, 4);
  EXPECT_EQ(c->TextWidth("MMMM"), 4 * m);
  EXPECT_LT(c->TextWidth("iii"), c->TextWidth("MMM"));
  EXPECT_EQ(c->TextWidth(""), 0);
  EXPECT_EQ(c->TextExtent("Mi"), (TSize{m + c->TextWidth("i"), 13}));
  // Bigger, bolder, fixed pitch.
  c->Font()->SetSize(16);
  EXPECT_GT(c->TextHeight("x"), 20);
  EXPECT_GT(c->TextWidth("M"), m);
  c->Font()->SetSize(8);
  c->Font()->SetStyle({fsBold});
  ASSERT_TRUE(c->GetTextMetrics(tm));
  EXPECT_EQ(tm.tmWeight, 700);
  c->Font()->SetStyle({});
  const int regular = c->TextWidth("Hello world");
  c->Font()->SetStyle({fsBold});
  EXPECT_GT(c->TextWidth("Hello world"), regular);
  c->Font()->SetName("Courier New");
  EXPECT_EQ(c->TextWidth("iii"), c->TextWidth("MMM"));
  ASSERT_TRUE(c->GetTextMetrics(tm));
  EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
  EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_MODERN);
  c->Font()->SetName("Times New Roman");
  ASSERT_TRUE(c->GetTextMetrics(tm));
  EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_ROMAN);
  // A font height far beyond any screen is drawn at the largest height the layer renders.
  c->Font()->SetHeight(-1000000);
  EXPECT_GT(c->TextHeight("x"), 2000);
}

TEST_F(TextTest, TextOutDrawsGlyphsInsideTheCell) {
  const std::string text = "Hello, world";
  const TSize ext = c->TextExtent(text);
  c->TextOut(20, 30, text);
  EXPECT_EQ(c->PenPos(), (TPoint{20 + ext.cx, 30}));
  const TRect ink = Inked();
  EXPECT_GE(ink.Left, 20);
  EXPECT_LT(ink.Right, 20 + ext.cx);
  EXPECT_GE(ink.Top, 30);
  EXPECT_LT(ink.Bottom, 30 + ext.cy);
  // Most of the width and height of the cell is used.
  EXPECT_GT(ink.Right - ink.Left, ext.cx * 3 / 4);
  EXPECT_GT(ink.Bottom - ink.Top, ext.cy / 2);
  EXPECT_GT(Dark(), 40);
  // Two levels only when smoothing is off.
  qeltest::Blank(bmp, 200, 120);
  c->Font()->SetQuality(fqNonAntialiased);
  c->TextOut(20, 30, text);
  EXPECT_EQ(Count(clBlack) + Count(clWhite), 200 * 120);
  EXPECT_GT(Count(clBlack), 40);
}

TEST_F(TextTest, OpaqueBackgroundFillsExactlyTheCell) {
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBlue);
  c->Font()->SetColor(clRed);
  const TSize ext = c->TextExtent("Tag");
  c->TextOut(5, 7, "Tag");
  for (int y = 7; y < 7 + ext.cy; ++y)
    for (int x = 5; x < 5 + ext.cx; ++x) ASSERT_NE(bmp.ScanLine(y)[x], clWhite) << x << "," << y;
  // Outside the cell only a glyph's overhang, if any.
  const TRect ink = Inked();
  EXPECT_GE(ink.Left, 5 - 2);
  EXPECT_LE(ink.Right, 5 + ext.cx + 1);
  EXPECT_EQ(ink.Top, 7);
  EXPECT_EQ(ink.Bottom, 7 + ext.cy - 1);
  EXPECT_GT(Count(clBlue), 0);
  EXPECT_GT(Count(clRed), 0);
}

TEST_F(TextTest, RotatedTextRunsUpwards) {
  c->Font()->SetOrientation(900);
  const TSize ext = c->TextExtent("Rotated text");
  EXPECT_EQ(ext, (TSize{c->TextWidth("Rotated text"), c->TextHeight("x")}));
  c->TextOut(50, 100, "Rotated text");
  const TRect ink = Inked();
  // The base line points up from (50, 100); the glyphs' tops face left.
  EXPECT_GE(ink.Left, 50 - 1);
  EXPECT_LE(ink.Right, 50 + ext.cy + 1);
  EXPECT_LE(ink.Bottom, 100 + 1);
  EXPECT_GE(ink.Top, 100 - ext.cx - 1);
  EXPECT_GT(ink.Bottom - ink.Top, 2 * (ink.Right - ink.Left));
  // Opaque rotated text fills the turned cell.
  qeltest::Blank(bmp, 200, 120);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBlue);
  c->Font()->SetOrientation(-900);  // the same as 2700: downwards
  c->TextOut(50, 10, "Down");
  const TRect down = Inked();
  const TSize e2 = c->TextExtent("Down");
  EXPECT_NEAR(down.Right, 50, 1);
  EXPECT_NEAR(down.Left, 50 - e2.cy + 1, 1);
  EXPECT_NEAR(down.Bottom, 10 + e2.cx - 1, 1);
}

TEST_F(TextTest, StylesAndCodePage) {
  // The euro sign is byte 0x80 in Windows-1252; it is drawn as the euro sign, not as a box.
  const int euro = c->TextWidth("\x80");
  EXPECT_GT(euro, 0);
  c->TextOut(10, 10, "\x80");
  EXPECT_GT(Dark(), 5);
  c->TextOut(10, 60, "\x81");  // undefined in the code page: the missing-glyph box
  const TSize ext = c->TextExtent("\x80");
  bool differs = c->TextWidth("\x81") != euro;
  for (int y = 0; y < ext.cy && !differs; ++y)
    for (int x = 0; x < ext.cx && !differs; ++x) differs = bmp.ScanLine(10 + y)[10 + x] != bmp.ScanLine(60 + y)[10 + x];
  EXPECT_TRUE(differs);
  qeltest::Blank(bmp, 200, 120);
  c->TextOut(10, 10, "\xE9");  // e acute
  EXPECT_GT(Dark(), 3);
  // Underline: a row below the base line is black across the text.
  qeltest::Blank(bmp, 200, 120);
  c->Font()->SetStyle({fsUnderline});
  TTextMetric tm;
  c->GetTextMetrics(tm);
  const int w = c->TextWidth("under");
  c->TextOut(10, 10, "under");
  bool line = false;
  for (int y = 10 + tm.tmAscent; y < 10 + tm.tmHeight && !line; ++y) {
    int n = 0;
    for (int x = 10; x < 10 + w; ++x) n += bmp.ScanLine(y)[x] == clBlack;
    line = n == w;
  }
  EXPECT_TRUE(line);
  // Italic leans: the top of a vertical stroke lies right of its foot.
  qeltest::Blank(bmp, 200, 120);
  c->Font()->SetStyle({fsItalic});
  c->Font()->SetSize(30);
  c->TextOut(10, 10, "l");
  c->GetTextMetrics(tm);
  const auto firstInk = [&](int y) {
    for (int x = 0; x < 200; ++x)
      if (GetRValue(bmp.ScanLine(y)[x]) < 128) return x;
    return -1;
  };
  EXPECT_GT(firstInk(10 + tm.tmAscent / 3), firstInk(10 + tm.tmAscent - 2));
}

TEST_F(TextTest, ScreenFontsAndCanvasWithoutBitmap) {
  const TStringList& fonts = Screen()->Fonts();
  for (const char* name : {"Arial", "Times New Roman", "Courier New", "MS Sans Serif", "DejaVu Sans"})
    EXPECT_GE(fonts.IndexOf(name), 0) << name;
  EXPECT_GE(fonts.IndexOf("arial"), 0);
  EXPECT_LT(fonts.IndexOf("Wingdings"), 0);
  EXPECT_EQ(Screen()->PixelsPerInch(), 96);
  TCanvas loose;
  loose.TextOut(3, 4, "abc");
  EXPECT_EQ(loose.PenPos(), (TPoint{3 + loose.TextWidth("abc"), 4}));
  EXPECT_GT(loose.TextWidth("abc"), 0);
}

}  // namespace
}  // namespace qel
