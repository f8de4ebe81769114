/*
 * Draws lines, figures, text and scaled images in software, straight into the pixels of a target
 * bitmap. A figure method reduces the pen and brush to a Tools value, takes a Surface of the
 * target, and then fills row spans, walks lines, or collects a Coverage box that is applied once
 * at the end. The image methods all end in StretchFrom, which clips the destination, has MakeTaps
 * choose source pixels for each axis, and combines the result through the raster operation.
 * Without a target nothing is drawn, though the pen position still moves.
 */
#include "qel/platform/graphics/canvas.h"

#include <algorithm>

#include "qel/platform/graphics/bitmap.h"
#include "qel/platform/graphics/colors.h"
#include "qel/platform/graphics/internal/codecs.h"
#include "qel/platform/graphics/internal/fonts.h"
#include "qel/platform/graphics/internal/raster.h"

namespace qel {

using namespace graphics_internal;

namespace {

// Taken anew in each drawing call, because resizing the bitmap replaces its pixel buffer and would
// leave a stored surface pointing at the old one. With no target the surface is a default one,
// which callers recognise by its null Px.
Surface SurfaceOf(TBitmap* B) { return B != nullptr ? BitmapAccess::SurfaceOf(*B) : Surface{}; }

uint32_t Rgb(TColor C) { return static_cast<uint32_t>(ColorToRGB(C)); }

// The pen and brush as a figure uses them.
struct Tools {
  uint32_t Pen, Brush;
  TPenMode Mode;
  TPenStyle Style;
  int Width;
  bool NoPen, NoBrush;
};

// Takes the figure's settings once, with colours already resolved to RGB and a width of at least
// 1. A dashed pen of width 3 becomes psSolid here, so Styled is false for it; psClear is kept at
// every width and sets NoPen.
Tools ToolsOf(const TPen& P, const TBrush& B) {
  Tools t;
  t.Pen = Rgb(P.Color());
  t.Brush = Rgb(B.Color());
  t.Mode = P.Mode();
  t.Width = std::max(P.Width(), 1);
  // Wide pens draw solid.
  t.Style = (t.Width > 1 || P.Style() == psInsideFrame) && P.Style() != psClear ? psSolid : P.Style();
  t.NoPen = P.Style() == psClear;
  t.NoBrush = B.Style() == bsClear;
  return t;
}

bool Styled(const Tools& T) { return T.Width == 1 && T.Style != psSolid; }

// A width-1 line into the surface: dashes in the pen colour, gaps in the brush colour unless
// the brush is clear. Index0 continues the style pattern of earlier segments.
void PlainLine(const Surface& S, TPoint A, TPoint B, const Tools& T, int64_t Index0) {
  if (!Styled(T)) {
    WalkLine(S, A, B, [&](int x, int y, int64_t) {
      uint32_t& p = S.Row(y)[x];
      p = Mix(T.Mode, T.Pen, p);
    });
    return;
  }
  // Gap pixels go through the same pen mode as the dashes, with the brush colour in place of the
  // pen colour. A clear brush leaves them as they were.
  WalkLine(S, A, B, [&](int x, int y, int64_t i) {
    const bool on = PatternOn(T.Style, Index0 + i);
    if (!on && T.NoBrush) return;
    uint32_t& p = S.Row(y)[x];
    p = Mix(T.Mode, on ? T.Pen : T.Brush, p);
  });
}

// The number of steps along the longer axis, by which the style pattern advances from one segment
// to the next: (0,0) to (5,2) gives 5. The differences are taken in 64 bits since those of two
// 32-bit coordinates may not fit in 32.
int64_t LineLength(TPoint A, TPoint B) {
  return std::max(std::llabs(int64_t(B.X) - A.X), std::llabs(int64_t(B.Y) - A.Y));
}

// The outline of a point sequence into a coverage box (closed: back to the first point).
void OutlineInto(Coverage& Cov, const Surface& S, std::span<const TPoint> Pts, bool Closed, const Tools& T) {
  const size_t n = Pts.size();
  const size_t segs = Closed ? n : n - 1;
  int64_t index = 0;
  for (size_t k = 0; k < segs; ++k) {
    const TPoint a = Pts[k], b = Pts[(k + 1) % n];
    if (T.Width > 1) {
      // Segments of a wide outline overlap at their joins. Marking them in the coverage box first
      // lets the pen mode be applied in one pass afterwards, not segment by segment.
      WideLineSpans(S, a, b, T.Width,
                    [&](int64_t y, int64_t x0, int64_t x1) { Cov.SetSpan(y, x0, x1, Coverage::kPen, false); });
    } else {
      WalkLine(S, a, b, [&](int x, int y, int64_t i) {
        const bool on = PatternOn(T.Style, index + i);
        if (on)
          Cov.Set(x, y, Coverage::kPen);
        else if (!T.NoBrush)
          Cov.Set(x, y, Coverage::kGap);
      });
      index += LineLength(a, b);
    }
  }
}

// A coverage box over the points' bounding box grown by Margin on every side (Points not empty).
Coverage CoverageAround(const Surface& S, std::span<const TPoint> Points, int64_t Margin) {
  int64_t x0 = Points[0].X, x1 = x0, y0 = Points[0].Y, y1 = y0;
  for (const TPoint& p : Points)
    x0 = std::min<int64_t>(x0, p.X), x1 = std::max<int64_t>(x1, p.X), y0 = std::min<int64_t>(y0, p.Y),
    y1 = std::max<int64_t>(y1, p.Y);
  return Coverage(S, x0 - Margin, y0 - Margin, x1 + Margin, y1 + Margin);
}

// The pixels of a rectangle's outline walked clockwise from the top-left corner, and their places in
// the style pattern.
template <class F>
void RectOutline(int64_t L, int64_t T, int64_t R, int64_t B, F&& Plot) {
  int64_t i = 0;
  if (L == R) {
    for (int64_t y = T; y <= B; ++y) Plot(L, y, i++);
    return;
  }
  if (T == B) {
    for (int64_t x = L; x <= R; ++x) Plot(x, T, i++);
    return;
  }
  for (int64_t x = L; x < R; ++x) Plot(x, T, i++);
  for (int64_t y = T; y < B; ++y) Plot(R, y, i++);
  for (int64_t x = R; x > L; --x) Plot(x, B, i++);
  for (int64_t y = B; y > T; --y) Plot(L, y, i++);
}

}  // namespace

TCanvas::TCanvas(TBitmap* Target) : FTarget(Target) {}

TCanvas::~TCanvas() = default;

// A mode out of range returns 0 and changes nothing; otherwise the result is the previous mode,
// which a caller can pass back to restore it.
int TCanvas::SetStretchBltMode(int Mode) {
  if (Mode < BLACKONWHITE || Mode > HALFTONE) return 0;
  const int old = FStretchBltMode;
  FStretchBltMode = Mode;
  return old;
}

TRect TCanvas::ClipRect() const {
  return FTarget != nullptr ? TRect{0, 0, FTarget->Width(), FTarget->Height()} : TRect{};
}

// The pen position moves before the checks, so a clear pen or a missing target still advances it.
// The style pattern starts at 0 on every call; Polyline is the one that carries it across
// segments.
void TCanvas::LineTo(int X, int Y) {
  const TPoint from = FPenPos, to{X, Y};
  FPenPos = to;
  const Surface s = SurfaceOf(FTarget);
  const Tools t = ToolsOf(FPen, FBrush);
  if (s.Px == nullptr || t.NoPen) return;
  if (t.Width > 1)
    WideLineSpans(s, from, to, t.Width,
                  [&](int64_t y, int64_t x0, int64_t x1) { FillSpan(s, y, x0, x1, t.Pen, t.Mode); });
  else
    PlainLine(s, from, to, t, 0);
}

// Leaves the pen position alone. Thin lines are mixed directly into the surface, segment by
// segment, while wide ones go through a coverage box because their segments overlap.
void TCanvas::Polyline(std::span<const TPoint> Points) {
  const Surface s = SurfaceOf(FTarget);
  const Tools t = ToolsOf(FPen, FBrush);
  if (s.Px == nullptr || t.NoPen || Points.size() < 2) return;
  if (t.Width == 1) {
    int64_t index = 0;
    for (size_t k = 0; k + 1 < Points.size(); ++k) {
      PlainLine(s, Points[k], Points[k + 1], t, index);
      index += LineLength(Points[k], Points[k + 1]);
    }
    return;
  }
  Coverage cov = CoverageAround(s, Points, t.Width);
  if (cov.Empty()) return;
  OutlineInto(cov, s, Points, false, t);
  cov.Apply(s, {0, t.Brush, t.Pen, t.Brush}, t.Mode);
}

void TCanvas::Polygon(std::span<const TPoint> Points) {
  const Surface s = SurfaceOf(FTarget);
  const Tools t = ToolsOf(FPen, FBrush);
  if (s.Px == nullptr || Points.size() < 2 || (t.NoPen && t.NoBrush)) return;
  // The margin leaves room for a wide pen that reaches beyond the points; without a pen the
  // points' own box is enough.
  Coverage cov = CoverageAround(s, Points, t.NoPen ? 0 : t.Width);
  if (cov.Empty()) return;
  if (!t.NoPen) OutlineInto(cov, s, Points, true, t);
  if (!t.NoBrush) {
    std::vector<int64_t> xs;
    for (int64_t y = cov.Top(); y <= cov.Bottom(); ++y) {
      PolygonRow(Points, y, xs);
      // Crossings are taken in pairs, and the right one is exclusive: crossings at 2 and 6 fill
      // pixels 2 to 5. An unpaired last crossing is ignored.
      for (size_t i = 0; i + 1 < xs.size(); i += 2) cov.SetSpan(y, xs[i], xs[i + 1] - 1, Coverage::kBrush, true);
    }
  }
  // The brush colour appears twice in the table because interior pixels and the gaps of a styled
  // outline have separate coverage codes but the same colour.
  cov.Apply(s, {0, t.Brush, t.Pen, t.Brush}, t.Mode);
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  const Surface s = SurfaceOf(FTarget);
  const Tools t = ToolsOf(FPen, FBrush);
  if (s.Px == nullptr) return;
  // The corners may come in any order, and the right and bottom edges are exclusive. From here on
  // r and b are the last column and row of the frame line: (0, 0, 10, 5) gives columns 0 to 9 and
  // rows 0 to 4.
  int64_t l = std::min(X1, X2), r = std::max(X1, X2) - int64_t(1);
  int64_t top = std::min(Y1, Y2), b = std::max(Y1, Y2) - int64_t(1);
  if (l > r || top > b) return;
  if (t.NoPen) {
    // One pixel less to the right and below.
    if (!t.NoBrush)
      for (int64_t y = std::max<int64_t>(top, 0); y <= std::min<int64_t>(b - 1, s.H - 1); ++y)
        FillSpan(s, y, l, r - 1, t.Brush, t.Mode);
    return;
  }
  // The pen's band runs from `a` outside the frame line to `c` inside it.
  const int64_t a = t.Width / 2, c = t.Width - 1 - a;
  // The area inside the pen's band, both ends inclusive. With width 4, a is 2 and c is 1, so for l
  // = 0 the band covers columns -2 to 1 and the inside starts at 2. A frame too small for its pen
  // gives il > ir or it > ib, meaning no inside.
  const int64_t il = l + c + 1, ir = r - c - 1, it = top + c + 1, ib = b - c - 1;
  if (!t.NoBrush)
    for (int64_t y = std::max<int64_t>(it, 0); y <= std::min<int64_t>(ib, s.H - 1); ++y)
      FillSpan(s, y, il, ir, t.Brush, t.Mode);
  if (Styled(t)) {
    // RectOutline visits every pixel, even those off the surface, so its cost grows with the
    // frame. On a 100 x 50 surface the switch to lines comes once a side's extent exceeds 308.
    if (r - l > 2 * (int64_t(s.W) + s.H) + 8 || b - top > 2 * (int64_t(s.W) + s.H) + 8) {
      // A huge frame: walk only its four sides through the clip by lines.
      const TPoint p[4] = {
          {int32_t(l), int32_t(top)}, {int32_t(r), int32_t(top)}, {int32_t(r), int32_t(b)}, {int32_t(l), int32_t(b)}};
      int64_t index = 0;
      for (int k = 0; k < 4; ++k) {
        PlainLine(s, p[k], p[(k + 1) % 4], t, index);
        index += LineLength(p[k], p[(k + 1) % 4]);
      }
      return;
    }
    RectOutline(l, top, r, b, [&](int64_t x, int64_t y, int64_t i) {
      // The place i has already been counted for pixels outside the surface, so the dashes of a
      // partly hidden frame stay where they would be if all of it showed.
      if (!s.Contains(x, y)) return;
      const bool on = PatternOn(t.Style, i);
      if (!on && t.NoBrush) return;
      uint32_t& p = s.Row(static_cast<int>(y))[x];
      p = Mix(t.Mode, on ? t.Pen : t.Brush, p);
    });
    return;
  }
  for (int64_t y = std::max<int64_t>(top - a, 0); y <= std::min<int64_t>(b + a, s.H - 1); ++y) {
    // Rows beside the inside get two separate pen spans, the others one full span. Without the il
    // <= ir test the two spans could overlap in a narrow frame, and the pen mode would be applied
    // twice there.
    if (y >= it && y <= ib && il <= ir) {
      FillSpan(s, y, l - a, il - 1, t.Pen, t.Mode);
      FillSpan(s, y, ir + 1, r + a, t.Pen, t.Mode);
    } else {
      FillSpan(s, y, l - a, r + a, t.Pen, t.Mode);
    }
  }
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  const Surface s = SurfaceOf(FTarget);
  const Tools t = ToolsOf(FPen, FBrush);
  if (s.Px == nullptr) return;
  const int64_t l = std::min(X1, X2), r = std::max(X1, X2), top = std::min(Y1, Y2), b = std::max(Y1, Y2);
  if (l == r || top == b) return;
  if (t.NoPen) {
    if (t.NoBrush) return;
    // Without a pen the figure is one pixel smaller to the right and below, as in Rectangle; hence
    // the reduced bounds and the last row b - 2.
    for (int64_t y = std::max<int64_t>(top, 0); y <= std::min<int64_t>(b - 2, s.H - 1); ++y) {
      const RowSpan sp = EllipseRow(l, top, r - 1, b - 1, y);
      if (!sp.Empty()) FillSpan(s, y, sp.Lo, sp.Hi, t.Brush, t.Mode);
    }
    return;
  }
  if (t.Width == 1) {
    // The outline is every pixel of the figure with a neighbour above, below, left or right
    // outside it; the rest is inside.
    for (int64_t y = std::max<int64_t>(top, 0); y <= std::min<int64_t>(b - 1, s.H - 1); ++y) {
      const RowSpan cur = EllipseRow(l, top, r, b, y);
      if (cur.Empty()) continue;
      const RowSpan up = EllipseRow(l, top, r, b, y - 1), dn = EllipseRow(l, top, r, b, y + 1);
      RowSpan in;
      // A pixel is inside only if its left and right neighbours are in this row's span and the
      // pixels above and below are in theirs. With cur 2..9, up 4..7 and dn 1..10 the inside is
      // 4..7, leaving 2..3 and 8..9 to the pen. In the top and bottom rows one neighbour span is
      // empty, so the whole row is outline.
      if (!up.Empty() && !dn.Empty())
        in = RowSpan{std::max({cur.Lo + 1, up.Lo, dn.Lo}), std::min({cur.Hi - 1, up.Hi, dn.Hi})};
      if (in.Empty()) {
        FillSpan(s, y, cur.Lo, cur.Hi, t.Pen, t.Mode);
        continue;
      }
      FillSpan(s, y, cur.Lo, in.Lo - 1, t.Pen, t.Mode);
      if (!t.NoBrush) FillSpan(s, y, in.Lo, in.Hi, t.Brush, t.Mode);
      FillSpan(s, y, in.Hi + 1, cur.Hi, t.Pen, t.Mode);
    }
    return;
  }
  // A wide pen: the band between the ellipse grown by half the width and the one shrunk by
  // the other half.
  const int64_t a = t.Width / 2, c = t.Width - 1 - a;
  const int64_t ol = l - a, ot = top - a, orr = r + a, ob = b + a;
  const int64_t il = l + c + 1, it = top + c + 1, ir = r - c - 1, ib = b - c - 1;
  for (int64_t y = std::max<int64_t>(ot, 0); y <= std::min<int64_t>(ob - 1, s.H - 1); ++y) {
    const RowSpan out = EllipseRow(ol, ot, orr, ob, y);
    if (out.Empty()) continue;
    // An inner ellipse that has shrunk to nothing is never asked for a row; the empty span makes
    // the whole outer row pen colour.
    const RowSpan in = (il < ir && it < ib) ? EllipseRow(il, it, ir, ib, y) : RowSpan{};
    if (in.Empty()) {
      FillSpan(s, y, out.Lo, out.Hi, t.Pen, t.Mode);
      continue;
    }
    FillSpan(s, y, out.Lo, in.Lo - 1, t.Pen, t.Mode);
    if (!t.NoBrush) FillSpan(s, y, in.Lo, in.Hi, t.Brush, t.Mode);
    FillSpan(s, y, in.Hi + 1, out.Hi, t.Pen, t.Mode);
  }
}

// Right and Bottom are exclusive. The pen plays no part: the colour is stored with pmCopy whatever
// the pen mode, and every brush style other than bsClear fills as a solid colour.
void TCanvas::FillRect(const TRect& R) {
  const Surface s = SurfaceOf(FTarget);
  if (s.Px == nullptr || FBrush.Style() == bsClear) return;
  const uint32_t c = Rgb(FBrush.Color());
  for (int64_t y = std::max<int64_t>(R.Top, 0); y < std::min<int64_t>(R.Bottom, s.H); ++y)
    FillSpan(s, y, R.Left, int64_t(R.Right) - 1, c, pmCopy);
}

// Outside the bitmap or without a target the result is -1, which no stored pixel equals because
// their high byte is zero.
TColor TCanvas::Pixels(int X, int Y) const {
  if (FTarget == nullptr || X < 0 || Y < 0 || X >= FTarget->Width() || Y >= FTarget->Height()) return -1;
  return FTarget->ScanLine(Y)[X];
}

void TCanvas::SetPixels(int X, int Y, TColor Color) {
  if (FTarget == nullptr || X < 0 || Y < 0 || X >= FTarget->Width() || Y >= FTarget->Height()) return;
  FTarget->ScanLine(Y)[X] = ColorToRGB(Color);
}

// The background is painted only with a solid brush. Afterwards the pen position is at the end of
// the text on the same Y, so text 45 wide drawn at X = 10 leaves it at 55; the sum is clamped to
// the 32-bit range.
void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  TextStyle st;
  st.Color = Rgb(FFont.Color());
  st.Opaque = FBrush.Style() == bsSolid;
  st.Background = Rgb(FBrush.Color());
  const int64_t w = DrawText(SurfaceOf(FTarget), FFont, X, Y, Text, st);
  FPenPos = TPoint{static_cast<int32_t>(std::clamp<int64_t>(X + w, INT32_MIN, INT32_MAX)), Y};
}

TSize TCanvas::TextExtent(const std::string& Text) const {
  TTextMetric tm;
  FontMetrics(FFont, tm);
  const int64_t w = TextAdvance(FFont, Text);
  return TSize{static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX)), tm.tmHeight};
}

bool TCanvas::GetTextMetrics(TTextMetric& TM) const { return FontMetrics(FFont, TM); }

void TCanvas::CopyRect(const TRect& Dest, const TCanvas* Canvas, const TRect& Source) {
  if (Canvas == nullptr || Canvas->FTarget == nullptr) return;
  StretchFrom(*Canvas->FTarget, Dest, Source);
}

void TCanvas::Draw(int X, int Y, const TGraphic* Graphic) {
  if (Graphic == nullptr || Graphic->Empty()) return;
  const TBitmap& b = Graphic->AsBitmap();
  StretchFrom(b,
              TRect{X, Y, static_cast<int32_t>(int64_t(X) + b.Width()), static_cast<int32_t>(int64_t(Y) + b.Height())},
              TRect{0, 0, b.Width(), b.Height()});
}

void TCanvas::StretchDraw(const TRect& Rect, const TGraphic* Graphic) {
  if (Graphic == nullptr || Graphic->Empty()) return;
  const TBitmap& b = Graphic->AsBitmap();
  StretchFrom(b, Rect, TRect{0, 0, b.Width(), b.Height()});
}

namespace {

// For each visible destination index along one axis, the source pixels it draws from and their
// weights (summing to 65536); nearest sampling gives one pixel of weight 65536. Source pixels
// outside 0 .. SrcSize - 1 are left out; an index with none left draws nothing.
struct Taps {
  std::vector<int32_t> Start;  // per destination index, into Src and Weight; one more at the end
  std::vector<int32_t> Src;
  std::vector<uint32_t> Weight;
};

// DLo .. DHi: the visible destination indices relative to the rectangle's first one.
Taps MakeTaps(int64_t DLo, int64_t DHi, int64_t DSize, int64_t SFirst, int64_t SSize, bool Flip, int64_t SrcSize,
              bool Average) {
  Taps t;
  t.Start.reserve(size_t(DHi - DLo + 2));
  const auto physical = [&](int64_t s) { return SFirst + (Flip ? SSize - 1 - s : s); };
  for (int64_t d = DLo; d <= DHi; ++d) {
    // Pushed before any early continue, so that every destination index has an entry. An index
    // without source pixels then has the same start as the next one, which is how StretchFrom
    // recognises it.
    t.Start.push_back(static_cast<int32_t>(t.Src.size()));
    if (!Average || DSize == SSize) {
      // Samples at the centre of the destination pixel. Enlarging 2 pixels to 4 gives sources 0,
      // 0, 1, 1, and equal sizes give s = d. The product can pass 64 bits with extreme rectangles,
      // hence the 128-bit type.
      const int64_t s = static_cast<int64_t>((__int128(2 * d + 1) * SSize) / (2 * DSize));
      const int64_t p = physical(s);
      if (p >= 0 && p < SrcSize) {
        t.Src.push_back(static_cast<int32_t>(p));
        t.Weight.push_back(65536);
      }
      continue;
    }
    // Destination d covers [d SSize, (d + 1) SSize) in units of 1 / DSize source pixels.
    const __int128 lo = __int128(d) * SSize, hi = lo + SSize;
    // Only source pixels inside the bitmap: a huge source rectangle costs no more than its
    // part on the bitmap.
    const int64_t inLo = Flip ? SSize - SrcSize + SFirst : -SFirst,
                  inHi = Flip ? SSize - 1 + SFirst : SrcSize - 1 - SFirst;
    // The end hi is exclusive, so its last pixel comes from hi - 1. Shrinking 5 pixels to 2,
    // destination 0 covers [0, 5) in half pixels: sources 0 and 1 count 2 each and source 2 counts
    // 1, for a total of 5.
    const int64_t s0 = std::max(static_cast<int64_t>(lo / DSize), inLo);
    const int64_t s1 = std::min(static_cast<int64_t>((hi - 1) / DSize), inHi);
    __int128 total = 0;
    for (int64_t s = s0; s <= s1; ++s) {
      const int64_t p = physical(s);
      if (p < 0 || p >= SrcSize) continue;
      total += std::min(hi, __int128(s + 1) * DSize) - std::max(lo, __int128(s) * DSize);
    }
    if (total == 0) continue;
    __int128 cum = 0;
    uint32_t given = 0;
    for (int64_t s = s0; s <= s1; ++s) {
      const int64_t p = physical(s);
      if (p < 0 || p >= SrcSize) continue;
      cum += std::min(hi, __int128(s + 1) * DSize) - std::max(lo, __int128(s) * DSize);
      // Each weight is the difference between successive rounded-down running totals, so the
      // rounding errors cannot add up and the sum is exactly 65536. Overlaps of 2, 2 and 1 out of
      // 5 give 26214, 26214 and 13108.
      const auto upto = static_cast<uint32_t>(cum * 65536 / total);
      if (upto > given) {
        t.Src.push_back(static_cast<int32_t>(p));
        t.Weight.push_back(upto - given);
        given = upto;
      }
    }
  }
  t.Start.push_back(static_cast<int32_t>(t.Src.size()));
  return t;
}

}  // namespace

// Either rectangle may run backwards. An axis is mirrored when just one of the two does; if both
// do, the reversals cancel out. All size arithmetic is in 64 bits because the extent of a 32-bit
// rectangle may not fit in 32.
void TCanvas::StretchFrom(const TBitmap& Src, const TRect& Dest, const TRect& Source) {
  const Surface s = SurfaceOf(FTarget);
  if (s.Px == nullptr || Src.Empty()) return;
  const int64_t dw = int64_t(Dest.Right) - Dest.Left, dh = int64_t(Dest.Bottom) - Dest.Top;
  const int64_t sw = int64_t(Source.Right) - Source.Left, sh = int64_t(Source.Bottom) - Source.Top;
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
  const bool flipX = (dw < 0) != (sw < 0), flipY = (dh < 0) != (sh < 0);
  const int64_t dW = std::llabs(dw), dH = std::llabs(dh), sW = std::llabs(sw), sH = std::llabs(sh);
  const int64_t dL = std::min<int64_t>(Dest.Left, Dest.Right), dT = std::min<int64_t>(Dest.Top, Dest.Bottom);
  const int64_t sL = std::min<int64_t>(Source.Left, Source.Right), sT = std::min<int64_t>(Source.Top, Source.Bottom);
  // Visible destination indices, relative to the rectangle.
  const int64_t cx0 = std::max<int64_t>(0, -dL), cx1 = std::min<int64_t>(dW - 1, s.W - 1 - dL);
  // For a rectangle starting at row -3, 10 high, on a surface 5 high, this gives 3 to 7, which are
  // surface rows 0 to 4. The taps are built for this range only, so hidden parts cost nothing.
  const int64_t cy0 = std::max<int64_t>(0, -dT), cy1 = std::min<int64_t>(dH - 1, s.H - 1 - dT);
  if (cx0 > cx1 || cy0 > cy1) return;
  const bool average = FStretchBltMode == HALFTONE && (dW != sW || dH != sH);
  const Taps tx = MakeTaps(cx0, cx1, dW, sL, sW, flipX, Src.Width(), average);
  const Taps ty = MakeTaps(cy0, cy1, dH, sT, sH, flipY, Src.Height(), average);

  // A source that is the destination is read from a copy.
  const uint32_t* srcPx = BitmapAccess::PixelsOf(Src);
  std::vector<uint32_t> copy;
  // Destination rows are written while later source rows are still to be read, so an overlapping
  // copy within one bitmap would otherwise pick up pixels it had already changed.
  if (&Src == FTarget) {
    copy.assign(srcPx, srcPx + size_t(Src.Width()) * size_t(Src.Height()));
    srcPx = copy.data();
  }
  const size_t srcW = static_cast<size_t>(Src.Width());
  // The raster operation is the byte in bits 16 to 23 of the copy mode: 0x00CC0020 gives 0xCC, a
  // plain source copy.
  const uint8_t rop = static_cast<uint8_t>((uint32_t(FCopyMode) >> 16) & 0xFF);
  const uint32_t pat = Rgb(FBrush.Color());
  const size_t nx = size_t(cx1 - cx0 + 1);
  std::vector<uint64_t> acc(average ? nx * 3 : 0);
  for (int64_t j = 0; j <= cy1 - cy0; ++j) {
    const int32_t r0 = ty.Start[size_t(j)], r1 = ty.Start[size_t(j) + 1];
    if (r0 == r1) continue;
    uint32_t* drow = s.Row(static_cast<int>(dT + cy0 + j)) + (dL + cx0);
    if (!average) {
      const uint32_t* srow = srcPx + size_t(ty.Src[size_t(r0)]) * srcW;
      for (size_t i = 0; i < nx; ++i) {
        const int32_t c0 = tx.Start[i];
        if (c0 == tx.Start[i + 1]) continue;
        drow[i] = Rop3(rop, pat, srow[tx.Src[size_t(c0)]], drow[i]);
      }
      continue;
    }
    std::fill(acc.begin(), acc.end(), 0);
    for (int32_t r = r0; r < r1; ++r) {
      const uint32_t* srow = srcPx + size_t(ty.Src[size_t(r)]) * srcW;
      const uint64_t wy = ty.Weight[size_t(r)];
      for (size_t i = 0; i < nx; ++i) {
        // The weights of one column sum to 65536, so a channel reaches at most 255 * 65536 and
        // fits in 32 bits.
        uint32_t h0 = 0, h1 = 0, h2 = 0;
        for (int32_t k = tx.Start[i]; k < tx.Start[i + 1]; ++k) {
          const uint32_t v = srow[tx.Src[size_t(k)]], w = tx.Weight[size_t(k)];
          h0 += (v & 0xFF) * w;
          h1 += ((v >> 8) & 0xFF) * w;
          h2 += ((v >> 16) & 0xFF) * w;
        }
        // Sixteen bits of the row sum go on to the column sum.
        acc[3 * i] += wy * ((h0 + 128) >> 8);
        acc[3 * i + 1] += wy * ((h1 + 128) >> 8);
        acc[3 * i + 2] += wy * ((h2 + 128) >> 8);
      }
    }
    // Columns without source pixels are skipped, since their zero sums would otherwise be drawn as
    // black.
    for (size_t i = 0; i < nx; ++i) {
      if (tx.Start[i] == tx.Start[i + 1]) continue;
      // The sums carry 24 fraction bits, 8 from the row step and 16 from the column weights;
      // adding 1 << 23 rounds to nearest. A uniform 255 comes back as exactly 255. The raster
      // operation sees only this finished average.
      const uint32_t v =
          static_cast<uint32_t>(((acc[3 * i] + (1u << 23)) >> 24) | (((acc[3 * i + 1] + (1u << 23)) >> 24) << 8) |
                                (((acc[3 * i + 2] + (1u << 23)) >> 24) << 16));
      drow[i] = Rop3(rop, pat, v, drow[i]);
    }
  }
}

}  // namespace qel
