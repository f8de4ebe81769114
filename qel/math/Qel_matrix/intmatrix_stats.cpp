// TIntMatrix: counting, search and statistics over a range of cells.
//
// Dense scans run column by column, the rows of a column in order (the buffer's order). Sparse
// statistics walk only the occupied cells of the range, in store order (which is the same
// order); the unoccupied cells read 0, so they add nothing to sums and enter the moments as one
// group of zeros.
#include <algorithm>
#include <climits>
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
#include "qel/math/Qel_matrix/intmatrix.h"
#include "qel/math/Qel_vector/vector.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/random.h"

namespace qel {

namespace mi = matrix_internal;

namespace {

// Run(e) for every occupied cell of a sparse matrix inside the block, in store order.
template <class F>
void ForEachOccupied(const TIntMatrix& m, const mi::TBlock& b, F&& Run) {
  const auto& s = mi::Access::SpMat(m);
  auto it = std::lower_bound(s.begin(), s.end(), b.LowCol, [](const TSpMatElemInt& e, int c) { return e.colidx < c; });
  for (; it != s.end() && it->colidx <= b.HighCol; ++it)
    if (it->rowidx >= b.LowRow && it->rowidx <= b.HighRow) Run(*it);
}

// Sum of n cells modulo 2^32.
int32_t WrapSum(const int32_t* p, size_t n) {
  uint32_t s = 0;
  for (size_t i = 0; i < n; ++i) s += static_cast<uint32_t>(p[i]);
  return static_cast<int32_t>(s);
}

// Exact sum of the n <= 2^31 cells of one column run.
int64_t RunSum(const int32_t* p, size_t n) {
  int64_t s = 0;
  for (size_t i = 0; i < n; ++i) s += p[i];
  return s;
}

// The sum of the cells of a range, in double precision.
double RangeCellSum(const TIntMatrix& m, const mi::TBlock& b) {
  double sum = 0;
  if (mi::Access::IsSparse(m))
    ForEachOccupied(m, b, [&](const TSpMatElemInt& e) { sum += e.value; });
  else
    mi::ForEachColumnRun(m, b, [&](int, const int32_t* p, size_t n) { sum += static_cast<double>(RunSum(p, n)); });
  return sum;
}

// The shifted sums of the cells of a range (b.Cells() > 0), shifted by its first cell, or by the
// first occupied one of a sparse matrix.
TShiftedSums RangeDeviations(const TIntMatrix& m, const mi::TBlock& b) {
  TShiftedSums dev;
  if (mi::Access::IsSparse(m)) {
    size_t occupied = 0;
    ForEachOccupied(m, b, [&](const TSpMatElemInt& e) {
      if (occupied++ == 0) dev = TShiftedSums(e.value);
      dev.Add(e.value);
    });
    // The unoccupied cells, each 0.
    dev.AddRepeated(0.0, static_cast<double>(b.Cells() - occupied));
  } else {
    const auto& cells = mi::Access::Cells(m);
    dev = TShiftedSums(cells[static_cast<size_t>(b.LowCol - 1) * static_cast<size_t>(mi::Access::NRow(m)) +
                             static_cast<size_t>(b.LowRow - 1)]);
    mi::ForEachColumnRun(m, b, [&](int, const int32_t* p, size_t n) {
      for (size_t i = 0; i < n; ++i) dev.Add(p[i]);
    });
  }
  return dev;
}

}  // namespace

// Counting and searching

int TIntMatrix::CountValues(int LowCol, int HighCol, int LowRow, int HighRow, int RangeLow, int RangeHigh) const {
  if (FIsSparse) return 0;
  int64_t count = 0;
  mi::ForEachColumnRun(*this, mi::ValidBlock(*this, LowCol, LowRow, HighCol, HighRow),
                       [&](int, const int32_t* p, size_t n) {
                         for (size_t i = 0; i < n; ++i) count += (RangeLow <= p[i]) & (p[i] <= RangeHigh);
                       });
  return Wrap32(count);
}

int TIntMatrix::CountMaskedZeros(int LowCol, int HighCol, int LowRow, int HighRow, uint32_t Bitmask) const {
  if (FIsSparse) return 0;
  int64_t count = 0;
  mi::ForEachColumnRun(*this, mi::ValidBlock(*this, LowCol, LowRow, HighCol, HighRow),
                       [&](int, const int32_t* p, size_t n) {
                         for (size_t i = 0; i < n; ++i) count += (static_cast<uint32_t>(p[i]) & Bitmask) == 0;
                       });
  return Wrap32(count);
}

int TIntMatrix::Dichotomize(int Threshold, TBool2DArray& ResultArray) const {
  if (FIsSparse) return 0;
  return mi::DichotomizeOf(*this, Threshold, ResultArray);
}

void TIntMatrix::Find(int LowCol, int HighCol, int LowRow, int HighRow, int Value, int& ColIx, int& RowIx) const {
  ColIx = 0;
  RowIx = 0;
  if (FIsSparse) return;
  // Distances in 64 bits: a 32-bit difference could wrap and make a far cell look near.
  double best = uc_MaxDouble;
  const mi::TBlock b = mi::ValidBlock(*this, LowCol, LowRow, HighCol, HighRow);
  mi::ForEachColumnRun(*this, b, [&](int c, const int32_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const double d = static_cast<double>(std::llabs(int64_t{p[i]} - Value));
      if (d < best) {
        best = d;
        ColIx = c;
        RowIx = b.LowRow + static_cast<int>(i);
      }
    }
  });
}

int TIntMatrix::FindInSortedColumn(int Col, bool ColIsAscending, int Value) const {
  if (FIsSparse) return 0;
  // GetVal: a column outside the matrix reads as zeros instead of outside the buffer.
  int lo = 1, hi = FNRow;
  while (hi - lo >= 2) {
    const int mid = lo + (hi - lo) / 2;
    const int x = GetVal(Col, mid);
    if (x == Value) return mid;
    if ((Value < x) != ColIsAscending)
      lo = mid;
    else
      hi = mid;
  }
  const int64_t dHi = std::llabs(int64_t{GetVal(Col, hi)} - Value), dLo = std::llabs(int64_t{GetVal(Col, lo)} - Value);
  return dHi > dLo ? lo : hi;
}

// Statistics

int TIntMatrix::Sum(int LoC, int LoR, int HiC, int HiR) const {
  const mi::TBlock b = mi::ValidBlock(*this, LoC, LoR, HiC, HiR);
  uint32_t s = 0;
  if (FIsSparse)
    ForEachOccupied(*this, b, [&](const TSpMatElemInt& e) { s += static_cast<uint32_t>(e.value); });
  else
    mi::ForEachColumnRun(*this, b, [&](int, const int32_t* p, size_t n) { s += static_cast<uint32_t>(WrapSum(p, n)); });
  return static_cast<int32_t>(s);
}

int TIntMatrix::Trace() const {
  uint32_t s = 0;
  if (FIsSparse) {
    // The occupied extent decides, not the size set by Resize.
    if (FSparseHighRow != FSparseHighCol || FSpMat.empty()) return 0;
    for (const TSpMatElemInt& e : FSpMat)
      if (e.colidx == e.rowidx) s += static_cast<uint32_t>(e.value);
  } else {
    if (FNCol != FNRow) return 0;
    for (int i = 1; i <= FNCol; ++i) s += static_cast<uint32_t>(FMat[Index(i, i)]);
  }
  return static_cast<int32_t>(s);
}

void TIntMatrix::MinMax(int LowCol, int LowRow, int HighCol, int HighRow, int& Minimum, int& Maximum) const {
  int lo = INT_MAX, hi = -INT_MAX;
  const mi::TBlock b = mi::ValidBlock(*this, LowCol, LowRow, HighCol, HighRow);
  if (FIsSparse) {
    // Unoccupied cells are not looked at: a store of positive cells has a positive minimum.
    ForEachOccupied(*this, b, [&](const TSpMatElemInt& e) {
      lo = std::min(lo, e.value);
      hi = std::max(hi, e.value);
    });
  } else {
    mi::ForEachColumnRun(*this, b, [&](int, const int32_t* p, size_t n) {
      for (size_t i = 0; i < n; ++i) {
        lo = std::min(lo, p[i]);
        hi = std::max(hi, p[i]);
      }
    });
  }
  Minimum = lo;
  Maximum = hi;
}

void TIntMatrix::MeanVar(int LowCol, int LowRow, int HighCol, int HighRow, double& Mean, double& Variance) const {
  Mean = 0;
  Variance = 0;
  const mi::TBlock b = mi::ValidBlock(*this, LowCol, LowRow, HighCol, HighRow);
  // Only a sparse matrix without columns or rows has a range without cells: no mean to give.
  if (b.Cells() == 0) return;
  mi::FinishMeanVar(RangeDeviations(*this, b), static_cast<double>(b.Cells()), Mean, Variance);
}

double TIntMatrix::GeometricMean(int LowCol, int LowRow, int HighCol, int HighRow) const {
  if (FIsSparse) return 0.0;
  return mi::GeometricMeanOf(*this, LowCol, LowRow, HighCol, HighRow);
}

double TIntMatrix::HarmonicMean(int LowCol, int LowRow, int HighCol, int HighRow) const {
  if (FIsSparse) return 0.0;
  return mi::HarmonicMeanOf(*this, LowCol, LowRow, HighCol, HighRow);
}

void TIntMatrix::SkewKurt(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness, double& Kurtosis) const {
  Skewness = 0;
  Kurtosis = 0;
  const mi::TBlock b = mi::ValidBlock(*this, LowCol, LowRow, HighCol, HighRow);
  const double n = static_cast<double>(b.Cells());
  if (n <= 1) return;
  const double mean = RangeCellSum(*this, b) / n;
  double s1 = 0, s2 = 0, s3 = 0, s4 = 0;
  const auto add = [&](double x) {
    const double d = x - mean, d2 = d * d;
    s1 += d;
    s2 += d2;
    s3 += d2 * d;
    s4 += d2 * d2;
  };
  if (FIsSparse) {
    double occupied = 0;
    ForEachOccupied(*this, b, [&](const TSpMatElemInt& e) {
      add(e.value);
      ++occupied;
    });
    // The unoccupied cells, each x = 0, so d = -mean.
    const double z = n - occupied, d = -mean, d2 = d * d;
    s1 += z * d;
    s2 += z * d2;
    s3 += z * d2 * d;
    s4 += z * d2 * d2;
  } else {
    mi::ForEachColumnRun(*this, b, [&](int, const int32_t* p, size_t k) {
      for (size_t i = 0; i < k; ++i) add(p[i]);
    });
  }
  const double sd = std::sqrt((s2 - s1 * s1 / n) / (n - 1));
  if (sd == 0) {
    // Equal cells: the raw sums, which are 0 then.
    Skewness = s3;
    Kurtosis = s4;
    return;
  }
  Skewness = s3 / n / (sd * sd * sd);
  Kurtosis = s4 / n / (sd * sd * sd * sd) - 3;
}

void TIntMatrix::SkewKurtSample(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness,
                                double& Kurtosis) const {
  mi::SkewKurtSampleOf(*this, LowCol, LowRow, HighCol, HighRow, Skewness, Kurtosis);
}

bool TIntMatrix::Quartiles(int LowCol, int LowRow, int HighCol, int HighRow, double& Q1, double& Q2, double& Q3) const {
  if (FIsSparse) {
    Q1 = Q2 = Q3 = 0;
    return false;
  }
  const mi::TBlock b = mi::ValidBlock(*this, LowCol, LowRow, HighCol, HighRow);
  TIntArray t;
  mi::AllocOr(*this, [&] { t.reserve(b.Cells()); });
  mi::ForEachColumnRun(*this, b, [&](int, const int32_t* p, size_t n) { t.insert(t.end(), p, p + n); });
  SortArray(std::span<int32_t>(t), true);
  mi::SortedQuartiles(std::span<const int32_t>(t), Q1, Q2, Q3);
  return true;
}

double TIntMatrix::Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow) const {
  if (FIsSparse) return 0.0;
  const mi::TBlock b = mi::ValidBlock(*this, LowCol, LowRow, HighCol, HighRow);
  std::vector<double> v;
  mi::AllocOr(*this, [&] { v.reserve(b.Cells()); });
  mi::ForEachColumnRun(*this, b, [&](int, const int32_t* p, size_t n) { v.insert(v.end(), p, p + n); });
  return mi::SelectRank(v, prob);
}

double TIntMatrix::Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow, int SampleSize) const {
  if (FIsSparse) return 0.0;
  const mi::TBlock b = mi::ValidBlock(*this, LowCol, LowRow, HighCol, HighRow);
  // A sample size below 1 (also a negative one) draws nothing: the exact percentile.
  if (SampleSize <= 0 || static_cast<size_t>(SampleSize) >= b.Cells())
    return Percentile(prob, b.LowCol, b.LowRow, b.HighCol, b.HighRow);
  std::vector<double> v;
  mi::AllocOr(*this, [&] { v.resize(static_cast<size_t>(SampleSize)); });
  Randomize();
  const auto cols = static_cast<int32_t>(b.Cols()), rows = static_cast<int32_t>(b.Rows());
  for (double& x : v) {
    const int c = b.LowCol + Random(cols);
    const int r = b.LowRow + Random(rows);
    x = FMat[Index(c, r)];
  }
  return mi::SelectRank(v, prob);
}

void TIntMatrix::MeanVec(TDims Dim, TVector* Means) const {
  if (FIsSparse || Means == nullptr || (Dim != dimX && Dim != dimY)) return;
  Means->SetVecSize(Dim == dimX ? FNCol : FNRow);
  // Computed before the first store, so a handler of Means that changes this matrix changes
  // nothing here. Sums are exact (64 bits), then divided.
  std::vector<double> m;
  const size_t nc = static_cast<size_t>(FNCol), nr = static_cast<size_t>(FNRow);
  if (Dim == dimX) {
    mi::AllocOr(*this, [&] { m.resize(nc); });
    for (size_t c = 0; c < nc; ++c)
      m[c] = static_cast<double>(RunSum(FMat.data() + c * nr, nr)) / static_cast<double>(nr);
  } else {
    std::vector<int64_t> s;
    mi::AllocOr(*this, [&] {
      s.assign(nr, 0);
      m.resize(nr);
    });
    for (size_t c = 0; c < nc; ++c) {
      const int32_t* p = FMat.data() + c * nr;
      for (size_t r = 0; r < nr; ++r) s[r] += p[r];
    }
    for (size_t r = 0; r < nr; ++r) m[r] = static_cast<double>(s[r]) / static_cast<double>(nc);
  }
  for (size_t i = 0; i < m.size(); ++i) Means->SetVal(static_cast<int>(i + 1), m[i]);
}

}  // namespace qel
