// The values of a family of grid lines (parallels, meridians, UTM grid lines), bounded by the
// pixels the family is drawn across.
#pragma once

#include <algorithm>
#include <cmath>

namespace qel::geomap_internal {

// Calls Line(v) for the grid values Start, Start + Step, ... (each the one before plus Step)
// below High, for a family over Low .. High (Start lies within a step of Low), keeping only those
// within From .. To (the part of the family that can show; the whole family by default), whose
// extent is drawn across Pixels pixels. When more than Pixels + 2 values are kept, neighbours lie
// closer than a pixel and fall on the same pixels: Line then gets one value per pixel step
// instead, the kept grid value Start + k Step nearest to each of Pixels + 1 evenly spaced points
// of the kept extent, each once, so the lines still cover every pixel of the family and their
// number is bounded by its pixels. Values skipped below From are added up as a plain loop would
// (the same values to the last bit) while there are at most kMaxSkippedSums of them, else the
// first kept value is Start + k Step. Stops when a step no longer advances; draws nothing for
// values that are not finite.
inline constexpr double kMaxSkippedSums = 65536;

template <class F>
void ForEachGridLine(double Start, double Step, double Low, double High, double Pixels, F&& Line,
                     double From = -HUGE_VAL, double To = HUGE_VAL) {
  if (!std::isfinite(Start) || !std::isfinite(Step) || !(Step > 0) || !std::isfinite(Low) || !std::isfinite(High) ||
      std::isnan(From) || std::isnan(To))
    return;
  const double lo = std::max(Low, From), hi = std::min(High, To);
  if (!(hi >= lo)) return;
  const double pixels = std::isfinite(Pixels) && Pixels > 1 ? std::floor(Pixels) : 1.0;
  const double first = From > Start ? std::ceil((From - Start) / Step) : 0.0;  // the first kept index
  const double count = (hi - Start) / Step - first;                            // about the kept values' number
  if (!(count > pixels + 2)) {
    double v = Start;
    if (first <= kMaxSkippedSums) {
      for (double k = 0; k < first; ++k) {
        const double next = v + Step;
        if (!(next > v)) return;
        v = next;
      }
    } else {
      v = Start + first * Step;
    }
    while (v < High && v <= To) {
      Line(v);
      const double next = v + Step;
      if (!(next > v)) break;
      v = next;
    }
    return;
  }
  // The last kept index: below High and not above To.
  const double last = std::min(std::ceil((High - Start) / Step) - 1, std::floor((To - Start) / Step));
  double drawn = first - 1;
  for (double j = 0; j <= pixels; ++j) {
    const double t = lo + j * ((hi - lo) / pixels);
    const double k = std::clamp(std::nearbyint((t - Start) / Step), first, std::max(first, last));
    if (k <= drawn) continue;
    drawn = k;
    const double v = Start + k * Step;
    if (v < High && v <= To) Line(v);
  }
}

}  // namespace qel::geomap_internal
