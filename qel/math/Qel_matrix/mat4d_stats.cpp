// TMat4D: counts, search, extremes, sums, mean and variance, and percentiles over a range.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "qel/base/Qel_univconst/constants.h"
#include "qel/math/Qel_math1/moments.h"
#include "qel/math/Qel_math1/sort.h"
#include "qel/math/Qel_matrix/internal/blocks.h"
#include "qel/math/Qel_matrix/internal/cells.h"
#include "qel/math/Qel_matrix/internal/mat4d_geom.h"
#include "qel/math/Qel_matrix/mat4d.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/random.h"

namespace qel {

namespace mi = matrix_internal;

namespace {

// Run(Values, Stride, n) for every run of the box along the time slots, column outermost; with
// Progress, ProcStat steps every Trunc(pixels / 100) + 1 pixels of the box.
template <class F>
void ScanRuns(const double* Data, const mi::TGeom4& g, const mi::TBox4& b, bool Progress, F&& Run) {
  // The + 1 keeps the step at 1 or more for a box of fewer than 100 pixels; 250 pixels give 250 /
  // 100 + 1 = 3. The counter is built in either case, but without Progress it is never advanced.
  mi::TProgressCounter progress(b.Pixels() / 100 + 1);
  mi::WithStride(g.s[3], [&](auto st) {
    mi::ForEachPixelRun(
        g, b, [&](size_t at, size_t n) { Run(Data + at, st, n); },
        [&] {
          if (Progress) progress.One();
        });
  });
}

// Rank k = Round(prob * n / 100) (halves to even), at most n - 1.
int64_t RankOf(double prob, int64_t n) {
  // The cap matters at the top end: prob 100 with n = 10 rounds to 10, one past the last rank, and
  // becomes 9. With prob 50 and n = 5 the product 2.5 rounds to 2, the middle of five values.
  // Callers clamp prob to 0 .. 100 first and n must be at least 1, or the rank could be negative.
  return std::min<int64_t>(Round(prob * static_cast<double>(n) / 100.0), n - 1);
}

// The value of rank k (0-based, ascending) among the values, found by partitioning.
double SelectRank(std::vector<double>& v, int64_t k) {
  const int64_t n = static_cast<int64_t>(v.size());
  // Partitioning moves the elements of v, so callers hand over a working copy and must not rely on
  // its order afterwards.
  if (n <= INT32_MAX) return QuickSelect(std::span<double>(v), static_cast<int32_t>(k), 0, static_cast<int32_t>(n - 1));
  // Beyond the selection routine's indices; NaN sorts last, so the order stays strict.
  auto less = [](double a, double b) { return a < b || (std::isnan(b) && !std::isnan(a)); };
  std::nth_element(v.begin(), v.begin() + k, v.end(), less);
  return v[static_cast<size_t>(k)];
}

// Fills Dest with cells of the box drawn from the process-wide generator, with replacement:
// column, row, layer, then time slot of each.
template <class Dest>
void DrawCells(const double* Data, const mi::TGeom4& g, const mi::TBox4& b, Dest& Values) {
  for (double& v : Values) {
    // Each Random(Len) yields 0 .. Len - 1, so adding lo stays inside the box. The four draws must
    // keep this order: swapping them would pick other cells from the same generator state.
    const int x = b.lo[0] + Random(static_cast<int32_t>(b.Len(0)));
    const int y = b.lo[1] + Random(static_cast<int32_t>(b.Len(1)));
    const int z = b.lo[2] + Random(static_cast<int32_t>(b.Len(2)));
    const int t = b.lo[3] + Random(static_cast<int32_t>(b.Len(3)));
    v = Data[g.At(x, y, z, t)];
  }
}

}  // namespace

// Counts the cells with RangeLow <= value <= RangeHigh, both ends included. A NaN cell fails both
// comparisons and is not counted, and RangeLow above RangeHigh gives 0.
int TMat4D::CountValues(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, int LowTimeSlot,
                        int HighTimeSlot, double RangeLow, double RangeHigh) const {
  const mi::TBox4 b =
      mi::ValidBox(*this, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot);
  int64_t count = 0;
  ScanRuns(FMat.data(), mi::TGeom4::Of(*this), b, false, [&](const double* p, auto st, size_t n) {
    for (size_t i = 0; i < n; ++i) count += (p[i * st] >= RangeLow && p[i * st] <= RangeHigh) ? 1 : 0;
  });
  // The count runs in 64 bits because a box can hold more cells than an int can express; the
  // result then stops at INT32_MAX instead of wrapping.
  return static_cast<int>(std::min<int64_t>(count, INT32_MAX));
}

// Finds the cell nearest to Value, not just an equal one, by keeping the smallest absolute
// difference over the whole box; an exact match does not end the scan early.
void TMat4D::Find(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, int LowTimeSlot,
                  int HighTimeSlot, double Value, int& ColIx, int& RowIx, int& LayerIx, int& TimeSlotIx) const {
  // The indices are 1-based, so four zeros tell the caller that no cell qualified, as when every
  // difference is NaN.
  ColIx = 0;
  RowIx = 0;
  LayerIx = 0;
  TimeSlotIx = 0;
  const mi::TBox4 b =
      mi::ValidBox(*this, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot);
  const mi::TGeom4 g = mi::TGeom4::Of(*this);
  double best = uc_MaxDouble;
  mi::ForEachLayerRun(
      g, b,
      [&](int x, int y, int z, size_t at) {
        const double* p = FMat.data() + at;
        for (int t = b.lo[3]; t <= b.hi[3]; ++t, p += g.s[3]) {
          const double d = std::fabs(*p - Value);
          // The strict comparison lets the first cell visited win a tie and skips NaN. For Value 5
          // and cells 4, 6, 5.5 the differences are 1, 1, 0.5: 4 is taken, 6 is not, and 5.5
          // replaces 4.
          if (d < best) {
            best = d;
            ColIx = x;
            RowIx = y;
            LayerIx = z;
            TimeSlotIx = t;
          }
        }
      },
      [] {});
}

void TMat4D::MinMax(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, int LowTimeSlot,
                    int HighTimeSlot, double& Minimum, double& Maximum) const {
  const mi::TBox4 b =
      mi::ValidBox(*this, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot);
  // Both limits start at the far end so that ordinary cells replace them. NaN loses both
  // comparisons below, so a box of nothing but NaN returns these start values, with Minimum above
  // Maximum.
  double lo = uc_MaxReal, hi = -uc_MaxReal;
  ScanRuns(FMat.data(), mi::TGeom4::Of(*this), b, true, [&](const double* p, auto st, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const double v = p[i * st];
      lo = v < lo ? v : lo;
      hi = v > hi ? v : hi;
    }
  });
  Minimum = lo;
  Maximum = hi;
}

void TMat4D::MeanVar(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, int LowTimeSlot,
                     int HighTimeSlot, double& Mean, double& Variance) const {
  const mi::TBox4 b =
      mi::ValidBox(*this, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot);
  const mi::TGeom4 g = mi::TGeom4::Of(*this);
  // The sums are taken relative to the box's first cell, which keeps them small when the values
  // are large but close: 1000001 and 1000003 enter as 0 and 2. That first cell is still added in
  // the scan like the others, so the divisor is the full cell count.
  TShiftedSums dev(FMat[g.At(b.lo[0], b.lo[1], b.lo[2], b.lo[3])]);
  ScanRuns(FMat.data(), g, b, true, [&](const double* p, auto st, size_t n) {
    for (size_t i = 0; i < n; ++i) dev.Add(p[i * st]);
  });
  mi::FinishMeanVar(dev, static_cast<double>(b.Cells()), Mean, Variance);
}

double TMat4D::Sum(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, int LowTimeSlot,
                   int HighTimeSlot) const {
  const mi::TBox4 b =
      mi::ValidBox(*this, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot);
  double sum = 0.0;
  ScanRuns(FMat.data(), mi::TGeom4::Of(*this), b, true, [&](const double* p, auto st, size_t n) {
    for (size_t i = 0; i < n; ++i) sum += p[i * st];
  });
  return sum;
}

// Squares the cells themselves, not their deviations from the mean: 1, 2, 3 give 14.
double TMat4D::SquaredSum(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer,
                          int LowTimeSlot, int HighTimeSlot) const {
  const mi::TBox4 b =
      mi::ValidBox(*this, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot);
  double sum = 0.0;
  ScanRuns(FMat.data(), mi::TGeom4::Of(*this), b, true, [&](const double* p, auto st, size_t n) {
    for (size_t i = 0; i < n; ++i) sum += p[i * st] * p[i * st];
  });
  return sum;
}

// Exact percentile of the box: a few random probes guess the answer, one pass copies the cells and
// checks the guess, and only a wrong guess costs a selection. The probes affect the speed, yet
// they do advance the process-wide generator although the method is const.
double TMat4D::Percentile(double prob, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer,
                          int LowTimeSlot, int HighTimeSlot) const {
  prob = std::clamp(prob, 0.0, 100.0);
  const mi::TBox4 b =
      mi::ValidBox(*this, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot);
  const mi::TGeom4 g = mi::TGeom4::Of(*this);

  // Fifteen probes name a candidate: the first value drawn at least 7 times, else the smallest.
  constexpr int kProbes = 15;
  std::array<double, kProbes> probe{};
  DrawCells(FMat.data(), g, b, probe);
  double candidate = *std::min_element(probe.begin(), probe.end());
  for (double v : probe)
    if (std::count(probe.begin(), probe.end(), v) >= 7) {
      candidate = v;
      break;
    }

  std::vector<double> values;
  // Reserving the whole box first means that push_back never reallocates during the scan. The copy
  // is needed because SelectRank reorders its input.
  mi::AllocOr(*this, [&] { values.reserve(static_cast<size_t>(b.Cells())); });
  int64_t below = 0, equal = 0;
  ScanRuns(FMat.data(), g, b, false, [&](const double* p, auto st, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const double v = p[i * st];
      values.push_back(v);
      below += v < candidate ? 1 : 0;
      equal += v == candidate ? 1 : 0;
    }
  });
  // In sorted order the candidate fills ranks below .. below + equal - 1. With below = 3 and equal
  // = 5, rank 7 returns it at once while rank 8 goes on to the selection.
  const int64_t k = RankOf(prob, static_cast<int64_t>(values.size()));
  // The candidate is the answer only when rank k falls among the cells equal to it; counting
  // the smaller ones as well keeps the shortcut exact.
  if (below <= k && k < below + equal) return candidate;
  return SelectRank(values, k);
}

// Estimates the percentile from SampleSize cells drawn with replacement. A size of 0 or less, or
// one that reaches the box's cell count, takes the exact method instead.
double TMat4D::Percentile(double prob, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer,
                          int LowTimeSlot, int HighTimeSlot, int SampleSize) const {
  const mi::TBox4 b =
      mi::ValidBox(*this, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot);
  if (SampleSize <= 0 || SampleSize >= b.Cells())
    return Percentile(prob, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot);
  prob = std::clamp(prob, 0.0, 100.0);
  std::vector<double> values;
  mi::AllocOr(*this, [&] { values.resize(static_cast<size_t>(SampleSize)); });
  // Reseeding acts on the process-wide generator, so repeated calls may give different estimates
  // and other users of Random lose their sequence.
  Randomize();
  DrawCells(FMat.data(), mi::TGeom4::Of(*this), b, values);
  // The rank is taken within the sample, not the box: prob 95 of 1000 drawn values is rank 950.
  return SelectRank(values, RankOf(prob, SampleSize));
}

// Samples as the overload above does, but hands AbundantVal to the selection. When the exact
// method takes over, AbundantVal has no effect.
double TMat4D::Percentile(double prob, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer,
                          int LowTimeSlot, int HighTimeSlot, int SampleSize, double AbundantVal) const {
  const mi::TBox4 b =
      mi::ValidBox(*this, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot);
  if (SampleSize <= 0 || SampleSize >= b.Cells())
    return Percentile(prob, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer, LowTimeSlot, HighTimeSlot);
  prob = std::clamp(prob, 0.0, 100.0);
  std::vector<double> values;
  mi::AllocOr(*this, [&] { values.resize(static_cast<size_t>(SampleSize)); });
  Randomize();
  DrawCells(FMat.data(), mi::TGeom4::Of(*this), b, values);
  // The narrowing is lossless, since the rank is at most SampleSize - 1 and SampleSize is an int.
  const int32_t k = static_cast<int32_t>(RankOf(prob, SampleSize));
  return AllocOrRaise<EQELMatrixError>(
      *this, [&] { return QuickSelect(std::span<const double>(values), k, 0, SampleSize - 1, AbundantVal); });
}

}  // namespace qel
