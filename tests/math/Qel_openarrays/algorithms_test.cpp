/*
 * Pins down the results, return codes and side effects of the array routines: normalising,
 * centring, linearity checks, sorting, shuffling, random filling, resampling and discretising.
 * Two-dimensional arrays are indexed by column first, then row, and the positions reported by
 * sorting and resampling count from 1. Refused calls return negative codes, and where several
 * reasons apply the tests fix which one wins. The sort and the random fills also work through
 * global state, namely the feedback hook, the abort flag and the random seed, so tests set these
 * before a call and put the hook and flag back afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "qel/math/Qel_openarrays.h"
#include "qel/platform/rtl/random.h"

namespace qel {
namespace {

TEST(Normalize, ColumnsAndRows) {
  TDouble2DArray a{{3, 4}, {0, 0}};
  // Each column is divided by its Euclidean length, 5 for (3, 4). A column of zeros has no
  // direction: it stays as it is and turns the result into -1, while the other columns are still
  // normalised.
  EXPECT_EQ(NormalizeColumns(a), -1);
  EXPECT_EQ(a, (TDouble2DArray{{0.6, 0.8}, {0, 0}}));

  TDouble2DArray b{{3, 0}, {4, 0}};  // rows (3, 4) and (0, 0)
  EXPECT_EQ(NormalizeRows(b), -1);
  EXPECT_EQ(b, (TDouble2DArray{{0.6, 0}, {0.8, 0}}));

  TDouble2DArray c{{1, 0}, {0, -2}};
  EXPECT_EQ(NormalizeColumns(c), 0);
  EXPECT_EQ(c, (TDouble2DArray{{1, 0}, {0, -1}}));

  TDouble2DArray none, noRows(3);
  EXPECT_EQ(NormalizeColumns(none), 0);
  EXPECT_EQ(NormalizeRows(none), 0);
  EXPECT_EQ(NormalizeColumns(noRows), -1);  // every column has a sum of squares of 0
  EXPECT_EQ(NormalizeRows(noRows), 0);
}

TEST(MeanCenter, ColumnsAndRows) {
  TDouble2DArray a{{1, 3}, {2, 6}};
  // A non-empty Means asks for the means and is resized to fit, whatever it held; an empty one, as
  // in the next block, stays empty although the data are centred all the same.
  TDoubleArray means{99};
  MeanCenterColumnsOfArray(a, means);
  EXPECT_EQ(a, (TDouble2DArray{{-1, 1}, {-2, 2}}));
  EXPECT_EQ(means, (TDoubleArray{2, 4}));

  TDouble2DArray b{{1, 3}, {2, 6}};
  TDoubleArray empty;
  MeanCenterColumnsOfArray(b, empty);
  EXPECT_EQ(b, (TDouble2DArray{{-1, 1}, {-2, 2}}));
  EXPECT_TRUE(empty.empty());

  TDouble2DArray r{{1, 3}, {3, 9}};  // rows (1, 3) and (3, 9)
  TDoubleArray rm{0};
  MeanCenterRowsOfArray(r, rm);
  EXPECT_EQ(r, (TDouble2DArray{{-1, -3}, {1, 3}}));
  EXPECT_EQ(rm, (TDoubleArray{2, 6}));

  // No columns: nothing centred, a non-empty Means emptied.
  TDouble2DArray none;
  TDoubleArray m{1, 2};
  MeanCenterColumnsOfArray(none, m);
  EXPECT_TRUE(m.empty());
  m = {1, 2};
  MeanCenterRowsOfArray(none, m);
  EXPECT_TRUE(m.empty());

  // Columns without rows: no division by a count of zero, the means are 0 (not NaN).
  TDouble2DArray noRows(3);
  TDoubleArray nm{5};
  MeanCenterColumnsOfArray(noRows, nm);
  EXPECT_EQ(nm, (TDoubleArray{0, 0, 0}));
  EXPECT_EQ(noRows, TDouble2DArray(3));
}

TEST(CheckLinearity, Breaks) {
  TIntArray b{7, 7};
  // The steps are 1, 1, 2, 2, 1, so the step changes at the zero-based indices 2 and 4. An index
  // is reported when the steps on its two sides differ by more than the tolerance.
  EXPECT_EQ(CheckLinearity(TDoubleArray{0, 1, 2, 4, 6, 7}, 0.1, b), 2);
  EXPECT_EQ(b, (TIntArray{2, 4}));
  EXPECT_EQ(CheckLinearity(TDoubleArray{1, 2, 3}, 0.1, b), 0);
  EXPECT_TRUE(b.empty());
  b = {7};
  EXPECT_EQ(CheckLinearity(TDoubleArray{1, 5}, 0.1, b), 0);
  EXPECT_EQ(b, TIntArray{7});  // two elements: untouched
  // The steps are 1, 1.05 and 1.05; a change of 0.05 stays within the tolerance of 0.1.
  EXPECT_EQ(CheckLinearity(TDoubleArray{0, 1, 2.05, 3.1}, 0.1, b), 0);

  EXPECT_EQ(CheckLinearity(TIntArray{0, 1, 2, 4, 6, 7}, b), 2);
  EXPECT_EQ(b, (TIntArray{2, 4}));
  // Differences are exact, also across the whole 32-bit range.
  EXPECT_EQ(CheckLinearity(TIntArray{INT_MIN, INT_MAX, -1}, b), 1);
  EXPECT_EQ(b, TIntArray{1});

  // More than 100 breaks: the result grows in steps.
  TDoubleArray zigzag(302);
  // The steps alternate between 1 and -1, so each inner index, 1 to 300, is a break; the two ends
  // have only one neighbour and cannot be.
  for (size_t i = 0; i < zigzag.size(); ++i) zigzag[i] = static_cast<double>(i % 2);
  EXPECT_EQ(CheckLinearity(zigzag, 0.5, b), 300);
  ASSERT_EQ(b.size(), 300u);
  EXPECT_EQ(b.front(), 1);
  EXPECT_EQ(b.back(), 300);
}

int gPasses = 0;
bool gAbortFirst = false;
// Installed as the feedback hook of the sort. It counts its calls and, when gAbortFirst is set,
// raises the library's abort flag from inside the running sort, which is later than the clearing
// on entry.
void CountPass(double) {
  ++gPasses;
  if (gAbortFirst) AbortMathProc = true;
}

TEST(SortArrayWithIndex, SortsAndTracksPositions) {
  TDoubleArray d{3, 1, 2};
  TIntArray ix{9};
  EXPECT_EQ(SortArray(true, d, ix), 0);
  EXPECT_EQ(d, (TDoubleArray{1, 2, 3}));
  // ix gives the former position of each sorted element: 1 stood at position 2, 2 at position 3
  // and 3 at position 1.
  EXPECT_EQ(ix, (TIntArray{2, 3, 1}));

  TIntArray i{5, -1, 5, 9, 0};
  EXPECT_EQ(SortArray(false, i, ix), 0);
  EXPECT_EQ(i, (TIntArray{9, 5, 5, 0, -1}));
  EXPECT_EQ(ix, (TIntArray{4, 1, 3, 5, 2}));  // equal elements are never exchanged

  TDoubleArray one{4};
  // Fewer than two elements give -1, yet the index is still set to match the data: {1} for one
  // element, empty for none.
  EXPECT_EQ(SortArray(true, one, ix), -1);
  EXPECT_EQ(ix, TIntArray{1});
  TDoubleArray none;
  EXPECT_EQ(SortArray(true, none, ix), -1);
  EXPECT_TRUE(ix.empty());

  // Larger data: sorted, and Data[k] came from position Ix[k].
  TDoubleArray big(1000), orig;
  // 1009 is prime and does not divide 7919, so the 1000 values are all different and each index
  // entry can be checked without ambiguity.
  for (size_t k = 0; k < big.size(); ++k) big[k] = std::fmod(k * 7919.0, 1009.0);
  orig = big;
  EXPECT_EQ(SortArray(true, big, ix), 0);
  EXPECT_TRUE(std::is_sorted(big.begin(), big.end()));
  for (size_t k = 0; k < big.size(); ++k) EXPECT_EQ(big[k], orig[static_cast<size_t>(ix[k] - 1)]);
}

TEST(SortArrayWithIndex, ProgressAndAbort) {
  MathFeedBackProc = &CountPass;
  // The flag is cleared on entry, so a stale one does not stop the sort.
  AbortMathProc = true;
  gPasses = 0;
  TDoubleArray d{5, 4, 3, 2, 1};
  TIntArray ix;
  EXPECT_EQ(SortArray(true, d, ix), 0);
  EXPECT_GT(gPasses, 0);
  EXPECT_FALSE(AbortMathProc);

  // Set at the first feedback: -2 before any exchange.
  gAbortFirst = true;
  gPasses = 0;
  TIntArray i{3, 1, 2};
  const double before = ProcStat;
  EXPECT_EQ(SortArray(true, i, ix), -2);
  EXPECT_EQ(i, (TIntArray{3, 1, 2}));
  // An aborted sort leaves the index as the identity, which still describes the unchanged data.
  EXPECT_EQ(ix, (TIntArray{1, 2, 3}));
  EXPECT_EQ(gPasses, 1);
  EXPECT_EQ(ProcStat - before, 1);
  // The hook and flags are global and would otherwise affect later sorts in the same process.
  gAbortFirst = false;
  AbortMathProc = false;
  MathFeedBackProc = nullptr;
}

TEST(SortAndRemoveDuplicates, KeepsDistinctValues) {
  TIntArray d{3, 1, 3, 2, 1};
  // The result is the number of elements removed: five values with three distinct ones give 2. A
  // single element gives -1 and stays.
  EXPECT_EQ(SortAndRemoveDuplicates(d, true), 2);
  EXPECT_EQ(d, (TIntArray{1, 2, 3}));
  d = {3, 1, 3, 2, 1};
  EXPECT_EQ(SortAndRemoveDuplicates(d, false), 2);
  EXPECT_EQ(d, (TIntArray{3, 2, 1}));
  d = {4, 4};
  EXPECT_EQ(SortAndRemoveDuplicates(d, true), 1);
  EXPECT_EQ(d, TIntArray{4});
  d = {4};
  EXPECT_EQ(SortAndRemoveDuplicates(d, true), -1);
  EXPECT_EQ(d, TIntArray{4});
}

// The shuffle is cyclic: every element leaves its place, and each of the (n - 1)! cycles comes
// up equally often.
TEST(ShuffleArray, RandomCycle) {
  // The fixed seed makes the counts below repeatable from run to run.
  SetRandSeed(20240601);
  std::map<TIntArray, int> seen;
  const int draws = 6000;
  for (int k = 0; k < draws; ++k) {
    TIntArray a{0, 1, 2, 3};
    ASSERT_EQ(ShuffleArray(a), 0);
    // Following the cycle from 0 visits every position once.
    size_t at = 0, steps = 0;
    do {
      at = static_cast<size_t>(a[at]);
      ++steps;
    } while (at != 0 && steps < 10);
    ASSERT_EQ(steps, 4u) << a[0] << a[1] << a[2] << a[3];
    ++seen[a];
  }
  ASSERT_EQ(seen.size(), 6u);
  for (const auto& [order, count] : seen) {
    // 6000 draws over 3! = 6 cycles give 1000 each on average, with a standard deviation of about
    // 29, so the limits lie some five deviations away.
    EXPECT_GT(count, 850);
    EXPECT_LT(count, 1150);
  }

  for (int k = 0; k < 20; ++k) {
    TDoubleArray two{1.5, 2.5};
    ASSERT_EQ(ShuffleArray(two), 0);
    // Two elements have just one cycle, the exchange, so the outcome is certain.
    EXPECT_EQ(two, (TDoubleArray{2.5, 1.5}));
  }

  TIntArray one{1};
  EXPECT_EQ(ShuffleArray(one), -1);
  TDoubleArray none;
  EXPECT_EQ(ShuffleArray(none), -1);
}

TEST(FillRandom, RealFillsReseedThenCheck) {
  struct Case {
    int code;
    // Lambdas without captures convert to plain function pointers, which lets one table mix arrays
    // of different types and dimensions.
    int (*fill)();
  } cases[] = {
      {0,
       [] {
         TDoubleArray a(50);
         return FillRandomUniform(a, -1.0, 1.0);
       }},
      {-1,
       [] {
         TDoubleArray a;
         return FillRandomUniform(a, 0.0, 1.0);
       }},
      {-1,
       [] {
         // The outer dimensions are filled but the innermost arrays are empty, which counts as no
         // data: -1.
         TDouble3DArray a(2, TDouble2DArray(2));
         return FillRandomUniform(a, 0.0, 1.0);
       }},
      {-2,
       [] {
         TDouble2DArray a(2, TDoubleArray(2));
         return FillRandomUniform(a, 1.0, 0.0);
       }},
      {-1,
       [] {
         TDouble4DArray a(1, TDouble3DArray(1, TDouble2DArray(1)));
         return FillRandomNormal(a, 0, 1);
       }},
      {-2,
       [] {
         TDoubleArray a(3);
         return FillRandomNormal(a, 0, -1);
       }},
      {-1,
       [] {
         TIntArray a;
         return FillRandomUniform(a, 0, 1);
       }},
      {-2,
       [] {
         TInt2DArray a(2, TIntArray(2));
         return FillRandomUniform(a, 3, 2);
       }},
  };
  for (const auto& c : cases) {
    SetRandSeed(42);
    EXPECT_EQ(c.fill(), c.code);
    EXPECT_NE(RandSeed(), 42);  // reseeded from the clock, refused or not
  }

  TDouble2DArray u(3, TDoubleArray(100));
  ASSERT_EQ(FillRandomUniform(u, 2.0, 5.0), 0);
  for (const auto& col : u)
    for (const double v : col) {
      EXPECT_GE(v, 2.0);
      EXPECT_LT(v, 5.0);
    }

  TDouble4DArray g(2, TDouble3DArray(5, TDouble2DArray(10, TDoubleArray(100))));
  ASSERT_EQ(FillRandomNormal(g, 10.0, 2.0), 0);
  double sum = 0, sq = 0;
  // With 10000 values the mean has a standard error of 0.02 and the deviation one of about 0.014.
  // The wide limit of 0.15 matters because the fill reseeds itself, so each run draws other
  // numbers.
  const int n = 2 * 5 * 10 * 100;
  for (const auto& a3 : g)
    for (const auto& a2 : a3)
      for (const auto& a1 : a2)
        for (const double v : a1) sum += v, sq += v * v;
  const double mean = sum / n, sd = std::sqrt(sq / n - mean * mean);
  EXPECT_NEAR(mean, 10.0, 0.15);
  EXPECT_NEAR(sd, 2.0, 0.15);

  TDoubleArray same(4);
  // A deviation of 0 is accepted and gives the mean everywhere; only a negative one is refused.
  ASSERT_EQ(FillRandomNormal(same, 3.0, 0.0), 0);
  EXPECT_EQ(same, TDoubleArray(4, 3.0));
}

TEST(FillRandom, IntegerRanges) {
  TIntArray a(2000);
  ASSERT_EQ(FillRandomUniform(a, 1, 3), 0);
  EXPECT_EQ(std::set<int32_t>(a.begin(), a.end()), (std::set<int32_t>{1, 2}));  // Hi is never drawn
  ASSERT_EQ(FillRandomUniform(a, -5, -5), 0);
  EXPECT_EQ(a, TIntArray(2000, -5));
  TInt3DArray c(2, TInt2DArray(2, TIntArray(50)));
  ASSERT_EQ(FillRandomUniform(c, INT_MIN, INT_MAX), 0);

  // The fourth argument selects another overload in which Hi can be drawn. True allows repeated
  // values; false asks for distinct ones.
  ASSERT_EQ(FillRandomUniform(a, 1, 3, true), 0);
  EXPECT_EQ(std::set<int32_t>(a.begin(), a.end()), (std::set<int32_t>{1, 2, 3}));
  ASSERT_EQ(FillRandomUniform(a, INT_MIN, INT_MAX, true), 0);  // a range of 2^32 values

  TIntArray d(10);
  // Ten distinct values from a range of ten must use up the whole range, so only their order is
  // random.
  ASSERT_EQ(FillRandomUniform(d, 11, 20, false), 0);
  TIntArray sorted = d;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (TIntArray{11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));

  // A draw of one distinct value from 1..2 gives either value (ShuffleArray, being cyclic, would
  // always give 2).
  std::set<int32_t> firsts;
  for (int k = 0; k < 200; ++k) {
    TIntArray one(1);
    ASSERT_EQ(FillRandomUniform(one, 1, 2, false), 0);
    firsts.insert(one[0]);
  }
  EXPECT_EQ(firsts, (std::set<int32_t>{1, 2}));

  // Checks come first, and a refused call does not reseed.
  struct Case {
    size_t n;
    int lo, hi;
    bool repeat;
    int code;
  } cases[] = {
      {0, 1, 5, true, -1},
      {5, 5, 1, true, -2},
      {5, 1, 4, false, -3},
      {5, 0, 2000000, false, -4},
      {5000000, 0, 2000000, false, -4},  // -4 wins over -3
      {5, 0, 2000000, true, 0},
      {4, 1, 4, false, 0},
  };
  for (const auto& c : cases) {
    TIntArray x(c.n, 7);
    SetRandSeed(42);
    EXPECT_EQ(FillRandomUniform(x, c.lo, c.hi, c.repeat), c.code) << c.n << ' ' << c.lo << ' ' << c.hi;
    if (c.code != 0) {
      EXPECT_EQ(RandSeed(), 42);
      EXPECT_EQ(x, TIntArray(c.n, 7));
    }
  }
}

TEST(Resample2DArray, CodesAndDraws) {
  TDouble2DArray src(4, TDoubleArray(5));
  // 10 * c + r differs for every cell, since r stays below 10, so a copied value reveals its
  // source column and row.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 5; ++r) src[c][r] = 10 * c + r;
  TDouble2DArray dest{{0}};
  TIntArray ci{0}, ri{0};

  // 60 per cent of 5 rows gives 3. At 100 per cent the columns are taken in order, not drawn.
  ASSERT_EQ(Resample2DArray(src, dest, 100, 60, false, ci, ri), 0);
  EXPECT_EQ(ci, (TIntArray{1, 2, 3, 4}));
  ASSERT_EQ(ri.size(), 3u);
  EXPECT_EQ(std::set<int32_t>(ri.begin(), ri.end()).size(), 3u);
  ASSERT_EQ(dest.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_EQ(dest[i].size(), 3u);
    for (size_t j = 0; j < 3; ++j) EXPECT_EQ(dest[i][j], src[ci[i] - 1][ri[j] - 1]);
  }

  ASSERT_EQ(Resample2DArray(src, dest, 50, 100, true, ci, ri), 0);
  ASSERT_EQ(ci.size(), 2u);
  // The repeat flag applies to the rows only; columns stay distinct even when it is true, which is
  // why the rows below are checked for range alone.
  EXPECT_NE(ci[0], ci[1]);
  for (const int32_t c : ci) EXPECT_TRUE(c >= 1 && c <= 4);
  ASSERT_EQ(ri.size(), 5u);  // rows are drawn even at 100 per cent
  for (const int32_t r : ri) EXPECT_TRUE(r >= 1 && r <= 5);

  struct Case {
    TDouble2DArray s, d;
    TIntArray c, r;
    double pc, pr;
    int code;
  } cases[] = {
      {{}, {{0}}, {0}, {0}, 50, 50, -3},   {TDouble2DArray(3), {{0}}, {0}, {0}, 50, 50, -3},
      {src, {}, {0}, {0}, 50, 50, -4},     {src, {{0}}, {}, {0}, 50, 50, -5},
      {src, {{0}}, {0}, {}, 50, 50, -5},   {src, {{0}}, {0}, {0}, 0, 50, -1},
      {src, {{0}}, {0}, {0}, 101, 50, -1}, {src, {{0}}, {0}, {0}, 50, 150, -2},
      {src, {{0}}, {0}, {0}, 0, 5, -2},  // rows round to none: -2 wins
  };
  for (auto& c : cases) {
    // Copies taken before the call show that a refusal leaves the destination and the column index
    // as they were.
    const auto d0 = c.d;
    const auto c0 = c.c;
    EXPECT_EQ(Resample2DArray(c.s, c.d, c.pc, c.pr, false, c.c, c.r), c.code);
    EXPECT_EQ(c.d, d0);
    EXPECT_EQ(c.c, c0);
  }
}

TEST(DiscretizeArray, Levels) {
  TDouble2DArray d{{-1, 2, 7, 10}, {0, 4.999, 5, 11}};
  // Of the four levels, the outer two take values at or beyond the limits 0 and 10, and the range
  // between is split evenly at 5. So 4.999 gives 1, 5 gives 2 and 10 already gives 3.
  EXPECT_EQ(DiscretizeArray(d, 4, 0, 10, 0, 3), 0);
  EXPECT_EQ(d, (TDouble2DArray{{0, 1, 2, 3}, {0, 1, 2, 3}}));
  TDouble2DArray e{{1}};
  EXPECT_EQ(DiscretizeArray(e, 2, 0, 10, 0, 3), -1);
  EXPECT_EQ(DiscretizeArray(e, 4, 5, 5, 0, 3), -2);
  EXPECT_EQ(DiscretizeArray(e, 2, 5, 1, 0, 3), -2);  // -2 wins
  EXPECT_EQ(e, TDouble2DArray{{1}});
}

}  // namespace
}  // namespace qel
