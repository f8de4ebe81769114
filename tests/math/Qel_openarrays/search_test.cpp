/*
 * Checks the queries that read an array without changing it: linear and bisecting search, counting
 * values in an index box, and tests for monotone order and for exactly two distinct values. The
 * searches return an index from 0, and the counts a number of cells. In both, -1 means an empty
 * array and -2 no match or an invalid range. Most tests are tables of cases, some run for both
 * integers and doubles.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "qel/math/Qel_openarrays.h"

namespace qel {
namespace {

TEST(FindInArray, IntegersAndStrings) {
  // With duplicates the first index is returned.
  EXPECT_EQ(FindInArray(7, TIntArray{3, 7, 7}), 1);
  EXPECT_EQ(FindInArray(8, TIntArray{3, 7, 7}), -2);
  EXPECT_EQ(FindInArray(8, TIntArray{}), -1);

  const TStrArray s{"xAbx", "ab", "", "AB"};
  struct Case {
    std::string key;
    bool ignoreCase, partial;
    int found;
  } cases[] = {
      {"ab", false, false, 1}, {"ab", true, true, 0},   {"ab", false, true, 1},
      {"ab", true, false, 1},  {"AB", false, false, 3}, {"", false, true, -2},
      {"", false, false, 2},   {"aB", true, false, 1},  {"zz", true, true, -2},
  };
  // A partial match looks for the key inside the element: "ab" is found in "xAbx" at index 0 once
  // case is ignored. An empty key matches no element partially, but as a whole it finds the empty
  // string at index 2.
  for (const auto& c : cases) EXPECT_EQ(FindInArray(c.key, s, c.ignoreCase, c.partial), c.found) << c.key;
  EXPECT_EQ(FindInArray("a", TStrArray{}, false, false), -1);
  // Only A-Z fold: the Windows-1252 capital A with grave stays different from its small letter.
  EXPECT_EQ(FindInArray("\xE0", TStrArray{"\xC0"}, true, false), -2);
}

TEST(FindInSortedArray, NearestByBisection) {
  const TDoubleArray up{1, 2, 3, 4}, down{4, 3, 2, 1};
  struct Case {
    double v;
    const TDoubleArray* d;
    bool asc;
    int at;
  } cases[] = {
      {2.6, &up, true, 2},     {2.5, &up, true, 2},    {4, &up, true, 3},      {4.5, &up, true, -2},
      {1, &up, true, 0},       {0.9, &up, true, -2},   {2.5, &down, false, 2}, {3, &down, false, 1},
      {4.1, &down, false, -2}, {1.2, &down, false, 3},
  };
  // A value halfway between two neighbours goes to the higher index in either order: 2.5 gives
  // index 2, which holds 3 in the ascending array and 2 in the descending one. Values outside the
  // range give -2 even when an end is close, as 0.9 is to 1.
  for (const auto& c : cases) EXPECT_EQ(FindInSortedArray(c.v, *c.d, c.asc), c.at) << c.v;
  EXPECT_EQ(FindInSortedArray(5, TDoubleArray{5}, true), 0);
  EXPECT_EQ(FindInSortedArray(5.5, TDoubleArray{5}, true), -2);
  EXPECT_EQ(FindInSortedArray(5, TDoubleArray{}, true), -1);
}

TEST(CountValues, BoxesByDimension) {
  const TDoubleArray d{1, 5, 3, 5};
  // Index and value bounds are both inclusive: 5, 3 and 5 lie in [3, 5].
  EXPECT_EQ(CountValues(d, 0, 3, 3.0, 5.0), 3);
  EXPECT_EQ(CountValues(d, 0, 3, 5.0, 3.0), -2);
  EXPECT_EQ(CountValues(d, 0, 4, 3.0, 5.0), -2);
  EXPECT_EQ(CountValues(d, 2, 1, 3.0, 5.0), -2);
  EXPECT_EQ(CountValues(TIntArray{1, 5, 3, 5}, 1, 1, 5, 5), 1);
  EXPECT_EQ(CountValues(TIntArray{}, 0, 0, 0, 1), -1);

  // (LowCol, HighCol, LowRow, HighRow): on 3 x 2 the box (0, 2, 1, 1) is the whole of row 1.
  const TInt2DArray m{{1, 10}, {2, 20}, {3, 30}};
  EXPECT_EQ(CountValues(m, 0, 2, 1, 1, 0, 100), 3);
  // The box covers all six cells; 1 and 30 fall outside [2, 20], which leaves 4.
  EXPECT_EQ(CountValues(m, 0, 2, 0, 1, 2, 20), 4);
  EXPECT_EQ(CountValues(TDouble2DArray{{1.5}}, 0, 0, 0, 1, 0.0, 9.0), -2);

  TDouble3DArray d3(2, TDouble2DArray(2, TDoubleArray{1, 2, 3}));
  // Two columns, row 1 and layers 1 to 2 hold the values 2 and 3 twice.
  EXPECT_EQ(CountValues(d3, 0, 1, 1, 1, 1, 2, 2.0, 3.0), 4);
  TInt4DArray i4(1, TInt3DArray(1, TInt2DArray(1)));  // no time slots
  EXPECT_EQ(CountValues(i4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1), -1);
  TDouble4DArray d4(1, TDouble3DArray(1, TDouble2DArray(2, TDoubleArray{0, 1})));
  EXPECT_EQ(CountValues(d4, 0, 0, 0, 0, 0, 1, 0, 1, 1.0, 1.0), 2);
}

TEST(Monotony, EqualNeighboursAndStrictness) {
  struct Case {
    TIntArray d;
    bool monotone, strict;
  } cases[] = {
      {{1, 1, 2, 2, 3}, true, false},
      {{3, 3, 2, 5}, false, false},
      {{2, 1}, true, true},
      {{4, 4, 4}, true, false},
      {{INT_MAX, INT_MIN, 0}, false, false},  // compared, not subtracted
      {{1, 2, 2}, true, false},
      {{3, 2, 1}, true, true},
      {{5, 5}, true, true},
      {{}, true, true},
      {{1, 2, 3, 3, 2}, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsMonotone(c.d), c.monotone) << ::testing::PrintToString(c.d);
    // Two equal elements still count as strictly monotone, three equal ones do not.
    EXPECT_EQ(IsStrictlyMonotone(c.d), c.strict) << ::testing::PrintToString(c.d);
    // The same cases as doubles keep the two overloads in step.
    const TDoubleArray d(c.d.begin(), c.d.end());
    EXPECT_EQ(IsMonotone(d), c.monotone);
    EXPECT_EQ(IsStrictlyMonotone(d), c.strict);
  }
}

TEST(IsDichotomous, TwoDistinctValues) {
  struct Case {
    TIntArray d;
    bool result;
    int lo, hi;
  } cases[] = {
      {{0, 1, 1, 0}, true, 0, 1}, {{2, 1, 2}, true, 1, 2}, {{1, 2, 3}, false, 1, 2},       {{4, 4, 4}, false, 4, 4},
      {{7}, false, 0, 0},         {{}, false, 0, 0},       {{3, 3, 9, 1, 3}, false, 3, 9},
  };
  for (const auto& c : cases) {
    // The start value 55 occurs in no case, so it shows that both outputs are written even when
    // the answer is false. One element or none gives 0 and 0. A third distinct value ends the scan
    // with the first two in ascending order: 3, 3, 9, 1, 3 leaves 3 and 9.
    int32_t lo = 55, hi = 55;
    EXPECT_EQ(IsDichotomous(c.d, lo, hi), c.result) << ::testing::PrintToString(c.d);
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(hi, c.hi);
    double dl = 55, dh = 55;
    EXPECT_EQ(IsDichotomous(TDoubleArray(c.d.begin(), c.d.end()), dl, dh), c.result);
    EXPECT_EQ(dl, c.lo);
    EXPECT_EQ(dh, c.hi);
  }
}

}  // namespace
}  // namespace qel
