/*
 * Checks the transformations TMatrix applies to its own cells: standardizing, centring, scaling by
 * median and percentile, transposing, mirroring, exchanging and filling. Several row variants run
 * on a transposed matrix, so one set of expected numbers serves both directions. Expected cells
 * are listed or computed column by column, the order CellsOf returns. Random fills are checked by
 * setting the same seed again and repeating the draws. Where a log is compared, a transformation
 * fires one matrix change, with a resize added for Transpose and nothing at all for FillSerial.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "qel/math/Qel_math1/moments.h"
#include "qel/math/Qel_math1/random.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "qel/platform/rtl/random.h"
#include "tests/math/Qel_matrix/helpers.h"
#include "tests/support/event_recorder.h"
#include "tests/support/exact_moments.h"

namespace qel {
namespace {

using qeltest::CellsOf;
using qeltest::EventRecorder;
using qeltest::Log;
using qeltest::SetCells;
using qeltest::ValuesOf;

// A matrix with a few distinct columns: steady, constant, two cells wide and scattered.
void Sample(TMatrix& m) { SetCells(m, 3, 4, {1, 2, 3, 6, 5, 5, 5, 5, -4, 0, 9, 2.5}); }

// What StandardizeColumns does, column by column on the cells as the test has them.
void ModelStandardize(std::vector<double>& cells, int nc, int nr, std::vector<double>& means,
                      std::vector<double>& sds) {
  // Works on the cells in place and appends one mean and one deviation per column, so the caller
  // passes both vectors in empty.
  for (int c = 0; c < nc; ++c) {
    TShiftedSums t(cells[c * nr]);
    for (int r = 0; r < nr; ++r) t.Add(cells[c * nr + r]);
    const double m = t.Mean(nr);
    // Below three rows the variance stays 1, so the column is only centred. From three rows up it
    // is the sample variance with divisor nr - 1, and a result below 0 is raised to 0 before the
    // square root.
    double v = 1.0;
    if (nr >= 3) v = std::max(0.0, t.SquaredDeviations(nr) / (nr - 1));
    // A constant column has variance 0 and is skipped, which avoids a division by 0 and leaves its
    // cells uncentred. Its mean is still recorded.
    if (v > 0)
      for (int r = 0; r < nr; ++r) cells[c * nr + r] = (cells[c * nr + r] - m) / std::sqrt(v);
    means.push_back(m);
    sds.push_back(std::sqrt(v));
  }
}

// Cell (c, r) lies at c * nr + r. The result has nr columns of nc cells, so the same cell goes to
// r * nc + c. With nc = 3 and nr = 4, c = 2 and r = 1 move from index 9 to index 5.
std::vector<double> Transposed(const std::vector<double>& cells, int nc, int nr) {
  std::vector<double> t(cells.size());
  for (int c = 0; c < nc; ++c)
    for (int r = 0; r < nr; ++r) t[r * nc + c] = cells[c * nr + r];
  return t;
}

TEST(MatrixTransform, StandardizeColumnsAndRows) {
  for (const bool rows : {false, true}) {
    TMatrix m;
    Sample(m);
    if (rows) m.Transpose();
    std::vector<double> want = CellsOf(m), means, sds;
    // The transposed sample has 4 columns and 3 rows. Turning its cells over lets the column model
    // work on the rows, and the second call turns the result back. The comparisons below are
    // exact, so the model has to round just as the matrix does.
    if (rows) want = Transposed(want, 4, 3);
    ModelStandardize(want, 3, 4, means, sds);
    if (rows) want = Transposed(want, 3, 4);

    TVector mv, sv;
    Log log;
    mv.OnChange = [&](TObject*) { log.push_back("mean"); };
    sv.OnChange = [&](TObject*) { log.push_back("sd"); };
    m.OnChange = [&](TObject*) { log.push_back("matrix"); };
    if (rows)
      m.StandardizeRows(&mv, &sv);
    else
      m.StandardizeColumns(&mv, &sv);
    EXPECT_EQ(CellsOf(m), want) << rows;
    EXPECT_EQ(ValuesOf(mv), means) << rows;
    EXPECT_EQ(ValuesOf(sv), sds) << rows;
    // The constant line keeps its cells and gets deviation 0.
    EXPECT_EQ(sds[1], 0.0);
    // Both vectors sized, then one element of each per line, then the matrix once.
    EXPECT_EQ(log, (Log{"mean", "sd", "mean", "sd", "mean", "sd", "mean", "sd", "matrix"})) << rows;
  }
}

// Offset data (map coordinates, time stamps, 1e12): every column's and every row's deviation
// against its exact value, within the accuracy MeanVar states.
TEST(MatrixTransform, StandardizeOffsetDataMeetsTheStatedAccuracy) {
  for (const auto& c : qeltest::kOffsetCases) {
    SCOPED_TRACE(c.Name);
    const qeltest::TGridData g = qeltest::MakeGridData(c);
    // X holds the grid column by column, 40 cells each, so the column count follows from its size.
    const int nr = 40, nc = static_cast<int>(g.X.size()) / nr;
    for (const bool rows : {false, true}) {
      TMatrix m;
      m.Resize(nc, nr);
      for (int col = 1; col <= nc; ++col)
        for (int row = 1; row <= nr; ++row) m.SetVal(col, row, g.X[static_cast<size_t>((col - 1) * nr + row - 1)]);
      TVector means, sds;
      if (rows)
        m.StandardizeRows(&means, &sds);
      else
        m.StandardizeColumns(&means, &sds);
      for (int line = 1; line <= sds.NrOfElem(); ++line) {
        std::vector<size_t> at;
        // Collects where this line's cells lie in X. A row takes every 40th element from line - 1
        // on; a column takes 40 neighbours starting at (line - 1) * 40.
        for (int k = 0; k < (rows ? nc : nr); ++k)
          at.push_back(static_cast<size_t>(rows ? k * nr + line - 1 : (line - 1) * nr + k));
        const qeltest::TGridData d = qeltest::Subset(g, at);
        const long double exact =
            std::sqrt(qeltest::ExactSquaredDeviations(d) / static_cast<long double>(at.size() - 1));
        // A square root halves a small relative error, so half the bound for the squared
        // deviations applies to the deviation. The added 2^-52 leaves room for rounding.
        EXPECT_LE(qeltest::RelativeError(sds.GetVal(line), exact), qeltest::ShiftedSumsBound(d) / 2 + 0x1p-52)
            << (rows ? "row " : "column ") << line;
        EXPECT_LE(std::fabs(means.GetVal(line) - qeltest::ExactMean(d, c.Offset)), qeltest::MeanTolerance(d, c.Offset));
      }
    }
  }
}

TEST(MatrixTransform, StandardizeOnlyCentresLinesOfTwoCells) {
  TMatrix m;
  // The column 1, 5 has mean 3 and becomes -2, 2. The constant pair 2, 2 becomes 0, 0, whereas a
  // constant line of three or more cells keeps its values.
  SetCells(m, 2, 2, {1, 5, 2, 2});
  m.StandardizeColumns(nullptr, nullptr);
  EXPECT_EQ(CellsOf(m), (std::vector<double>{-2, 2, 0, 0}));
}

TEST(MatrixTransform, MeanCenter) {
  TMatrix m;
  SetCells(m, 2, 3, {1, 2, 6, 10, 20, 30});
  TVector v;
  EventRecorder rec;
  rec.Attach(m);
  m.MeanCenterColumns(&v);
  EXPECT_EQ(CellsOf(m), (std::vector<double>{-2, -1, 3, -10, 0, 10}));
  EXPECT_EQ(ValuesOf(v), (std::vector<double>{3, 20}));
  // This works on the centred cells. The rows are now (-2, -10), (-1, 0) and (3, 10), with means
  // -6, -0.5 and 6.5, and the vector grows from two elements to three.
  m.MeanCenterRows(&v);
  EXPECT_EQ(CellsOf(m), (std::vector<double>{4, -0.5, -3.5, -4, 0.5, 3.5}));
  EXPECT_EQ(ValuesOf(v), (std::vector<double>{-6, -0.5, 6.5}));
  // The row means are 0 by now and no vector takes them, yet the change still fires.
  m.MeanCenterRows(nullptr);
  EXPECT_EQ(rec.Log(), (Log{"change", "change", "change"}));
}

TEST(MatrixTransform, QNormalize) {
  for (const bool rows : {false, true}) {
    TMatrix m;
    // Column 1: median 3, 25th percentile (rank Round(1.25) = 1) 2, so d = 1. Column 2 is
    // constant (d = 0, left alone).
    SetCells(m, 2, 5, {5, 1, 3, 2, 4, 7, 7, 7, 7, 7});
    if (rows) m.Transpose();
    TVector med, diff;
    if (rows)
      m.QNormalizeRows(25, &med, &diff);
    else
      m.QNormalizeColumns(25, &med, &diff);
    if (rows) m.Transpose();
    // A cell becomes (x - median) / d and stays in its place: 5 gives (5 - 3) / 1 = 2, and 1 gives
    // -2.
    EXPECT_EQ(CellsOf(m), (std::vector<double>{2, -2, 0, -1, 1, 7, 7, 7, 7, 7})) << rows;
    EXPECT_EQ(ValuesOf(med), (std::vector<double>{3, 7})) << rows;
    EXPECT_EQ(ValuesOf(diff), (std::vector<double>{1, 0})) << rows;
  }
}

TEST(MatrixTransform, TransposeSwapsTheCountsAndFiresChangeThenResize) {
  struct Case {
    int nc, nr;
  };
  for (const Case c : {Case{1, 1}, Case{1, 5}, Case{4, 1}, Case{3, 2}, Case{70, 45}}) {
    TMatrix m;
    m.Resize(c.nc, c.nr);
    // Serial numbers make the cells distinct, so one that lands in the wrong place shows.
    m.FillSerial(1, 1);
    const std::vector<double> before = CellsOf(m);
    EventRecorder rec;
    rec.Attach(m);
    EXPECT_TRUE(m.Transpose());
    EXPECT_EQ(m.NrOfColumns(), c.nr);
    EXPECT_EQ(m.NrOfRows(), c.nc);
    EXPECT_EQ(CellsOf(m), Transposed(before, c.nc, c.nr)) << c.nc << "x" << c.nr;
    EXPECT_EQ(rec.Log(), (Log{"change", "resize"}));
  }
}

TEST(MatrixTransform, MirrorsAndExchanges) {
  TMatrix m;
  SetCells(m, 3, 2, {1, 2, 3, 4, 5, 6});
  EventRecorder rec;
  rec.Attach(m);
  // Each step starts from the result of the one before; the two mirrors and two exchanges together
  // restore the order 1 to 6.
  m.MirrorColumns();
  EXPECT_EQ(CellsOf(m), (std::vector<double>{5, 6, 3, 4, 1, 2}));
  m.MirrorRows();
  EXPECT_EQ(CellsOf(m), (std::vector<double>{6, 5, 4, 3, 2, 1}));
  m.ExchangeColumns(1, 3);
  EXPECT_EQ(CellsOf(m), (std::vector<double>{2, 1, 4, 3, 6, 5}));
  m.ExchangeRows(2, 1);
  EXPECT_EQ(CellsOf(m), (std::vector<double>{1, 2, 3, 4, 5, 6}));
  // Exchanging a row with itself moves nothing but still fires, which is the fifth change in the
  // log.
  m.ExchangeRows(2, 2);
  EXPECT_EQ(rec.Log(), (Log{"change", "change", "change", "change", "change"}));

  // Indices outside the matrix change nothing and fire nothing.
  rec.Clear();
  struct Case {
    int a, b;
  };
  for (const Case c : {Case{0, 1}, Case{1, 4}, Case{-1, 2}, Case{3, 3000}}) m.ExchangeColumns(c.a, c.b);
  for (const Case c : {Case{0, 1}, Case{1, 3}, Case{-7, 2}, Case{2, 2147483647}}) m.ExchangeRows(c.a, c.b);
  EXPECT_EQ(CellsOf(m), (std::vector<double>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(rec.Log().empty());

  // A single column (row) is its own mirror, and OnChange still fires.
  m.Resize(1, 2);
  rec.Clear();
  m.MirrorColumns();
  EXPECT_EQ(CellsOf(m), (std::vector<double>{1, 2}));
  EXPECT_EQ(rec.Log(), (Log{"change"}));
}

TEST(MatrixTransform, FillsOfARangeTakeTheirBoundsDimensionByDimension) {
  TMatrix m;
  m.Resize(3, 3);
  EventRecorder rec;
  rec.Attach(m);
  // (LowCol, HighCol, LowRow, HighRow): columns 2..3, row 1.
  m.Fill(2, 3, 1, 1, 7);
  EXPECT_EQ(CellsOf(m), (std::vector<double>{0, 0, 0, 7, 0, 0, 7, 0, 0}));
  // The pair 0, 0 selects all columns, and the reversed rows 3, 2 are put in order.
  m.Fill(0, 0, 3, 2, 1);  // rows 2..3 of every column
  EXPECT_EQ(CellsOf(m), (std::vector<double>{0, 1, 1, 7, 1, 1, 7, 1, 1}));
  m.FillDiag(9);
  EXPECT_EQ(CellsOf(m), (std::vector<double>{9, 1, 1, 7, 9, 1, 7, 1, 9}));
  m.Fill(-1);
  EXPECT_EQ(CellsOf(m), std::vector<double>(9, -1));
  EXPECT_EQ(rec.Log(), (Log{"change", "change", "change", "change"}));

  rec.Clear();
  m.Resize(2, 2);
  rec.Clear();
  m.FillSerial(1, 1);
  EXPECT_EQ(CellsOf(m), (std::vector<double>{1, 2, 3, 4}));
  // The arguments are the first value and the step, and the numbers run down the columns.
  m.FillSerial(0.5, -0.25);
  EXPECT_EQ(CellsOf(m), (std::vector<double>{0.5, 0.25, 0, -0.25}));
  EXPECT_TRUE(rec.Log().empty());
  m.Resize(3, 2);
  // The diagonal ends at the smaller count: with 3 columns and 2 rows, two cells get the 5 and the
  // others stay.
  m.FillDiag(5);
  EXPECT_EQ(CellsOf(m), (std::vector<double>{5, 0.25, 0, 5, 0, 0}));
}

TEST(MatrixTransform, RandomFillsDrawColumnByColumn) {
  TMatrix m;
  m.Resize(4, 3);
  m.Fill(-9);
  // Setting the same seed twice gives the loop below the sequence the fill used. The loop order
  // matters: rows run inside columns, so the first draw belongs to column 2, row 2, which is index
  // 4. Other cells keep their -9.
  SetRandSeed(12345);
  m.FillRandomUniform(2, 3, 2, 3, 10, 20);  // columns 2..3, rows 2..3
  SetRandSeed(12345);
  std::vector<double> want = CellsOf(m);
  for (int c = 2; c <= 3; ++c)
    for (int r = 2; r <= 3; ++r) want[static_cast<size_t>((c - 1) * 3 + r - 1)] = 10 + 10 * Random();
  EXPECT_EQ(CellsOf(m), want);

  SetRandSeed(777);
  m.FillRandomUniform(-1, 1);
  for (double x : CellsOf(m)) EXPECT_TRUE(x >= -1 && x < 1) << x;
  SetRandSeed(777);
  // A draw becomes low + (high - low) * Random(), here with low -1 and width 2, and the first one
  // goes to column 1, row 1.
  EXPECT_EQ(m.GetVal(1, 1), -1 + 2 * Random());

  EventRecorder rec;
  rec.Attach(m);
  // A deviation of 0 makes the random fill predictable, since each draw is then the mean itself.
  m.FillRandomGauss(5, 0);
  EXPECT_EQ(CellsOf(m), std::vector<double>(12, 5));
  // The range is column 1 with all rows, so its last cell is 100 while column 2 keeps its 5.
  m.FillRandomGauss(1, 1, 0, 0, 100, 0);
  EXPECT_EQ(m.GetVal(1, 3), 100);
  EXPECT_EQ(m.GetVal(2, 1), 5);
  EXPECT_EQ(rec.Log(), (Log{"change", "change"}));
}

}  // namespace
}  // namespace qel
