// Painting: the off-screen picture with the map image, graticules, the UTM grid, landmarks,
// the mouse trace and the frame.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include "qel/base/Qel_qelbase.h"
#include "qel/geo/Qel_geobasics.h"
#include "qel/geo/Qel_geomap/geomap.h"
#include "qel/geo/Qel_geomap/internal/clipdraw.h"
#include "qel/geo/Qel_geomap/internal/gridlines.h"
#include "qel/geo/Qel_geomap/landmarks.h"
#include "qel/math/Qel_math1.h"
#include "qel/math/Qel_math2.h"
#include "qel/math/Qel_sline.h"
#include "qel/platform/graphics/canvas.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

using geomap_internal::TWidePoint;

// Automatic graticule spacing: 1 degree for spans of a degree and more, else the largest power
// of ten not above the span. A zero or non-finite span stops at the finest step tried.
double GratSpacingFactor(double Span, double GratLineDist) {
  if (GratLineDist > 0) return 1.0 / GratLineDist;
  double f = 1.0;
  double t = std::fabs(Span);
  if (!std::isfinite(t)) return 1.0;
  for (int k = 0; k < 12 && t < 1.0; ++k) {
    f *= 10.0;
    t *= 10.0;
  }
  return f;
}

// A graticule family never draws more lines than this. The families are clipped to what the
// control shows, a few thousand control pixels across, so the cap binds only where the view
// cannot be converted (a degenerate calibration: the whole family is taken) and at
// magnifications of several thousand (the map pixels around the view then span more control
// pixels than this; the values kept are still far less than a map pixel apart, and lines are
// placed on whole map pixels).
constexpr double kMaxGratLines = 65536;
// The UTM grid is not clipped: it counts the image's diagonal, at most this many lines.
constexpr double kMaxUTMGridLines = 16384;

// The part of a family that can show in the control: the values From .. To, spanning Pixels
// control pixels. The whole family by default.
struct TGratWindow {
  double From = -HUGE_VAL;
  double To = HUGE_VAL;
  double Pixels = 0;
};

// Grid values from Trunc(Low f)/f upwards while below High, those of the window: no more lines
// than the window spans pixels (lines closer than a pixel fall on the same pixels); stops when a
// step no longer advances.
template <class F>
void ForEachGratValue(double Low, double High, double f, const TGratWindow& Window, F&& Line) {
  if (!std::isfinite(Low) || !std::isfinite(High) || !std::isfinite(f) || f <= 0) return;
  // Truncated in double: the integer conversion saturates for a very fine spacing, which would
  // move the first value far from Low.
  double start = std::trunc(Low * f) / f;
  if (!std::isfinite(start)) start = Low;
  geomap_internal::ForEachGridLine(start, 1.0 / f, Low, High, std::min(Window.Pixels, kMaxGratLines), Line, Window.From,
                                   Window.To);
}

// The view sampled in map-image pixels: a grid of kGratSamples + 1 columns and rows (fewer for a
// narrow rectangle, every pixel then) over X0 .. X1, Y0 .. Y1, boundary included.
constexpr int kGratSamples = 16;

struct TGratViewSample {
  double LatMin = HUGE_VAL, LatMax = -HUGE_VAL, LongMin = HUGE_VAL, LongMax = -HUGE_VAL;
  double LatPerPixel = HUGE_VAL, LongPerPixel = HUGE_VAL;  // the smallest change per map pixel
  double Stray = 0;  // the largest distance of a sample from the pixel of its own position
};

// Samples the rectangle; false when a conversion is not valid or gives no change along it.
bool GratSampleView(const TGeoMap& M, double X0, double Y0, double X1, double Y1, TGratViewSample& S) {
  constexpr double kLimit = 1 << 30;
  if (!(X0 > -kLimit && X1 < kLimit && Y0 > -kLimit && Y1 < kLimit && X1 > X0 && Y1 > Y0)) return false;
  const int nx = static_cast<int>(std::min<double>(kGratSamples, X1 - X0));
  const int ny = static_cast<int>(std::min<double>(kGratSamples, Y1 - Y0));
  int xs[kGratSamples + 1], ys[kGratSamples + 1];
  for (int i = 0; i <= nx; ++i) xs[i] = RoundInt(X0 + i * (X1 - X0) / nx);
  for (int j = 0; j <= ny; ++j) ys[j] = RoundInt(Y0 + j * (Y1 - Y0) / ny);
  double lat[kGratSamples + 1][kGratSamples + 1], lon[kGratSamples + 1][kGratSamples + 1];
  for (int i = 0; i <= nx; ++i)
    for (int j = 0; j <= ny; ++j) {
      bool latValid = false, longValid = false;
      const double a = M.CalcLatitude(xs[i], ys[j], latValid), b = M.CalcLongitude(xs[i], ys[j], longValid);
      int x = 0, y = 0;
      if (!latValid || !longValid || !std::isfinite(a) || !std::isfinite(b) || !M.CalcPixelCoords(a, b, x, y))
        return false;
      lat[i][j] = a;
      lon[i][j] = b;
      S.LatMin = std::min(S.LatMin, a);
      S.LatMax = std::max(S.LatMax, a);
      S.LongMin = std::min(S.LongMin, b);
      S.LongMax = std::max(S.LongMax, b);
      S.Stray = std::max({S.Stray, std::fabs(double(x) - xs[i]), std::fabs(double(y) - ys[j])});
    }
  // The change per map pixel from each sample to its right and lower neighbours.
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j) {
      const double dx = xs[i + 1] - xs[i], dy = ys[j + 1] - ys[j];
      S.LatPerPixel =
          std::min(S.LatPerPixel, std::hypot((lat[i + 1][j] - lat[i][j]) / dx, (lat[i][j + 1] - lat[i][j]) / dy));
      S.LongPerPixel =
          std::min(S.LongPerPixel, std::hypot((lon[i + 1][j] - lon[i][j]) / dx, (lon[i][j + 1] - lon[i][j]) / dy));
    }
  return S.LatPerPixel > 0 && S.LongPerPixel > 0 && std::isfinite(S.Stray);
}

// The windows of the parallels (LatLow .. LatHigh, spacing LatStep) and meridians of the view.
// The control's rectangle goes back to map-image pixels, widened by the rounding of both
// conversions and by Chords (how far the drawn chords stray from their lines), and is sampled;
// where the map's two conversions disagree (fitted separately), it is widened by that and
// sampled again. The ranges found grow by two grid steps and an eighth of their width; their
// pixels are the window's extent at the finest scale seen, doubled for the scale's change
// between samples. False when a conversion is not valid: the caller takes the whole families.
bool GratViewWindows(const TGeoMap& M, double Chords, double LatLow, double LatHigh, double LatStep, double LongLow,
                     double LongHigh, double LongStep, TGratWindow& Lat, TGratWindow& Long) {
  const double m = M.Magnification();
  const TPoint tl = M.TopLeft();
  const double x0 = tl.X - 1 / m, x1 = tl.X + (M.Width() + 1) / m;
  const double y0 = tl.Y - 1 / m, y1 = tl.Y + (M.Height() + 1) / m;
  if (!std::isfinite(Chords)) return false;
  double widened = 0;
  TGratViewSample s;
  for (int pass = 0;; ++pass) {
    s = TGratViewSample{};
    const double w = std::ceil(1 + Chords + widened);
    if (!GratSampleView(M, std::floor(x0) - w, std::floor(y0) - w, std::ceil(x1) + w, std::ceil(y1) + w, s))
      return false;
    if (s.Stray <= std::max(1.0, widened)) break;  // the rounding only, or covered by the widening
    if (pass == 1) return false;
    widened = 2 * s.Stray;
  }
  const auto window = [m](double Min, double Max, double Low, double High, double Step, double PerPixel,
                          TGratWindow& W) {
    const double grow = 2 * Step + (Max - Min) / 8;
    W.From = Min - grow;
    W.To = Max + grow;
    W.Pixels = std::max(0.0, std::min(High, W.To) - std::max(Low, W.From)) * (m / PerPixel) * 2;
  };
  window(s.LatMin, s.LatMax, LatLow, LatHigh, LatStep, s.LatPerPixel, Lat);
  window(s.LongMin, s.LongMax, LongLow, LongHigh, LongStep, s.LongPerPixel, Long);
  return true;
}

double GratPixelDistance(TPoint A, TPoint B) {
  return std::hypot(double(A.X) - double(B.X), double(A.Y) - double(B.Y));
}

// The windows of the graticule's two families, whose lines are drawn as N chords (the meridians
// as one when Straight): those of the view, or where that cannot be converted the whole families
// across the pixels each spans (the longest of its two edges and its middle, in map-image pixels
// times the magnification, which may exceed the control's range).
void GratWindows(const TGeoMap& M, int N, bool Straight, double LatLow, double LatHigh, double LatStep, double LongLow,
                 double LongHigh, double LongStep, TGratWindow& Lat, TGratWindow& Long) {
  const auto mapPixel = [&M](std::pair<double, double> P, TPoint& Q) {
    return M.CalcPixelCoords(P.first, P.second, Q.X, Q.Y);
  };
  const auto parallel = [&](double L, double T) {
    return std::pair{LatLow + L * (LatHigh - LatLow), LongLow + T * (LongHigh - LongLow)};
  };
  const auto meridian = [&](double L, double T) {
    return std::pair{LatLow + T * (LatHigh - LatLow), LongLow + L * (LongHigh - LongLow)};
  };
  // How far the drawn chords stray from the lines they stand for, in map-image pixels: the
  // middles of the chords of three lines of each family.
  double chords = 0;
  const auto stray = [&](const auto& At, int Segments) {
    for (int l = 0; l <= 2; ++l) {
      TPoint a{}, b{}, c{};
      if (!mapPixel(At(l / 2.0, 0.0), a)) chords = HUGE_VAL;
      for (int i = 1; i <= Segments; ++i) {
        if (!mapPixel(At(l / 2.0, double(i) / Segments), b) || !mapPixel(At(l / 2.0, (i - 0.5) / Segments), c))
          chords = HUGE_VAL;
        chords = std::max(chords, std::hypot(c.X - (double(a.X) + b.X) / 2, c.Y - (double(a.Y) + b.Y) / 2));
        a = b;
      }
    }
  };
  stray(parallel, N);
  stray(meridian, Straight ? 1 : N);
  if (GratViewWindows(M, chords, LatLow, LatHigh, LatStep, LongLow, LongHigh, LongStep, Lat, Long)) return;
  Lat = Long = TGratWindow{};
  for (int l = 0; l <= 2; ++l) {
    TPoint a{}, b{}, c{}, d{};
    mapPixel(meridian(l / 2.0, 0.0), a);
    mapPixel(meridian(l / 2.0, 1.0), b);
    mapPixel(parallel(l / 2.0, 0.0), c);
    mapPixel(parallel(l / 2.0, 1.0), d);
    Lat.Pixels = std::max(Lat.Pixels, GratPixelDistance(a, b) * M.Magnification());
    Long.Pixels = std::max(Long.Pixels, GratPixelDistance(c, d) * M.Magnification());
  }
}

// The chords First .. Last of the N drawn for a line over Low .. High (chord i from point i - 1
// to point i) whose stretch of that coordinate meets the window (none: First > Last).
void GratChordsInWindow(double Low, double High, int N, const TGratWindow& Window, int& First, int& Last) {
  First = 1;
  Last = N;
  while (First <= Last) {
    const double a = Low + (First - 1) * (High - Low) / N, b = Low + First * (High - Low) / N;
    if (std::max(a, b) >= Window.From && std::min(a, b) <= Window.To) break;
    ++First;
  }
  while (Last >= First) {
    const double a = Low + (Last - 1) * (High - Low) / N, b = Low + Last * (High - Low) / N;
    if (std::max(a, b) >= Window.From && std::min(a, b) <= Window.To) break;
    --Last;
  }
}

void GratDiamond(TCanvas* C, TPoint P, int R) {
  C->MoveTo(P.X - R, P.Y);
  C->LineTo(P.X, P.Y - R);
  C->LineTo(P.X + R, P.Y);
  C->LineTo(P.X, P.Y + R);
  C->LineTo(P.X - R, P.Y);
}

}  // namespace

void TGeoMap::Paint() {
  if (FSuppressPaint) return;
  ConstructInternalMapImg();
  TCanvas* c = Canvas();
  if (c == nullptr) return;
  c->SetCopyMode(cmSrcCopy);
  const TRect r{0, 0, Width(), Height()};
  c->CopyRect(r, AuxBmp->Canvas(), r);
}

void TGeoMap::DrawCalibMarker(TCanvas* C, TPoint MapPixel) {
  C->Pen()->SetColor(FColorGratPoints);
  // The centre in double: at a high magnification or a far scroll position it lies beyond the
  // integer range, and the marker, 10 pixels and the pen's width about it, then far off.
  const double x = std::nearbyint((double(MapPixel.X) - FTopLeft.X) * FMagnify);
  const double y = std::nearbyint((double(MapPixel.Y) - FTopLeft.Y) * FMagnify);
  const TRect clip = C->ClipRect();
  const double reach = 10.0 + std::max(C->Pen()->Width(), 1);
  if (!(x + reach >= clip.Left && x - reach < clip.Right && y + reach >= clip.Top && y - reach < clip.Bottom)) return;
  const TPoint P{static_cast<int>(x), static_cast<int>(y)};
  C->MoveTo(P.X - 8, P.Y);
  C->LineTo(P.X + 8, P.Y);
  C->MoveTo(P.X, P.Y - 8);
  C->LineTo(P.X, P.Y + 8);
  GratDiamond(C, P, 8);
  C->Pen()->SetColor(static_cast<TColor>(0xFFFFFF));
  GratDiamond(C, P, 9);
  C->Pen()->SetColor(FColorGratPoints);
  GratDiamond(C, P, 10);
}

void TGeoMap::ConstructInternalMapImg() {
  const int W = Width();
  const int H = Height();
  if (AuxBmp->Width() < W || AuxBmp->Height() < H)
    AuxBmp->SetSize(std::max(AuxBmp->Width(), W), std::max(AuxBmp->Height(), H));
  TCanvas* c = AuxBmp->Canvas();
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetMode(pmCopy);
  const bool designing = ComponentState().Contains(csDesigning);
  if (designing || FMapImgName.empty()) {
    c->Brush()->SetColor(FColorBakGnd);
    c->Pen()->SetColor(FColorBakGnd);
    c->Rectangle(0, 0, W, H);
    c->Font()->SetColor(FFrameColor);
    c->TextOut(10, 10, FEmptyMsg);
  } else if (Visible()) {
    const double m = FMagnify;
    c->Brush()->SetColor(FColorBakGnd);
    c->Pen()->SetColor(FColorBakGnd);
    c->Rectangle(0, 0, W, H);
    if ((FCacheMag != m || FCacheAA != FAntiAlias) && FCacheMagLimit > m) {
      const int cw = RoundInt(GrafBmp->Width() * m);
      const int ch = RoundInt(GrafBmp->Height() * m);
      FImgCache->SetSize(cw, ch);
      TCanvas* cc = FImgCache->Canvas();
      cc->SetStretchBltMode(FAntiAlias ? HALFTONE : COLORONCOLOR);
      cc->SetCopyMode(cmSrcCopy);
      cc->CopyRect(TRect{0, 0, cw, ch}, GrafBmp->Canvas(), TRect{0, 0, GrafBmp->Width(), GrafBmp->Height()});
      FCacheMag = m;
      FCacheAA = FAntiAlias;
    }
    c->SetCopyMode(cmSrcCopy);
    // Ends of source rectangles: beyond the integer range lies no pixel of any image.
    const auto clampEnd = [](int64_t End) { return static_cast<int>(std::min<int64_t>(End, INT32_MAX)); };
    if (FCacheMag == m) {
      c->SetStretchBltMode(COLORONCOLOR);
      const int x0 = RoundInt(FTopLeft.X * m);
      const int y0 = RoundInt(FTopLeft.Y * m);
      c->CopyRect(TRect{0, 0, W, H}, FImgCache->Canvas(),
                  TRect{x0, y0, clampEnd(int64_t(x0) + W), clampEnd(int64_t(y0) + H)});
    } else {
      c->SetStretchBltMode(FAntiAlias ? HALFTONE : COLORONCOLOR);
      // A side of the view narrower than half a map pixel (a high magnification) would round to
      // nothing and leave the control blank: it shows the one map pixel it starts in.
      const auto end = [&clampEnd](int From, double Span) {
        return clampEnd(std::max<int64_t>(Round(From + Span), int64_t(From) + 1));
      };
      c->CopyRect(TRect{0, 0, W, H}, GrafBmp->Canvas(),
                  TRect{FTopLeft.X, FTopLeft.Y, end(FTopLeft.X, W / m), end(FTopLeft.Y, H / m)});
    }
    if (OnBeforeRenderData) OnBeforeRenderData(this, c);
    if (FShowGrat != sgNone) DrawGraticule(c);
    DrawLandMarks(c);
    if (OnDataRendered) OnDataRendered(this, c);
    if (FHighLM >= 1 && FHighLM <= FNumLandMarks) {
      const TLandMark& lm = FLandMarks[static_cast<size_t>(FHighLM - 1)];
      TPoint p;
      if (FLMClassVisible[lm.ClassFlag] && LandMarkControlPixel(lm, p)) {
        bool handled = false;
        if (OnDrawLandmark) OnDrawLandmark(this, handled, c, p, lm);
        if (!handled && p.X > 0 && p.X < W && p.Y > 0 && p.Y < H)
          DrawLandMarkSymbolOnCanvas(c, p.X, p.Y, lm.SymbolProps.Kind, FHighLMColFG, FHighLMColBG, lm.SymbolProps.Size,
                                     lm.SymbolProps.Direction, lm.SymbolProps.Length, FHighLMTrans);
      }
    }
  }
  DrawMouseTrace(AuxBmp.get());
  DrawFrame(c, FFrameStyle, 0, 0, W - 1, H - 1, FColWhiteLine, static_cast<TColor>(0xC0C0C0), FColGrayLine,
            FColBlackLine, static_cast<TColor>(0x000000));
}

// --- Graticules ----------------------------------------------------------------------------------

void TGeoMap::DrawGraticule(TCanvas* C) {
  if (FCalibModel == cmUndefined) return;
  if (FCalibModel == cmParabolicIp) {
    DrawParabolicGraticule(C);
    return;
  }
  int need = 3;
  int n = 100;
  if (FCalibModel == cmBiquadraticPn) need = 6;
  if (FCalibModel == cmEquiRect || FCalibModel == cmUTM) n = 10;
  const bool lines = FShowGrat == sgLines || FShowGrat == sgPointsAndLines;
  const int numQuads = std::clamp(FCalibData.NumCalQuads, 0, kMaxCalQuads);
  if (lines && numQuads >= need) {
    const TCornerArray& k = FCalibData.Corners;
    const double latLow = std::min(k[gcoBottomLeft].Latit, k[gcoBottomRight].Latit);
    const double latHigh = std::max(k[gcoTopLeft].Latit, k[gcoTopRight].Latit);
    const double longLow = std::min(k[gcoTopLeft].Longit, k[gcoBottomLeft].Longit);
    const double longHigh = std::max(k[gcoTopRight].Longit, k[gcoBottomRight].Longit);
    // Map pixels relative to the view.
    const auto pixel = [this](double Lat, double Long) {
      int x = 0, y = 0;
      CalcPixelCoords(Lat, Long, x, y);
      return TWidePoint{int64_t(x) - FTopLeft.X, int64_t(y) - FTopLeft.Y};
    };
    const double latF = GratSpacingFactor(latHigh - latLow, FGratLineDist);
    const double longF = GratSpacingFactor(longHigh - longLow, FGratLineDist);
    TGratWindow latWindow, longWindow;
    GratWindows(*this, n, FCalibModel == cmConicConformal, latLow, latHigh, 1.0 / latF, longLow, longHigh, 1.0 / longF,
                latWindow, longWindow);
    C->Pen()->SetColor(FColorGratLine);
    // Only the chords that can show: those whose stretch of the other coordinate meets the
    // other family's window (all of them for the whole families).
    int latFirst = 1, latLast = n, longFirst = 1, longLast = n;
    GratChordsInWindow(longLow, longHigh, n, longWindow, latFirst, latLast);
    GratChordsInWindow(latLow, latHigh, n, latWindow, longFirst, longLast);
    // A line whose points are those of the line drawn just before it (values closer than a
    // pixel, above all at high magnifications, where lines sit on whole map pixels) is not drawn
    // again: the pen would set the same pixels. A line reaching beyond the integer range (a high
    // magnification) is drawn a chord at a time, clipped, and compared by its map pixels.
    const double m = FMagnify;
    std::array<TWidePoint, 101> points{}, drawnPoints{};
    std::array<TPoint, 101> pixels{}, drawn{};
    int numDrawn = 0;
    bool drawnFits = true;
    const auto draw = [&](int Count) {
      bool fits = true;
      for (int i = 0; i < Count && fits; ++i) {
        const double x = double(points[i].X) * m, y = double(points[i].Y) * m;
        fits = geomap_internal::FitsControl(x) && geomap_internal::FitsControl(y);
        pixels[i] = TPoint{RoundInt(x), RoundInt(y)};
      }
      if (Count == numDrawn && fits == drawnFits &&
          (fits ? std::equal(pixels.begin(), pixels.begin() + Count, drawn.begin())
                : std::equal(points.begin(), points.begin() + Count, drawnPoints.begin(),
                             [](TWidePoint A, TWidePoint B) { return A.X == B.X && A.Y == B.Y; })))
        return;
      if (fits) {
        C->MoveTo(pixels[0].X, pixels[0].Y);
        for (int i = 1; i < Count; ++i) C->LineTo(pixels[i].X, pixels[i].Y);
      } else {
        for (int i = 1; i < Count; ++i) geomap_internal::ViewLine(C, points[i - 1], points[i], m);
      }
      drawn = pixels;
      drawnPoints = points;
      drawnFits = fits;
      numDrawn = Count;
    };
    ForEachGratValue(latLow, latHigh, latF, latWindow, [&](double phi) {
      int count = 0;
      points[count++] = pixel(phi, longLow + (latFirst - 1) * (longHigh - longLow) / n);
      for (int i = latFirst; i <= latLast; ++i) points[count++] = pixel(phi, longLow + i * (longHigh - longLow) / n);
      draw(count);
    });
    numDrawn = 0;
    ForEachGratValue(longLow, longHigh, longF, longWindow, [&](double lambda) {
      int count = 0;
      if (FCalibModel == cmConicConformal) {
        points[count++] = pixel(latLow, lambda);
        points[count++] = pixel(latHigh, lambda);
      } else {
        points[count++] = pixel(latLow + (longFirst - 1) * (latHigh - latLow) / n, lambda);
        for (int i = longFirst; i <= longLast; ++i)
          points[count++] = pixel(latLow + i * (latHigh - latLow) / n, lambda);
      }
      draw(count);
    });
  }
  if (FCalibModel == cmUTM && numQuads >= 3 && (FShowGrat == sgUTMGrid || FShowGrat == sgPointsAndUTMGrid))
    DrawUTMGrid(C);
  const bool points = FShowGrat == sgPoints || FShowGrat == sgPointsAndLines ||
                      (FCalibModel == cmUTM && FShowGrat == sgPointsAndUTMGrid);
  if (points) {
    for (int i = 0; i < numQuads; ++i) {
      const TCalQuad& q = FCalibData.CalQuads[static_cast<size_t>(i)];
      DrawCalibMarker(C, TPoint{q.MapX, q.MapY});
    }
  }
}

void TGeoMap::DrawUTMGrid(TCanvas* C) {
  if (FCalibData.Ellipsoid >= kNumGeoEllipsoids) return;  // no conversion for a bad ordinal
  const TCornerArray& k = FCalibData.Corners;
  double north[4], east[4];
  for (size_t i = 0; i < 4; ++i) {
    int zone = 0;
    LatLongToUTM(k[i].Latit, k[i].Longit, FCalibData.Ellipsoid, zone, east[i], north[i]);
  }
  const double nTL = north[gcoTopLeft], nBL = north[gcoBottomLeft];
  const double eBL = east[gcoBottomLeft], eBR = east[gcoBottomRight];
  double f = 1.0;
  if (FUTMGridDist > 0) {
    f = 1.0 / FUTMGridDist;
  } else {
    // Equal northings leave no height to divide: the easting span sets the spacing then.
    double span = std::fabs(nTL - nBL);
    if (!(span > 0)) span = std::fabs(eBR - eBL);
    const double step = span > 0 && std::isfinite(span) ? Round125(span / 10.0) : 0.0;
    f = step > 0 ? 1.0 / step : 1.0;
    if (f > 1.0) f = 1.0;
  }
  const double m = FMagnify;
  // The clip box is the map image in control pixels, so it moves with the scroll position.
  const double bx0 = -double(FTopLeft.X) * m;
  const double by0 = -double(FTopLeft.Y) * m;
  const double bx1 = (double(FMapImgWidth) - FTopLeft.X) * m;
  const double by1 = (double(FMapImgHeight) - FTopLeft.Y) * m;
  TSLine line;
  C->Pen()->SetColor(FColorGratLine);
  // The grid line through two map pixels. Where their control pixels lie beyond the integer
  // range (a high magnification), the line is clipped in 64 bits instead, keeping its direction.
  const auto draw = [&](TPoint A, TPoint B) {
    const TWidePoint a{int64_t(A.X) - FTopLeft.X, int64_t(A.Y) - FTopLeft.Y};
    const TWidePoint b{int64_t(B.X) - FTopLeft.X, int64_t(B.Y) - FTopLeft.Y};
    const double ax = double(a.X) * m, ay = double(a.Y) * m, bx = double(b.X) * m, by = double(b.Y) * m;
    if (!geomap_internal::FitsControl(ax) || !geomap_internal::FitsControl(ay) || !geomap_internal::FitsControl(bx) ||
        !geomap_internal::FitsControl(by)) {
      geomap_internal::ViewLineInBox(C, a, b, m, bx0, by0, bx1, by1);
      return;
    }
    const TPoint P1{RoundInt(ax), RoundInt(ay)}, P2{RoundInt(bx), RoundInt(by)};
    if (!line.LineFrom2Points(P1.X, P1.Y, P2.X, P2.Y)) return;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!line.ClipBox(bx0, by0, bx1, by1, x1, y1, x2, y2)) return;
    C->MoveTo(RoundInt(x1), RoundInt(y1));
    C->LineTo(RoundInt(x2), RoundInt(y2));
  };
  // Both families run across the image (its corners bound their values), whichever way the
  // grid is turned: no more lines than the image's diagonal has pixels.
  const TGratWindow window{-HUGE_VAL, HUGE_VAL,
                           std::min(std::hypot(double(FMapImgWidth), double(FMapImgHeight)) * m, kMaxUTMGridLines)};
  ForEachGratValue(nBL, nTL + 1.0 / f, f, window, [&](double g) {
    draw(TPoint{0, CalcUTMyFromNorthingX(g, 0)}, TPoint{FMapImgWidth, CalcUTMyFromNorthingX(g, FMapImgWidth)});
  });
  ForEachGratValue(eBL, eBR, f, window, [&](double h) {
    draw(TPoint{CalcUTMxFromEastingY(h, 0), 0}, TPoint{CalcUTMxFromEastingY(h, FMapImgHeight), FMapImgHeight});
  });
}

void TGeoMap::DrawParabolicGraticule(TCanvas* C) {
  auto fit = std::make_unique<TCurveFit>();
  const bool lines = FShowGrat == sgLines || FShowGrat == sgPointsAndLines;
  const bool points = FShowGrat == sgPoints || FShowGrat == sgPointsAndLines;
  const int W = Width();
  const int H = Height();
  const double m = FMagnify;
  const int numLines = std::clamp(FCalibData.NumCalLines, 0, kMaxCalLines);
  for (int i = 0; i < numLines; ++i) {
    const TCalibLine& l = FCalibData.CalLines[static_cast<size_t>(i)];
    const int np = std::clamp(l.NumPoints, 0, kMaxCalPointsPerLine);
    if (lines && np >= 3) {
      C->Pen()->SetColor(FColorGratLine);
      fit->Init();
      const bool parallel = l.LineType == gtlParallel;
      for (int j = 0; j < np; ++j) {
        const TCalPoint& p = l.CalPoints[static_cast<size_t>(j)];
        if (parallel)
          fit->EnterStatValue(p.X, p.Y);
        else
          fit->EnterStatValue(p.Y, p.X);
      }
      double k0 = 0, k1 = 0, k2 = 0, q = 0;
      fit->CalcParabolFit(k0, k1, k2, q);
      const auto curve = [&](int64_t t) { return RoundInt(k0 + k1 * double(t) + k2 * double(t) * double(t)); };
      // Map pixels relative to the view, drawn a segment at a time (the same pixels as a chain).
      const auto point = [&](int64_t t) {
        const int64_t c = curve(t);
        return parallel ? TWidePoint{t - FTopLeft.X, c - FTopLeft.Y} : TWidePoint{c - FTopLeft.X, t - FTopLeft.Y};
      };
      // One step per image column (row) across the view; on a view shrunk below one pixel per
      // column, one step per control pixel instead (columns closer than a pixel fall on the
      // same pixels), so the steps stay within twice the control's size at any magnification.
      const int64_t first = parallel ? FTopLeft.X : FTopLeft.Y;
      const double end = std::min(first + (parallel ? W : H) / m, double(INT_MAX));
      const int64_t stride = m >= 1 ? 1 : static_cast<int64_t>(std::min(std::floor(1 / m), double(INT_MAX)));
      int64_t t = first;
      TWidePoint p = point(t);
      while (t < end) {
        t = std::min(t + stride, int64_t{INT_MAX});
        const TWidePoint q = point(t);
        geomap_internal::ViewLine(C, p, q, m);
        p = q;
        if (t == INT_MAX) break;
      }
    }
    if (points)
      for (int j = 0; j < np; ++j) {
        const TCalPoint& p = l.CalPoints[static_cast<size_t>(j)];
        DrawCalibMarker(C, TPoint{p.X, p.Y});
      }
  }
}

// --- Landmarks ---------------------------------------------------------------------------------

bool TGeoMap::LandMarkControlPixel(const TLandMark& LandMark, TPoint& P) const {
  int x = 0, y = 0;
  if (!CalcPixelCoords(LandMark.Latitude, LandMark.Longitude, x, y)) return false;
  P = MapImageToControl(TPoint{x, y});
  return true;
}

void TGeoMap::DrawLandMarks(TCanvas* C) {
  const int W = Width();
  const int H = Height();
  C->Pen()->SetColor(static_cast<TColor>(0x00FF00));
  double f = 1.0;
  if (FNumLandMarks > FLMRandSampleLimit) {
    const TPoint ctl[4] = {{0, 0}, {0, H}, {W, H}, {W, 0}};
    TCornerArray view{};
    for (size_t i = 0; i < 4; ++i) {
      const TPoint mp = ControlToMapImage(ctl[i]);
      bool valid = false;
      view[i].Latit = CalcLatitude(mp.X, mp.Y, valid);
      view[i].Longit = CalcLongitude(mp.X, mp.Y, valid);
    }
    int count = 0;
    for (int i = 0; i < FNumLandMarks; ++i) {
      const TLandMark& lm = FLandMarks[static_cast<size_t>(i)];
      if (FLMClassVisible[lm.ClassFlag] && PositionInMap(lm.Latitude, lm.Longitude, view)) ++count;
    }
    if (count > FLMRandSampleLimit) f = double(FLMRandSampleLimit) / count;
  }
  for (int i = 0; i < FNumLandMarks; ++i) {
    const TLandMark& lm = FLandMarks[static_cast<size_t>(i)];
    if (!FLMClassVisible[lm.ClassFlag]) continue;
    if (f < 1.0 && !BRandom(f)) continue;
    TPoint p;
    if (!LandMarkControlPixel(lm, p)) continue;
    bool handled = false;
    if (OnDrawLandmark) OnDrawLandmark(this, handled, C, p, lm);
    if (handled || p.X <= 0 || p.X >= W || p.Y <= 0 || p.Y >= H) continue;
    const TSymbolProperties& s = lm.SymbolProps;
    DrawLandMarkSymbolOnCanvas(C, p.X, p.Y, s.Kind, s.FGColor, s.BGColor, s.Size, s.Direction, s.Length, s.Transparent);
    if (!lm.Caption.Text.str().empty()) {
      // A transparent caption clears the brush; the next landmark's fill must not inherit that.
      const TBrushStyle brushStyle = C->Brush()->Style();
      DrawLandMarkCaption(C, p, lm.Caption);
      C->Brush()->SetStyle(brushStyle);
    }
  }
}

void TGeoMap::DrawLandMarkCaption(TCanvas* C, TPoint P, const TLMTextProperties& Caption) {
  const std::string& text = Caption.Text.str();
  C->Brush()->SetColor(Caption.BGColor);
  TFont* font = C->Font();
  font->SetColor(Caption.FGColor);
  font->SetSize(Caption.Size);
  font->SetStyle(Caption.FontStyles);
  font->SetName(Caption.FontName);
  C->Brush()->SetStyle(Caption.Transparent ? bsClear : bsSolid);
  // A turned caption gets a smoothed copy of the font; the canvas's own font comes back after.
  const TFontQuality quality = font->Quality();
  if (Caption.Direction != 0) {
    // Tenths of a degree; a turn the integer range cannot hold in tenths is the same turn less
    // whole turns.
    const int64_t tenths = int64_t(Caption.Direction) * 10;
    font->SetOrientation(static_cast<int>(tenths >= INT32_MIN && tenths <= INT32_MAX ? tenths : tenths % 3600));
    font->SetQuality(fqAntialiased);
  }
  const int w = C->TextWidth(text) / 2;
  const int d = C->TextHeight(text) / 2;
  const double a = Caption.Direction * M_PI / 180.0;
  const double sa = std::sin(a), ca = std::cos(a);
  // Rows: left, right, centre (the alignment's order); columns: top, centre, bottom.
  const int hw = Caption.HAlignment == taRightJustify ? 2 : (Caption.HAlignment == taCenter ? 1 : 0);
  const int vd = Caption.VAlignment == vaBottom ? 2 : (Caption.VAlignment == vaCenter ? 1 : 0);
  const int ox = RoundInt(-hw * w * ca - vd * d * sa);
  const int oy = RoundInt(hw * w * sa - vd * d * ca);
  // Offsets of the whole integer range: a text placed beyond it lies far off any bitmap (a
  // caption spans no more than 80 characters of the largest glyphs the fonts draw).
  const auto place = [](int64_t V) { return static_cast<int>(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX)); };
  C->TextOut(place(int64_t(P.X) + Caption.dx + ox), place(int64_t(P.Y) + Caption.dy + oy), text);
  font->SetOrientation(0);
  font->SetQuality(quality);
}

// --- Mouse trace -------------------------------------------------------------------------------

void TGeoMap::DrawMapImageLine(TCanvas* Canvas, TPoint From, TPoint To) const {
  if (Canvas == nullptr) return;
  const auto rel = [this](TPoint P) { return TWidePoint{int64_t(P.X) - FTopLeft.X, int64_t(P.Y) - FTopLeft.Y}; };
  geomap_internal::ViewLine(Canvas, rel(From), rel(To), FMagnify);
}

void TGeoMap::DrawMouseTrace(TBitmap* Bitmap) {
  const int n = std::min<int>(FNumMTrace, static_cast<int>(FMTrace.size()));
  if (Bitmap == nullptr || n <= 0) return;
  TCanvas* c = Bitmap->Canvas();
  const TColor penColor = c->Pen()->Color();
  const int penWidth = c->Pen()->Width();
  const TPenStyle penStyle = c->Pen()->Style();
  const TBrushStyle brushStyle = c->Brush()->Style();
  const auto pixel = [](const TColoredPoint& P) { return TPoint{RoundInt(P.X), RoundInt(P.Y)}; };
  for (int i = 1; i < n; ++i) {
    const TColoredPoint& a = FMTrace[static_cast<size_t>(i - 1)];
    const TColoredPoint& b = FMTrace[static_cast<size_t>(i)];
    if (a.Flag & 1u) continue;
    c->Pen()->SetColor(b.Color);
    c->Pen()->SetMode((b.Flag & 2u) ? pmXor : pmCopy);
    DrawMapImageLine(c, pixel(a), pixel(b));
    c->Pen()->SetMode(pmCopy);
  }
  c->Pen()->SetColor(penColor);
  c->Pen()->SetWidth(penWidth);
  c->Pen()->SetStyle(penStyle);
  c->Brush()->SetStyle(brushStyle);
}

}  // namespace qel
