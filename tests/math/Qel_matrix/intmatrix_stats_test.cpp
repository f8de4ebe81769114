/*
 * Checks the counts, searches, sums, moments, means and percentiles of TIntMatrix against small
 * hand-worked inputs, model formulas and exact values. Where an operation supports both storages,
 * dense and sparse matrices with the same cells are run through the same expectations, since
 * absent cells count as zeros in sums and moments but not in the minimum and maximum. Extreme
 * integers show which results wrap in 32 bits and which must not. Range arguments of 0 stand for
 * the whole extent. Their order differs: counting and Find take both columns first, the other
 * range methods a corner pair.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "tests/math/Qel_matrix/helpers.h"
#include "tests/math/Qel_matrix/intmatrix_helpers.h"
#include "tests/support/event_recorder.h"
#include "tests/support/exact_moments.h"

namespace qel {
namespace {

using qeltest::DenseWith;
using qeltest::EventRecorder;
using qeltest::ModelSkewKurt;
using qeltest::SetCells;
using qeltest::SparseWith;

TEST(IntMatrixStats, CountingAndSearch) {
  TIntMatrix m;
  SetCells(m, 3, 2, {1, 5, -3, 7, 0, 9});  // columns (1, 5), (-3, 7), (0, 9)
  // Both limits belong to the range, so 0 and 7 are counted with 1 and 5.
  EXPECT_EQ(m.CountValues(0, 0, 0, 0, 0, 7), 4);
  EXPECT_EQ(m.CountValues(2, 3, 0, 0, -3, 0), 2);  // order A: columns, then rows
  EXPECT_EQ(m.CountValues(0, 0, 2, 2, 6, 100), 2);
  EXPECT_EQ(m.CountMaskedZeros(0, 0, 0, 0, 1), 1);  // the even cells: 0
  // A cell counts when none of the mask's bits is set in it. The top bit is the sign, so this
  // counts the five cells that are not negative; with mask 0 each of the six cells qualifies.
  EXPECT_EQ(m.CountMaskedZeros(0, 0, 0, 0, 0x80000000u), 5);
  EXPECT_EQ(m.CountMaskedZeros(0, 0, 0, 0, 0), 6);

  TBool2DArray dich;
  // The cells 5, 7 and 9 lie above the limit 4. The result is indexed by column and then row, so
  // dich[1] belongs to (-3, 7).
  EXPECT_EQ(m.Dichotomize(4, dich), 3);
  ASSERT_EQ(dich.size(), 3u);
  EXPECT_EQ(dich[1], (TBoolArray{false, true}));

  int c = -1, r = -1;
  m.Find(0, 0, 0, 0, 6, c, r);  // 5 and 7 are equally near: the first met wins
  EXPECT_EQ(std::pair(c, r), std::pair(1, 2));
  m.Find(2, 3, 1, 1, 6, c, r);
  EXPECT_EQ(std::pair(c, r), std::pair(3, 1));

  // Distances beyond 32 bits: 2147483647 is far from -2147483648, -1 is near.
  TIntMatrix ext;
  SetCells(ext, 1, 2, {INT_MAX, -1});
  // The distance from INT_MAX is 2^32 - 1, which would look like -1 if it were computed in 32
  // bits.
  ext.Find(0, 0, 0, 0, INT_MIN, c, r);
  EXPECT_EQ(r, 2);
}

TEST(IntMatrixStats, FindInSortedColumn) {
  TIntMatrix m;
  SetCells(m, 3, 4, {1, 3, 5, 7, 7, 5, 3, 1, INT_MIN, -5, 5, INT_MAX});
  struct Case {
    int col;
    bool asc;
    int value, row;
  };
  // The result is the row of the nearest cell, and a tie goes to the later row in both sort
  // directions: 4 lies between 3 and 5 and yields row 3 either way. Values beyond the ends give
  // the first or last row.
  for (const Case t : {Case{1, true, 5, 3},
                       {1, true, 4, 3},
                       {1, true, 2, 2},
                       {1, true, -100, 1},
                       {1, true, 100, 4},
                       {2, false, 5, 2},
                       {2, false, 4, 3},
                       {2, false, 6, 2},
                       {2, false, 100, 1},
                       {2, false, 0, 4},
                       {3, true, 0, 3},
                       {3, true, INT_MAX - 1, 4},
                       {3, true, INT_MIN + 1, 1}})
    EXPECT_EQ(m.FindInSortedColumn(t.col, t.asc, t.value), t.row) << t.col << " " << t.value;
  // The nearer end by distances beyond 32 bits: 2147483647 is nearer to 0 than -2147483648.
  TIntMatrix ends;
  SetCells(ends, 1, 2, {INT_MIN, INT_MAX});
  EXPECT_EQ(ends.FindInSortedColumn(1, true, 0), 2);
  // From -1 the distance to INT_MIN is 2^31 - 1 and to INT_MAX 2^31, so the first row wins by one.
  EXPECT_EQ(ends.FindInSortedColumn(1, true, -1), 1);
}

// Dense and sparse holding the same cells: (1, 1) = 4, (2, 3) = -2, (3, 2) = 6 in 3 x 3.
struct Twins {
  std::unique_ptr<TIntMatrix> dense = DenseWith(3, 3, {{1, 1, 4}, {2, 3, -2}, {3, 2, 6}});
  // The cells are inserted in another order than in the dense twin, so the results must not depend
  // on the order of insertion.
  std::unique_ptr<TIntMatrix> sparse = SparseWith({{2, 3, -2}, {3, 2, 6}, {1, 1, 4}});
};

TEST(IntMatrixStats, SumTraceAndMinMaxOnBothStorages) {
  Twins t;
  struct Case {
    int lc, lr, hc, hr;
    int sum, denseMin, denseMax, sparseMin, sparseMax;
  };
  // Column 1 holds 4, 0, 0: the dense minimum is 0, but the sparse one is 4. With no occupied cell
  // in the range, the sparse form returns its starting values INT_MAX and -INT_MAX.
  for (const Case k : {
           Case{0, 0, 0, 0, 8, -2, 6, -2, 6}, Case{2, 2, 3, 3, 4, -2, 6, -2, 6},
           Case{1, 1, 1, 3, 4, 0, 4, 4, 4},               // sparse: the absent zeros do not count
           Case{1, 2, 1, 3, 0, 0, 0, INT_MAX, -INT_MAX},  // no occupied cell: the presets
           Case{9, 9, -4, -4, 8, -2, 6, -2, 6},           // clamped to the whole matrix
       }) {
    SCOPED_TRACE(std::to_string(k.lc) + "," + std::to_string(k.lr) + " " + std::to_string(k.hc) + "," +
                 std::to_string(k.hr));
    int lo = 0, hi = 0;
    EXPECT_EQ(t.dense->Sum(k.lc, k.lr, k.hc, k.hr), k.sum);
    EXPECT_EQ(t.sparse->Sum(k.lc, k.lr, k.hc, k.hr), k.sum);
    t.dense->MinMax(k.lc, k.lr, k.hc, k.hr, lo, hi);
    EXPECT_EQ(std::pair(lo, hi), std::pair(k.denseMin, k.denseMax));
    t.sparse->MinMax(k.lc, k.lr, k.hc, k.hr, lo, hi);
    EXPECT_EQ(std::pair(lo, hi), std::pair(k.sparseMin, k.sparseMax));
  }
  EXPECT_EQ(t.dense->Trace(), 4);
  EXPECT_EQ(t.sparse->Trace(), 4);
  t.sparse->SetVal(3, 3, 10);
  EXPECT_EQ(t.sparse->Trace(), 14);

  // The sparse trace looks at the occupied extent, not at the size.
  auto wide = SparseWith({{1, 1, 5}, {2, 1, 1}});
  // The occupied cells span 2 columns and 1 row. That is not square, so the trace is 0, and
  // resizing to 2 x 2 does not change it.
  EXPECT_EQ(wide->Trace(), 0);
  wide->Resize(2, 2);
  EXPECT_EQ(wide->Trace(), 0);
  auto empty = SparseWith({});
  EXPECT_EQ(empty->Trace(), 0);
  EXPECT_EQ(empty->Sum(0, 0, 0, 0), 0);
  TIntMatrix oblong;
  oblong.Resize(2, 3);
  oblong.FillDiag(1);
  // A matrix that is not square has trace 0, even with ones on its diagonal.
  EXPECT_EQ(oblong.Trace(), 0);
}

TEST(IntMatrixStats, SumsWrapInThirtyTwoBits) {
  auto dense = DenseWith(2, 2, {{1, 1, INT_MAX}, {2, 2, 1}});
  auto sparse = SparseWith({{1, 1, INT_MAX}, {2, 2, 1}});
  for (const TIntMatrix* m : {dense.get(), sparse.get()}) {
    // INT_MAX + 1 wraps to INT_MIN. The mean below adds the same cells without wrapping and
    // divides by 4, because the two zero cells count as well.
    EXPECT_EQ(m->Sum(0, 0, 0, 0), INT_MIN);
    EXPECT_EQ(m->Trace(), INT_MIN);
    double mean = 0, var = 0;
    m->MeanVar(0, 0, 0, 0, mean, var);  // statistics do not wrap
    EXPECT_DOUBLE_EQ(mean, 2147483648.0 / 4);
  }
}

TEST(IntMatrixStats, MeanVarAndMomentsCountAbsentCellsAsZero) {
  Twins t;
  const std::vector<double> cells{4, 0, 0, 0, 0, 6, 0, -2, 0};
  double skew = 0, kurt = 0;
  ModelSkewKurt(cells, skew, kurt);
  for (const TIntMatrix* m : {t.dense.get(), t.sparse.get()}) {
    double mean = 0, var = 0, s = 0, k = 0;
    m->MeanVar(0, 0, 0, 0, mean, var);
    EXPECT_DOUBLE_EQ(mean, 8.0 / 9);
    // The nine cells sum to 8 and their squares to 16 + 4 + 36 = 56, so the sum of squared
    // deviations is 56 - 64 / 9, divided by n - 1 = 8.
    EXPECT_DOUBLE_EQ(var, (56 - 64.0 / 9) / 8);
    m->SkewKurt(0, 0, 0, 0, s, k);
    EXPECT_NEAR(s, skew, 1e-12);
    EXPECT_NEAR(k, kurt, 1e-12);
    m->SkewKurtSample(0, 0, 0, 0, s, k);
    const double n = 9;
    // ModelSkewKurt divides the sums by n, so these expressions rescale its results to the sample
    // forms; for skewness and n = 9 the factor is 81 / 56. Kurtosis first gets its 3 back, because
    // the scaling applies to the fourth moment itself.
    EXPECT_NEAR(s, skew * n * n / ((n - 1) * (n - 2)), 1e-12);
    EXPECT_NEAR(
        k, (kurt + 3) * n * n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) - 3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3)),
        1e-12);
  }
}

// Offset data near the ends of the 32-bit range, where x² is no longer exact in double: dense,
// sparse, and sparse with absent cells (zeros, counted at once), against exact values within the
// accuracy the header states.
TEST(IntMatrixStats, MeanVarOfOffsetDataMeetsTheStatedAccuracy) {
  for (const auto& c : qeltest::kIntOffsetCases) {
    SCOPED_TRACE(c.Name);
    const qeltest::TGridData g = qeltest::MakeGridData(c);
    const int nr = 40, nc = static_cast<int>(g.X.size()) / nr;
    for (const bool holes : {false, true}) {
      qeltest::TGridData d;  // the cells as integers, the first and the last occupied
      auto dense = DenseWith(nc, nr, {});
      auto sparse = SparseWith({});
      for (size_t i = 0; i < g.X.size(); ++i) {
        // With holes, every third cell starting from the second is zero. Zeros are not written to
        // the sparse matrix, which takes its extent from occupied cells; an empty corner could
        // shrink it and change the number of cells averaged.
        const int v = holes && i % 3 == 1 ? 0 : static_cast<int>(g.X[i]);
        d.K.push_back(v);
        d.X.push_back(v);
        // The values fill the columns of 40 rows one after another: index 41 goes to column 2, row
        // 2.
        const int col = static_cast<int>(i) / nr + 1, row = static_cast<int>(i) % nr + 1;
        dense->SetVal(col, row, v);
        if (v != 0) sparse->SetVal(col, row, v);
      }
      const double n = static_cast<double>(d.X.size());
      for (const TIntMatrix* m : {dense.get(), sparse.get()}) {
        double mean = 0, var = 0;
        m->MeanVar(0, 0, 0, 0, mean, var);
        // The reference is computed from the values in d, which already contain the holes, and is
        // divided by n - 1 to match the sample variance. The accepted error depends on the data.
        EXPECT_LE(qeltest::RelativeError(var, qeltest::ExactSquaredDeviations(d) / (n - 1)),
                  qeltest::ShiftedSumsBound(d) + 0x1p-52)
            << (m == dense.get() ? "dense" : "sparse") << (holes ? " with holes" : "");
        EXPECT_LE(std::fabs(mean - qeltest::ExactMean(d, 0.0)), qeltest::MeanTolerance(d, 0.0));
      }
    }
  }
}

TEST(IntMatrixStats, FewCells) {
  TIntMatrix m;
  SetCells(m, 2, 2, {3, 5, 3, 3});
  struct Case {
    int lc, lr, hc, hr;
    double mean, var, skew, kurt, skewS, kurtS;
  };
  // Below three cells MeanVar reports a variance of 1.0, but the moments still use the real
  // deviations. For 3 and 5 the squared deviations sum to 2 and so do the fourth powers, which
  // gives 1 / 4 - 3 = -2.75. For 3, 5, 3, 3 the variance is 3 / 3 = 1 and the skewness 3 / 4 =
  // 0.75.
  for (const Case k : {
           Case{1, 1, 1, 1, 3, 1.0, 0, 0, 0, 0},      // one cell
           Case{1, 1, 1, 2, 4, 1.0, 0, -2.75, 0, 0},  // two cells: variance 1.0
           Case{1, 1, 2, 1, 3, 1.0, 0, 0, 0, 0},      // two equal cells: the raw sums, 0
           Case{1, 1, 2, 2, 3.5, 1.0, 0.75, -1.6875, 2.0, 4.0},
       }) {
    double mean = 0, var = 0, s = 0, kk = 0;
    m.MeanVar(k.lc, k.lr, k.hc, k.hr, mean, var);
    EXPECT_DOUBLE_EQ(mean, k.mean);
    EXPECT_DOUBLE_EQ(var, k.var);
    m.SkewKurt(k.lc, k.lr, k.hc, k.hr, s, kk);
    EXPECT_NEAR(s, k.skew, 1e-12);
    EXPECT_NEAR(kk, k.kurt, 1e-12);
    m.SkewKurtSample(k.lc, k.lr, k.hc, k.hr, s, kk);
    EXPECT_NEAR(s, k.skewS, 1e-12);
    EXPECT_NEAR(kk, k.kurtS, 1e-12);
  }
  // Three cells: the sample variance.
  double mean = 0, var = 0;
  SetCells(m, 3, 1, {1, 2, 6});
  m.MeanVar(0, 0, 0, 0, mean, var);
  // The mean is 3, and (4 + 1 + 9) / 2 is 7.
  EXPECT_DOUBLE_EQ(var, 7.0);

  // A sparse matrix without columns or rows has no cell to average.
  auto empty = SparseWith({});
  // The outputs start at 5 to show that zeros are really written.
  mean = var = 5;
  empty->MeanVar(0, 0, 0, 0, mean, var);
  EXPECT_EQ(std::pair(mean, var), std::pair(0.0, 0.0));
  double s = 5, kk = 5;
  empty->SkewKurt(0, 0, 0, 0, s, kk);
  EXPECT_EQ(std::pair(s, kk), std::pair(0.0, 0.0));
}

TEST(IntMatrixStats, GeometricAndHarmonicMeans) {
  TIntMatrix m;
  // The component name is set because the exception text quotes it.
  m.SetName("IM");
  SetCells(m, 2, 2, {2, 8, 0, -1});
  EXPECT_DOUBLE_EQ(m.GeometricMean(1, 1, 1, 2), 4.0);
  // This range is row 1 with the cells 2 and 0.
  EXPECT_DOUBLE_EQ(m.GeometricMean(1, 1, 2, 1), 0.0);  // a zero cell
  try {
    m.GeometricMean(0, 0, 0, 0);  // the zero comes first, the negative cell still raises
    // Reached when nothing was thrown, which would otherwise let the test pass unnoticed.
    ADD_FAILURE();
  } catch (const EQELMatrixError& e) {
    EXPECT_STREQ(e.what(), "Component \"IM\": negative argument passed to GeometricMean");
  }
  EXPECT_DOUBLE_EQ(m.HarmonicMean(1, 1, 1, 2), 2 / (0.5 + 0.125));
  // A zero cell makes the harmonic mean raise, where the geometric mean returned 0; a negative
  // cell raises in both.
  EXPECT_THROW(m.HarmonicMean(1, 1, 2, 1), EQELMatrixError);
  EXPECT_THROW(m.HarmonicMean(2, 2, 2, 2), EQELMatrixError);
}

TEST(IntMatrixStats, QuartilesAndPercentiles) {
  struct Case {
    std::vector<double> cells;
    double q1, q2, q3;
  };
  // The cells 4, 3, 2, 1 come unsorted on purpose. With n = 4 the first quartile lies at position
  // 0.25 * 5 = 1.25 of the sorted cells, giving 1.25. The median of the two extreme integers is
  // their exact half sum, -0.5.
  for (const Case& k :
       {Case{{1, 9}, 1, 5, 1}, Case{{1, 2, 3}, 1, 2, 2}, Case{{4, 3, 2, 1}, 1.25, 2.5, 3.75}, Case{{7}, 7, 7, 7},
        Case{{INT_MAX, INT_MIN}, INT_MIN, -0.5, INT_MIN}}) {  // differences beyond 32 bits
    TIntMatrix m;
    m.Resize(1, static_cast<int>(k.cells.size()));
    for (size_t i = 0; i < k.cells.size(); ++i) m.SetVal(1, static_cast<int>(i + 1), static_cast<int>(k.cells[i]));
    double q1 = 0, q2 = 0, q3 = 0;
    EXPECT_TRUE(m.Quartiles(0, 0, 0, 0, q1, q2, q3));
    EXPECT_DOUBLE_EQ(q1, k.q1);
    EXPECT_DOUBLE_EQ(q2, k.q2);
    EXPECT_DOUBLE_EQ(q3, k.q3);
  }

  TIntMatrix m;
  SetCells(m, 5, 1, {3, 5, 1, 4, 2});
  // Probabilities outside 0 to 100 are clamped: 150 acts as 100 and -5 as 0. The optional last
  // argument is a sample size; at 0, below 0, or at the cell count 5, all cells are used and the
  // result is fixed.
  for (auto [prob, want] : {std::pair{100.0, 5}, {0.0, 1}, {150.0, 5}, {-5.0, 1}, {50.0, 3}, {30.0, 3}, {20.0, 2}}) {
    EXPECT_EQ(m.Percentile(prob, 0, 0, 0, 0), want) << prob;
    EXPECT_EQ(m.Percentile(prob, 0, 0, 0, 0, 0), want) << prob;   // no sample
    EXPECT_EQ(m.Percentile(prob, 0, 0, 0, 0, -3), want) << prob;  // no sample either
    EXPECT_EQ(m.Percentile(prob, 0, 0, 0, 0, 5), want) << prob;   // not below n
  }
  for (int i = 0; i < 20; ++i) {
    // Which cells are drawn is random, so the check accepts any cell of the range. It would reject
    // a value interpolated between two of them.
    const double p = m.Percentile(50, 2, 1, 4, 1, 2);  // two draws among 5, 1, 4
    EXPECT_TRUE(p == 1 || p == 4 || p == 5) << p;
  }
  // The sort of the quartiles steps the progress counter once per pass.
  const double before = ProcStat.load();
  double q1 = 0, q2 = 0, q3 = 0;
  m.Quartiles(0, 0, 0, 0, q1, q2, q3);
  EXPECT_GT(ProcStat.load(), before);
  EXPECT_DOUBLE_EQ(q2, 3);
}

TEST(IntMatrixStats, MeanVec) {
  TIntMatrix m;
  SetCells(m, 2, 3, {1, 2, 4, INT_MAX, INT_MAX, 1});
  TVector v;
  // dimX gives one mean per column and dimY one per row. Row 3 holds 4 and 1, hence 2.5.
  m.MeanVec(dimX, &v);
  ASSERT_EQ(v.NrOfElem(), 2);
  EXPECT_DOUBLE_EQ(v.GetVal(1), 7.0 / 3);
  EXPECT_DOUBLE_EQ(v.GetVal(2), (2.0 * INT_MAX + 1) / 3);  // exact sums, no wrap
  m.MeanVec(dimY, &v);
  ASSERT_EQ(v.NrOfElem(), 3);
  EXPECT_DOUBLE_EQ(v.GetVal(1), (1.0 + INT_MAX) / 2);
  EXPECT_DOUBLE_EQ(v.GetVal(3), 2.5);
  EventRecorder rec;
  rec.Attach(v);
  // Other dimensions and a nil vector are ignored, so v keeps the three row means and fires no
  // event.
  m.MeanVec(dimL, &v);
  m.MeanVec(dimT, &v);
  m.MeanVec(dimX, nullptr);
  EXPECT_TRUE(rec.Log().empty());
  EXPECT_EQ(v.NrOfElem(), 3);
}

}  // namespace
}  // namespace qel
