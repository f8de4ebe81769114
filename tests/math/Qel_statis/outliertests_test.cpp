/*
 * Checks the Dean-Dixon and Grubbs outlier tests, their critical values, and the
 * Kolmogorov-Smirnov and Lilliefors distances from a normal distribution. The critical values are
 * compared with tabulated numbers first, then the tests run on small samples whose statistics can
 * be worked out by hand. Data cases go through both the array form, which counts from 0, and the
 * TVector form, which counts from 1. The two normality functions may reorder or rescale their
 * input, so those tests also compare the contents after the call.
 */
#include "qel/math/Qel_statis/outliertests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "qel/math/Qel_statis/distributions.h"
#include "qel/math/Qel_vector/vector.h"

namespace qel {
namespace {

// Passes only if f throws EQELStatisError with exactly this message. An exception of another type
// is not caught here and fails the test through GoogleTest.
void ExpectOutlierError(const std::function<void()>& f, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "no exception, expected " << message;
  } catch (const EQELStatisError& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

// The caller owns the result and must delete it. TVector elements are numbered from 1, hence the +
// 1.
TVector* MakeVector(const std::vector<double>& v) {
  auto* vec = new TVector;
  vec->Resize(static_cast<int>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) vec->SetVal(static_cast<int>(i) + 1, v[i]);
  return vec;
}

std::vector<double> Elements(const TVector& v) {
  std::vector<double> out;
  for (int i = 1; i <= v.NrOfElem(); ++i) out.push_back(v.GetVal(i));
  return out;
}

TEST(DeanDixonCriticalValues, KeepsThePublishedRows) {
  struct Row {
    int32_t n;
    double v[9];
  };
  // Column l is the level with enum value l, so the test relies on TSignifLevelEx running from 0
  // to 8 in order of rising level. The comparison is exact because the values must come back as
  // tabulated, not recomputed.
  const Row rows[] = {
      {3, {0.999, 0.998, 0.994, 0.988, 0.976, 0.941, 0.886, 0.782, 0.501}},
      {4, {0.964, 0.949, 0.921, 0.889, 0.847, 0.766, 0.679, 0.561, 0.324}},
      {7, {0.763, 0.731, 0.681, 0.636, 0.587, 0.507, 0.433, 0.344, 0.184}},
      {8, {0.799, 0.769, 0.724, 0.682, 0.633, 0.554, 0.480, 0.386, 0.211}},
      {11, {0.770, 0.746, 0.708, 0.674, 0.636, 0.575, 0.518, 0.445, 0.304}},
      {14, {0.732, 0.708, 0.672, 0.640, 0.603, 0.546, 0.491, 0.422, 0.287}},
      {30, {0.539, 0.517, 0.484, 0.456, 0.425, 0.376, 0.332, 0.278, 0.179}},
      {100, {0.387, 0.368, 0.341, 0.317, 0.292, 0.253, 0.219, 0.179, 0.111}},
  };
  for (const Row& r : rows)
    for (int l = 0; l < 9; ++l)
      EXPECT_EQ(DeanDixonCriticalValues(r.n, static_cast<TSignifLevelEx>(l)), r.v[l]) << r.n << " " << l;
  // Sample sizes outside 3 to 100 give -1 instead of an exception.
  for (int32_t n : {-1, 0, 2, 101}) EXPECT_EQ(DeanDixonCriticalValues(n, Dot050), -1.0) << n;
}

// The computed rows between the published ones: a larger level never needs a larger ratio, and
// within one statistic (r22 from 14 on) a larger sample never either.
TEST(DeanDixonCriticalValues, ComputedRowsAreOrdered) {
  for (int32_t n = 3; n <= 100; ++n)
    for (int l = 1; l < 9; ++l) {
      const double v = DeanDixonCriticalValues(n, static_cast<TSignifLevelEx>(l));
      EXPECT_GT(v, 0.0);
      EXPECT_LT(v, DeanDixonCriticalValues(n, static_cast<TSignifLevelEx>(l - 1))) << n << " " << l;
    }
  // Starts at 15 so that n - 1 is at least 14 and both rows belong to the same statistic. Across a
  // change of statistic the value can rise, as from 0.763 at n = 7 to 0.799 at n = 8 in the first
  // column.
  for (int32_t n = 15; n <= 100; ++n)
    for (int l = 0; l < 9; ++l)
      EXPECT_LE(DeanDixonCriticalValues(n, static_cast<TSignifLevelEx>(l)),
                DeanDixonCriticalValues(n - 1, static_cast<TSignifLevelEx>(l)))
          << n << " " << l;
}

TEST(DeanDixonTest, FindsTheOutlierInTheGivenOrder) {
  struct Case {
    std::vector<double> data;
    TSignifLevelEx alpha;
    int32_t index;  // 0-based, -1 none
    double statistic;
  };
  std::vector<double> twice = {10.1, 10.4, 10.2, 10.0, 10.3, 10.5, 10.2, 10.1, 50.0, 10.4, 10.3, 50.0};
  // The statistic is the gap at the suspect end over the range: for 1.0, 1.1, 1.2, 5.0 it is (5.0
  // - 1.2) / (5.0 - 1.0) = 0.95. Three equal values have range 0 and must give 0, not 0 / 0.
  const Case cases[] = {
      {{1.0, 1.1, 1.2, 5.0}, Dot050, 3, 3.8 / 4.0},
      {{5.0, 1.0, 1.1, 1.2}, Dot050, 0, 3.8 / 4.0},
      {{1.0, 4.8, 4.9, 5.0}, Dot050, 0, 3.8 / 4.0},  // the low end
      {{2.0, 2.0, 2.0}, Dot050, -1, 0.0},
      {{1.0, 2.0, 3.0}, Dot050, -1, 0.5},  // a tie takes the low end
      {{1.0, 1.1, 1.2, 1.5}, Dot050, -1, 0.3 / 0.5},
      // r21 looks past the second largest value, so a repeated outlier is found: its first place
      {twice, Dot010, 8, (50.0 - 10.5) / (50.0 - 10.1)},
  };
  for (const Case& c : cases) {
    // The impossible start value shows that the statistic is written even when no outlier is
    // found.
    double statistic = -7;
    EXPECT_EQ(DeanDixonTest(c.data, c.alpha, statistic), c.index);
    EXPECT_NEAR(statistic, c.statistic, 1e-12);
    TVector* v = MakeVector(c.data);
    statistic = -7;
    // "None" is -1 in both forms, so only a real index is moved up by one.
    EXPECT_EQ(DeanDixonTest(v, c.alpha, statistic), c.index < 0 ? -1 : c.index + 1);
    EXPECT_NEAR(statistic, c.statistic, 1e-12);
    EXPECT_EQ(Elements(*v), c.data);  // the vector is left as it was
    delete v;
  }
}

TEST(DeanDixonTest, RefusesTooFewAndTooManyValues) {
  double statistic;
  ExpectOutlierError(
      [&] {
        DeanDixonTest(TDoubleArray{1.0, 2.0}, Dot050, statistic);
      },
      "DeanDixonTest: number of data points is too low");
  ExpectOutlierError([&] { DeanDixonTest(TDoubleArray(101, 1.0), Dot050, statistic); },
                     "DeanDixonTest: number of data points is too high");
  // The cast selects the vector overload; a null pointer is reported like too few values.
  ExpectOutlierError([&] { DeanDixonTest(static_cast<const TVector*>(nullptr), Dot050, statistic); },
                     "DeanDixonTest: number of data points is too low");
  // 100 values are still accepted. With 99 ones and a single 9, gap and range are both 8, so the
  // ratio is 1 and exceeds even 0.387, the largest critical value for n = 100.
  TDoubleArray hundred(100, 1.0);
  hundred[42] = 9;
  EXPECT_EQ(DeanDixonTest(hundred, Dot001, statistic), 42);
}

TEST(GrubbsCriticalValues, AgreeWithPublishedTables) {
  struct Row {
    int32_t n;
    double alpha;
    bool twoSided;
    double g;
  };
  const Row rows[] = {
      {3, 0.05, true, 1.1543},   {4, 0.05, true, 1.4812},   {5, 0.05, true, 1.7150},   {6, 0.05, true, 1.8871},
      {7, 0.05, true, 2.0200},   {8, 0.05, true, 2.1266},   {9, 0.05, true, 2.2150},   {10, 0.05, true, 2.2900},
      {20, 0.05, true, 2.7082},  {30, 0.05, true, 2.9085},  {100, 0.05, true, 3.3841}, {10, 0.05, false, 2.1761},
      {20, 0.05, false, 2.5566}, {10, 0.01, false, 2.4097}, {20, 0.01, false, 2.8838},
  };
  // The tables are rounded to four decimals, which allows an error of 5e-5; the tolerance adds a
  // little to that.
  for (const Row& r : rows) EXPECT_NEAR(GrubbsCriticalValues(r.n, r.alpha, r.twoSided), r.g, 5.1e-5) << r.n;
  // Against the formula in 40-digit arithmetic, far into the tail.
  EXPECT_NEAR(GrubbsCriticalValues(1000, 0.01, true), 4.39676252723331, 1e-11);
  // For n = 3 no sample can exceed (n - 1) / sqrt(n) = 1.154701, and the critical value lies just
  // below this bound.
  EXPECT_NEAR(GrubbsCriticalValues(3, 0.01, true), 1.15468471002998, 1e-12);
  EXPECT_NEAR(GrubbsCriticalValues(100, 0.1, false), 3.02388525762721, 1e-11);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // alpha must lie strictly between 0 and 1; NaN is refused as well.
  for (double alpha : {0.0, 1.0, -0.1, 1.5, nan}) EXPECT_EQ(GrubbsCriticalValues(10, alpha, true), -1.0) << alpha;
  EXPECT_EQ(GrubbsCriticalValues(2, 0.05, true), -1.0);
}

TEST(GrubbsTest, ArrayAndVectorForms) {
  struct Case {
    std::vector<double> data;
    double alpha;
    int32_t result, outlier;  // 0-based
    double G;
  };
  // Result 0 means the test ran, whether or not it found an outlier; -1 is a bad alpha and -2 too
  // few values. Three values are refused here although GrubbsCriticalValues accepts n = 3.
  const Case cases[] = {
      {{4, 4, 4, 4}, 0.05, 0, -1, 0.0},
      {{1, 2, 3}, 0.05, -2, -1, 0.0},
      {{1, 2, 3, 40}, 0.0, -1, -1, 0.0},
      {{1, 2, 3, 40}, 1.0, -1, -1, 0.0},
      // mean 3, s = sqrt(94/9): 12 lies 9 / s = 2.785 deviations off, above 2.290
      {{2, 3, 1, 2, 3, 2, 1, 2, 2, 12}, 0.05, 0, 9, 9 / std::sqrt(94.0 / 9)},
      // the first of two equal distances is kept, below the critical value
      {{0, 1, 1, 2}, 0.05, 0, -1, 1 / std::sqrt(2.0 / 3)},
  };
  for (const Case& c : cases) {
    // Both outputs start with values no case expects, so refusals must also set G to 0 and the
    // outlier to -1.
    double G = -5;
    int32_t outlier = -5;
    EXPECT_EQ(GrubbsTest(c.data, c.alpha, G, outlier), c.result);
    EXPECT_EQ(outlier, c.outlier);
    EXPECT_NEAR(G, c.G, 1e-12);
    TVector* v = MakeVector(c.data);
    G = -5;
    outlier = -5;
    EXPECT_EQ(GrubbsTest(v, c.alpha, G, outlier), c.result);
    EXPECT_EQ(outlier, c.outlier < 0 ? -1 : c.outlier + 1);
    EXPECT_NEAR(G, c.G, 1e-12);
    delete v;
  }
}

TEST(GrubbsTest, LargeOffsetKeepsTheStatistic) {
  TDoubleArray base = {2, 3, 1, 2, 3, 2, 1, 2, 2, 12}, shifted = base;
  // Squares near 1e18 are held only to multiples of 128, while the squared deviations sum to 94. A
  // variance taken from a difference of sums of squares would therefore be lost; deviations from
  // the mean keep it.
  for (double& v : shifted) v += 1e9;
  double G0, G1;
  int32_t o0, o1;
  GrubbsTest(base, 0.05, G0, o0);
  GrubbsTest(shifted, 0.05, G1, o1);
  EXPECT_NEAR(G1, G0, 1e-12);
  EXPECT_EQ(o1, 9);
}

// The point 1 gives the same distance by symmetry, and the middle point only |2/3 - 1/2| = 0.1667.
constexpr double kKS3 = 0.17467807940187626;  // {-1, 0, 1}: |1/3 - Phi(-1)|

TEST(PerformKSNormalityTest, DistanceAndSorting) {
  TDoubleArray empty;
  EXPECT_EQ(PerformKSNormalityTest(empty, false), 0.0);
  TDoubleArray a = {1.0, -1.0, 0.0};
  EXPECT_NEAR(PerformKSNormalityTest(a, false), kKS3, 1e-14);
  // With sorted = false the caller's array itself is left in ascending order.
  EXPECT_EQ(a, (TDoubleArray{-1.0, 0.0, 1.0}));
  TDoubleArray one = {0.0};
  EXPECT_EQ(PerformKSNormalityTest(one, true), 0.5);
  // sorted = true takes the order as given
  TDoubleArray unsorted = {1.0, -1.0, 0.0};
  // Taken in this order, the leading 1.0 meets the step at 0, a distance of Phi(1) = 0.841.
  EXPECT_NE(PerformKSNormalityTest(unsorted, true), kKS3);
  EXPECT_EQ(unsorted, (TDoubleArray{1.0, -1.0, 0.0}));

  TVector* v = MakeVector({1.0, -1.0, 0.0});
  EXPECT_NEAR(PerformKSNormalityTest(v, false), kKS3, 1e-14);
  EXPECT_EQ(Elements(*v), (std::vector<double>{-1.0, 0.0, 1.0}));
  delete v;
}

// Phi is nDistriIntegral, to the last bit.
TEST(PerformKSNormalityTest, PhiIsTheNormalIntegral) {
  TDoubleArray d = {-2.5, -0.3, 0.2, 0.4, 1.1};
  double want = 0;
  for (size_t i = 0; i < d.size(); ++i) {
    const double phi = nDistriIntegral(d[i]);
    // The empirical distribution jumps at each value, so the distance is taken both after the
    // jump, (i + 1) / n, and before it, i / n. Here the first value decides: 0.2 - Phi(-2.5) =
    // 0.194.
    want = std::max({want, std::fabs((i + 1.0) / 5 - phi), std::fabs(i / 5.0 - phi)});
  }
  EXPECT_EQ(PerformKSNormalityTest(d, true), want);
}

TEST(PerformLillieforsTest, StandardisesInPlace) {
  // The mean is 11 and s = sqrt(2 / (3 - 1)) = 1, so the array ends up as -1, 0, 1. Dividing by n
  // instead of n - 1 would give about 1.22 at the ends.
  TDoubleArray a = {12.0, 10.0, 11.0};
  EXPECT_NEAR(PerformLillieforsTest(a, false), kKS3, 1e-14);
  EXPECT_EQ(a, (TDoubleArray{-1.0, 0.0, 1.0}));
  // A constant array becomes all zeros: the distance of zeros, |1 - 1/2|.
  TDoubleArray c = {5.0, 5.0, 5.0, 5.0};
  EXPECT_EQ(PerformLillieforsTest(c, false), 0.5);
  EXPECT_EQ(c, TDoubleArray(4, 0.0));

  TVector* v = MakeVector({12.0, 10.0, 11.0});
  EXPECT_NEAR(PerformLillieforsTest(v, false), kKS3, 1e-14);
  EXPECT_EQ(Elements(*v), (std::vector<double>{-1.0, 0.0, 1.0}));
  delete v;
  // The vector form leaves a constant vector as it is, and only centres two values.
  TVector* cv = MakeVector({5.0, 5.0, 5.0, 5.0});
  PerformLillieforsTest(cv, false);
  EXPECT_EQ(Elements(*cv), std::vector<double>(4, 5.0));
  delete cv;
  // The mean is 2.5, so the sorted result is -1.5, 1.5; dividing by s = 2.12 as well would give
  // -0.71, 0.71.
  TVector* two = MakeVector({4.0, 1.0});
  PerformLillieforsTest(two, false);
  EXPECT_EQ(Elements(*two), (std::vector<double>{-1.5, 1.5}));
  delete two;
}

}  // namespace
}  // namespace qel
