/*
 * Finds nearest rows by comparing against the whole range and builds on that: mean neighbour
 * distances, an estimate at a query point from the targets of its neighbours, and a reduction of
 * rows to a few centres by merging closest pairs. Both neighbour searches pass their candidates
 * through a fixed-size sorted list that must be reset before a search. The estimator receives its
 * neighbours in a two-column work matrix, row number then distance, and averages, weights or fits
 * their targets. The merging routine does not use the list.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "qel/base/Qel_univconst.h"
#include "qel/math/Qel_math1/sort.h"
#include "qel/math/Qel_math2/clustering.h"
#include "qel/math/Qel_math2/internal/progress.h"
#include "qel/math/Qel_math2/internal/rows.h"
#include "qel/math/Qel_math2/leastsquares.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"

namespace qel {

namespace {

// The candidates of a neighbour search: Size slots of distances (ascending) and row numbers,
// filled with uc_MaxReal and 0. A candidate goes before the first distance not below it, so of
// equal distances the later candidate comes first; the last slot drops out.
class TNeighborList {
 public:
  explicit TNeighborList(size_t Size) : FDist(Size), FRow(Size) {}
  // Needed before the first Add: the vectors start as zeros, and a positive distance would sort
  // behind all of those and drop out.
  void Reset() {
    std::fill(FDist.begin(), FDist.end(), uc_MaxReal);
    std::fill(FRow.begin(), FRow.end(), 0);
  }
  void Add(double Dist, int Row) {
    // The returned position places the row number in the parallel array, so both arrays shift
    // alike. A negative position means the distance did not make the list, and the row is then
    // left out too.
    const int32_t ix = SortIntoArray(std::span<double>(FDist), Dist, true, true);
    if (ix >= 0) InsertIntoArray(std::span<int32_t>(FRow), Row, ix);
  }
  double Dist(size_t i) const { return FDist[i]; }
  int Row(size_t i) const { return FRow[i]; }

 private:
  std::vector<double> FDist;
  std::vector<int32_t> FRow;
};

// One slot more than the largest k that the callers admit: 50 for the mean distances, 100 for the
// neighbour search.
constexpr size_t kMeanDistSlots = 51;
constexpr size_t kNeighborSlots = 101;

}  // namespace

// Squared difference of the means over the sum of the variances. Means 5 and 3 with deviations of
// 1 give 4 / 2 = 2; the floor of 1e-6 keeps two zero deviations from dividing by zero.
double math2::CalcFishQ(double Mean1, double Mean2, double StdDev1, double StdDev2) {
  const double d = Mean1 - Mean2;
  return d * d / std::max(StdDev1 * StdDev1 + StdDev2 * StdDev2, 1e-6);
}

// A row is a candidate for itself, so its own distance 0 counts as one of the k. Distances 0, 2
// and 4 with k = 3 give 2. MeanDist is indexed by the row number in DataMat and is not resized
// here, so it must reach HighRow.
void MeanDistanceKNN(const TMatrix* DataMat, int k, int LowRow, int HighRow, TVector* MeanDist) {
  if (DataMat == nullptr || MeanDist == nullptr) return;
  const int rows = DataMat->NrOfRows();
  math2_internal::ClampRowRange(rows, LowRow, HighRow);
  k = std::min(std::clamp(k, 1, static_cast<int>(kMeanDistSlots) - 1), rows);
  const size_t p = static_cast<size_t>(DataMat->NrOfColumns());
  const std::vector<double> x = math2_internal::RowsOf(*DataMat, LowRow, HighRow);
  TNeighborList list(kMeanDistSlots);
  for (int r = LowRow; r <= HighRow; ++r) {
    list.Reset();
    const double* xr = x.data() + static_cast<size_t>(r - LowRow) * p;
    for (int s = LowRow; s <= HighRow; ++s)
      list.Add(std::sqrt(math2_internal::SquaredDistance(xr, x.data() + static_cast<size_t>(s - LowRow) * p, p)), s);
    double sum = 0.0;
    for (int i = 0; i < k; ++i) sum += list.Dist(static_cast<size_t>(i));
    MeanDist->SetVal(r, sum / k);
  }
}

// Writes row numbers to column 1 and distances to column 2 of Neighbors, nearest first, without
// resizing it. If the range has fewer rows than places asked for, the spare places hold row 0 and
// uc_MaxReal.
void FindNearestNeighbors(int k, const TMatrix* DataMat, int LowRow, int HighRow, const TVector* Query,
                          TMatrix* Neighbors, TCalcDistFunc DistFunc) {
  if (DataMat == nullptr || Neighbors == nullptr) return;
  const int rows = DataMat->NrOfRows();
  const int kk = std::min({k, static_cast<int>(kNeighborSlots) - 1, rows});
  math2_internal::ClampRowRange(rows, LowRow, HighRow);
  // The number of compared columns comes from Query, not from DataMat. Without Query and DistFunc
  // all distances are 0, and the tie rule of the list then puts the last rows first.
  const int m = Query != nullptr ? Query->NrOfElem() : 0;
  TNeighborList list(kNeighborSlots);
  list.Reset();
  for (int i = LowRow; i <= HighRow; ++i) {
    double d;
    if (DistFunc != nullptr) {
      // The callback takes precedence over Query, and its value is ranked as it stands, with no
      // root taken.
      d = DistFunc(i);
    } else {
      double s = 0.0;
      for (int c = 1; c <= m; ++c) {
        const double diff = DataMat->GetVal(c, i) - Query->GetVal(c);
        s += diff * diff;
      }
      d = std::sqrt(s);
    }
    list.Add(d, i);
  }
  for (int j = 1; j <= kk; ++j) {
    Neighbors->SetVal(1, j, list.Row(static_cast<size_t>(j - 1)));
    Neighbors->SetVal(2, j, list.Dist(static_cast<size_t>(j - 1)));
  }
}

void EstimateByKNN(const TMatrix* DataMat, const TVector* Targets, int k, TKnnWMode WMode, double Param,
                   const TVector* Query, double& Estimate, double& MeanDist) {
  // Cleared first, so the early returns and a failed least squares solution leave an Estimate of
  // 0.0.
  Estimate = 0.0;
  MeanDist = 0.0;
  if (DataMat == nullptr || Targets == nullptr) return;
  const int rows = DataMat->NrOfRows();
  // The search lists at most 100 neighbours; more places would enter as row 0 at distance 0.
  k = std::min({k, rows, static_cast<int>(kNeighborSlots) - 1});
  if (k < 1) return;
  TMatrix work;
  work.Resize(2, k);
  FindNearestNeighbors(k, DataMat, 1, rows, Query, &work, nullptr);
  double md = 0.0;
  for (int j = 1; j <= k; ++j) md += work.GetVal(2, j);
  md /= k;
  MeanDist = md;
  // Exact matches throughout would divide by zero in the weights. The substitute stays local:
  // MeanDist has already received the true 0.
  if (md == 0.0) md = 0.001;
  auto y = [&](int j) { return Targets->GetVal(static_cast<int>(work.GetVal(1, j))); };
  auto d = [&](int j) { return work.GetVal(2, j); };
  switch (WMode) {
    case kwmGauss: {
      double sw = 0.0, swy = 0.0;
      for (int j = 1; j <= k; ++j) {
        // Distances are taken relative to the mean, which makes Param independent of the data's
        // scale. With Param 1 a neighbour at the mean distance weighs exp(-1), about 0.37; with
        // Param 0 the weights are equal.
        const double a = Param * d(j) / md;
        const double w = std::exp(-(a * a));
        sw += w;
        swy += w * y(j);
      }
      Estimate = swy / sw;
      break;
    }
    case kwmAverage: {
      double s = 0.0;
      for (int j = 1; j <= k; ++j) s += y(j);
      Estimate = s / k;
      break;
    }
    case kwmMedian: {
      TVector values;
      values.Resize(k);
      for (int j = 1; j <= k; ++j) values.SetVal(j, y(j));
      double q1 = 0, q2 = 0, q3 = 0;
      values.Quartiles(1, k, q1, q2, q3);
      Estimate = q2;
      break;
    }
    case kwmLinear: {
      double sw = 0.0, swy = 0.0;
      for (int j = 1; j <= k; ++j) {
        // The weight falls to zero at Param times the mean distance: with Param 2, a neighbour at
        // the mean distance weighs 0.5. Farther ones would turn negative and are left out.
        const double w = 1.0 - d(j) / md / Param;
        if (w > 0.0) {
          sw += w;
          swy += w * y(j);
        }
      }
      Estimate = sw > 0.0 ? swy / sw : 0.0;
      break;
    }
    case kwmBiQuad: {
      const int p = DataMat->NrOfColumns();
      // Linear and square terms, the products of distinct pairs and a constant: p = 3 needs 6 + 3
      // + 1 = 10 columns.
      const int nc = 2 * p + p * (p - 1) / 2 + 1;
      // 1, x_1..x_p, x_1^2..x_p^2, x_a x_b (a < b), from the values of one row.
      auto terms = [&](auto value, auto store) {
        int col = 1;
        store(col++, 1.0);
        for (int a = 1; a <= p; ++a) store(col++, value(a));
        for (int a = 1; a <= p; ++a) store(col++, value(a) * value(a));
        for (int a = 1; a <= p; ++a)
          for (int b = a + 1; b <= p; ++b) store(col++, value(a) * value(b));
      };
      TMatrix design;
      TVector rhs, coef;
      design.Resize(nc, k);
      rhs.Resize(k);
      coef.Resize(nc);
      for (int j = 1; j <= k; ++j) {
        const int row = static_cast<int>(work.GetVal(1, j));
        // The design rows and the query below go through the same term generator, so coefficient c
        // always meets the term it was fitted to.
        terms([&](int a) { return DataMat->GetVal(a, row); }, [&](int c, double v) { design.SetVal(c, j, v); });
        rhs.SetVal(j, y(j));
      }
      bool nearSingular = false;
      if (SvdSolve(&design, &rhs, &coef, nullptr, nearSingular)) {
        double e = 0.0;
        // Without a query the variables count as 0, which leaves just the constant coefficient.
        terms([&](int a) { return Query != nullptr ? Query->GetVal(a) : 0.0; },
              [&](int c, double v) { e += coef.GetVal(c) * v; });
        Estimate = e;
      }
      break;
    }
  }
}

// Starts with one centre per row and merges the closest two until NumCenters remain. As the full
// pair search is repeated for each merge, the time grows roughly with the cube of the row count.
// Centers must already have room, since it is not resized here.
void FindCenters(const TMatrix* DataMat, int LowRow, int HighRow, int NumCenters, TMatrix* Centers, double& MeanDist) {
  if (DataMat == nullptr || Centers == nullptr) return;
  math2_internal::ClampRowRange(DataMat->NrOfRows(), LowRow, HighRow);
  const int count = HighRow - LowRow + 1;
  NumCenters = std::clamp(NumCenters, 1, count);
  const size_t p = static_cast<size_t>(DataMat->NrOfColumns());
  // The working copy of the range; DataMat itself stays as it is.
  std::vector<double> x = math2_internal::RowsOf(*DataMat, LowRow, HighRow);
  std::vector<double> w(static_cast<size_t>(count), 1.0);
  auto row = [&](int i) { return x.data() + static_cast<size_t>(i) * p; };
  int last = count - 1;
  while (last + 1 > NumCenters) {
    math2_internal::StepProgress();
    // The first closest pair; the search is not capped, so data far apart still has one.
    double best = std::numeric_limits<double>::infinity();
    int bi = 0, bj = 1;
    for (int i = 0; i < last; ++i)
      for (int j = i + 1; j <= last; ++j) {
        const double s = math2_internal::SquaredDistance(row(i), row(j), p);
        if (s < best) {
          best = s;
          bi = i;
          bj = j;
        }
      }
    const double wi = w[static_cast<size_t>(bi)], wj = w[static_cast<size_t>(bj)];
    // The weights count the rows already merged, so a centre stays the plain mean of its rows.
    // Weight 3 at 2.0 and weight 1 at 6.0 merge to 12 / 4 = 3.0.
    for (size_t c = 0; c < p; ++c) row(bi)[c] = (row(bi)[c] * wi + row(bj)[c] * wj) / (wi + wj);
    w[static_cast<size_t>(bi)] = wi + wj;
    // The last live row fills the gap, keeping rows 0 to last contiguous. bi is smaller than bj
    // and so is never the row moved; the weight must move along with the row.
    std::copy(row(last), row(last) + p, row(bj));
    w[static_cast<size_t>(bj)] = w[static_cast<size_t>(last)];
    --last;
  }
  const int pc = Centers->NrOfColumns();
  for (int m = 1; m <= NumCenters; ++m)
    for (int c = 1; c <= pc; ++c)
      Centers->SetVal(c, m, c <= static_cast<int>(p) ? row(m - 1)[c - 1] : DataMat->GetVal(c, LowRow + m - 1));
  double sum = 0.0;
  for (int m = 1; m <= NumCenters; ++m) {
    // A squared distance, so it also caps the result: a single centre has no other to compare with
    // and yields a MeanDist of 1e5.
    double nearest = 1e10;
    for (int o = 1; o <= NumCenters; ++o) {
      if (o == m) continue;
      double s = 0.0;
      for (int c = 1; c <= pc; ++c) {
        const double d = Centers->GetVal(c, m) - Centers->GetVal(c, o);
        s += d * d;
      }
      if (s < nearest) nearest = s;
    }
    sum += std::sqrt(nearest);
  }
  MeanDist = sum / NumCenters;
}

}  // namespace qel
