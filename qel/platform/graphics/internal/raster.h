// Pixel arithmetic and the scan conversion of lines, ellipses and polygons. Every routine
// clips to the surface and never touches memory outside it; coordinates may be anywhere in the
// 32-bit range.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "qel/platform/graphics/drawtools.h"
#include "qel/platform/rtl/types.h"

namespace qel::graphics_internal {

inline constexpr uint32_t kRGBMask = 0x00FFFFFFu;

// Rows of 32-bit pixels (0x00BBGGRR), W pixels each, top row first.
struct Surface {
  uint32_t* Px = nullptr;
  int W = 0;
  int H = 0;
  uint32_t* Row(int Y) const { return Px + static_cast<size_t>(Y) * static_cast<size_t>(W); }
  bool Contains(int64_t X, int64_t Y) const { return X >= 0 && Y >= 0 && X < W && Y < H; }
};

// The pen mode applied to pen colour P and pixel D.
inline uint32_t Mix(TPenMode Mode, uint32_t P, uint32_t D) {
  uint32_t r;
  switch (Mode) {
    case pmBlack: r = 0; break;
    case pmWhite: r = ~0u; break;
    case pmNop: r = D; break;
    case pmNot: r = ~D; break;
    case pmCopy: r = P; break;
    case pmNotCopy: r = ~P; break;
    case pmMergePenNot: r = P | ~D; break;
    case pmMaskPenNot: r = P & ~D; break;
    case pmMergeNotPen: r = ~P | D; break;
    case pmMaskNotPen: r = ~P & D; break;
    case pmMerge: r = P | D; break;
    case pmNotMerge: r = ~(P | D); break;
    case pmMask: r = P & D; break;
    case pmNotMask: r = ~(P & D); break;
    case pmXor: r = P ^ D; break;
    case pmNotXor: r = ~(P ^ D); break;
    default: r = P; break;
  }
  return r & kRGBMask;
}

// Colour C laid over pixel D with coverage A (0 .. 255), each channel rounded.
inline uint32_t Blend(uint32_t D, uint32_t C, uint32_t A) {
  if (A >= 255) return C;
  uint32_t r = 0;
  for (int sh = 0; sh < 24; sh += 8) {
    const uint32_t d = (D >> sh) & 0xFF, c = (C >> sh) & 0xFF;
    r |= ((c * A + d * (255 - A) + 127) / 255) << sh;
  }
  return r;
}

// The ternary raster operation Rop (bits 16..23 of a copy mode) on pattern, source and pixel.
inline uint32_t Rop3(uint8_t Rop, uint32_t P, uint32_t S, uint32_t D) {
  switch (Rop) {
    case 0xCC: return S & kRGBMask;
    case 0x88: return S & D & kRGBMask;
    case 0xEE: return (S | D) & kRGBMask;
    case 0x66: return (S ^ D) & kRGBMask;
    default: break;
  }
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i)
    if ((Rop >> i) & 1) r |= ((i & 4) ? P : ~P) & ((i & 2) ? S : ~S) & ((i & 1) ? D : ~D);
  return r & kRGBMask;
}

// Pixels X0 .. X1 (inclusive, clipped) of row Y.
void FillSpan(const Surface& S, int64_t Y, int64_t X0, int64_t X1, uint32_t Color, TPenMode Mode);

// Whether pixel I of a line drawn in a styled pen (width 1) is a dash; the others are gaps.
bool PatternOn(TPenStyle Style, int64_t I);

// The pixels of the line A -> B without B, clipped, as the classic Bresenham walk along the
// longer axis (a tie of the shorter axis rounds away from A): Plot(x, y, i), i the step from A.
template <class F>
void WalkLine(const Surface& S, TPoint A, TPoint B, F&& Plot) {
  const int64_t dx = int64_t(B.X) - A.X, dy = int64_t(B.Y) - A.Y;
  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  const int64_t dm = xMajor ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
  const int64_t dn = xMajor ? (dy < 0 ? -dy : dy) : (dx < 0 ? -dx : dx);
  if (dm == 0 || S.W <= 0 || S.H <= 0) return;
  const int64_t sm = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int64_t sn = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const int64_t m0 = xMajor ? A.X : A.Y, n0 = xMajor ? A.Y : A.X;
  const int64_t limM = xMajor ? S.W : S.H, limN = xMajor ? S.H : S.W;
  // Steps whose major coordinate lies on the surface.
  int64_t iLo, iHi;
  if (sm > 0) {
    iLo = -m0;
    iHi = limM - 1 - m0;
  } else {
    iLo = m0 - (limM - 1);
    iHi = m0;
  }
  if (iLo < 0) iLo = 0;
  if (iHi > dm - 1) iHi = dm - 1;
  if (iLo > iHi) return;
  // Minor offset of step i: floor((2 i dn + dm) / (2 dm)), carried on incrementally.
  const __int128 q = __int128(2) * iLo * dn + dm;
  int64_t off = static_cast<int64_t>(q / (2 * dm));
  int64_t rem = static_cast<int64_t>(q % (2 * dm));
  for (int64_t i = iLo; i <= iHi; ++i) {
    const int64_t m = m0 + sm * i, n = n0 + sn * off;
    if (n >= 0 && n < limN) {
      if (xMajor)
        Plot(static_cast<int>(m), static_cast<int>(n), i);
      else
        Plot(static_cast<int>(n), static_cast<int>(m), i);
    }
    rem += 2 * dn;
    if (rem >= 2 * dm) {
      rem -= 2 * dm;
      ++off;
    }
  }
}

// The rows of a line of width W > 1 with round ends (every pixel whose centre lies within
// W / 2 of the segment; even widths lie half a pixel up and left): Span(y, x0, x1), rows
// clipped to the surface, columns clamped to -1 .. S.W.
template <class F>
void WideLineSpans(const Surface& S, TPoint A, TPoint B, int W, F&& Span) {
  const double r = W / 2.0;
  const double shift = (W % 2 == 0) ? -0.5 : 0.0;
  const double ax = A.X + shift, ay = A.Y + shift, bx = B.X + shift, by = B.Y + shift;
  const double dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy);
  // Corners of the band around the segment (empty for a point).
  double cx[4] = {}, cy[4] = {};
  if (len > 0) {
    const double nx = -dy / len * r, ny = dx / len * r;
    cx[0] = ax + nx, cy[0] = ay + ny, cx[1] = bx + nx, cy[1] = by + ny;
    cx[2] = bx - nx, cy[2] = by - ny, cx[3] = ax - nx, cy[3] = ay - ny;
  }
  const double yTop = std::max(std::min(ay, by) - r, 0.0);
  const double yBottom = std::min(std::max(ay, by) + r, double(S.H - 1));
  constexpr double eps = 1e-9;
  for (int64_t y = static_cast<int64_t>(std::ceil(yTop - eps)); y <= static_cast<int64_t>(std::floor(yBottom + eps));
       ++y) {
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    const auto disk = [&](double px, double py) {
      const double d = double(y) - py, s = r * r - d * d;
      if (s < 0) return;
      const double h = std::sqrt(s);
      lo = std::min(lo, px - h);
      hi = std::max(hi, px + h);
    };
    disk(ax, ay);
    disk(bx, by);
    if (len > 0) {
      for (int k = 0; k < 4; ++k) {
        const int j = (k + 1) % 4;
        const double y0 = cy[k], y1 = cy[j];
        if (double(y) < std::min(y0, y1) || double(y) > std::max(y0, y1)) continue;
        if (y0 == y1) {
          lo = std::min({lo, cx[k], cx[j]});
          hi = std::max({hi, cx[k], cx[j]});
        } else {
          const double x = cx[k] + (double(y) - y0) * (cx[j] - cx[k]) / (y1 - y0);
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
      }
    }
    if (lo > hi) continue;
    const double xl = std::max(std::ceil(lo - eps), -1.0), xr = std::min(std::floor(hi + eps), double(S.W));
    if (xl <= xr) Span(y, static_cast<int64_t>(xl), static_cast<int64_t>(xr));
  }
}

// A span set per row for a filled figure: Lo > Hi means an empty row.
struct RowSpan {
  int64_t Lo = 1;
  int64_t Hi = 0;
  bool Empty() const { return Lo > Hi; }
};

// Row Y of the ellipse inscribed in the box [X1, X2) x [Y1, Y2): the pixels whose centres lie
// inside it (an empty box gives nothing).
RowSpan EllipseRow(int64_t X1, int64_t Y1, int64_t X2, int64_t Y2, int64_t Y);

// The inside of a polygon on row Y by the even-odd rule, pixel centres on a left or top edge
// inside, on a right or bottom edge outside; Out receives pairs [x0, x1) in ascending order.
void PolygonRow(std::span<const TPoint> Points, int64_t Y, std::vector<int64_t>& Out);

// A clipped box of pixel classes for figures whose parts must each touch a pixel once.
class Coverage {
 public:
  enum : uint8_t { kNone = 0, kBrush = 1, kPen = 2, kGap = 3 };
  Coverage(const Surface& S, int64_t X0, int64_t Y0, int64_t X1, int64_t Y1);  // inclusive box
  bool Empty() const { return FW <= 0 || FH <= 0; }
  int64_t Top() const { return FY0; }
  int64_t Bottom() const { return FY0 + FH - 1; }
  void Set(int64_t X, int64_t Y, uint8_t Class) {
    if (X >= FX0 && Y >= FY0 && X < FX0 + FW && Y < FY0 + FH) FCls[size_t((Y - FY0) * FW + (X - FX0))] = Class;
  }
  // Sets the class on the span where the box is still empty (KeepSet) or everywhere.
  void SetSpan(int64_t Y, int64_t X0, int64_t X1, uint8_t Class, bool KeepSet);
  // Colours indexed by class (1 brush, 2 pen, 3 gap), each through Mode.
  void Apply(const Surface& S, const uint32_t (&Colors)[4], TPenMode Mode) const;

 private:
  int64_t FX0 = 0, FY0 = 0, FW = 0, FH = 0;
  std::vector<uint8_t> FCls;
};

}  // namespace qel::graphics_internal
