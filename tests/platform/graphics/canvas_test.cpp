#include "qel/platform/graphics/canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "qel/platform/graphics/bitmap.h"
#include "qel/platform/graphics/colors.h"
#include "tests/platform/graphics/pictures.h"

namespace qel {
namespace {

using qeltest::Blank;
using qeltest::Picture;
using qeltest::Rows;

class CanvasTest : public ::testing::Test {
 protected:
  TCanvas* Fresh(int W, int H) {
    Blank(bmp, W, H);
    TCanvas* c = bmp.Canvas();
    const TPen pen;
    const TBrush brush;
    c->SetPen(&pen);
    c->SetBrush(&brush);
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetColor(clRed);
    return c;
  }
  std::set<std::pair<int, int>> Set(TColor C) const {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < bmp.Height(); ++y)
      for (int x = 0; x < bmp.Width(); ++x)
        if (bmp.ScanLine(y)[x] == C) s.emplace(x, y);
    return s;
  }
  TBitmap bmp;
};

TEST_F(CanvasTest, LineLeavesOutItsEndPixel) {
  TCanvas* c = Fresh(7, 4);
  c->MoveTo(0, 0);
  c->LineTo(5, 2);
  EXPECT_EQ(Picture(bmp), Rows({"##.....", "..##...", "....#..", "......."}));
  EXPECT_EQ(c->PenPos(), (TPoint{5, 2}));
  // A line to the pen position itself draws nothing.
  c->LineTo(5, 2);
  EXPECT_EQ(c->Pixels(5, 2), clWhite);
}

// Every octant, both directions: the start pixel is drawn, the end pixel is not, each step of
// the longer axis gives one pixel, the pixels form a connected chain, and none lies more than
// half a pixel from the ideal line.
TEST_F(CanvasTest, LinesInEveryOctant) {
  const TPoint centre{20, 20};
  const TPoint ends[] = {{33, 24}, {24, 33}, {16, 33}, {7, 24}, {7, 16},  {16, 7}, {24, 7}, {33, 16},
                         {33, 20}, {20, 33}, {7, 20},  {20, 7}, {33, 33}, {7, 7},  {33, 7}, {7, 33}};
  for (const TPoint e : ends) {
    for (const bool reverse : {false, true}) {
      const TPoint a = reverse ? e : centre, b = reverse ? centre : e;
      TCanvas* c = Fresh(41, 41);
      c->MoveTo(a.X, a.Y);
      c->LineTo(b.X, b.Y);
      const auto px = Set(clBlack);
      const int dx = b.X - a.X, dy = b.Y - a.Y, n = std::max(std::abs(dx), std::abs(dy));
      SCOPED_TRACE(testing::Message() << a.X << "," << a.Y << " -> " << b.X << "," << b.Y);
      EXPECT_EQ(static_cast<int>(px.size()), n);
      EXPECT_TRUE(px.count({a.X, a.Y}));
      EXPECT_FALSE(px.count({b.X, b.Y}));
      std::set<int> major;
      for (const auto& [x, y] : px) {
        major.insert(std::abs(dx) >= std::abs(dy) ? x : y);
        // Distance from the ideal line along the shorter axis.
        const double dist = std::abs(dx) >= std::abs(dy) ? std::abs(a.Y + double(dy) * (x - a.X) / dx - y)
                                                         : std::abs(a.X + double(dx) * (y - a.Y) / dy - x);
        EXPECT_LE(dist, 0.5 + 1e-9);
        bool linked = px.size() == 1;
        for (int ny = -1; ny <= 1; ++ny)
          for (int nx = -1; nx <= 1; ++nx)
            if ((nx != 0 || ny != 0) && px.count({x + nx, y + ny})) linked = true;
        EXPECT_TRUE(linked);
      }
      EXPECT_EQ(static_cast<int>(major.size()), n);
    }
  }
}

TEST_F(CanvasTest, LinesFarOutsideAreClippedExactly) {
  TCanvas* c = Fresh(10, 3);
  c->MoveTo(-2000000000, 1);
  c->LineTo(2000000000, 1);
  EXPECT_EQ(Picture(bmp), Rows({"..........", "##########", ".........."}));
  // The same pixels as the part of a line that starts on the bitmap.
  Fresh(10, 10);
  c->MoveTo(-1000000000, -500000000);
  c->LineTo(1000000000, 500000000);
  TBitmap whole;
  whole.Assign(&bmp);
  Fresh(10, 10);
  c->MoveTo(0, 0);
  c->LineTo(20, 10);
  EXPECT_TRUE(qeltest::SamePixels(whole, bmp));
}

TEST_F(CanvasTest, WidePenDrawsRoundEnds) {
  TCanvas* c = Fresh(11, 9);
  c->Pen()->SetWidth(3);
  c->MoveTo(2, 4);
  c->LineTo(8, 4);
  EXPECT_EQ(Picture(bmp), Rows({"...........", "...........", "...........", ".#########.", ".#########.",
                                ".#########.", "...........", "...........", "..........."}));
  // An even width takes the extra row above.
  c = Fresh(6, 5);
  c->Pen()->SetWidth(2);
  c->MoveTo(1, 2);
  c->LineTo(4, 2);
  for (int y = 0; y < 5; ++y) EXPECT_EQ(c->Pixels(2, y) == clBlack, y == 1 || y == 2) << y;
}

TEST_F(CanvasTest, StyledPenDashesAndFillsGapsWithTheBrush) {
  TCanvas* c = Fresh(14, 2);
  c->Pen()->SetStyle(psDot);
  c->MoveTo(0, 0);
  c->LineTo(14, 0);
  c->Brush()->SetStyle(bsClear);
  c->MoveTo(0, 1);
  c->LineTo(14, 1);
  EXPECT_EQ(Picture(bmp), Rows({"###rrr###rrr##", "###...###...##"}));
  // A clear pen draws nothing at all.
  c = Fresh(4, 1);
  c->Pen()->SetStyle(psClear);
  c->LineTo(4, 0);
  EXPECT_EQ(Picture(bmp), Rows({"...."}));
}

TEST_F(CanvasTest, RectanglesLeaveOutTheirRightColumnAndBottomRow) {
  TCanvas* c = Fresh(7, 5);
  c->Rectangle(1, 1, 6, 5);
  EXPECT_EQ(Picture(bmp), Rows({".......", ".#####.", ".#rrr#.", ".#rrr#.", ".#####."}));
  // Corners in any order.
  TBitmap first;
  first.Assign(&bmp);
  c = Fresh(7, 5);
  c->Rectangle(6, 5, 1, 1);
  EXPECT_TRUE(qeltest::SamePixels(first, bmp));
  // Without a pen the brush covers one pixel less each way; a clear brush keeps the inside.
  c = Fresh(7, 5);
  c->Pen()->SetStyle(psClear);
  c->Rectangle(1, 1, 6, 5);
  EXPECT_EQ(Picture(bmp), Rows({".......", ".rrrr..", ".rrrr..", ".rrrr..", "......."}));
  c = Fresh(7, 5);
  c->Brush()->SetStyle(bsClear);
  c->Rectangle(1, 1, 6, 5);
  EXPECT_EQ(Picture(bmp), Rows({".......", ".#####.", ".#...#.", ".#...#.", ".#####."}));
  // FillRect: brush only, whatever the pen; the right column and bottom row stay.
  c = Fresh(7, 5);
  c->Pen()->SetMode(pmXor);
  c->FillRect(TRect{1, 1, 6, 5});
  EXPECT_EQ(Picture(bmp), Rows({".......", ".rrrrr.", ".rrrrr.", ".rrrrr.", ".rrrrr."}));
  c->Brush()->SetStyle(bsClear);
  c->Brush()->SetColor(clBlue);
  c->FillRect(TRect{0, 0, 7, 5});
  EXPECT_EQ(c->Pixels(0, 0), clWhite);
  // One column, one pixel, nothing.
  c = Fresh(4, 4);
  c->Rectangle(1, 0, 2, 4);
  c->Rectangle(3, 3, 4, 4);
  c->Rectangle(2, 2, 2, 4);
  EXPECT_EQ(Picture(bmp), Rows({".#..", ".#..", ".#..", ".#.#"}));
}

TEST_F(CanvasTest, WideAndDottedRectangleOutlines) {
  TCanvas* c = Fresh(9, 9);
  c->Pen()->SetWidth(2);
  c->Rectangle(2, 2, 7, 7);
  EXPECT_EQ(Picture(bmp), Rows({".........", ".#######.", ".#######.", ".##rrr##.", ".##rrr##.", ".##rrr##.",
                                ".#######.", ".#######.", "........."}));
  // Dots run clockwise round the frame from its top-left corner, gaps in the brush colour.
  c = Fresh(8, 4);
  c->Pen()->SetStyle(psDot);
  c->Brush()->SetColor(clBlue);
  c->Rectangle(0, 0, 8, 4);
  EXPECT_EQ(Picture(bmp), Rows({"###bbb##", "#bbbbbb#", "#bbbbbbb", "bbb###bb"}));
}

TEST_F(CanvasTest, EllipsesAndCircles) {
  TCanvas* c = Fresh(7, 7);
  c->Ellipse(0, 0, 7, 7);
  EXPECT_EQ(Picture(bmp), Rows({"..###..", ".#rrr#.", "#rrrrr#", "#rrrrr#", "#rrrrr#", ".#rrr#.", "..###.."}));
  c = Fresh(7, 5);
  c->Ellipse(1, 0, 6, 5);
  EXPECT_EQ(Picture(bmp), Rows({"..###..", ".#rrr#.", ".#rrr#.", ".#rrr#.", "..###.."}));
  // A flat box gives a line; an empty one nothing.
  c = Fresh(7, 3);
  c->Ellipse(1, 1, 6, 2);
  c->Ellipse(0, 0, 0, 3);
  EXPECT_EQ(Picture(bmp), Rows({".......", ".#####.", "......."}));
  // Symmetric for larger boxes; the pen and brush together fill the box's ellipse.
  c = Fresh(40, 30);
  c->Ellipse(3, 2, 38, 29);
  for (int y = 2; y < 29; ++y)
    for (int x = 3; x < 38; ++x) {
      EXPECT_EQ(c->Pixels(x, y), c->Pixels(3 + 38 - 1 - x, y)) << x << "," << y;
      EXPECT_EQ(c->Pixels(x, y), c->Pixels(x, 2 + 29 - 1 - y)) << x << "," << y;
    }
  EXPECT_EQ(c->Pixels(2, 15), clWhite);
  EXPECT_EQ(c->Pixels(3, 15), clBlack);
  EXPECT_EQ(c->Pixels(37, 15), clBlack);
  EXPECT_EQ(c->Pixels(20, 2), clBlack);
  EXPECT_EQ(c->Pixels(20, 28), clBlack);
  EXPECT_EQ(c->Pixels(20, 15), clRed);
  EXPECT_EQ(c->Pixels(4, 3), clWhite);
}

TEST_F(CanvasTest, PolygonsAndPolylines) {
  TCanvas* c = Fresh(8, 8);
  c->Polygon({{0, 0}, {6, 0}, {0, 6}});
  EXPECT_EQ(Picture(bmp),
            Rows({"#######.", "#rrrr#..", "#rrr#...", "#rr#....", "#r#.....", "##......", "#.......", "........"}));
  // The outline runs through every corner: a square of corners 1 and 5 covers 5 x 5 pixels.
  c = Fresh(7, 7);
  c->Polygon({{1, 1}, {5, 1}, {5, 5}, {1, 5}});
  EXPECT_EQ(Picture(bmp), Rows({".......", ".#####.", ".#rrr#.", ".#rrr#.", ".#rrr#.", ".#####.", "......."}));
  // Even-odd fill: the middle of a star whose edges cross twice stays empty.
  c = Fresh(9, 9);
  c->Pen()->SetStyle(psClear);
  c->Polygon({{0, 0}, {8, 0}, {8, 8}, {0, 8}, {0, 2}, {6, 2}, {6, 6}, {2, 6}, {2, 0}});
  EXPECT_EQ(c->Pixels(1, 4), clRed);
  EXPECT_EQ(c->Pixels(4, 4), clWhite);
  EXPECT_EQ(c->Pixels(7, 7), clRed);
  EXPECT_EQ(c->Pixels(1, 1), clWhite);
  // A polyline leaves out its last point and keeps the pen position.
  c = Fresh(5, 3);
  c->MoveTo(4, 2);
  c->Polyline({{0, 0}, {3, 0}, {3, 2}});
  EXPECT_EQ(Picture(bmp), Rows({"####.", "...#.", "....."}));
  EXPECT_EQ(c->PenPos(), (TPoint{4, 2}));
}

// Drawing a figure twice in exclusive-or mode gives the picture back: no pixel of a figure is
// touched twice, for every kind of figure and pen.
TEST_F(CanvasTest, XorTwiceRestores) {
  struct Case {
    const char* Name;
    int Width;
    TPenStyle Style;
    TBrushStyle Brush;
  };
  const Case cases[] = {{"thin", 1, psSolid, bsClear},  {"thin filled", 1, psSolid, bsSolid},
                        {"dotted", 1, psDot, bsClear},  {"dotted filled", 1, psDashDot, bsSolid},
                        {"wide", 4, psSolid, bsClear},  {"wide filled", 3, psSolid, bsSolid},
                        {"no pen", 1, psClear, bsSolid}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    qeltest::Colourful(bmp, 60, 50);
    TBitmap before;
    before.Assign(&bmp);
    TCanvas* c = bmp.Canvas();
    c->Pen()->SetColor(clWhite);
    c->Pen()->SetMode(pmXor);
    c->Pen()->SetWidth(k.Width);
    c->Pen()->SetStyle(k.Style);
    c->Brush()->SetStyle(k.Brush);
    c->Brush()->SetColor(RGB(0x12, 0x34, 0x56));
    const auto draw = [&] {
      c->MoveTo(3, 4);
      c->LineTo(50, 31);
      c->LineTo(-10, 45);
      c->Rectangle(5, 5, 40, 30);
      c->Rectangle(30, 20, 70, 60);
      c->Ellipse(10, 8, 45, 44);
      c->Ellipse(-20, -5, 15, 25);
      c->Polygon({{2, 2}, {55, 10}, {20, 48}, {40, 3}});
      c->Polyline({{0, 49}, {59, 0}, {59, 49}, {30, 25}});
    };
    draw();
    EXPECT_FALSE(qeltest::SamePixels(before, bmp));
    draw();
    EXPECT_TRUE(qeltest::SamePixels(before, bmp));
  }
}

// Each pen mode on pen colour P and pixel D, through a one-pixel line.
TEST_F(CanvasTest, PenModes) {
  const uint32_t P = 0x00F0F0F0u & 0x00CC55AAu, D = 0x00A5A5A5u;
  const std::pair<TPenMode, uint32_t> cases[] = {{pmBlack, 0},
                                                 {pmWhite, 0xFFFFFF},
                                                 {pmNop, D},
                                                 {pmNot, ~D},
                                                 {pmCopy, P},
                                                 {pmNotCopy, ~P},
                                                 {pmMergePenNot, P | ~D},
                                                 {pmMaskPenNot, P & ~D},
                                                 {pmMergeNotPen, ~P | D},
                                                 {pmMaskNotPen, ~P & D},
                                                 {pmMerge, P | D},
                                                 {pmNotMerge, ~(P | D)},
                                                 {pmMask, P & D},
                                                 {pmNotMask, ~(P & D)},
                                                 {pmXor, P ^ D},
                                                 {pmNotXor, ~(P ^ D)}};
  for (const auto& [mode, want] : cases) {
    TCanvas* c = Fresh(2, 1);
    c->SetPixels(0, 0, static_cast<TColor>(D));
    c->Pen()->SetColor(static_cast<TColor>(P));
    c->Pen()->SetMode(mode);
    c->MoveTo(0, 0);
    c->LineTo(1, 0);
    EXPECT_EQ(static_cast<uint32_t>(c->Pixels(0, 0)), want & 0xFFFFFFu) << int(mode);
  }
}

TEST_F(CanvasTest, PixelsOutsideAndSystemColours) {
  TCanvas* c = Fresh(3, 2);
  EXPECT_EQ(c->Pixels(-1, 0), -1);
  EXPECT_EQ(c->Pixels(3, 0), -1);
  c->SetPixels(5, 5, clBlack);  // ignored
  c->SetPixels(1, 1, clBtnFace);
  EXPECT_EQ(c->Pixels(1, 1), ColorToRGB(clBtnFace));
  EXPECT_EQ(c->ClipRect(), (TRect{0, 0, 3, 2}));
  // A canvas without a bitmap draws nothing and reads -1.
  TCanvas loose;
  loose.Rectangle(0, 0, 5, 5);
  loose.LineTo(3, 3);
  EXPECT_EQ(loose.Pixels(0, 0), -1);
  EXPECT_EQ(loose.ClipRect(), TRect{});
}

}  // namespace
}  // namespace qel
