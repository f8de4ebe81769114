#include <gtest/gtest.h>

#include <utility>

#include "qel/platform/graphics/bitmap.h"
#include "qel/platform/graphics/canvas.h"
#include "qel/platform/graphics/colors.h"
#include "qel/platform/graphics/images.h"
#include "tests/platform/graphics/pictures.h"

namespace qel {
namespace {

using qeltest::Blank;
using qeltest::Picture;
using qeltest::Rows;

// A row of grey levels, one pixel each.
void Greys(TBitmap& B, std::initializer_list<int> Levels) {
  B.SetSize(static_cast<int>(Levels.size()), 1);
  int x = 0;
  for (int v : Levels) B.ScanLine(0)[x++] = RGB(uint8_t(v), uint8_t(v), uint8_t(v));
}

int GreyAt(const TBitmap& B, int X, int Y = 0) { return GetRValue(B.ScanLine(Y)[X]); }

// Each copy mode on source S, brush P and destination D, through one pixel.
TEST(CanvasCopyTest, CopyModes) {
  const uint32_t S = 0x00C3A50Fu, P = 0x00336699u, D = 0x005A5AF0u;
  const std::pair<TCopyMode, uint32_t> cases[] = {
      {cmSrcCopy, S},         {cmSrcAnd, S & D},  {cmSrcPaint, S | D},       {cmSrcInvert, S ^ D},
      {cmSrcErase, S & ~D},   {cmNotSrcCopy, ~S}, {cmNotSrcErase, ~(S | D)}, {cmMergeCopy, P & S},
      {cmMergePaint, ~S | D}, {cmPatCopy, P},     {cmPatPaint, P | ~S | D},  {cmPatInvert, P ^ D},
      {cmDstInvert, ~D},      {cmBlackness, 0},   {cmWhiteness, 0xFFFFFF}};
  TBitmap src, dst;
  src.SetSize(1, 1);
  src.ScanLine(0)[0] = static_cast<TColor>(S);
  for (const auto& [mode, want] : cases) {
    dst.SetSize(1, 1);
    dst.ScanLine(0)[0] = static_cast<TColor>(D);
    TCanvas* c = dst.Canvas();
    c->Brush()->SetColor(static_cast<TColor>(P));
    c->SetCopyMode(mode);
    c->CopyRect(TRect{0, 0, 1, 1}, src.Canvas(), TRect{0, 0, 1, 1});
    EXPECT_EQ(static_cast<uint32_t>(dst.ScanLine(0)[0]), want & 0xFFFFFFu) << std::hex << mode;
  }
}

// The transparent painting of a text strip: AND with a mask (black where the glyphs are, white
// elsewhere), then OR with the picture on black: only the glyph pixels change.
TEST(CanvasCopyTest, MaskAndOrPaintsOnlyTheGlyphs) {
  TBitmap back, mask, picture;
  Blank(back, 4, 1);
  back.Canvas()->Brush()->SetColor(clBlue);
  back.Canvas()->FillRect(TRect{0, 0, 4, 1});
  Blank(mask, 4, 1);
  mask.ScanLine(0)[1] = clBlack;
  mask.ScanLine(0)[2] = clBlack;
  picture.SetSize(4, 1);
  for (int x = 0; x < 4; ++x) picture.ScanLine(0)[x] = clBlack;
  picture.ScanLine(0)[1] = clRed;
  picture.ScanLine(0)[2] = clWhite;
  TCanvas* c = back.Canvas();
  c->SetCopyMode(cmSrcAnd);
  c->CopyRect(TRect{0, 0, 4, 1}, mask.Canvas(), TRect{0, 0, 4, 1});
  c->SetCopyMode(cmSrcPaint);
  c->CopyRect(TRect{0, 0, 4, 1}, picture.Canvas(), TRect{0, 0, 4, 1});
  EXPECT_EQ(Picture(back), Rows({"br.b"}));
}

TEST(CanvasCopyTest, CopyIsClippedOnBothSides) {
  TBitmap src, dst;
  src.SetSize(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) src.ScanLine(y)[x] = clBlack;
  Blank(dst, 4, 3);
  // Half of the source rectangle lies left of its bitmap, half of the destination below its own.
  dst.Canvas()->CopyRect(TRect{1, 2, 5, 4}, src.Canvas(), TRect{-2, 0, 2, 2});
  EXPECT_EQ(Picture(dst), Rows({"....", "....", "...#"}));
  Blank(dst, 4, 3);
  dst.Canvas()->Draw(-1, 1, &src);
  EXPECT_EQ(Picture(dst), Rows({"....", "##..", "##.."}));
}

TEST(CanvasCopyTest, OverlappingCopyOnOneBitmap) {
  TBitmap b;
  Greys(b, {10, 20, 30, 40, 50, 60});
  b.Canvas()->CopyRect(TRect{1, 0, 6, 1}, b.Canvas(), TRect{0, 0, 5, 1});
  for (int x = 0; x < 6; ++x) EXPECT_EQ(GreyAt(b, x), 10 * std::max(x, 1)) << x;
}

TEST(CanvasCopyTest, NearestStretch) {
  TBitmap src, dst;
  Greys(src, {0, 100, 200, 250});
  dst.SetSize(8, 1);
  TCanvas* c = dst.Canvas();
  c->SetStretchBltMode(COLORONCOLOR);
  c->StretchDraw(TRect{0, 0, 8, 1}, &src);
  const int up[] = {0, 0, 100, 100, 200, 200, 250, 250};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(GreyAt(dst, x), up[x]) << x;
  // Shrinking takes the pixel under each destination pixel's centre.
  dst.SetSize(2, 1);
  c->StretchDraw(TRect{0, 0, 2, 1}, &src);
  EXPECT_EQ(GreyAt(dst, 0), 100);
  EXPECT_EQ(GreyAt(dst, 1), 250);
  // A destination of negative width mirrors.
  dst.SetSize(4, 1);
  c->StretchDraw(TRect{4, 0, 0, 1}, &src);
  const int mirrored[] = {250, 200, 100, 0};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(GreyAt(dst, x), mirrored[x]) << x;
}

TEST(CanvasCopyTest, HalftoneStretchAveragesTheCoveredArea) {
  TBitmap src, dst;
  TCanvas* c = dst.Canvas();
  EXPECT_EQ(c->SetStretchBltMode(HALFTONE), COLORONCOLOR);
  EXPECT_EQ(c->StretchBltMode(), HALFTONE);
  EXPECT_EQ(c->SetStretchBltMode(99), 0);
  // 3 -> 2: each destination pixel covers one and a half source pixels.
  Greys(src, {0, 90, 180});
  dst.SetSize(2, 1);
  c->StretchDraw(TRect{0, 0, 2, 1}, &src);
  EXPECT_EQ(GreyAt(dst, 0), 30);
  EXPECT_EQ(GreyAt(dst, 1), 150);
  // 4 -> 2 on a checker board: mid grey, halves rounded up.
  Greys(src, {0, 255, 0, 255});
  c->StretchDraw(TRect{0, 0, 2, 1}, &src);
  EXPECT_EQ(GreyAt(dst, 0), 128);
  EXPECT_EQ(GreyAt(dst, 1), 128);
  // Both axes: 2 x 2 blocks of a 4 x 4 picture become its four block means.
  src.SetSize(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.ScanLine(y)[x] = RGB(uint8_t(x * 40 + y * 10), 7, uint8_t(255 - x * y * 10));
  dst.SetSize(2, 2);
  c->StretchDraw(TRect{0, 0, 2, 2}, &src);
  for (int by = 0; by < 2; ++by)
    for (int bx = 0; bx < 2; ++bx) {
      int r = 0, b = 0;
      for (int y = 2 * by; y < 2 * by + 2; ++y)
        for (int x = 2 * bx; x < 2 * bx + 2; ++x)
          r += GetRValue(src.ScanLine(y)[x]), b += GetBValue(src.ScanLine(y)[x]);
      const TColor got = dst.ScanLine(by)[bx];
      EXPECT_EQ(GetRValue(got), (r + 2) / 4);
      EXPECT_EQ(GetGValue(got), 7);
      EXPECT_EQ(GetBValue(got), (b + 2) / 4);
    }
  // A uniform picture stays exact at any scale; growing repeats it.
  Greys(src, {17, 17, 17, 17, 17});
  dst.SetSize(13, 1);
  c->StretchDraw(TRect{0, 0, 13, 1}, &src);
  for (int x = 0; x < 13; ++x) EXPECT_EQ(GreyAt(dst, x), 17);
  // Equal sizes copy exactly.
  qeltest::Colourful(src, 5, 4);
  dst.SetSize(5, 4);
  c->StretchDraw(TRect{0, 0, 5, 4}, &src);
  EXPECT_TRUE(qeltest::SamePixels(src, dst));
}

// Source pixels outside the source bitmap leave the destination alone, in both modes.
TEST(CanvasCopyTest, StretchFromBeyondTheSource) {
  for (const int mode : {COLORONCOLOR, HALFTONE}) {
    TBitmap src, dst;
    Greys(src, {0, 0});
    Blank(dst, 8, 1);
    TCanvas* c = dst.Canvas();
    c->SetStretchBltMode(mode);
    c->CopyRect(TRect{0, 0, 8, 1}, src.Canvas(), TRect{0, 0, 4, 1});
    EXPECT_EQ(Picture(dst), Rows({"####...."})) << mode;
  }
}

TEST(CanvasCopyTest, HugeDestinationsAreCheap) {
  TBitmap src, dst;
  Greys(src, {10, 20});
  dst.SetSize(4, 1);
  TCanvas* c = dst.Canvas();
  for (const int mode : {COLORONCOLOR, HALFTONE}) {
    c->SetStretchBltMode(mode);
    c->StretchDraw(TRect{-2000000000, 0, 2000000000, 1}, &src);
    EXPECT_EQ(GreyAt(dst, 0), 20) << mode;
  }
  // A huge source: only its part on the bitmap counts (the third pixel covers it whole).
  Greys(dst, {1, 2, 3, 4});
  c->SetStretchBltMode(HALFTONE);
  c->CopyRect(TRect{0, 0, 4, 1}, src.Canvas(), TRect{-2000000000, 0, 2000000000, 1});
  const int want[] = {1, 2, 15, 4};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(GreyAt(dst, x), want[x]) << x;
}

TEST(CanvasCopyTest, DrawTakesAnyGraphic) {
  TPngImage png;
  TBitmap pic, dst;
  qeltest::Colourful(pic, 3, 2);
  png.Assign(&pic);
  Blank(dst, 5, 4);
  dst.Canvas()->Draw(1, 1, &png);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.ScanLine(y + 1)[x + 1], pic.ScanLine(y)[x]);
  dst.Canvas()->Draw(0, 0, nullptr);
}

}  // namespace
}  // namespace qel
