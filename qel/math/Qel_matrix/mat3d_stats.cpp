// TMat3D: search, extremes, mean and variance, and percentiles over a range of cells.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "qel/base/Qel_univconst/constants.h"
#include "qel/math/Qel_math1/moments.h"
#include "qel/math/Qel_matrix/internal/blocks.h"
#include "qel/math/Qel_matrix/internal/cells.h"
#include "qel/math/Qel_matrix/internal/progress.h"
#include "qel/math/Qel_matrix/mat3d.h"
#include "qel/platform/rtl/random.h"

namespace qel {

namespace mi = matrix_internal;

namespace {

// Inclusive 1-based bounds of a block of cells. Each count is widened to 64 bits before the
// arithmetic, since a product can exceed an int: 2000 x 2000 x 1000 cells is 4000000000.
struct Box {
  int LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer;
  int64_t Cols() const { return int64_t{HighCol} - LowCol + 1; }
  int64_t Rows() const { return int64_t{HighRow} - LowRow + 1; }
  int64_t Layers() const { return int64_t{HighLayer} - LowLayer + 1; }
  int64_t Cells() const { return Cols() * Rows() * Layers(); }
};

// Visits the cells of the box, column outermost, layer innermost: Run(x, y, z0, cells, count)
// gets the run of one (column, row) pair along the layers. With Progress, every step-th pair
// (step = Trunc(pairs / 100) + 1) steps the progress counter.
template <class F>
void ForEachRun(const double* Data, int NumY, int NumZ, const Box& b, bool Progress, F&& Run) {
  // The + 1 keeps the divisor of the modulo below above zero for small ranges. 250 pairs give step
  // 3 and 83 progress steps; 50 pairs give step 1 and 50.
  const int64_t step = b.Cols() * b.Rows() / 100 + 1;
  int64_t pair = 0;
  const size_t layers = static_cast<size_t>(b.Layers());
  for (int x = b.LowCol; x <= b.HighCol; ++x)
    for (int y = b.LowRow; y <= b.HighRow; ++y) {
      // NumY and NumZ are the extents of the whole cube, not of the box. With NumY 4, NumZ 5, x 2,
      // y 3 and LowLayer 2 the run starts at (1 * 4 + 2) * 5 + 1 = 31. Nothing here checks the
      // bounds, so callers make them valid first.
      const size_t at = (static_cast<size_t>(x - 1) * static_cast<size_t>(NumY) + static_cast<size_t>(y - 1)) *
                            static_cast<size_t>(NumZ) +
                        static_cast<size_t>(b.LowLayer - 1);
      Run(x, y, Data + at, layers);
      if (Progress && ++pair % step == 0) mi::StepProgress();
    }
}

}  // namespace

// Linear scan for the cell with the smallest absolute difference from Value. The indices stay 0
// when no difference is below uc_MaxDouble, as when every cell is NaN.
void TMat3D::Find(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, double Value,
                  int& ColIx, int& RowIx, int& LayerIx) const {
  ColIx = 0;
  RowIx = 0;
  LayerIx = 0;
  // The bounds are by-value parameters, so correcting them in place leaves the caller's variables
  // alone. It has to precede the Box, which copies them.
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  MakeValidLayerRange(LowLayer, HighLayer);
  double best = uc_MaxDouble;
  const Box b{LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer};
  ForEachRun(FMat.data(), FNumY, FNumZ, b, false, [&](int x, int y, const double* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const double d = std::fabs(p[i] - Value);
      // Strictly less, so the first of equally near cells in visiting order wins: for Value 2, a 1
      // met before a 3 is kept.
      if (d < best) {
        best = d;
        ColIx = x;
        RowIx = y;
        // The run starts at the corrected LowLayer: with LowLayer 3, i = 2 is layer 5.
        LayerIx = LowLayer + static_cast<int>(i);
      }
    }
  });
}

void TMat3D::MinMax(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, double& Minimum,
                    double& Maximum) const {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  MakeValidLayerRange(LowLayer, HighLayer);
  // NaN cells fail both comparisons below and are skipped; a range of nothing else returns these
  // presets, minimum above maximum.
  double lo = uc_MaxReal, hi = -uc_MaxReal;
  const Box b{LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer};
  ForEachRun(FMat.data(), FNumY, FNumZ, b, true, [&](int, int, const double* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if (p[i] < lo) lo = p[i];
      // Not an else branch: the first cell usually has to replace both presets, and in a one-cell
      // range it is both extremes.
      if (p[i] > hi) hi = p[i];
    }
  });
  Minimum = lo;
  Maximum = hi;
}

void TMat3D::MeanVar(int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer, double& Mean,
                     double& Variance) const {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  MakeValidLayerRange(LowLayer, HighLayer);
  // The first cell of the range serves as the shift, so a large common offset does not swamp the
  // deviations. Index needs the corrected bounds, hence the order.
  TShiftedSums dev(FMat[Index(LowCol, LowRow, LowLayer)]);
  const Box b{LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer};
  ForEachRun(FMat.data(), FNumY, FNumZ, b, true, [&](int, int, const double* p, size_t n) {
    for (size_t i = 0; i < n; ++i) dev.Add(p[i]);
  });
  mi::FinishMeanVar(dev, static_cast<double>(b.Cells()), Mean, Variance);
}

double TMat3D::Percentile(double prob, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                          int HighLayer) const {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  MakeValidLayerRange(LowLayer, HighLayer);
  const Box b{LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer};
  std::vector<double> values;
  // Reserving the full count here keeps the inserts below from reallocating, so running out of
  // memory can only show inside AllocOr.
  mi::AllocOr(*this, [&] { values.reserve(static_cast<size_t>(b.Cells())); });
  ForEachRun(FMat.data(), FNumY, FNumZ, b, false,
             [&](int, int, const double* p, size_t n) { values.insert(values.end(), p, p + n); });
  // The selection works on the collected copy, so the cube's cells keep their places.
  return mi::SelectRank(values, prob);
}

double TMat3D::Percentile(double prob, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer,
                          int SampleSize) const {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  MakeValidLayerRange(LowLayer, HighLayer);
  const Box b{LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer};
  // A sample as large as the range would cost as much as the exact form, which then answers
  // instead; so does a size of 0 or less.
  if (SampleSize <= 0 || SampleSize >= b.Cells())
    return Percentile(prob, LowCol, HighCol, LowRow, HighRow, LowLayer, HighLayer);
  std::vector<double> values;
  mi::AllocOr(*this, [&] { values.resize(static_cast<size_t>(SampleSize)); });
  // Reseeds the generator on each sampling call, so repeated calls can give different results and
  // any sequence the program had seeded is lost.
  Randomize();
  const int32_t cols = static_cast<int32_t>(b.Cols()), rows = static_cast<int32_t>(b.Rows()),
                layers = static_cast<int32_t>(b.Layers());
  for (double& v : values) {
    // With LowCol 3 and HighCol 7, cols is 5 and draws of 0..4 give columns 3..7. Separate
    // statements fix the order of the three draws, and a cell may be drawn more than once.
    const int x = LowCol + Random(cols);
    const int y = LowRow + Random(rows);
    const int z = LowLayer + Random(layers);
    v = FMat[Index(x, y, z)];
  }
  return mi::SelectRank(values, prob);
}

}  // namespace qel
