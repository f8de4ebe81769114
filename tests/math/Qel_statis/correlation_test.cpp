#include "qel/math/Qel_statis/correlation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/math/Qel_vector/vector.h"
#include "qel/platform/rtl/workbuffers.h"
#include "tests/math/Qel_statis/theilsen_fixtures.h"
#include "tests/support/bits.h"

namespace qel {
namespace {

TEST(PearsonCorrCoeff, CodesAndValues) {
  struct Case {
    TDoubleArray x, y;
    int32_t result;
    double r;
  };
  const Case cases[] = {
      {{1, 2, 3}, {2, 4, 6}, 0, 1.0},
      {{1, 2, 3}, {3, 2, 1}, 0, -1.0},
      {{1, 2, 3}, {5, 5, 5}, 0, 0.0},
      {{0, 0, 0}, {1, 2, 3}, 0, 0.0},
      {{1, 2, 3, 4, 5}, {2, 4, 5, 4, 5}, 0, std::sqrt(0.6)},
      // a large offset must not cancel the spread
      {{1e8 + 1, 1e8 + 2, 1e8 + 3}, {1, 2, 3}, 0, 1.0},
      {{1, 2, 3}, {1, 2}, -2, 9.0},
      {{1, 2}, {1, 2}, -1, 9.0},
      {{1}, {1, 2}, -2, 9.0},
  };
  for (const Case& c : cases) {
    double r = 9.0;  // left untouched on a refusal
    EXPECT_EQ(PearsonCorrCoeff(c.x, c.y, r), c.result);
    EXPECT_NEAR(r, c.r, 1e-15);
  }
}

TEST(CorrTest, TwoSidedProbability) {
  const TDoubleArray x = {1, 2, 3, 4, 5}, y = {2, 4, 5, 4, 5}, line = {3, 5, 7, 9, 11};
  struct Case {
    const TDoubleArray& y;
    double rho0;
    int32_t result;
    double r, p;
  };
  const Case cases[] = {
      // t = sqrt(4.5) on 3 degrees of freedom; P(|T| > t) in 30-digit arithmetic
      {y, 0.0, 0, std::sqrt(0.6), 0.12402706265755463},
      {y, 0.5, 0, std::sqrt(0.6), 0.44909195473851922},
      {line, 0.0, 0, 1.0, 0.0},
      {line, 1.0, 0, 1.0, 1.0},
      // a supposed perfect correlation that the data do not show
      {y, 1.0, 0, std::sqrt(0.6), 0.0},
      {y, -1.0, 0, std::sqrt(0.6), 0.0},
      {line, -1.0, 0, 1.0, 0.0},
      {y, 1.5, -3, std::sqrt(0.6), 7.0},
      {y, -1.0000001, -3, std::sqrt(0.6), 7.0},
      {y, std::numeric_limits<double>::quiet_NaN(), -3, std::sqrt(0.6), 7.0},
  };
  for (const Case& c : cases) {
    double r = 0, p = 7.0;
    EXPECT_EQ(CorrTest(x, c.y, c.rho0, r, p), c.result) << c.rho0;
    EXPECT_NEAR(r, c.r, 1e-15);
    EXPECT_NEAR(p, c.p, 1e-12) << c.rho0;
  }
  double r = 5, p = 7;
  EXPECT_EQ(CorrTest(x, TDoubleArray{1, 2}, 0.0, r, p), -2);
  EXPECT_EQ(r, 5);
  EXPECT_EQ(p, 7);
  EXPECT_EQ(CorrTest(x, TDoubleArray{1, 2}, 2.0, r, p), -3);
}

TEST(TheilSenEstimator, LineBoundsAndCodes) {
  double s = 0, i = 0, sl = 0, sh = 0, il = 0, ih = 0;
  EXPECT_EQ(TheilSenEstimator({1, 2, 3, 4, 5}, {3, 5, 7, 9, 11}, s, i, sl, sh, il, ih), -4);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(sl, 2);
  EXPECT_EQ(sh, 2);
  EXPECT_EQ(il, 1);
  EXPECT_EQ(ih, 1);

  // Equal x give the slope 1e99; three slopes {1, 2, 1e99}: median 2, bounds at ranks 1 and 3.
  // The intercepts take rank round(3 / 2) = 2 of the sorted residuals.
  EXPECT_EQ(TheilSenEstimator({1, 1, 2}, {0, 1, 2}, s, i, sl, sh, il, ih), -4);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(i, -1);
  EXPECT_EQ(sl, 1);
  EXPECT_EQ(sh, 1e99);
  EXPECT_EQ(il, 0);
  EXPECT_EQ(ih, -1e99);

  // Eleven points, one far off: 45 slopes of 1 and 10 larger ones, m = 55; C = 1.96 sqrt(165):
  // ranks 15 and 41 are both 1.
  TDoubleArray x(11), y(11);
  for (int k = 0; k < 11; ++k) x[k] = y[k] = k + 1;
  y[10] = 100;
  EXPECT_EQ(TheilSenEstimator(x, y, s, i, sl, sh, il, ih), 0);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(sl, 1);
  EXPECT_EQ(sh, 1);
  // Fifteen points with slopes spread out: the bounds lie around the median.
  TDoubleArray xs(15), ys(15);
  for (int k = 0; k < 15; ++k) {
    xs[k] = k;
    ys[k] = 0.5 * k + ((k * 7) % 5 - 2) * 0.3;
  }
  EXPECT_EQ(TheilSenEstimator(xs, ys, s, i, sl, sh, il, ih), 0);
  EXPECT_LT(sl, s);
  EXPECT_GT(sh, s);
  EXPECT_NEAR(s, 0.5, 0.1);

  struct Refusal {
    TDoubleArray x, y;
    int32_t result;
  };
  const Refusal refusals[] = {
      {{1, 2}, {1, 2}, -1},
      {{1, 2, 3}, {1, 2, 3, 4}, -2},
      {{1, 3, 2, 4}, {1, 2, 3, 4}, -3},
  };
  for (const Refusal& c : refusals) {
    double a = 7, b = 7, c1 = 7, d = 7, e = 7, f = 7;
    EXPECT_EQ(TheilSenEstimator(c.x, c.y, a, b, c1, d, e, f), c.result);
    EXPECT_TRUE(a == 7 && b == 7 && c1 == 7 && d == 7 && e == 7 && f == 7);
  }
  // Equal neighbours are still monotone, and so is a falling x.
  EXPECT_EQ(TheilSenEstimator({3, 2, 2, 1}, {1, 2, 3, 4}, s, i, sl, sh, il, ih), -4);
}

// Recorded from the first, straightforward form (tools/gen_statis_record.cpp theilsen): the
// slopes are formed in a fixed order and sorted by SortArray, so the estimates, the progress steps
// and the feedback calls hold to the bit (signed zeros and NaN included).
struct TheilSenRecord {
  int fixture;
  size_t n;
  int32_t result;
  double steps;
  int feedbacks;
  double values[6];  // slope, intercept, slopeLow, slopeHigh, interceptLow, interceptHigh
};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr TheilSenRecord kTheilSenRecords[] = {
#include "tests/math/Qel_statis/theilsen_record.inc"
};

int gFeedbacks = 0;
void CountFeedback(double) { ++gFeedbacks; }

// Runs the estimator on a recorded fixture and checks everything recorded.
void ExpectAsRecorded(const TheilSenRecord& r) {
  SCOPED_TRACE(testing::Message() << "fixture " << r.fixture << " n " << r.n);
  TDoubleArray x, y;
  qeltest::TheilSenInput(static_cast<qeltest::TTheilSenFixture>(r.fixture), r.n, x, y);
  double v[6] = {7, 7, 7, 7, 7, 7};
  gFeedbacks = 0;
  MathFeedBackProc = CountFeedback;
  const double before = ProcStat.load();
  EXPECT_EQ(TheilSenEstimator(x, y, v[0], v[1], v[2], v[3], v[4], v[5]), r.result);
  EXPECT_EQ(ProcStat.load() - before, r.steps);
  MathFeedBackProc = nullptr;
  EXPECT_EQ(gFeedbacks, r.feedbacks);
  for (int k = 0; k < 6; ++k)
    EXPECT_TRUE(qeltest::SameBits(v[k], r.values[k])) << k << ": " << v[k] << " " << r.values[k];
}

TEST(TheilSenEstimator, RecordedEstimatesStepsAndFeedback) {
  for (const TheilSenRecord& r : kTheilSenRecords) ExpectAsRecorded(r);
}

// The slopes live in a work buffer kept between calls, so a call gets it as another left it:
// nothing may depend on what it holds.
TEST(TheilSenEstimator, WorkStorageLeftFullOfNaNChangesNothing) {
  for (const TheilSenRecord& r : kTheilSenRecords) {
    {
      std::vector<TWorkBuffer> dirty;
      for (const size_t size : {r.n * (r.n - 1) / 2, size_t{1} << 15, size_t{1} << 20}) dirty.emplace_back(size);
      for (TWorkBuffer& b : dirty) std::fill_n(b.get(), b.size(), std::numeric_limits<double>::quiet_NaN());
    }
    ExpectAsRecorded(r);
  }
}

TEST(DurbinWatson, Statistic) {
  EXPECT_EQ(DurbinWatson({1.0, 2.0}), 2.0);
  EXPECT_EQ(DurbinWatson({}), 2.0);
  EXPECT_EQ(DurbinWatson({1, -1, 1, -1}), 3.0);
  EXPECT_EQ(DurbinWatson({0, 0, 0}), 0.0);
  EXPECT_EQ(DurbinWatson({1, 1, 1, 1}), 0.0);
  EXPECT_DOUBLE_EQ(DurbinWatson({1, 2, 3}), 2.0 / 14);
}

// The statistic does not depend on the residuals' scale: subnormal residuals, squares and
// differences beyond the doubles give the quotient of the exact sums (the accuracy table of
// distributions_test.cpp runs scales from 1e-300 to the largest double).
TEST(DurbinWatson, AtTheEndsOfTheDoubles) {
  constexpr double kMax = std::numeric_limits<double>::max();
  constexpr double kTiny = std::numeric_limits<double>::denorm_min();
  EXPECT_DOUBLE_EQ(DurbinWatson({2 * kTiny, -4 * kTiny, kTiny, 6 * kTiny}), 86.0 / 57);
  EXPECT_DOUBLE_EQ(DurbinWatson({kMax, -kMax, kMax, -kMax}), 3.0);
  EXPECT_DOUBLE_EQ(DurbinWatson({1e300, 1e-300, -1e300}), 1.0);
  EXPECT_DOUBLE_EQ(DurbinWatson({1e-300, 2e-300, 3e-300}), 2.0 / 14);
  EXPECT_EQ(DurbinWatson({kTiny, 0, 0}), 1.0);
  EXPECT_TRUE(std::isnan(DurbinWatson({1, std::numeric_limits<double>::infinity(), 2})));
  EXPECT_TRUE(std::isnan(DurbinWatson({1, std::nan(""), 2})));
  // Fewer than 3 values give 2.0 before any value is looked at.
  EXPECT_EQ(DurbinWatson({std::nan(""), 1}), 2.0);
  EXPECT_EQ(DurbinWatson({std::numeric_limits<double>::infinity()}), 2.0);
}

// A factor that is a power of two and rounds no residual leaves the statistic unchanged to the
// bit, from the subnormals to the largest doubles. 0.1 rounds the residuals, whose squares and
// sums then round in turn: 334/133 for [2, -8, 7, 4], 5.3e-16 below it for 0.1 times it (the
// exact statistic of those rounded values is 7e-19 from 334/133), within (n + 2) 2^-52.
TEST(DurbinWatson, ScaledByPowersOfTwo) {
  const TDoubleArray sets[] = {{2, -8, 7, 4},
                               {0.31, -1.24, 0.87, 2.05, -0.66, -1.73, 0.12, 1.49, -0.38, 0.94, -2.21, 0.45},
                               {1e-5, 3.5, -2e4, 7.25, 0, -0.001, 6e3}};
  for (const TDoubleArray& e : sets) {
    const double want = DurbinWatson(e);
    for (int k = -1060; k <= 1000; k += 7) {
      TDoubleArray scaled = e;
      bool exact = true;
      for (double& v : scaled) {
        const double w = std::ldexp(v, k);
        exact = exact && std::ldexp(w, -k) == v;
        v = w;
      }
      if (exact) {
        EXPECT_TRUE(qeltest::SameBits(DurbinWatson(scaled), want)) << k;
      }
    }
  }
  EXPECT_EQ(DurbinWatson({2, -8, 7, 4}), 334.0 / 133);
  TDoubleArray tenth = {2, -8, 7, 4};
  for (double& v : tenth) v *= 0.1;
  EXPECT_NE(DurbinWatson(tenth), 334.0 / 133);
  EXPECT_NEAR(DurbinWatson(tenth), 334.0 / 133, 6 * 0x1p-52 * 334.0 / 133);
}

TEST(DurbinWatsonCrit5pct, PublishedRows) {
  struct Row {
    int32_t n;
    std::vector<double> dl, du;
  };
  const Row rows[] = {
      {6, {0.610}, {1.400}},
      {7, {0.700, 0.467}, {1.356, 1.896}},
      {8, {0.763, 0.559, 0.367}, {1.332, 1.777, 2.287}},
      {20, {1.201, 1.100, 0.998, 0.894, 0.792}, {1.411, 1.537, 1.676, 1.828, 1.991}},
      {100, {1.654, 1.634, 1.613, 1.592, 1.571}, {1.694, 1.715, 1.736, 1.758, 1.780}},
  };
  for (const Row& r : rows)
    for (size_t k = 1; k <= r.dl.size(); ++k) {
      double dl = 0, du = 0;
      ASSERT_TRUE(DurbinWatsonCrit5pct(r.n, static_cast<int32_t>(k), dl, du));
      EXPECT_EQ(dl, r.dl[k - 1]) << r.n << " " << k;
      EXPECT_EQ(du, r.du[k - 1]) << r.n << " " << k;
    }
}

// Beyond the table, against the bounds by Imhof's integral (tools/gen_durbin_watson.cpp n k): the
// fitted corrections, published (k = 1, the tail of k = 20) and our own, lie within 1e-4.
TEST(DurbinWatsonCrit5pct, FittedBandsAgainstTheIntegral) {
  struct Row {
    int32_t n, k;
    double dl, du;
  };
  const Row rows[] = {
      {150, 1, 1.71969431, 1.74651534},   {200, 1, 1.75844077, 1.77852745},  {150, 5, 1.66485995, 1.80241695},
      {300, 10, 1.74221318, 1.87982811},  {500, 20, 1.77044582, 1.93662633}, {1000, 3, 1.89005165, 1.90208594},
      {2000, 20, 1.90628853, 1.94668311},
  };
  for (const Row& r : rows) {
    double dl = 0, du = 0;
    ASSERT_TRUE(DurbinWatsonCrit5pct(r.n, r.k, dl, du));
    EXPECT_NEAR(dl, r.dl, 1e-4) << r.n << " " << r.k;
    EXPECT_NEAR(du, r.du, 1e-4) << r.n << " " << r.k;
  }
}

TEST(DurbinWatsonCrit5pct, RefusalsLeaveTheBounds) {
  const int32_t refused[][2] = {{10, 6}, {2001, 1}, {100, 0}, {100, 21}, {5, 1}, {24, 20}, {-1, 1}};
  for (const auto& c : refused) {
    double dl = 7, du = 7;
    EXPECT_FALSE(DurbinWatsonCrit5pct(c[0], c[1], dl, du)) << c[0] << " " << c[1];
    EXPECT_EQ(dl, 7);
    EXPECT_EQ(du, 7);
  }
  double dl, du;
  EXPECT_TRUE(DurbinWatsonCrit5pct(25, 20, dl, du));
  EXPECT_TRUE(DurbinWatsonCrit5pct(2000, 20, dl, du));
}

// Every k: dL below dU and rising with n, and where the table hands over to the fits, or one fit
// to the next, the step from n to n + 1 is that of the neighbours (within the table's rounding).
TEST(DurbinWatsonCrit5pct, BoundsAreContinuousAcrossTheBands) {
  for (int32_t k = 1; k <= 20; ++k) {
    std::vector<double> L(2001), U(2001);
    for (int32_t n = k + 5; n <= 2000; ++n) {
      ASSERT_TRUE(DurbinWatsonCrit5pct(n, k, L[n], U[n]));
      EXPECT_LT(L[n], U[n]) << n << " " << k;
      if (n > k + 5) {
        EXPECT_GT(L[n], L[n - 1] - 1e-3) << n << " " << k;
      }
    }
    for (int32_t e : {100, 200, 500}) {
      EXPECT_NEAR(L[e + 1] - L[e], L[e] - L[e - 1], 1.5e-3) << e << " " << k;
      EXPECT_NEAR(U[e + 1] - U[e], U[e] - U[e - 1], 1.5e-3) << e << " " << k;
    }
  }
}

TEST(AkaikeInfCrit, FormulaAndUndefinedRegion) {
  EXPECT_EQ(AkaikeInfCrit(10, 2, 10.0), 4.0);
  EXPECT_DOUBLE_EQ(AkaikeInfCrit(20, 3, 5.0), 20 * std::log(0.25) + 6);
  EXPECT_EQ(AkaikeInfCrit(10, 2, 0.0), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(AkaikeInfCrit(10, 2, -1.0)));
}

TEST(GiniCoeff, PairsOverTwiceNTimesSum) {
  EXPECT_EQ(GiniCoeff({}), 0.0);
  EXPECT_EQ(GiniCoeff({3, 3, 3}), 0.0);
  EXPECT_EQ(GiniCoeff({0, 0, 0, 1}), 0.75);
  EXPECT_EQ(GiniCoeff({-1, 1}), 0.0);  // the sum is 0
  EXPECT_DOUBLE_EQ(GiniCoeff({1, 2, 3, 4}), 20.0 / 80);
  // against all pairs, with a large common offset
  const TDoubleArray d = {1e8 + 3, 1e8, 1e8 + 7, 1e8 + 1, 1e8 + 7};
  double pairs = 0, sum = 0;
  for (double a : d) {
    sum += a;
    for (double b : d) pairs += std::fabs(a - b);
  }
  EXPECT_NEAR(GiniCoeff(d), pairs / (2 * 5 * sum), 1e-12 * pairs / (2 * 5 * sum));
  EXPECT_TRUE(std::isnan(GiniCoeff({1, std::numeric_limits<double>::quiet_NaN()})));
}

TEST(PercentileOfArray, RanksAndCodes) {
  const TDoubleArray data = {9, 4, 7, 1, 8, 2, 6};
  struct Case {
    double perc;
    int32_t first, last, result;
    double value;
  };
  const Case cases[] = {
      {100, 1, 4, 0, 8},                     // the largest of 4, 7, 1, 8
      {0, 1, 4, 0, 1},    {50, 1, 4, 0, 7},  // rank 2 of 1 4 7 8
      {62.5, 1, 4, 0, 7},                    // 2.5 goes to 2
      {87.5, 1, 4, 0, 8},                    // 3.5 goes to 4, at most 3
      {37.5, 1, 4, 0, 7},                    // 1.5 goes to 2
      {50, 3, 3, 0, 1},   {50, 0, 6, 0, 7},  // 3.5 goes to 4 of 1 2 4 6 7 8 9
      {50, 4, 1, -3, 0},  {50, -1, 3, -1, 0}, {50, 2, 7, -1, 0},
      {-1, 1, 4, -2, 0},  {101, 1, 4, -2, 0}, {101, -1, 3, -2, 0},  // the later test replaces the earlier result
      {101, 4, 1, -2, 0}, {50, 7, 1, -3, 0},
  };
  for (const Case& c : cases) {
    double value = 99;
    EXPECT_EQ(PercentileOfArray(data, c.perc, c.first, c.last, value), c.result) << c.perc << " " << c.first;
    EXPECT_EQ(value, c.value) << c.perc << " " << c.first;
  }
  EXPECT_EQ(data, (TDoubleArray{9, 4, 7, 1, 8, 2, 6}));
  double value = 99;
  EXPECT_EQ(PercentileOfArray({}, 50, 0, 0, value), -1);
}

TVector* DensityData(const std::vector<double>& v) {
  auto* vec = new TVector;
  vec->Resize(static_cast<int>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) vec->SetVal(static_cast<int>(i) + 1, v[i]);
  return vec;
}

TEST(EstimateProbDensity, Refusals) {
  TVector* data = DensityData({1, 2, 3});
  TVector* density = new TVector;
  struct Case {
    int32_t numPoints;
    double width, radius;
    int32_t result;
  };
  const Case cases[] = {{9, 1, 1, -1},   {10001, 1, 1, -1}, {100, 0, 1, -2}, {9, -1, 1, -2},
                        {100, 1, 0, -3}, {100, 1, -2, -3},  {9, 0, 0, -3}};
  for (const Case& c : cases) {
    int32_t ixMin = 5, ixMax = 5;
    EXPECT_EQ(EstimateProbDensity(data, density, 0, 4, c.width, c.radius, c.numPoints, ixMin, ixMax, nullptr),
              c.result);
    EXPECT_EQ(density->NrOfElem(), 1);
    EXPECT_EQ(ixMin, 5);
  }
  int32_t ixMin = 0, ixMax = 0;
  EXPECT_EQ(EstimateProbDensity(nullptr, density, 0, 4, 1, 1, 100, ixMin, ixMax, nullptr), -4);
  EXPECT_EQ(EstimateProbDensity(data, nullptr, 0, 4, 1, 1, 100, ixMin, ixMax, nullptr), -4);
  delete data;
  delete density;
}

TEST(EstimateProbDensity, SingleValueGivesAGaussianBump) {
  TVector* data = DensityData({2.0});
  TVector* density = new TVector;
  int32_t ixMin = 0, ixMax = 0;
  // No neighbours: the local scale is the radius, the kernel's width 0.5 * 0.8 = 0.4.
  ASSERT_EQ(EstimateProbDensity(data, density, 0, 4, 0.5, 0.8, 10, ixMin, ixMax, nullptr), 0);
  ASSERT_EQ(density->NrOfElem(), 11);
  for (int p = 0; p <= 10; ++p) {
    const double z = (0.4 * p - 2) / 0.4;
    EXPECT_NEAR(density->GetVal(p + 1), std::exp(-z * z / 2) / (0.4 * std::sqrt(2 * M_PI)), 1e-15) << p;
  }
  EXPECT_EQ(ixMax, 6);
  EXPECT_EQ(ixMin, 1);  // both ends are equally low: the first
  delete data;
  delete density;
}

// The estimate is a density (it integrates to 1), the data end up sorted, and it does not
// depend on where the data sit: near 0 the neighbour walk must not take in points that are not
// there.
TEST(EstimateProbDensity, ShiftInvariantDensityAndProgress) {
  const std::vector<double> base = {4, 1, 2, 2.5, 9, 7};
  TVector* near0 = DensityData(base);
  std::vector<double> far(base);
  for (double& v : far) v += 1024;
  TVector* away = DensityData(far);
  TVector* d0 = new TVector;
  TVector* d1 = new TVector;
  std::vector<int> reports;
  const TOnPercentDoneEvent onProgress = [&](TObject* sender, int percent) {
    EXPECT_EQ(sender, nullptr);
    reports.push_back(percent);
  };
  int32_t mn0, mx0, mn1, mx1;
  const int32_t np = 4000;
  ASSERT_EQ(EstimateProbDensity(near0, d0, -20, 30, 0.7, 5, np, mn0, mx0, onProgress), 0);
  ASSERT_EQ(EstimateProbDensity(away, d1, 1024 - 20, 1024 + 30, 0.7, 5, np, mn1, mx1, nullptr), 0);
  EXPECT_EQ((std::vector<double>{1, 2, 2.5, 4, 7, 9}),
            (std::vector<double>{near0->GetVal(1), near0->GetVal(2), near0->GetVal(3), near0->GetVal(4),
                                 near0->GetVal(5), near0->GetVal(6)}));
  double integral = 0;
  for (int p = 1; p <= np + 1; ++p) {
    EXPECT_NEAR(d0->GetVal(p), d1->GetVal(p), 1e-12) << p;
    integral += d0->GetVal(p) * (p == 1 || p == np + 1 ? 0.5 : 1.0) * 50.0 / np;
  }
  EXPECT_NEAR(integral, 1.0, 1e-6);
  EXPECT_EQ(mx0, mx1);
  EXPECT_EQ(mn0, mn1);
  // one report per value and per point: 1 / (n + np) of the way each, the last a little past 100
  ASSERT_EQ(reports.size(), size_t{6 + np + 1});
  EXPECT_EQ(reports.front(), 0);
  EXPECT_EQ(reports[np / 2], 50);
  EXPECT_EQ(reports.back(), 100);
  for (size_t k = 1; k < reports.size(); ++k) EXPECT_GE(reports[k], reports[k - 1]);
  delete near0;
  delete away;
  delete d0;
  delete d1;
}

}  // namespace
}  // namespace qel
