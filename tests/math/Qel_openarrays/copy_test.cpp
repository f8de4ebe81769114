/*
 * Checks the functions that copy arrays of one to four dimensions: whole clones with type
 * conversion, block copies, columns and rows taken out or put in, plus bool-to-number mapping and
 * comparison. Arrays are nested vectors indexed by column first, then row, layer and time slot.
 * The tests compare the return code, 0 or a negative number, and then Dest, which has to keep its
 * old content when a call is refused. A source that shares storage with Dest must give the same
 * result as a copy taken beforehand. Grid and IntGrid build inputs whose values show where a cell
 * came from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "qel/math/Qel_openarrays.h"
#include "qel/platform/rtl/numconv.h"
#include "tests/support/cpu_levels.h"

namespace qel {
namespace {

// [c][r] = 10 * c + r, so every value names its cell.
TDouble2DArray Grid(int Cols, int Rows) {
  // The outer vector holds the columns, so Grid(2, 3) is {{0, 1, 2}, {10, 11, 12}}. Keep Rows at
  // 10 or below: with 11 rows, [0][10] and [1][0] would both be 10 and a misplaced cell could go
  // unnoticed.
  TDouble2DArray a(Cols, TDoubleArray(Rows));
  for (int c = 0; c < Cols; ++c)
    for (int r = 0; r < Rows; ++r) a[c][r] = 10 * c + r;
  return a;
}

// Integer twin of Grid for the TInt2DArray overloads, with the same bound of ten rows.
TInt2DArray IntGrid(int Cols, int Rows) {
  TInt2DArray a(Cols, TIntArray(Rows));
  for (int c = 0; c < Cols; ++c)
    for (int r = 0; r < Rows; ++r) a[c][r] = 10 * c + r;
  return a;
}

// An array counts as empty as soon as its innermost dimension has no cells, whatever the outer
// sizes are. Dest starts with content in each case, so a Dest that was cleared or resized before
// the check would show.
TEST(CloneArray, EmptySourcesLeaveDestAlone) {
  const TDoubleArray keep1{1, 2};
  TDoubleArray d1 = keep1;
  EXPECT_EQ(CloneArray(TDoubleArray{}, d1), -1);
  EXPECT_EQ(d1, keep1);

  const TInt2DArray keep2 = IntGrid(2, 2);
  TInt2DArray d2 = keep2;
  EXPECT_EQ(CloneArray(TInt2DArray(3), d2), -1);  // columns without rows
  EXPECT_EQ(d2, keep2);

  TDouble3DArray d3{{{5}}};
  EXPECT_EQ(CloneArray(TInt3DArray(2, TInt2DArray(2)), d3), -1);  // rows without layers
  EXPECT_EQ(d3[0][0][0], 5);

  TInt4DArray d4{{{{5}}}};
  EXPECT_EQ(CloneArray(TDouble4DArray(1, TDouble3DArray(1, TDouble2DArray(1))), d4), -1);  // no time slots
  EXPECT_EQ(d4[0][0][0][0], 5);
}

TEST(CloneArray, DoubleToIntClampsAndRoundsHalfToEven) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Ties go to the even neighbour: 0.5 gives 0, 1.5 and 2.5 both give 2, 3.5 gives 4, -2.5 gives
  // -2. Values outside the int range stop at its limits, and NaN becomes 0.
  const TDoubleArray src{1e12, -1e12, 0.5, 1.5, 2.5, 3.5, -0.5, -2.5, -2.6, 2147483647.4, nan};
  const TIntArray want{INT_MAX, INT_MIN, 0, 2, 2, 4, 0, -2, -3, INT_MAX, 0};
  TIntArray d{9};
  ASSERT_EQ(CloneArray(src, d), 0);
  EXPECT_EQ(d, want);

  // The elements round to 0, 2, 2 and are then reversed, so the reversing copy must use the same
  // rounding as the plain one.
  TIntArray rev;
  ASSERT_EQ(CloneAndReverseArray(TDoubleArray{0.5, 1.5, 2.5}, rev), 0);
  EXPECT_EQ(rev, (TIntArray{2, 2, 0}));
}

// The vector paths clamp before converting; every one must give RoundInt's result, at every
// position of a run (the last partial group included) and in every dimension.
TEST(CloneArray, DoubleToIntEveryPathAsRoundInt) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // Several values lie close to the int limits, where clamping and rounding meet: 2147483647.49
  // rounds to INT_MAX, while 2147483647.5 would round to one more than an int can hold.
  const double specials[] = {nan,           -nan,          inf,           -inf,         -0.0,         0.5,
                             -1.5,          2147483646.5,  2147483647.49, 2147483647.5, 2147483648.0, -2147483648.49,
                             -2147483648.5, -2147483649.0, 1e300,         -1e-300,      4.5e15,       -7.25};
  TDoubleArray src;
  // The step of 7 shares no factor with the 18 specials, so any 18 positions in a row hold each
  // special once, and unlike values become neighbours. The 45 elements make two and a half rounds.
  for (int i = 0; i < 45; ++i) src.push_back(specials[(i * 7) % std::size(specials)]);
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    // Prefixes of 1 to 45 elements produce each possible remainder for group sizes such as 2, 4 or
    // 8. RoundInt supplies the expected value one element at a time, and the reversed copy is
    // compared with the same values turned round.
    for (size_t n = 1; n <= src.size(); ++n) {
      const TDoubleArray part(src.begin(), src.begin() + static_cast<std::ptrdiff_t>(n));
      TIntArray want(n), got, rev;
      for (size_t i = 0; i < n; ++i) want[i] = RoundInt(part[i]);
      ASSERT_EQ(CloneArray(part, got), 0);
      ASSERT_EQ(got, want) << n;
      ASSERT_EQ(CloneAndReverseArray(part, rev), 0);
      std::reverse(want.begin(), want.end());
      ASSERT_EQ(rev, want) << n;
    }
    // The last of three equal columns is the one compared, so a conversion that handled just the
    // first column would fail here.
    TInt2DArray g;
    ASSERT_EQ(CloneArray(TDouble2DArray(3, src), g), 0);
    for (size_t i = 0; i < src.size(); ++i) ASSERT_EQ(g[2][i], RoundInt(src[i])) << i;
  });
}

TEST(CloneArray, OtherConversions) {
  TSingleArray s;
  // Unlike the conversion to int, narrowing to single does not clamp: 1e300 becomes infinity.
  ASSERT_EQ(CloneArray(TDoubleArray{0.1, -3, 1e300}, s), 0);
  EXPECT_EQ(s, (TSingleArray{0.1f, -3.0f, std::numeric_limits<float>::infinity()}));
  TDoubleArray d;
  ASSERT_EQ(CloneArray(s, d), 0);
  // Widening is exact, so the result is the single's own value, about 0.10000000149, and not the
  // double 0.1.
  EXPECT_EQ(d[0], static_cast<double>(0.1f));

  // Dimensions of 2, 3, 2 and 2 let a mix-up of columns and rows show. INT_MIN fits a double
  // exactly, so the trip to double and back must restore the array without loss.
  TInt4DArray i4(2, TInt3DArray(3, TInt2DArray(2, TIntArray{7, -8})));
  i4[1][2][1][1] = INT_MIN;
  TDouble4DArray d4{{{{99}}}};
  ASSERT_EQ(CloneArray(i4, d4), 0);
  ASSERT_EQ(d4.size(), 2u);
  ASSERT_EQ(d4[1].size(), 3u);
  ASSERT_EQ(d4[1][2].size(), 2u);
  EXPECT_EQ(d4[1][2][1], (TDoubleArray{7.0, static_cast<double>(INT_MIN)}));
  TInt4DArray back;
  ASSERT_EQ(CloneArray(d4, back), 0);
  EXPECT_TRUE(EqualArrays(back, i4));
}

TEST(CloneArray, TakesTheSourceShape) {
  // Dest begins with more columns but fewer rows than the source, so one dimension has to shrink
  // while the other grows.
  TDouble2DArray d = Grid(5, 1);
  ASSERT_EQ(CloneArray(Grid(2, 3), d), 0);
  EXPECT_EQ(d, Grid(2, 3));

  TBool2DArray b{{true, false}, {false, true}};
  TBool2DArray bd;
  ASSERT_EQ(CloneArray(b, bd), 0);
  EXPECT_TRUE(bd[0][0] && !bd[0][1] && !bd[1][0] && bd[1][1]);

  // Cloning an array onto itself counts as success. Clearing or resizing Dest before reading the
  // source would lose the data here.
  TDouble2DArray self = Grid(2, 2);
  EXPECT_EQ(CloneArray(self, self), 0);
  EXPECT_EQ(self, Grid(2, 2));
}

TEST(CloneArray, RaggedSourceStaysInsideItsStorage) {
  // Outside the rectangular contract; only memory safety is promised: the missing cells read 0.
  const TInt2DArray ragged{{1, 2, 3}, {4}};
  // Column 0 has three rows, so {4} is filled up to {4, 0, 0} instead of being read past its end.
  TInt2DArray d;
  ASSERT_EQ(CloneArray(ragged, d), 0);
  EXPECT_EQ(d, (TInt2DArray{{1, 2, 3}, {4, 0, 0}}));
}

// Source and Dest are one vector here, so writing front to back without care would read elements
// already replaced. An even length and an odd one are both tried; with three elements the middle
// one stays put.
TEST(CloneAndReverseArray, SameArrayIsReversedInPlace) {
  TDoubleArray a{1, 2, 3, 4};
  EXPECT_EQ(CloneAndReverseArray(a, a), 0);
  EXPECT_EQ(a, (TDoubleArray{4, 3, 2, 1}));

  TBoolArray b{true, false, false};
  EXPECT_EQ(CloneAndReverseArray(b, b), 0);
  EXPECT_TRUE(!b[0] && !b[1] && b[2]);

  TDoubleArray d{9};
  EXPECT_EQ(CloneAndReverseArray(TIntArray{}, d), -1);
  EXPECT_EQ(d, TDoubleArray{9});
}

TEST(CloneAndReverseArray, ConvertingMembers) {
  TDoubleArray fromSingle;
  ASSERT_EQ(CloneAndReverseArray(TSingleArray{0.1f, -2.0f}, fromSingle), 0);
  EXPECT_EQ(fromSingle, (TDoubleArray{-2.0, static_cast<double>(0.1f)}));

  TSingleArray toSingle{5.0f, 5.0f, 5.0f, 5.0f};  // longer than the source: takes its length
  ASSERT_EQ(CloneAndReverseArray(TDoubleArray{0.1, 1e300}, toSingle), 0);
  EXPECT_EQ(toSingle, (TSingleArray{std::numeric_limits<float>::infinity(), 0.1f}));

  // A double represents both int limits exactly, so the expected values can be compared without a
  // tolerance.
  TDoubleArray fromInt;
  ASSERT_EQ(CloneAndReverseArray(TIntArray{INT_MIN, 3, INT_MAX}, fromInt), 0);
  EXPECT_EQ(fromInt, (TDoubleArray{2147483647.0, 3.0, -2147483648.0}));

  TIntArray ints;
  ASSERT_EQ(CloneAndReverseArray(TIntArray{1, 2, 3}, ints), 0);
  EXPECT_EQ(ints, (TIntArray{3, 2, 1}));
  // Clamping and rounding apply to each element before its place is reversed: -1e12 comes first
  // and ends last as INT_MIN, while -2.5 ends first as -2.
  ASSERT_EQ(CloneAndReverseArray(TDoubleArray{-1e12, 1e12, -2.5}, ints), 0);
  EXPECT_EQ(ints, (TIntArray{-2, INT_MAX, INT_MIN}));

  TSingleArray keep{1.0f};
  EXPECT_EQ(CloneAndReverseArray(TDoubleArray{}, keep), -1);
  EXPECT_EQ(keep, TSingleArray{1.0f});
}

// The two numbers stand for false and then true: with 5 and 9, {true, false} becomes {9, 5}.
// Swapping them compiles without complaint, hence the several pairs of values. An empty source
// gives -1 and Dest keeps its content; otherwise Dest takes the source's shape.
TEST(BoolToNumArray, FalseValueComesFirst) {
  TIntArray i;
  ASSERT_EQ(BoolToNumArray(TBoolArray{true, false}, 0, 1, i), 0);
  EXPECT_EQ(i, (TIntArray{1, 0}));

  TDouble2DArray d;
  ASSERT_EQ(BoolToNumArray(TBool2DArray{{false}, {true}}, -1.5, 2.5, d), 0);
  EXPECT_EQ(d, (TDouble2DArray{{-1.5}, {2.5}}));

  TInt2DArray keep{{3}};
  EXPECT_EQ(BoolToNumArray(TBool2DArray(2), 0, 1, keep), -1);
  EXPECT_EQ(keep, (TInt2DArray{{3}}));

  TDoubleArray d1{7, 7, 7};
  ASSERT_EQ(BoolToNumArray(TBoolArray{false, true}, 0.25, -4.0, d1), 0);
  EXPECT_EQ(d1, (TDoubleArray{0.25, -4.0}));
  EXPECT_EQ(BoolToNumArray(TBoolArray{}, 0.0, 1.0, d1), -1);
  EXPECT_EQ(d1, (TDoubleArray{0.25, -4.0}));

  TInt2DArray i2;
  ASSERT_EQ(BoolToNumArray(TBool2DArray{{true, false}, {false, false}, {true, true}}, 5, 9, i2), 0);
  EXPECT_EQ(i2, (TInt2DArray{{9, 5}, {5, 5}, {9, 9}}));
}

TEST(EqualArrays, SizesThenElements) {
  EXPECT_FALSE(EqualArrays(TIntArray{1, 2}, TIntArray{1, 2, 3}));
  EXPECT_TRUE(EqualArrays(TIntArray{}, TIntArray{}));
  EXPECT_TRUE(EqualArrays(TInt3DArray{}, TInt3DArray{}));
  // Columns without rows still count: two of them equal two others but not a single one.
  EXPECT_TRUE(EqualArrays(TInt2DArray(2), TInt2DArray(2)));
  EXPECT_FALSE(EqualArrays(TInt2DArray(2), TInt2DArray(1)));

  TInt4DArray a(2, TInt3DArray(2, TInt2DArray(2, TIntArray(3, 4))));
  TInt4DArray b = a;
  EXPECT_TRUE(EqualArrays(a, b));
  // Only the very last cell differs, so a comparison that ended early in any dimension would
  // wrongly report equality.
  b[1][1][1][2] = 5;
  EXPECT_FALSE(EqualArrays(a, b));

  // Two dimensions: rows of column 0 count, and a difference in the first cell is found.
  EXPECT_FALSE(EqualArrays(IntGrid(2, 3), IntGrid(2, 2)));
  EXPECT_FALSE(EqualArrays(IntGrid(2, 3), IntGrid(3, 3)));
  TInt2DArray g = IntGrid(2, 3);
  EXPECT_TRUE(EqualArrays(g, IntGrid(2, 3)));
  g[0][0] = -1;
  EXPECT_FALSE(EqualArrays(g, IntGrid(2, 3)));
  EXPECT_FALSE(EqualArrays(TInt3DArray(1, TInt2DArray(1, TIntArray(2))), TInt3DArray(1, TInt2DArray(1, TIntArray(3)))));

  TInt3DArray x, y;  // built separately
  x = {{{1, 2}, {3, 4}}};
  y.resize(1);
  y[0].push_back({1, 2});
  y[0].push_back({3, 4});
  EXPECT_TRUE(EqualArrays(x, y));
}

// The two numbers after the source name the cell of Dest that receives source cell [0][0]. Dest is
// never enlarged: an offset that is negative or lets the block spill over gives -2, and an empty
// source or an empty Dest gives -1.
TEST(CopyArray, WholeSourceChecksTheFit) {
  const TDouble2DArray src{{1, 2}, {3, 4}};
  TDouble2DArray d(3, TDoubleArray(3, 0));
  EXPECT_EQ(CopyArray(src, 2, 0, d), -2);  // 2 + 2 columns exceed 3
  EXPECT_EQ(d, TDouble2DArray(3, TDoubleArray(3, 0)));
  EXPECT_EQ(CopyArray(src, 1, 1, d), 0);
  EXPECT_EQ(d, (TDouble2DArray{{0, 0, 0}, {0, 1, 2}, {0, 3, 4}}));

  // A 2 x 2 source fits a 3 x 3 Dest at offsets 0 and 1 in each direction. {1, 2} fits by column,
  // but rows 2 and 3 are needed and row 3 does not exist.
  struct Case {
    int col, row, result;
  } cases[] = {{-1, 0, -2}, {0, -1, -2}, {3, 0, -2}, {0, 3, -2}, {1, 2, -2}, {0, 0, 0}};
  for (const auto& c : cases) {
    TDouble2DArray e(3, TDoubleArray(3));
    EXPECT_EQ(CopyArray(src, c.col, c.row, e), c.result) << c.col << "," << c.row;
  }
  TDouble2DArray empty(2);
  EXPECT_EQ(CopyArray(TDouble2DArray{}, 0, 0, d), -1);
  EXPECT_EQ(CopyArray(src, 0, 0, empty), -1);

  TBoolArray b(4);
  EXPECT_EQ(CopyArray(TBoolArray{true, true}, 2, b), 0);
  EXPECT_TRUE(!b[1] && b[2] && b[3]);
  EXPECT_EQ(CopyArray(TBoolArray{true, true}, 3, b), -2);
}

// The block form takes the low column and row, the high column and row, both inclusive, and then
// the target cell. Limits out of order or outside the source are refused with -2 instead of being
// repaired, and nothing is written.
TEST(CopyArray, BlockIsNeitherClampedNorSwapped) {
  const TInt2DArray src = IntGrid(3, 3);
  TInt2DArray d(5, TIntArray(5, -1));
  const TInt2DArray before = d;
  EXPECT_EQ(CopyArray(src, 2, 0, 1, 2, 0, 0, d), -2);  // HighCol < LowCol
  EXPECT_EQ(CopyArray(src, 1, 1, 3, 2, 0, 0, d), -2);  // beyond the source, Dest large enough
  EXPECT_EQ(CopyArray(src, -1, 0, 1, 1, 0, 0, d), -2);
  EXPECT_EQ(CopyArray(src, 0, 0, 1, 1, 4, 0, d), -2);  // does not fit
  EXPECT_EQ(d, before);

  // Columns 1..2 and rows 0..1 go to [3][3], which fills the last corner of the 5 x 5 Dest
  // exactly. Source [1][0] holds 10 and lands on [3][3].
  EXPECT_EQ(CopyArray(src, 1, 0, 2, 1, 3, 3, d), 0);
  EXPECT_EQ(d[3][3], 10);
  EXPECT_EQ(d[3][4], 11);
  EXPECT_EQ(d[4][3], 20);
  EXPECT_EQ(d[4][4], 21);
  EXPECT_EQ(d[2][3], -1);

  TDoubleArray v{0, 0, 0, 0};
  EXPECT_EQ(CopyArray(TDoubleArray{1, 2, 3}, 1, 2, 2, v), 0);
  EXPECT_EQ(v, (TDoubleArray{0, 0, 2, 3}));
}

TEST(CopyArray, ThreeAndFourDimensions) {
  TDouble3DArray s3(2, TDouble2DArray(2, TDoubleArray{1, 2}));
  TDouble3DArray d3(3, TDouble2DArray(3, TDoubleArray(3)));
  EXPECT_EQ(CopyArray(s3, 1, 1, 1, d3), 0);
  EXPECT_EQ(d3[2][2], (TDoubleArray{0, 1, 2}));
  EXPECT_EQ(d3[0][0], (TDoubleArray{0, 0, 0}));
  // This box is layer 1 alone, whose cells all hold 2. It lands on layer 0, so the first cell of
  // d3[0][0] changes and the other layers keep their zeros.
  EXPECT_EQ(CopyArray(s3, 0, 0, 1, 1, 1, 1, 0, 0, 0, d3), 0);
  EXPECT_EQ(d3[0][0], (TDoubleArray{2, 0, 0}));

  TInt4DArray s4(1, TInt3DArray(1, TInt2DArray(2, TIntArray{5, 6, 7})));
  TInt4DArray d4(2, TInt3DArray(2, TInt2DArray(2, TIntArray(2))));
  EXPECT_EQ(CopyArray(s4, 1, 1, 0, 0, d4), -2);  // 3 time slots do not fit in 2
  // Time slots 1..2 of both layers are copied to slots 0..1, so {5, 6, 7} contributes {6, 7}. The
  // same source was refused as a whole because its three slots exceed the two in Dest.
  EXPECT_EQ(CopyArray(s4, 0, 0, 0, 1, 0, 0, 1, 2, 1, 1, 0, 0, d4), 0);
  EXPECT_EQ(d4[1][1][0], (TIntArray{6, 7}));
  EXPECT_EQ(d4[1][1][1], (TIntArray{6, 7}));
  EXPECT_EQ(d4[0][0][0], (TIntArray{0, 0}));
}

TEST(CopyArray, EveryDimensionIsCheckedInThreeAndFour) {
  // Source 2 x 2 x 2 (x 2), destination 3 x 3 x 3 (x 3): one bad coordinate at a time.
  const TInt3DArray s3(2, TInt2DArray(2, TIntArray{1, 2}));
  const TInt3DArray d3(3, TInt2DArray(3, TIntArray(3, -1)));
  struct Case3 {
    int at[3], result;
  } whole3[] = {{{2, 0, 0}, -2}, {{0, 2, 0}, -2}, {{0, 0, 2}, -2}, {{0, 0, -1}, -2},
                {{0, 3, 0}, -2}, {{1, 1, 1}, 0},  {{0, 0, 1}, 0}};
  // A fresh copy of d3 is used for each case, since an accepted copy changes it and the next
  // comparison needs the original -1 cells.
  for (const auto& c : whole3) {
    TInt3DArray d = d3;
    EXPECT_EQ(CopyArray(s3, c.at[0], c.at[1], c.at[2], d), c.result) << c.at[0] << c.at[1] << c.at[2];
    if (c.result != 0) {
      EXPECT_EQ(d, d3);
    }
  }
  // The target cell is [2][1][1]. Column 2 is the last one, so the accepted box is a single column
  // wide; its two rows and two layers fill rows 1..2 and layers 1..2.
  struct Box3 {
    int lo[3], hi[3], result;
  } box3[] = {
      {{0, 0, 1}, {1, 1, 0}, -2}, {{0, 0, 0}, {1, 1, 2}, -2}, {{0, -1, 0}, {1, 1, 1}, -2}, {{0, 0, 0}, {0, 1, 1}, 0}};
  for (const auto& c : box3) {
    TDouble3DArray d(3, TDouble2DArray(3, TDoubleArray(3, -1)));
    const TDouble3DArray before = d;
    const TDouble3DArray s(2, TDouble2DArray(2, TDoubleArray{1, 2}));
    EXPECT_EQ(CopyArray(s, c.lo[0], c.lo[1], c.lo[2], c.hi[0], c.hi[1], c.hi[2], 2, 1, 1, d), c.result)
        << c.lo[2] << c.hi[2];
    if (c.result != 0) {
      EXPECT_EQ(d, before);
    } else {
      EXPECT_EQ(d[2][1], (TDoubleArray{-1, 1, 2}));
      EXPECT_EQ(d[2][2], (TDoubleArray{-1, 1, 2}));
      EXPECT_EQ(d[1][1], (TDoubleArray{-1, -1, -1}));
    }
  }

  const TDouble4DArray s4(2, TDouble3DArray(2, TDouble2DArray(2, TDoubleArray{1, 2})));
  const TDouble4DArray d4(3, TDouble3DArray(3, TDouble2DArray(3, TDoubleArray(3, 0))));
  // An offset of 2 in one dimension needs index 3, since the source extends over two cells and
  // Dest has three. Each dimension gets its turn while the others stay at 0, so a missing check in
  // any of them would show.
  const int at4[][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 2}, {0, 0, 0, 3}};
  for (const auto& a : at4) {
    TDouble4DArray d = d4;
    EXPECT_EQ(CopyArray(s4, a[0], a[1], a[2], a[3], d), -2) << a[0] << a[1] << a[2] << a[3];
    EXPECT_EQ(d, d4);
  }
  TDouble4DArray d = d4;
  EXPECT_EQ(CopyArray(s4, 1, 1, 1, 1, d), 0);
  EXPECT_EQ(d[2][2][2], (TDoubleArray{0, 1, 2}));
  EXPECT_EQ(d[0][2][2], (TDoubleArray{0, 0, 0}));
  EXPECT_EQ(CopyArray(s4, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, d), -2);  // HighTSlot < LowTSlot
  EXPECT_EQ(CopyArray(s4, 0, 0, 0, 0, 1, 1, 1, 2, 0, 0, 0, 0, d), -2);  // beyond the source
  // Low and high limits are equal, so exactly one cell, the last of the source with value 2, moves
  // to the first cell of Dest.
  EXPECT_EQ(CopyArray(s4, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, d), 0);
  EXPECT_EQ(d[0][0][0], (TDoubleArray{2, 0, 0}));
}

// The boxes move in opposite directions on purpose. Shifting to higher columns needs the last
// column copied first, and shifting to lower ones needs the first column copied first, so no
// single fixed order passes both unless the source is saved beforehand.
TEST(CopyArray, OverlappingBoxesOfOneArrayCopyTheOriginal) {
  TInt2DArray a = IntGrid(3, 3);
  EXPECT_EQ(CopyArray(a, 0, 0, 1, 2, 1, 0, a), 0);  // columns 0..1 onto 1..2
  EXPECT_EQ(a, (TInt2DArray{{0, 1, 2}, {0, 1, 2}, {10, 11, 12}}));

  TInt2DArray b = IntGrid(3, 3);
  EXPECT_EQ(CopyArray(b, 1, 1, 2, 2, 0, 0, b), 0);  // down-left shift
  EXPECT_EQ(b, (TInt2DArray{{11, 12, 2}, {21, 22, 12}, {20, 21, 22}}));

  TIntArray v{1, 2, 3, 4, 5};
  // Copying upwards one by one would spread the first value and give {1, 1, 1, 1, 1}.
  EXPECT_EQ(CopyArray(v, 0, 3, 1, v), 0);
  EXPECT_EQ(v, (TIntArray{1, 1, 2, 3, 4}));
}

TEST(CopyArrayColumnRow, CodesAndResults) {
  const TDouble2DArray src = Grid(3, 4);
  // The same numbers go to both functions, but their meaning changes: for a column the range runs
  // over the 4 rows, for a row over the 3 columns. So index 3 is a missing column (-3) yet a valid
  // row, and the range 0..3 is valid for a column but too long for a row (-2).
  struct Case {
    int index, low, high, colResult, rowResult;
  } cases[] = {
      {0, 2, 1, -2, -2}, {0, -1, 1, -2, -2}, {0, 0, 4, -2, -2},  // 3 columns of 4 rows
      {3, 0, 1, -3, 0},  {0, 0, 3, 0, -2},   {-1, 0, 0, -3, -3}, {2, 1, 1, 0, 0},
  };
  for (const auto& c : cases) {
    TDoubleArray d{99};
    EXPECT_EQ(CopyArrayColumn(src, c.index, c.low, c.high, d), c.colResult) << c.index << c.low << c.high;
    if (c.colResult != 0) {
      EXPECT_EQ(d, TDoubleArray{99});
    }
    TDoubleArray e{99};
    EXPECT_EQ(CopyArrayRow(src, c.index, c.low, c.high, e), c.rowResult) << c.index << c.low << c.high;
    if (c.rowResult != 0) {
      EXPECT_EQ(e, TDoubleArray{99});
    }
  }
  TDoubleArray d;
  // Dest takes the length of the range, whatever it held before: one element for 1..1, then three
  // for 0..2.
  ASSERT_EQ(CopyArrayColumn(src, 2, 1, 1, d), 0);
  EXPECT_EQ(d, TDoubleArray{21});
  ASSERT_EQ(CopyArrayRow(src, 3, 0, 2, d), 0);
  EXPECT_EQ(d, (TDoubleArray{3, 13, 23}));
  EXPECT_EQ(CopyArrayColumn(TDouble2DArray(2), 0, 0, 0, d), -1);

  TBoolArray b;
  ASSERT_EQ(CopyArrayRow(TBool2DArray{{true}, {false}, {true}}, 0, 1, 2, b), 0);
  EXPECT_TRUE(b.size() == 2 && !b[0] && b[1]);
}

TEST(CopyArrayColumnRow, DestMayBeAColumnOfSrc) {
  TInt2DArray a = IntGrid(3, 4);
  // The column loses its first element and shrinks from four to three while it is still the
  // source.
  ASSERT_EQ(CopyArrayColumn(a, 0, 1, 3, a[0]), 0);
  EXPECT_EQ(a[0], (TIntArray{1, 2, 3}));

  TInt2DArray b = IntGrid(3, 2);
  // Row 1 is 1, 11, 21, and the 21 sits in b[2][1], the very cell that receives 11. It has to be
  // read before the write, and also before b[2] grows from two elements to three.
  ASSERT_EQ(CopyArrayRow(b, 1, 0, 2, b[2]), 0);  // resizes a column it still reads
  EXPECT_EQ(b[2], (TIntArray{1, 11, 21}));
  ASSERT_EQ(CopyArrayColumn(b, 1, 0, 0, b[0]), 0);
  EXPECT_EQ(b[0], TIntArray{10});
}

// These functions write into Dest from a given element on and keep its length, unlike
// CopyArrayColumn and CopyArrayRow, which resize it. What does not fit is dropped and the result
// is still 0: of ten rows, just 10, 11 and 12 find room from element 2.
TEST(Copy2DTo1DArray, CutsAtTheEndOfDest) {
  const TDouble2DArray src = Grid(2, 10);
  TDoubleArray d{-1, -2, -3, -4, -5};
  EXPECT_EQ(Copy2DColTo1DArray(src, 1, 0, 9, d, 2), 0);
  EXPECT_EQ(d, (TDoubleArray{-1, -2, 10, 11, 12}));

  TDoubleArray r{-1, -2, -3};
  EXPECT_EQ(Copy2DRowTo1DArray(src, 4, 0, 1, r, 1), 0);
  EXPECT_EQ(r, (TDoubleArray{-1, 4, 14}));

  // The start element must exist in Dest, so 3 is refused with -4 for a length of 3. Bad ranges
  // give -2 and a missing column or row -3.
  struct Case {
    int index, low, high, destElem, colResult, rowResult;
  } cases[] = {
      {0, 3, 2, 0, -2, -2}, {2, 0, 2, 0, -3, -2}, {0, 0, 1, 3, -4, -4}, {0, 0, 1, -1, -4, -4}, {10, 0, 1, 0, -3, -3},
  };
  for (const auto& c : cases) {
    TDoubleArray e{7, 7, 7};
    EXPECT_EQ(Copy2DColTo1DArray(src, c.index, c.low, c.high, e, c.destElem), c.colResult);
    EXPECT_EQ(Copy2DRowTo1DArray(src, c.index, c.low, c.high, e, c.destElem), c.rowResult);
    EXPECT_EQ(e, (TDoubleArray{7, 7, 7}));
  }
  TDoubleArray none;
  EXPECT_EQ(Copy2DColTo1DArray(src, 0, 0, 0, none, 0), -4);
  EXPECT_EQ(Copy2DColTo1DArray(TDouble2DArray{}, 0, 0, 0, d, 0), -1);
}

TEST(Copy2DTo1DArray, DestMayBeAColumnOfSrc) {
  TDouble2DArray a = Grid(2, 4);
  EXPECT_EQ(Copy2DColTo1DArray(a, 0, 0, 2, a[0], 1), 0);  // overlapping shift within a column
  EXPECT_EQ(a[0], (TDoubleArray{0, 0, 1, 2}));

  TDouble2DArray b = Grid(3, 3);                          // row 1 is 1, 11, 21; column 1 is 10, 11, 12
  // The first write puts 1 into b[1][1], which held the 11 needed for the next element; the 21 no
  // longer fits.
  EXPECT_EQ(Copy2DRowTo1DArray(b, 1, 0, 2, b[1], 1), 0);  // reads [1][1] after writing it
  EXPECT_EQ(b[1], (TDoubleArray{10, 1, 11}));
}

TEST(CopyToArrayColumn, RangesAndStops) {
  const TIntArray src{1, 2, 3};
  auto fresh = [] { return TInt2DArray(2, TIntArray(4, 0)); };
  // Here -1 means a source range past the end and -2 a bad target, and the target wins when both
  // are wrong. A high limit below the low one is no error: {2, 1} returns 0 and writes nothing.
  // From row 2 only 1 and 2 fit, and the 3 is dropped.
  struct Case {
    int low, high, col, row, result;
    TIntArray col1;
  } cases[] = {
      {0, 0, 1, 0, 0, {1, 2, 3, 0}},  // both 0: the whole source
      {1, 2, 1, 1, 0, {0, 2, 3, 0}},  {0, 3, 1, 0, -1, {0, 0, 0, 0}},
      {2, 1, 1, 0, 0, {0, 0, 0, 0}},  {0, 2, 1, 2, 0, {0, 0, 1, 2}},  // stops at the end of the column
      {0, 5, 2, 0, -2, {0, 0, 0, 0}},                                 // bad range and bad column
      {0, 0, 1, 4, -2, {0, 0, 0, 0}}, {0, 0, -1, 0, -2, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    TInt2DArray d = fresh();
    EXPECT_EQ(CopyToArrayColumn(src, c.low, c.high, c.col, c.row, d), c.result) << c.low << c.high << c.row;
    EXPECT_EQ(d[1], c.col1) << c.low << c.high << c.row;
    EXPECT_EQ(d[0], TIntArray(4, 0));
  }
  TInt2DArray d = fresh();
  // An empty source with both limits 0 is accepted as nothing to do, whereas CopyArray answers -1
  // to an empty source.
  EXPECT_EQ(CopyToArrayColumn(TIntArray{}, 0, 0, 0, 0, d), 0);
  EXPECT_EQ(d, fresh());
  TInt2DArray none;
  EXPECT_EQ(CopyToArrayColumn(src, 0, 0, 0, 0, none), -2);
  TInt2DArray noRows(2);
  EXPECT_EQ(CopyToArrayColumn(src, 0, 0, 0, 0, noRows), -2);
}

TEST(CopyToArrayRow, RangesStopsAndSelfCopies) {
  TDouble2DArray d(3, TDoubleArray(2, 0));
  EXPECT_EQ(CopyToArrayRow(TDoubleArray{1, 2, 3, 4}, 0, 0, 1, 1, d), 0);  // stops at the last column
  EXPECT_EQ(d, (TDouble2DArray{{0, 0}, {0, 1}, {0, 2}}));
  EXPECT_EQ(CopyToArrayRow(TDoubleArray{1, 2}, 0, 2, 0, 0, d), -1);
  EXPECT_EQ(CopyToArrayRow(TDoubleArray{1, 2}, 0, 2, 0, 2, d), -2);

  // The source is column 0 of the destination; row 0 takes the column as it stood.
  TDouble2DArray g = Grid(3, 3);
  // The first write replaces g[0][1], which is the second element of the source. Reading it
  // afterwards would put 0 instead of 1 into g[1][1].
  EXPECT_EQ(CopyToArrayRow(g[0], 0, 2, 0, 1, g), 0);
  EXPECT_EQ(g, (TDouble2DArray{{0, 0, 2}, {10, 1, 12}, {20, 2, 22}}));

  TBool2DArray b(2, TBoolArray(1));
  EXPECT_EQ(CopyToArrayRow(TBoolArray{true, true}, 0, 0, 0, 0, b), 0);
  EXPECT_TRUE(b[0][0] && b[1][0]);
  TBool2DArray bc(1, TBoolArray(2));
  EXPECT_EQ(CopyToArrayColumn(TBoolArray{true, true}, 0, 0, 0, 0, bc), 0);
  EXPECT_TRUE(bc[0][0] && bc[0][1]);
}

TEST(CopyToArrayColumn, SourceMayBeTheColumnItself) {
  TDouble2DArray g = Grid(1, 5);
  // Rows 0..2 move to 2..4 of the same column. Copying upwards would read row 2 after it was
  // overwritten and end with 0 instead of 2.
  EXPECT_EQ(CopyToArrayColumn(g[0], 0, 2, 0, 2, g), 0);
  EXPECT_EQ(g[0], (TDoubleArray{0, 1, 0, 1, 2}));
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
TEST(WithdrawnCopies, AlwaysRaise) {
  TDouble2DArray d(2, TDoubleArray(2));
  TInt2DArray i(2, TIntArray(2));
  TBool2DArray b(2, TBoolArray(2));
  const char* msg = "deprecated function, see help for details";
  // ADD_FAILURE records a missing exception without ending the test, so the remaining overloads
  // are still tried.
  auto expectRaise = [msg](auto&& call) {
    try {
      call();
      ADD_FAILURE() << "no exception";
    } catch (const EQELError& e) {
      EXPECT_EQ(e.Message(), msg);
    }
  };
  expectRaise([&] { CopyVectorToArrayColumn(TDoubleArray{1}, 0, 0, 0, 0, d); });
  expectRaise([&] { CopyVectorToArrayColumn(TIntArray{1}, 0, 0, 0, 0, i); });
  expectRaise([&] { CopyVectorToArrayColumn(TBoolArray{true}, 0, 0, 0, 0, b); });
  expectRaise([&] { CopyVectorToArrayRow(TDoubleArray{1}, 0, 0, 0, 0, d); });
  expectRaise([&] { CopyVectorToArrayRow(TIntArray{1}, 0, 0, 0, 0, i); });
  expectRaise([&] { CopyVectorToArrayRow(TBoolArray{true}, 0, 0, 0, 0, b); });
  EXPECT_EQ(d, TDouble2DArray(2, TDoubleArray(2)));
}
#pragma GCC diagnostic pop

TEST(RaggedArrays, CopiesStayInsideStorage) {
  // Outside the contract: these only have to stay within the vectors they are given.
  TInt2DArray ragged{{1, 2, 3}, {4}, {5, 6, 7}};
  TInt2DArray d(3, TIntArray(3, 0));
  EXPECT_EQ(CopyArray(ragged, 0, 0, d), 0);
  EXPECT_EQ(d, (TInt2DArray{{1, 2, 3}, {4, 0, 0}, {5, 6, 7}}));
  TInt2DArray shortDest{{0, 0, 0}, {0}, {0, 0, 0}};
  // A short Dest column is not lengthened: column 1 takes the 10 and drops 11 and 12.
  EXPECT_EQ(CopyArray(IntGrid(3, 3), 0, 0, shortDest), 0);
  EXPECT_EQ(shortDest[1], TIntArray{10});
  TIntArray row;
  // Column 1 has no row 2, so 0 stands in for it between 3 and 7.
  EXPECT_EQ(CopyArrayRow(ragged, 2, 0, 2, row), 0);
  EXPECT_EQ(row, (TIntArray{3, 0, 7}));
  EXPECT_EQ(CopyArrayColumn(ragged, 1, 0, 2, row), 0);
  EXPECT_EQ(row, (TIntArray{4, 0, 0}));
  EXPECT_EQ(CopyToArrayRow(TIntArray{8, 8, 8}, 0, 2, 0, 2, shortDest), 0);
  EXPECT_EQ(shortDest[1], TIntArray{10});
}

}  // namespace
}  // namespace qel
