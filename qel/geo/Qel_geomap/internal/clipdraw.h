// Figures whose coordinates may lie beyond the canvas's 32-bit range: symbols of any size at any
// position, and lines between map pixels at any magnification. A figure whose coordinates all
// fit is handed to the canvas as it is. Any other is first clipped to the box of half-width
// kClipLimit about the origin, far outside any bitmap, within which it is the same figure: to
// the pixel for lines and polygon edges along the axes and the diagonals and for rectangles,
// and within a rounding of the clipped ends, spread over 2^30 pixels, for other slopes. A circle
// beyond the range is a polygon of the part of its rim near the canvas. Cost: a line a few
// operations more than the canvas's; a clipped polygon a copy of its points; such a circle at
// most 4097 points.
#pragma once

#include <cstdint>
#include <span>

namespace qel {
class TCanvas;
}

namespace qel::geomap_internal {

inline constexpr double kClipLimit = 1 << 30;

// A pixel, in whole numbers beyond the 32-bit range.
struct TWidePoint {
  int64_t X = 0;
  int64_t Y = 0;
};

// The line from A to B without B, as MoveTo(A) and LineTo(B) draw it.
void WideLine(TCanvas* C, TWidePoint A, TWidePoint B);
void WidePolyline(TCanvas* C, std::span<const TWidePoint> Points);
void WidePolygon(TCanvas* C, std::span<const TWidePoint> Points);
void WideRectangle(TCanvas* C, int64_t X1, int64_t Y1, int64_t X2, int64_t Y2);
// The ellipse in the box (X - S, Y - S) .. (X + S, Y + S).
void WideCircle(TCanvas* C, int64_t X, int64_t Y, int64_t S);

// The line from map pixel A to map pixel B without B, both given relative to the view's top-left
// map pixel, at magnification M (positive and finite): the control pixels are A·M and B·M,
// rounded as the view transform rounds them.
void ViewLine(TCanvas* C, TWidePoint A, TWidePoint B, double M);
// The part of the whole line through the map pixels A and B (relative to the view's top-left
// map pixel, A ≠ B) within the box X0 .. X1, Y0 .. Y1 of control coordinates.
void ViewLineInBox(TCanvas* C, TWidePoint A, TWidePoint B, double M, double X0, double Y0, double X1, double Y1);
// Whether the control coordinate V rounds into the 32-bit range.
bool FitsControl(double V);

}  // namespace qel::geomap_internal
