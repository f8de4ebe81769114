#include "qel/math/Qel_statis/randgen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "qel/math/Qel_statis/distributions.h"
#include "qel/math/internal/probability.h"
#include "qel/platform/rtl/random.h"

namespace qel {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TRandGen, ConstructionIsUniformOverAnEmptyInterval) {
  TRandGen g;
  EXPECT_EQ(g.Resolution(), 500);
  EXPECT_EQ(g.LowBorder(), 0);
  EXPECT_EQ(g.HighBorder(), 0);
  for (int32_t i : {1, 250, 500}) EXPECT_EQ(g.Probability(i), 1.0);
  for (int32_t i : {0, -1, 501}) EXPECT_EQ(g.GetProbability(i), 0);
}

TEST(TRandGen, ResolutionIsClampedAndResetsTheTable) {
  TRandGen g;
  struct Row {
    int32_t set, got;
  };
  for (const Row& r : {Row{5, 10}, Row{5000, 4000}, Row{-7, 10}, Row{123, 123}}) {
    g.NormalDistri(0, 1);
    g.SetResolution(r.set);
    EXPECT_EQ(g.Resolution(), r.got);
    for (int32_t i = 1; i <= r.got; ++i) ASSERT_EQ(g.Probability(i), 1.0) << i;
    EXPECT_EQ(g.Probability(r.got + 1), 0);
  }
}

TEST(TRandGen, ProbabilitiesAreClampedAndOutsideIndicesIgnored) {
  TRandGen g;
  g.SetResolution(10);
  struct Row {
    int32_t ix;
    double value, stored;
  };
  for (const Row& r : {Row{3, 1.7, 1.0}, Row{3, -0.2, 0.0}, Row{4, 0.25, 0.25}}) {
    g.SetProbability(r.ix, r.value);
    EXPECT_EQ(g.Probability(r.ix), r.stored);
  }
  for (int32_t ix : {0, 11, -3}) g.SetProbability(ix, 0.5);
  for (int32_t i = 1; i <= 10; ++i) EXPECT_EQ(g.Probability(i), i == 3 ? 0.0 : (i == 4 ? 0.25 : 1.0)) << i;
}

TEST(TRandGen, CellStartsAndIndices) {
  TRandGen g;
  g.SetResolution(10);
  g.SetHighBorder(10);
  struct Lam {
    int32_t ix;
    double lambda;
  };
  for (const Lam& l : {Lam{1, 0}, Lam{10, 9}, Lam{11, 10}, Lam{0, 0}, Lam{-5, 0}, Lam{4, 3}})
    EXPECT_EQ(g.Lambda(l.ix), l.lambda) << l.ix;
  struct Ix {
    double lambda;
    int32_t ix;
  };
  for (const Ix& r : {Ix{9.99, 10}, Ix{10, 11}, Ix{-1, 0}, Ix{0, 1}, Ix{5, 6}, Ix{10.5, 11}, Ix{4.999, 5}})
    EXPECT_EQ(g.IndexOfLambda(r.lambda), r.ix) << r.lambda;
  // Equal borders, as after construction: nothing lies inside.
  TRandGen e;
  for (const Ix& r : {Ix{0, 0}, Ix{-1, 0}, Ix{1e-300, 501}, Ix{3, 501}})
    EXPECT_EQ(e.IndexOfLambda(r.lambda), r.ix) << r.lambda;
  e.SetLowBorder(2);
  e.SetHighBorder(2);
  for (const Ix& r : {Ix{2, 0}, Ix{1, 0}, Ix{2.5, 501}}) EXPECT_EQ(e.IndexOfLambda(r.lambda), r.ix) << r.lambda;
}

// Each candidate takes the cell index, then the position in the cell, then (below 1) the
// acceptance deviate, from the process-wide generator.
TEST(TRandGen, DrawsTheDocumentedDeviates) {
  TRandGen g;
  g.SetLowBorder(-2);
  g.SetHighBorder(3);
  SetRandSeed(4711);
  const int32_t i = Random(500) + 1;
  ASSERT_LT(i, 500);  // the last cell would take an acceptance deviate
  const double u = Random();
  const int32_t after = RandSeed();
  SetRandSeed(4711);
  EXPECT_EQ(g.Random(), -2 + (i - 1 + u) * 5.0 / 500);
  EXPECT_EQ(RandSeed(), after);
}

TEST(TRandGen, UniformTableGivesUniformDeviates) {
  TRandGen g;
  g.SetLowBorder(1);
  g.SetHighBorder(6);
  SetRandSeed(12345);
  constexpr int kDraws = 20000;
  std::vector<int> bins(10, 0);
  for (int k = 0; k < kDraws; ++k) {
    const double x = g.GetRandNum();
    ASSERT_TRUE(x >= 1 && x < 6) << x;
    ++bins[static_cast<size_t>((x - 1) / 0.5)];
  }
  // Chi-square with 9 degrees of freedom; 27.9 is its 0.1 % point.
  double chi2 = 0;
  for (int b : bins) chi2 += (b - kDraws / 10.0) * (b - kDraws / 10.0) / (kDraws / 10.0);
  EXPECT_LT(chi2, 27.9);
}

TEST(TRandGen, ShapedTableIsFollowed) {
  TRandGen g;
  g.SetLowBorder(-5);
  g.SetHighBorder(5);
  g.NormalDistri(0, 1);
  SetRandSeed(777);
  constexpr int kDraws = 20000;
  double sum = 0;
  double sum2 = 0;
  for (int k = 0; k < kDraws; ++k) {
    const double x = g.Random();
    sum += x;
    sum2 += x * x;
  }
  const double mean = sum / kDraws;
  EXPECT_NEAR(mean, 0, 0.03);
  EXPECT_NEAR(std::sqrt(sum2 / kDraws - mean * mean), 1, 0.03);
  // Only the last cell set: its density falls to 0 at HighBorder, the cell before rises to it.
  TRandGen last;
  last.SetResolution(10);
  last.SetHighBorder(10);
  for (int32_t i = 1; i < 10; ++i) last.SetProbability(i, 0);
  for (int k = 0; k < 200; ++k) {
    const double x = last.Random();
    ASSERT_TRUE(x >= 8 && x < 10) << x;
  }
}

TEST(TRandGen, TableOfZerosGivesUpAfter100001Candidates) {
  TRandGen g;
  g.SetResolution(10);
  g.SetHighBorder(1);
  for (int32_t i = 1; i <= 10; ++i) g.SetProbability(i, 0);
  SetRandSeed(99);
  for (int k = 0; k < 3 * 100001; ++k) Random();  // three deviates per rejected candidate
  const int32_t expected = RandSeed();
  SetRandSeed(99);
  const double x = g.Random();
  EXPECT_EQ(RandSeed(), expected);
  EXPECT_TRUE(x >= 0 && x < 1) << x;
  EXPECT_FALSE(g.Standardize());
  for (int32_t i = 1; i <= 10; ++i) EXPECT_EQ(g.Probability(i), 0);
}

// Chi-square with one degree of freedom has a pole at 0: the cell starting there holds the
// value that gives it its probability under the interpolation, and the draws follow the
// density over [0, 10] (mean 0.98297, 2.3471 % above 5.0239, each within four standard errors).
TEST(TRandGen, ChiSquareWithOneDegreeOfFreedomFollowsItsDensity) {
  TRandGen g;
  g.SetHighBorder(10);
  g.Chi2Distri(1);
  const double w = 10.0 / 500;
  ASSERT_TRUE(std::isfinite(g.Probability(1)));
  EXPECT_NEAR((g.Probability(1) + g.Probability(2)) * w / 2, std::erf(std::sqrt(w / 2)), 1e-14);
  ASSERT_TRUE(g.Standardize());
  SetRandSeed(2024);
  constexpr int kDraws = 100000;
  double sum = 0;
  int above = 0;
  for (int k = 0; k < kDraws; ++k) {
    const double x = g.Random();
    sum += x;
    above += x > 5.0239 ? 1 : 0;
  }
  EXPECT_NEAR(sum / kDraws, 0.98297, 4 * 1.346 / std::sqrt(kDraws));
  EXPECT_NEAR(static_cast<double>(above) / kDraws, 0.023471, 4 * std::sqrt(0.023471 * 0.976529 / kDraws));
  // A Weibull shape below 1 overflows its density at a start just above 0.
  TRandGen wb;
  wb.SetResolution(10);
  wb.SetLowBorder(1e-320);
  wb.SetHighBorder(1);
  wb.WeibullDistri(0.001, 1);
  for (int32_t i = 1; i <= 10; ++i) EXPECT_TRUE(std::isfinite(wb.Probability(i))) << i;
  EXPECT_TRUE(wb.Standardize());
}

// Densities unbounded at 0, over intervals that start on 0, just above it (1e-320, where the
// density is finite but huge), below it with 0 at a cell start, and below it with 0 inside a
// cell (0.4 of the way into the first cell, 2/3, 0.86 and 0.9 into a later one). The draws
// follow the distribution truncated to [0, HighBorder]: its mean and its share below x, the
// end of the cells that carry the probability next to 0, each within five standard errors.
// Rows: tools/gen_randgen_refs.py. References: mpmath at 40 digits from closed forms, E[X^k; X < H] =
// Gamma(1 + k/beta) P(1 + k/beta, H^beta) (Weibull, eta 1), 2^k (a)_k P(a + k, H/2) (chi-square,
// a = df/2) and (d2/d1)^k B(a + k, b - k) / B(a, b) I(a + k, b - k) (F, a = d1/2, b = d2/2).
TEST(TRandGen, ShapesWithAPoleAtZeroFollowTheirDensity) {
  struct Row {
    const char* name;
    std::function<void(TRandGen&)> shape;
    double low, high;
    int draws;
    double mean, sd, x, share;
  };
  const auto weibull = [](double beta) { return [beta](TRandGen& r) { r.WeibullDistri(beta, 1); }; };
  const auto chi1 = [](TRandGen& r) { r.Chi2Distri(1); };
  const auto f15 = [](TRandGen& r) { r.FDistri(1, 5); };
  const Row rows[] = {
      {"Weibull 0.9 above 0", weibull(0.9), 1e-320, 5, 40000, 0.9762692207, 0.978736, 0.01, 0.01594999377},
      {"Weibull 0.5 above 0", weibull(0.5), 1e-320, 5, 40000, 0.8664906271, 1.14179, 0.01, 0.1065504758},
      {"Weibull 0.1 above 0", weibull(0.1), 1e-320, 5, 10000, 0.2643522745, 0.768385, 0.01, 0.6770983427},
      {"Weibull 0.5 from 0", weibull(0.5), 0, 5, 40000, 0.8664906271, 1.14179, 0.01, 0.1065504758},
      {"Weibull 0.5, 0 inside the first cell", weibull(0.5), -0.004, 4.996, 40000, 0.8660480809, 1.14105, 0.026,
       0.1667549793},
      {"Weibull 0.5, 0 inside a cell", weibull(0.5), -2, 5, 40000, 0.8664906271, 1.14179, 0.03, 0.1780662165},
      {"chi-square 1 above 0", chi1, 1e-320, 10, 40000, 0.9829726121, 1.34626, 0.02, 0.1126392417},
      {"chi-square 1, 0 a cell start", chi1, -10, 10, 40000, 0.9829726121, 1.34626, 0.08, 0.2230517549},
      {"F 1, 5 from 0", f15, 0, 10, 40000, 1.210651494, 1.73598, 0.02, 0.1096871422},
      {"F 1, 5, 0 at the end of a cell", f15, -1.01, 9.99, 40000, 1.210250395, 1.73501, 0.046, 0.1655014609},
      {"F 1, 5, 0 inside a cell", f15, -5, 10, 40000, 1.210651494, 1.73598, 0.07, 0.2031893184},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TRandGen g;
    g.SetLowBorder(r.low);
    g.SetHighBorder(r.high);
    r.shape(g);
    ASSERT_TRUE(g.Standardize());
    SetRandSeed(31337);
    double sum = 0;
    int below = 0;
    double least = r.high;
    for (int k = 0; k < r.draws; ++k) {
      const double x = g.Random();
      sum += x;
      below += x < r.x ? 1 : 0;
      least = std::min(least, x);
    }
    EXPECT_GE(least, 0);
    EXPECT_NEAR(sum / r.draws, r.mean, 5 * r.sd / std::sqrt(r.draws));
    EXPECT_NEAR(static_cast<double>(below) / r.draws, r.share, 5 * std::sqrt(r.share * (1 - r.share) / r.draws));
  }
}

// Only the one or two cells next to the pole differ from the density at their start; every
// other cell, and every cell of a shape without a pole, holds exactly the density the shape
// evaluates there.
TEST(TRandGen, CellsAwayFromAPoleHoldTheDensityAtTheirStart) {
  struct Row {
    const char* name;
    std::function<void(TRandGen&)> shape;
    std::function<double(double)> density;
    double low, high;
    std::vector<int32_t> poleCells;
  };
  using numorix_internal::ChiSquareDensity;
  using numorix_internal::FDensity;
  const auto chi = [](int32_t df) { return [df](double x) { return x < 0 ? 0.0 : ChiSquareDensity(x, df); }; };
  const auto f = [](int32_t df1, int32_t df2) {
    return [df1, df2](double x) { return x <= 0 ? 0.0 : FDensity(x, df1, df2); };
  };
  const auto weibull = [](double beta) { return [beta](double x) { return WeibullDensity(x, beta, 1.5); }; };
  const auto wshape = [](double beta) { return [beta](TRandGen& r) { r.WeibullDistri(beta, 1.5); }; };
  const Row rows[] = {
      {"Weibull 0.5 from 0", wshape(0.5), weibull(0.5), 0, 5, {1}},
      {"Weibull 0.5 above 0", wshape(0.5), weibull(0.5), 1e-320, 5, {1}},
      {"Weibull 0.5, 0 inside", wshape(0.5), weibull(0.5), -1.004, 3.996, {102, 103}},
      {"Weibull 0.5 away from 0", wshape(0.5), weibull(0.5), 0.5, 5, {}},
      {"chi-square 1, 0 a start", [](TRandGen& r) { r.Chi2Distri(1); }, chi(1), -10, 10, {251, 252}},
      {"F 1, 5 from 0", [](TRandGen& r) { r.FDistri(1, 5); }, f(1, 5), 0, 10, {1}},
      {"Weibull 1.5 from 0", wshape(1.5), weibull(1.5), 0, 5, {}},
      {"Weibull 1 from 0", wshape(1), weibull(1), 0, 5, {}},
      {"chi-square 2", [](TRandGen& r) { r.Chi2Distri(2); }, chi(2), -1, 10, {}},
      {"chi-square 3", [](TRandGen& r) { r.Chi2Distri(3); }, chi(3), -1.004, 10, {}},
      {"F 2, 5", [](TRandGen& r) { r.FDistri(2, 5); }, f(2, 5), 0, 10, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TRandGen g;
    g.SetLowBorder(r.low);
    g.SetHighBorder(r.high);
    r.shape(g);
    for (int32_t i = 1; i <= g.Resolution(); ++i) {
      const bool pole = std::find(r.poleCells.begin(), r.poleCells.end(), i) != r.poleCells.end();
      if (pole) {
        EXPECT_TRUE(std::isfinite(g.Probability(i))) << "cell " << i;
      } else {
        ASSERT_EQ(g.Probability(i), r.density(g.Lambda(i))) << "cell " << i << " at " << g.Lambda(i);
      }
    }
  }
}

// The distribution the draws follow, from the table alone: the density runs linearly from each
// cell's value to the next one's, the last cell's to 0. Its mean, and its share below x.
struct TableDistribution {
  double mean, below;
};
TableDistribution DistributionOf(const TRandGen& g, double x) {
  double mass = 0;
  double moment = 0;
  double below = 0;
  for (int32_t i = 1; i <= g.Resolution(); ++i) {
    const double a = g.Lambda(i);
    const double w = g.Lambda(i + 1) - a;
    const double da = g.Probability(i);
    const double db = g.Probability(i + 1);  // 0 after the last cell
    mass += (da + db) / 2 * w;
    moment += w * (a * (da + db) / 2 + w * (da + 2 * db) / 6);
    const double t = std::clamp(x - a, 0.0, w);
    below += da * t + (db - da) * t * t / (2 * w);
  }
  return {moment / mass, below / mass};
}

// Below a LowBorder under 0, a density unbounded at 0 draws nothing below 0, at any resolution:
// every cell starting below 0 holds 0 at both its ends. With 0 within the last two cells no
// probability is left. From 500 cells on, the draws keep the mean of the density on
// [0, HighBorder] within 1 % and the share below its median within 0.01 of 0.5 (references
// from tools/gen_randgen_refs.py). Both come from the table itself, without sampling noise; the
// margins cover the shape's form in the first cells after 0, which the table misses by 0.3 %
// and 0.001 at most.
TEST(TRandGen, PolesBelowLowBorderDrawNothingBelowZero) {
  struct Row {
    const char* name;
    std::function<void(TRandGen&)> shape;
    double low, high;
    int32_t res;  // 0: 10, 500 and 4000 cells
    bool holds;
    double mean, median;  // mean 0: no accuracy row
  };
  const auto chi1 = [](TRandGen& r) { r.Chi2Distri(1); };
  const auto f15 = [](TRandGen& r) { r.FDistri(1, 5); };
  const auto weibull = [](double beta) { return [beta](TRandGen& r) { r.WeibullDistri(beta, 1); }; };
  const Row rows[] = {
      {"chi-square 1, 0 a cell start", chi1, -10, 10, 0, true, 0.9829726121, 0.4532773225},
      {"F 1, 5, 0 inside a cell", f15, -5, 10, 0, true, 1.210651494, 0.4964607734},
      {"Weibull 0.5, 0 inside a cell", weibull(0.5), -2, 5, 0, true, 0.8664906271, 0.3499950654},
      {"chi-square 1, 0 just inside the first cell", chi1, -1e-3, 10, 0, true, 0.9829726121, 0.4532773225},
      {"Weibull 0.3, 0 inside a cell", weibull(0.3), -2, 5, 0, true, 0, 0},
      {"Weibull 0.05, 0 inside a cell", weibull(0.05), -2, 5, 0, true, 0, 0},
      {"F 1, 5, 0 just before a cell end", f15, -1.01, 9.99, 0, true, 0, 0},
      {"Weibull 0.5, 0 at a denormal below", weibull(0.5), -1e-310, 5, 0, true, 0, 0},
      {"chi-square 1, 0 ending the first cell", chi1, -0.5, 4.5, 0, true, 0, 0},
      {"chi-square 1, 0 starting the last cell", chi1, -9, 1, 10, false, 0, 0},
      {"F 1, 5, 0 inside the last cell but one", f15, -8.5, 1.5, 10, false, 0, 0},
      {"F 1, 5, 0 inside the last cell but two", f15, -7.5, 2.5, 10, true, 0, 0},
  };
  for (const Row& r : rows) {
    for (int32_t res : {10, 500, 4000}) {
      if (r.res != 0 && r.res != res) continue;
      SCOPED_TRACE(testing::Message() << r.name << ", " << res << " cells");
      TRandGen g;
      g.SetResolution(res);
      g.SetLowBorder(r.low);
      g.SetHighBorder(r.high);
      r.shape(g);
      for (int32_t i = 1; i <= res && g.Lambda(i) < 0; ++i) {
        ASSERT_EQ(g.Probability(i), 0) << "cell " << i;
        ASSERT_EQ(g.Probability(i + 1), 0) << "the end of cell " << i;
      }
      ASSERT_EQ(g.Standardize(), r.holds);
      if (!r.holds || r.mean == 0 || res == 10) continue;
      const TableDistribution d = DistributionOf(g, r.median);
      EXPECT_NEAR(d.mean, r.mean, 0.01 * r.mean);
      EXPECT_NEAR(d.below, 0.5, 0.01);
      SetRandSeed(8086);
      for (int k = 0; k < 1000; ++k) ASSERT_GE(g.Random(), 0);
    }
  }
}

// Borders further apart than about DBL_MAX / Resolution: every cell start and every draw is a
// finite number within the borders, the cells still cut the interval evenly, and the middle of
// a cell lies in that cell.
TEST(TRandGen, WideBordersGiveFiniteStartsAndDraws) {
  constexpr double kMax = std::numeric_limits<double>::max();
  struct Row {
    double low, high;
  };
  for (const Row& r : {Row{0, 4e305}, Row{0, 1e308}, Row{-1e308, 1e308}, Row{-9e307, 9e307}, Row{-kMax, kMax},
                       Row{1e308, kMax}, Row{-kMax, -1e307}}) {
    for (int32_t res : {500, 4000}) {
      SCOPED_TRACE(testing::Message() << "[" << r.low << ", " << r.high << "], " << res << " cells");
      TRandGen g;
      g.SetResolution(res);
      g.SetLowBorder(r.low);
      g.SetHighBorder(r.high);
      EXPECT_EQ(g.Lambda(1), r.low);
      EXPECT_EQ(g.Lambda(res + 1), r.high);
      // In long double (x86-64's extended range) the width does not overflow.
      const long double step = (static_cast<long double>(r.high) - r.low) / res;
      for (int32_t i = 1; i <= res; ++i) {
        const double x = g.Lambda(i);
        ASSERT_TRUE(std::isfinite(x) && x >= r.low && x <= r.high) << "cell " << i << " at " << x;
        const double even = static_cast<double>(r.low + (i - 1) * step);
        ASSERT_NEAR(x, even, 1e-12 * std::max(std::abs(r.low), std::abs(r.high))) << i;
        const double mid = x / 2 + g.Lambda(i + 1) / 2;
        ASSERT_EQ(g.IndexOfLambda(mid), i) << "cell " << i << " at " << mid;
      }
      EXPECT_EQ(g.IndexOfLambda(r.high), res + 1);
      // Uniform draws: all inside, half of them below the middle cell start (within five
      // standard errors).
      SetRandSeed(1999);
      constexpr int kDraws = 4000;
      const double middle = g.Lambda(res / 2 + 1);
      int below = 0;
      for (int k = 0; k < kDraws; ++k) {
        const double x = g.Random();
        ASSERT_TRUE(std::isfinite(x) && x >= r.low && x <= r.high) << x;
        below += x < middle ? 1 : 0;
      }
      EXPECT_NEAR(static_cast<double>(below) / kDraws, 0.5, 5 * 0.5 / std::sqrt(kDraws));
    }
  }
  // The shapes are evaluated at finite starts: a pole at 0 still draws from the cells after it.
  TRandGen g;
  g.SetLowBorder(-1e308);
  g.SetHighBorder(1e308);
  g.Chi2Distri(1);
  ASSERT_TRUE(g.Standardize());
  SetRandSeed(7);
  for (int k = 0; k < 200; ++k) {
    const double x = g.Random();
    ASSERT_TRUE(std::isfinite(x) && x >= 0 && x <= g.Lambda(253)) << x;
  }
}

TEST(TRandGen, NormalizeAndStandardize) {
  TRandGen g;
  g.SetResolution(10);
  const double v[] = {0.2, 0.4, 0.6, 0.3, 0.5, 0.2, 0.25, 0.45, 0.35, 0.6};
  for (int32_t i = 1; i <= 10; ++i) g.SetProbability(i, v[i - 1]);
  EXPECT_TRUE(g.Standardize());
  for (int32_t i = 1; i <= 10; ++i) EXPECT_DOUBLE_EQ(g.Probability(i), v[i - 1] / 0.6);
  g.Normalize();
  for (int32_t i = 1; i <= 10; ++i) EXPECT_NEAR(g.Probability(i), (v[i - 1] - 0.2) / 0.4, 1e-15);
  // A value that is not finite (SetProbability lets NaN through): false, table unchanged.
  TRandGen bad;
  bad.SetResolution(10);
  for (int32_t i = 1; i <= 10; ++i) bad.SetProbability(i, i == 4 ? kNaN : v[i - 1]);
  EXPECT_FALSE(bad.Standardize());
  EXPECT_TRUE(std::isnan(bad.Probability(4)));
  for (int32_t i = 1; i <= 10; ++i) {
    if (i != 4) {
      EXPECT_EQ(bad.Probability(i), v[i - 1]) << i;
    }
  }
  // A constant table is left as it is.
  for (int32_t i = 1; i <= 10; ++i) g.SetProbability(i, 0.3);
  g.Normalize();
  for (int32_t i = 1; i <= 10; ++i) EXPECT_EQ(g.Probability(i), 0.3);
}

// Every shape stores the density at each cell's start; closed forms check the densities.
TEST(TRandGen, ShapesTakeTheDensityAtTheCellStart) {
  TRandGen g;
  g.SetHighBorder(10);
  g.NormalDistri(5, 1);
  EXPECT_EQ(g.Lambda(251), 5);
  EXPECT_EQ(g.Probability(251), 1);
  EXPECT_DOUBLE_EQ(g.Probability(301), std::exp(-0.5));
  struct Row {
    const char* name;
    std::function<void(TRandGen&)> shape;
    std::function<double(double)> density;
  };
  const Row rows[] = {
      {"t 1 (Cauchy)", [](TRandGen& r) { r.tDistri(1); }, [](double x) { return 1 / (kPi * (1 + x * x)); }},
      {"chi-square 2", [](TRandGen& r) { r.Chi2Distri(2); }, [](double x) { return x < 0 ? 0 : std::exp(-x / 2) / 2; }},
      {"F 2, 2", [](TRandGen& r) { r.FDistri(2, 2); }, [](double x) { return x <= 0 ? 0 : 1 / ((1 + x) * (1 + x)); }},
      {"Weibull 1, 1", [](TRandGen& r) { r.WeibullDistri(1, 1); }, [](double x) { return x <= 0 ? 0 : std::exp(-x); }},
      {"uniform", [](TRandGen& r) { r.UniformDistri(); }, [](double) { return 1.0; }},
      {"t 0", [](TRandGen& r) { r.tDistri(0); }, [](double) { return 0.0; }},
      {"chi-square -1", [](TRandGen& r) { r.Chi2Distri(-1); }, [](double) { return 0.0; }},
      {"F 3, 0", [](TRandGen& r) { r.FDistri(3, 0); }, [](double) { return 0.0; }},
  };
  TRandGen s;
  s.SetResolution(40);
  s.SetLowBorder(-2);
  s.SetHighBorder(8);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    r.shape(s);
    for (int32_t i = 1; i <= 40; ++i) {
      const double want = r.density(s.Lambda(i));
      ASSERT_NEAR(s.Probability(i), want, 4e-15 * want) << "cell " << i << " at " << s.Lambda(i);
    }
  }
  // Weibull 100, 7 over [0, 10^4]: beyond x = 1300 x^99 overflows, the density is still 0.
  TRandGen far;
  far.SetHighBorder(1e4);
  far.WeibullDistri(100, 7);
  for (int32_t i = 1; i <= 500; ++i) ASSERT_EQ(far.Probability(i), 0) << i;
  // Shapes other than the normal one are densities: Standardize brings their peak to 1.
  s.tDistri(5);
  EXPECT_TRUE(s.Standardize());
  EXPECT_EQ(s.Probability(9), 1);  // the cell starting at 0
}

}  // namespace
}  // namespace qel
