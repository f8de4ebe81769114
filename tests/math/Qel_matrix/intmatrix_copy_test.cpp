/*
 * Checks how TIntMatrix copies lines and blocks to vectors and arrays, takes them back from
 * arrays, and condenses its lines into an edge vector. Tables of cases give bounds, a destination
 * and the expected cells or result code. Targets are filled with a marker first, which separates
 * untouched elements from zeroed ones. Matrix and vector positions count from 1, array positions
 * from 0. Where both storages support a copy, a dense and a sparse matrix with the same cells must
 * give the same result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "qel/base/Qel_univconst/constants.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "tests/math/Qel_matrix/helpers.h"
#include "tests/math/Qel_matrix/intmatrix_helpers.h"
#include "tests/support/event_recorder.h"

namespace qel {
namespace {

using qeltest::CellsOf;
using qeltest::EventRecorder;
using qeltest::Log;
using qeltest::SetCells;
using qeltest::SparseWith;
using qeltest::Store;

// Turns the 1-based vector into a std::vector so that a whole result can be compared at once.
std::vector<int> ElementsOf(const TIntVector& v) {
  std::vector<int> e;
  for (int i = 1; i <= v.NrOfElem(); ++i) e.push_back(v.GetVal(i));
  return e;
}

// Sizes the vector and then fills it with a marker that does not occur among the expected copied
// values.
void Prepare(TIntVector& v, int n, int fill) {
  v.SetIntVecSize(n);
  v.Fill(fill);
}

// Dense and sparse matrices of 10 columns and 3 rows with cell (c, r) = 10 * c + r.
struct Pair {
  TIntMatrix dense;
  // Starts without columns or rows and grows as the constructor writes cells beyond its size.
  std::unique_ptr<TIntMatrix> sparse = SparseWith({});
  Pair() {
    dense.Resize(10, 3);
    for (int c = 1; c <= 10; ++c)
      for (int r = 1; r <= 3; ++r) {
        dense.SetVal(c, r, 10 * c + r);
        sparse->SetVal(c, r, 10 * c + r);
      }
  }
};

TEST(IntMatrixCopy, RowsAndColumnsToVectors) {
  Pair p;
  struct Case {
    const char* what;
    bool row;
    int line, first, last;
    int size;
    std::vector<int> want;
  };
  // Bounds of 0 and 0 select the whole line, reversed bounds are swapped, and a line number past
  // the edge is clamped. Elements after the copied cells become 0: row 7 is taken as row 3, and
  // columns 4 to 2 give 23, 33, 43, 0, 0. Cells that do not fit are dropped.
  for (const Case& k : {
           Case{"columns 2..9 into 5 elements", true, 1, 2, 9, 5, {21, 31, 41, 51, 61}},
           Case{"reversed columns, row clamped", true, 7, 4, 2, 5, {23, 33, 43, 0, 0}},
           Case{"whole row", true, 2, 0, 0, 10, {12, 22, 32, 42, 52, 62, 72, 82, 92, 102}},
           Case{"rows 2..3 of column 4", false, 4, 2, 3, 3, {42, 43, 0}},
           Case{"column clamped", false, 12, 0, 0, 2, {101, 102}},
       }) {
    for (const TIntMatrix* m : {&p.dense, p.sparse.get()}) {
      TIntVector v;
      Prepare(v, k.size, -7);
      if (k.row)
        m->CopyRowToVec(&v, k.line, k.first, k.last);
      else
        m->CopyColToVec(&v, k.line, k.first, k.last);
      EXPECT_EQ(ElementsOf(v), k.want) << k.what;
    }
  }
  p.dense.CopyRowToVec(nullptr, 1, 1, 2);  // nil does nothing
}

TEST(IntMatrixCopy, ToVectorsFromAGivenElement) {
  Pair p;
  struct Case {
    int first, last, destElem;
    std::vector<int> want;  // 4 elements; -7 means untouched
  };
  // The first cell of the range lands on destElem, and the others follow. With -1, the cells of
  // columns 2, 3 and 4 fall on elements -1, 0 and 1, so 41 alone is kept.
  for (const Case& k : {
           Case{2, 4, 2, {0, 21, 31, 41}},
           Case{2, 4, 3, {0, 0, 21, 31}},     // the rest cut
           Case{2, 4, -1, {41, 0, 0, 0}},     // the first cells dropped
           Case{2, 4, -2, {-7, -7, -7, -7}},  // nothing lands inside: nothing at all
           Case{2, 4, 5, {-7, -7, -7, -7}},
       }) {
    TIntVector row, col;
    Prepare(row, 4, -7);
    Prepare(col, 4, -7);
    EventRecorder rec;
    rec.Attach(row);
    p.dense.CopyRowToVec(&row, 1, k.first, k.last, k.destElem);
    EXPECT_EQ(ElementsOf(row), k.want) << k.destElem;
    // The zeroing, then one event per stored cell; nothing at all when nothing lands inside.
    const auto stored = static_cast<size_t>(std::count_if(k.want.begin(), k.want.end(), [](int x) { return x > 0; }));
    // Copied cells are positive, while zeroed elements and the marker are not, so counting
    // positive values gives the stored cells. For destination 3 that is two, hence three events
    // with the zeroing.
    EXPECT_EQ(rec.Count("change"), k.want[0] == -7 ? 0u : 1 + stored);
    // The column form works on sparse storage too (rows 1..3 of column 2 hold 21..23).
    p.sparse->CopyColToVec(&col, 2, k.first - 1, k.last - 1, k.destElem);
    std::vector<int> want = k.want;
    for (int& x : want) {
      // Derives the column's cells from the row's: 31 / 10 is 3, and 3 + 19 is 22. Zeros and
      // markers stay as they are.
      if (x > 0) x = x / 10 + 19;  // cell (2, r) where the row held cell (r + 1, 1)
    }
    EXPECT_EQ(ElementsOf(col), want) << k.destElem;
  }
}

TEST(IntMatrixCopy, LinesToArrays) {
  Pair p;
  struct Case {
    int destElem;
    std::vector<int> want;
  };
  for (const TIntMatrix* m : {&p.dense, p.sparse.get()}) {
    // The destination is a 0-based index here. At -1 the first cell, 11, is dropped and the rest
    // of the array is zeroed. At -3 or 4 none of the three cells falls inside, and the array keeps
    // its fives.
    for (const Case& k : {Case{-1, {12, 13, 0, 0}}, Case{0, {11, 12, 13, 0}}, Case{2, {0, 0, 11, 12}},
                          Case{-3, {5, 5, 5, 5}}, Case{4, {5, 5, 5, 5}}}) {
      TIntArray a(4, 5);
      m->CopyColTo1DArray(a, 1, 0, 0, k.destElem);
      EXPECT_EQ(a, k.want) << k.destElem;
    }
    TIntArray a(3, 5);
    // The upper bound 12 is clamped to 10, and the third cell, 103, falls beyond the array's end.
    m->CopyRowTo1DArray(a, 3, 8, 12, 1);  // columns 8..10 of row 3
    EXPECT_EQ(a, (TIntArray{0, 83, 93}));
    TIntArray empty;
    m->CopyRowTo1DArray(empty, 1, 1, 2, 0);
    EXPECT_TRUE(empty.empty());
  }
}

TEST(IntMatrixCopy, CopyToArrayCodes) {
  Pair p;
  TIntMatrix& m = p.dense;
  struct Case {
    const char* what;
    int lc, lr, hc, hr, dc, dr, result;
  };
  // The codes name the argument refused: -2 a column bound, -3 a row bound, -4 the destination.
  // Reversed columns are accepted, whereas reversed rows are refused with -3.
  for (const Case& k : {
           Case{"whole, cut to fit", 0, 0, 0, 0, 0, 0, 0},
           Case{"reversed columns inside", 3, 1, 2, 2, 1, 1, 0},
           Case{"reversed rows", 2, 2, 3, 1, 0, 0, -3},
           Case{"column bound outside", 0, 1, 11, 1, 0, 0, -2},
           Case{"row bound outside", 1, 0, 1, 4, 0, 0, -3},
           Case{"destination column", 1, 1, 1, 1, 3, 0, -4},
           Case{"destination row", 1, 1, 1, 1, 0, -1, -4},
       }) {
    // Three columns of two rows, indexed by column first. The -1 in the elements shows that a
    // refused call wrote nothing.
    TInt2DArray ia(3, TIntArray(2, -1));
    TDouble2DArray da(3, TDoubleArray(2, -1));
    EXPECT_EQ(m.CopyToArray(ia, k.lc, k.lr, k.hc, k.hr, k.dc, k.dr), k.result) << k.what;
    EXPECT_EQ(m.CopyToArray(da, k.lc, k.lr, k.hc, k.hr, k.dc, k.dr), k.result) << k.what;
    if (k.result != 0) {
      EXPECT_EQ(ia, TInt2DArray(3, TIntArray(2, -1))) << k.what;
    } else if (k.lc == 0) {
      EXPECT_EQ(ia, (TInt2DArray{{11, 12}, {21, 22}, {31, 32}}));
      EXPECT_EQ(da, (TDouble2DArray{{11, 12}, {21, 22}, {31, 32}}));
    } else {
      // Columns 2 and 3 go to array columns 1 and 2, starting at array row 1. Their second row
      // would land at index 2 and is cut.
      EXPECT_EQ(ia, (TInt2DArray{{-1, -1}, {-1, 21}, {-1, 31}}));
    }
  }
  TInt2DArray none;
  EXPECT_EQ(m.CopyToArray(none, 0, 0, 0, 0, 0, 0), -1);
  // Two columns without rows are refused like an array without columns.
  TInt2DArray noRows(2);
  EXPECT_EQ(m.CopyToArray(noRows, 0, 0, 0, 0, 0, 0), -1);

  EXPECT_EQ(m.DuplicateDataAsArray(none), -1);
  // One empty column is enough for DuplicateDataAsArray to accept the array and size it to the
  // matrix; an array without columns is refused.
  TInt2DArray some{{}};
  EXPECT_EQ(m.DuplicateDataAsArray(some), 0);
  ASSERT_EQ(some.size(), 10u);
  EXPECT_EQ(some[9], (TIntArray{101, 102, 103}));
}

TEST(IntMatrixCopy, OneDimensionalArraysIntoTheMatrix) {
  const TIntArray ten{10, 20, 30};
  const TDoubleArray reals{2.5, 3.5, -0.5, 1e12};
  struct Case {
    const char* what;
    int first, last, col, row;
    bool asColumn;
    int result;
    std::vector<int> want;  // 3 x 4, column by column
  };
  // Element i goes to the start position plus i, not plus i - first: index 1 with start row 1
  // lands in row 2. Bounds of 0 and 0 mean the whole array. In the reversed case 10 and 20 land in
  // rows 3 and 4 of column 2, and 30 is cut.
  for (const Case& k : {
           Case{"index is the offset", 1, 2, 1, 1, true, 0, {0, 20, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
           Case{"whole, along the row", 0, 0, 1, 2, false, 0, {0, 10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0}},
           Case{"reversed, cut at the edge", 2, 0, 2, 3, true, 0, {0, 0, 0, 0, 0, 0, 10, 20, 0, 0, 0, 0}},
           Case{"bound outside", 0, 3, 1, 1, true, -4, {}},
           Case{"negative bound", -1, 1, 1, 1, true, -4, {}},
           Case{"column outside", 0, 0, 4, 1, true, -5, {}},
           Case{"row outside", 0, 0, 1, 0, true, -5, {}},
       }) {
    TIntMatrix m;
    m.Resize(3, 4);
    EXPECT_EQ(m.CopyFromArray(ten, k.first, k.last, k.col, k.row, k.asColumn), k.result) << k.what;
    // A refused call must leave all 12 cells at zero.
    EXPECT_EQ(CellsOf(m), k.result == 0 ? k.want : std::vector<int>(12, 0)) << k.what;
  }
  TIntMatrix m;
  m.Resize(3, 4);
  EXPECT_EQ(m.CopyFromArray(TIntArray{}, 0, 0, 1, 1, true), -1);
  EXPECT_EQ(m.CopyFromArray(TDoubleArray{}, 5, 5, 9, 9, true), -1);  // the first test decides
  EventRecorder rec;
  rec.Attach(m);
  // 2.5 becomes 2 and 3.5 becomes 4, -0.5 becomes 0, and 1e12 is held at INT_MAX.
  EXPECT_EQ(m.CopyFromArray(reals, 0, 0, 1, 1, true), 0);  // rounded, halves to even; saturated
  EXPECT_EQ(CellsOf(m), (std::vector<int>{2, 4, 0, INT_MAX, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(rec.Log(), Log(4, "change"));  // one per stored cell, none at the end

  // A sparse matrix grows where a cell beyond its size is written.
  auto sp = SparseWith({{2, 2, 1}});
  // The old 1 at (2, 2) is overwritten by 20, and writing row 3 extends the matrix from two rows
  // to three.
  EXPECT_EQ(sp->CopyFromArray(ten, 0, 0, 2, 1, true), 0);
  EXPECT_EQ(Store(*sp), (std::vector<std::tuple<int, int, int>>{{2, 1, 10}, {2, 2, 20}, {2, 3, 30}}));
  EXPECT_EQ(sp->NrOfRows(), 3);
  auto empty = SparseWith({});
  EXPECT_EQ(empty->CopyFromArray(ten, 0, 0, 1, 1, true), -5);  // no columns yet
}

TEST(IntMatrixCopy, TwoDimensionalArraysIntoTheMatrix) {
  const TInt2DArray src{{1, 2, 3}, {4, 5, 6}};  // two columns of three rows
  const TDouble2DArray reals{{0.5, 1.5}};
  struct Case {
    const char* what;
    int lc, lr, hc, hr, col, row, result;
    std::vector<int> want;  // 3 x 3
  };
  // Source element [x][y] goes to column col + x and row row + y, so [1][2] with start (2, 1)
  // reaches (3, 3). Reversed bounds succeed without copying, unlike the one-dimensional form,
  // which swaps them. When several arguments are wrong, the column bound decides the code.
  for (const Case& k : {
           Case{"whole, cut at the edges", 0, 0, 0, 0, 2, 2, 0, {0, 0, 0, 0, 1, 2, 0, 4, 5}},
           Case{"indices are offsets", 1, 2, 1, 2, 2, 1, 0, {0, 0, 0, 0, 0, 0, 0, 0, 6}},
           Case{"reversed copies nothing", 1, 0, 0, 2, 1, 1, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
           Case{"column bound", 0, 0, 2, 1, 1, 1, -2, {}},
           Case{"row bound", 0, 0, 1, 3, 1, 1, -3, {}},
           Case{"column bound first", 5, 5, 5, 5, 9, 9, -2, {}},
           Case{"target outside", 0, 0, 0, 0, 1, 4, -5, {}},
       }) {
    TIntMatrix m;
    m.Resize(3, 3);
    EXPECT_EQ(m.CopyFromArray(src, k.lc, k.lr, k.hc, k.hr, k.col, k.row), k.result) << k.what;
    EXPECT_EQ(CellsOf(m), k.result == 0 ? k.want : std::vector<int>(9, 0)) << k.what;
  }
  TIntMatrix m;
  m.Resize(3, 3);
  EXPECT_EQ(m.CopyFromArray(TInt2DArray{}, 0, 0, 0, 0, 1, 1), -1);
  EXPECT_EQ(m.CopyFromArray(TInt2DArray{{}}, 0, 0, 0, 0, 1, 1), -1);
  EXPECT_EQ(m.CopyFromArray(reals, 0, 0, 0, 0, 2, 2), 0);
  EXPECT_EQ(CellsOf(m), (std::vector<int>{0, 0, 0, 0, 0, 2, 0, 0, 0}));  // (2, 2) = 0, (2, 3) = 2
  auto sp = SparseWith({{1, 1, 9}});
  // The sparse target starts at 1 x 1 and grows to the 2 x 3 size of the source, while the dense
  // target above cuts what does not fit.
  EXPECT_EQ(sp->CopyFromArray(src, 0, 0, 0, 0, 1, 1), 0);
  EXPECT_EQ(std::pair(sp->NrOfColumns(), sp->NrOfRows()), std::pair(2, 3));
  EXPECT_EQ(sp->GetVal(2, 3), 6);
}

TEST(IntMatrixCopy, EdgeVectors) {
  TIntMatrix m;
  SetCells(m, 2, 4, {1, 2, 3, 6, 10, 20, 30, 40});  // columns (1, 2, 3, 6) and (10, 20, 30, 40)
  TVector v;
  EventRecorder rec;
  rec.Attach(v);
  // orHoriz yields one value per column and orVert one per row. The mean of (1, 2, 3, 6) is 12 / 4
  // = 3.
  EXPECT_EQ(m.EdgeVector(orHoriz, eopMean, TIntArray{}, &v), 0);
  EXPECT_EQ(v.NrOfElem(), 2);
  EXPECT_DOUBLE_EQ(v.GetVal(1), 3);
  EXPECT_DOUBLE_EQ(v.GetVal(2), 25);
  // The vector starts with one element, so it is resized first; the last two events belong to the
  // two values stored.
  EXPECT_EQ(rec.Log(), (Log{"change", "resize", "change", "change"}));

  struct Case {
    TOrientation orient;
    TEdgeOp op;
    TIntArray ix;
    int result;
    std::vector<double> want;
  };
  // The list names the 0-based lines to combine, and an empty list means all of them. An index
  // outside is skipped and reported as -2, yet the values are still computed from the rest. With
  // nothing left, the minimum keeps its starting value uc_MaxDouble and the mean is 0. The
  // deviation divides by n - 1: for (1, 2, 3, 6) it is the root of 14 / 3.
  for (const Case& k : {
           Case{orHoriz, eopMean, {0, 9}, -2, {1, 10}},  // row 9 skipped, 0-based row 0 used
           Case{orHoriz, eopSum, {3, 3}, 0, {12, 80}},   // an index listed twice counts twice
           Case{orVert, eopMax, {}, 0, {10, 20, 30, 40}},
           Case{orVert, eopMin, {1}, 0, {10, 20, 30, 40}},  // 0-based: the second column
           Case{orVert, eopMin, {2}, -2, {uc_MaxDouble, uc_MaxDouble, uc_MaxDouble, uc_MaxDouble}},
           Case{orVert, eopMean, {-1}, -2, {0, 0, 0, 0}},
           Case{orHoriz, eopStdDev, {}, 0, {2.160246899469287, 12.909944487358056}},
           Case{orVert, eopStdDev, {}, 0, {0, 0, 0, 0}},  // fewer than three values
       }) {
    EXPECT_EQ(m.EdgeVector(k.orient, k.op, k.ix, &v), k.result);
    ASSERT_EQ(v.NrOfElem(), static_cast<int>(k.want.size()));
    for (size_t i = 0; i < k.want.size(); ++i) EXPECT_NEAR(v.GetVal(static_cast<int>(i + 1)), k.want[i], 1e-12);
  }
  // The form without a list combines all columns: 6 + 40 = 46 in row 4.
  m.EdgeVector(orVert, eopSum, &v);
  EXPECT_DOUBLE_EQ(v.GetVal(4), 46);
  EXPECT_EQ(m.EdgeVector(orVert, eopSum, TIntArray{}, nullptr), -1);
}

}  // namespace
}  // namespace qel
