#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "qel/math/Qel_math2.h"
#include "qel/math/Qel_math2/internal/curvefit_peek.h"
#include "qel/math/Qel_statis.h"

namespace qel {
namespace {

struct TPair {
  double x, y;
};

void Enter(TCurveFit& f, const std::vector<TPair>& Pairs) {
  for (const TPair& p : Pairs) f.EnterStatValue(p.x, p.y);
}

TEST(CurveFitStatistics, MeansAndDeviationsNeedEnoughPairs) {
  TCurveFit f;
  int n = -1;
  double mx = 9, my = 9, sx = 9, sy = 9, md = 9, sd = 9, r = 9;
  f.CalcStatistics(n, mx, my, sx, sy, md, sd, r);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(mx, 0.0);
  EXPECT_EQ(r, 0.0);
  EXPECT_EQ(f.MeanX(), 0.0);
  EXPECT_EQ(f.RMSDiff(), 0.0);

  Enter(f, {{1, 4}, {3, 2}});
  f.CalcStatistics(n, mx, my, sx, sy, md, sd, r);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(mx, 2.0);
  EXPECT_EQ(my, 3.0);
  EXPECT_EQ(md, -1.0);
  EXPECT_EQ(sx, 0.0);
  EXPECT_EQ(sy, 0.0);
  EXPECT_EQ(sd, 0.0);
  EXPECT_EQ(r, 0.0);
  EXPECT_EQ(f.StdDevX(), 0.0);
  EXPECT_EQ(f.CorrCoeff(), 0.0);
  EXPECT_DOUBLE_EQ(f.RMSDiff(), std::sqrt((9.0 + 1.0) / 2.0));

  f.EnterStatValue(5, 3);
  f.CalcStatistics(n, mx, my, sx, sy, md, sd, r);
  EXPECT_EQ(n, 3);
  EXPECT_DOUBLE_EQ(sx, 2.0);
  EXPECT_DOUBLE_EQ(sy, 1.0);
  // Differences -3, 1, 2: mean 0, sample deviation sqrt(7).
  EXPECT_DOUBLE_EQ(md, 0.0);
  EXPECT_DOUBLE_EQ(sd, std::sqrt(7.0));
  EXPECT_DOUBLE_EQ(r, -0.5);
  EXPECT_EQ(f.StdDevX(), sx);
  EXPECT_EQ(f.StdDevY(), sy);
  EXPECT_EQ(f.StdDevDiff(), sd);
  EXPECT_EQ(f.CorrCoeff(), r);
  EXPECT_EQ(f.MeanDiff(), md);

  // All x equal: no correlation.
  TCurveFit g;
  Enter(g, {{2, 1}, {2, 5}, {2, 3}});
  EXPECT_EQ(g.CorrCoeff(), 0.0);
}

TEST(CurveFitStatistics, LargeOffsetsKeepTheirSpread) {
  // Map coordinates: a spread of metres on top of millions.
  TCurveFit f;
  for (int i = 0; i < 50; ++i) f.EnterStatValue(5.3e6 + 0.5 * i, 4.1e5 - 0.25 * i + (i % 3) * 0.1);
  double sx = 0.0, sumsq = 0.0;
  for (int i = 0; i < 50; ++i) sumsq += (0.5 * i - 12.25) * (0.5 * i - 12.25);
  sx = std::sqrt(sumsq / 49);
  EXPECT_NEAR(f.StdDevX() / sx, 1.0, 1e-12);
  EXPECT_NEAR(f.MeanX(), 5.3e6 + 12.25, 1e-8);
  EXPECT_LT(f.CorrCoeff(), -0.99);
  EXPECT_GE(f.CorrCoeff(), -1.0);
}

TEST(CurveFitStatistics, OrderStatisticsOfEachColumn) {
  TCurveFit f;
  double q1, q2, q3;
  EXPECT_FALSE(f.QuartilesX(q1, q2, q3));
  EXPECT_EQ(f.PercentileX(50), 0.0);
  Enter(f, {{5, 10}, {1, 30}, {4, 20}, {2, 50}, {3, 40}});
  EXPECT_EQ(f.PercentileX(50), 3.0);
  EXPECT_EQ(f.PercentileY(0), 10.0);
  EXPECT_EQ(f.PercentileY(100), 50.0);
  EXPECT_EQ(f.PercentileX(150), 5.0);
  ASSERT_TRUE(f.QuartilesX(q1, q2, q3));
  EXPECT_EQ(q1, 1.5);
  EXPECT_EQ(q2, 3.0);
  EXPECT_EQ(q3, 4.5);
  ASSERT_TRUE(f.QuartilesY(q1, q2, q3));
  EXPECT_EQ(q2, 30.0);
  // Skewness and kurtosis need four pairs; symmetric x has no skew.
  EXPECT_NEAR(f.SkewnessX(), 0.0, 1e-15);
  EXPECT_NEAR(f.KurtosisX(), -1.2, 1e-12);
  TCurveFit g;
  Enter(g, {{1, 1}, {2, 2}, {9, 3}});
  EXPECT_EQ(g.SkewnessX(), 0.0);
  EXPECT_EQ(g.KurtosisY(), 0.0);
  g.EnterStatValue(10, 100);
  EXPECT_GT(g.SkewnessY(), 1.0);
}

TEST(CurveFitStatistics, RankCorrelations) {
  const struct {
    std::vector<TPair> pairs;
    double tau, gamma, rho;
  } cases[] = {
      {{{1, 1}, {2, 2}, {3, 3}}, 1.0, 1.0, 1.0},
      {{{1, 3}, {2, 2}, {3, 1}}, -1.0, -1.0, -1.0},
      // One pair tied in x only: C = 2, D = 0, T2 = 1.
      {{{1, 1}, {1, 2}, {2, 3}}, 2.0 / std::sqrt(6.0), 1.0, std::sqrt(0.75)},
      // Two equal points count in neither tie count: C = 2 (the others), D = 0.
      {{{1, 1}, {1, 1}, {2, 2}}, 1.0, 1.0, 1.0},
      {{{1, 5}, {2, 3}, {3, 4}, {4, 1}, {5, 2}}, -0.6, -0.6, -0.8},
  };
  for (const auto& c : cases) {
    TCurveFit f;
    Enter(f, c.pairs);
    double p = -1;
    EXPECT_NEAR(f.KendallsTau(p), c.tau, 1e-15);
    EXPECT_GE(p, 0.0);
    EXPECT_LE(p, 1.0);
    EXPECT_NEAR(f.KruskalGamma(), c.gamma, 1e-15);
    EXPECT_NEAR(f.SpearmanRankCorr(), c.rho, 1e-14);
  }
  // All x equal: gamma without concordant or discordant pairs, rho by the tie rule.
  TCurveFit g;
  Enter(g, {{2, 1}, {2, 5}, {2, 3}});
  double p = -1;
  EXPECT_EQ(g.KendallsTau(p), 0.0);
  EXPECT_EQ(p, 0.0);
  EXPECT_EQ(g.KruskalGamma(), 0.0);
  EXPECT_EQ(g.SpearmanRankCorr(), 0.0);
  // Below three pairs.
  TCurveFit h;
  Enter(h, {{1, 2}, {2, 1}});
  p = -1;
  EXPECT_EQ(h.KendallsTau(p), 0.0);
  EXPECT_EQ(p, 0.0);
  EXPECT_EQ(h.SpearmanRankCorr(), 0.0);
}

TEST(CurveFitStatistics, KendallPValueAndCache) {
  TCurveFit f;
  Enter(f, {{1, 2}, {2, 1}, {3, 4}, {4, 3}, {5, 6}, {6, 5}, {7, 8}, {8, 7}});
  double p = 0;
  const double tau = f.KendallsTau(p);
  // C = 24, D = 4: tau = 20 / 28; sigma^2 = (4n + 10) / (9 n (n - 1)).
  EXPECT_NEAR(tau, 20.0 / 28.0, 1e-15);
  const double sigma = std::sqrt(42.0 / (9.0 * 8 * 7));
  EXPECT_NEAR(p, 1.0 - ErfApprox(tau / sigma / std::sqrt(2.0)), 1e-15);
  // A flip keeps the counts (and tau); entering a pair recounts.
  f.FlipXY();
  EXPECT_NEAR(f.KendallsTau(p), tau, 1e-15);
  f.FlipXY();
  // The new pair is discordant with all eight: C = 24, D = 12.
  f.EnterStatValue(9, 0);
  EXPECT_NEAR(f.KendallsTau(p), 12.0 / 36.0, 1e-15);
  f.RemoveStatValue(9);
  EXPECT_NEAR(f.KendallsTau(p), tau, 1e-15);
}

TEST(CurveFitStatistics, KendallBeyondThirtyTwoBitProducts) {
  // (C + D + T1)(C + D + T2) passes 2^31 near n = 300 and 2^63 only far beyond; a monotone
  // sequence must still give tau = 1 and a tiny p-value.
  TCurveFit f;
  for (int i = 0; i < 2000; ++i) f.EnterStatValue(i, 3.0 * i + 1);
  double p = 1;
  EXPECT_EQ(f.KendallsTau(p), 1.0);
  EXPECT_LT(p, 1e-100);
  EXPECT_EQ(f.KruskalGamma(), 1.0);
  EXPECT_NEAR(f.SpearmanRankCorr(), 1.0, 1e-15);
}

using Counts = std::array<int64_t, 4>;  // C, D, T1 (tied in y only), T2 (tied in x only)

// Every pair of pairs, classified by q = dx dy as the counts were formed before they were
// formed by sorting.
Counts ProductRankCounts(const std::vector<TPair>& P) {
  Counts c{};
  for (size_t i = 0; i < P.size(); ++i)
    for (size_t j = i + 1; j < P.size(); ++j) {
      const double dx = P[i].x - P[j].x, dy = P[i].y - P[j].y, q = dx * dy;
      c[0] += q > 0.0;
      c[1] += q < 0.0;
      if (q == 0.0) {
        c[2] += dx != 0.0;
        c[3] += dy != 0.0;
      }
    }
  return c;
}

// The same by the signs of dx and dy; a NaN difference counts nowhere.
Counts SignRankCounts(const std::vector<TPair>& P) {
  Counts c{};
  for (size_t i = 0; i < P.size(); ++i)
    for (size_t j = i + 1; j < P.size(); ++j) {
      const double dx = P[i].x - P[j].x, dy = P[i].y - P[j].y;
      if (std::isnan(dx) || std::isnan(dy)) continue;
      const int s = ((dx > 0.0) - (dx < 0.0)) * ((dy > 0.0) - (dy < 0.0));
      c[0] += s > 0;
      c[1] += s < 0;
      if (s == 0) {
        c[2] += dx != 0.0;
        c[3] += dy != 0.0;
      }
    }
  return c;
}

Counts FitterRankCounts(const std::vector<TPair>& P) {
  TCurveFit f;
  Enter(f, P);
  return math2_internal::TCurveFitPeek::RankCounts(f);
}

// Random pairs from a few values each, so that ties in x, in y and in both abound; sizes around
// the sort's run length and merge steps.
TEST(CurveFitStatistics, RankCountsAgreeWithEveryPairOfPairs) {
  std::mt19937_64 gen(4711);
  const std::vector<double> finite = {-3.0, -1.5, -0.0, 0.0, 0.25, 1.0, 2.0, 7.5, 1e300, -1e300};
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> special = finite;
  special.insert(special.end(), {inf, -inf, nan, 1e-200, -3e-200, DBL_MAX, -DBL_MAX});
  for (const size_t n : {3u, 4u, 5u, 31u, 32u, 33u, 64u, 65u, 97u, 200u, 1000u}) {
    for (const size_t levels : {2u, 5u, 10u}) {
      // Finite values (and NaN) whose differences never underflow or meet inf * 0: the same
      // counts as by the product.
      std::vector<TPair> P(n);
      std::uniform_int_distribution<size_t> pick(0, levels - 1), pickAll(0, special.size() - 1);
      for (TPair& p : P) p = {finite[pick(gen)], finite[(pick(gen) * 3) % finite.size()]};
      if (n > 10) P[n / 2].y = nan;
      const Counts want = ProductRankCounts(P);
      EXPECT_EQ(FitterRankCounts(P), want) << n << " pairs of " << levels << " levels";
      EXPECT_EQ(SignRankCounts(P), want);
      // With infinities, NaN, the extremes and tiny values: the counts by the signs.
      for (TPair& p : P) p = {special[pickAll(gen)], special[pickAll(gen)]};
      EXPECT_EQ(FitterRankCounts(P), SignRankCounts(P)) << n << " pairs with special values";
    }
  }
  // Many pairs against the counts by the product, and tau from them.
  std::vector<TPair> P(3000);
  std::uniform_int_distribution<int> v(0, 40);
  for (TPair& p : P) p = {static_cast<double>(v(gen)), static_cast<double>(v(gen) + v(gen))};
  const Counts want = ProductRankCounts(P);
  TCurveFit f;
  Enter(f, P);
  EXPECT_EQ(math2_internal::TCurveFitPeek::RankCounts(f), want);
  const double C = static_cast<double>(want[0]), D = static_cast<double>(want[1]);
  double p = 0.0;
  EXPECT_NEAR(f.KendallsTau(p), (C - D) / std::sqrt((C + D + want[2]) * (C + D + want[3])), 1e-15);
  EXPECT_NEAR(f.KruskalGamma(), (C - D) / (C + D), 1e-15);
}

// Counted by the signs of the differences, a pair of pairs whose product dx dy underflows to 0
// is concordant or discordant (it counted as tied in x and in y), and one with an infinite and a
// zero difference (inf * 0 = NaN: it counted nowhere) is tied in that one variable.
TEST(CurveFitStatistics, RankCountsBySignsMendProductUnderflow) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    std::vector<TPair> pairs;
    Counts counts;
    double tau;
  } cases[] = {
      {{{0, 0}, {1e-200, 1e-200}, {2e-200, 3e-200}}, {3, 0, 0, 0}, 1.0},
      {{{0, 0}, {1e-200, -1e-200}, {2e-200, -3e-200}}, {0, 3, 0, 0}, -1.0},
      // inf against 0 with equal y: tied in y only.
      {{{inf, 1}, {0, 1}, {1, 2}}, {1, 1, 1, 0}, 0.0},
      {{{1, inf}, {1, 0}, {2, 1}}, {1, 1, 0, 1}, 0.0},
      // dx overflows to inf: the same.
      {{{1e308, 1}, {-1e308, 1}, {0, 2}}, {1, 1, 1, 0}, 0.0},
      // Equal infinities give dx = NaN: that pair of pairs still counts nowhere.
      {{{inf, 1}, {inf, 2}, {0, 0}}, {2, 0, 0, 0}, 1.0},
  };
  for (const auto& c : cases) {
    TCurveFit f;
    Enter(f, c.pairs);
    EXPECT_EQ(math2_internal::TCurveFitPeek::RankCounts(f), c.counts) << c.pairs[1].x;
    double p = -1;
    EXPECT_NEAR(f.KendallsTau(p), c.tau, 1e-15) << c.pairs[1].x;
  }
}

TEST(CurveFitStatistics, SpearmanWithTiesIsPearsonOfMidRanks) {
  const std::vector<TPair> pairs = {{3, 1}, {1, 2}, {3, 2}, {2, 5}, {5, 5}, {3, 4}, {7, 5}, {1, 0}, {4, 4}};
  // Mid-ranks by hand: x 1,1 -> 1.5; 2 -> 3; 3,3,3 -> 5; 4 -> 7; 5 -> 8; 7 -> 9.
  const std::vector<double> rx = {5, 1.5, 5, 3, 8, 5, 9, 1.5, 7};
  // y 0 -> 1; 1 -> 2; 2,2 -> 3.5; 4,4 -> 5.5; 5,5,5 -> 8.
  const std::vector<double> ry = {2, 3.5, 3.5, 8, 8, 5.5, 8, 1, 5.5};
  double mx = 0, my = 0;
  for (size_t i = 0; i < rx.size(); ++i) mx += rx[i] / 9, my += ry[i] / 9;
  double sxy = 0, sxx = 0, syy = 0;
  for (size_t i = 0; i < rx.size(); ++i) {
    sxy += (rx[i] - mx) * (ry[i] - my);
    sxx += (rx[i] - mx) * (rx[i] - mx);
    syy += (ry[i] - my) * (ry[i] - my);
  }
  TCurveFit f;
  Enter(f, pairs);
  EXPECT_NEAR(f.SpearmanRankCorr(), sxy / std::sqrt(sxx * syy), 1e-14);
  // NaN sorts without harm.
  f.EnterStatValue(std::nan(""), 3);
  EXPECT_TRUE(std::isnan(f.SpearmanRankCorr()) || std::isfinite(f.SpearmanRankCorr()));
}

TEST(CurveFitStatistics, MeanAngles) {
  const struct {
    std::vector<double> angles;
    double mean;
  } cases[] = {
      {{90, 180}, 135}, {{180, 270}, 225}, {{10, 20, 30}, 20}, {{300, 320}, 310},
      {{90}, 90},       {{270}, 270},      {{0, 180}, 90},     {{}, 0},
  };
  for (const auto& c : cases) {
    TCurveFit f;
    for (double a : c.angles) f.EnterStatValue(a, a);
    EXPECT_NEAR(f.MeanAngleX(), c.mean, 1e-12) << c.angles.size();
    EXPECT_EQ(f.MeanAngleX(), f.MeanAngleY());
  }
  // Across north: 0 or just below 360, never 360 itself.
  TCurveFit g;
  g.EnterStatValue(350, 0);
  g.EnterStatValue(10, 0);
  const double m = g.MeanAngleX();
  EXPECT_TRUE(m < 1e-9 || m > 360 - 1e-9) << m;
  EXPECT_LT(m, 360.0);
  EXPECT_GE(m, 0.0);
}

}  // namespace
}  // namespace qel
