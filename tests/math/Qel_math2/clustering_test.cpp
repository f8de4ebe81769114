/*
 * Checks the nearest-neighbour searches, k-means and agglomerative clustering against
 * hand-computed values, a plain reference model and recorded fingerprints. The data is random with
 * fixed seeds or given as literal rows; it goes to the routine by pointer, and the output matrices
 * are read back 1-based as (column, row). ModelAgglom repeats the merging by full scans, so that
 * merges, tie order and distances can be compared exactly. The global AbortMathProc is shared by
 * the abort tests, so when it is set and cleared relative to a call matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "qel/base/Qel_univconst.h"
#include "qel/math/Qel_math2.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "qel/platform/rtl/workbuffers.h"
#include "tests/math/Qel_math2/helpers.h"
#include "tests/support/bits.h"

namespace qel {
namespace {

using qeltest::CellsOf;
using qeltest::FillRandom;
using qeltest::ProgressProbe;
using qeltest::SetRows;
using qeltest::SetVector;
using qeltest::ValuesOf;

// Shifts the 1-based elements to a 0-based std::vector, so that a whole result can be compared in
// one EXPECT_EQ.
std::vector<int> IntValuesOf(const TIntVector& v) {
  std::vector<int> x;
  for (int i = 1; i <= v.NrOfElem(); ++i) x.push_back(v.GetVal(i));
  return x;
}

TEST(CalcFishQ, Table) {
  // The last two arguments are 0 here and in the next line, yet the results are finite, 0 and 4e6.
  // With 5, 1, 1, 1 the expected 8 equals (5 - 1)^2 / (1 + 1).
  EXPECT_EQ(math2::CalcFishQ(1, 1, 0, 0), 0.0);
  EXPECT_DOUBLE_EQ(math2::CalcFishQ(2, 0, 0, 0), 4e6);
  EXPECT_DOUBLE_EQ(math2::CalcFishQ(5, 1, 1, 1), 8.0);
}

TEST(MeanDistanceKNN, NeighbourCountAndShortRanges) {
  TMatrix data;
  FillRandom(data, 3, 60, 21);
  TVector one, fifty, hundred;
  for (TVector* v : {&one, &fifty, &hundred}) v->Resize(60);
  MeanDistanceKNN(&data, 1, 0, 0, &one);  // 0, 0: clamped to row 1 .. 1
  EXPECT_EQ(one.GetVal(1), 0.0);
  MeanDistanceKNN(&data, 1, 1, 60, &one);
  for (int r = 1; r <= 60; ++r) EXPECT_EQ(one.GetVal(r), 0.0);  // each row is its own nearest
  MeanDistanceKNN(&data, 50, 60, 1, &fifty);                    // reversed bounds
  MeanDistanceKNN(&data, 100, 1, 60, &hundred);
  // The range holds 60 rows, so a k of 100 limited by the rows alone would average 60 distances
  // and differ from the 50 case. Equality shows that k is capped at 50, and that the bounds 60, 1
  // mean the same range as 1, 60.
  EXPECT_EQ(ValuesOf(hundred), ValuesOf(fifty));
  EXPECT_GT(fifty.GetVal(7), 0.0);

  // Three rows in the range, five neighbours asked: two places keep 1.7e38.
  TMatrix line;
  SetRows(line, {{0}, {1}, {3}, {100}, {200}, {300}});
  TVector mean;
  mean.Resize(6);
  MeanDistanceKNN(&line, 5, 1, 3, &mean);
  // Row 1 lies at 0, 1 and 3 from the rows of the range. The divisor stays the 5 asked for, so the
  // two unfilled places dominate the mean.
  EXPECT_DOUBLE_EQ(mean.GetVal(1), (0 + 1 + 3 + 2 * uc_MaxReal) / 5);
  EXPECT_EQ(mean.GetVal(4), 0.0);  // outside the range: untouched
}

// Receives a row number, not coordinates: row 3 is at 0, and rows 2 and 4 are tied at 1.
double DistanceToRow3(int ix) { return std::fabs(ix - 3.0); }

TEST(FindNearestNeighbors, OrderRangeAndUnfilledPlaces) {
  TMatrix data;
  SetRows(data, {{0, 0}, {2, 0}, {0, -2}, {5, 5}});
  TVector query;
  SetVector(query, {0, 0});
  TMatrix nb;
  // Column 1 receives row numbers and column 2 distances, nearest first. There is one place more
  // than the three neighbours asked for, and it must keep its 0.
  nb.Resize(2, 4);
  FindNearestNeighbors(3, &data, -5, 1000, &query, &nb, nullptr);
  // Rows 2 and 3 are equally far: the later one comes first.
  EXPECT_EQ(CellsOf(nb), (std::vector<double>{1, 3, 2, 0, 0, 2, 2, 0}));
  // A range of one row: the other places hold row 0 at 1.7e38.
  FindNearestNeighbors(3, &data, 4, 4, &query, &nb, nullptr);
  EXPECT_EQ(CellsOf(nb), (std::vector<double>{4, 0, 0, 0, std::sqrt(50.0), uc_MaxReal, uc_MaxReal, 0}));
  // A host's distance.
  FindNearestNeighbors(2, &data, 1, 4, nullptr, &nb, &DistanceToRow3);
  // The query was null in this call: the distance function looks at the row number alone.
  EXPECT_EQ(nb.GetVal(1, 1), 3.0);
  EXPECT_EQ(nb.GetVal(2, 1), 0.0);
}

TEST(FindNearestNeighbors, AtMostAHundred) {
  TMatrix data;
  FillRandom(data, 2, 300, 5);
  TVector query;
  SetVector(query, {0, 0});
  TMatrix nb;
  nb.Resize(2, 150);
  // -1 is neither a row number nor a distance, so it marks places that were not written. Of the
  // 200 neighbours asked for, 100 are listed and place 101 keeps the mark.
  nb.Fill(-1);
  FindNearestNeighbors(200, &data, 1, 300, &query, &nb, nullptr);
  EXPECT_GT(nb.GetVal(1, 100), 0.0);
  EXPECT_EQ(nb.GetVal(1, 101), -1.0);
  for (int j = 2; j <= 100; ++j) EXPECT_LE(nb.GetVal(2, j - 1), nb.GetVal(2, j));
}

TEST(EstimateByKNN, WeightingModes) {
  // Targets 1 + 2x + 3y + x^2 + xy - y^2 on a grid: the quadratic regression is exact.
  TMatrix data;
  TVector targets;
  std::vector<std::vector<double>> rows;
  // Row 4 * i + j + 1 holds (i, j), so the 16 rows cover 0..3 in both columns.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) rows.push_back({static_cast<double>(i), static_cast<double>(j)});
  SetRows(data, rows);
  targets.Resize(16);
  auto f = [](double x, double y) { return 1 + 2 * x + 3 * y + x * x + x * y - y * y; };
  for (int r = 1; r <= 16; ++r) targets.SetVal(r, f(data.GetVal(1, r), data.GetVal(2, r)));
  TVector query;
  SetVector(query, {1.4, 2.2});
  double est = -1, md = -1;
  // A quadratic in two variables has six coefficients, so nine neighbours determine it with three
  // to spare. The targets lie exactly on f, hence the fit gives f at the query up to rounding.
  EstimateByKNN(&data, &targets, 9, kwmBiQuad, 0, &query, est, md);
  EXPECT_NEAR(est, f(1.4, 2.2), 1e-9);
  EXPECT_GT(md, 0.0);

  // k beyond the rows: the average of all targets.
  double sum = 0;
  for (int r = 1; r <= 16; ++r) sum += targets.GetVal(r);
  EstimateByKNN(&data, &targets, 40, kwmAverage, 0, &query, est, md);
  // The divisor is the 16 rows found, not the 40 neighbours asked for.
  EXPECT_NEAR(est, sum / 16, 1e-12);

  // The three nearest of (1.4, 2.2) are (1, 2), (2, 2) and (1, 3).
  const double y1 = f(1, 2), y2 = f(2, 2), y3 = f(1, 3);
  EstimateByKNN(&data, &targets, 3, kwmMedian, 0, &query, est, md);
  // Median of three without sorting: the targets are 8, 15 and 7, so min(15, max(8, 7)) = 8. The
  // plain mean would be 10.
  EXPECT_EQ(est, std::min(std::max(y1, y2), std::max(std::min(y1, y2), y3)));
  EstimateByKNN(&data, &targets, 3, kwmGauss, 0, &query, est, md);  // Param 0: equal weights
  EXPECT_NEAR(est, (y1 + y2 + y3) / 3, 1e-12);
  const double d1 = std::hypot(0.4, 0.2), d2 = std::hypot(0.6, 0.2), d3 = std::hypot(0.4, 0.8);
  EstimateByKNN(&data, &targets, 3, kwmLinear, 1.5, &query, est, md);
  EXPECT_NEAR(md, (d1 + d2 + d3) / 3, 1e-12);
  // The weight falls linearly with the distance relative to the mean distance. For the nearest row
  // it is 1 - 0.447 / 0.658 / 1.5, about 0.55; the farthest still gets about 0.09, so all three
  // count.
  const double w1 = 1 - d1 / md / 1.5, w2 = 1 - d2 / md / 1.5, w3 = 1 - d3 / md / 1.5;
  EXPECT_NEAR(est, (w1 * y1 + w2 * y2 + w3 * y3) / (w1 + w2 + w3), 1e-12);
  // Even the nearest row would get 1 - 0.447 / 0.658 / 0.1, about -5.8, so no neighbour counts and
  // the estimate is 0.
  EstimateByKNN(&data, &targets, 3, kwmLinear, 0.1, &query, est, md);  // no positive weight
  EXPECT_EQ(est, 0.0);

  // More than the hundred neighbours the search lists: the hundred.
  TMatrix many;
  TVector manyTargets, origin;
  FillRandom(many, 2, 300, 12);
  manyTargets.Resize(300);
  // Equal targets give an estimate of 5 for any number of neighbours, so it is the mean distance
  // checked below that tells 100 neighbours from 200.
  manyTargets.Fill(5.0);
  SetVector(origin, {0, 0});
  EstimateByKNN(&many, &manyTargets, 200, kwmAverage, 0, &origin, est, md);
  EXPECT_EQ(est, 5.0);
  TMatrix nb;
  nb.Resize(2, 100);
  FindNearestNeighbors(100, &many, 1, 300, &origin, &nb, nullptr);
  double nbSum = 0;
  for (int j = 1; j <= 100; ++j) nbSum += nb.GetVal(2, j);
  EXPECT_DOUBLE_EQ(md, nbSum / 100);

  // No neighbour to ask.
  EstimateByKNN(&data, &targets, 0, kwmAverage, 0, &query, est, md);
  EXPECT_EQ(est, 0.0);
  EXPECT_EQ(md, 0.0);
}

TEST(kMeansClustering, OwnCentresAndSeeds) {
  TMatrix data, centers;
  FillRandom(data, 2, 7, 8);
  TIntVector ix, sizes;
  // With as many clusters as objects, each object can be its own centre, which leaves a sum of 0.
  EXPECT_EQ(kMeansClustering(&data, 0, 0, 7, &centers, &ix), 0.0);
  EXPECT_EQ(centers.NrOfRows(), 7);

  TMatrix c1, c2;
  TIntVector ix1, ix2, s1, s2;
  FillRandom(data, 3, 80, 9);
  // The same seed must give the same start and therefore identical centres and numbering, compared
  // exactly and not within a tolerance.
  const double r1 = kMeansClustering(&data, 0, 0, 4, 12345, &c1, &ix1, &s1);
  const double r2 = kMeansClustering(&data, 0, 0, 4, 12345, &c2, &ix2, &s2);
  EXPECT_EQ(r1, r2);
  EXPECT_EQ(CellsOf(c1), CellsOf(c2));
  EXPECT_EQ(IntValuesOf(ix1), IntValuesOf(ix2));

  try {
    // One cluster more than the 80 objects raises an exception, whereas null data, tried last, is
    // answered by -1.
    kMeansClustering(&data, 0, 0, 81, &c1, &ix1);
    ADD_FAILURE() << "no exception";
  } catch (const EQELMath2Error& e) {
    EXPECT_EQ(std::string(e.what()), "kMeansClustering: number of clusters is greater than number of objects");
  }
  EXPECT_EQ(kMeansClustering(nullptr, 0, 0, 2, &c1, &ix1), -1.0);
}

TEST(kMeansClustering, ClustersNumberedBySize) {
  // Blobs around 0, 100 and 200; objects 1, 2 and 3 (the seeds) lie one in each, so the blobs
  // hold 3, 21 and 11 objects.
  std::vector<std::vector<double>> rows;
  for (int i = 0; i < 5; ++i) rows.push_back({0.1 * i, 0});
  for (int i = 0; i < 20; ++i) rows.push_back({100 + 0.1 * i, 0});
  for (int i = 0; i < 10; ++i) rows.push_back({200 + 0.1 * i, 0});
  // Objects 2 and 3 move to the blobs at 100 and 200, which leaves x = 0, 0.3 and 0.4 around 0.
  // Numbered by seed, the sizes would come out as 3, 21, 11; the test expects them in falling
  // order.
  rows[1] = rows[5];
  rows[2] = rows[25];
  TMatrix data, centers;
  SetRows(data, rows);
  TIntVector ix, sizes;
  const double sum = kMeansClustering(&data, 0, 0, 3, 0, &centers, &ix, &sizes);
  EXPECT_EQ(IntValuesOf(sizes), (std::vector<int>{21, 11, 3}));
  // Object 4 is rows[3] at 0.3, in the smallest blob, hence cluster 3. Objects 10 and 30 lie at
  // 100.4 and 200.4.
  EXPECT_EQ(ix.GetVal(4), 3);
  EXPECT_EQ(ix.GetVal(10), 1);
  EXPECT_EQ(ix.GetVal(30), 2);
  // The offsets 0 to 0.9 add up to 4.5, and the copied seed at exactly 200 adds an eleventh object
  // without an offset.
  EXPECT_NEAR(centers.GetVal(1, 2), (200.0 * 11 + 4.5) / 11, 1e-9);
  EXPECT_NEAR(centers.GetVal(1, 3), 0.7 / 3, 1e-12);
  EXPECT_GT(sum, 0.0);
}

TEST(kMeansClustering, FirstPassFormsCentresEvenWithoutAChange) {
  // Seeds 0 and 1; the first assignment (1, 2, 2, 2) is what ClusterIx holds on entry.
  TMatrix data, centers;
  SetRows(data, {{0}, {1}, {10}, {11}});
  TIntVector ix, sizes;
  ix.Resize(4);
  for (int o = 1; o <= 4; ++o) ix.SetVal(o, o == 1 ? 1 : 2);
  // The first pass moves the centres from 0 and 1 to 0 and 22/3, which draws object 2 into the
  // first cluster. The run ends at 0.5 and 10.5, where four squared distances of 0.25 add up to 1.
  // Stopping because the first assignment equals the entry values would leave the centres at the
  // seeds.
  EXPECT_EQ(kMeansClustering(&data, 0, 0, 2, 0, &centers, &ix, &sizes), 1.0);
  EXPECT_EQ(IntValuesOf(sizes), (std::vector<int>{2, 2}));
  std::vector<double> c = CellsOf(centers);
  // Both clusters hold two objects, so their sizes do not settle which is numbered first; sorting
  // keeps the check independent of that.
  std::sort(c.begin(), c.end());
  EXPECT_EQ(c, (std::vector<double>{0.5, 10.5}));
}

TEST(kMeansClustering, AbortLeftSetStopsAfterTheFirstIteration) {
  TMatrix data, centers;
  FillRandom(data, 2, 30, 3);
  TIntVector ix, sizes;
  ProgressProbe probe;
  // kMeansClustering does not clear the flag on entry, so one set beforehand still ends the run,
  // after one progress step and with -1.
  AbortMathProc = true;
  EXPECT_EQ(kMeansClustering(&data, 0, 0, 3, 0, &centers, &ix, &sizes), -1.0);
  EXPECT_EQ(probe.Steps(), 1.0);
}

TEST(kMeansEstimatedSteps, Table) {
  // Takes the products as doubles, so that a caller can state what a product counts as. 46341 *
  // 46341 = 2147488281 exceeds the largest 32-bit int, 2147483647, and is therefore passed as 0.
  auto formula = [](double a, double ab, double ac) {
    return std::nearbyint(0.18232 * std::sqrt(ab) - 0.00092427 * a - 0.00017557 * ac + 0.38775 * std::sqrt(ac) - 108);
  };
  // The formula gives about -105 here, so the expected 20 is a lower limit.
  EXPECT_EQ(kMeansEstimatedSteps(10, 3, 2), 20);
  EXPECT_EQ(kMeansEstimatedSteps(100000, 50, 10), formula(100000, 5e6, 1e6));
  // a b wraps to a negative 32-bit value: it counts as 0 under the root.
  EXPECT_EQ(kMeansEstimatedSteps(46341, 46341, 26), formula(46341, 0, 46341.0 * 26));
}

// Agglomerative clustering written out plainly: every pair scanned, the Lance-Williams rule
// with the distance of the merged pair from before the merge.
struct Dendro {
  std::vector<int> rows;  // id1, id2, new id per merge
  // One entry per merge, in step with the triples in rows.
  std::vector<double> dist;
};
// Works on n slots. Slot i starts as object i + 1; a merged cluster takes over the later slot bj,
// and slot bi dies. This placement decides ties, because the scan follows slots and not ids.
Dendro ModelAgglom(const TMatrix& D0, TClusterMethod method, double a) {
  const int n = D0.NrOfRows();
  std::vector<std::vector<double>> D(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n)));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) D[i][j] = D0.GetVal(i + 1, j + 1);
  std::vector<int> id(static_cast<size_t>(n)), size(static_cast<size_t>(n), 1);
  for (int i = 0; i < n; ++i) id[i] = i + 1;
  Dendro out;
  for (int s = 1; s < n; ++s) {
    double best = uc_MaxReal;
    int bi = -1, bj = -1;
    // The strict comparison keeps the first of equally close pairs in row order, and bi < bj
    // holds. Some live pair must be closer than uc_MaxReal, because bi and bj are used as indices
    // right after.
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        if (id[i] > 0 && id[j] > 0 && D[i][j] < best) {
          best = D[i][j];
          bi = i;
          bj = j;
        }
    const double dij = D[bi][bj];
    const int ni = size[bi], nj = size[bj];
    for (int k = 0; k < n; ++k) {
      if (id[k] <= 0 || k == bi || k == bj) continue;
      const double dik = D[bi][k], djk = D[bj][k];
      const int nk = size[k];
      double v = 0;
      switch (method) {
        case cmSingleLink: v = std::min(dik, djk); break;
        case cmCompleteLink: v = std::max(dik, djk); break;
        // For three single objects this is (2 * dik + 2 * djk - dij) / 3.
        case cmWard: v = ((nk + ni) * dik + (nk + nj) * djk - nk * dij) / static_cast<double>(ni + nj + nk); break;
        // Ignores the cluster sizes, unlike cmUpgma. With ni = 3, nj = 1, dik = 2 and djk = 6 this
        // gives 4, while cmUpgma gives 0.75 * 2 + 0.25 * 6 = 3.
        case cmAvgLink: v = (dik + djk) / 2.0; break;
        // The three coefficients add up to 1 for any a; at a = 0.5 the merged pair's own distance
        // drops out.
        case cmFlexLink: v = a * (dik + djk) + (1.0 - 2.0 * a) * dij; break;
        case cmUpgma: v = ni / static_cast<double>(ni + nj) * dik + nj / static_cast<double>(ni + nj) * djk; break;
      }
      // Both halves are kept equal: the scan reads the upper triangle, but the update reads the
      // rows bi and bj on both sides of the diagonal.
      D[k][bj] = D[bj][k] = v;
    }
    out.rows.insert(out.rows.end(), {id[bi], id[bj], n + s});
    out.dist.push_back(best);
    // The old ids had to be recorded before this point. Id 0 marks a dead slot, which the scan and
    // the update skip.
    id[bj] = n + s;
    size[bj] += ni;
    id[bi] = 0;
  }
  return out;
}

TEST(AgglomClustering, EveryMethodAgainstThePlainScan) {
  TMatrix data, D;
  FillRandom(data, 3, 40, 17);
  D.Resize(40, 40);
  data.CalcDistMat(dmEuclid, &D);
  // Steps through the enum by value, so the methods must be contiguous from cmSingleLink to
  // cmUpgma.
  for (int method = cmSingleLink; method <= cmUpgma; ++method) {
    SCOPED_TRACE(ClusterMethodID[method]);
    TIntMatrix dendro;
    TVector merge, pos;
    // The parameter 0.7 matters to cmFlexLink in the model, and it lies inside the range 0.5 to 1
    // that FlexParamIsClamped checks, so both sides use the same value.
    ASSERT_EQ(AgglomClustering(nullptr, &data, dmEuclid, static_cast<TClusterMethod>(method), 0.7, &dendro, &merge,
                               &pos, nullptr, nullptr),
              0);
    const Dendro model = ModelAgglom(D, static_cast<TClusterMethod>(method), 0.7);
    std::vector<int> rows;
    for (int s = 1; s <= 39; ++s)
      for (int c = 1; c <= 3; ++c) rows.push_back(dendro.GetVal(c, s));
    EXPECT_EQ(rows, model.rows);
    // Exact equality, so regrouping a formula in the model can break this by a rounding error.
    EXPECT_EQ(ValuesOf(merge), model.dist);
  }
}

TEST(AgglomClustering, ThreePointsOnALine) {
  TMatrix data;
  SetRows(data, {{0}, {1}, {3}});
  TIntMatrix dendro;
  TVector merge, pos;
  ASSERT_EQ(AgglomClustering(nullptr, &data, dmEuclid, cmSingleLink, 0, &dendro, &merge, &pos, nullptr, nullptr), 0);
  EXPECT_EQ(dendro.GetVal(1, 1), 1);
  EXPECT_EQ(dendro.GetVal(2, 1), 2);
  EXPECT_EQ(dendro.GetVal(3, 1), 4);
  // Cluster 4 comes before object 3 because it lives on in the place of object 2. Its distance to
  // object 3 is min(3, 2) = 2.
  EXPECT_EQ(dendro.GetVal(1, 2), 4);
  EXPECT_EQ(dendro.GetVal(2, 2), 3);
  EXPECT_EQ(dendro.GetVal(3, 2), 5);
  EXPECT_EQ(ValuesOf(merge), (std::vector<double>{1, 2}));
  // Positions of objects 1 to 3, then of nodes 4 and 5. A node sits midway between its two parts:
  // (2 + 1) / 2 = 1.5 and (1.5 + 3) / 2 = 2.25.
  EXPECT_EQ(ValuesOf(pos), (std::vector<double>{2, 1, 3, 1.5, 2.25}));
}

TEST(AgglomClustering, FlexParamIsClamped) {
  TMatrix data;
  FillRandom(data, 2, 12, 4);
  auto run = [&](double flex) {
    TIntMatrix dendro;
    TVector merge, pos;
    AgglomClustering(nullptr, &data, dmEuclid, cmFlexLink, flex, &dendro, &merge, &pos, nullptr, nullptr);
    return ValuesOf(merge);
  };
  EXPECT_EQ(run(0.2), run(0.5));
  EXPECT_EQ(run(1.7), run(1.0));
  // Without this check the two above would also pass if the parameter were ignored.
  EXPECT_NE(run(0.5), run(1.0));
}

// Both globals are filled by AbortAtThirdMerge and must be reset before a run that uses it.
int gFeedbackCalls = 0;
std::vector<double> gFeedbackPercents;
void AbortAtThirdMerge(TObject*, double, double Percent) {
  gFeedbackPercents.push_back(Percent);
  if (++gFeedbackCalls == 3) AbortMathProc = true;
}

TEST(AgglomClustering, AbortClearsTheResults) {
  TMatrix data;
  FillRandom(data, 2, 10, 6);
  TIntMatrix dendro;
  TVector merge, pos;
  gFeedbackCalls = 0;
  gFeedbackPercents.clear();
  // ProcStat is a running counter, so the test compares the difference and not the value.
  const double before = ProcStat.load();
  EXPECT_EQ(
      AgglomClustering(nullptr, &data, dmEuclid, cmAvgLink, 0, &dendro, &merge, &pos, &AbortAtThirdMerge, nullptr), -1);
  // The flag is global and still set after the abort; left so, it would stop a later
  // kMeansClustering call.
  AbortMathProc = false;
  EXPECT_EQ(ProcStat.load() - before, 2.0);
  // Feedback comes before a merge: the third call reports 20 percent with two of the merges done,
  // which matches the two steps counted.
  EXPECT_EQ(gFeedbackPercents, (std::vector<double>{0.0, 10.0, 20.0}));
  // The results keep their full sizes, 9 merges and 2 * 10 - 1 = 19 nodes, but hold zeros and no
  // partial tree.
  EXPECT_EQ(ValuesOf(merge), std::vector<double>(9, 0.0));
  EXPECT_EQ(ValuesOf(pos), std::vector<double>(19, 0.0));
  for (int s = 1; s <= 9; ++s)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(dendro.GetVal(c, s), 0);
}

TEST(AgglomClustering, HostDistancesAndTheEventPutBack) {
  TMatrix data;
  // The cell values play no part here, since the distances are computed from the row numbers.
  data.Resize(1, 4);
  bool ownCalled = false;
  data.OnCalcDistance = [&](TObject*, int, int, double& d) {
    ownCalled = true;
    d = 0;
  };
  // Objects 1..4 on a line by the host's distance |r1 - r2|^2.
  TOnCalcDistanceEvent host = [](TObject*, int r1, int r2, double& d) { d = (r1 - r2) * (r1 - r2); };
  TIntMatrix dendro;
  TVector merge, pos;
  std::vector<std::pair<int, int>> asked;
  TOnCalcDistanceEvent recording = [&](TObject* Sender, int r1, int r2, double& d) {
    asked.emplace_back(r1, r2);
    host(Sender, r1, r2, d);
  };
  ASSERT_EQ(AgglomClustering(nullptr, &data, dmUserDef, cmSingleLink, 0, &dendro, &merge, &pos, nullptr, recording), 0);
  EXPECT_FALSE(ownCalled);
  // Each pair once, in the order of the distance matrix's rows.
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}));
  // Neighbouring objects are 1 apart and the other pairs 4 or 9, so single linkage joins
  // everything at 1.
  EXPECT_EQ(ValuesOf(merge), (std::vector<double>{1, 1, 1}));
  double d = -1;
  // Calling the matrix's own event shows that it was put back after the run, during which it must
  // not have been called.
  data.OnCalcDistance(nullptr, 1, 2, d);
  EXPECT_TRUE(ownCalled);
}

// The distances live in a work buffer kept between calls, so a call gets it as another left it:
// the results must not depend on what it holds.
TEST(AgglomClustering, WorkStorageLeftFullOfNaNChangesNothing) {
  TMatrix data;
  FillRandom(data, 3, 300, 13);
  const auto run = [&data] {
    TIntMatrix dendro;
    TVector merge, pos;
    EXPECT_EQ(AgglomClustering(nullptr, &data, dmEuclid, cmAvgLink, 0.5, &dendro, &merge, &pos, nullptr, nullptr), 0);
    std::vector<double> all = ValuesOf(merge);
    for (const double x : ValuesOf(pos)) all.push_back(x);
    for (int r = 1; r <= dendro.NrOfRows(); ++r)
      for (int c = 1; c <= 3; ++c) all.push_back(dendro.GetVal(c, r));
    return all;
  };
  const std::vector<double> first = run();
  {
    std::vector<TWorkBuffer> dirty;
    // The sizes are one more than the 44850 pairs of 300 objects, and two larger powers of two.
    // The buffers exist side by side and are released at the end of this block, before the second
    // run.
    for (const size_t size : {size_t{300} * 299 / 2 + 1, size_t{1} << 16, size_t{1} << 17}) dirty.emplace_back(size);
    for (TWorkBuffer& b : dirty) std::fill_n(b.get(), b.size(), std::numeric_limits<double>::quiet_NaN());
  }
  EXPECT_TRUE(qeltest::SameBits(run(), first));
}

// FNV-1a over the bits of the three results.
uint64_t AgglomFingerprint(const TIntMatrix& Dendrogram, const TVector& MergeDist, const TVector& NodePos) {
  // The recorded values depend on this order: the dendrogram row by row, then the merge distances,
  // then the node positions.
  qeltest::Fnv1a h;
  for (int r = 1; r <= Dendrogram.NrOfRows(); ++r)
    for (int c = 1; c <= Dendrogram.NrOfColumns(); ++c) h.Add(static_cast<uint32_t>(Dendrogram.GetVal(c, r)));
  for (const TVector* v : {&MergeDist, &NodePos}) h.AddAll(ValuesOf(*v));
  return h.Value();
}

// The merges, their distances and the node positions follow from the distances and the
// Lance-Williams rules in a fixed order, so they are fixed to the bit: these fingerprints were
// recorded from an earlier implementation. Random objects, and objects on a small grid whose many
// equal distances make the first of several closest pairs count.
TEST(AgglomClustering, RecordedResultsToTheBit) {
  TMatrix sets[2];
  FillRandom(sets[0], 4, 300, 31);
  {
    // The raw output of mt19937 is fixed by the C++ standard, so the grid is the same with any
    // library. It has 4^3 = 64 points for 250 objects, which forces duplicates.
    std::mt19937 gen(32);
    sets[1].Resize(3, 250);
    for (int c = 1; c <= 3; ++c)
      for (int r = 1; r <= 250; ++r) sets[1].SetVal(c, r, static_cast<double>(gen() % 4));
  }
  const TDistMode modes[] = {dmEuclid, dmEuclidSqr, dmManhattan};
  // Indexed by data set, by position in modes and by the value of the method, so reordering any of
  // them needs the table reordered too.
  const uint64_t expected[2][3][6] = {
      {
          {0x91684cb9687ce509ull, 0xa89c165b24784213ull, 0x5205067a8a0d8f71ull, 0x3357cf09b3fa3466ull,
           0x2d8d1f8f9d4eeae6ull, 0xc522c2c7a477a49cull},
          {0xdb496d06dad7e76aull, 0xd585ec7655178cc0ull, 0xeb508954379f2b61ull, 0x9c78f762a4a29f93ull,
           0x85e84e50a9918511ull, 0x582ca9cf8044bdcdull},
          {0xac14cf712f10d079ull, 0x02d2935ec06cc9cdull, 0xf296c36793d42e96ull, 0x8aa42846b932dea7ull,
           0x0e4e324a512350e3ull, 0xb7ca5c08cbced648ull},
      },
      {
          {0x47279af0789be0c3ull, 0x37c788a8c044b6c5ull, 0x01ffeb26fc7b5af1ull, 0x5a70e29e6d7fb39full,
           0x067de79786e39041ull, 0x36a5e817a6105b10ull},
          {0x47279af0789be0c3ull, 0x58b9422d9b78f68aull, 0xe87479bf71e17b4full, 0x18df853105211073ull,
           0x0cf6524848dc8c08ull, 0x54eefe4bcbab96efull},
          {0x47279af0789be0c3ull, 0xc370dcd62e6de5bfull, 0x502d3f1d3df7e4d3ull, 0x647d2bac17557665ull,
           0xf65dd34785defd56ull, 0x7c1bebb1290c66d8ull},
      },
  };
  for (int set = 0; set < 2; ++set)
    for (int m = 0; m < 3; ++m)
      for (int method = cmSingleLink; method <= cmUpgma; ++method) {
        SCOPED_TRACE(testing::Message() << "set " << set << ", distance " << int(modes[m]) << ", "
                                        << ClusterMethodID[method]);
        TIntMatrix dendro;
        TVector merge, pos;
        ASSERT_EQ(AgglomClustering(nullptr, &sets[set], modes[m], static_cast<TClusterMethod>(method), 0.6, &dendro,
                                   &merge, &pos, nullptr, nullptr),
                  0);
        const uint64_t got = AgglomFingerprint(dendro, merge, pos);
        EXPECT_EQ(got, expected[set][m][method]) << std::hex << "0x" << got;
      }
}

}  // namespace
}  // namespace qel
