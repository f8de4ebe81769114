#include "qel/math/Qel_statis/ranktests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "qel/base/Qel_dstruct/bitfield.h"
#include "qel/math/Qel_statis/distributions.h"
#include "qel/math/Qel_vector/vector.h"

namespace qel {
namespace {

constexpr int32_t kGeneratedTable[93][5] = {
#include "qel/math/Qel_statis/internal/signedranktable.inc"
};

TEST(SignedRankTable, ReproducesThePublishedRows) {
  const int32_t rows[][6] = {{8, 5, 3, 1, 0, 0},
                             {9, 8, 5, 3, 1, 0},
                             {10, 10, 8, 5, 3, 0},
                             {11, 13, 10, 7, 5, 0},
                             {12, 17, 13, 9, 7, 1},
                             {15, 30, 25, 19, 15, 6},
                             {20, 60, 52, 43, 37, 21},
                             {30, 151, 137, 120, 109, 78},
                             {50, 466, 434, 397, 373, 304},
                             {100, 2045, 1955, 1850, 1779, 1578}};
  for (const auto& r : rows)
    for (int j = 0; j < 5; ++j) EXPECT_EQ(kGeneratedTable[r[0] - 8][j], r[j + 1]) << "n " << r[0] << " level " << j;
}

TEST(SignTest, BinomialProbability) {
  const TBoolArray tftt = {true, false, true, true};
  EXPECT_NEAR(BinomSignTest(tftt, 0.5), 0.25, 1e-8);
  EXPECT_NEAR(BinomSignTest(tftt, 0.3), 4 * 0.027 * 0.7, 1e-8);
  EXPECT_EQ(BinomSignTest({true, false, false}, 0.0), -3.0);
  EXPECT_NEAR(BinomSignTest({false, false, false}, 0.0), 1.0, 1e-12);
  EXPECT_EQ(BinomSignTest({true, false}, 0.5), -1.0);
  EXPECT_EQ(BinomSignTest({true, false}, 1.5), -2.0);  // replaces -1
  EXPECT_EQ(BinomSignTest(tftt, -0.1), -2.0);
}

TEST(SignedRankQuantile, FittedRowsAndNormalApproximation) {
  struct Case {
    int32_t n;
    double alpha;
    bool twoSided;
    int64_t value;
  };
  const Case cases[] = {
      {8, 0.05, true, 3},    {8, 0.025, false, 3}, {8, 0.1, true, 5},         {20, 0.05, true, 52},
      {50, 0.05, true, 435},  // the parabola smooths the row (434 tabled)
      {7, 0.05, true, -1},   {8, 0.25, true, -1},  {1000001, 0.05, true, -1}, {8, 0.0004, true, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WilcoxonSRQuantile(c.n, c.alpha, c.twoSided), c.value) << c.n << " " << c.alpha << " " << c.twoSided;

  // n > 100: n(n + 1)/4 - z sqrt(n(n + 1)(2n + 1)/24).
  const double z = -nDistriQuantile(0.025);
  EXPECT_EQ(WilcoxonSRQuantile(101, 0.05, true), std::llround(101.0 * 102 / 4 - z * std::sqrt(101.0 * 102 * 203 / 24)));
  EXPECT_EQ(WilcoxonSRQuantile(101, 0.025, false), WilcoxonSRQuantile(101, 0.05, true));
  // Beyond the 32-bit range near the top of the accepted n.
  const double nn = 1000000;
  const int64_t top = WilcoxonSRQuantile(1000000, 0.05, true);
  EXPECT_GT(top, int64_t{2147483647});
  EXPECT_NEAR(double(top), nn * (nn + 1) / 4 - z * std::sqrt(nn * (nn + 1) * (2 * nn + 1) / 24), 1.0);
}

TEST(SignedRankTest, StatisticAndBounds) {
  double median = 0, W = 0, tLow = 0, tHigh = 0;
  // Differences 1..10, all positive: W = 55.
  TDoubleArray a, b;
  for (int i = 1; i <= 10; ++i) {
    a.push_back(100 + i);
    b.push_back(100);
  }
  ASSERT_EQ(WilcoxonSignedRankTest(a, b, 0.05, false, median, W, tLow, tHigh), 0);
  EXPECT_EQ(W, 55.0);
  EXPECT_DOUBLE_EQ(median, 5.5);
  EXPECT_EQ(tLow, 8.0);
  EXPECT_EQ(tHigh, 47.0);

  // Ties share their mean rank; equal pairs are dropped (nz = 9).
  // Differences: -1, 1, 2, 2, -3, 4, 5, 6, 7 -> ranks 1.5, 1.5, 3.5, 3.5, 5, 6, 7, 8, 9.
  const TDoubleArray x = {9, 11, 12, 12, 7, 14, 15, 16, 17, 10};
  const TDoubleArray y = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
  ASSERT_EQ(WilcoxonSignedRankTest(x, y, 0.05, true, median, W, tLow, tHigh), 0);
  EXPECT_EQ(W, 45.0 - 1.5 - 5);
  EXPECT_DOUBLE_EQ(median, 2.0);
  EXPECT_EQ(tLow, double(WilcoxonSRQuantile(9, 0.05, false)));
  EXPECT_EQ(tHigh, 45.0 - tLow);

  // All pairs equal: nothing left to rank, no critical value.
  ASSERT_EQ(WilcoxonSignedRankTest(y, y, 0.05, false, median, W, tLow, tHigh), 0);
  EXPECT_EQ(W, 0.0);
  EXPECT_EQ(median, 0.0);
  EXPECT_EQ(tLow, -1.0);
  EXPECT_EQ(tHigh, 1.0);

  struct Case {
    size_t n1, n2;
    double alpha;
    int32_t code;
  };
  const Case cases[] = {{7, 7, 0.05, -1}, {7, 9, 0.05, -2}, {8, 8, 0.0, -3}, {7, 9, 1.5, -3}, {8, 8, 1.0, 0}};
  for (const auto& c : cases) {
    W = 9;
    EXPECT_EQ(WilcoxonSignedRankTest(TDoubleArray(c.n1, 1.0), TDoubleArray(c.n2, 2.0), c.alpha, false, median, W, tLow,
                                     tHigh),
              c.code);
    if (c.code != 0) {
      EXPECT_EQ(W, 0.0);
    }
  }
}

TEST(RunsTest, ExactProbabilities) {
  EXPECT_EQ(ExactRunsTest(3, 3, 1), 0.0);
  EXPECT_DOUBLE_EQ(ExactRunsTest(2, 2, 2), 2.0 / 6);
  EXPECT_DOUBLE_EQ(ExactRunsTest(2, 3, 3), 5.0 / 10);  // 2 + 3 of the 10 arrangements
  EXPECT_DOUBLE_EQ(ExactRunsTest(3, 2, 3), 5.0 / 10);
  EXPECT_DOUBLE_EQ(ExactRunsTest(4, 7, 100), 1.0);
  const double mid = ExactRunsTest(25, 25, 26);
  EXPECT_GT(mid, 0.0);
  EXPECT_LT(mid, 1.0);
  // Through logarithms beyond 25 of a kind (references from exact integer arithmetic): finite
  // where the coefficients overflow a double.
  EXPECT_NEAR(ExactRunsTest(26, 25, 26), 0.5021812550484238, 1e-6);
  EXPECT_NEAR(ExactRunsTest(30, 20, 20), 0.09014928624410652, 1e-7);
  EXPECT_NEAR(ExactRunsTest(1000, 1000, 1001), 0.5089172759758954, 1e-5);
  EXPECT_NEAR(ExactRunsTest(1000, 1000, 950), 0.011930212541909355, 1e-6);
  EXPECT_NEAR(ExactRunsTest(1000, 1000, 2001), 1.0, 1e-6);
  // Counts of 2^30 and more, formed in 64 bits: one item among 2^31 - 1 of the other kind shows
  // two runs when it stands at either end (the logarithms of the coefficients cost five digits).
  EXPECT_NEAR(ExactRunsTest(2147483647, 1, 2) * 1073741824.0, 1, 1e-4);
  EXPECT_NEAR(ExactRunsTest(1, 2147483647, 3), 1, 1e-4);
  EXPECT_LT(ExactRunsTest(2147483647, 1000, 100), 1e-300);
  EXPECT_LT(ExactRunsTest(1073741824, 1073741824, 5), 1e-300);
}

TEST(RunsTest, SequencesAndTails) {
  double p = 0;
  // Constant 30 values: normal branch, sigma 0.
  TBoolArray constant(30, true);
  EXPECT_TRUE(RunsTest(constant, p));
  EXPECT_EQ(p, 0.0);
  // 20 alternating values: 20 runs, exact branch, p 1.
  TBoolArray alt;
  for (int i = 0; i < 20; ++i) alt.push_back(i % 2 == 0);
  EXPECT_FALSE(RunsTest(alt, p));
  EXPECT_DOUBLE_EQ(p, 1.0);
  // Bit field of the same sequence.
  TBitFld bits;
  bits.SetSize(19);
  bits.Clear();
  for (int i = 0; i < 20; ++i) bits.SetBit(i, i % 2 == 0);
  EXPECT_FALSE(RunsTest(bits, p));
  EXPECT_DOUBLE_EQ(p, 1.0);

  // Normal branch, both sides: 30 true then 30 false (2 runs, low tail) and alternating 60
  // values (60 runs, the upper tail, not doubled).
  TBoolArray blocks(60, false), alt60(60, false);
  for (int i = 0; i < 30; ++i) blocks[static_cast<size_t>(i)] = true;
  for (int i = 0; i < 60; i += 2) alt60[static_cast<size_t>(i)] = true;
  const double mean = 31, sigma = std::sqrt(1800.0 * 1740 / (3600.0 * 59));
  EXPECT_TRUE(RunsTest(blocks, p));
  EXPECT_NEAR(p, nDistriIntegral((2 - mean) / sigma), 1e-15);
  EXPECT_TRUE(RunsTest(alt60, p));
  EXPECT_NEAR(p, 1 - nDistriIntegral((60 - mean) / sigma), 1e-15);

  EXPECT_FALSE(RunsTest(TBoolArray{}, p));
  EXPECT_EQ(p, -1.0);
}

TEST(RunsTest, SerialAgainstBothMedians) {
  // 1..6: the vector's interpolated median is 3.5 (three above), the array's the element of
  // rank 3, that is 4 (two above); both give two runs.
  const TDoubleArray values = {1, 2, 3, 4, 5, 6};
  TVector v;
  v.Resize(6);
  for (int i = 0; i < 6; ++i) v.SetVal(i + 1, values[static_cast<size_t>(i)]);
  double pv = 0, pa = 0;
  RunsTestSerial(v, pv);
  RunsTestSerial(values, pa);
  EXPECT_DOUBLE_EQ(pv, 2.0 / 20);
  EXPECT_DOUBLE_EQ(pa, 2.0 / 15);
  EXPECT_FALSE(RunsTestSerial(TDoubleArray{}, pa));
  EXPECT_EQ(pa, -1.0);
}

}  // namespace
}  // namespace qel
