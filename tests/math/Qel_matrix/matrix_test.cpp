/*
 * Exercises TMatrix: sizing, cell access, range checks, removal, copying, counting, the hat matrix
 * and random resampling. A test starts from the fixture's fresh 1 x 1 matrix, usually fills it
 * with SetCells and compares the cells read back with CellsOf. Both list the cells column by
 * column, the first column from top to bottom, then the second. Where events matter, the recorder
 * is attached after the setup, so its log holds just the calls under test in firing order. Column
 * and row indices start at 1. ProcStat and AbortMathProc are global and outlive a test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "qel/platform/rtl/exceptions.h"
#include "tests/math/Qel_matrix/helpers.h"
#include "tests/support/event_recorder.h"

namespace qel {
namespace {

using qeltest::CellsOf;
using qeltest::EventRecorder;
using qeltest::Log;
using qeltest::SetCells;

// GoogleTest builds a new fixture object for each test, so sizes, cells and handlers do not carry
// over from one test to the next.
class MatrixTest : public ::testing::Test {
 protected:
  TMatrix m;
  EventRecorder rec;
};

TEST_F(MatrixTest, NewMatrix) {
  EXPECT_EQ(m.NrOfColumns(), 1);
  EXPECT_EQ(m.NrOfRows(), 1);
  EXPECT_EQ(m.GetVal(1, 1), 0.0);
  EXPECT_EQ(m.DataID(), "");
  EXPECT_EQ(m.Precision(1), 15);
  EXPECT_EQ(m.Precision(2), -1);
  // An index below 1 reads the first precision and one above 2 reads the second, so 0 gives 15 and
  // 7 gives -1.
  EXPECT_EQ(m.Precision(0), 15);
  EXPECT_EQ(m.Precision(7), -1);
  EXPECT_FALSE(m.OnChange || m.OnResize || m.OnSortExchange || m.OnCalcDistance || m.OnPercentDone);
}

TEST_F(MatrixTest, PrecisionIsClampedAndFiresNothing) {
  rec.Attach(m);
  struct Case {
    int ix, value, want1, want2;
  };
  // The cases run on one matrix and build on each other. Values are held to -1..25, so 40 becomes
  // 25 and -9 becomes -1. Index -3 writes the first precision and index 5 the second; after {5,
  // 12} the first is still the 3 of the case before.
  for (const Case c : {Case{1, 40, 25, -1}, Case{2, -9, 25, -1}, Case{0, 7, 7, -1}, Case{-3, 3, 3, -1},
                       Case{5, 12, 3, 12}, Case{2, 25, 3, 25}, Case{1, -1, -1, 25}}) {
    m.SetFPrecis(c.ix, c.value);
    EXPECT_EQ(m.GetFPrecis(1), c.want1) << c.ix << " " << c.value;
    EXPECT_EQ(m.GetFPrecis(2), c.want2) << c.ix << " " << c.value;
  }
  EXPECT_TRUE(rec.Log().empty());
}

TEST_F(MatrixTest, SizesThatChangeNothing) {
  SetCells(m, 2, 3, {1, 2, 3, 4, 5, 6});
  rec.Attach(m);
  struct Case {
    int nc, nr;
  };
  // A count below 1 refuses the whole call even if the other count is valid: {5, 0} does not widen
  // the matrix to five columns. {2, 3} is the current size and is refused in the same way, so
  // ResizeAndClear leaves the cells uncleared there.
  for (const Case c : {Case{0, 5}, Case{5, 0}, Case{-1, -1}, Case{INT_MIN, 3}, Case{2, 3}}) {
    EXPECT_FALSE(m.Resize(c.nc, c.nr)) << c.nc << " x " << c.nr;
    EXPECT_FALSE(m.ResizeAndClear(c.nc, c.nr)) << c.nc << " x " << c.nr;
  }
  for (int n : {0, -4, INT_MIN}) {
    m.SetNCols(n);
    m.SetNRows(n);
  }
  EXPECT_EQ(CellsOf(m), (std::vector<double>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(m.NrOfColumns(), 2);
  EXPECT_EQ(m.NrOfRows(), 3);
  EXPECT_TRUE(rec.Log().empty());
}

TEST_F(MatrixTest, ResizeKeepsTheCommonCellsAndFiresChangeThenResize) {
  SetCells(m, 2, 2, {1, 2, 3, 4});
  rec.Attach(m);
  struct Case {
    int nc, nr;
    std::vector<double> cells;
  };
  // A case starts from the cells the previous one left. What is cut off does not come back:
  // shrinking to 1 x 1 drops the 2, so growing to 1 x 4 gives 1, 0, 0, 0.
  const Case cases[] = {
      {3, 3, {1, 2, 0, 3, 4, 0, 0, 0, 0}},  // grows both ways
      {2, 3, {1, 2, 0, 3, 4, 0}},           // columns only: the cut column is gone
      {3, 3, {1, 2, 0, 3, 4, 0, 0, 0, 0}},
      {1, 1, {1}},  // the upper-left part
      {1, 4, {1, 0, 0, 0}},
      {3, 2, {1, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    rec.Clear();
    EXPECT_TRUE(m.Resize(c.nc, c.nr));
    EXPECT_EQ(m.NrOfColumns(), c.nc);
    EXPECT_EQ(m.NrOfRows(), c.nr);
    EXPECT_EQ(CellsOf(m), c.cells) << c.nc << " x " << c.nr;
    EXPECT_EQ(rec.Log(), (Log{"change", "resize"}));
  }
  // Each setter changes one count and keeps the other: 3 x 2 becomes 4 x 2, then 4 x 1.
  m.SetNCols(4);
  m.SetNRows(1);
  EXPECT_EQ(CellsOf(m), (std::vector<double>{1, 0, 0, 0}));
}

TEST_F(MatrixTest, ResizeAndClear) {
  SetCells(m, 2, 2, {1, 2, 3, 4});
  rec.Attach(m);
  EXPECT_TRUE(m.ResizeAndClear(3, 2));
  EXPECT_EQ(CellsOf(m), std::vector<double>(6, 0.0));
  // The first pair is what a plain Resize fires. One more change and a second pair follow, so a
  // listener hears five events for a single call.
  EXPECT_EQ(rec.Log(), (Log{"change", "resize", "change", "change", "resize"}));
}

TEST_F(MatrixTest, CellAccessOutsideIsSilent) {
  SetCells(m, 3, 2, {1, 2, 3, 4, 5, 6});
  rec.Attach(m);
  struct Case {
    int c, r;
  };
  // Both indices need their own check. In a column-by-column layout with two rows, the offset of
  // column 1, row 3 falls on column 2, row 1, so a test of the offset alone would return 3 here
  // instead of 0.
  for (const Case c :
       {Case{0, 1}, Case{1, 0}, Case{1, 3}, Case{4, 1}, Case{-1, -1}, Case{INT_MIN, INT_MAX}, Case{INT_MAX, 1}}) {
    EXPECT_EQ(m.GetVal(c.c, c.r), 0.0) << c.c << ", " << c.r;
    m.SetVal(c.c, c.r, 9);
  }
  EXPECT_TRUE(rec.Log().empty());
  EXPECT_EQ(CellsOf(m), (std::vector<double>{1, 2, 3, 4, 5, 6}));
  // The last valid cell: the limits include the counts themselves, and a write inside them fires
  // one change.
  m.SetVal(3, 2, 7);
  EXPECT_EQ(m.Elem(3, 2), 7);
  EXPECT_EQ(rec.Log(), (Log{"change"}));
}

TEST_F(MatrixTest, RangeValidators) {
  m.Resize(5, 3);
  struct Case {
    bool rows;
    int lo, hi, wantLo, wantHi, result;
  };
  // The ends are put in order and then held to 1..count. With 5 columns, 7..2 becomes 2..7 and
  // then 2..5, with result -1. The pair 0, 0 selects the whole dimension and counts as no
  // correction, while 0..5 does count as one although it also ends as 1..5.
  for (const Case c : {
           Case{false, 3, 2, 2, 3, 0},  // a reversed column pair is no correction
           Case{true, 3, 2, 2, 3, -1},  // a reversed row pair is
           Case{false, 0, 0, 1, 5, 0},
           Case{true, 0, 0, 1, 3, 0},
           Case{true, 0, 5, 1, 3, -1},
           Case{false, 0, 5, 1, 5, -1},
           Case{false, 7, 2, 2, 5, -1},
           Case{true, 2, 2, 2, 2, 0},
           Case{false, INT_MIN, INT_MAX, 1, 5, -1},
           Case{true, 4, 9, 3, 3, -1},
       }) {
    // The validators overwrite their arguments, so they get copies and the case keeps its input
    // for the messages.
    int lo = c.lo, hi = c.hi;
    const int result = c.rows ? m.MakeValidRowRange(lo, hi) : m.MakeValidColRange(lo, hi);
    EXPECT_EQ(result, c.result) << c.rows << ": " << c.lo << ".." << c.hi;
    EXPECT_EQ(lo, c.wantLo) << c.rows << ": " << c.lo << ".." << c.hi;
    EXPECT_EQ(hi, c.wantHi) << c.rows << ": " << c.lo << ".." << c.hi;
  }
}

TEST_F(MatrixTest, RemoveColumnAndRow) {
  // At 1 x 1 both calls refuse, since a matrix keeps at least one column and one row.
  EXPECT_FALSE(m.RemoveColumn(1));
  EXPECT_FALSE(m.RemoveRow(1));
  // A cell holds ten times its column plus its row, so 31 is column 3, row 1, and the lists below
  // show which line was removed.
  SetCells(m, 3, 3, {11, 12, 13, 21, 22, 23, 31, 32, 33});
  rec.Attach(m);
  for (int bad : {0, -1, 4, INT_MAX}) {
    EXPECT_FALSE(m.RemoveColumn(bad));
    EXPECT_FALSE(m.RemoveRow(bad));
  }
  EXPECT_TRUE(rec.Log().empty());

  EXPECT_TRUE(m.RemoveColumn(2));
  EXPECT_EQ(CellsOf(m), (std::vector<double>{11, 12, 13, 31, 32, 33}));
  EXPECT_EQ(rec.Log(), (Log{"change", "resize"}));
  EXPECT_TRUE(m.RemoveRow(3));  // the last row: nothing moves
  EXPECT_EQ(CellsOf(m), (std::vector<double>{11, 12, 31, 32}));
  EXPECT_TRUE(m.RemoveRow(1));
  EXPECT_EQ(CellsOf(m), (std::vector<double>{12, 32}));
  EXPECT_FALSE(m.RemoveRow(1));  // one row left
  EXPECT_TRUE(m.RemoveColumn(1));
  EXPECT_EQ(CellsOf(m), (std::vector<double>{32}));
  EXPECT_FALSE(m.RemoveColumn(1));
}

TEST_F(MatrixTest, CloneFiresPerCellThenChangeAndResize) {
  TMatrix src;
  SetCells(src, 3, 2, {1, 2, 3, 4, 5, 6});
  src.SetDataID("source");
  src.SetFPrecis(1, 3);
  SetCells(m, 3, 2, {0, 0, 0, 0, 0, 0});
  rec.Attach(m);
  m.Clone(&src);
  EXPECT_EQ(CellsOf(m), CellsOf(src));
  // Six cells give six changes, then a closing change and resize follow, although the size was
  // already 3 x 2.
  EXPECT_EQ(rec.Log(), (Log{"change", "change", "change", "change", "change", "change", "change", "resize"}));
  // Clone leaves the target's own DataID and precision in place; Assign is the call that copies
  // them too.
  EXPECT_EQ(m.DataID(), "");
  EXPECT_EQ(m.Precision(1), 15);

  // Another size: the resize's own pair comes first.
  TMatrix other;
  EventRecorder rec2;
  rec2.Attach(other);
  other.Clone(&src);
  EXPECT_EQ(CellsOf(other), CellsOf(src));
  EXPECT_EQ(rec2.Log(),
            (Log{"change", "resize", "change", "change", "change", "change", "change", "change", "change", "resize"}));
  EXPECT_TRUE(other.OnChange);  // the target's handlers stay

  rec.Clear();
  m.Clone(nullptr);
  EXPECT_TRUE(rec.Log().empty());

  // Without handlers, and into itself.
  TMatrix quiet;
  quiet.Clone(&src);
  EXPECT_EQ(CellsOf(quiet), CellsOf(src));
  quiet.Clone(&quiet);
  EXPECT_EQ(CellsOf(quiet), CellsOf(src));
}

TEST_F(MatrixTest, CloneSurvivesAHandlerThatShrinksTheTarget) {
  TMatrix src;
  SetCells(src, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  // The handler changes the target while Clone is at work. Growing m to 3 x 3 fires a change, the
  // handler cuts it back to 1 x 1, and the copying then meets a target smaller than the source.
  // The handler's Resize fires a nested change, but the second Resize(1, 1) finds that size
  // already set and fires nothing, which ends the recursion.
  m.OnChange = [this](TObject*) { m.Resize(1, 1); };
  m.Clone(&src);
  EXPECT_EQ(m.NrOfColumns(), 1);
}

TEST_F(MatrixTest, AssignCopiesEverythingAndFiresNothing) {
  TMatrix src;
  SetCells(src, 2, 3, {1, 2, 3, 4, 5, 6});
  src.SetDataID("data");
  src.SetFPrecis(1, 4);
  src.SetFPrecis(2, 9);
  // A change adds 1 and a resize adds 10, so a wrong total would also tell which handler had run.
  int calls = 0;
  src.OnChange = [&calls](TObject*) { ++calls; };
  src.OnResize = [&calls](TObject*) { calls += 10; };
  src.OnSortExchange = [](TObject*, uint8_t, int, int, int, int) {};
  src.OnCalcDistance = [](TObject*, int, int, double& d) { d = 1; };
  src.OnPercentDone = [](TObject*, int) {};
  m.Assign(&src);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(CellsOf(m), CellsOf(src));
  EXPECT_EQ(m.DataID(), "data");
  EXPECT_EQ(m.Precision(1), 4);
  EXPECT_EQ(m.Precision(2), 9);
  EXPECT_TRUE(m.OnSortExchange && m.OnCalcDistance && m.OnPercentDone);
  m.SetVal(1, 1, 5);  // the copied handler now listens to m
  EXPECT_EQ(calls, 1);

  TVector v;
  // Matrix and vector cannot be assigned to each other in either direction. The failed call leaves
  // the target's cells alone: the first still holds the 5 set above.
  EXPECT_THROW(m.Assign(&v), EConvertError);
  EXPECT_THROW(v.Assign(&m), EConvertError);
  EXPECT_EQ(CellsOf(m)[0], 5);
}

// Makes PercDone callable from a test; the using declaration alters its access, not its behaviour.
class ExposedMatrix : public TMatrix {
 public:
  using TMatrix::PercDone;
};

TEST_F(MatrixTest, EventFirers) {
  ExposedMatrix e;
  TObject* sender = nullptr;
  int percent = -1;
  e.PercDone(nullptr, 40);  // no handler: nothing
  e.OnPercentDone = [&](TObject* s, int p) {
    sender = s;
    percent = p;
  };
  TMatrix other;
  e.PercDone(&other, 40);
  EXPECT_EQ(sender, &e);  // the matrix is the sender, whatever was passed
  EXPECT_EQ(percent, 40);

  rec.Attach(m);
  // These methods fire their events when called directly, and the five numbers reach the exchange
  // handler in the order given.
  m.SortExchange(2, 1, 3, 4, 5);
  m.Changed();
  m.Resized();
  EXPECT_EQ(rec.Log(), (Log{"exchange 2 1 3 4 5", "change", "resize"}));
}

TEST_F(MatrixTest, CountValues) {
  SetCells(m, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  struct Case {
    int lc, hc, lr, hr;
    double lo, hi;
    int want;
  };
  // The fields are a column range, a row range and a value range. The pair 0, 0 selects a whole
  // dimension, and both value limits are included: 2..8 among the cells 1 to 9 gives 7. Reversed
  // columns are put in order, but a reversed value range is not and matches no cell.
  for (const Case c : {
           Case{0, 0, 0, 0, 2, 8, 7},
           Case{0, 0, 0, 0, 8, 2, 0},  // an empty value range
           Case{1, 1, 0, 0, 0, 100, 3},
           Case{3, 2, 2, 3, 5, 9, 4},  // reversed columns: 2..3, rows 2..3 hold 5 6 8 9
           Case{0, 9, 3, 3, 3, 6, 2},  // clamped
           Case{2, 2, 2, 2, 5, 5, 1},
       })
    EXPECT_EQ(m.CountValues(c.lc, c.hc, c.lr, c.hr, c.lo, c.hi), c.want)
        << c.lc << ".." << c.hc << ", " << c.lr << ".." << c.hr;
}

TEST_F(MatrixTest, HatMatrixOfAColumnOfOnes) {
  SetCells(m, 1, 4, {1, 1, 1, 1});
  TMatrix h;
  rec.Attach(h);
  // ProcStat is a running total, so the test compares the difference and not the value itself.
  const double before = ProcStat.load();
  EXPECT_EQ(m.CalcHatMatrix(&h), 0);
  EXPECT_EQ(ProcStat.load() - before, 2.0);  // two steps per variable
  EXPECT_EQ(h.NrOfColumns(), 4);
  EXPECT_EQ(h.NrOfRows(), 4);
  // For a single column of n ones, X(X'X)^-1X' has 1/n in every cell, here 1/4.
  for (double x : CellsOf(h)) EXPECT_DOUBLE_EQ(x, 0.25);
  EXPECT_EQ(rec.Log(), (Log{"change", "resize"}));  // only the resize
}

TEST_F(MatrixTest, HatMatrixOfAStraightLineDesign) {
  SetCells(m, 2, 3, {1, 1, 1, 1, 2, 3});  // intercept and x = 1, 2, 3
  TMatrix h;
  EXPECT_EQ(m.CalcHatMatrix(&h), 0);
  // The x values have mean 2 and squared deviations summing to 2, so cell (i, j) is 1/3 + (xi -
  // 2)(xj - 2)/2. That gives 1/3 + 1/2 = 5/6 for the first cell and 1/3 - 1/2 = -1/6 for x = 1
  // against x = 3.
  const std::vector<double> want{5.0 / 6, 1.0 / 3, -1.0 / 6, 1.0 / 3, 1.0 / 3, 1.0 / 3, -1.0 / 6, 1.0 / 3, 5.0 / 6};
  const auto got = CellsOf(h);
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << i;
  EXPECT_EQ(CellsOf(m), (std::vector<double>{1, 1, 1, 1, 2, 3}));

  // Into the design matrix itself.
  EXPECT_EQ(m.CalcHatMatrix(&m), 0);
  const auto self = CellsOf(m);
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(self[i], want[i], 1e-12) << i;
}

TEST_F(MatrixTest, HatMatrixRefusals) {
  TMatrix h;
  SetCells(h, 2, 2, {7, 7, 7, 7});
  SetCells(m, 2, 3, {1, 2, 3, 1, 2, 3});  // equal columns: X'X is singular
  EXPECT_EQ(m.CalcHatMatrix(&h), -3);
  EXPECT_EQ(h.NrOfColumns(), 3);  // resized all the same, cells not computed
  // The resize keeps the 2 x 2 block of sevens and adds a zero column and a zero row.
  EXPECT_EQ(CellsOf(h), (std::vector<double>{7, 7, 0, 7, 7, 0, 0, 0, 0}));

  SetCells(m, 1, 2, {1, 2});
  AbortMathProc = true;
  EXPECT_EQ(m.CalcHatMatrix(&h), -4);  // the flag is polled, not cleared
  EXPECT_TRUE(AbortMathProc);
  // The flag is global, so without this reset it would stay set for later calls that poll it.
  AbortMathProc = false;
  EXPECT_EQ(h.NrOfColumns(), 2);

  EXPECT_EQ(m.CalcHatMatrix(nullptr), -1);
}

TEST_F(MatrixTest, ResampleRefusalsChangeNothing) {
  TMatrix src;
  SetCells(src, 3, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  SetCells(m, 2, 2, {1, 2, 3, 4});
  rec.Attach(m);
  struct Case {
    bool nilSrc;
    size_t colIxLen, rowIxLen;
    double colpct, rowpct;
    int want;
  };
  // A null source gives -3 even when the index arrays are empty as well; empty arrays alone give
  // -5. A percentage is refused when it is above 100 or when it rounds to no line at all, such as
  // 10 per cent of 3 columns.
  for (const Case c : {
           Case{true, 1, 1, 50, 50, -3},
           Case{true, 0, 0, 50, 50, -3},
           Case{false, 0, 1, 50, 50, -5},
           Case{false, 1, 0, 50, 50, -5},
           Case{false, 1, 1, 150, 50, -1},
           Case{false, 1, 1, 10, 50, -1},  // 0.3 columns round to none
           Case{false, 1, 1, 50, 101, -2},
           Case{false, 1, 1, 50, 10, -2},    // 0.4 rows
           Case{false, 1, 1, 150, 150, -2},  // both: -2 wins
           Case{false, 1, 1, -20, 50, -1},
       }) {
    // The value 77 marks the arrays, so a write made before the refusal would show.
    TIntArray cols(c.colIxLen, 77), rows(c.rowIxLen, 77);
    EXPECT_EQ(m.ResampleExtMat(c.nilSrc ? nullptr : &src, c.colpct, c.rowpct, false, cols, rows), c.want)
        << c.colpct << " " << c.rowpct;
    EXPECT_EQ(cols, TIntArray(c.colIxLen, 77));
    EXPECT_EQ(rows, TIntArray(c.rowIxLen, 77));
  }
  EXPECT_EQ(CellsOf(m), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_TRUE(rec.Log().empty());
}

TEST_F(MatrixTest, ResampleAllColumnsKeepsTheirOrder) {
  TMatrix src;
  SetCells(src, 3, 4, {11, 12, 13, 14, 21, 22, 23, 24, 31, 32, 33, 34});
  rec.Attach(m);
  // Empty arrays are refused with -5, so each starts with one element. The call sizes them to the
  // draw, here 3 columns and 4 rows.
  TIntArray cols{0}, rows{0};
  EXPECT_EQ(m.ResampleExtMat(&src, 100, 100, false, cols, rows), 0);
  EXPECT_EQ(cols, (TIntArray{1, 2, 3}));
  EXPECT_EQ(std::set<int>(rows.begin(), rows.end()), (std::set<int>{1, 2, 3, 4}));  // a permutation
  ASSERT_EQ(m.NrOfColumns(), 3);
  ASSERT_EQ(m.NrOfRows(), 4);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(m.GetVal(i, j), src.GetVal(cols[i - 1], rows[j - 1]));
  // The resize's pair, one change per cell, then change and resize.
  Log want{"change", "resize"};
  want.insert(want.end(), 12, "change");
  want.insert(want.end(), {"change", "resize"});
  EXPECT_EQ(rec.Log(), want);
}

TEST_F(MatrixTest, ResampleHalfOfThreeColumnsTakesTwoDistinct) {
  TMatrix src;
  SetCells(src, 3, 2, {11, 12, 21, 22, 31, 32});
  // Two independent draws from three columns differ two times in three, so a single round could
  // pass by luck.
  for (int round = 0; round < 20; ++round) {
    TIntArray cols{0}, rows{0};
    EXPECT_EQ(m.ResampleExtMat(&src, 50, 100, true, cols, rows), 0);
    ASSERT_EQ(cols.size(), 2u);  // 1.5 goes to the even neighbour 2
    // The repetition flag is true, yet it lets only rows repeat; the columns stay distinct.
    EXPECT_NE(cols[0], cols[1]);
    ASSERT_EQ(rows.size(), 2u);  // drawn even at 100 per cent
    for (int c : cols) EXPECT_TRUE(c >= 1 && c <= 3) << c;
    for (int r : rows) EXPECT_TRUE(r >= 1 && r <= 2) << r;
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) EXPECT_EQ(m.GetVal(i, j), 10 * cols[i - 1] + rows[j - 1]);
  }
}

TEST_F(MatrixTest, ResampleIntoItselfReadsTheOldCells) {
  SetCells(m, 2, 3, {11, 12, 13, 21, 22, 23});
  TIntArray cols{0}, rows{0};
  // Overwriting cells while still reading them would go wrong. With rows drawn as 3, 1, 1, cell
  // (1, 1) becomes 13 first, and the next row would then copy 13 instead of 11.
  EXPECT_EQ(m.ResampleExtMat(&m, 100, 100, true, cols, rows), 0);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(m.GetVal(i, j), 10 * cols[i - 1] + rows[j - 1]);
}

// A distinct draw is limited to 1000000 candidates; a refused draw must not leave the matrix
// copied by whatever the index arrays held before.
TEST_F(MatrixTest, ResampleRefusedDrawChangesNothing) {
  TMatrix src;
  src.Resize(1, 1000001);
  SetCells(m, 2, 2, {1, 2, 3, 4});
  rec.Attach(m);
  // The source has one column, so the old entries 5 and 6 would be invalid as column indices.
  TIntArray cols{5, 6}, rows{7};
  EXPECT_EQ(m.ResampleExtMat(&src, 100, 50, false, cols, rows), -4);
  EXPECT_EQ(cols, (TIntArray{5, 6}));
  EXPECT_EQ(rows, (TIntArray{7}));
  EXPECT_EQ(CellsOf(m), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_TRUE(rec.Log().empty());

  // Drawing with repetition has no such limit.
  rec.Clear();
  // Resampling fires a change per cell, so with the handler left on the recorder would log more
  // than ten thousand entries.
  m.OnChange = nullptr;
  // One per cent of 1000001 rows is 10000.01, which rounds to 10000.
  EXPECT_EQ(m.ResampleExtMat(&src, 100, 1, true, cols, rows), 0);
  EXPECT_EQ(rows.size(), 10000u);
  EXPECT_EQ(m.NrOfRows(), 10000);
}

}  // namespace
}  // namespace qel
