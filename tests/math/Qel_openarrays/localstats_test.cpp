/*
 * Checks the windowed mean and median over one-dimensional arrays. One table drives both functions
 * with the same window, so a row states how centre, radius and bounds combine as well as the two
 * results. A second test separates the functions by their effect on the shared ProcStat counter.
 */
#include <gtest/gtest.h>

#include <climits>

#include "qel/math/Qel_openarrays.h"

namespace qel {
namespace {

TEST(LocalStats, WindowMeanAndMedian) {
  const TDoubleArray d{1, 2, 3, 4, 5};
  const TDoubleArray m{5, 1, 9, 3};
  struct Case {
    const TDoubleArray* data;
    int centre, radius, lo, hi;
    double mean, median;
  } cases[] = {
      {&d, 2, 1, 0, 4, 3, 3},         {&d, 2, 0, 0, 4, 3, 3}, {&d, 2, 9, 0, 4, 3, 3},  // radius clamped to 4
      {&d, 0, 2, 0, 4, 2, 2},                                                          // 1, 2, 3
      {&d, 2, 2, 1, 3, 3, 3},                                                          // cut at the bounds: 2, 3, 4
      {&d, 2, 2, 3, 1, 3, 3},         // reversed bounds leave the centre
      {&d, 9, 1, 0, 4, 5, 5},         // centre value clamped to index 4, neighbours 8 and 10 outside
      {&d, -1, 2, 0, 4, 4.0 / 3, 1},  // Data[0], then indices 0 and 1
      {&d, INT_MAX, 5, -9, 99, 5, 5}, {&m, 1, 1, 0, 3, 5, 5},  // 1, 5, 9
      {&m, 1, 1, 0, 1, 3, 3},                                  // 1, 5
  };
  for (const auto& c : cases) {
    // The neighbours are counted from the centre as passed, not from the clamped one: centre -1
    // with radius 2 gives Data[0], then indices 0 and 1, so the mean is (1 + 1 + 2) / 3.
    EXPECT_DOUBLE_EQ(LocalMean(*c.data, c.centre, c.radius, c.lo, c.hi), c.mean) << c.centre << ' ' << c.radius;
    EXPECT_DOUBLE_EQ(LocalMedian(*c.data, c.centre, c.radius, c.lo, c.hi), c.median) << c.centre << ' ' << c.radius;
  }
  EXPECT_EQ(LocalMean(TIntArray{1, 2, 3}, 1, 1, 0, 2), 2.0);
  EXPECT_EQ(LocalMedian(TIntArray{7, 1, 3}, 1, 1, 0, 2), 3.0);
  // With no data the result is 0, not NaN.
  EXPECT_EQ(LocalMean(TDoubleArray{}, 0, 1, 0, 0), 0.0);
  EXPECT_EQ(LocalMedian(TIntArray{}, 0, 1, 0, 0), 0.0);
}

TEST(LocalStats, MedianStepsTheProgressCounter) {
  const double before = ProcStat;
  LocalMedian(TDoubleArray{5, 1, 9, 3, 7}, 2, 2, 0, 4);
  EXPECT_GT(ProcStat - before, 0);
  const double mid = ProcStat;
  LocalMean(TDoubleArray{5, 1, 9, 3, 7}, 2, 2, 0, 4);
  // ProcStat is global and never reset here, so only differences are compared.
  EXPECT_EQ(ProcStat, mid);
}

}  // namespace
}  // namespace qel
