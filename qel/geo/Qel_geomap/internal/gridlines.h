// The values of a family of grid lines (parallels, meridians, UTM grid lines), bounded by the
// pixels the family is drawn across.
#pragma once

#include <algorithm>
#include <cmath>

namespace qel::geomap_internal {

// Calls Line(v) for the grid values Start, Start + Step, ... (each the one before plus Step)
// below High, for a family over Low .. High drawn across Pixels pixels (Start lies within a
// step of Low). When there are more than Pixels + 2 of them, neighbours lie closer than a pixel
// and fall on the same pixels: Line then gets one value per pixel step instead, the grid value
// Start + k Step nearest to Low + j (High - Low) / Pixels for j = 0 .. Pixels, each once, so
// the lines still cover every pixel of the family and their number is bounded by its pixels.
// Stops when a step no longer advances; draws nothing for values that are not finite.
template <class F>
void ForEachGridLine(double Start, double Step, double Low, double High, double Pixels, F&& Line) {
  if (!std::isfinite(Start) || !std::isfinite(Step) || !(Step > 0) || !std::isfinite(Low) || !std::isfinite(High))
    return;
  const double pixels = std::isfinite(Pixels) && Pixels > 1 ? std::floor(Pixels) : 1.0;
  const double count = (High - Start) / Step;  // the values below High number about this
  if (!(count > pixels + 2)) {
    double v = Start;
    while (v < High) {
      Line(v);
      const double next = v + Step;
      if (!(next > v)) break;
      v = next;
    }
    return;
  }
  const double last = std::ceil(count) - 1;  // the index of the last value below High
  double drawn = -1;
  for (double j = 0; j <= pixels; ++j) {
    const double t = Low + j * ((High - Low) / pixels);
    const double k = std::clamp(std::nearbyint((t - Start) / Step), 0.0, last);
    if (k <= drawn) continue;
    drawn = k;
    const double v = Start + k * Step;
    if (v < High) Line(v);
  }
}

}  // namespace qel::geomap_internal
