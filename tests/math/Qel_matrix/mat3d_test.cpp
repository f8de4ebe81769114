/*
 * Exercises TMat3D through its own calls: sizing, cell access, copies to and from TMatrix, fills,
 * searches, statistics and progress reports. The fixture gives each test a new one-cell cube and
 * an event recorder, which is attached only after the setup whose events should not count.
 * CubeCells flattens a cube in one fixed order, so whole contents compare against a single vector,
 * while Number writes the coordinates into the values, so a misplaced cell shows where it came
 * from. The random seed and the math progress variables are global, so tests using them set the
 * state they need.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/base/Qel_univconst/constants.h"
#include "qel/math/Qel_matrix.h"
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

// Cells x outer, y, z inner.
std::vector<double> CubeCells(const TMat3D& m) {
  // Cell (x, y, z) lands at index ((x - 1) * rows + y - 1) * layers + z - 1. In a 2 x 2 x 2 cube
  // index 7 is therefore cell (2, 2, 2). The expected vectors below rely on this order.
  std::vector<double> v;
  for (int x = 1; x <= m.NrOfColumns(); ++x)
    for (int y = 1; y <= m.NrOfRows(); ++y)
      for (int z = 1; z <= m.NrOfLayers(); ++z) v.push_back(m.GetVal(x, y, z));
  return v;
}

// A cube whose cell (x, y, z) holds 100x + 10y + z.
void Number(TMat3D& m, int nx, int ny, int nz) {
  // Values identify their cell uniquely only while y and z stay below 10, since each takes one
  // decimal digit.
  m.Resize(nx, ny, nz);
  for (int x = 1; x <= nx; ++x)
    for (int y = 1; y <= ny; ++y)
      for (int z = 1; z <= nz; ++z) m.SetVal(x, y, z, 100 * x + 10 * y + z);
}

// A cube of one column and one row holding Values along the layers.
void Layers(TMat3D& m, std::initializer_list<double> Values) {
  m.Resize(1, 1, static_cast<int>(Values.size()));
  int z = 1;
  for (double v : Values) m.SetVal(1, 1, z++, v);
}

class Mat3DTest : public ::testing::Test {
 protected:
  TMat3D m;
  EventRecorder rec;
};

TEST_F(Mat3DTest, NewCube) {
  EXPECT_EQ(m.NrOfColumns(), 1);
  EXPECT_EQ(m.NrOfRows(), 1);
  EXPECT_EQ(m.NrOfLayers(), 1);
  EXPECT_EQ(m.GetVal(1, 1, 1), 0.0);
  EXPECT_EQ(m.DataID(), "");
  rec.Attach(m);
  // The first triple is the size the cube already has; the others hold an extent below 1. Both
  // kinds return false and fire nothing. Naming std::tuple in the first element fixes the type
  // that the braces after it convert to.
  for (auto [x, y, z] : {std::tuple{1, 1, 1}, {0, 2, 2}, {2, 0, 2}, {2, 2, 0}, {-1, 1, 1}, {INT_MIN, 1, 1}}) {
    EXPECT_FALSE(m.Resize(x, y, z));
    EXPECT_FALSE(m.ResizeAndClear(x, y, z));
  }
  EXPECT_TRUE(rec.Log().empty());
}

TEST_F(Mat3DTest, ResizeKeepsTheCommonCells) {
  m.SetVal(1, 1, 1, 5);
  rec.Attach(m);
  EXPECT_TRUE(m.Resize(2, 3, 4));
  EXPECT_EQ(rec.Log(), (Log{"change", "resize"}));
  // 2 * 3 * 4 cells: the old single cell stays first and every added one reads 0.0.
  std::vector<double> want(24, 0.0);
  want[0] = 5;
  EXPECT_EQ(CubeCells(m), want);

  // Every reshape keeps exactly the cells inside both extents.
  struct Case {
    int nx, ny, nz;
  };
  Number(m, 3, 3, 3);
  // The extents before each reshape. The cases are chained, each starting from the size the
  // previous one left, so dropped cells must not come back: column 3 goes in the step to 2 x 3 x 3
  // and has to read 0.0 when 3 x 1 x 5 adds it again.
  int ox = 3, oy = 3, oz = 3;
  for (const Case c : {Case{4, 3, 3}, Case{2, 3, 3}, Case{2, 4, 2}, Case{3, 1, 5}, Case{1, 1, 1}, Case{2, 2, 2}}) {
    // The copy has to be taken before Resize, as it is the only record of the old values.
    TMat3D before;
    before.Clone(&m);
    EXPECT_TRUE(m.Resize(c.nx, c.ny, c.nz));
    for (int x = 1; x <= c.nx; ++x)
      for (int y = 1; y <= c.ny; ++y)
        for (int z = 1; z <= c.nz; ++z) {
          const bool kept = x <= ox && y <= oy && z <= oz;
          EXPECT_EQ(m.GetVal(x, y, z), kept ? before.GetVal(x, y, z) : 0.0) << c.nx << c.ny << c.nz;
        }
    ox = c.nx;
    oy = c.ny;
    oz = c.nz;
  }
}

TEST_F(Mat3DTest, CountSetters) {
  m.Resize(2, 3, 4);
  rec.Attach(m);
  m.SetNLayers(0);  // below 1 counts as 1
  EXPECT_EQ(m.NrOfLayers(), 1);
  m.SetNCols(-5);
  EXPECT_EQ(m.NrOfColumns(), 1);
  m.SetNRows(7);
  EXPECT_EQ(m.NrOfRows(), 7);
  m.SetNRows(7);  // unchanged: no event
  // Three real changes give three pairs: layers 4 to 1, columns 2 to 1, rows 3 to 7. The repeated
  // SetNRows(7) adds none.
  EXPECT_EQ(rec.Log(), (Log{"change", "resize", "change", "resize", "change", "resize"}));
}

TEST_F(Mat3DTest, ResizeAndClearAndFill) {
  Number(m, 2, 2, 2);
  rec.Attach(m);
  // An unchanged size makes the call return false without clearing, so the numbered cells survive.
  EXPECT_FALSE(m.ResizeAndClear(2, 2, 2));
  EXPECT_EQ(CubeCells(m)[7], 222);
  EXPECT_TRUE(rec.Log().empty());
  EXPECT_TRUE(m.ResizeAndClear(2, 2, 3));
  EXPECT_EQ(CubeCells(m), std::vector<double>(12, 0.0));
  // The first pair comes from the resize, the last "change" from the clearing.
  EXPECT_EQ(rec.Log(), (Log{"change", "resize", "change"}));

  for (double v : {2.5, 0.0}) {
    rec.Clear();
    m.Fill(v);
    EXPECT_EQ(CubeCells(m), std::vector<double>(12, v));
    // One event for the whole fill, not one for each of the 12 cells.
    EXPECT_EQ(rec.Log(), (Log{"change"}));
  }
}

TEST_F(Mat3DTest, CellAccessOutsideIsSilent) {
  Number(m, 2, 2, 2);
  rec.Attach(m);
  // Each index is taken just below and just above its range in turn. The extreme values would
  // overflow an offset that was calculated before the bounds were checked.
  for (auto [x, y, z] : {std::tuple{0, 1, 1},
                         {1, 0, 1},
                         {1, 1, 0},
                         {3, 1, 1},
                         {1, 3, 1},
                         {1, 1, 3},
                         {INT_MAX, INT_MAX, INT_MAX},
                         {INT_MIN, 1, 1}}) {
    EXPECT_EQ(m.GetVal(x, y, z), 0.0);
    m.SetVal(x, y, z, 9);
  }
  EXPECT_TRUE(rec.Log().empty());
  m.SetVal(2, 1, 2, 9);
  EXPECT_EQ(m.Elem(2, 1, 2), 9);
  EXPECT_EQ(rec.Log(), (Log{"change"}));
}

TEST_F(Mat3DTest, RangeValidators) {
  m.Resize(10, 10, 10);
  struct Case {
    int dim;  // 0 columns, 1 rows, 2 layers
    int lo, hi, wantLo, wantHi, result;
  };
  // A 0 stands for the end of the range, so 0..0 becomes 1..10 with result 0, while cutting 12
  // down to 10 gives -1. Reversed bounds are swapped in all three dimensions, but only the row
  // version reports that with -1. The pair 11..0 comes out as 1..10, not 10..10.
  for (const Case c : {
           Case{1, 5, 2, 2, 5, -1},
           Case{0, 5, 2, 2, 5, 0},
           Case{2, 5, 2, 2, 5, 0},
           Case{2, 0, 0, 1, 10, 0},
           Case{2, 0, 12, 1, 10, -1},
           Case{0, 11, 0, 1, 10, -1},
           Case{1, 3, 3, 3, 3, 0},
       }) {
    int lo = c.lo, hi = c.hi;
    const int result = c.dim == 0   ? m.MakeValidColRange(lo, hi)
                       : c.dim == 1 ? m.MakeValidRowRange(lo, hi)
                                    : m.MakeValidLayerRange(lo, hi);
    EXPECT_EQ(result, c.result) << c.dim << ": " << c.lo << ".." << c.hi;
    EXPECT_EQ(lo, c.wantLo) << c.dim << ": " << c.lo << ".." << c.hi;
    EXPECT_EQ(hi, c.wantHi) << c.dim << ": " << c.lo << ".." << c.hi;
  }
}

TEST_F(Mat3DTest, CopyLayerToMatrix) {
  Number(m, 4, 5, 2);
  m.SetName("Cube");
  rec.Attach(m);
  TMatrix dest;
  EventRecorder destRec;
  destRec.Attach(dest);
  try {
    m.CopyLayerToMatrix(&dest, 0, 0, 0, 0, 0);
    ADD_FAILURE() << "layer 0 accepted";
  } catch (const EQELMatrixError& e) {
    EXPECT_STREQ(e.what(), "Component \"Cube\": specified layer beyond data range");
  }
  EXPECT_THROW(m.CopyLayerToMatrix(&dest, 0, 0, 0, 0, 3), EQELMatrixError);
  // Both refusals happen before the destination is resized or written.
  EXPECT_TRUE(destRec.Log().empty());
  m.CopyLayerToMatrix(nullptr, 0, 0, 0, 0, 9);  // nil: nothing, not even the layer check

  m.CopyLayerToMatrix(&dest, 3, 1, 0, 0, 2);  // columns reversed, all rows
  ASSERT_EQ(dest.NrOfColumns(), 3);
  ASSERT_EQ(dest.NrOfRows(), 5);
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(dest.GetVal(c, r), 100 * c + 10 * r + 2);
  // The destination grows from its initial size to 3 x 5, which fires one pair, and is then
  // written cell by cell: 15 further events.
  Log want{"change", "resize"};
  want.insert(want.end(), 15, "change");  // one per cell
  EXPECT_EQ(destRec.Log(), want);
  EXPECT_TRUE(rec.Log().empty());

  m.CopyLayerToMatrix(&dest, 2, 3, 4, 9, 1);  // rows clamped to 4..5
  // Columns 2..3 and rows 4..5 of layer 1, column by column: 100 * 2 + 10 * 4 + 1 = 241 comes
  // first.
  EXPECT_EQ(CellsOf(dest), (std::vector<double>{241, 251, 341, 351}));
}

TEST_F(Mat3DTest, CopyMatrixToLayer) {
  TMatrix src;
  // The values go in column by column, so source cell (c, r) holds 10c + r.
  SetCells(src, 3, 2, {11, 12, 21, 22, 31, 32});
  m.Resize(3, 2, 2);
  m.SetName("Cube");
  rec.Attach(m);
  // The cube has two layers, so layer 3 raises. With a null source the same layer number is not
  // even looked at, as the next call shows.
  EXPECT_THROW(m.CopyMatrixToLayer(&src, 1, 3, 1, 2, 3, 1, 1), EQELMatrixError);
  m.CopyMatrixToLayer(nullptr, 1, 3, 1, 2, 3, 1, 1);
  EXPECT_TRUE(rec.Log().empty());

  // LayLowCol 0: the first source column would land in column 0 and is skipped.
  m.CopyMatrixToLayer(&src, 1, 3, 1, 2, 2, 0, 1);
  EXPECT_EQ(rec.Log(), (Log{"change"}));
  // Source columns 2 and 3 land in cube columns 1 and 2. Layer 1 is the target and layer index
  // runs fastest in the list, yet the values sit at the second place of each pair because the
  // sixth argument here is layer 2.
  EXPECT_EQ(CubeCells(m), (std::vector<double>{0, 21, 0, 22, 0, 31, 0, 32, 0, 0, 0, 0}));

  // Reversed bounds copy nothing and still fire once; source cells outside read 0.0.
  struct Case {
    int lc, hc, lr, hr, layCol, layRow;
  };
  m.Fill(7);
  // With bounds from INT_MIN to INT_MAX the copy can neither visit each source cell nor add
  // offsets in plain int: the target column would start at INT_MAX and run on from there. The
  // overlap with the cube has to be worked out first, and here it is empty.
  for (const Case c : {Case{3, 1, 1, 2, 1, 1}, Case{1, 3, 2, 1, 1, 1},
                       Case{INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MAX, INT_MAX}, Case{1, 1, 1, 1, INT_MIN, 1}}) {
    rec.Clear();
    m.CopyMatrixToLayer(&src, c.lc, c.hc, c.lr, c.hr, 1, c.layCol, c.layRow);
    EXPECT_EQ(rec.Log(), (Log{"change"}));
    EXPECT_EQ(CubeCells(m), std::vector<double>(12, 7));
  }
  m.CopyMatrixToLayer(&src, 3, 4, 2, 3, 1, 2, 1);  // source (3..4, 2..3) to (2.., 1..)
  // Source (3, 2) = 32 goes to cell (2, 1, 1), index 4. The other three source cells lie outside
  // the 3 x 2 matrix, so their targets at indexes 6, 8 and 10 become 0 instead of keeping 7.
  EXPECT_EQ(CubeCells(m), (std::vector<double>{7, 7, 7, 7, 32, 7, 0, 7, 0, 7, 0, 7}));
}

TEST_F(Mat3DTest, Clone) {
  TMat3D src;
  Number(src, 2, 1, 2);
  src.SetDataID("src");
  rec.Attach(m);
  m.Clone(&src);
  EXPECT_EQ(CubeCells(m), CubeCells(src));
  // The resize gives the first pair; five changes follow for four copied cells.
  EXPECT_EQ(rec.Log(), (Log{"change", "resize", "change", "change", "change", "change", "change"}));
  // Only size and cells are taken over; the data ID stays that of the target.
  EXPECT_EQ(m.DataID(), "");
  rec.Clear();
  m.Clone(nullptr);
  EXPECT_TRUE(rec.Log().empty());
  TMat3D quiet;
  quiet.Clone(&src);
  EXPECT_EQ(CubeCells(quiet), CubeCells(src));
}

TEST_F(Mat3DTest, Fills) {
  m.Resize(2, 2, 2);
  rec.Attach(m);
  // Serial numbers run through the layers first, then rows, then columns. This fill fires no
  // event, unlike the other fills in this test.
  m.FillSerial(1, 1);
  EXPECT_EQ(m.GetVal(1, 1, 1), 1);
  EXPECT_EQ(m.GetVal(1, 1, 2), 2);
  EXPECT_EQ(m.GetVal(1, 2, 1), 3);
  EXPECT_EQ(m.GetVal(2, 2, 2), 8);
  EXPECT_TRUE(rec.Log().empty());

  m.Resize(2, 3, 4);
  m.Fill(1);
  rec.Clear();
  // With extents 2, 3 and 4 only (1, 1, 1) and (2, 2, 2) are on the diagonal; cells off it keep
  // their 1.
  m.FillDiag(7);
  for (int x = 1; x <= 2; ++x)
    for (int y = 1; y <= 3; ++y)
      for (int z = 1; z <= 4; ++z) EXPECT_EQ(m.GetVal(x, y, z), (x == y && y == z) ? 7 : 1) << x << y << z;
  EXPECT_EQ(rec.Log(), (Log{"change"}));

  // Uniform deviates in the order column, row, layer.
  SetRandSeed(777);
  rec.Clear();
  m.FillRandomUniform(-2, 3);
  SetRandSeed(777);
  // Seeding again replays the same deviates, so the comparison can be exact. It holds only if the
  // fill draws once per cell, in the order of CubeCells, and scales in the same way.
  for (double v : CubeCells(m)) EXPECT_EQ(v, -2 + 5 * Random());
  EXPECT_EQ(rec.Log(), (Log{"change"}));

  rec.Clear();
  // A spread of zero leaves just the mean, whatever deviates are drawn.
  m.FillRandomGauss(10, 0);
  EXPECT_EQ(CubeCells(m), std::vector<double>(24, 10.0));
  EXPECT_EQ(rec.Log(), (Log{"change"}));
}

TEST_F(Mat3DTest, Find) {
  Layers(m, {5, 3, 8, 3});
  int c = -1, r = -1, l = -1;
  // Layers 2 and 4 are both 0.2 away from 3.2, and the first one wins. Limiting the search to
  // layers 3..4 then gives 4, an index of the cube and not of the range.
  m.Find(0, 0, 0, 0, 0, 0, 3.2, c, r, l);
  EXPECT_EQ(l, 2);  // the first of the two nearest
  m.Find(0, 0, 0, 0, 3, 4, 3.2, c, r, l);
  EXPECT_EQ(l, 4);
  // Comparisons with NaN are false, so no cell is ever nearer and the indexes are returned as 0.
  m.Find(0, 0, 0, 0, 0, 0, std::numeric_limits<double>::quiet_NaN(), c, r, l);
  EXPECT_EQ(c + r + l, 0);  // nothing qualifies

  Number(m, 3, 3, 3);
  m.Find(0, 0, 0, 0, 0, 0, 232.4, c, r, l);
  EXPECT_EQ(c * 100 + r * 10 + l, 232);
}

TEST_F(Mat3DTest, MinMaxAndMeanVar) {
  double a = 0, b = 0;
  struct Case {
    std::vector<double> values;
    double mean, variance;
  };
  // From three cells up, the squared deviations are divided by n - 1: for 2, 4, 6, 8 they are 9 +
  // 1 + 1 + 9 = 20, giving 20 / 3. The cases with one or two cells expect 1.0. Equal cells near
  // 1e9 must give 0 and never a negative rounding remainder.
  for (const Case& c : {Case{{1, 3}, 2, 1.0}, Case{{1, 2, 3}, 2, 1.0}, Case{{2, 4, 6, 8}, 5, 20.0 / 3},
                        Case{{4}, 4, 1.0}, Case{{1e9 + 1, 1e9 + 1, 1e9 + 1}, 1e9 + 1, 0}}) {
    m.Resize(1, 1, static_cast<int>(c.values.size()));
    for (size_t i = 0; i < c.values.size(); ++i) m.SetVal(1, 1, static_cast<int>(i + 1), c.values[i]);
    m.MeanVar(0, 0, 0, 0, 0, 0, a, b);
    EXPECT_DOUBLE_EQ(a, c.mean);
    EXPECT_NEAR(b, c.variance, 1e-12);
    EXPECT_GE(b, 0.0);
  }
  Number(m, 3, 4, 5);
  // The reversed layers 4..2 are read as 2..4, so the extremes are cells (2, 1, 2) and (3, 4, 4).
  m.MinMax(2, 3, 0, 0, 4, 2, a, b);
  EXPECT_EQ(a, 212);
  EXPECT_EQ(b, 344);
  m.MeanVar(1, 1, 1, 1, 1, 1, a, b);
  EXPECT_EQ(a, 111);
  EXPECT_EQ(b, 1.0);
  m.Fill(std::numeric_limits<double>::quiet_NaN());
  m.MinMax(0, 0, 0, 0, 0, 0, a, b);
  EXPECT_EQ(a, uc_MaxReal);  // the presets stay
  EXPECT_EQ(b, -uc_MaxReal);
}

// Offset data (map coordinates, time stamps, 1e12): the variance of the whole matrix and of a
// box (shifted by the box's own first cell) against exact values, within the accuracy the header
// states.
TEST_F(Mat3DTest, MeanVarOfOffsetDataMeetsTheStatedAccuracy) {
  for (const auto& c : qeltest::kOffsetCases) {
    SCOPED_TRACE(c.Name);
    const qeltest::TGridData g = qeltest::MakeGridData(c);
    // Rows and layers are fixed, so the columns follow from the amount of data, 40 values to a
    // column.
    const int ny = 5, nz = 8, nx = static_cast<int>(g.X.size()) / (ny * nz);
    m.Resize(nx, ny, nz);
    std::vector<size_t> box;  // columns 2.., rows 2..4, layers 3..
    for (int x = 1; x <= nx; ++x)
      for (int y = 1; y <= ny; ++y)
        for (int z = 1; z <= nz; ++z) {
          // The same order as CubeCells. The index is also stored in box, so that Subset picks
          // exactly the values MeanVar sees in the smaller range.
          const size_t i = static_cast<size_t>(((x - 1) * ny + y - 1) * nz + z - 1);
          m.SetVal(x, y, z, g.X[i]);
          if (x >= 2 && y >= 2 && y <= 4 && z >= 3) box.push_back(i);
        }
    for (const bool whole : {true, false}) {
      const qeltest::TGridData d = whole ? g : qeltest::Subset(g, box);
      double mean = 0, var = 0;
      if (whole)
        m.MeanVar(0, 0, 0, 0, 0, 0, mean, var);
      else
        m.MeanVar(2, nx, 2, 4, 3, nz, mean, var);
      const double n = static_cast<double>(d.X.size());
      // The 2^-52 added to the bound is the spacing of doubles at 1.0, which leaves room for the
      // final rounding.
      EXPECT_LE(qeltest::RelativeError(var, qeltest::ExactSquaredDeviations(d) / (n - 1)),
                qeltest::ShiftedSumsBound(d) + 0x1p-52)
          << whole;
      EXPECT_LE(std::fabs(mean - qeltest::ExactMean(d, c.Offset)), qeltest::MeanTolerance(d, c.Offset)) << whole;
    }
  }
}

TEST_F(Mat3DTest, ProgressSteps) {
  // Static, because the callback below captures nothing and can still reach it.
  static int calls;
  calls = 0;
  MathFeedBackProc = [](double) { ++calls; };
  struct Case {
    int nx, ny, nz;
    double steps;  // every (Trunc(pairs / 100) + 1)-th column-row pair
  };
  // Layers do not count towards the pairs. With 10 x 10 pairs the step is 1 + 1 = 2, giving 50
  // reports; with 20 x 10 it is 2 + 1 = 3, giving 66.
  for (const Case c : {Case{2, 2, 3, 4}, Case{10, 10, 1, 50}, Case{1, 99, 2, 99}, Case{20, 10, 1, 66}}) {
    m.Resize(c.nx, c.ny, c.nz);
    double a, b;
    for (int pass = 0; pass < 2; ++pass) {
      calls = 0;
      // ProcStat keeps adding up across calls, so only the difference belongs to this one.
      const double before = ProcStat.load();
      if (pass == 0)
        m.MinMax(0, 0, 0, 0, 0, 0, a, b);
      else
        m.MeanVar(0, 0, 0, 0, 0, 0, a, b);
      EXPECT_EQ(ProcStat.load() - before, c.steps) << c.nx << " x " << c.ny;
      EXPECT_EQ(calls, c.steps);
    }
  }
  MathFeedBackProc = nullptr;
  // The abort flag is global and must be cleared again below, or it would stay set for later
  // tests.
  AbortMathProc = true;  // not polled
  double a, b;
  m.MeanVar(0, 0, 0, 0, 0, 0, a, b);
  EXPECT_EQ(a, 0.0);
  AbortMathProc = false;
}

TEST_F(Mat3DTest, Percentile) {
  struct Case {
    std::initializer_list<double> values;
    double prob, want;
  };
  // The rank is prob / 100 * n, rounded, and used as a zero-based index into the sorted values,
  // held within 0..n - 1. For four values, 25 gives index 1 and thus 2, while 100 gives index 4,
  // which is lowered to 3.
  for (const Case c : {Case{{3, 1, 2}, 100, 3}, Case{{3, 1, 2}, 0, 1}, Case{{3, 1, 2}, 50, 3},  // 1.5 rounds to 2
                       Case{{4, 1, 3, 2}, 50, 3}, Case{{4, 1, 3, 2}, 150, 4}, Case{{4, 1, 3, 2}, -5, 1},
                       Case{{4, 1, 3, 2}, 25, 2}, Case{{7}, 60, 7}}) {
    Layers(m, c.values);
    EXPECT_EQ(m.Percentile(c.prob, 0, 0, 0, 0, 0, 0), c.want) << c.prob;
    EXPECT_EQ(m.Percentile(c.prob, 0, 0, 0, 0, 0, 0, 0), c.want) << c.prob;
    const int n = static_cast<int>(c.values.size());
    SetRandSeed(99);
    EXPECT_EQ(m.Percentile(c.prob, 0, 0, 0, 0, 0, 0, n), c.want) << c.prob;  // draws nothing
    // A sample as large as the range uses every cell, so the seed must not have moved.
    EXPECT_EQ(RandSeed(), 99);
  }
  Number(m, 3, 3, 3);
  EXPECT_EQ(m.Percentile(0, 2, 3, 2, 2, 3, 3), 223);  // only the range
  EXPECT_EQ(m.Percentile(100, 2, 3, 2, 2, 3, 3), 323);
}

TEST_F(Mat3DTest, SampledPercentileDrawsFromTheRange) {
  Number(m, 4, 4, 4);
  for (int round = 0; round < 20; ++round) {
    // Three of the four cells in columns 2..3, rows 1..2, layer 4 are sampled. The digits of the
    // result tell which cell it was, and the rounds repeat the check for different draws.
    const double v = m.Percentile(50, 2, 3, 1, 2, 4, 4, 3);
    const int x = static_cast<int>(v) / 100, y = static_cast<int>(v) / 10 % 10, z = static_cast<int>(v) % 10;
    EXPECT_TRUE(x >= 2 && x <= 3 && y >= 1 && y <= 2 && z == 4) << v;
  }
  m.Fill(5);
  EXPECT_EQ(m.Percentile(90, 0, 0, 0, 0, 0, 0, 10), 5);
}

// The using declaration makes PercDone callable from the test.
class ExposedMat3D : public TMat3D {
 public:
  using TMat3D::PercDone;
};

TEST_F(Mat3DTest, PercDoneSendsTheCube) {
  ExposedMat3D e;
  e.PercDone(nullptr, 1);
  TObject* sender = nullptr;
  e.OnPercentDone = [&sender](TObject* s, int p) {
    sender = s;
    EXPECT_EQ(p, 30);
  };
  // The handler must receive the cube that reports, not the object passed in.
  e.PercDone(&m, 30);
  EXPECT_EQ(sender, &e);
}

TEST_F(Mat3DTest, SizesThatCannotBeHeldRaise) {
  Number(m, 2, 2, 2);
  m.SetName("Cube");
  // The cell count of the first size exceeds 64 bits. The second stays just below 2^63 cells but
  // overflows once multiplied by 8 bytes. The third is 2^50 cells, which can be calculated but not
  // allocated. All end in the same error.
  for (auto [x, y, z] : {std::tuple{INT_MAX, INT_MAX, INT_MAX}, {INT_MAX, INT_MAX, 2}, {1 << 20, 1 << 20, 1 << 10}}) {
    try {
      m.Resize(x, y, z);
      ADD_FAILURE() << x << " " << y << " " << z;
    } catch (const EQELMatrixError& e) {
      EXPECT_STREQ(e.what(), "Component \"Cube\": not enough memory on heap");
    }
  }
  // A failed resize leaves the old size and cells in place.
  EXPECT_EQ(CubeCells(m)[7], 222);
  TMatrix two;
  EXPECT_THROW(two.Resize(INT_MAX, INT_MAX), EQELMatrixError);
  EXPECT_EQ(two.NrOfColumns(), 1);
}

}  // namespace
}  // namespace qel
