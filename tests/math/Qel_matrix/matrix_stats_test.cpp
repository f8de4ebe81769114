/*
 * Checks the statistics of a matrix: sums, moments, quartiles, percentiles, searches, correlation,
 * histograms and edge vectors. Most expected values are worked out by hand; the moments of offset
 * data are held against exact results and the quartile sort against a pass counter. Most calls
 * take a range as two corners, low column and row, then high column and row, with four zeros for
 * the whole matrix, while Find takes both column bounds first. Cell lists fill the matrix down
 * column 1 first. Many tests preset the outputs to odd values, to tell a written result from an
 * untouched one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/math/Qel_math1/sort.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "tests/math/Qel_matrix/helpers.h"
#include "tests/support/event_recorder.h"
#include "tests/support/exact_moments.h"

namespace qel {
namespace {

using qeltest::EventRecorder;
using qeltest::Grid;
using qeltest::ModelSkewKurt;
using qeltest::SetCells;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Returns the message of an EQELMatrixError, or an empty text if f raised nothing. Other exception
// types pass through and fail the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EQELMatrixError& e) {
    return e.what();
  }
  return "";
}

TEST(MatrixStats, RangesAreCornerToCorner) {
  TMatrix m;
  Grid(m);
  EventRecorder rec;
  rec.Attach(m);
  // (LowCol, LowRow, HighCol, HighRow): columns 2..3, rows 1..2.
  EXPECT_EQ(m.Sum(2, 1, 3, 2), 21 + 22 + 31 + 32);
  // Four zeros take all nine cells: 36 + 66 + 96 by column.
  EXPECT_EQ(m.Sum(0, 0, 0, 0), 198);
  EXPECT_EQ(m.Sum(3, 2, 2, 1), 21 + 22 + 31 + 32);  // reversed pairs are exchanged
  EXPECT_EQ(m.Sum(-5, 3, 9, 3), 13 + 23 + 33);      // bounds clamped
  double lo = 0, hi = 0;
  m.MinMax(2, 1, 3, 2, lo, hi);
  EXPECT_EQ(lo, 21);
  EXPECT_EQ(hi, 32);
  double mean = 0, var = 0;
  // Row 3 holds 13, 23 and 33, so the squared deviations add up to 200, divided by 2.
  m.MeanVar(1, 3, 3, 3, mean, var);
  EXPECT_EQ(mean, 23);
  EXPECT_EQ(var, 100);
  // Reading statistics must not notify anyone.
  EXPECT_TRUE(rec.Log().empty());
}

// From three cells on, the sum of squares is divided by n - 1: for 2, 4, 6, 8 it is 9 + 1 + 1 + 9
// = 20, over 3. A single cell has no spread to measure and reports a variance of 1, not 0.
TEST(MatrixStats, MeanVar) {
  struct Case {
    int nc, nr;
    std::initializer_list<double> cells;
    double mean, var;
  };
  for (const Case& c :
       {Case{2, 1, {1, 3}, 2, 1.0}, Case{1, 3, {1, 2, 3}, 2, 1.0}, Case{2, 2, {2, 4, 6, 8}, 5, 20.0 / 3},
        Case{1, 1, {7}, 7, 1.0}, Case{3, 1, {5, 5, 5}, 5, 0.0}}) {
    TMatrix m;
    SetCells(m, c.nc, c.nr, c.cells);
    double mean = -1, var = -1;
    m.MeanVar(0, 0, 0, 0, mean, var);
    EXPECT_EQ(mean, c.mean) << c.nc << "x" << c.nr;
    EXPECT_DOUBLE_EQ(var, c.var) << c.nc << "x" << c.nr;
  }
}

// Offset data (map coordinates, time stamps, 1e12): variances of the whole matrix and of a range
// (shifted by the range's own first cell), and the correlation, against exact values within the
// accuracy the header states.
TEST(MatrixStats, MeanVarAndCorrelateOfOffsetDataMeetTheStatedAccuracy) {
  for (const auto& c : qeltest::kOffsetCases) {
    SCOPED_TRACE(c.Name);
    const qeltest::TGridData x = qeltest::MakeGridData(c), y = qeltest::Follower(x, c);
    const int nr = 40, nc = static_cast<int>(x.X.size()) / nr;
    TMatrix a, b;
    a.Resize(nc, nr);
    b.Resize(nc, nr);
    // Holds the positions of the partial range in the flat data, so that the exact reference is
    // computed from the same cells the matrix call sees.
    std::vector<size_t> range;  // columns 2.., rows 3..
    for (int col = 1; col <= nc; ++col)
      for (int row = 1; row <= nr; ++row) {
        // The flat data is laid out column by column, 40 rows each.
        const size_t i = static_cast<size_t>((col - 1) * nr + row - 1);
        a.SetVal(col, row, x.X[i]);
        b.SetVal(col, row, y.X[i]);
        if (col >= 2 && row >= 3) range.push_back(i);
      }
    // Runs the same check twice: on the whole matrix from (1, 1), then on the part from (2, 3),
    // where the first cell of the range differs from that of the matrix.
    for (const auto& [data, lc, lr] : {std::tuple(x, 1, 1), std::tuple(qeltest::Subset(x, range), 2, 3)}) {
      double mean = 0, var = 0;
      a.MeanVar(lc, lr, nc, nr, mean, var);
      const double n = static_cast<double>(data.X.size());
      // The reference also divides by n - 1. The added 0x1p-52 leaves room for one more rounding
      // step of a double.
      EXPECT_LE(qeltest::RelativeError(var, qeltest::ExactSquaredDeviations(data) / (n - 1)),
                qeltest::ShiftedSumsBound(data) + 0x1p-52)
          << "from " << lc << ", " << lr;
      EXPECT_LE(std::fabs(mean - qeltest::ExactMean(data, c.Offset)), qeltest::MeanTolerance(data, c.Offset));
    }
    EXPECT_LE(std::fabs(a.Correlate(&b) - qeltest::ExactCorrelation(x, y)), qeltest::CorrelationBound(x, y));
  }
}

// The geometric mean accepts 0 and then returns 0, but raises for a negative cell; the harmonic
// mean divides by the cells and raises for 0 too. For 1, 2, 4 it is 3 / (1 + 0.5 + 0.25) = 12 / 7.
TEST(MatrixStats, GeometricAndHarmonicMean) {
  TMatrix m;
  SetCells(m, 2, 1, {1, 4});
  EXPECT_DOUBLE_EQ(m.GeometricMean(0, 0, 0, 0), 2.0);
  SetCells(m, 1, 3, {1, 2, 4});
  EXPECT_DOUBLE_EQ(m.HarmonicMean(0, 0, 0, 0), 12.0 / 7);
  SetCells(m, 3, 1, {3, 0, 5});
  EXPECT_EQ(m.GeometricMean(0, 0, 0, 0), 0.0);
  // A zero does not end the scan: a later negative cell still raises.
  m.SetName("M");
  SetCells(m, 3, 1, {3, 0, -1});
  EXPECT_EQ(ErrorOf([&] { m.GeometricMean(0, 0, 0, 0); }),
            "Component \"M\": negative argument passed to GeometricMean");
  // The range leaves out the -1 in column 3, so only cells inside it can raise.
  EXPECT_EQ(m.GeometricMean(1, 1, 2, 1), 0.0);
  for (const double bad : {0.0, -2.0}) {
    SetCells(m, 3, 1, {3, bad, 1});
    EXPECT_EQ(ErrorOf([&] { m.HarmonicMean(0, 0, 0, 0); }),
              "Component \"M\": negative or zero argument passed to HarmonicMean");
  }
}

TEST(MatrixStats, GeometricMeanDividesByRowsThenColumns) {
  TMatrix m;
  SetCells(m, 2, 3, {1, 2, 3, 4, 5, 6});
  double s = 0;
  for (double x : {1, 2, 3, 4, 5, 6}) s += std::log(x);
  // The comparison has no tolerance, so the expected value adds the logarithms one by one; another
  // order of additions could round differently.
  EXPECT_EQ(m.GeometricMean(0, 0, 0, 0), std::exp(s / 3 / 2));
}

TEST(MatrixStats, SkewKurt) {
  TMatrix m;
  SetCells(m, 2, 3, {1, 2, 3, 4, 10, 2});
  double sk = 0, ku = 0, wantSk = 0, wantKu = 0;
  ModelSkewKurt({1, 2, 3, 4, 10, 2}, wantSk, wantKu);
  m.SkewKurt(0, 0, 0, 0, sk, ku);
  EXPECT_NEAR(sk, wantSk, 1e-14);
  EXPECT_NEAR(ku, wantKu, 1e-14);
  // With n = 6 the sample skewness is the plain one times 36 / 20 = 1.8. For the kurtosis the 3 is
  // added back first, then scaled by 252 / 60 = 4.2, and 75 / 12 = 6.25 is taken off.
  const double n = 6;
  m.SkewKurtSample(0, 0, 0, 0, sk, ku);
  EXPECT_NEAR(sk, wantSk * n * n / ((n - 1) * (n - 2)), 1e-13);
  EXPECT_NEAR(
      ku, (wantKu + 3) * n * n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) - 3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3)),
      1e-13);

  struct Case {
    int lc, lr, hc, hr;
    bool sample;
  };
  // One cell, a constant range, and fewer than four cells for the sample form: all zero.
  SetCells(m, 2, 3, {5, 5, 5, 1, 2, 3});
  for (const Case c :
       {Case{1, 1, 1, 1, false}, Case{1, 1, 1, 3, false}, Case{2, 1, 2, 3, true}, Case{1, 1, 1, 3, true}}) {
    // Starting at 7 shows that the zeros are written by the call.
    sk = ku = 7;
    if (c.sample)
      m.SkewKurtSample(c.lc, c.lr, c.hc, c.hr, sk, ku);
    else
      m.SkewKurt(c.lc, c.lr, c.hc, c.hr, sk, ku);
    EXPECT_EQ(sk, 0.0) << c.lc << c.lr << c.hc << c.hr << c.sample;
    EXPECT_EQ(ku, 0.0) << c.lc << c.lr << c.hc << c.hr << c.sample;
  }
}

TEST(MatrixStats, Quartiles) {
  struct Case {
    int nc, nr;
    std::initializer_list<double> cells;
    double q1, q2, q3;
  };
  // In the first case the sorted cells are 1, 2, 3, 4 and the positions are (4 + 1) * p, so 1.25,
  // 2.5 and 3.75; a fraction interpolates between two neighbours, as in 1 + 0.25 * (2 - 1).
  for (const Case& c : {Case{2, 2, {4, 2, 3, 1}, 1.25, 2.5, 3.75}, Case{1, 2, {9, 1}, 1, 5, 1},
                        Case{3, 1, {3, 1, 2}, 1, 2, 2}, Case{1, 1, {7}, 7, 7, 7}}) {
    TMatrix m;
    SetCells(m, c.nc, c.nr, c.cells);
    double q1 = 0, q2 = 0, q3 = 0;
    EXPECT_TRUE(m.Quartiles(0, 0, 0, 0, q1, q2, q3));
    EXPECT_DOUBLE_EQ(q1, c.q1) << c.nc << "x" << c.nr;
    EXPECT_DOUBLE_EQ(q2, c.q2) << c.nc << "x" << c.nr;
    EXPECT_DOUBLE_EQ(q3, c.q3) << c.nc << "x" << c.nr;
  }
}

TEST(MatrixStats, QuartilesSortTheRangeRowByRowAndStepProgressPerPass) {
  // The passes of the comb sort depend on the order of the copy, which holds the range row by
  // row; the progress counter shows them.
  TMatrix m;
  m.Resize(4, 5);
  m.FillSerial(1, 1);  // ascending column by column, not row by row
  std::vector<double> rowWise, colWise;
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 4; ++c) rowWise.push_back(m.GetVal(c, r));
  for (int c = 1; c <= 4; ++c)
    for (int r = 1; r <= 5; ++r) colWise.push_back(m.GetVal(c, r));
  // ProcStat is a running total shared by the whole process, so only differences are meaningful.
  double before = ProcStat.load();
  SortArray(std::span<double>(rowWise), true);
  const double rowPasses = ProcStat.load() - before;
  before = ProcStat.load();
  SortArray(std::span<double>(colWise), true);
  const double colPasses = ProcStat.load() - before;
  // If both orders took the same number of passes, the check below could not show which one was
  // used.
  ASSERT_NE(rowPasses, colPasses);  // the fixture tells the two orders apart

  before = ProcStat.load();
  double q1 = 0, q2 = 0, q3 = 0;
  m.Quartiles(0, 0, 0, 0, q1, q2, q3);
  EXPECT_EQ(ProcStat.load() - before, rowPasses);
  // SortArray worked in place, so rowWise is sorted by now and indices 9 and 10 hold the two
  // middle values of the 20.
  EXPECT_EQ(q2, rowWise[9] + (rowWise[10] - rowWise[9]) * 0.5);  // position 21 * 0.5 = 10.5
}

// The result is one of the cells, not a value between them: from 29 to 30 percent it steps from 2
// to 3. Percentages outside 0 to 100 act like the nearer end, and NaN gives the smallest cell.
TEST(MatrixStats, PercentileSelectsWithoutInterpolation) {
  TMatrix m;
  SetCells(m, 1, 5, {5, 3, 1, 4, 2});
  struct Case {
    double prob, want;
  };
  for (const Case c :
       {Case{100, 5}, Case{0, 1}, Case{150, 5}, Case{-5, 1}, Case{50, 3}, Case{30, 3}, Case{29, 2}, Case{kNaN, 1}}) {
    EXPECT_EQ(m.Percentile(c.prob, 0, 0, 0, 0), c.want) << c.prob;
    // Sample sizes of 0, below 0 or not below the cell count take the exact path.
    for (int size : {0, -3, 5, 9}) EXPECT_EQ(m.Percentile(c.prob, 0, 0, 0, 0, size), c.want) << c.prob << " " << size;
  }
  // Corner-to-corner range: column 2, rows 1..3 of a grid.
  Grid(m);
  EXPECT_EQ(m.Percentile(100, 2, 1, 2, 3), 23);
}

// Six of the nine cells in the range are drawn at random, so the exact result cannot be foretold.
// Each value encodes its cell, 304 being column 3, row 4, and the test checks that it came from
// inside the range.
TEST(MatrixStats, SampledPercentile) {
  TMatrix m;
  m.Resize(20, 10);
  for (int c = 1; c <= 20; ++c)
    for (int r = 1; r <= 10; ++r) m.SetVal(c, r, c * 100 + r);
  for (double prob : {0.0, 37.0, 100.0}) {
    const double v = m.Percentile(prob, 3, 2, 5, 4, 6);
    // A value of the range.
    const int c = static_cast<int>(v) / 100, r = static_cast<int>(v) % 100;
    EXPECT_TRUE(c >= 3 && c <= 5 && r >= 2 && r <= 4) << v;
  }
  // The requested rank among drawn zeros: 0.0 at once.
  m.Fill(0.0);
  // One cell of 200 is negative, so a rank at 60 percent of the drawn values falls among the
  // zeros.
  m.SetVal(1, 1, -4);
  EXPECT_EQ(m.Percentile(60, 0, 0, 0, 0, 50), 0.0);
}

TEST(MatrixStats, TraceAndFind) {
  TMatrix m;
  Grid(m);
  EXPECT_EQ(m.Trace(), 11 + 22 + 33);
  // A matrix that is not square has a trace of 0.
  m.Resize(3, 2);
  EXPECT_EQ(m.Trace(), 0.0);

  // Find returns the cell closest to the value. For 7.5 in row 1 the distances are 2.5, 1.5 and
  // 5.5, so column 2 wins; for 8 both 9 and 7 are 1 away and the earlier column is taken.
  SetCells(m, 3, 2, {5, 1, 9, 1, 2, 7});
  struct Case {
    int lc, hc, lr, hr;
    double value;
    int col, row;
  };
  // Dimension by dimension: (LowCol, HighCol, LowRow, HighRow). Ties go to the first cell in
  // column order.
  for (const Case c : {Case{0, 0, 0, 0, 1.2, 1, 2}, Case{2, 3, 0, 0, 1.2, 2, 2}, Case{0, 0, 1, 1, 7.5, 2, 1},
                       Case{3, 3, 2, 2, -100, 3, 2}, Case{0, 0, 0, 0, 8, 2, 1}}) {
    int col = -1, row = -1;
    m.Find(c.lc, c.hc, c.lr, c.hr, c.value, col, row);
    EXPECT_EQ(col, c.col) << c.value;
    EXPECT_EQ(row, c.row) << c.value;
  }
  // A distance to NaN is NaN and is not smaller than anything, so no cell is chosen and (0, 0)
  // reports that.
  m.Fill(kNaN);
  int col = -1, row = -1;
  m.Find(0, 0, 0, 0, 1, col, row);
  EXPECT_EQ(col, 0);
  EXPECT_EQ(row, 0);
}

// Returns the row with the closest value, for rising and falling columns. Halfway between two rows
// the later one wins: 4 lies between 3 and 5 and gives row 3 in both columns. Values beyond the
// ends give the first or last row.
TEST(MatrixStats, FindInSortedColumn) {
  TMatrix m;
  SetCells(m, 2, 4, {1, 3, 5, 7, 7, 5, 3, 1});
  struct Case {
    int col;
    bool asc;
    double value;
    int row;
  };
  for (const Case c : {Case{1, true, 5, 3}, Case{1, true, 4, 3}, Case{1, true, 100, 4}, Case{1, true, -3, 1},
                       Case{1, true, 1, 1}, Case{1, true, 2.9, 2}, Case{2, false, 5, 2}, Case{2, false, 4, 3},
                       Case{2, false, -9, 4}, Case{2, false, 9, 1}}) {
    EXPECT_EQ(m.FindInSortedColumn(c.col, c.asc, c.value), c.row) << c.col << " " << c.value;
  }
  // A column outside reads as zeros: some row, never a read outside the cells.
  for (int col : {0, 3, -7}) {
    const int row = m.FindInSortedColumn(col, true, 2);
    EXPECT_TRUE(row >= 1 && row <= 4) << col;
  }
  m.Resize(1, 1);
  EXPECT_EQ(m.FindInSortedColumn(1, true, 42), 1);
}

TEST(MatrixStats, Correlate) {
  TMatrix a, b;
  a.SetName("A");
  SetCells(a, 2, 2, {1, 2, 3, 5});
  EXPECT_DOUBLE_EQ(a.Correlate(&a), 1.0);
  SetCells(b, 2, 2, {-2, -4, -6, -10});
  EXPECT_DOUBLE_EQ(a.Correlate(&b), -1.0);
  b.Fill(2.0);
  // A constant matrix has no spread to divide by, so the result is 0, even against itself.
  EXPECT_EQ(a.Correlate(&b), 0.0);
  EXPECT_EQ(b.Correlate(&b), 0.0);
  SetCells(b, 2, 1, {1, 2});  // fewer than three cells
  EXPECT_EQ(b.Correlate(&b), 0.0);
  EXPECT_EQ(a.Correlate(nullptr), 0.0);
  // b now has two cells and a has four. A difference in size raises, while a missing partner
  // merely gives 0.
  EXPECT_EQ(ErrorOf([&] { a.Correlate(&b); }), "Component \"A\": matrices do not match");
}

TEST(MatrixStats, DichotomizeAndMeanVec) {
  TMatrix m;
  SetCells(m, 3, 2, {1, 5, 3, 4, 6, 2});
  // The array starts with one cell and must take the shape of the matrix. 5, 4 and 6 lie above
  // 3.5, which makes the count 3.
  TBool2DArray d = {{1}};
  EXPECT_EQ(m.Dichotomize(3.5, d), 3);
  EXPECT_EQ(d, (TBool2DArray{{0, 1}, {0, 1}, {1, 0}}));

  TVector v;
  EventRecorder rec;
  rec.Attach(m);
  // dimX gives one mean per column and dimY one per row; Dest is resized to match, from 3 to 2
  // elements here.
  m.MeanVec(dimX, &v);
  EXPECT_EQ(v.NrOfElem(), 3);
  EXPECT_EQ(v.GetVal(1), 3);
  EXPECT_EQ(v.GetVal(2), 3.5);
  EXPECT_EQ(v.GetVal(3), 4);
  m.MeanVec(dimY, &v);
  EXPECT_EQ(v.NrOfElem(), 2);
  EXPECT_EQ(v.GetVal(1), 10.0 / 3);
  EXPECT_EQ(v.GetVal(2), 11.0 / 3);
  // Dest keeps its earlier size.
  m.MeanVec(dimL, &v);  // other dimensions do nothing
  EXPECT_EQ(v.NrOfElem(), 2);
  m.MeanVec(dimX, nullptr);
  EXPECT_TRUE(rec.Log().empty());
}

TEST(MatrixStats, Histogram) {
  TMatrix m;
  SetCells(m, 2, 3, {10.5, 11, -0.1, 0, 9.99, 10});
  TIntArray h;
  int under = -1, over = -1, maxCnt = -1;
  // 0 to 10 by 1 gives 11 bins, because the last one starts at 10 and reaches up to 11. So 10.5 is
  // counted in it, 11 is overflow and -0.1 underflow.
  ASSERT_TRUE(m.Histogram(0, 0, 0, 0, 0, 10, 1, h, under, over, maxCnt));
  ASSERT_EQ(h.size(), 11u);
  EXPECT_EQ(h[10], 2);  // 10.5 and 10
  EXPECT_EQ(h[9], 1);
  EXPECT_EQ(h[0], 1);
  EXPECT_EQ(under, 1);
  EXPECT_EQ(over, 1);
  EXPECT_EQ(maxCnt, 2);
  // Corner to corner: column 2, rows 2..3.
  ASSERT_TRUE(m.Histogram(2, 2, 2, 3, 0, 10, 1, h, under, over, maxCnt));
  EXPECT_EQ(h[9] + h[10], 2);
  EXPECT_EQ(under + over, 0);
}

// A refused call must leave the bins, the counters and the size of a destination vector alone.
// Refused are widths that are zero, negative or NaN, bounds that are NaN or infinite, and 0 to
// 1000 by 1, which would need 1001 bins.
TEST(MatrixStats, HistogramRefusalsTouchNothing) {
  TMatrix m;
  SetCells(m, 1, 2, {1, 2});
  struct Case {
    double first, last, width;
  };
  for (const Case c : {Case{0, 1000, 1}, Case{0, 10, 0}, Case{0, 10, -1}, Case{0, 10, kNaN}, Case{kNaN, 10, 1},
                       Case{0, INFINITY, 1}}) {
    TIntArray h = {7, 7};
    int under = -1, over = -2, maxCnt = -3;
    EXPECT_FALSE(m.Histogram(0, 0, 0, 0, c.first, c.last, c.width, h, under, over, maxCnt)) << c.last << " " << c.width;
    EXPECT_EQ(h, (TIntArray{7, 7}));
    EXPECT_EQ(under, -1);
    EXPECT_EQ(over, -2);
    EXPECT_EQ(maxCnt, -3);
    TIntVector v;
    v.SetIntVecSize(4);
    v.Fill(9);
    EXPECT_FALSE(m.Histogram(0, 0, 0, 0, c.first, c.last, c.width, &v, under, over, maxCnt));
    EXPECT_EQ(v.NrOfElem(), 4);
    EXPECT_EQ(v.GetVal(4), 9);
  }
  TIntArray h;
  int under = 0, over = 0, maxCnt = 0;
  // 500 bins are accepted.
  EXPECT_TRUE(m.Histogram(0, 0, 0, 0, 0, 499, 1, h, under, over, maxCnt));
  EXPECT_EQ(h.size(), 500u);
}

TEST(MatrixStats, HistogramCountsTheIndexPastTheLastBinAsOverflow) {
  // 0..1 by 0.4: Round(2.5) + 1 = 3 bins, covering 0 to 1.2; values up to 1.4 (LastBin +
  // BinWidth) pass the overflow test but lie beyond the last bin.
  TMatrix m;
  // 0.1, 0.5 and 1.1 fill one bin each; 1.3 / 0.4 is 3.25, so its index 3 lies past the bins 0 to
  // 2.
  SetCells(m, 1, 5, {0.1, 0.5, 1.1, 1.3, kNaN});
  TIntArray h;
  int under = 0, over = 0, maxCnt = 0;
  ASSERT_TRUE(m.Histogram(0, 0, 0, 0, 0, 1, 0.4, h, under, over, maxCnt));
  EXPECT_EQ(h, (TIntArray{1, 1, 1}));
  EXPECT_EQ(over, 1);  // 1.3; the NaN is counted nowhere
  EXPECT_EQ(under, 0);
  EXPECT_EQ(maxCnt, 1);
}

TEST(MatrixStats, HistogramIntoAVector) {
  TMatrix m;
  SetCells(m, 1, 4, {0.5, 1.5, 1.7, 5});
  TIntVector v;
  int under = 0, over = 0, maxCnt = 0;
  // Bin i is stored in element i + 1, since vectors count from 1: 1.5 and 1.7 meet in element 2.
  ASSERT_TRUE(m.Histogram(0, 0, 0, 0, 0, 2, 1, &v, under, over, maxCnt));
  ASSERT_EQ(v.NrOfElem(), 3);
  EXPECT_EQ(v.GetVal(1), 1);
  EXPECT_EQ(v.GetVal(2), 2);
  EXPECT_EQ(v.GetVal(3), 0);
  EXPECT_EQ(over, 1);
  EXPECT_EQ(maxCnt, 2);
}

// orHoriz gives one result per column and orVert one per row. The index list picks the lines that
// are combined, and an empty list takes them all.
TEST(MatrixStats, EdgeVector) {
  TMatrix m;
  SetCells(m, 2, 4, {1, 2, 3, 6, 10, 20, 30, 40});
  TVector v;
  m.EdgeVector(orHoriz, eopMean, &v);
  ASSERT_EQ(v.NrOfElem(), 2);
  EXPECT_EQ(v.GetVal(1), 3);
  EXPECT_EQ(v.GetVal(2), 25);
  // Row 9 does not exist: it is skipped and -2 reports it, but the result is still formed from row
  // 1.
  EXPECT_EQ(m.EdgeVector(orHoriz, eopMean, TIntArray{1, 9}, &v), -2);
  EXPECT_EQ(v.GetVal(1), 1);
  EXPECT_EQ(v.GetVal(2), 10);

  struct Case {
    TEdgeOp op;
    TIntArray ix;
    std::vector<double> want;
    int result;
  };
  // With orVert the list names columns, so {0, 2} drops 0 and leaves column 2 alone. The deviation
  // of only two values is given as 0, even for 1 and 10.
  for (const Case& c : {Case{eopSum, {}, {11, 22, 33, 46}, 0}, Case{eopMax, {}, {10, 20, 30, 40}, 0},
                        Case{eopMin, {2}, {10, 20, 30, 40}, 0}, Case{eopMean, {0, 2}, {10, 20, 30, 40}, -2},
                        Case{eopStdDev, {}, {0, 0, 0, 0}, 0}}) {
    EXPECT_EQ(m.EdgeVector(orVert, c.op, c.ix, &v), c.result) << int(c.op);
    ASSERT_EQ(v.NrOfElem(), 4);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(v.GetVal(i), c.want[static_cast<size_t>(i - 1)]) << int(c.op) << " " << i;
  }
  // Three values or more: the sample deviation (a number listed twice counts twice).
  m.EdgeVector(orVert, eopStdDev, TIntArray{1, 2, 2}, &v);
  // The mean of 1, 10, 10 is 7, so the squares are 36 + 9 + 9 = 54, over 2.
  EXPECT_NEAR(v.GetVal(1), std::sqrt(27.0), 1e-12);  // 1, 10, 10
  m.EdgeVector(orHoriz, eopStdDev, &v);
  // Sum of squares less the squared sum over n, for 1, 2, 3, 6: (50 - 36) / 3.
  EXPECT_NEAR(v.GetVal(1), std::sqrt((1 + 4 + 9 + 36 - 144.0 / 4) / 3), 1e-12);
  EXPECT_EQ(m.EdgeVector(orVert, eopSum, TIntArray{}, nullptr), -1);
}

// Whoever listens to Dest hears of the resize and of each stored element, so a handler can run
// while Dest is still partly filled.
TEST(MatrixStats, EdgeVectorFillsDestThroughItsSetter) {
  TMatrix m;
  SetCells(m, 2, 3, {1, 2, 3, 4, 5, 6});
  TVector v;
  int changes = 0;
  v.OnChange = [&](TObject*) { ++changes; };
  m.EdgeVector(orVert, eopSum, &v);
  EXPECT_EQ(v.NrOfElem(), 3);
  EXPECT_EQ(changes, 1 + 3);  // the resize, then one per element
}

}  // namespace
}  // namespace qel
