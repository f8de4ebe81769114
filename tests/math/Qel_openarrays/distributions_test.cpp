/*
 * Checks percentile selection and frequency distributions, for whole arrays and for index ranges
 * in one and two dimensions. The percentile tests expect an element of the data itself, or 0.0
 * when there is none. The distribution tests pass output variables through THisto and compare the
 * return code, the bins, the underflow and overflow counts and the largest bin. Percentile limits
 * are clamped and swapped into order, while the distributions refuse bad limits with a negative
 * code and leave the outputs as they were.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "qel/math/Qel_openarrays.h"

namespace qel {
namespace {

// 1 .. n in a scrambled order, so selection has work to do.
TDoubleArray Scrambled(int n) {
  TDoubleArray d(static_cast<size_t>(n));
  // Multiples of 11 taken modulo n reach each value once as long as n is not a multiple of 11. For
  // n = 8 the result is 1, 4, 7, 2, 5, 8, 3, 6.
  for (int i = 0; i < n; ++i) d[static_cast<size_t>(i)] = (i * 11) % n + 1;
  return d;
}

TEST(Percentile, RanksWithoutInterpolation) {
  // The wanted values agree with a zero-based rank of prob * n / 100, rounded half to even and
  // held within 0 .. n - 1. For 25 and n = 10 that is 2.5, rank 2, value 3; for 25 and n = 14 it
  // is 3.5, rank 4, value 5; for 99 and n = 3 it is 2.97, rank 3, held to 2, value 3.
  struct Case {
    double prob;
    int n;
    double want;  // the value at rank k of 1 .. n
  } cases[] = {
      {0, 10, 1},  {100, 10, 10}, {150, 10, 10}, {-5, 10, 1}, {25, 8, 3},
      {25, 10, 3}, {25, 14, 5},   {50, 4, 3},    {50, 1, 1},  {99, 3, 3},
  };
  for (const auto& c : cases) {
    const TDoubleArray d = c.n == 4 ? TDoubleArray{4, 1, 3, 2} : Scrambled(c.n);
    const TDoubleArray before = d;
    EXPECT_EQ(PercentileArray(c.prob, d), c.want) << c.prob << ' ' << c.n;
    EXPECT_EQ(d, before);  // never reordered
    TIntArray di(d.begin(), d.end());
    EXPECT_EQ(PercentileArray(c.prob, di), c.want) << c.prob << ' ' << c.n;
  }
  EXPECT_EQ(PercentileArray(50, TDoubleArray{}), 0.0);
  EXPECT_EQ(PercentileArray(50, TIntArray{}), 0.0);
}

TEST(Percentile, RangesClampAndSwap) {
  const TDoubleArray d{10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  // 7 and -3 become 0 .. 7: the values 10 .. 3.
  EXPECT_EQ(PercentileArray(0, d, 7, -3), 3);
  EXPECT_EQ(PercentileArray(100, d, 7, -3), 10);
  EXPECT_EQ(PercentileArray(100, d, 0, 0), 10);  // a pair of zeros is index 0
  EXPECT_EQ(PercentileArray(0, d, 50, 8), 1);
  EXPECT_EQ(PercentileArray(0, TDoubleArray{}, 0, 5), 0.0);

  const TDouble2DArray g{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  EXPECT_EQ(PercentileArray(50, g, 0, 0, 2, 2), 5);
  // Each dimension is put in order by itself: columns 2 and 1 are swapped while rows 0..2 stay,
  // leaving the values 4 to 9.
  EXPECT_EQ(PercentileArray(50, g, 2, 0, 1, 2), PercentileArray(50, g, 1, 0, 2, 2));
  EXPECT_EQ(PercentileArray(100, g, 2, 0, 1, 2), 9);
  EXPECT_EQ(PercentileArray(0, g, 1, 1, 1, 1), 5);
  EXPECT_EQ(PercentileArray(100, g, -4, -4, 0, 40), 3);
  EXPECT_EQ(PercentileArray(50, TDouble2DArray{}, 0, 0, 0, 0), 0.0);
  EXPECT_EQ(PercentileArray(50, TDouble2DArray{{}, {}}, 0, 0, 1, 0), 0.0);
}

// Holds the outputs of one call. The -7 start values cannot result from counting, so they reveal
// whether a refused call wrote anything.
struct THisto {
  int res;
  TIntArray histo{-7};
  int under = -7, over = -7, maxcnt = -7;
};

TEST(FrequDist, OneDimension) {
  const TDoubleArray d{0, 0.5, 1, 1.5, 2, 2.5, -1, 3};
  THisto h;
  // The two zeros select the whole array. The limits 0 and 2 are the starts of the first and last
  // bin, so width 1 gives three bins and overflow begins at 3.
  h.res = FrequDistOfArray(d, 0, 0, 0, 2, 1, h.histo, h.under, h.over, h.maxcnt);
  EXPECT_EQ(h.res, 0);
  EXPECT_EQ(h.histo, (TIntArray{2, 2, 2}));
  EXPECT_EQ(h.under, 1);
  EXPECT_EQ(h.over, 1);
  EXPECT_EQ(h.maxcnt, 2);

  h.res = FrequDistOfArray(d, 1, 3, 0, 2, 1, h.histo, h.under, h.over, h.maxcnt);
  EXPECT_EQ(h.histo, (TIntArray{1, 2, 0}));
  EXPECT_EQ(h.maxcnt, 2);
}

TEST(FrequDist, RefusalsLeaveTheOutputsAlone) {
  const TDoubleArray d{0, 1, 2};
  const TDouble2DArray g{{0, 1}, {2, 3}};
  struct Case {
    int want;
    int got;
  };
  auto one = [&](const TDoubleArray& a, int lo, int hi, double f, double l, double w) {
    THisto h;
    h.res = FrequDistOfArray(a, lo, hi, f, l, w, h.histo, h.under, h.over, h.maxcnt);
    EXPECT_EQ(h.histo, TIntArray{-7});
    // Three untouched values of -7 add up to -21.
    EXPECT_EQ(h.under + h.over + h.maxcnt, -21);
    return h.res;
  };
  auto two = [&](const TDouble2DArray& a, int lc, int lr, int hc, int hr, double f, double l, double w) {
    THisto h;
    h.res = FrequDistOfArray(a, lc, lr, hc, hr, f, l, w, h.histo, h.under, h.over, h.maxcnt);
    EXPECT_EQ(h.histo, TIntArray{-7});
    EXPECT_EQ(h.under + h.over + h.maxcnt, -21);
    return h.res;
  };
  auto masked = [&](const TBool2DArray& m) {
    THisto h;
    h.res = FrequDistOfArray(g, m, 0, 0, 0, 0, 0, 10, 1, h.histo, h.under, h.over, h.maxcnt);
    EXPECT_EQ(h.histo, TIntArray{-7});
    return h.res;
  };
  // The calls run while this table is built, so the lambdas check the outputs at that point and
  // the loop below compares just the codes. In order they mean: no data or index outside it, range
  // reversed, bin limits not ascending, width not positive, too many bins, mask of another shape.
  // NaN counts as a bad limit or width. The quotient 1e300 / 1e-300 overflows to infinity and must
  // still end as -5.
  const Case cases[] = {
      {-1, one({}, 0, 0, 0, 1, 1)},         {-1, one(d, 0, 3, 0, 1, 1)},
      {-1, one(d, -1, 2, 0, 1, 1)},         {-2, one(d, 2, 1, 0, 1, 1)},
      {-3, one(d, 0, 2, 1, 1, 1)},          {-3, one(d, 0, 2, 2, 1, 1)},
      {-3, one(d, 0, 2, NAN, 1, 1)},        {-4, one(d, 0, 2, 0, 1, 0)},
      {-4, one(d, 0, 2, 0, 1, -1)},         {-4, one(d, 0, 2, 0, 1, NAN)},
      {-5, one(d, 0, 2, 0, 1000, 1)},       {-5, one(d, 0, 2, 0, 1e300, 1e-300)},
      {-1, two({}, 0, 0, 0, 0, 0, 1, 1)},   {-1, two({{}, {}}, 0, 0, 0, 0, 0, 1, 1)},
      {-1, two(g, 0, 0, 2, 1, 0, 1, 1)},    {-1, two(g, 0, 0, 1, 2, 0, 1, 1)},
      {-2, two(g, 1, 0, 0, 1, 0, 1, 1)},    {-2, two(g, 0, 1, 1, 0, 0, 1, 1)},
      {-3, two(g, 0, 0, 1, 1, 1, 1, 1)},    {-4, two(g, 0, 0, 1, 1, 0, 1, 0)},
      {-5, two(g, 0, 0, 1, 1, 0, 1000, 1)}, {-6, masked({{false, false}})},
      {-6, masked({{false}, {false}})},     {-6, masked({})},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
  // The mask size is checked before the bin count.
  THisto h;
  EXPECT_EQ(FrequDistOfArray(g, TBool2DArray{{false}}, 0, 0, 0, 0, 0, 5000, 1, h.histo, h.under, h.over, h.maxcnt), -6);
}

TEST(FrequDist, BinCountLimit) {
  const TDoubleArray d{0, 999, 999.5, 1000};
  THisto h;
  // Bin starts 0 to 999 make 1000 bins, the most that is accepted; one more start gives -5.
  EXPECT_EQ(FrequDistOfArray(d, 0, 0, 0, 999, 1, h.histo, h.under, h.over, h.maxcnt), 0);
  EXPECT_EQ(h.histo.size(), 1000u);
  EXPECT_EQ(h.histo[0], 1);
  EXPECT_EQ(h.histo[999], 2);
  EXPECT_EQ(h.over, 1);
  EXPECT_EQ(FrequDistOfArray(d, 0, 0, 0, 1000, 1, h.histo, h.under, h.over, h.maxcnt), -5);
}

// When the bin range is not a whole number of bins, the overflow limit lies past the last
// bin: the values between count as overflow and never land outside the histogram.
TEST(FrequDist, ValuesPastTheLastBinCountAsOverflow) {
  // (2.4 - 0) / 1 rounds to 2: bins [0,1) [1,2) [2,3); the overflow limit is 3.4.
  const TDoubleArray d{0, 2.9, 3.0, 3.3, 3.4, NAN, -INFINITY, INFINITY};
  THisto h;
  EXPECT_EQ(FrequDistOfArray(d, 0, 0, 0, 2.4, 1, h.histo, h.under, h.over, h.maxcnt), 0);
  // Two values in bins, one below and four above account for seven of the eight inputs; the NaN is
  // the eighth.
  EXPECT_EQ(h.histo, (TIntArray{1, 0, 1}));
  EXPECT_EQ(h.under, 1);
  EXPECT_EQ(h.over, 4);  // 3.0, 3.3, 3.4 and +inf; NaN is counted nowhere
  EXPECT_EQ(h.maxcnt, 1);
}

TEST(FrequDist, TwoDimensionsAndMask) {
  const TDouble2DArray g{{0, 1, 2}, {3, 4, 5}, {6, 7, 8}};
  THisto h;
  EXPECT_EQ(FrequDistOfArray(g, 0, 0, 0, 0, 0, 8, 2, h.histo, h.under, h.over, h.maxcnt), 0);  // whole array
  EXPECT_EQ(h.histo, (TIntArray{2, 2, 2, 2, 1}));
  EXPECT_EQ(h.over, 0);
  EXPECT_EQ(FrequDistOfArray(g, 1, 1, 2, 2, 0, 8, 2, h.histo, h.under, h.over, h.maxcnt), 0);
  EXPECT_EQ(h.histo, (TIntArray{0, 0, 2, 1, 1}));

  const TBool2DArray all(3, TBoolArray(3, true));
  // A true cell in the mask leaves its value out, so a mask of all true still succeeds but with
  // every count at 0.
  EXPECT_EQ(FrequDistOfArray(g, all, 0, 0, 0, 0, 0, 8, 2, h.histo, h.under, h.over, h.maxcnt), 0);
  EXPECT_EQ(h.histo, (TIntArray{0, 0, 0, 0, 0}));
  EXPECT_EQ(h.under + h.over + h.maxcnt, 0);

  TBool2DArray some(3, TBoolArray(3, false));
  some[0][0] = some[2][2] = true;
  // Without 0 and 8 the values 1 to 7 remain. The bins start at -1, so the first, [-1, 1), stays
  // empty; (8 + 1) / 2 is 4.5 and rounds to 4, which gives five bins and not six.
  EXPECT_EQ(FrequDistOfArray(g, some, 0, 0, 0, 0, -1, 8, 2, h.histo, h.under, h.over, h.maxcnt), 0);
  EXPECT_EQ(h.histo, (TIntArray{0, 2, 2, 2, 1}));
}

}  // namespace
}  // namespace qel
