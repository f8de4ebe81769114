/*
 * Checks the fill, series, diagonal, flip, transpose, serialize and remove routines on nested
 * arrays of one to four dimensions, against results worked out by hand or rebuilt in a loop. The
 * outermost index is the column, followed by rows, layers and slots. Where a routine returns a
 * code, 0 is success, -1 an empty array and -2 a refused argument; the remove routines return a
 * bool instead. Refusals are often followed by a check that the data kept their old values. The
 * tests share no state, so they can run in whatever order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "qel/math/Qel_openarrays.h"

namespace qel {
namespace {

// Number of cells of a nested array equal to V.
template <class A, class T>
int CountOf(const A& Arr, T V) {
  // Recurses while the elements have a size() of their own and compares at the first level that
  // has none. The branch is chosen at compile time, because x == V would not compile for an inner
  // array.
  int n = 0;
  for (const auto& x : Arr) {
    if constexpr (requires { x.size(); })
      n += CountOf(x, V);
    else
      n += (x == V);
  }
  return n;
}

// Cell [c][r] holds 100 * c + r, so 201 belongs to [2][1] and a misplaced value tells where it
// came from. Values stay distinct up to 100 rows.
TInt2DArray IntGrid(int Cols, int Rows) {
  TInt2DArray a(Cols, TIntArray(Rows));
  for (int c = 0; c < Cols; ++c)
    for (int r = 0; r < Rows; ++r) a[c][r] = 100 * c + r;
  return a;
}

TEST(FillArray, BoxIsRefusedRatherThanClamped) {
  TDouble2DArray d(3, TDoubleArray(4, 0));
  // The low corner comes first, then the high corner, both inclusive: columns 1 to 2 and rows 0 to
  // 3 make 2 * 4 = 8 cells.
  EXPECT_EQ(FillArray(d, 5.0, 1, 0, 2, 3), 0);
  EXPECT_EQ(CountOf(d, 5.0), 8);
  EXPECT_EQ(d[0], TDoubleArray(4, 0));

  TDouble2DArray e(3, TDoubleArray(4, 0));
  // Refused in turn for reversed columns, for row 4 where the last is 3, and for a negative row.
  // One count at the end covers the three calls.
  EXPECT_EQ(FillArray(e, 5.0, 2, 0, 1, 3), -2);
  EXPECT_EQ(FillArray(e, 5.0, 0, 0, 2, 4), -2);
  EXPECT_EQ(FillArray(e, 5.0, 0, -1, 2, 3), -2);
  EXPECT_EQ(CountOf(e, 5.0), 0);

  TIntArray v(5, 0);
  EXPECT_EQ(FillArray(v, 1, 1, 3), 0);
  EXPECT_EQ(v, (TIntArray{0, 1, 1, 1, 0}));
  EXPECT_EQ(FillArray(v, 1, 3, 5), -2);

  TInt3DArray i3(2, TInt2DArray(3, TIntArray(4)));
  EXPECT_EQ(FillArray(i3, 9, 0, 1, 1, 1, 2, 2), 0);
  EXPECT_EQ(CountOf(i3, 9), 2 * 2 * 2);
  TDouble4DArray d4(2, TDouble3DArray(2, TDouble2DArray(2, TDoubleArray(3))));
  // Corners (1, 0, 0, 2) and (1, 1, 1, 2) span 1 * 2 * 2 * 1 = 4 cells.
  EXPECT_EQ(FillArray(d4, 1.5, 1, 0, 0, 2, 1, 1, 1, 2), 0);
  EXPECT_EQ(CountOf(d4, 1.5), 4);
  EXPECT_EQ(d4[1][1][1][2], 1.5);
  EXPECT_EQ(FillArray(d4, 1.5, 0, 0, 0, 0, 1, 1, 1, 3), -2);
}

TEST(FillArray, WholeForms) {
  TBool2DArray b(2, TBoolArray(3));
  EXPECT_EQ(FillArray(b, true), 0);
  EXPECT_EQ(CountOf(b, true), 6);
  TInt4DArray i4(1, TInt3DArray(2, TInt2DArray(1, TIntArray(2))));
  EXPECT_EQ(FillArray(i4, -4), 0);
  EXPECT_EQ(CountOf(i4, -4), 4);

  TDoubleArray none;
  EXPECT_EQ(FillArray(none, 1.0), -1);
  TDouble2DArray noRows(3);
  EXPECT_EQ(FillArray(noRows, 1.0), -1);
  // The answer is -1 although row 0 does not exist either: emptiness outranks the box check.
  EXPECT_EQ(FillArray(noRows, 1.0, 0, 0, 0, 0), -1);
  TDouble4DArray noSlots(1, TDouble3DArray(1, TDouble2DArray(1)));
  EXPECT_EQ(FillArray(noSlots, 1.0), -1);
  TBoolArray noBools;
  EXPECT_EQ(FillArray(noBools, true), -1);
}

// Integer literals used with a double array must convert to its element type without making the
// overloaded call ambiguous.
TEST(FillArray, LiteralArgumentsPickTheMemberOfTheArray) {
  TDoubleArray d(2, 9);
  FillArray(d, 0);
  EXPECT_EQ(d, TDoubleArray(2, 0.0));
  FillArray(d, 1, 1, 1);
  EXPECT_EQ(d, (TDoubleArray{0.0, 1.0}));
  TDouble2DArray d2(1, TDoubleArray(3));
  FillArraySerial(d2, 0, 1);
  EXPECT_EQ(d2[0], (TDoubleArray{0, 1, 2}));
  FillArraySerial(d2, 0.5, 1.5);
  EXPECT_EQ(d2[0], (TDoubleArray{0.5, 2.0, 3.5}));
  TIntArray i(2);
  FillArray(i, 3);
  EXPECT_EQ(i, (TIntArray{3, 3}));
  TDoubleArray fromBools;
  // The value for false is passed before the value for true.
  BoolToNumArray(TBoolArray{true, false}, 0, 1, fromBools);
  EXPECT_EQ(fromBools, (TDoubleArray{1.0, 0.0}));
}

TEST(FillArraySerial, SeriesAndRunningSums) {
  TInt2DArray a(2, TIntArray(3));
  // Rows run fastest: cell [c][r] gets 10 + 5 * (3 * c + r), so column 1 carries on at 25.
  EXPECT_EQ(FillArraySerial(a, 10, 5), 0);
  EXPECT_EQ(a, (TInt2DArray{{10, 15, 20}, {25, 30, 35}}));

  TIntArray v(3, 7);
  EXPECT_EQ(FillArraySerial(v), 0);
  EXPECT_EQ(v, (TIntArray{0, 1, 2}));
  TIntArray none;
  EXPECT_EQ(FillArraySerial(none), -1);
  TInt3DArray noLayers(2, TInt2DArray(2));
  EXPECT_EQ(FillArraySerial(noLayers), -1);

  TInt3DArray c(2, TInt2DArray(2, TIntArray(2)));
  EXPECT_EQ(FillArraySerial(c), 0);  // layers fastest, then rows, then columns
  EXPECT_EQ(c, (TInt3DArray{{{0, 1}, {2, 3}}, {{4, 5}, {6, 7}}}));

  TIntArray w(3);
  // Signed overflow is undefined in C++, so plain int addition could not be relied on for this
  // wrap to INT_MIN.
  EXPECT_EQ(FillArraySerial(w, INT_MAX, 1), 0);  // wraps
  EXPECT_EQ(w, (TIntArray{INT_MAX, INT_MIN, INT_MIN + 1}));
  TInt2DArray w2(1, TIntArray(3));
  EXPECT_EQ(FillArraySerial(w2, INT_MIN, -1), 0);
  EXPECT_EQ(w2[0], (TIntArray{INT_MIN, INT_MAX, INT_MAX - 1}));
}

// The comparisons are exact on purpose. In one dimension a cell is start plus index times step; in
// more dimensions the step is added again and again, so rounding errors build up. Swapping one
// method for the other would change the last digits.
TEST(FillArraySerial, DoublesMultiplyInOneDimensionAndAddInMore) {
  TDoubleArray v(11);
  EXPECT_EQ(FillArraySerial(v, 0.0, 0.1), 0);
  EXPECT_EQ(v[10], 10 * 0.1);  // 1.0

  TDouble2DArray a(1, TDoubleArray(11));
  EXPECT_EQ(FillArraySerial(a, 0.0, 0.1), 0);
  double sum = 0.0;
  for (int i = 0; i < 10; ++i) sum += 0.1;
  EXPECT_EQ(a[0][10], sum);  // 0.9999999999999999
  EXPECT_NE(a[0][10], v[10]);

  TDouble4DArray noSlots(1, TDouble3DArray(1, TDouble2DArray(1)));
  EXPECT_EQ(FillArraySerial(noSlots, 1.0, 1.0), 0);  // only three sizes are tested
  EXPECT_TRUE(noSlots[0][0][0].empty());
  TDouble4DArray h(2, TDouble3DArray(1, TDouble2DArray(2, TDoubleArray(2))));
  EXPECT_EQ(FillArraySerial(h, 1.0, 2.0), 0);
  // The last of eight cells, at position 7 of the series: 1 + 2 * 7 = 15.
  EXPECT_EQ(h[1][0][1][1], 15.0);
  TDouble4DArray noLayers(1, TDouble3DArray(1));
  EXPECT_EQ(FillArraySerial(noLayers, 1.0, 1.0), -1);
}

TEST(FillDiagArray, SquareCubeAndHypercube) {
  TDouble2DArray d(3, TDoubleArray(3, 4.0));
  EXPECT_EQ(FillDiagArray(d, 7.0), 0);
  EXPECT_EQ(d, (TDouble2DArray{{7, 0, 0}, {0, 7, 0}, {0, 0, 7}}));

  TDouble2DArray r(3, TDoubleArray(2, 4.0));
  // Unequal sizes must be noticed before the off-diagonal cells are cleared.
  EXPECT_EQ(FillDiagArray(r, 7.0), -2);
  EXPECT_EQ(r, TDouble2DArray(3, TDoubleArray(2, 4.0)));
  TInt3DArray notCube(2, TInt2DArray(2, TIntArray(3, 4)));
  EXPECT_EQ(FillDiagArray(notCube, 1), -2);
  EXPECT_EQ(CountOf(notCube, 4), 12);

  TInt4DArray h(2, TInt3DArray(2, TInt2DArray(2, TIntArray(2, 9))));
  EXPECT_EQ(FillDiagArray(h, 5), 0);
  // Of the 16 cells, two have four equal indices; the other 14 lose their nines and become 0.
  EXPECT_EQ(CountOf(h, 5), 2);
  EXPECT_EQ(CountOf(h, 0), 14);
  EXPECT_EQ(h[1][1][1][1], 5);

  TDouble3DArray empty;
  EXPECT_EQ(FillDiagArray(empty, 1.0), -1);
}

TEST(FlipDimArray, EachDimensionAndRefusals) {
  TIntArray v{1, 2, 3, 4, 5};
  EXPECT_EQ(FlipDimArray(v, 1), 0);
  EXPECT_EQ(v, (TIntArray{5, 4, 3, 2, 1}));
  EXPECT_EQ(FlipDimArray(v, 2), -2);
  EXPECT_EQ(FlipDimArray(v, 0), -2);
  TDoubleArray one{3};
  EXPECT_EQ(FlipDimArray(one, 1), 0);
  EXPECT_EQ(one, TDoubleArray{3});
  TDoubleArray none;
  EXPECT_EQ(FlipDimArray(none, 1), -1);

  TInt2DArray g = IntGrid(3, 2);
  EXPECT_EQ(FlipDimArray(g, 1), 0);
  EXPECT_EQ(g, (TInt2DArray{{200, 201}, {100, 101}, {0, 1}}));
  EXPECT_EQ(FlipDimArray(g, 2), 0);
  EXPECT_EQ(g, (TInt2DArray{{201, 200}, {101, 100}, {1, 0}}));

  TDouble4DArray h(2, TDouble3DArray(2, TDouble2DArray(2, TDoubleArray(3))));
  FillArraySerial(h, 0.0, 1.0);
  const TDouble4DArray before = h;
  EXPECT_EQ(FlipDimArray(h, 5), -2);
  EXPECT_EQ(FlipDimArray(h, 0), -2);
  EXPECT_EQ(h, before);
  EXPECT_EQ(FlipDimArray(h, 4), 0);
  // This run began at 12 + 3 = 15 and held 15, 16, 17; flipping the slots reverses it. Flipping
  // the layers below then exchanges it whole with its neighbour, which held 12 to 14.
  EXPECT_EQ(h[1][0][1], (TDoubleArray{17, 16, 15}));
  EXPECT_EQ(FlipDimArray(h, 3), 0);
  EXPECT_EQ(h[1][0][0], (TDoubleArray{17, 16, 15}));
  EXPECT_EQ(h[1][0][1], (TDoubleArray{14, 13, 12}));

  TInt3DArray c(1, TInt2DArray(2, TIntArray{1, 2}));
  c[0][1] = {3, 4};
  EXPECT_EQ(FlipDimArray(c, 2), 0);
  EXPECT_EQ(c, (TInt3DArray{{{3, 4}, {1, 2}}}));
}

TEST(FlipDimArray, EveryDimensionReversesOnlyItsOwnIndex) {
  // Sizes 2, 3, 4 (and 5): each cell names its indices, so a flip along the wrong index shows.
  TInt3DArray c3(2, TInt2DArray(3, TIntArray(4)));
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 4; ++k) c3[i][j][k] = 100 * i + 10 * j + k;
  const int size3[] = {2, 3, 4};
  for (int dim = 1; dim <= 3; ++dim) {
    TInt3DArray f = c3;
    ASSERT_EQ(FlipDimArray(f, dim), 0);
    int wrong = 0;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 4; ++k) {
          int idx[] = {i, j, k};
          // Mirrors the index under test and leaves the others alone. For dim 2, j = 0 must come
          // from 3 - 1 - 0 = 2.
          idx[dim - 1] = size3[dim - 1] - 1 - idx[dim - 1];
          wrong += f[i][j][k] != c3[idx[0]][idx[1]][idx[2]];
        }
    EXPECT_EQ(wrong, 0) << "Dim " << dim;
  }
  TInt3DArray f = c3;
  EXPECT_EQ(FlipDimArray(f, 4), -2);
  EXPECT_EQ(f, c3);

  TDouble4DArray h(2, TDouble3DArray(3, TDouble2DArray(4, TDoubleArray(5))));
  FillArraySerial(h, 0.0, 1.0);
  const int size4[] = {2, 3, 4, 5};
  for (int dim = 1; dim <= 4; ++dim) {
    TDouble4DArray g = h;
    ASSERT_EQ(FlipDimArray(g, dim), 0);
    int wrong = 0;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 4; ++k)
          for (int t = 0; t < 5; ++t) {
            int idx[] = {i, j, k, t};
            idx[dim - 1] = size4[dim - 1] - 1 - idx[dim - 1];
            wrong += g[i][j][k][t] != h[idx[0]][idx[1]][idx[2]][idx[3]];
          }
    EXPECT_EQ(wrong, 0) << "Dim " << dim;
  }
  TInt4DArray noSlots(1, TInt3DArray(1, TInt2DArray(1)));
  EXPECT_EQ(FlipDimArray(noSlots, 9), -1);  // emptiness is tested before the dimension
}

TEST(TransposeArray, SwapsColumnsAndRows) {
  TDouble2DArray a{{1, 2, 3}, {4, 5, 6}};
  EXPECT_EQ(TransposeArray(a), 0);
  EXPECT_EQ(a, (TDouble2DArray{{1, 4}, {2, 5}, {3, 6}}));

  // Larger than one tile in both directions, with partial tiles at the edges.
  const TInt2DArray g = IntGrid(37, 70);
  TInt2DArray t = g;
  EXPECT_EQ(TransposeArray(t), 0);
  // ASSERT ends the test here; with EXPECT the loop would go on to index columns that may not
  // exist.
  ASSERT_EQ(t.size(), 70u);
  bool same = true;
  for (int r = 0; r < 70; ++r) {
    ASSERT_EQ(t[r].size(), 37u);
    for (int c = 0; c < 37; ++c) same = same && t[r][c] == g[c][r];
  }
  EXPECT_TRUE(same);

  TBool2DArray b{{true, false}};
  EXPECT_EQ(TransposeArray(b), 0);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_TRUE(b[0].size() == 1 && b[0][0] && !b[1][0]);

  TInt2DArray noRows(2);
  EXPECT_EQ(TransposeArray(noRows), -1);
  EXPECT_EQ(noRows.size(), 2u);
}

TEST(SerializeArray, ByColumnsOrByRows) {
  const TDouble2DArray a{{1, 2, 3}, {4, 5, 6}};
  TDoubleArray d;
  // False walks row by row across the columns, true goes column by column.
  SerializeArray(a, false, d);
  EXPECT_EQ(d, (TDoubleArray{1, 4, 2, 5, 3, 6}));
  SerializeArray(a, true, d);
  EXPECT_EQ(d, (TDoubleArray{1, 2, 3, 4, 5, 6}));
  SerializeArray(TDouble2DArray(2), true, d);
  EXPECT_EQ(d.size(), 6u);  // empty source: Dest as it was

  const TInt2DArray g = IntGrid(37, 70);
  TIntArray s;
  SerializeArray(g, false, s);
  ASSERT_EQ(s.size(), 37u * 70u);
  bool same = true;
  for (int r = 0; r < 70; ++r)
    for (int c = 0; c < 37; ++c) same = same && s[r * 37 + c] == g[c][r];
  EXPECT_TRUE(same);

  TInt2DArray self = IntGrid(2, 2);
  // The source is {{0, 1}, {100, 101}}. Storing the first output in self[1][0] would destroy 100
  // before it is read, so the output must be complete before it replaces Dest.
  SerializeArray(self, false, self[1]);  // Dest is a column of Src
  EXPECT_EQ(self[1], (TIntArray{0, 100, 1, 101}));
}

TEST(RemoveRowColumn, ShrinkByOne) {
  TDouble2DArray a{{1, 2, 3}, {4, 5, 6}};
  EXPECT_TRUE(RemoveRow(a, 1));
  EXPECT_EQ(a, (TDouble2DArray{{1, 3}, {4, 6}}));
  EXPECT_FALSE(RemoveRow(a, 3));
  EXPECT_FALSE(RemoveRow(a, -1));
  EXPECT_FALSE(RemoveColumn(a, 2));
  EXPECT_EQ(a, (TDouble2DArray{{1, 3}, {4, 6}}));
  EXPECT_TRUE(RemoveColumn(a, 0));
  EXPECT_EQ(a, (TDouble2DArray{{4, 6}}));
  EXPECT_TRUE(RemoveColumn(a, 0));
  // Removing the last column empties the outer vector, and both routines then return false.
  EXPECT_TRUE(a.empty());
  EXPECT_FALSE(RemoveColumn(a, 0));
  EXPECT_FALSE(RemoveRow(a, 0));

  TInt2DArray one{{7}, {8}};
  EXPECT_TRUE(RemoveRow(one, 0));
  EXPECT_EQ(one, TInt2DArray(2));
  EXPECT_FALSE(RemoveRow(one, 0));
  EXPECT_FALSE(RemoveColumn(one, 0));  // columns without rows are empty
}

TEST(RaggedArrays, InPlaceRoutinesStayInsideStorage) {
  // Outside the contract: these only have to stay within the vectors they are given.
  TInt2DArray r{{1, 2, 3}, {4}};
  // The box is accepted although column 1 has a single row. Its rows 1 and 2 do not exist and are
  // passed over, so the 4 survives.
  EXPECT_EQ(FillArray(r, 0, 0, 1, 1, 2), 0);
  EXPECT_EQ(r, (TInt2DArray{{1, 0, 0}, {4}}));
  EXPECT_EQ(FillArraySerial(r), 0);
  TInt2DArray dg{{1, 2}, {3}};
  EXPECT_EQ(FillDiagArray(dg, 1), 0);
  // Cell [1][1] does not exist and is skipped; [1][0] lies off the diagonal and is cleared.
  EXPECT_EQ(dg, (TInt2DArray{{1, 0}, {0}}));
  TInt2DArray t{{1, 2}, {3}};
  EXPECT_EQ(TransposeArray(t), 0);
  EXPECT_EQ(t, (TInt2DArray{{1, 3}, {2, 0}}));
  TIntArray s;
  SerializeArray(TInt2DArray{{1, 2}, {3}}, false, s);
  EXPECT_EQ(s, (TIntArray{1, 3, 2, 0}));
  TInt2DArray rr{{1, 2, 3}, {4}};
  EXPECT_TRUE(RemoveRow(rr, 2));
  // The short column is padded with 0 to the new length of two rows.
  EXPECT_EQ(rr, (TInt2DArray{{1, 2}, {4, 0}}));
}

}  // namespace
}  // namespace qel
