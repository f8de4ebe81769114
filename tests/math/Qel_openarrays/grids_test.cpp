/*
 * Checks the routines that treat a two-dimensional array as a picture: drawing shapes into a mask,
 * thresholding data into a mask, listing mask cells, filling around a mask, finding the bounds of
 * nonzero cells and flood filling. Grids are indexed column first, and masks are compared as text
 * pictures or as nested lists. The flood fill is also compared with a simple queue search on
 * pseudo-random grids. Output arguments start with recognisable wrong values, so a test can tell
 * whether a call wrote them or left them alone.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <deque>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "qel/math/Qel_openarrays.h"

namespace qel {
namespace {

// The outer index is the column, so Mask(9, 5) prints as five lines of nine characters.
TBool2DArray Mask(int Cols, int Rows) { return TBool2DArray(Cols, TBoolArray(Rows, false)); }

// Rows from the top, columns from the left: '#' true, '.' false.
std::string Picture(const TBool2DArray& M) {
  std::string s;
  // The row count comes from the first column and is used for the others too, so M must be
  // rectangular.
  const size_t rows = M.empty() ? 0 : M[0].size();
  for (size_t r = 0; r < rows; ++r) {
    for (const auto& col : M) s += col[r] ? '#' : '.';
    s += '\n';
  }
  return s;
}

// Ends every line with a newline, as Picture does, so the two strings can be compared directly.
std::string Rows(std::initializer_list<const char*> Lines) {
  std::string s;
  for (const char* l : Lines) s += std::string(l) + '\n';
  return s;
}

// ---------------------------------------------------------------------------------------------
// CreateMaskShape

TEST(CreateMaskShape, ParameterCountAndRadiusChecks) {
  // The radius of a circle is parameter 2, and a ring has radii at 2 and 3. Only a negative value
  // in those places gives -2. That is why {5, -5} for a ring, with a negative centre coordinate,
  // is just a wrong count and gives -1.
  struct Case {
    TShapeKind shape;
    TIntArray params;
    int result;
  } cases[] = {
      {skRectangle, {0, 0, 1}, -1},
      {skEllipse, {0, 0, 1, 1, 1}, -1},
      {skCircle, {1, 1, 1, 1}, -1},
      {skRing, {1, 1, 1}, -1},
      {skCircle, {1, 1, -1}, -2},
      {skRing, {1, 1, -1, 2}, -2},
      {skRing, {1, 1, 2, -1}, -2},
      {skCircle, {}, -1},
      {TShapeKind(9), {1, 1, 1}, -1},
      {skEllipse, {0, 0, -1}, -1},
      {skRectangle, {0, 0, -1, -1}, 0},
      // A present negative radius wins over a wrong count; one beyond the parameters does not count.
      {skCircle, {5, 5, -1, 0}, -2},
      {skRing, {5, 5, -1}, -2},
      {skRing, {1, 1, 2, -1, 7}, -2},
      {skCircle, {5, 5}, -1},
      {skCircle, {5, 5, 1, -1}, -1},
      {skRing, {5, -5}, -1},
  };
  for (const auto& c : cases) {
    TBool2DArray m = Mask(3, 3);
    EXPECT_EQ(CreateMaskShape(m, c.shape, c.params), c.result) << int(c.shape) << " / " << c.params.size();
    // Holds for the accepted case as well: the rectangle from 0 to -1 is reversed and covers no
    // cell.
    EXPECT_EQ(m, Mask(3, 3));
  }
}

// Rectangles and ellipses take two inclusive corners, circles a centre and a radius, rings a
// centre and two radii in either order. Distances to the rim are inclusive: for radius 2 the
// offset (1, 1) gives 2 <= 4 and is set, while (2, 1) gives 5 and is not.
TEST(CreateMaskShape, Shapes) {
  struct Case {
    const char* name;
    TShapeKind shape;
    // An ellipse reaches to the outer edges of its box's cells. For {0, 0, 8, 4} the centre is (4,
    // 2) and the half axes are 4.5 and 2.5. In the top row an offset of 2 columns gives 4 / 20.25
    // + 4 / 6.25 = 0.84 and is set; an offset of 3 gives 1.08 and is not. With half axes 4 and 2
    // the top row would shrink to a single cell.
    TIntArray params;
    std::string picture;  // on a 9 x 5 mask
  } cases[] = {
      {"rectangle", skRectangle, {1, 1, 3, 2}, Rows({".........", ".###.....", ".###.....", ".........", "........."})},
      {"reversed rectangle",
       skRectangle,
       {3, 1, 1, 2},
       Rows({".........", ".........", ".........", ".........", "........."})},
      {"rectangle past the edges",
       skRectangle,
       {-4, 3, 20, 99},
       Rows({".........", ".........", ".........", "#########", "#########"})},
      {"circle", skCircle, {3, 2, 2}, Rows({"...#.....", "..###....", ".#####...", "..###....", "...#....."})},
      {"circle of radius 0",
       skCircle,
       {8, 4, 0},
       Rows({".........", ".........", ".........", ".........", "........#"})},
      {"ring", skRing, {3, 2, 1, 2}, Rows({"...#.....", "..###....", ".##.##...", "..###....", "...#....."})},
      {"ring with reversed radii",
       skRing,
       {3, 2, 2, 1},
       Rows({"...#.....", "..###....", ".##.##...", "..###....", "...#....."})},
      {"ellipse", skEllipse, {0, 0, 8, 4}, Rows({"..#####..", "#########", "#########", "#########", "..#####.."})},
      {"ellipse of a square box",
       skEllipse,
       {1, 0, 5, 4},
       Rows({"..###....", ".#####...", ".#####...", ".#####...", "..###...."})},
      {"ellipse one column wide",
       skEllipse,
       {2, 1, 2, 3},
       Rows({".........", "..#......", "..#......", "..#......", "........."})},
      {"ellipse one row high",
       skEllipse,
       {1, 4, 6, 4},
       Rows({".........", ".........", ".........", ".........", ".######.."})},
      {"ellipse of one cell",
       skEllipse,
       {7, 0, 7, 0},
       Rows({".......#.", ".........", ".........", ".........", "........."})},
      {"ellipse of an even box",
       skEllipse,
       {0, 0, 3, 3},
       Rows({".##......", "####.....", "####.....", ".##......", "........."})},
      {"ellipse half outside",
       skEllipse,
       {-8, -4, 8, 4},
       Rows({"#########", "#########", "########.", "#######..", "####....."})},
      {"circle outside",
       skCircle,
       {-10, 2, 3},
       Rows({".........", ".........", ".........", ".........", "........."})},
  };
  for (const auto& c : cases) {
    TBool2DArray m = Mask(9, 5);
    EXPECT_EQ(CreateMaskShape(m, c.shape, c.params), 0) << c.name;
    EXPECT_EQ(Picture(m), c.picture) << c.name << "\n" << Picture(m);
  }
}

TEST(CreateMaskShape, KeepsOtherCellsAndSize) {
  TBool2DArray m = Mask(4, 3);
  m[3][2] = true;
  // Drawing sets cells and clears none, so the cell placed beforehand in the far corner remains
  // and shapes can be combined in one mask.
  EXPECT_EQ(CreateMaskShape(m, skCircle, {0, 0, 1}), 0);
  EXPECT_EQ(Picture(m), Rows({"##..", "#...", "...#"}));
  TBool2DArray none;
  // An empty mask is no error here: there is nothing to draw and the result is 0.
  EXPECT_EQ(CreateMaskShape(none, skRectangle, {0, 0, 5, 5}), 0);
  EXPECT_TRUE(none.empty());
}

TEST(CreateMaskShape, ExtremeParametersStayInsideTheMask) {
  // INT_MAX - INT_MIN does not fit an int, so widths, centres and distances need a wider type.
  // Looping over the parameters' own range instead of the mask's would take billions of steps.
  const TIntArray big[] = {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX}};
  for (const auto& p : big) {
    TBool2DArray m = Mask(5, 4);
    EXPECT_EQ(CreateMaskShape(m, skRectangle, p), 0);
    EXPECT_EQ(CreateMaskShape(m, skEllipse, p), 0);
    EXPECT_EQ(CreateMaskShape(m, skRing, p), 0);
  }
  TBool2DArray m = Mask(5, 4);
  EXPECT_EQ(CreateMaskShape(m, skEllipse, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}), 0);
  EXPECT_EQ(Picture(m), Rows({"#####", "#####", "#####", "#####"}));
  m = Mask(5, 4);
  // Row 0 lies 2147483648 rows from this centre, one more than the radius, and rows 1 to 3 lie
  // further still, so nothing is set. The ring that follows is too large for its band to touch the
  // mask.
  EXPECT_EQ(CreateMaskShape(m, skCircle, {INT_MAX, INT_MIN, INT_MAX}), 0);
  EXPECT_EQ(CreateMaskShape(m, skRing, {2, 1, INT_MAX, INT_MAX - 1}), 0);
  EXPECT_EQ(Picture(m), Rows({".....", ".....", ".....", "....."}));
  EXPECT_EQ(CreateMaskShape(m, skCircle, {0, 0, INT_MAX}), 0);
  EXPECT_EQ(Picture(m), Rows({"#####", "#####", "#####", "#####"}));
  // A ragged mask: only the cells its columns hold.
  TBool2DArray r = {TBoolArray(3, false), TBoolArray(1, false), TBoolArray(3, false)};
  EXPECT_EQ(CreateMaskShape(r, skRectangle, {0, 0, 2, 2}), 0);
  // Column 1 is neither extended to three rows nor written beyond its single cell.
  EXPECT_EQ(r[1].size(), 1u);
  EXPECT_TRUE(r[1][0] && r[2][2]);
}

// ---------------------------------------------------------------------------------------------
// DichotomizeArray, ListCellPositions, FillArrayMasked

TEST(DichotomizeArray, ThresholdAndRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const TDouble2DArray d = {{1, 5, nan}, {3, 6, -1}};
  TBool2DArray m;
  // The threshold is strict: the cell equal to 3 stays false. NaN is false too, since comparisons
  // with it fail.
  EXPECT_EQ(DichotomizeArray(d, 3.0, m), 0);
  EXPECT_EQ(m, (TBool2DArray{{false, true, false}, {false, true, false}}));
  TBool2DArray a, b;
  // Both limits of a range are inclusive and may come in either order, so 1 and 5 themselves are
  // marked.
  EXPECT_EQ(DichotomizeArray(d, 5.0, 1.0, a), 0);
  EXPECT_EQ(DichotomizeArray(d, 1.0, 5.0, b), 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, (TBool2DArray{{true, true, false}, {true, false, false}}));

  const TInt2DArray i = {{1, 5}, {3, 6}, {-4, 0}};
  // Starts at 7 x 7 to show that the mask takes on the size of the data, here 3 x 2, and that old
  // contents do not matter.
  TBool2DArray mi = Mask(7, 7);
  EXPECT_EQ(DichotomizeArray(i, 3, mi), 0);
  EXPECT_EQ(mi, (TBool2DArray{{false, true}, {false, true}, {false, false}}));
  EXPECT_EQ(DichotomizeArray(i, 5, -4, mi), 0);
  EXPECT_EQ(mi, (TBool2DArray{{true, true}, {true, false}, {true, true}}));

  const TIntArray v = {1, 5, 3};
  TBoolArray mv;
  EXPECT_EQ(DichotomizeArray(v, 2, mv), 0);
  EXPECT_EQ(mv, (TBoolArray{false, true, true}));
  EXPECT_EQ(DichotomizeArray(v, 3, 1, mv), 0);
  EXPECT_EQ(mv, (TBoolArray{true, false, true}));

  // Empty data leaves the mask.
  TBool2DArray keep = Mask(1, 1);
  EXPECT_EQ(DichotomizeArray(TDouble2DArray{}, 0.0, keep), -1);
  EXPECT_EQ(DichotomizeArray(TDouble2DArray(2), 0.0, 1.0, keep), -1);
  EXPECT_EQ(DichotomizeArray(TInt2DArray(3), 0, keep), -1);
  EXPECT_EQ(keep, Mask(1, 1));
  TBoolArray keepv = {true};
  EXPECT_EQ(DichotomizeArray(TIntArray{}, 0, keepv), -1);
  EXPECT_EQ(DichotomizeArray(TIntArray{}, 0, 1, keepv), -1);
  EXPECT_EQ(keepv, TBoolArray{true});
}

TEST(ListCellPositions, OneDimension) {
  const TBoolArray d = {true, false, true};
  struct Case {
    bool state;
    // A max of zero or less means no limit, and offset is added to each index. With state true and
    // offset 1, cells 0 and 2 are reported as 1 and 3.
    int max, offset;
    TIntArray positions;
  } cases[] = {{true, 0, 1, {1, 3}},  {true, 1, 1, {1}},      {true, 9, 0, {0, 2}},
               {false, -1, 10, {11}}, {true, 2, -1, {-1, 1}}, {false, 5, 0, {1}}};
  for (const auto& c : cases) {
    // The four old entries must be gone afterwards, even where fewer positions are found.
    TIntArray p = {7, 7, 7, 7};
    EXPECT_EQ(ListCellPositions(d, c.state, c.max, c.offset, p), static_cast<int>(c.positions.size()));
    EXPECT_EQ(p, c.positions);
  }
  TIntArray p = {7};
  EXPECT_EQ(ListCellPositions(TBoolArray{}, true, 0, 0, p), -1);
  EXPECT_EQ(p, TIntArray{7});
  // No match is different from no data: the result is 0 and the list is emptied, whereas empty
  // input gives -1 and keeps it.
  EXPECT_EQ(ListCellPositions(TBoolArray{false}, true, 0, 0, p), 0);
  EXPECT_TRUE(p.empty());
}

TEST(ListCellPositions, GridColumnByColumn) {
  const TBool2DArray d = {{false, true}, {true, true}, {false, false}};
  TInt2DArray p;
  EXPECT_EQ(ListCellPositions(d, true, 0, 0, p), 3);
  // The first inner array holds the columns and the second the rows, so the entries pair up as (0,
  // 1), (1, 0) and (1, 1).
  EXPECT_EQ(p, (TInt2DArray{{0, 1, 1}, {1, 0, 1}}));
  // The limit stops the scan after two cells, and the offset of 1 is added to both coordinates:
  // (0, 1) becomes (1, 2).
  EXPECT_EQ(ListCellPositions(d, true, 2, 1, p), 2);
  EXPECT_EQ(p, (TInt2DArray{{1, 2}, {2, 1}}));
  EXPECT_EQ(ListCellPositions(d, false, 100, 0, p), 3);
  EXPECT_EQ(p, (TInt2DArray{{0, 2, 2}, {0, 0, 1}}));
  TInt2DArray keep = {{5}};
  EXPECT_EQ(ListCellPositions(TBool2DArray{}, true, 0, 0, keep), -1);
  EXPECT_EQ(ListCellPositions(TBool2DArray(2), true, 0, 0, keep), -1);
  EXPECT_EQ(keep, (TInt2DArray{{5}}));
}

// A true mask cell protects the data and a false one lets the value in. The two forms differ: for
// doubles an empty mask means fill everything and the result is the number of cells written, while
// for integers an empty mask is refused with -2 and success is 0.
TEST(FillArrayMasked, DoubleAndIntegerForms) {
  TDouble2DArray a(3, TDoubleArray(2, 1.0));
  EXPECT_EQ(FillArrayMasked(a, 4.0, TBool2DArray{}), 6);
  EXPECT_EQ(a, TDouble2DArray(3, TDoubleArray(2, 4.0)));
  EXPECT_EQ(FillArrayMasked(a, 5.0, Mask(3, 3)), -1);
  EXPECT_EQ(FillArrayMasked(a, 5.0, Mask(2, 2)), -1);
  EXPECT_EQ(a, TDouble2DArray(3, TDoubleArray(2, 4.0)));
  TBool2DArray m = Mask(3, 2);
  m[0][1] = m[2][0] = true;
  EXPECT_EQ(FillArrayMasked(a, 0.0, m), 4);
  EXPECT_EQ(a, (TDouble2DArray{{0, 4}, {0, 0}, {4, 0}}));
  TDouble2DArray none(2);
  // The mask does not fit these data either, yet the answer is -2, so empty data are detected
  // before sizes are compared.
  EXPECT_EQ(FillArrayMasked(none, 1.0, m), -2);

  TInt2DArray i(3, TIntArray(2, 1));
  EXPECT_EQ(FillArrayMasked(i, 9, TBool2DArray{}), -2);
  EXPECT_EQ(FillArrayMasked(i, 9, Mask(3, 1)), -1);
  EXPECT_EQ(i, TInt2DArray(3, TIntArray(2, 1)));
  EXPECT_EQ(FillArrayMasked(i, 9, m), 0);
  EXPECT_EQ(i, (TInt2DArray{{9, 1}, {9, 9}, {1, 9}}));
  TInt2DArray noneI;
  EXPECT_EQ(FillArrayMasked(noneI, 9, m), -2);
}

// ---------------------------------------------------------------------------------------------
// BoundingRect

TEST(BoundingRect, Bounds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    TDouble2DArray data;
    int cl, ch, rl, rh;
  } cases[] = {
      {"last cell", {{0, 0, 0}, {0, 0, 0}, {0, 0, 7}}, 2, 2, 2, 2},
      {"all zero", {{0, 0}, {0, 0}}, -1, -1, -1, -1},
      {"no columns", {}, -1, -1, -1, -1},
      {"no rows", {{}, {}}, -1, -1, -1, -1},
      {"NaN counts", {{0, 0, 0}, {0, nan, 0}, {0, 0, 0}}, 1, 1, 1, 1},
      {"spread", {{0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 0}}, 1, 3, 0, 2},
      {"negative zero", {{-0.0}}, -1, -1, -1, -1},
  };
  for (const auto& c : cases) {
    // Starting from 5 shows that the -1 results are really written.
    int cl = 5, ch = 5, rl = 5, rh = 5;
    BoundingRect(c.data, cl, ch, rl, rh);
    EXPECT_EQ((std::vector<int>{cl, ch, rl, rh}), (std::vector<int>{c.cl, c.ch, c.rl, c.rh})) << c.name;
    // The integer form agrees where the data are integers.
    if (std::string(c.name) == "NaN counts") continue;
    TInt2DArray i;
    // Rebuilds each column with its values converted to int. The NaN case is skipped above because
    // converting NaN to int is undefined.
    for (const auto& col : c.data) i.emplace_back(col.begin(), col.end());
    cl = ch = rl = rh = 5;
    BoundingRect(i, cl, ch, rl, rh);
    EXPECT_EQ((std::vector<int>{cl, ch, rl, rh}), (std::vector<int>{c.cl, c.ch, c.rl, c.rh})) << c.name;
  }
}

// ---------------------------------------------------------------------------------------------
// FloodFillArray

struct Box {
  // Declared in the order in which FloodFillArray takes its bounds, and ReferenceFill initialises
  // by position, so reordering the fields would swap bounds silently. The value -7 cannot be a
  // real bound and reveals an unwanted write.
  int rh = -7, rl = -7, cl = -7, ch = -7;
  std::vector<int> v() const { return {cl, ch, rl, rh}; }
};

TEST(FloodFillArray, RefusalsLeaveDataAndBounds) {
  TInt2DArray z(3, TIntArray(2, 0));
  Box b;
  for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}})
    EXPECT_EQ(FloodFillArray(x, y, 1, false, z, b.rh, b.rl, b.cl, b.ch), -1) << x << "," << y;
  // The new value equals the start cell's value, so filled cells could not be told from unfilled
  // ones.
  EXPECT_EQ(FloodFillArray(1, 1, 0, false, z, b.rh, b.rl, b.cl, b.ch), -2);
  EXPECT_EQ(b.v(), (std::vector<int>{-7, -7, -7, -7}));
  TInt2DArray empty;
  EXPECT_EQ(FloodFillArray(0, 0, 1, false, empty, b.rh, b.rl, b.cl, b.ch), -1);

  TDouble2DArray d(2, TDoubleArray(2, 1.0));
  // With a tolerance the new value must lie outside the band around the start value: 1.4 is within
  // 0.5 of 1.0 and is refused. A negative tolerance counts by its size.
  EXPECT_EQ(FloodFillArray(0, 0, 0.5, 1.4, false, d, b.rh, b.rl, b.cl, b.ch), -2);
  EXPECT_EQ(FloodFillArray(0, 0, -0.5, 0.5, false, d, b.rh, b.rl, b.cl, b.ch), -2);
  EXPECT_EQ(FloodFillArray(2, 0, 0.5, 9.0, false, d, b.rh, b.rl, b.cl, b.ch), -1);
  EXPECT_EQ(d, TDouble2DArray(2, TDoubleArray(2, 1.0)));
  EXPECT_EQ(b.v(), (std::vector<int>{-7, -7, -7, -7}));
}

TEST(FloodFillArray, WholeGridAndDiagonals) {
  for (auto [x, y] : {std::pair{0, 0}, {3, 1}, {2, 2}}) {
    TInt2DArray z(4, TIntArray(3, 0));
    Box b;
    EXPECT_EQ(FloodFillArray(x, y, 1, true, z, b.rh, b.rl, b.cl, b.ch), 12);
    EXPECT_EQ(z, TInt2DArray(4, TIntArray(3, 1)));
    EXPECT_EQ(b.v(), (std::vector<int>{0, 3, 0, 2}));
  }
  for (bool ortho : {false, true}) {
    TInt2DArray d(4, TIntArray(4, 0));
    // Ones on one diagonal touch only at their corners: 4 cells are filled when diagonal steps are
    // allowed, and just the start cell when they are not.
    for (int k = 0; k < 4; ++k) d[k][3 - k] = 1;
    Box b;
    EXPECT_EQ(FloodFillArray(1, 2, 5, ortho, d, b.rh, b.rl, b.cl, b.ch), ortho ? 1 : 4);
    EXPECT_EQ(b.v(), ortho ? (std::vector<int>{1, 1, 2, 2}) : (std::vector<int>{0, 3, 0, 3}));
    EXPECT_EQ(d[3][0], ortho ? 1 : 5);
  }
}

TEST(FloodFillArray, DoubleBandAndNegativeTolerance) {
  // 0.9 and 1.2 lie in 1 +- 0.5 and connect; 2.0 does not.
  const TDouble2DArray start = {{1.0, 0.9, 2.0}, {2.0, 1.2, 2.0}, {1.4, 2.0, 0.6}};
  for (double tol : {0.5, -0.5}) {
    TDouble2DArray d = start;
    Box b;
    EXPECT_EQ(FloodFillArray(0, 0, tol, -3.0, true, d, b.rh, b.rl, b.cl, b.ch), 3) << tol;
    EXPECT_EQ(d, (TDouble2DArray{{-3, -3, 2}, {2, -3, 2}, {1.4, 2, 0.6}})) << tol;
    EXPECT_EQ(b.v(), (std::vector<int>{0, 1, 0, 1}));
    d = start;
    // With diagonal steps, 1.4 and 0.6 join through the 1.2 in the middle. The band stays centred
    // on the start value: 0.6 is more than 0.5 away from 1.2 but within 0.5 of 1.0.
    EXPECT_EQ(FloodFillArray(0, 0, tol, -3.0, false, d, b.rh, b.rl, b.cl, b.ch), 5) << tol;
    EXPECT_EQ(b.v(), (std::vector<int>{0, 2, 0, 2}));
  }
}

// A plain 4- or 8-neighbour search as the reference.
int ReferenceFill(TInt2DArray& D, int X, int Y, int NewValue, bool Ortho, Box& B) {
  const int nc = static_cast<int>(D.size()), nr = static_cast<int>(D[0].size());
  const int v = D[X][Y];
  std::deque<std::pair<int, int>> q{{X, Y}};
  // Writing the new value marks a cell as seen. It happens when the cell is queued, here and in
  // the loop, so no cell is queued or counted twice. NewValue must differ from the old value.
  D[X][Y] = NewValue;
  B = Box{Y, Y, X, X};
  int n = 0;
  while (!q.empty()) {
    auto [c, r] = q.front();
    q.pop_front();
    ++n;
    B.cl = std::min(B.cl, c), B.ch = std::max(B.ch, c), B.rl = std::min(B.rl, r), B.rh = std::max(B.rh, r);
    for (int dc = -1; dc <= 1; ++dc)
      for (int dr = -1; dr <= 1; ++dr) {
        // Skips the cell itself and, for orthogonal fills, the four steps that change both column
        // and row.
        if ((dc == 0 && dr == 0) || (Ortho && dc != 0 && dr != 0)) continue;
        const int cc = c + dc, rr = r + dr;
        // The bounds are tested first because the last comparison reads the cell.
        if (cc < 0 || rr < 0 || cc >= nc || rr >= nr || D[cc][rr] != v) continue;
        D[cc][rr] = NewValue;
        q.emplace_back(cc, rr);
      }
  }
  return n;
}

TEST(FloodFillArray, AgreesWithASimpleSearchOnRandomGrids) {
  // The fixed seed makes every run use the same 200 grids, so a reported trial number can be
  // reproduced.
  std::mt19937 gen(4711);
  auto Random = [&gen](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
  for (int trial = 0; trial < 200; ++trial) {
    const int nc = 1 + Random(20), nr = 1 + Random(20);
    TInt2DArray d(nc, TIntArray(nr));
    for (auto& col : d)
      for (int& v : col) v = Random(2 + trial % 3);
    const int x = Random(nc), y = Random(nr);
    const bool ortho = trial % 2 == 0;
    TInt2DArray got = d, want = d;
    Box gb, wb;
    const int n = FloodFillArray(x, y, 9, ortho, got, gb.rh, gb.rl, gb.cl, gb.ch);
    EXPECT_EQ(n, ReferenceFill(want, x, y, 9, ortho, wb)) << trial;
    EXPECT_EQ(got, want) << trial;
    EXPECT_EQ(gb.v(), wb.v()) << trial;
  }
}

TEST(FloodFillArray, LongWindingRegionNeedsNoDeepStack) {
  // A serpentine path through a 1000 x 1000 grid: walls on every other column, each open at
  // alternating ends, so the region is one path of about half a million cells.
  const int n = 1000;
  TInt2DArray d(n, TIntArray(n, 0));
  for (int c = 1; c < n; c += 2)
    for (int r = 0; r < n; ++r) d[c][r] = 1;
  // Column 1 opens at the bottom, column 3 at the top, and so on, so the path must run the full
  // height between openings.
  for (int c = 1; c < n; c += 2) d[c][(c / 2) % 2 == 0 ? n - 1 : 0] = 0;
  int expected = 0;
  // 500 open columns of 1000 cells plus one opening in each of 500 walls give 500500.
  for (const auto& col : d) expected += static_cast<int>(std::count(col.begin(), col.end(), 0));
  Box b;
  EXPECT_EQ(FloodFillArray(0, 0, 2, true, d, b.rh, b.rl, b.cl, b.ch), expected);
  EXPECT_EQ(b.v(), (std::vector<int>{0, n - 1, 0, n - 1}));
}

TEST(GridRoutines, RaggedArraysAreReadOnlyWhereTheyHoldCells) {
  // Outside every contract, but never outside the storage.
  TInt2DArray ri = {{0, 0, 0}, {0}, {0, 0, 0}};
  Box b;
  // The two full columns are joined only through row 0 of the short one, which gives 3 + 1 + 3 = 7
  // cells.
  EXPECT_EQ(FloodFillArray(0, 2, 1, false, ri, b.rh, b.rl, b.cl, b.ch), 7);
  EXPECT_EQ(ri[1].size(), 1u);
  int cl, ch, rl, rh;
  BoundingRect(ri, cl, ch, rl, rh);
  EXPECT_EQ((std::vector<int>{cl, ch, rl, rh}), (std::vector<int>{0, 2, 0, 2}));
  TBool2DArray m;
  EXPECT_EQ(DichotomizeArray(ri, 0, m), 0);
  // The mask comes out rectangular, with false where the data have no cell.
  EXPECT_EQ(m, (TBool2DArray{{true, true, true}, {true, false, false}, {true, true, true}}));
  TBool2DArray shortMask = {{false, false, false}, {true}, {false, false, false}};
  // The single cell of column 1 is protected by its true mask entry and keeps its 1.
  EXPECT_EQ(FillArrayMasked(ri, 3, shortMask), 0);
  EXPECT_EQ(ri, (TInt2DArray{{3, 3, 3}, {1}, {3, 3, 3}}));
  TInt2DArray pos;
  EXPECT_EQ(ListCellPositions(TBool2DArray{{true, true}, {true}}, true, 0, 0, pos), 3);
}

}  // namespace
}  // namespace qel
