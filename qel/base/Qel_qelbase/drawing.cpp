/*
 * Draws outlines, 3-D frames and numbered data marks on a canvas, copies bitmaps to the printer,
 * and tests and sizes fonts. DrawMarkOnCanvas passes codes up to 51 to DrawFigureMark and draws
 * the others as a centred character; CreateMarkAsBitmap prepares a bitmap and then calls it.
 * Positions relative to a centre go through At, which keeps them within range. The canvas's pen,
 * brush and font are shared state: marks take the pen colour the caller has set, so it must be set
 * first, and only some of the changed settings are put back.
 */
#include "qel/base/Qel_qelbase/drawing.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "qel/base/Qel_qelbase/unit.h"
#include "qel/platform/graphics/printers.h"
#include "qel/platform/graphics/screen.h"

namespace qel {

namespace {

// A point at an offset from a centre; coordinates saturate at the 32-bit range, so a mark near
// its edge is clipped like any other.
TPoint At(int X, int Y, int Dx, int Dy) {
  // The sum is formed in 64 bits because an int overflow would be undefined before the clamp could
  // act: X = 2147483647 with an offset of 3 stays at 2147483647.
  auto sat = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return TPoint{sat(int64_t(X) + Dx), sat(int64_t(Y) + Dy)};
}

void Line(TCanvas* C, TPoint A, TPoint B) {
  C->MoveTo(A.X, A.Y);
  C->LineTo(B.X, B.Y);
}

// Lines through the points in turn, as moves and line-tos.
void Lines(TCanvas* C, std::initializer_list<TPoint> Pts) {
  // The list must hold at least one point, as the first is read without a test.
  auto it = Pts.begin();
  C->MoveTo(it->X, it->Y);
  for (++it; it != Pts.end(); ++it) C->LineTo(it->X, it->Y);
}

}  // namespace

void DrawRectangle(TCanvas* Canvas, int X1, int Y1, int X2, int Y2) {
  if (Canvas == nullptr) return;
  // The path ends where it began. A line leaves out its end pixel on the screen, and here that
  // last pixel was already drawn by the first side.
  Lines(Canvas, {{X1, Y1}, {X1, Y2}, {X2, Y2}, {X2, Y1}, {X1, Y1}});
}

// The corners are not sorted: (X1, Y1) must be the top left and (X2, Y2) the bottom right, or the
// inner lines, one pixel further in, would fall outside the outer ones.
void DrawFrame(TCanvas* Canvas, TFrameStyle FrameStyle, int X1, int Y1, int X2, int Y2, TColor C1, TColor C2, TColor C3,
               TColor C4, TColor C5) {
  if (Canvas == nullptr || FrameStyle == fsNone) return;
  if (FrameStyle == fsSimple) {
    Canvas->Pen()->SetColor(C5);
    DrawRectangle(Canvas, X1, Y1, X2, Y2);
    return;
  }
  TColor a, b, c, d;  // outer top-left, outer bottom-right, inner top-left, inner bottom-right
  switch (FrameStyle) {
    case fsLowered: a = C3, b = C1, c = C4, d = C2; break;
    case fsRaised: a = C1, b = C4, c = C2, d = C3; break;
    case fsEmbossed: a = C1, b = C3, c = C3, d = C1; break;
    case fsEngraved: a = C3, b = C1, c = C1, d = C3; break;
    // An unknown style leaves before the pen is touched.
    default: return;
  }
  // Borrows the clamping of At for a single coordinate, so a frame at the edge of the integer
  // range does not wrap around.
  auto add = [](int V, int D) { return At(V, 0, D, 0).X; };
  TPen* pen = Canvas->Pen();
  pen->SetColor(a);
  Canvas->MoveTo(X1, Y2);
  Canvas->LineTo(X1, Y1);
  // One further than X2, since the end pixel is left out. For a frame from (0, 0) to (10, 5) the
  // top line covers x = 0 to 10, and the right side then starts at y = 1, so the top right corner
  // keeps the first colour.
  Canvas->LineTo(add(X2, 1), Y1);
  Canvas->MoveTo(X2, add(Y1, 1));
  pen->SetColor(b);
  Canvas->LineTo(X2, Y2);
  // Running to X1 - 1 includes the bottom left pixel, which thereby changes from the top-left
  // colour to the bottom-right one.
  Canvas->LineTo(add(X1, -1), Y2);
  pen->SetColor(c);
  Canvas->MoveTo(add(X1, 1), add(Y2, -1));
  Canvas->LineTo(add(X1, 1), add(Y1, 1));
  Canvas->LineTo(X2, add(Y1, 1));
  Canvas->MoveTo(add(X2, -1), add(Y1, 2));
  pen->SetColor(d);
  Canvas->LineTo(add(X2, -1), add(Y2, -1));
  // Stops at X1, which is left out, so the outer left line is not painted over.
  Canvas->LineTo(X1, add(Y2, -1));
}

namespace {

// The figures 0..51. Filled figures take the pen colour as brush colour; hollow ones are drawn
// with a clear brush, which is solid afterwards.
void DrawFigureMark(TCanvas* C, uint8_t Kind, int X, int Y, bool OnPrinter) {
  TBrush* brush = C->Brush();
  // Single pixels are set with an explicit colour, not with the pen, so the pen's colour is
  // fetched for them and for the filled figures.
  const TColor penColor = C->Pen()->Color();
  auto p = [X, Y](int dx, int dy) { return At(X, Y, dx, dy); };
  auto pixel = [&](int dx, int dy) {
    const TPoint q = p(dx, dy);
    C->SetPixels(q.X, q.Y, penColor);
  };
  // DrawMarkOnCanvas puts the old brush colour back once the figure is done.
  auto filled = [&] { brush->SetColor(penColor); };
  auto hollow = [&](auto&& Figure) {
    brush->SetStyle(bsClear);
    Figure();
    brush->SetStyle(bsSolid);
  };
  auto rect = [&](int l, int t, int r, int b) {
    const TPoint lt = p(l, t), rb = p(r, b);
    C->Rectangle(lt.X, lt.Y, rb.X, rb.Y);
  };
  auto ellipse = [&](int l, int t, int r, int b) {
    const TPoint lt = p(l, t), rb = p(r, b);
    C->Ellipse(lt.X, lt.Y, rb.X, rb.Y);
  };
  auto polygon = [&](std::initializer_list<TPoint> Offsets) {
    // Room for four points; a longer list would write past the end. The figures below pass three
    // or four.
    TPoint pts[4];
    size_t n = 0;
    for (const TPoint& o : Offsets) pts[n++] = p(o.X, o.Y);
    C->Polygon(std::span<const TPoint>(pts, n));
  };
  auto line = [&](int dx1, int dy1, int dx2, int dy2) { Line(C, p(dx1, dy1), p(dx2, dy2)); };
  auto triangle = [&](bool Filled, std::initializer_list<TPoint> Offsets) {
    if (Filled) {
      filled();
      polygon(Offsets);
    } else {
      hollow([&] { polygon(Offsets); });
    }
  };

  switch (Kind) {
    case 0: pixel(0, 0); break;
    case 1:
    case 2:
    case 3: {
      // Kind 2 gives n = 2: on the screen a centre pixel with arms of two pixels, on the printer
      // two crossing lines from -3 to 3.
      const int n = Kind;
      if (OnPrinter) {
        line(-(n + 1), 0, n + 1, 0);
        line(0, -(n + 1), 0, n + 1);
      } else {
        pixel(0, 0);
        for (int k = 1; k <= n; ++k) pixel(-k, 0), pixel(k, 0), pixel(0, -k), pixel(0, k);
      }
      break;
    }
    case 4:
    case 5:
    case 6: {
      const int n = Kind - 3;
      if (OnPrinter) {
        line(-(n + 1), -(n + 1), n + 1, n + 1);
        line(-(n + 1), n + 1, n + 1, -(n + 1));
      } else {
        pixel(0, 0);
        for (int k = 1; k <= n; ++k) pixel(-k, -k), pixel(k, -k), pixel(-k, k), pixel(k, k);
      }
      break;
    }
    case 7:
    case 8:
    case 9: {
      // The right and bottom bounds are passed as a + 1 because those edges are left out: Kind 8
      // gives a = 2 and a square of 5 by 5 pixels around the centre.
      const int a = Kind - 6;
      filled();
      rect(-a, -a, a + 1, a + 1);
      break;
    }
    case 10:
    case 11:
    case 12: {
      const int a = Kind - 9;
      // Drawn as lines rather than as a rectangle, so the inside is left alone and the brush is
      // not used.
      Lines(C, {p(-a, -a), p(-a, a), p(a, a), p(a, -a), p(-a, -a)});
      break;
    }
    case 13:
    case 19:
      Lines(C, {p(-3, 0), p(0, 3), p(3, 0), p(0, -3), p(-3, 0)});
      if (Kind == 13) pixel(0, 0);
      break;
    case 14:
    case 15: {
      const int a = Kind - 12;
      filled();
      polygon({{-a, 0}, {0, a}, {a, 0}, {0, -a}});
      break;
    }
    case 16:
    case 17: {
      const int a = Kind - 14;
      hollow([&] { ellipse(-a, -a, a + 1, a + 1); });
      break;
    }
    case 18:
      for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j) {
          // A chequerboard of 25 out of 49 positions. The test is against 0 because a negative odd
          // sum leaves -1, not 1.
          if ((i + j) % 2 != 0) continue;
          if (OnPrinter)
            line(i, j, i, j);
          else
            pixel(i, j);
        }
      break;
    case 20:
    case 21: {
      // Y grows downwards, so these legs open below the centre, while those of 22 and 23 open
      // above it.
      const int a = Kind - 17;
      line(0, 0, -a, a);
      line(0, 0, a, a);
      break;
    }
    case 22:
    case 23: {
      const int a = Kind - 19;
      line(0, 0, -a, -a);
      line(0, 0, a, -a);
      break;
    }
    case 24:
      filled();
      ellipse(-3, -3, 4, 4);
      break;
    case 25: {
      // On the screen the end pixel of a line is left out, so the lines reach one further.
      const int l = OnPrinter ? 3 : 4, s = OnPrinter ? 2 : 3;
      // Three parallel strokes for each diagonal, one to either side of the middle one, make the
      // cross thick.
      line(-l, -l, l, l);
      line(-l, -s, s, l);
      line(-s, -l, l, s);
      line(-l, l, l, -l);
      line(-l, s, s, -l);
      line(-s, l, l, -s);
      break;
    }
    case 26:
      filled();
      ellipse(-2, -2, 3, 3);
      break;
    case 27: hollow([&] { ellipse(-2, -2, 2, 2); }); break;
    case 28:
      filled();
      ellipse(-2, -2, 2, 2);
      break;
    case 29:
    case 30:
    case 31:
    case 32: {
      // Both branches give 2 and 3: Kinds 29 and 30 are the filled sizes, 31 and 32 the same sizes
      // hollow.
      const int a = Kind <= 30 ? Kind - 27 : Kind - 29;
      triangle(Kind <= 30, {{-a, 0}, {0, a}, {a, 0}});
      break;
    }
    case 33:
    case 34: triangle(Kind == 34, {{-4, -3}, {0, 4}, {4, -3}}); break;
    case 35:
    case 36: triangle(Kind == 36, {{-4, 3}, {0, -4}, {4, 3}}); break;
    case 37:
      line(-3, 0, 4, 0);
      line(0, 0, 0, -8);
      break;
    case 38:
      line(-3, -2, 4, -2);
      line(-3, 2, 4, 2);
      line(0, -2, 0, 2);
      break;
    case 39:
      hollow([&] { ellipse(-3, -3, 4, 4); });
      line(-3, 0, 4, 0);
      line(0, -3, 0, 4);
      break;
    case 40:
    // The triangles of 40 to 43 point left and those of 44 to 47 are their mirror images pointing
    // right; in both groups the odd numbers are filled.
    case 41: triangle(Kind == 41, {{3, -2}, {-2, 0}, {3, 2}}); break;
    case 42:
    case 43: triangle(Kind == 43, {{4, -3}, {-3, 0}, {4, 3}}); break;
    case 44:
    case 45: triangle(Kind == 45, {{-3, -2}, {2, 0}, {-3, 2}}); break;
    case 46:
    case 47: triangle(Kind == 47, {{-4, -3}, {3, 0}, {-4, 3}}); break;
    case 48:
      hollow([&] { rect(-3, -3, 4, 4); });
      line(-3, 0, 4, 0);
      line(0, -3, 0, 4);
      break;
    case 49:
      hollow([&] { rect(-2, -2, 3, 3); });
      line(-4, 0, 5, 0);
      line(0, -4, 0, 5);
      break;
    case 50:
      brush->SetStyle(bsSolid);
      line(-4, 0, 5, 0);
      line(0, -4, 0, 5);
      line(-3, -3, 4, 4);
      line(-3, 3, 4, -4);
      break;
    case 51:
      brush->SetStyle(bsSolid);
      line(-4, 0, 5, 0);
      line(0, -4, 0, 5);
      line(-1, -3, 2, -3);
      line(-1, 3, 2, 3);
      line(-3, -1, -3, 2);
      line(3, -1, 3, 2);
      break;
    default: break;
  }
}

}  // namespace

void DrawMarkOnCanvas(TCanvas* Canvas, uint8_t MarkType, int X, int Y) {
  if (Canvas == nullptr) return;
  if (MarkType <= 51) {
    const TColor saved = Canvas->Brush()->Color();
    // The printer is recognised by comparing canvas pointers, so a mark drawn on a bitmap that is
    // printed later gets its screen form.
    DrawFigureMark(Canvas, MarkType, X, Y, Canvas == Printer()->Canvas());
    Canvas->Brush()->SetColor(saved);
    return;
  }
  // Codes 200 to 209 become digits, so 203 gives "3"; other codes are used as the character
  // itself.
  const std::string ch(
      1, MarkType >= 200 && MarkType <= 209 ? static_cast<char>('0' + (MarkType - 200)) : static_cast<char>(MarkType));
  // Text is placed by its top left corner, so its size is needed for centring: an extent of 7 by
  // 13 moves it 3 to the left and 6 up.
  const TSize ext = Canvas->TextExtent(ch);
  Canvas->Font()->SetColor(Canvas->Pen()->Color());
  Canvas->Brush()->SetStyle(bsClear);
  // Halves truncate toward zero.
  const TPoint at = At(X, Y, -(ext.cx / 2), -(ext.cy / 2));
  Canvas->TextOut(at.X, at.Y, ch);
}

std::unique_ptr<TBitmap> CreateMarkAsBitmap(uint8_t MarkType, TColor MarkColor, TColor BkgColor, int Margin) {
  const int margin = std::clamp(Margin, 0, 255);
  // The side is odd, so there is a true middle pixel: a margin of 2 gives side 11 and centre 5.
  // The 7 fits figures reaching 3 pixels from the centre; the stem of mark 37 rises 7 pixels and
  // needs a margin of at least 4.
  const int side = 2 * margin + 7;
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(side, side);
  TCanvas* c = bmp->Canvas();
  // Rectangle draws its edge with the pen and its inside with the brush, so both take the
  // background colour first; the pen gets the mark's colour only after that.
  c->Pen()->SetColor(BkgColor);
  c->Brush()->SetColor(BkgColor);
  c->Brush()->SetStyle(bsSolid);
  c->Rectangle(0, 0, side, side);
  c->Pen()->SetColor(MarkColor);
  DrawMarkOnCanvas(c, MarkType, margin + 3, margin + 3);
  return bmp;
}

void PrintBitmap(const TBitmap* Bitmap, int X, int Y) {
  if (Bitmap == nullptr || Bitmap->Empty()) return;
  TCanvas* c = Printer()->Canvas();
  // One bitmap pixel per printer pixel, copied whatever the canvas's copy mode.
  const TCopyMode saved = c->CopyMode();
  c->SetCopyMode(cmSrcCopy);
  c->Draw(X, Y, Bitmap);
  c->SetCopyMode(saved);
}

bool FontIsTrueType(const std::string& FontName) {
  // Without this test the platform could put another font in place of a missing one, and the
  // answer would describe that font.
  if (Screen()->Fonts().IndexOf(FontName) < 0)
    throw EQELError("FontIsTrueType: font \"" + FontName + "\" is not installed");
  TCanvas dc;  // draws nowhere: only measures, as a memory device context
  dc.Font()->SetName(FontName);
  TTextMetric tm;
  // If the metrics cannot be had, the answer is false rather than an error.
  return dc.GetTextMetrics(tm) && (tm.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
}

void SetCanvasFontSizeScaled(TCanvas* Canvas, int Size) {
  if (Canvas == nullptr) return;
  TFont* f = Canvas->Font();
  const int screen = Screen()->PixelsPerInch();
  if (f->PixelsPerInch() == screen) {
    f->SetSize(Size);
    return;
  }
  const int saved = f->PixelsPerInch();
  // The size has to be set while the font carries the screen's resolution, and the old resolution
  // is put back only afterwards. At 96 pixels per inch, for instance, 12 points are 16 pixels.
  f->SetPixelsPerInch(screen);
  f->SetSize(Size);
  f->SetPixelsPerInch(saved);
}

}  // namespace qel
