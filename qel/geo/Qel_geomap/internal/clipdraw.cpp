#include "qel/geo/Qel_geomap/internal/clipdraw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>
#include <vector>

#include "qel/platform/graphics/canvas.h"
#include "qel/platform/rtl/numconv.h"

namespace qel::geomap_internal {

namespace {

bool Fits(int64_t V) { return V >= INT32_MIN && V <= INT32_MAX; }
bool Fits(TWidePoint P) { return Fits(P.X) && Fits(P.Y); }
TPoint Narrow(TWidePoint P) { return TPoint{static_cast<int32_t>(P.X), static_cast<int32_t>(P.Y)}; }
int32_t ToClip(double V) { return static_cast<int32_t>(std::clamp(V, -kClipLimit, kClipLimit)); }

// The part of the line through the control points A·M and B·M (A ≠ B) within X0 .. X1, Y0 .. Y1
// and the clip box, drawn from A's side. In control coordinates the line is
// dy·x - dx·y = -M·c with c = A.Y·dx - A.X·dy taken exactly, so only M·c is rounded however far
// A and B lie. The clipped ends are taken on whole pixels along the major axis; an end at A·M or
// B·M itself is that point as the view transform rounds it.
void ClipLine(TCanvas* C, TWidePoint A, TWidePoint B, double M, double X0, double Y0, double X1, double Y1) {
  const int64_t dx = B.X - A.X, dy = B.Y - A.Y;
  if (dx == 0 && dy == 0) return;
  const double mc = M * static_cast<double>(static_cast<__int128>(A.Y) * dx - static_cast<__int128>(A.X) * dy);
  // Along the major axis u, the minor coordinate is v(u) = (dv·u + k) / du.
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const double du = static_cast<double>(xMajor ? dx : dy), dv = static_cast<double>(xMajor ? dy : dx);
  const double k = xMajor ? mc : -mc;
  double uLo = std::max(xMajor ? X0 : Y0, -kClipLimit), uHi = std::min(xMajor ? X1 : Y1, kClipLimit);
  const double vLo = std::max(xMajor ? Y0 : X0, -kClipLimit), vHi = std::min(xMajor ? Y1 : X1, kClipLimit);
  if (dv == 0) {
    const double v = k / du;
    if (!(v >= vLo && v <= vHi)) return;
  } else {
    double a = (du * vLo - k) / dv, b = (du * vHi - k) / dv;
    if (a > b) std::swap(a, b);
    uLo = std::max(uLo, a);
    uHi = std::min(uHi, b);
  }
  if (!(uLo <= uHi)) return;
  const auto end = [&](TWidePoint P, double U) {
    const double px = static_cast<double>(P.X) * M, py = static_cast<double>(P.Y) * M;
    if (U == (xMajor ? px : py) && std::fabs(px) <= kClipLimit && std::fabs(py) <= kClipLimit)
      return TPoint{RoundInt(px), RoundInt(py)};
    const double u = std::nearbyint(U), v = std::nearbyint((dv * u + k) / du);
    return xMajor ? TPoint{ToClip(u), ToClip(v)} : TPoint{ToClip(v), ToClip(u)};
  };
  const bool forward = du > 0;
  const TPoint a = end(A, forward ? uLo : uHi), b = end(B, forward ? uHi : uLo);
  C->MoveTo(a.X, a.Y);
  C->LineTo(b.X, b.Y);
}

using TClipPoint = std::pair<double, double>;

// One side of the clip box: keeps the part of the closed outline P on the side where
// Sign·coordinate ≤ kClipLimit (the coordinate X when OnX, else Y).
std::vector<TClipPoint> ClipSide(const std::vector<TClipPoint>& P, bool OnX, double Sign) {
  std::vector<TClipPoint> out;
  const size_t n = P.size();
  const auto u = [&](const TClipPoint& Q) { return OnX ? Q.first : Q.second; };
  const auto inside = [&](const TClipPoint& Q) { return Sign * u(Q) <= kClipLimit; };
  for (size_t i = 0; i < n; ++i) {
    const TClipPoint& p = P[i];
    const TClipPoint& q = P[(i + 1) % n];
    if (inside(p)) out.push_back(p);
    if (inside(p) != inside(q)) {
      // The crossing: its clipped coordinate is the edge itself, the other one by the slope.
      const double e = Sign * kClipLimit, t = (e - u(p)) / (u(q) - u(p));
      const double w = OnX ? p.second + t * (q.second - p.second) : p.first + t * (q.first - p.first);
      out.push_back(OnX ? TClipPoint{e, w} : TClipPoint{w, e});
    }
  }
  return out;
}

}  // namespace

bool FitsControl(double V) { return V > -2147483648.5 && V < 2147483647.5; }

void ViewLine(TCanvas* C, TWidePoint A, TWidePoint B, double M) {
  const double ax = static_cast<double>(A.X) * M, ay = static_cast<double>(A.Y) * M;
  const double bx = static_cast<double>(B.X) * M, by = static_cast<double>(B.Y) * M;
  if (FitsControl(ax) && FitsControl(ay) && FitsControl(bx) && FitsControl(by)) {
    C->MoveTo(RoundInt(ax), RoundInt(ay));
    C->LineTo(RoundInt(bx), RoundInt(by));
    return;
  }
  ClipLine(C, A, B, M, std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by));
}

void ViewLineInBox(TCanvas* C, TWidePoint A, TWidePoint B, double M, double X0, double Y0, double X1, double Y1) {
  ClipLine(C, A, B, M, X0, Y0, X1, Y1);
}

void WideLine(TCanvas* C, TWidePoint A, TWidePoint B) { ViewLine(C, A, B, 1.0); }

void WidePolyline(TCanvas* C, std::span<const TWidePoint> Points) {
  if (std::all_of(Points.begin(), Points.end(), [](TWidePoint P) { return Fits(P); })) {
    std::vector<TPoint> pts;
    for (TWidePoint p : Points) pts.push_back(Narrow(p));
    C->Polyline(std::span<const TPoint>(pts));
    return;
  }
  for (size_t i = 1; i < Points.size(); ++i) WideLine(C, Points[i - 1], Points[i]);
}

void WidePolygon(TCanvas* C, std::span<const TWidePoint> Points) {
  std::vector<TPoint> pts;
  if (std::all_of(Points.begin(), Points.end(), [](TWidePoint P) { return Fits(P); })) {
    for (TWidePoint p : Points) pts.push_back(Narrow(p));
  } else {
    std::vector<TClipPoint> outline;
    for (TWidePoint p : Points) outline.emplace_back(static_cast<double>(p.X), static_cast<double>(p.Y));
    for (const auto& [onX, sign] :
         {std::pair{true, 1.0}, std::pair{true, -1.0}, std::pair{false, 1.0}, std::pair{false, -1.0}}) {
      if (outline.empty()) return;
      outline = ClipSide(outline, onX, sign);
    }
    for (const TClipPoint& p : outline)
      pts.push_back(TPoint{ToClip(std::nearbyint(p.first)), ToClip(std::nearbyint(p.second))});
  }
  if (pts.size() >= 2) C->Polygon(std::span<const TPoint>(pts));
}

void WideRectangle(TCanvas* C, int64_t X1, int64_t Y1, int64_t X2, int64_t Y2) {
  if (Fits(X1) && Fits(Y1) && Fits(X2) && Fits(Y2)) {
    C->Rectangle(static_cast<int>(X1), static_cast<int>(Y1), static_cast<int>(X2), static_cast<int>(Y2));
    return;
  }
  // Beyond the clip box the frame lies far outside any bitmap; what shows is the same.
  const auto clip = [](int64_t V) { return ToClip(static_cast<double>(V)); };
  C->Rectangle(clip(X1), clip(Y1), clip(X2), clip(Y2));
}

void WideCircle(TCanvas* C, int64_t X, int64_t Y, int64_t S) {
  if (Fits(X - S) && Fits(X + S) && Fits(Y - S) && Fits(Y + S)) {
    C->Ellipse(static_cast<int>(X - S), static_cast<int>(Y - S), static_cast<int>(X + S), static_cast<int>(Y + S));
    return;
  }
  // A rim of 2^30 pixels or more (the box reaches beyond the range from near the canvas) is
  // straight to within far less than a pixel across the canvas. Where the canvas with a margin
  // lies inside, only the brush shows there; where it lies outside, nothing.
  const double r = std::fabs(static_cast<double>(S)), cx = static_cast<double>(X), cy = static_cast<double>(Y);
  const TRect clip = C->ClipRect();
  const double g = 2.0 + std::max(C->Pen()->Width(), 1);
  const double x0 = clip.Left - g, y0 = clip.Top - g, x1 = clip.Right + g, y1 = clip.Bottom + g;
  const std::array<TClipPoint, 4> corners{TClipPoint{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  double far = 0;
  for (const TClipPoint& p : corners) far = std::max(far, std::hypot(p.first - cx, p.second - cy));
  const double near = std::hypot(std::clamp(cx, x0, x1) - cx, std::clamp(cy, y0, y1) - cy);
  if (far < r - 2) {
    C->Rectangle(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1));
    return;
  }
  if (near > r + 2) return;
  // The rim crosses near the canvas: a fan from the centre over the arc that faces the canvas,
  // in chords of at most 16 pixels. Its two straight edges run outside the canvas.
  double lo = -std::numbers::pi, hi = std::numbers::pi, mid = 0;
  const bool centreInside = near == 0;
  if (!centreInside) {
    mid = std::atan2((y0 + y1) / 2 - cy, (x0 + x1) / 2 - cx);
    lo = hi = 0;
    for (const TClipPoint& p : corners) {
      const double d = std::remainder(std::atan2(p.second - cy, p.first - cx) - mid, 2 * std::numbers::pi);
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
    lo -= 2 / r;
    hi += 2 / r;
  }
  const int n = static_cast<int>(std::clamp(std::ceil((hi - lo) * r / 16), 16.0, 4096.0));
  std::vector<TWidePoint> fan;
  if (!centreInside) fan.push_back(TWidePoint{X, Y});
  for (int i = 0; i <= n; ++i) {
    const double t = mid + lo + (hi - lo) * i / n;
    fan.push_back(TWidePoint{Round(cx + r * std::cos(t)), Round(cy + r * std::sin(t))});
  }
  WidePolygon(C, fan);
}

}  // namespace qel::geomap_internal
