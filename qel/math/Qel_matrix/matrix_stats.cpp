// TMatrix: statistics over a range of cells, search, correlation, histograms and edge vectors.
//
// Every scan runs column by column, the rows of a column in order, which is the buffer's own
// order: sums are plain running sums in that order, and the first of equal cells is the one
// met first in it.
#include <algorithm>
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
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/math/Qel_openarrays/marginals.h"
#include "qel/math/Qel_vector/intvector.h"
#include "qel/math/Qel_vector/vector.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/random.h"

namespace qel {

namespace mi = matrix_internal;

double TMatrix::Sum(int LoC, int LoR, int HiC, int HiR) const {
  double s = 0;
  mi::ForEachColumnRun(*this, mi::ValidBlock(*this, LoC, LoR, HiC, HiR), [&](int, const double* p, size_t n) {
    for (size_t i = 0; i < n; ++i) s += p[i];
  });
  return s;
}

void TMatrix::MinMax(int LowCol, int LowRow, int HighCol, int HighRow, double& Minimum, double& Maximum) const {
  double lo = uc_MaxReal, hi = -uc_MaxReal;
  mi::ForEachColumnRun(*this, mi::ValidBlock(*this, LowCol, LowRow, HighCol, HighRow),
                       [&](int, const double* p, size_t n) {
                         for (size_t i = 0; i < n; ++i) {
                           lo = p[i] < lo ? p[i] : lo;
                           hi = p[i] > hi ? p[i] : hi;
                         }
                       });
  Minimum = lo;
  Maximum = hi;
}

void TMatrix::MeanVar(int LowCol, int LowRow, int HighCol, int HighRow, double& Mean, double& Variance) const {
  const mi::TBlock b = mi::ValidBlock(*this, LowCol, LowRow, HighCol, HighRow);
  TShiftedSums dev(FMat[Index(b.LowCol, b.LowRow)]);
  mi::ForEachColumnRun(*this, b, [&](int, const double* p, size_t n) {
    for (size_t i = 0; i < n; ++i) dev.Add(p[i]);
  });
  mi::FinishMeanVar(dev, static_cast<double>(b.Cells()), Mean, Variance);
}

double TMatrix::GeometricMean(int LowCol, int LowRow, int HighCol, int HighRow) const {
  return mi::GeometricMeanOf(*this, LowCol, LowRow, HighCol, HighRow);
}

double TMatrix::HarmonicMean(int LowCol, int LowRow, int HighCol, int HighRow) const {
  return mi::HarmonicMeanOf(*this, LowCol, LowRow, HighCol, HighRow);
}

void TMatrix::SkewKurt(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness, double& Kurtosis) const {
  const mi::TBlock b = mi::ValidBlock(*this, LowCol, LowRow, HighCol, HighRow);
  Skewness = 0;
  Kurtosis = 0;
  const double n = static_cast<double>(b.Cells());
  if (n < 2) return;
  double sum = 0;
  mi::ForEachColumnRun(*this, b, [&](int, const double* p, size_t k) {
    for (size_t i = 0; i < k; ++i) sum += p[i];
  });
  const double mean = sum / n;
  double s1 = 0, s2 = 0, s3 = 0, s4 = 0;
  mi::ForEachColumnRun(*this, b, [&](int, const double* p, size_t k) {
    for (size_t i = 0; i < k; ++i) {
      const double d = p[i] - mean;
      const double d2 = d * d;
      s1 += d;
      s2 += d2;
      s3 += d2 * d;
      s4 += d2 * d2;
    }
  });
  const double sd = std::sqrt((s2 - s1 * s1 / n) / (n - 1));
  if (sd == 0) return;
  Skewness = s3 / n / (sd * sd * sd);
  Kurtosis = s4 / n / (sd * sd * sd * sd) - 3;
}

void TMatrix::SkewKurtSample(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness,
                             double& Kurtosis) const {
  mi::SkewKurtSampleOf(*this, LowCol, LowRow, HighCol, HighRow, Skewness, Kurtosis);
}

bool TMatrix::Quartiles(int LowCol, int LowRow, int HighCol, int HighRow, double& Q1, double& Q2, double& Q3) const {
  const mi::TBlock b = mi::ValidBlock(*this, LowCol, LowRow, HighCol, HighRow);
  const size_t n = b.Cells(), nc = b.Cols();
  // The copy holds the range row by row: the order the sort's passes (and so the progress
  // steps) depend on.
  std::vector<double> t;
  mi::AllocOr(*this, [&] { t.resize(n); });
  mi::ForEachColumnRun(*this, b, [&](int c, const double* p, size_t k) {
    double* out = t.data() + static_cast<size_t>(c - b.LowCol);
    for (size_t i = 0; i < k; ++i) out[i * nc] = p[i];
  });
  SortArray(std::span<double>(t), true);
  mi::SortedQuartiles(std::span<const double>(t), Q1, Q2, Q3);
  return true;
}

double TMatrix::Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow) const {
  const mi::TBlock b = mi::ValidBlock(*this, LowCol, LowRow, HighCol, HighRow);
  std::vector<double> v;
  mi::AllocOr(*this, [&] { v.reserve(b.Cells()); });
  mi::ForEachColumnRun(*this, b, [&](int, const double* p, size_t n) { v.insert(v.end(), p, p + n); });
  return mi::SelectRank(v, prob);
}

double TMatrix::Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow, int SampleSize) const {
  const mi::TBlock b = mi::ValidBlock(*this, LowCol, LowRow, HighCol, HighRow);
  // A sample size below 1 (also a negative one) draws nothing: the exact percentile.
  if (SampleSize <= 0 || static_cast<size_t>(SampleSize) >= b.Cells())
    return Percentile(prob, b.LowCol, b.LowRow, b.HighCol, b.HighRow);
  prob = std::clamp(prob, 0.0, 100.0);
  std::vector<double> v;
  mi::AllocOr(*this, [&] { v.resize(static_cast<size_t>(SampleSize)); });
  Randomize();
  const auto cols = static_cast<int32_t>(b.Cols()), rows = static_cast<int32_t>(b.Rows());
  int64_t zeros = 0, negatives = 0;
  for (double& x : v) {
    const int c = b.LowCol + Random(cols);
    const int r = b.LowRow + Random(rows);
    x = FMat[Index(c, r)];
    if (x == 0)
      ++zeros;
    else if (x < 0)
      ++negatives;
  }
  const double p = prob / 100, s = SampleSize;
  if (p > static_cast<double>(negatives) / s && static_cast<double>(negatives + zeros) / s > p) return 0.0;
  return mi::SelectRank(v, prob);
}

double TMatrix::Trace() const {
  if (FNCol != FNRow) return 0.0;
  double s = 0;
  for (int i = 1; i <= FNCol; ++i) s += FMat[Index(i, i)];
  return s;
}

void TMatrix::Find(int LowCol, int HighCol, int LowRow, int HighRow, double Value, int& ColIx, int& RowIx) const {
  ColIx = 0;
  RowIx = 0;
  double best = uc_MaxDouble;
  const mi::TBlock b = mi::ValidBlock(*this, LowCol, LowRow, HighCol, HighRow);
  mi::ForEachColumnRun(*this, b, [&](int c, const double* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const double d = std::fabs(p[i] - Value);
      if (d < best) {
        best = d;
        ColIx = c;
        RowIx = b.LowRow + static_cast<int>(i);
      }
    }
  });
}

int TMatrix::FindInSortedColumn(int Col, bool ColIsAscending, double Value) const {
  // GetVal: a column outside the matrix reads as zeros instead of outside the buffer.
  int lo = 1, hi = FNRow;
  while (hi - lo >= 2) {
    const int mid = lo + (hi - lo) / 2;
    const double x = GetVal(Col, mid);
    if (x == Value) return mid;
    if ((Value < x) != ColIsAscending)
      lo = mid;
    else
      hi = mid;
  }
  return std::fabs(GetVal(Col, hi) - Value) <= std::fabs(GetVal(Col, lo) - Value) ? hi : lo;
}

double TMatrix::Correlate(const TMatrix* OtherMat) const {
  if (OtherMat == nullptr) return 0.0;
  if (OtherMat->FNCol != FNCol || OtherMat->FNRow != FNRow) mi::Raise(*this, "matrices do not match");
  const double* x = FMat.data();
  const double* y = OtherMat->FMat.data();
  const size_t cells = FMat.size();
  const double n = static_cast<double>(FNCol) * static_cast<double>(FNRow);
  if (n < 3) return 0.0;
  const TShiftedPairSums t = ShiftedPairSumsOf(x, y, cells);
  // No spread (a constant matrix, one of zeros included) gives 0.
  const double vx = t.X.SquaredDeviations(n), vy = t.Y.SquaredDeviations(n);
  if (vx == 0 || vy == 0) return 0.0;
  return t.CrossDeviations(n) / std::sqrt(std::fabs(vx * vy));
}

int TMatrix::Dichotomize(double Threshold, TBool2DArray& ResultArray) const {
  return mi::DichotomizeOf(*this, Threshold, ResultArray);
}

void TMatrix::MeanVec(TDims Dim, TVector* Means) const {
  if (Means == nullptr || (Dim != dimX && Dim != dimY)) return;
  Means->SetVecSize(Dim == dimX ? FNCol : FNRow);
  // Computed before the first store, so a handler of Means that changes this matrix changes
  // nothing here; the per-row sums run along the buffer and add each row's cells in column order.
  std::vector<double> m;
  const size_t nr = static_cast<size_t>(FNRow);
  if (Dim == dimX) {
    mi::AllocOr(*this, [&] { m.resize(static_cast<size_t>(FNCol)); });
    for (size_t c = 0; c < m.size(); ++c) {
      double s = 0;
      for (size_t r = 0; r < nr; ++r) s += FMat[c * nr + r];
      m[c] = s / static_cast<double>(nr);
    }
  } else {
    mi::AllocOr(*this, [&] { m.assign(nr, 0.0); });
    for (size_t c = 0; c < static_cast<size_t>(FNCol); ++c)
      for (size_t r = 0; r < nr; ++r) m[r] += FMat[c * nr + r];
    for (double& x : m) x /= static_cast<double>(FNCol);
  }
  for (size_t i = 0; i < m.size(); ++i) Means->SetVal(static_cast<int>(i + 1), m[i]);
}

bool TMatrix::Histogram(int LoX, int LoY, int HiX, int HiY, double FirstBin, double LastBin, double BinWidth,
                        TIntArray& Histo, int& Underflow, int& Overflow, int& MaxCnt) const {
  // A width that is not positive (or NaN bins) gives no usable bins: refused like too many.
  if (!(BinWidth > 0)) return false;
  const double q = std::fabs(LastBin - FirstBin) / BinWidth;
  if (!(q <= 1000)) return false;
  const int64_t nBins = Round(q) + 1;
  if (nBins > 500) return false;
  mi::AllocOr(*this, [&] {
    if (Histo.size() != static_cast<size_t>(nBins)) Histo.resize(static_cast<size_t>(nBins));
  });
  std::fill(Histo.begin(), Histo.end(), 0);
  int64_t under = 0, over = 0, maxCnt = 0;
  const double top = LastBin + BinWidth;
  mi::ForEachColumnRun(*this, mi::ValidBlock(*this, LoX, LoY, HiX, HiY), [&](int, const double* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const double x = p[i];
      if (x < FirstBin) {
        ++under;
      } else if (x >= top) {
        ++over;
      } else if (!std::isnan(x)) {
        // When the bins do not divide the range evenly, a value just below the end of the last
        // bin can reach the index one past it: it lies beyond the bins, so it is overflow.
        const int64_t k = Floor64((x - FirstBin) / BinWidth);
        if (k >= nBins) {
          ++over;
        } else {
          int32_t& h = Histo[static_cast<size_t>(k)];
          ++h;
          if (h > maxCnt) maxCnt = h;
        }
      }
    }
  });
  Underflow = Wrap32(under);
  Overflow = Wrap32(over);
  MaxCnt = static_cast<int>(maxCnt);
  return true;
}

bool TMatrix::Histogram(int LoX, int LoY, int HiX, int HiY, double FirstBin, double LastBin, double BinWidth,
                        TIntVector* Histo, int& Underflow, int& Overflow, int& MaxCnt) const {
  TIntArray bins;
  if (!Histogram(LoX, LoY, HiX, HiY, FirstBin, LastBin, BinWidth, bins, Underflow, Overflow, MaxCnt) ||
      Histo == nullptr)
    return false;
  Histo->SetIntVecSize(static_cast<int>(bins.size()));
  Histo->CopyFrom(bins, 0, 0, 1);
  return true;
}

int TMatrix::EdgeVector(TOrientation Orient, TEdgeOp EdgeOp, const TIntArray& EdgeIx, TVector* Dest) const {
  if (Dest == nullptr) return -1;
  // The array routine has the same aggregates; it takes 0-based indices.
  TIntArray ix;
  mi::AllocOr(*this, [&] {
    ix.reserve(EdgeIx.size());
    for (const int32_t k : EdgeIx) ix.push_back(k >= 1 ? k - 1 : -1);
  });
  return mi::EdgeVectorOf(*this, Orient, EdgeOp, ix, Dest);
}

void TMatrix::EdgeVector(TOrientation Orient, TEdgeOp EdgeOp, TVector* Dest) const {
  EdgeVector(Orient, EdgeOp, TIntArray{}, Dest);
}

}  // namespace qel
