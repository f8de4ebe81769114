/*
 * Turns figures into horizontal runs of pixels and lays colours on them under a pen mode.
 * EllipseRow and PolygonRow work out the inside of a figure for one row at a time without
 * clipping, while FillSpan clips a run and writes it straight to the surface. Coverage instead
 * gathers overlapping parts as class bytes in a clipped box, and Apply writes the result in one
 * sweep. That matters for modes such as pmXor, where painting a pixel twice would undo it.
 */
#include "qel/platform/graphics/internal/raster.h"

#include <algorithm>
#include <cmath>

namespace qel::graphics_internal {

void FillSpan(const Surface& S, int64_t Y, int64_t X0, int64_t X1, uint32_t Color, TPenMode Mode) {
  if (Y < 0 || Y >= S.H) return;
  X0 = std::max<int64_t>(X0, 0);
  X1 = std::min<int64_t>(X1, S.W - 1);
  if (X0 > X1) return;
  uint32_t* p = S.Row(static_cast<int>(Y)) + X0;
  uint32_t* const end = p + (X1 - X0 + 1);
  // The pmCopy and pmXor branches bypass Mix, so the mask it would apply is applied here.
  Color &= kRGBMask;
  switch (Mode) {
    case pmCopy: std::fill(p, end, Color); break;
    case pmXor:
      for (; p != end; ++p) *p ^= Color;
      break;
    case pmNop: break;
    default:
      for (; p != end; ++p) *p = Mix(Mode, Color, *p);
      break;
  }
}

bool PatternOn(TPenStyle Style, int64_t I) {
  // Dash and gap lengths of the cosmetic pen styles.
  switch (Style) {
    case psDash: return I % 24 < 18;
    case psDot: return I % 6 < 3;
    // Steps 0..8 are the dash, 9..14 a gap, 15..17 the dot and 18..23 a gap.
    case psDashDot: {
      const int64_t k = I % 24;
      return k < 9 || (k >= 15 && k < 18);
    }
    case psDashDotDot: {
      const int64_t k = I % 24;
      return k < 9 || (k >= 12 && k < 15) || (k >= 18 && k < 21);
    }
    default: return true;
  }
}

namespace {

int64_t FloorDiv(__int128 N, int64_t D) {  // D > 0
  __int128 q = N / D;
  // Division truncates toward zero: -7 / 2 gives -3, which is corrected to -4.
  if (N % D != 0 && N < 0) --q;
  return static_cast<int64_t>(q);
}

}  // namespace

RowSpan EllipseRow(int64_t X1, int64_t Y1, int64_t X2, int64_t Y2, int64_t Y) {
  RowSpan span;
  const int64_t a = X2 - X1, b = Y2 - Y1;  // the axes in half pixels
  if (a <= 0 || b <= 0) return span;
  const int64_t cx = X1 + X2, cy = Y1 + Y2;  // the centre in half pixels
  const int64_t yd = 2 * Y + 1 - cy;
  if (yd < -b || yd > b) return span;
  const double t = double(yd) / double(b);
  const double hw = double(a) * std::sqrt(std::max(0.0, 1.0 - t * t));
  // Pixel x has its centre at 2x + 1 half pixels. For the box [0, 4) x [0, 4) and Y = 0, yd is -3
  // and hw about 2.65, giving Lo = 1 and Hi = 2.
  span.Lo = static_cast<int64_t>(std::ceil((double(cx) - hw - 1.0) / 2.0));
  span.Hi = static_cast<int64_t>(std::floor((double(cx) + hw - 1.0) / 2.0));
  // Up to 2^30 the products stay near 2^120 and fit in 128 bits; larger boxes keep the
  // floating-point ends.
  constexpr int64_t kExact = int64_t(1) << 30;
  if (a <= kExact && b <= kExact) {
    // Settle the ends exactly: (x / a)^2 + (y / b)^2 <= 1 in integers.
    const __int128 bb = __int128(b) * b, ab = __int128(a) * a * bb, yterm = __int128(yd) * yd * a * a;
    const auto inside = [&](int64_t x) {
      const int64_t xd = 2 * x + 1 - cx;
      return __int128(xd) * xd * bb + yterm <= ab;
    };
    // Rounding can lose a row that is one pixel wide, so both candidates are tested before the row
    // counts as empty.
    if (span.Lo > span.Hi) {
      if (inside(span.Hi))
        span.Lo = span.Hi;
      else if (inside(span.Lo))
        span.Hi = span.Lo;
      else
        return RowSpan{};
    }
    while (span.Lo <= span.Hi && !inside(span.Lo)) ++span.Lo;
    while (span.Hi >= span.Lo && !inside(span.Hi)) --span.Hi;
    // The growing loops below need to start from a pixel known to be inside.
    if (span.Lo > span.Hi) return RowSpan{};
    while (inside(span.Lo - 1)) --span.Lo;
    while (inside(span.Hi + 1)) ++span.Hi;
  }
  return span;
}

void PolygonRow(std::span<const TPoint> Points, int64_t Y, std::vector<int64_t>& Out) {
  Out.clear();
  const size_t n = Points.size();
  for (size_t i = 0; i < n; ++i) {
    const TPoint& p = Points[i];
    const TPoint& q = Points[(i + 1) % n];
    if (p.Y == q.Y) continue;
    const TPoint& lo = p.Y < q.Y ? p : q;
    const TPoint& hi = p.Y < q.Y ? q : p;
    // The upper end counts and the lower one does not, so a vertex where the outline passes on
    // downward is counted once, and the number of crossings stays even.
    if (Y < lo.Y || Y >= hi.Y) continue;
    // The crossing lo.X + (Y - lo.Y) (hi.X - lo.X) / d; the first pixel at or right of it.
    const int64_t d = int64_t(hi.Y) - lo.Y;
    const __int128 num = __int128(lo.X) * d + __int128(Y - lo.Y) * (int64_t(hi.X) - lo.X);
    // Adding d - 1 turns the floor into a ceiling: edge (0, 0)-(5, 2) on row 1 has num = 5 and d =
    // 2, so 6 / 2 = 3, the first pixel right of 2.5.
    Out.push_back(FloorDiv(num + d - 1, d));
  }
  std::sort(Out.begin(), Out.end());
  if (Out.size() % 2 != 0) Out.pop_back();  // cannot happen for a closed outline
}

Coverage::Coverage(const Surface& S, int64_t X0, int64_t Y0, int64_t X1, int64_t Y1) {
  X0 = std::max<int64_t>(X0, 0);
  Y0 = std::max<int64_t>(Y0, 0);
  X1 = std::min<int64_t>(X1, S.W - 1);
  Y1 = std::min<int64_t>(Y1, S.H - 1);
  // With nothing left on the surface the sizes stay 0, so Empty() holds and the other methods do
  // nothing.
  if (X0 > X1 || Y0 > Y1) return;
  FX0 = X0;
  FY0 = Y0;
  FW = X1 - X0 + 1;
  FH = Y1 - Y0 + 1;
  FCls.assign(static_cast<size_t>(FW * FH), kNone);
}

void Coverage::SetSpan(int64_t Y, int64_t X0, int64_t X1, uint8_t Class, bool KeepSet) {
  if (Y < FY0 || Y >= FY0 + FH) return;
  X0 = std::max(X0, FX0);
  X1 = std::min(X1, FX0 + FW - 1);
  if (X0 > X1) return;
  uint8_t* p = FCls.data() + (Y - FY0) * FW + (X0 - FX0);
  uint8_t* const end = p + (X1 - X0 + 1);
  if (!KeepSet) {
    std::fill(p, end, Class);
    return;
  }
  for (; p != end; ++p)
    if (*p == kNone) *p = Class;
}

// The box was clipped to the constructor's surface and is not clipped again, so S must be at least
// as large.
void Coverage::Apply(const Surface& S, const uint32_t (&Colors)[4], TPenMode Mode) const {
  for (int64_t y = 0; y < FH; ++y) {
    const uint8_t* c = FCls.data() + y * FW;
    uint32_t* p = S.Row(static_cast<int>(FY0 + y)) + FX0;
    for (int64_t x = 0; x < FW; ++x)
      if (c[x] != kNone) p[x] = Mix(Mode, Colors[c[x]], p[x]);
  }
}

}  // namespace qel::graphics_internal
