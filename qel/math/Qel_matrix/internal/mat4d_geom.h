// The four-dimensional matrix's cells seen through its layout function: extents and strides,
// made-valid boxes, runs along the time slots, and the counters of its two progress protocols.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "qel/math/Qel_matrix/internal/access.h"
#include "qel/math/Qel_matrix/internal/progress.h"
#include "qel/math/Qel_matrix/mat4d.h"
#include "qel/platform/rtl/numconv.h"

namespace qel::matrix_internal {

// Extents (x, y, z, t) and the distance in the buffer between neighbours in each dimension,
// taken from the layout function, so that no kernel assumes a layout of its own.
struct TGeom4 {
  std::array<int, 4> n{};
  std::array<size_t, 4> s{};

  static TGeom4 Make(int nx, int ny, int nz, int nt) {
    TGeom4 g;
    g.n = {nx, ny, nz, nt};
    const size_t o = g.At(1, 1, 1, 1);
    g.s = {g.At(2, 1, 1, 1) - o, g.At(1, 2, 1, 1) - o, g.At(1, 1, 2, 1) - o, g.At(1, 1, 1, 2) - o};
    return g;
  }
  static TGeom4 Of(const TMat4D& m) { return Make(m.NrOfColumns(), m.NrOfRows(), m.NrOfLayers(), m.NrOfTimeSlots()); }

  // Cell (x, y, z, t), 1-based.
  size_t At(int x, int y, int z, int t) const { return Access::Offset<TMat4D>(n[0], n[1], n[2], n[3], x, y, z, t); }
  size_t Cells() const {
    return static_cast<size_t>(n[0]) * static_cast<size_t>(n[1]) * static_cast<size_t>(n[2]) *
           static_cast<size_t>(n[3]);
  }
};

// A made-valid range of each dimension (1-based, inclusive, never empty).
struct TBox4 {
  std::array<int, 4> lo{}, hi{};
  int64_t Len(size_t d) const { return int64_t{hi[d]} - lo[d] + 1; }
  int64_t Pixels() const { return Len(0) * Len(1); }
  int64_t Cells() const { return Len(0) * Len(1) * Len(2) * Len(3); }
};

inline TBox4 ValidBox(const TMat4D& m, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer,
                      int LowTimeSlot, int HighTimeSlot) {
  m.MakeValidColRange(LowCol, HighCol);
  m.MakeValidRowRange(LowRow, HighRow);
  m.MakeValidLayerRange(LowLayer, HighLayer);
  m.MakeValidTSlotRange(LowTimeSlot, HighTimeSlot);
  return {{LowCol, LowRow, LowLayer, LowTimeSlot}, {HighCol, HighRow, HighLayer, HighTimeSlot}};
}

// Calls F with the stride of a run as a constant when it is 1 (the layout's usual case, which
// the compiler can then vectorise and unroll), else as a plain value.
template <class F>
decltype(auto) WithStride(size_t Stride, F&& f) {
  if (Stride == 1) return f(std::integral_constant<size_t, 1>{});
  return f(Stride);
}

// Layer(x, y, z, At) for every layer of every pixel (x, y) of the box, column outermost, with At
// the offset of the box's first time slot in that layer (the run along the time slots has
// b.Len(3) cells, g.s[3] apart); Pixel() after each pixel.
template <class LayerF, class PixelF>
void ForEachLayerRun(const TGeom4& g, const TBox4& b, LayerF&& Layer, PixelF&& Pixel) {
  for (int x = b.lo[0]; x <= b.hi[0]; ++x)
    for (int y = b.lo[1]; y <= b.hi[1]; ++y) {
      for (int z = b.lo[2]; z <= b.hi[2]; ++z) Layer(x, y, z, g.At(x, y, z, b.lo[3]));
      Pixel();
    }
}

// Run(At, n) for the runs of the box along the time slots (n cells, g.s[3] apart), pixel by
// pixel, column outermost, then Pixel(). When the box holds every time slot and one layer's
// run ends where the next begins, a pixel's layers form one run.
template <class RunF, class PixelF>
void ForEachPixelRun(const TGeom4& g, const TBox4& b, RunF&& Run, PixelF&& Pixel) {
  if (b.Len(3) == g.n[3] && g.s[2] == g.s[3] * static_cast<size_t>(g.n[3])) {
    const size_t n = static_cast<size_t>(b.Len(2) * b.Len(3));
    for (int x = b.lo[0]; x <= b.hi[0]; ++x)
      for (int y = b.lo[1]; y <= b.hi[1]; ++y) {
        Run(g.At(x, y, b.lo[2], 1), n);
        Pixel();
      }
    return;
  }
  const size_t n = static_cast<size_t>(b.Len(3));
  ForEachLayerRun(
      g, b, [&](int, int, int, size_t At) { Run(At, n); }, Pixel);
}

// The process-wide progress of the statistics, copies, mirrors and clones: one step of ProcStat
// (with MathFeedBackProc) every Step counts.
class TProgressCounter {
 public:
  explicit TProgressCounter(int64_t Step) : FStep(std::max<int64_t>(Step, 1)) {}
  void Add(int64_t n) {
    const int64_t before = FCount / FStep;
    FCount += n;
    for (int64_t k = FCount / FStep - before; k > 0; --k) StepProgress();
  }
  void One() {
    if (++FCount % FStep == 0) StepProgress();
  }

 private:
  int64_t FStep;
  int64_t FCount = 0;
};

// The OnPercentDone protocol of the size operations: a counter that runs to Total and fires
// Round(counter * 100 / Total) at every multiple of Step (Total div 100, at least 1).
template <class Fire>
class TPercentCounter {
 public:
  TPercentCounter(int64_t Total, Fire f) : FTotal(Total), FStep(std::max<int64_t>(Total / 100, 1)), FFire(f) {}
  // Moves the counter forward to Count, firing for each multiple of Step passed.
  void AdvanceTo(int64_t Count) {
    for (int64_t m = (FCount / FStep + 1) * FStep; m <= Count; m += FStep)
      FFire(static_cast<int>(Round(static_cast<double>(m) * 100.0 / static_cast<double>(FTotal))));
    FCount = std::max(FCount, Count);
  }

 private:
  int64_t FTotal;
  int64_t FStep;
  int64_t FCount = 0;
  Fire FFire;
};

}  // namespace qel::matrix_internal
