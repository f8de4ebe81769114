/*
 * Checks the copies between a matrix and vectors, arrays, cubes and other matrices: the cells
 * stored, the codes returned and the events fired. The tests run tables of cases and compare the
 * whole target, so a store in the wrong place shows up as well as a missing one. With Grid the
 * cell at column c, row r holds 10 * c + r, so a value names the cell it came from. Cell lists run
 * down column 1 first, and 2D arrays are indexed [column][row]. Matrix and vector indices count
 * from 1, array indices from 0.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "tests/math/Qel_matrix/helpers.h"
#include "tests/support/event_recorder.h"

namespace qel {
namespace {

using qeltest::CellsOf;
using qeltest::EventRecorder;
using qeltest::Grid;
using qeltest::Log;
using qeltest::SetCells;
using qeltest::ValuesOf;

// A span that reaches the vector clears it before storing, so the 7s become 0 around the copied
// values. If the whole span misses the vector, the 7s stay.
TEST(MatrixCopy, RowAndColumnToVector) {
  TMatrix m;
  Grid(m);
  struct Case {
    bool row;
    int line, first, last, destElem;  // destElem 0: the form without it
    std::vector<double> want;
  };
  for (const Case& c : {
           // First and last of 0 take the whole line. With destElem -1, column 3 maps 31 to
           // element -1, 32 to 0 and 33 to 1, so only 33 is kept; with -2 even 33 lands at 0 and
           // nothing is stored.
           Case{true, 2, 0, 0, 0, {12, 22, 32, 0}},
           Case{true, 9, 2, 3, 0, {23, 33, 0, 0}},   // row clamped to 3
           Case{true, 1, 3, 1, 0, {11, 21, 31, 0}},  // columns made valid
           Case{false, 2, 2, 3, 3, {0, 0, 22, 23}},
           Case{false, 0, 0, 0, 3, {0, 0, 11, 12}},  // column clamped to 1; cut at the end
           Case{false, 3, 0, 0, -1, {33, 0, 0, 0}},  // elements below 1 dropped
           Case{false, 3, 0, 0, -2, {7, 7, 7, 7}},   // nothing of the span inside: untouched
           Case{true, 1, 0, 0, 5, {7, 7, 7, 7}},
           Case{true, 1, 0, 0, 4, {0, 0, 0, 11}},
       }) {
    TVector v;
    v.SetVecSize(4);
    v.Fill(7);
    if (c.row && c.destElem == 0)
      m.CopyRowToVec(&v, c.line, c.first, c.last);
    else if (c.row)
      m.CopyRowToVec(&v, c.line, c.first, c.last, c.destElem);
    else if (c.destElem == 0)
      m.CopyColToVec(&v, c.line, c.first, c.last);
    else
      m.CopyColToVec(&v, c.line, c.first, c.last, c.destElem);
    EXPECT_EQ(ValuesOf(v), c.want) << c.row << " " << c.line << " " << c.first << " " << c.last << " " << c.destElem;
  }
  // A null destination is ignored; the test passes as long as both calls return.
  m.CopyRowToVec(nullptr, 1, 0, 0);
  m.CopyColToVec(nullptr, 1, 0, 0, 1);
}

TEST(MatrixCopy, VectorStoresFireItsEventsAndNotTheMatrixs) {
  TMatrix m;
  Grid(m);
  EventRecorder rec;
  rec.Attach(m);
  TVector v;
  v.SetVecSize(2);
  int changes = 0;
  // Set after SetVecSize, so the count covers the copy alone.
  v.OnChange = [&](TObject*) { ++changes; };
  m.CopyColToVec(&v, 1, 0, 0);
  EXPECT_EQ(ValuesOf(v), (std::vector<double>{11, 12}));
  EXPECT_EQ(changes, 1 + 2);  // the zero fill, then one per stored element
  EXPECT_TRUE(rec.Log().empty());
}

// Clips like the vector copies, but destElem is an index from 0 and may be negative, so 0 is an
// ordinary start here and not a missing argument.
TEST(MatrixCopy, LinesToArrays) {
  TMatrix m;
  Grid(m);
  struct Case {
    bool row;
    int line, first, last, destElem;
    std::vector<double> want;
  };
  for (const Case& c : {
           // In the second case 22 goes to index 3 and 23 would need index 4, so it is dropped;
           // the elements in front are cleared.
           Case{false, 2, 0, 0, 0, {21, 22, 23, 0}}, Case{false, 2, 2, 3, 3, {0, 0, 0, 22}},
           Case{false, 7, 3, 2, -1, {33, 0, 0, 0}},  // column clamped, rows swapped
           Case{false, 1, 0, 0, -3, {9, 9, 9, 9}},   // span ends before index 0
           Case{false, 1, 0, 0, 4, {9, 9, 9, 9}},    // starts past the end
           Case{true, 3, 0, 0, 1, {0, 13, 23, 33}}, Case{true, -4, 2, 2, 0, {21, 0, 0, 0}},  // row clamped to 1
       }) {
    TDoubleArray a(4, 9);
    if (c.row)
      m.CopyRowTo1DArray(a, c.line, c.first, c.last, c.destElem);
    else
      m.CopyColTo1DArray(a, c.line, c.first, c.last, c.destElem);
    EXPECT_EQ(a, c.want) << c.row << " " << c.line << " " << c.first << " " << c.last << " " << c.destElem;
  }
  // The array is not grown to hold the line: an empty one stays empty.
  TDoubleArray empty;
  m.CopyColTo1DArray(empty, 1, 0, 0, 0);
  EXPECT_TRUE(empty.empty());
}

// This copy gives the array the shape of the matrix: four uneven columns become two columns of
// three. An array without columns, or with an empty first column, is refused with -1 instead.
TEST(MatrixCopy, DuplicateDataAsArray) {
  TMatrix m;
  SetCells(m, 2, 3, {1, 2, 3, 4, 5, 6});
  TDouble2DArray a;
  EXPECT_EQ(m.DuplicateDataAsArray(a), -1);
  EXPECT_TRUE(a.empty());
  a = {{}};
  EXPECT_EQ(m.DuplicateDataAsArray(a), -1);
  a = {{9, 9, 9, 9}, {9}, {9}, {9}};
  EXPECT_EQ(m.DuplicateDataAsArray(a), 0);
  EXPECT_EQ(a, (TDouble2DArray{{1, 2, 3}, {4, 5, 6}}));
}

// The array keeps its size and the copy is cut to it. Four zeros select the whole matrix, but a
// single 0 among real bounds counts as outside. The codes separate the causes: -1 empty array, -2
// column bounds, -3 row bounds, -4 target index.
TEST(MatrixCopy, CopyToArray) {
  TMatrix m;
  Grid(m);
  struct Case {
    int lc, lr, hc, hr, dc, dr, result;
    TDouble2DArray want;
  };
  // Three columns of two rows, one row less than the matrix has, so row 3 is cut in the full copy.
  // The refused cases expect this same value, which shows that a failing call stores nothing.
  const TDouble2DArray untouched{{0, 0}, {0, 0}, {0, 0}};
  for (const Case& c : {
           Case{0, 0, 0, 0, 0, 0, 0, {{11, 12}, {21, 22}, {31, 32}}},  // cut to what fits
           Case{2, 2, 3, 3, 1, 0, 0, {{0, 0}, {22, 23}, {32, 33}}},
           Case{3, 1, 2, 1, 0, 1, 0, {{0, 21}, {0, 31}, {0, 0}}},  // reversed columns: swapped
           Case{1, 3, 1, 2, 0, 0, -3, untouched},                  // reversed rows
           Case{1, 1, 4, 1, 0, 0, -2, untouched},                  // column bound outside
           Case{0, 1, 1, 1, 0, 0, -2, untouched},
           Case{1, 0, 1, 3, 0, 0, -3, untouched},  // row bound outside
           Case{1, 1, 1, 1, 3, 0, -4, untouched},
           Case{1, 1, 1, 1, 0, -1, -4, untouched},
       }) {
    TDouble2DArray a = untouched;
    EXPECT_EQ(m.CopyToArray(a, c.lc, c.lr, c.hc, c.hr, c.dc, c.dr), c.result) << c.lc << c.lr << c.hc << c.hr;
    EXPECT_EQ(a, c.want) << c.lc << c.lr << c.hc << c.hr << " " << c.dc << c.dr;
  }
  TDouble2DArray empty;
  EXPECT_EQ(m.CopyToArray(empty, 0, 0, 0, 0, 0, 0), -1);
  // A column shorter than the first takes what fits.
  TDouble2DArray ragged{{0, 0, 0}, {0}};
  // Matrix column 3 has no array column and is left out; the result is still 0, so cutting does
  // not count as an error.
  EXPECT_EQ(m.CopyToArray(ragged, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(ragged, (TDouble2DArray{{11, 12, 13}, {21}}));
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. A value beyond the
// int range is limited, so 1e12 becomes INT_MAX.
TEST(MatrixCopy, CopyToIntArrayRoundsHalfToEven) {
  TMatrix m;
  SetCells(m, 2, 3, {2.5, 3.5, -2.5, 1e12, -0.4, 7.6});
  TInt2DArray a{{0, 0, 0}, {0, 0, 0}};
  EXPECT_EQ(m.CopyToArray(a, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(a, (TInt2DArray{{2, 4, -2}, {INT_MAX, 0, 8}}));
}

TEST(MatrixCopy, CopyFromMatrix) {
  TMatrix src, m;
  Grid(src);
  struct Case {
    int lc, lr, hc, hr, dc, dr;
    std::vector<double> want;
  };
  // In the fifth case source (c, r) goes to (c - 1, r - 2): (2, 3) lands at (1, 1) and (3, 3) at
  // (2, 1), the rest falls outside. The last case uses extreme targets, where adding an offset in
  // plain int could overflow; nothing may be stored.
  for (const Case& c : {
           Case{2, 2, 3, 3, 1, 1, {22, 23, 0, 32, 33, 0, 0, 0, 0}},
           Case{3, 3, 2, 2, 2, 2, {0, 0, 0, 0, 22, 23, 0, 32, 33}},  // reversed pairs swapped
           Case{0, 0, 0, 0, 3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 11}},     // zeros: cell (1, 1)
           Case{-5, 9, 1, 9, 1, 1, {13, 0, 0, 0, 0, 0, 0, 0, 0}},    // bounds limited
           Case{1, 1, 3, 3, 0, -1, {23, 0, 0, 33, 0, 0, 0, 0, 0}},   // targets outside dropped
           Case{1, 1, 3, 3, INT_MAX, INT_MIN, std::vector<double>(9, 0)},
       }) {
    // m is shared by the cases, so it is zeroed first; otherwise cells of the previous case would
    // pass as copied ones.
    m.ResizeAndClear(3, 3);
    m.Fill(0);
    m.CopyFrom(&src, c.lc, c.lr, c.hc, c.hr, c.dc, c.dr);
    EXPECT_EQ(CellsOf(m), c.want) << c.lc << c.lr << c.hc << c.hr << " " << c.dc << c.dr;
  }
  // A null source is ignored.
  m.CopyFrom(static_cast<const TMatrix*>(nullptr), 0, 0, 0, 0, 1, 1);
}

TEST(MatrixCopy, CopiesIntoTheMatrixFirePerCellWithAHandler) {
  TMatrix src, m;
  Grid(src);
  // Sized before the recorder is attached, so the log holds the events of the copy alone.
  m.Resize(2, 2);
  EventRecorder rec;
  rec.Attach(m);
  // Four source cells, two of which fall outside: two stores and the final notification.
  m.CopyFrom(&src, 1, 1, 2, 2, 2, 1);
  EXPECT_EQ(rec.Log(), (Log{"change", "change", "change"}));
  EXPECT_EQ(CellsOf(m), (std::vector<double>{0, 0, 11, 12}));
}

// Source and target overlap. Copying downwards cell by cell in place would spread the first value
// and give 1, 1, 1, 1, 1. It is run with and without a handler, since both must read the old
// values.
TEST(MatrixCopy, CopyWithinTheMatrixReadsTheCellsAsTheyWere) {
  for (const bool handler : {false, true}) {
    TMatrix m;
    SetCells(m, 1, 5, {1, 2, 3, 4, 5});
    if (handler) m.OnChange = [](TObject*) {};
    m.CopyFrom(&m, 1, 1, 1, 4, 1, 2);  // rows 1..4 one row down
    EXPECT_EQ(CellsOf(m), (std::vector<double>{1, 1, 2, 3, 4})) << handler;
  }
}

// The handler runs in the middle of the copy and takes away cells that are still to be stored.
// Bounds worked out before the first event are then out of date, so later stores must respect the
// current size.
TEST(MatrixCopy, AHandlerThatShrinksTheMatrixCannotMakeACopyLeaveIt) {
  TMatrix src, m;
  Grid(src);
  m.Resize(3, 3);
  m.OnChange = [&](TObject*) {
    // The size test stops a nested notification from resizing again.
    if (m.NrOfColumns() > 1) m.Resize(1, 1);
  };
  m.CopyFrom(&src, 0, 0, 3, 3, 1, 1);
  EXPECT_EQ(m.NrOfColumns(), 1);
  TDoubleArray a{1, 2, 3, 4};
  // The handler is taken off while the matrix grows to 4 x 4, so the shrink can happen only inside
  // CopyFromArray.
  const auto shrink = m.OnChange;
  m.OnChange = nullptr;
  m.Resize(4, 4);
  m.OnChange = shrink;
  // The call still reports 0 although most of its target has gone.
  EXPECT_EQ(m.CopyFromArray(a, 0, 0, 1, 1, false), 0);
  EXPECT_EQ(m.NrOfColumns(), 1);
}

TEST(MatrixCopy, CopyFromCubeAndIntegerMatrix) {
  TMat3D cube;
  cube.Resize(2, 2, 3);
  // The value spells out layer, x and y: 211 is layer 2, x 1, y 1. A wrong layer or swapped axes
  // would be visible in the result.
  for (int x = 1; x <= 2; ++x)
    for (int y = 1; y <= 2; ++y)
      for (int z = 1; z <= 3; ++z) cube.SetVal(x, y, z, 100 * z + 10 * x + y);
  TMatrix m;
  m.Resize(2, 2);
  m.CopyFrom(&cube, 0, 0, 2, 2, 2, 1, 1);
  EXPECT_EQ(CellsOf(m), (std::vector<double>{211, 212, 221, 222}));
  m.CopyFrom(&cube, 1, 1, 2, 2, 9, 1, 1);  // layer clamped to 3
  EXPECT_EQ(CellsOf(m), (std::vector<double>{311, 312, 321, 322}));
  m.CopyFrom(&cube, 2, 2, 2, 2, -4, 1, 2);  // layer clamped to 1
  EXPECT_EQ(CellsOf(m), (std::vector<double>{311, 122, 321, 322}));

  TIntMatrix dense;
  dense.Resize(2, 1);
  dense.SetVal(1, 1, -5);
  dense.SetVal(2, 1, 2147483647);
  // The largest int arrives unchanged, since a double holds it exactly.
  m.CopyFrom(&dense, 1, 1, 2, 1, 1, 1);
  EXPECT_EQ(CellsOf(m), (std::vector<double>{-5, 122, 2147483647, 322}));

  std::unique_ptr<TIntMatrix> sparse(TIntMatrix::CreateSparse(nullptr, 4));
  m.Fill(1);
  m.CopyFrom(sparse.get(), 0, 0, 5, 5, 2, 2);  // empty: its one cell reads 0
  EXPECT_EQ(CellsOf(m), (std::vector<double>{1, 1, 1, 0}));
  // Storing at (2, 3) extends the sparse matrix; its neighbour (2, 2) was not set and reads as 0,
  // which overwrites the 1 at the target.
  sparse->SetVal(2, 3, 8);
  m.CopyFrom(sparse.get(), 2, 2, 2, 3, 1, 1);
  EXPECT_EQ(CellsOf(m), (std::vector<double>{0, 8, 1, 0}));
}

// Three call forms share one table. dimX and AsColumn false run along a row, dimY and AsColumn
// true down a column, as does the form without either. dimL stores nothing.
TEST(MatrixCopy, CopyFromVector) {
  TVector v;
  v.SetVecSize(3);
  for (int i = 1; i <= 3; ++i) v.SetVal(i, i);
  TMatrix m;
  struct Case {
    int form;  // 0 with Dim, 1 without (down a column), 2 with AsColumn
    TDims dim;
    bool asColumn;
    int first, last, dc, dr;
    std::vector<double> want;
  };
  for (const Case& c : {
           Case{0, dimX, false, 0, 0, 1, 2, {0, 1, 0, 2, 0, 3}},
           Case{0, dimY, false, 2, 3, 2, 1, {0, 0, 2, 3, 0, 0}},
           Case{0, dimL, false, 0, 0, 1, 1, {0, 0, 0, 0, 0, 0}},
           Case{1, dimX, false, 3, 1, 3, 2, {0, 0, 0, 0, 0, 1}},  // made valid, cut
           Case{2, dimX, false, 1, 2, 2, 2, {0, 0, 0, 1, 0, 2}},  // along a row
           Case{2, dimX, true, 1, 2, 0, 1, {0, 0, 0, 0, 0, 0}},
       }) {
    m.ResizeAndClear(3, 2);
    m.Fill(0);
    EventRecorder rec;
    rec.Attach(m);
    if (c.form == 0)
      m.CopyFromVec(c.dim, &v, c.first, c.last, c.dc, c.dr);
    else if (c.form == 1)
      m.CopyFromVec(&v, c.first, c.last, c.dc, c.dr);
    else
      m.CopyFromVec(&v, c.first, c.last, c.dc, c.dr, c.asColumn);
    EXPECT_EQ(CellsOf(m), c.want) << c.form << " " << int(c.dim) << " " << c.first << c.last << c.dc << c.dr;
    // The closing notification comes even when no element was stored, as with dimL or a target
    // column of 0.
    EXPECT_EQ(rec.Log().back(), "change");
    // m outlives rec, which ends with this pass, so the handlers go before the next resize and
    // fill.
    m.OnChange = nullptr;
    m.OnResize = nullptr;
  }
  EventRecorder rec;
  rec.Attach(m);
  // With a null vector even the closing notification is missing.
  m.CopyFromVec(dimX, nullptr, 0, 0, 1, 1);
  EXPECT_TRUE(rec.Log().empty());
}

// Col and Row give the place of array index 0, not of the first copied element, so a later start
// leaves a gap. A target start outside the matrix is refused with -5, unlike CopyFrom, which drops
// such cells one by one.
TEST(MatrixCopy, CopyFrom1DArray) {
  TMatrix m;
  struct Case {
    int first, last, col, row;
    bool asColumn;
    int result;
    std::vector<double> want;
  };
  const std::vector<double> zero(6, 0);
  for (const Case& c : {
           Case{0, 0, 1, 1, true, 0, {1, 2, 0, 0, 0, 0}},  // cut at the bottom
           Case{0, 0, 1, 2, false, 0, {0, 1, 0, 2, 0, 3}},
           Case{2, 3, 1, 1, false, 0, {0, 0, 0, 0, 3, 0}},  // index 0 at (Col, Row): 2 lands at column 3
           Case{3, 1, 1, 1, false, 0, {0, 0, 2, 0, 3, 0}},  // swapped
           Case{0, 4, 1, 1, true, -4, zero},
           Case{-1, 2, 1, 1, true, -4, zero},
           Case{0, 0, 4, 1, true, -5, zero},
           Case{0, 0, 1, 0, true, -5, zero},
       }) {
    m.ResizeAndClear(3, 2);
    m.Fill(0);
    // The integer array must give the same codes and cells as the double array.
    for (const bool ints : {false, true}) {
      m.Fill(0);
      const int result = ints ? m.CopyFromArray(TIntArray{1, 2, 3, 4}, c.first, c.last, c.col, c.row, c.asColumn)
                              : m.CopyFromArray(TDoubleArray{1, 2, 3, 4}, c.first, c.last, c.col, c.row, c.asColumn);
      EXPECT_EQ(result, c.result) << c.first << c.last << c.col << c.row << ints;
      EXPECT_EQ(CellsOf(m), c.want) << c.first << c.last << c.col << c.row << ints;
    }
  }
  EXPECT_EQ(m.CopyFromArray(TDoubleArray{}, 0, 0, 1, 1, true), -1);
  // Through SetVal: one OnChange per stored cell, none at the end.
  EventRecorder rec;
  rec.Attach(m);
  // The matrix has two rows, so 3 and 4 are cut and fire nothing.
  m.CopyFromArray(TDoubleArray{1, 2, 3, 4}, 0, 0, 1, 1, true);
  EXPECT_EQ(rec.Log(), (Log{"change", "change"}));
}

// Reversed bounds are not swapped here: they select nothing and return 0. A bound outside the
// array gives -2 for columns and -3 for rows, a target start outside the matrix -5.
TEST(MatrixCopy, CopyFrom2DArray) {
  TMatrix m;
  const TDouble2DArray src{{1, 2, 3}, {4, 5, 6}};
  struct Case {
    int lc, lr, hc, hr, col, row, result;
    std::vector<double> want;
  };
  const std::vector<double> zero(6, 0);
  for (const Case& c : {
           // The source has three rows and the matrix two, so 3 and 6 are cut. In the second case
           // Src[1][1] = 5 goes to (2, 2), while Src[1][2] would need row 3.
           Case{0, 0, 0, 0, 1, 1, 0, {1, 2, 4, 5, 0, 0}},
           Case{1, 1, 1, 2, 1, 1, 0, {0, 0, 0, 5, 0, 0}},  // Src[c][r] to (Col + c, Row + r)
           Case{1, 0, 0, 0, 1, 1, 0, zero},                // reversed columns: nothing, 0
           Case{0, 2, 1, 1, 1, 1, 0, zero},                // reversed rows: nothing, 0
           Case{0, 0, 2, 0, 1, 1, -2, zero},
           Case{0, 0, 0, 3, 1, 1, -3, zero},
           Case{0, -1, 0, 0, 1, 1, -3, zero},
           Case{0, 0, 0, 0, 4, 1, -5, zero},
       }) {
    m.ResizeAndClear(3, 2);
    m.Fill(0);
    EXPECT_EQ(m.CopyFromArray(src, c.lc, c.lr, c.hc, c.hr, c.col, c.row), c.result) << c.lc << c.lr << c.hc << c.hr;
    EXPECT_EQ(CellsOf(m), c.want) << c.lc << c.lr << c.hc << c.hr;
    // Cleared again so that the integer run cannot pass on cells left by the double run.
    m.Fill(0);
    EXPECT_EQ(m.CopyFromArray(TInt2DArray{{1, 2, 3}, {4, 5, 6}}, c.lc, c.lr, c.hc, c.hr, c.col, c.row), c.result);
    EXPECT_EQ(CellsOf(m), c.want);
  }
  EXPECT_EQ(m.CopyFromArray(TDouble2DArray{}, 0, 0, 0, 0, 1, 1), -1);
  EXPECT_EQ(m.CopyFromArray(TDouble2DArray{{}}, 0, 0, 0, 0, 1, 1), -1);
  // A ragged array copies what its columns hold.
  m.Fill(0);
  EXPECT_EQ(m.CopyFromArray(TDouble2DArray{{1, 2}, {3}}, 0, 0, 0, 0, 1, 1), 0);
  EXPECT_EQ(CellsOf(m), (std::vector<double>{1, 2, 3, 0, 0, 0}));
}

}  // namespace
}  // namespace qel
