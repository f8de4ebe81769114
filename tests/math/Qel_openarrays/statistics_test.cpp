/*
 * Exercises the statistics functions for nested arrays of one to four dimensions: mean, sample
 * deviation, extremes, trace, sum of squared differences, masked sum and count of true cells. The
 * outer index is the column, the inner one the row. Some functions return a code or a count and
 * hand the number back through a reference; others return the number itself and signal a refusal
 * by a negative code or an extreme sentinel. Outputs are often preset to odd values such as 99 or
 * 42, so that a write, or the lack of one, shows.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <span>

#include "qel/base/Qel_univconst.h"
#include "qel/math/Qel_openarrays.h"
#include "tests/support/exact_moments.h"

namespace qel {
namespace {

// Bounds are inclusive and zero-based. The code is 0 for success, -1 for an array without cells
// and -2 for bounds that are reversed or outside the array. In more than one dimension the bounds
// are two corners: the low indices first, then the high ones.
TEST(MeanArray, BoxesAndCodes) {
  const TDoubleArray d{1, 2, 3, 4};
  struct Case {
    int lo, hi, code;
    double mean;
  } cases[] = {
      {1, 2, 0, 2.5}, {0, 3, 0, 2.5}, {0, 0, 0, 1}, {2, 1, -2, 0}, {0, 4, -2, 0}, {-1, 2, -2, 0},
  };
  for (const auto& c : cases) {
    // Refilled for each row, so the 0 expected after a refused box proves a write and is not left
    // over from the row before.
    double m = 99;
    EXPECT_EQ(MeanArray(d, c.lo, c.hi, m), c.code) << c.lo << ' ' << c.hi;
    EXPECT_EQ(m, c.mean);
  }
  double m = 99;
  // Index 0 lies outside an empty array too, yet the code is -1 and not -2: emptiness takes
  // precedence over the bounds.
  EXPECT_EQ(MeanArray(TDoubleArray{}, 0, 0, m), -1);
  EXPECT_EQ(m, 0);

  EXPECT_EQ(MeanArray(TInt2DArray{{1, 2}, {3, 4}}, 0, 0, 1, 1, m), 0);
  EXPECT_EQ(m, 2.5);
  EXPECT_EQ(MeanArray(TInt2DArray{{1, 2}, {3, 4}}, 1, 0, 1, 1, m), 0);  // column 1
  EXPECT_EQ(m, 3.5);
  EXPECT_EQ(MeanArray(TDouble2DArray(2), 0, 0, 0, 0, m), -1);     // no rows
  // The sum is 4294967294, more than a 32-bit integer can hold.
  EXPECT_EQ(MeanArray(TIntArray{INT_MAX, INT_MAX}, 0, 1, m), 0);  // summed in double
  EXPECT_EQ(m, INT_MAX);

  TDouble3DArray d3(2, TDouble2DArray(3, TDoubleArray(4)));
  TInt4DArray i4(2, TInt3DArray(2, TInt2DArray(2, TIntArray(2, 0))));
  // Each cell spells its own indices: d3[1][2][3] is 123. The box from (1, 1, 2) to (1, 2, 3)
  // holds 112, 113, 122 and 123, with the mean 117.5.
  for (int c = 0; c < 2; ++c)
    for (int r = 0; r < 3; ++r)
      for (int l = 0; l < 4; ++l) d3[c][r][l] = 100 * c + 10 * r + l;
  // One 16 among sixteen cells that are otherwise 0 gives the mean 1 only if the whole box is
  // visited and counted.
  i4[1][1][1][1] = 16;
  EXPECT_EQ(MeanArray(d3, 1, 1, 2, 1, 2, 3, m), 0);  // corner to corner
  EXPECT_EQ(m, 100 + 15 + 2.5);
  EXPECT_EQ(MeanArray(d3, 0, 0, 0, 1, 3, 3, m), -2);
  EXPECT_EQ(MeanArray(i4, 0, 0, 0, 0, 1, 1, 1, 1, m), 0);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(MeanArray(i4, 0, 0, 0, 0, 1, 1, 1, 2, m), -2);
  EXPECT_EQ(MeanArray(TInt3DArray(1, TInt2DArray(1)), 0, 0, 0, 0, 0, 0, m), -1);
}

// The mean is 5 and the squared deviations add up to 32; the divisor is n - 1 = 7, not n = 8.
TEST(StdDevArray, SampleDeviation) {
  const TDoubleArray d{2, 4, 4, 4, 5, 5, 7, 9};
  double s = 99;
  EXPECT_EQ(StdDevArray(d, 0, 7, s), 0);
  EXPECT_NEAR(s, std::sqrt(32.0 / 7), 1e-15);
  // A single value leaves n - 1 at 0; the result is defined as deviation 0 with code 0 instead of
  // a division by zero.
  EXPECT_EQ(StdDevArray(d, 3, 3, s), 0);
  EXPECT_EQ(s, 0);
  s = 99;
  EXPECT_EQ(StdDevArray(d, 3, 8, s), -2);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(StdDevArray(TIntArray{}, 0, 0, s), -1);
  // All four cells form one sample: mean 4, squared deviations 9 + 1 + 1 + 9 = 20, divisor 3.
  EXPECT_EQ(StdDevArray(TInt2DArray{{1, 3}, {5, 7}}, 0, 0, 1, 1, s), 0);
  EXPECT_NEAR(s, std::sqrt(20.0 / 3), 1e-15);
  EXPECT_EQ(StdDevArray(TDouble4DArray(1, TDouble3DArray(1, TDouble2DArray(1, TDoubleArray{1, 3}))), 0, 0, 0, 0, 0, 0,
                        0, 1, s),
            0);
  EXPECT_NEAR(s, std::sqrt(2.0), 1e-15);
}

// Offset data (map coordinates, time stamps, 1e12; integers near the ends of their range), in one
// and in two dimensions: the deviation against its exact value within the accuracy the header
// states, z bounded by how far the first pass's rounded mean may lie off.
TEST(StdDevArray, OffsetDataMeetTheStatedAccuracy) {
  // The allowed relative error grows with the number of values: for n = 400 and z near 0 it is 404
  // * 2^-53, about 4.5e-14. A data set with a small spread around a large mean has a larger z and
  // gets more room.
  const auto check = [](const qeltest::TGridData& g, double Offset, double StdDev) {
    const double n = static_cast<double>(g.X.size());
    const long double exact = std::sqrt(qeltest::ExactSquaredDeviations(g) / (n - 1));
    const double z =
        n * 0x1p-53 * std::fabs(static_cast<double>(qeltest::ExactMean(g, Offset))) / static_cast<double>(exact);
    EXPECT_LE(qeltest::RelativeError(StdDev, exact), (n + 4) * 0x1p-53 * (1 + 2 * z * z));
  };
  for (const auto& c : qeltest::kOffsetCases) {
    SCOPED_TRACE(c.Name);
    const qeltest::TGridData g = qeltest::MakeGridData(c);
    const int n = static_cast<int>(g.X.size());
    double s = 0;
    EXPECT_EQ(StdDevArray(g.X, 0, n - 1, s), 0);
    check(g, c.Offset, s);
    // The same values again as columns of 40 rows, so value 85 goes to column 2, row 5. The number
    // of values must be a multiple of 40; a remainder would index a column beyond the n / 40
    // allocated.
    TDouble2DArray d(static_cast<size_t>(n / 40), TDoubleArray(40));
    for (size_t i = 0; i < g.X.size(); ++i) d[i / 40][i % 40] = g.X[i];
    EXPECT_EQ(StdDevArray(d, 0, 0, n / 40 - 1, 39, s), 0);
    check(g, c.Offset, s);
  }
  for (const auto& c : qeltest::kIntOffsetCases) {
    SCOPED_TRACE(c.Name);
    const qeltest::TGridData g = qeltest::MakeGridData(c);
    // The values are converted to int here while the exact reference is still computed from g, so
    // they must be whole numbers within the int range.
    const TIntArray d(g.X.begin(), g.X.end());
    double s = 0;
    EXPECT_EQ(StdDevArray(d, 0, static_cast<int>(d.size()) - 1, s), 0);
    check(g, c.Offset, s);
  }
}

TEST(MaxMinArray, ValuesPositionsAndSentinels) {
  int pos = 42;
  EXPECT_EQ(MaxArray(TIntArray{3, 7, 7, 1}, pos), 7);
  EXPECT_EQ(pos, 1);  // the first of equal extremes
  EXPECT_EQ(MinArray(TDoubleArray{1, 5, 1}, pos), 1);
  EXPECT_EQ(pos, 0);
  // With only negative values, a running maximum that started at 0 would return 0 instead of -3.
  EXPECT_EQ(MaxArray(TDoubleArray{-3, -7}), -3);
  EXPECT_EQ(MinArray(TIntArray{-3, -7}), -7);

  int col = 9, row = 9;
  EXPECT_EQ(MaxArray(TDouble2DArray{{5, 1}, {2, 5}}, col, row), 5);
  EXPECT_EQ(col, 0);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(MinArray(TInt2DArray{{5, 1}, {0, 0}}, col, row), 0);
  EXPECT_EQ(col, 1);  // column by column, rows fastest
  EXPECT_EQ(row, 0);
  EXPECT_EQ(MaxArray(TInt2DArray{{5, 1}, {2, 6}}), 6);

  // Empty arrays: the sentinel of the member, positions untouched.
  pos = col = row = 42;
  EXPECT_EQ(MaxArray(TIntArray{}, pos), INT_MIN);
  EXPECT_EQ(MinArray(TIntArray{}, pos), INT_MAX);
  // The sentinel depends on the overload: one- and two-dimensional double arrays answer with a
  // limit of the 32-bit integers, the deeper ones below with uc_MaxDouble or its negative. A
  // caller cannot test for emptiness with one constant.
  EXPECT_EQ(MaxArray(TDoubleArray{}, pos), -2147483648.0);
  EXPECT_EQ(MinArray(TDoubleArray{}, pos), 2147483647.0);
  EXPECT_EQ(MaxArray(TDouble2DArray(3), col, row), -2147483648.0);
  EXPECT_EQ(MinArray(TInt2DArray(3), col, row), INT_MAX);
  EXPECT_EQ(pos, 42);
  EXPECT_EQ(col, 42);
  EXPECT_EQ(row, 42);
  EXPECT_EQ(MaxArray(TDouble3DArray{}), -uc_MaxDouble);
  EXPECT_EQ(MinArray(TDouble4DArray(1, TDouble3DArray(1, TDouble2DArray(1)))), uc_MaxDouble);
  EXPECT_EQ(MaxArray(TInt3DArray{}), INT_MIN);
  EXPECT_EQ(MinArray(TInt4DArray{}), INT_MAX);

  TDouble3DArray d3(2, TDouble2DArray(2, TDoubleArray{1, -4}));
  // Replaces one of the four -4 cells, so the maximum lies inside the array and the minimum is
  // still present.
  d3[1][0][1] = 8;
  EXPECT_EQ(MaxArray(d3), 8);
  EXPECT_EQ(MinArray(d3), -4);
  TInt4DArray i4(1, TInt3DArray(2, TInt2DArray(1, TIntArray{3, 2})));
  EXPECT_EQ(MaxArray(i4), 3);
  EXPECT_EQ(MinArray(i4), 2);
}

TEST(MinMaxArray, WholeArrays) {
  double lo = 0, hi = 0;
  // An empty array leaves the pair inverted, low at the largest value and high at the smallest, so
  // the first real value can replace both.
  EXPECT_EQ(MinMaxArray(TDoubleArray{}, lo, hi), -1);
  EXPECT_EQ(lo, uc_MaxDouble);
  EXPECT_EQ(hi, -uc_MaxDouble);
  EXPECT_EQ(MinMaxArray(TSingleArray{}, lo, hi), -1);
  // The outputs are doubles, but the presets follow the element type: the limits of single
  // precision, not uc_MaxDouble.
  EXPECT_EQ(lo, uc_MaxSingle);
  EXPECT_EQ(hi, -uc_MaxSingle);
  EXPECT_EQ(MinMaxArray(TSingleArray{0.1f, -2.5f}, lo, hi), 0);
  EXPECT_EQ(lo, -2.5);
  EXPECT_EQ(hi, static_cast<double>(0.1f));  // widened, not rounded to a double 0.1
  const double raw[] = {4, -1, 9};
  EXPECT_EQ(MinMaxArray(std::span<const double>(raw), lo, hi), 0);
  EXPECT_EQ(lo, -1);
  EXPECT_EQ(hi, 9);
  EXPECT_EQ(MinMaxArray(std::span<const double>(), lo, hi), -1);
  EXPECT_EQ(MinMaxArray(TDouble4DArray(1, TDouble3DArray(2, TDouble2DArray(1, TDoubleArray{5, -5}))), lo, hi), 0);
  EXPECT_EQ(lo, -5);
  EXPECT_EQ(hi, 5);

  int32_t a = 0, b = 0;
  EXPECT_EQ(MinMaxArray(TInt2DArray(2), a, b), -1);
  EXPECT_EQ(a, INT_MAX);
  EXPECT_EQ(b, INT_MIN);
  EXPECT_EQ(MinMaxArray(TInt3DArray(1, TInt2DArray(1, TIntArray{INT_MIN, INT_MAX})), a, b), 0);
  EXPECT_EQ(a, INT_MIN);
  EXPECT_EQ(b, INT_MAX);
  const int32_t ints[] = {3};
  EXPECT_EQ(MinMaxArray(std::span<const int32_t>(ints), a, b), 0);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 3);
}

TEST(MinMaxArray, RangesWithPositions) {
  const TDoubleArray d{5, 1, 9, 1, 9};
  double lo, hi;
  int lp = 7, hp = 7;
  // Positions are indices into the whole array, not offsets from the low bound: the first 1 within
  // 1..4 is at 1, the first 9 at 2.
  EXPECT_EQ(MinMaxArray(d, 1, 4, lo, hi, lp, hp), 0);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(lp, 1);
  EXPECT_EQ(hi, 9);
  EXPECT_EQ(hp, 2);
  // A reversed range visits nothing: presets stay, result 0.
  EXPECT_EQ(MinMaxArray(d, 3, 1, lo, hi, lp, hp), 0);
  EXPECT_EQ(lo, uc_MaxDouble);
  EXPECT_EQ(hi, -uc_MaxDouble);
  EXPECT_EQ(lp, 0);
  EXPECT_EQ(hp, 0);
  EXPECT_EQ(MinMaxArray(d, 0, 5, lo, hi, lp, hp), -2);
  EXPECT_EQ(MinMaxArray(TDoubleArray{}, 0, 0, lo, hi, lp, hp), -1);

  // The running values start from the presets: INT_MIN never replaces the preset of Max.
  int32_t a, b;
  EXPECT_EQ(MinMaxArray(TIntArray{INT_MIN, INT_MIN}, 0, 1, a, b, lp, hp), 0);
  EXPECT_EQ(a, INT_MIN);
  EXPECT_EQ(lp, 0);
  EXPECT_EQ(b, INT_MIN);
  EXPECT_EQ(hp, 0);
  EXPECT_EQ(MinMaxArray(TIntArray{0, -3, 4}, 1, 2, a, b, lp, hp), 0);
  EXPECT_EQ(a, -3);
  EXPECT_EQ(lp, 1);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(hp, 2);

  const TDouble2DArray m{{1, 8, 3}, {0, 8, -2}};
  int c1 = 5, r1 = 5, c2 = 5, r2 = 5;
  // Rows 1 to 2 of both columns hold 8, 3, 8 and -2. Each position comes back as column, then row,
  // and of the two equal 8s the one in column 0 is kept.
  EXPECT_EQ(MinMaxArray(m, 0, 1, 1, 2, lo, hi, c1, r1, c2, r2), 0);
  EXPECT_EQ(lo, -2);
  EXPECT_EQ(c1, 1);
  EXPECT_EQ(r1, 2);
  EXPECT_EQ(hi, 8);
  EXPECT_EQ(c2, 0);
  EXPECT_EQ(r2, 1);
  EXPECT_EQ(MinMaxArray(m, 0, 0, 2, 0, lo, hi, c1, r1, c2, r2), -2);
  // The successful call above left 1 here, so the 0 shows that a refusal resets the positions too.
  EXPECT_EQ(c1, 0);
  const TInt2DArray mi{{1, 2}};
  EXPECT_EQ(MinMaxArray(mi, 0, 0, 0, 1, a, b, c1, r1, c2, r2), 0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(r2, 1);
}

TEST(TraceOfArray, SquareOnly) {
  double t = 5;
  EXPECT_EQ(TraceOfArray(TDouble2DArray{{1, 2}, {3, 4}}, t), 0);
  EXPECT_EQ(t, 5);
  t = 5;
  // Two columns of three rows are not square: code -2, and the trace is cleared.
  EXPECT_EQ(TraceOfArray(TDouble2DArray{{1, 2, 3}, {4, 5, 6}}, t), -2);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(TraceOfArray(TDouble2DArray{}, t), -1);
  int32_t it = 5;
  EXPECT_EQ(TraceOfArray(TInt2DArray{{INT_MAX, 0}, {0, 1}}, it), 0);
  EXPECT_EQ(it, INT_MIN);  // 32-bit sum wraps
}

TEST(SumOfSquaredDiffs, VectorsAndColumns) {
  // (1 - 3)^2 + (2 - 5)^2 = 4 + 9 = 13. A sum of squares cannot be negative, which is why the
  // error codes can share the return value.
  EXPECT_EQ(SumOfSquaredDiffs(TDoubleArray{1, 2}, TDoubleArray{3, 5}), 13);
  EXPECT_EQ(SumOfSquaredDiffs(TDoubleArray{1, 2}, TDoubleArray{1, 2, 3}), -2.0);
  EXPECT_EQ(SumOfSquaredDiffs(TDoubleArray{}, TDoubleArray{1}), -1.0);
  const TDouble2DArray m{{0, 0}, {3, 5}};
  EXPECT_EQ(SumOfSquaredDiffs(TDoubleArray{1, 2}, m, 1), 13);
  // In the overload that compares with one matrix column, -3 stands for a column index outside the
  // matrix and -2 for lengths that differ.
  EXPECT_EQ(SumOfSquaredDiffs(TDoubleArray{1, 2}, m, 2), -3.0);
  EXPECT_EQ(SumOfSquaredDiffs(TDoubleArray{1, 2}, m, -1), -3.0);
  EXPECT_EQ(SumOfSquaredDiffs(TDoubleArray{1}, m, 0), -2.0);
  EXPECT_EQ(SumOfSquaredDiffs(TDoubleArray{1}, TDouble2DArray{}, 0), -1.0);
}

// The return value is the number of cells added. True in the mask leaves a cell out, and an empty
// mask leaves out nothing. With all cells masked the count 0 is a valid answer, so refusals are
// negative.
TEST(SumArrayMasked, CountsTheCellsAdded) {
  const TDouble2DArray d{{1, 2}, {3, 4}, {5, 6}};
  double s = 9;
  EXPECT_EQ(SumArrayMasked(d, {}, s), 6);
  EXPECT_EQ(s, 21);
  EXPECT_EQ(SumArrayMasked(d, TBool2DArray(3, TBoolArray(2, true)), s), 0);
  EXPECT_EQ(s, 0);
  TBool2DArray mask(3, TBoolArray(2, false));
  mask[1][0] = true;
  // The masked cell holds 3: 21 - 3 = 18 over five cells.
  EXPECT_EQ(SumArrayMasked(TInt2DArray{{1, 2}, {3, 4}, {5, 6}}, mask, s), 5);
  EXPECT_EQ(s, 18);
  s = 9;
  EXPECT_EQ(SumArrayMasked(d, TBool2DArray(2, TBoolArray(2)), s), -1);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(SumArrayMasked(d, TBool2DArray(3), s), -1);
  EXPECT_EQ(SumArrayMasked(TDouble2DArray(3), {}, s), -2);
  // The mask does not fit either, but missing data (-2) wins over a wrong mask (-1).
  EXPECT_EQ(SumArrayMasked(TInt2DArray{}, mask, s), -2);
}

TEST(CountTrueCellsOfArray, WholeAndRanges) {
  EXPECT_EQ(CountTrueCellsOfArray(TBoolArray{true, false, true}), 2);
  EXPECT_EQ(CountTrueCellsOfArray(TBoolArray{}), -1);
  TBool2DArray b(4, TBoolArray(4, true));
  b[0][0] = false;
  EXPECT_EQ(CountTrueCellsOfArray(b), 15);
  EXPECT_EQ(CountTrueCellsOfArray(TBool2DArray(2)), -1);
  // Bounds come here as a pair for the columns and a pair for the rows, not as corners. Since the
  // pair 0, 0 selects the whole dimension, column 0 or row 0 alone cannot be asked for.
  struct Case {
    int lc, hc, lr, hr, count;
  } cases[] = {
      {0, 0, 1, 2, 8},   // columns 0..3 (a pair of zeros), rows 1..2
      {0, 0, 0, 0, 15},  // everything
      {3, 1, 0, 0, 12},  // swapped: columns 1..3
      {0, 0, 0, 4, -2}, {-1, 2, 0, 0, -2}, {1, 1, 0, 1, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CountTrueCellsOfArray(b, c.lc, c.hc, c.lr, c.hr), c.count) << c.lc << c.hc << c.lr << c.hr;
}

}  // namespace
}  // namespace qel
