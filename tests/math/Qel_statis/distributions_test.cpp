#include "qel/math/Qel_statis/distributions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "qel/math/Qel_statis/correlation.h"
#include "qel/math/Qel_statis/outliertests.h"
#include "qel/math/internal/probability.h"
#include "tests/support/cpu_levels.h"

namespace qel {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

enum AccuracyKind {
  kIncompleteGamma,  // (x, a)
  kIncompleteBeta,   // (x, a, b)
  kNormalIntegral,
  kNormalQuantile,
  kConfidenceInterval,  // (alpha, StdDev, n)
  kErf,
  kLnBeta,   // (a, b)
  kWeibull,  // (x, beta, eta)
  kGrubbs,   // (n, alpha, twoSided)
  kFisher,
  kFisherInv,
  // The distribution layer's (p, df, condition number q / (t f(t)) with q = min(p, 1 - p)): the
  // t quantile behind GrubbsCriticalValues and the curve fitter's intervals.
  kStudentTQuantile,
  kLnGamma,
  kDurbinWatson,  // (scale, residual set): the set of kDurbinWatsonResiduals times the scale
};

// n integer residuals below 2^35, autocorrelated: w += v - w / 16 with v uniform in [-2^30, 2^30)
// from a 64-bit linear congruential generator (the generator forms the same).
TDoubleArray DurbinWatsonWalk(size_t n) {
  TDoubleArray out;
  uint64_t x = 1;
  int64_t w = 0;
  for (size_t i = 0; i < n; ++i) {
    x = x * 6364136223846793005u + 1442695040888963407u;
    w = w - (w >> 4) + (static_cast<int64_t>(x >> 33) - (int64_t{1} << 30));
    out.push_back(static_cast<double>(w));
  }
  return out;
}

// The residual sets of the Durbin-Watson rows (the generator holds the same).
const TDoubleArray kDurbinWatsonResiduals[] = {
    {1.0, -2.0, 0.5, 3.0},
    {0.31, -1.24, 0.87, 2.05, -0.66, -1.73, 0.12, 1.49, -0.38, 0.94, -2.21, 0.45},
    {1.0, -1.0, 1.0, -1.0},
    DurbinWatsonWalk(10000),
    {2.0, -8.0, 7.0, 4.0}};

struct AccuracyRow {
  AccuracyKind kind;
  double p1, p2, p3;
  double want;
};

// mpmath references at 60 digits over each routine's domain (tools/gen_statis_accuracy_refs.py).
const AccuracyRow kAccuracyRefs[] = {
#include "tests/math/Qel_statis/accuracy_refs.inc"
};

struct Accuracy {
  double rel, abs;
};

// What the headers state. The series and fractions keep their documented stopping rule (a
// relative change of 1e-8) wherever they reach it, which leaves up to about six times that in
// the incomplete gamma series with terms falling by 0.85; the quantile's rule on the integral
// allows 1.25e-8 absolute at p = 1/2, where z itself is near 0. Lanczos' six terms leave ln Gamma
// 2.2e-10 absolute, which near x = 1 and 2 is all of it.
Accuracy StatedAccuracy(AccuracyKind kind) {
  switch (kind) {
    case kIncompleteGamma: return {6e-8, 0};
    case kIncompleteBeta: return {2e-8, 0};
    case kNormalIntegral: return {1e-9, 0};
    case kNormalQuantile: return {1e-8, 1.3e-8};
    case kConfidenceInterval: return {1e-8, 1.3e-8};  // times StdDev / sqrt(n)
    case kErf: return {2e-9, 0};
    case kLnBeta: return {1e-8, 1e-10};
    case kWeibull: return {5e-13, 0};  // plus 1.8e-15 u^beta
    case kGrubbs: return {1e-12, 0};
    case kFisher:
    case kFisherInv: return {4.5e-16, 0};
    case kStudentTQuantile: return {1e-13, 0};  // or 5 eps times the condition number, if larger
    case kLnGamma: return {3e-16, 2.2e-10};
    case kDurbinWatson: return {0x1p-52, 0};  // times n + 2
  }
  return {0, 0};
}

double AccuracyValue(const AccuracyRow& r) {
  switch (r.kind) {
    case kIncompleteGamma: return IncompleteGamma(r.p1, r.p2);
    case kIncompleteBeta: return IncompleteBeta(r.p1, r.p2, r.p3);
    case kNormalIntegral: return nDistriIntegral(r.p1);
    case kNormalQuantile: return nDistriQuantile(r.p1);
    case kConfidenceInterval: return ConfidenceInterval(r.p1, r.p2, static_cast<int32_t>(r.p3));
    case kErf: return Erf(r.p1);
    case kLnBeta: return LnBeta(r.p1, r.p2);
    case kWeibull: return WeibullDensity(r.p1, r.p2, r.p3);
    case kGrubbs: return GrubbsCriticalValues(static_cast<int32_t>(r.p1), r.p2, r.p3 != 0);
    case kFisher: return FisherTransform(r.p1);
    case kFisherInv: return FisherTransformInv(r.p1);
    case kStudentTQuantile: return numorix_internal::StudentTQuantile(r.p1, r.p2);
    case kLnGamma: return LnGamma(r.p1);
    case kDurbinWatson: {
      TDoubleArray e = kDurbinWatsonResiduals[static_cast<size_t>(r.p2)];
      for (double& v : e) v *= r.p1;
      return DurbinWatson(e);
    }
  }
  return kNaN;
}

// Incomplete gamma and beta with parameters from the smallest double to 1e6 and tails down to
// 1e-300 (where the documented series and fractions end at their caps or lose their digits in
// 1 - I, the distribution layer takes over), the normal integral and quantile in both tails,
// ln Gamma and ln B from the smallest double to the largest, the Durbin-Watson statistic of
// residuals scaled from the subnormals to the largest double (against the exact statistic of the
// scaled doubles, within (n + 2) 2^-52), and the arguments where factors or quotients of the
// closed forms leave the doubles or cancel. A reference below the doubles wants exactly 0, one
// beyond them infinity. The incomplete gamma and beta functions are probabilities: never outside
// [0, 1], also where the reference lies within rounding of 1. The t quantile runs from the
// smallest double to p next to 1/2, df from 1e-3 to 1e7; below df of about 0.03 its condition
// number passes 100 and bounds what any method can give.
TEST(SpecialFunctions, AccuracyTableAgainstMultiPrecision) {
  for (const AccuracyRow& r : kAccuracyRefs) {
    Accuracy acc = StatedAccuracy(r.kind);
    if (r.kind == kStudentTQuantile) acc.rel = std::max(acc.rel, 5 * std::numeric_limits<double>::epsilon() * r.p3);
    // u^beta in logarithms, u = x / eta may leave the doubles; beyond 1450 the density is below them
    if (r.kind == kWeibull) acc.rel += 1.8e-15 * std::min(std::exp(r.p2 * (std::log(r.p1) - std::log(r.p3))), 2000.0);
    if (r.kind == kDurbinWatson)
      acc.rel *= static_cast<double>(kDurbinWatsonResiduals[static_cast<size_t>(r.p2)].size() + 2);
    const double scale = r.kind == kConfidenceInterval ? r.p2 / std::sqrt(r.p3) : 1;
    const double got = AccuracyValue(r);
    if (r.kind == kIncompleteGamma || r.kind == kIncompleteBeta) {
      EXPECT_TRUE(got >= 0 && got <= 1) << "kind " << r.kind << " (" << r.p1 << ", " << r.p2 << ", " << r.p3
                                        << "): " << got;
    }
    if (std::isinf(r.want)) {
      EXPECT_EQ(got, r.want) << "kind " << r.kind << " (" << r.p1 << ", " << r.p2 << ")";
      continue;
    }
    EXPECT_LE(std::fabs(got - r.want), std::max(acc.rel * std::fabs(r.want), acc.abs * scale))
        << "kind " << r.kind << " (" << r.p1 << ", " << r.p2 << ", " << r.p3 << "): " << got << " want " << r.want;
  }
}

void ExpectStatisError(const std::function<void()>& f, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "no exception, expected " << message;
  } catch (const EQELStatisError& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

// Published values: the routines converge to a relative change of 1e-8.
TEST(NormalDistribution, IntegralAndQuantileAgainstPublishedValues) {
  struct Row {
    double z, p;
  };
  const Row rows[] = {{-3.090232306167813, 0.001}, {-1.0, 0.15865525393145707}, {0.0, 0.5},
                      {1.6448536269514722, 0.95},  {1.959963984540054, 0.975},  {2.3263478740408408, 0.99},
                      {3.0, 0.9986501019683699}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.p);
    EXPECT_NEAR(nDistriIntegral(r.z), r.p, 2e-9);
    // |P - p| / p < 1e-8 stops the bisection
    EXPECT_NEAR(nDistriQuantile(r.p), r.z, 3e-8 * r.p / nDistriDensity(r.z) + 1e-9);
    EXPECT_NEAR(nDistriIntegral(-r.z), 1 - r.p, 2e-9);
  }
  EXPECT_EQ(nDistriIntegral(0), 0.5);
  EXPECT_DOUBLE_EQ(nDistriDensity(0), 0.3989422804014327);
  EXPECT_DOUBLE_EQ(nDistriDensity(1.5), 0.3989422804014327 * std::exp(-1.125));
  EXPECT_NEAR(ConfidenceInterval(0.05, 2, 16), 1.959963984540054 * 2 / 4, 1e-6);
}

TEST(NormalDistribution, QuantileOutsideTheOpenIntervalIsZero) {
  for (double p : {0.0, 1.0, -0.5, 1.5, kNaN, std::numeric_limits<double>::infinity()})
    EXPECT_EQ(nDistriQuantile(p), 0);
}

// The lower tail of the integral keeps its digits down to the subnormals, so the bisection
// meets its tolerance in both tails; the upper half is the lower one mirrored.
TEST(NormalDistribution, QuantileInTheFarTails) {
  double previous = -40;
  for (int e = 320; e >= 1; --e) {
    const double p = std::pow(10.0, -e);
    const double z = nDistriQuantile(p);
    EXPECT_TRUE(z > previous && z < 0) << e << " " << z;
    // |P - p| / p < 1e-8 stops the bisection
    if (e <= 300) {
      EXPECT_LE(std::fabs(nDistriIntegral(z) / p - 1), 1e-8) << e;
    }
    if (e <= 15) {
      EXPECT_EQ(nDistriQuantile(1 - p), -nDistriQuantile(1 - (1 - p))) << e;
    }
    previous = z;
  }
  for (double p : {0.5 + 0x1p-53, 0.75, 0.9, 1 - 0x1p-53}) EXPECT_EQ(nDistriQuantile(p), -nDistriQuantile(1 - p)) << p;
  // Subnormal p: the 200 halvings end next to the root.
  EXPECT_NEAR(nDistriQuantile(5e-324), -38.4674, 1e-3);
}

TEST(SpecialFunctions, PublishedValues) {
  EXPECT_NEAR(Erf(1), 0.8427007929497149, 1e-9);
  EXPECT_NEAR(Erf(-1), -0.8427007929497149, 1e-9);
  EXPECT_NEAR(Erf(0.5), 0.5204998778130465, 1e-9);
  EXPECT_EQ(Erf(0), 0);
  // The Chebyshev fit of erfc is good to 1.2e-7.
  EXPECT_NEAR(ErfApprox(0), 0, 1e-7);
  for (double x : {0.1, 0.5, 1.0, 2.0, 3.5}) {
    EXPECT_NEAR(ErfApprox(x), std::erf(x), 1.2e-7) << x;
    EXPECT_NEAR(ErfApprox(-x), -ErfApprox(x), 1e-15) << x;
  }
  EXPECT_NEAR(LnGamma(1), 0, 1e-9);
  EXPECT_NEAR(LnGamma(5), std::log(24.0), 1e-9);
  EXPECT_NEAR(LnGamma(0.5), 0.5723649429247001, 1e-9);
  EXPECT_NEAR(LnGamma(100), 359.1342053695754, 1e-8);
  EXPECT_EQ(LnGamma(0), 0);
  EXPECT_EQ(LnGamma(-2.5), 0);
  EXPECT_NEAR(LnBeta(2, 3), std::log(1.0 / 12), 1e-9);
  EXPECT_EQ(LnBeta(-1, 3), 0);
  EXPECT_NEAR(IncompleteGamma(1, 1), 1 - std::exp(-1.0), 1e-9);
  EXPECT_NEAR(IncompleteGamma(3, 5), 0.184736755476228, 1e-9);   // series side
  EXPECT_NEAR(IncompleteGamma(8, 2), 0.9969808363488774, 1e-9);  // continued fraction side
  for (double x : {0.0, -1.0, kNaN}) EXPECT_EQ(IncompleteGamma(x, 2), 0);
  EXPECT_EQ(IncompleteGamma(1, 0), 0);
  EXPECT_NEAR(IncompleteBeta(0.5, 2, 3), 0.6875, 1e-9);
  EXPECT_NEAR(IncompleteBeta(0.2, 3, 7), 0.261802496, 1e-9);
  EXPECT_NEAR(IncompleteBeta(0.9, 3, 7), 0.999997002, 1e-9);
  EXPECT_EQ(IncompleteBeta(0, 2.5, 4), 0);
  EXPECT_EQ(IncompleteBeta(1, 2.5, 4), 1);
  EXPECT_EQ(IncompleteBeta(-0.1, 2.5, 4), 0);
  EXPECT_EQ(IncompleteBeta(1.1, 2.5, 4), 1);
}

TEST(SpecialFunctions, BinomialCoefficients) {
  struct Row {
    int32_t n, k, c;
  };
  const Row rows[] = {{5, 2, 10},
                      {2, 5, 0},
                      {-1, 0, 0},
                      {4, -1, 0},
                      {0, 0, 1},
                      {30, 15, 155117520},
                      {40, 20, -1},
                      {34, 17, -1},
                      {1000, 1, 1000},
                      {2147483647, 0, 1},
                      // exact where the logarithms of the gamma function are off by more than 1/2
                      {55302, 2, 1529127951},
                      {100000000, 1, 100000000},
                      {2147483647, 1, 2147483647},
                      {2147483647, 2147483646, 2147483647},
                      {65536, 2, 2147450880},
                      {65537, 2, -1}};
  for (const Row& r : rows) EXPECT_EQ(BinomCoeff(r.n, r.k), r.c) << r.n << " over " << r.k;
  EXPECT_NEAR(LnBinomCoeff(5, 2), std::log(10.0), 1e-9);
  EXPECT_NEAR(LnBinomCoeff(40, 20), std::log(137846528820.0), 1e-8);
  EXPECT_EQ(LnBinomCoeff(2, 5), -1.0);
  EXPECT_EQ(LnBinomCoeff(-3, 1), -1.0);
}

TEST(SpecialFunctions, SmallClosedForms) {
  EXPECT_DOUBLE_EQ(WeibullDensity(1, 2, 1), 2 * std::exp(-1.0));
  EXPECT_DOUBLE_EQ(WeibullDensity(2, 1, 0.5), 2 * std::exp(-4.0));  // shape 1: exponential
  EXPECT_EQ(WeibullDensity(0, 2, 1), 0);
  EXPECT_EQ(WeibullDensity(-1, 2, 1), 0);
  EXPECT_EQ(WeibullDensity(1, 2, 0), 0);
  EXPECT_EQ(CalcFishQ(1, 1, 0, 0), 0);
  EXPECT_DOUBLE_EQ(CalcFishQ(2, 0, 0, 0), 4e6);
  EXPECT_DOUBLE_EQ(CalcFishQ(3, 1, 1, 1), 2);
  EXPECT_DOUBLE_EQ(FisherTransform(0.5), 0.5 * std::log(3.0));
  EXPECT_NEAR(FisherTransformInv(FisherTransform(0.5)), 0.5, 1e-15);
  EXPECT_EQ(FisherTransformInv(0), 0);
  // e^(2z) overflows beyond z = 354; the quotient's limit is 1.
  EXPECT_EQ(FisherTransformInv(400), 1);
  EXPECT_EQ(FisherTransformInv(-400), -1);
  for (double r : {1.0, -1.0, 1.5, kNaN})
    ExpectStatisError([r] { FisherTransform(r); }, "FisherTransform: argument out of range");
}

TEST(SpecialFunctions, HypergeometricDensity) {
  // C(5, 2) C(5, 2) / C(10, 4)
  EXPECT_NEAR(HyperGeoDistriDensity(0.5, 10, 4, 2), 100.0 / 210, 1e-9);
  // 2.5 successes round to 2 (halves to even): C(2, 2) C(8, 1) / C(10, 3)
  EXPECT_NEAR(HyperGeoDistriDensity(0.25, 10, 3, 2), 8.0 / 120, 1e-9);
  EXPECT_EQ(HyperGeoDistriDensity(0.5, 10, 5, 6), 0);  // k > nsample
  EXPECT_EQ(HyperGeoDistriDensity(0.2, 10, 9, 0), 0);  // k < nsample - M
  EXPECT_NEAR(HyperGeoDistriDensity(0.2, 10, 9, 1), 0.2, 1e-9);
  EXPECT_EQ(HyperGeoDistriDensity(0.5, 10, 4, -1), 0);
  const std::string p = "HyperGeoDistriDensity: probability p must be between 0.0 and 1.0";
  const std::string npop = "HyperGeoDistriDensity: npop must be greater than 0";
  const std::string big = "HyperGeoDistriDensity: nsample must not be greater than npop";
  const std::string small = "HyperGeoDistriDensity: nsample must not be less than 1";
  ExpectStatisError([] { HyperGeoDistriDensity(1.5, 0, 11, 1); }, p);
  ExpectStatisError([] { HyperGeoDistriDensity(kNaN, 10, 5, 1); }, p);
  ExpectStatisError([] { HyperGeoDistriDensity(0.5, 0, 11, 1); }, npop);
  ExpectStatisError([] { HyperGeoDistriDensity(0.5, 10, 11, 1); }, big);
  ExpectStatisError([] { HyperGeoDistriDensity(0.5, 10, 0, 1); }, small);
}

TEST(Lilliefors, PValue) {
  EXPECT_EQ(LillieforsPValue(5, 0.3), -1);
  EXPECT_EQ(LillieforsPValue(-3, 0.3), -1);
  EXPECT_EQ(LillieforsPValue(10, 0.001), 1);  // the exponent is cut at 0
  // Dallal-Wilkinson, coefficient 0.97498 of 1/sqrt(n)
  const double m = 20 + 2.78019;
  EXPECT_DOUBLE_EQ(LillieforsPValue(20, 0.25), std::exp(-7.01256 * 0.0625 * m + 2.99587 * 0.25 * std::sqrt(m) -
                                                        0.122119 + 0.97498 / std::sqrt(20.0) + 1.67997 / 20));
  // Above 100 the statistic is rescaled to n = 100.
  EXPECT_DOUBLE_EQ(LillieforsPValue(400, 0.05), LillieforsPValue(100, 0.05 * std::pow(4.0, 0.49)));
}

TEST(Lilliefors, QuantileNearTheCriticalValuesOfTheLiterature) {
  // Lilliefors (1967); the fit follows later simulations, which differ from his table by a few
  // thousandths (more in the 1 % column).
  struct Row {
    int32_t n;
    double alpha, d;
  };
  const Row rows[] = {{10, 0.05, 0.258}, {20, 0.05, 0.190}, {30, 0.05, 0.161}, {10, 0.20, 0.215}, {20, 0.10, 0.176}};
  for (const Row& r : rows) EXPECT_NEAR(LillieforsQuantile(r.n, r.alpha), r.d, 0.006) << r.n << " " << r.alpha;
  EXPECT_EQ(LillieforsQuantile(0, 0.05), -1);
}

TEST(KolmogorovSmirnov, CriticalValueTableAndAsymptote) {
  EXPECT_EQ(KolmogSmir1SampleTestStat(10, Dot05), 0.41);
  EXPECT_DOUBLE_EQ(KolmogSmir1SampleTestStat(100, Dot05), 0.1358);
  EXPECT_EQ(KolmogSmir1SampleTestStat(1, Dot01), 0.995);
  EXPECT_EQ(KolmogSmir1SampleTestStat(20, Dot20), 0.231);
  EXPECT_DOUBLE_EQ(KolmogSmir1SampleTestStat(21, Dot15), 1.138 / std::sqrt(21.0));
  for (int32_t n : {0, -5}) {
    EXPECT_EQ(KolmogSmir1SampleTestStat(n, Dot05), -1);
    EXPECT_EQ(KSPValue(n, 0.3), -1);
    EXPECT_EQ(KSQuantile(n, Dot05), -1);
  }
}

// Against Steck's determinant (tools/gen_ks_refs.py), which reproduces the published
// K(10, 0.274) = 0.6284796154565043.
TEST(KolmogorovSmirnov, ExactPValueAgainstSteck) {
  struct Row {
    int32_t n;
    double d, p;
  };
  const Row rows[] = {
#include "tests/math/Qel_statis/ks_refs.inc"
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "n " << r.n << " d " << r.d);
    EXPECT_NEAR(KSPValue(r.n, r.d), r.p, 1e-13 + 1e-12 * r.p);
  }
  EXPECT_NEAR(1 - KSPValue(10, 0.274), 0.6284796154565043, 1e-14);
}

// Beyond Steck's reach, against the matrix power in long double (tools/gen_ks_refs.py): the
// rounding of the doubles' power grows with m, to 1.4e-14 at n = 1000. The rows of m = 128 on
// (n = 10^4) run on the worker pool and belong to the threaded tests.
TEST(KolmogorovSmirnov, ExactBranchAtLargerSamples) {
  struct Row {
    int32_t n;
    double d, p;
  };
  const Row rows[] = {
#include "tests/math/Qel_statis/ks_large_refs.inc"
  };
  for (const Row& r : rows) {
    if (2 * static_cast<int>(r.n * r.d) + 1 < 128) {
      EXPECT_NEAR(KSPValue(r.n, r.d), r.p, 1.4e-14) << "n " << r.n << " d " << r.d;
    }
  }
}

// The asymptotic formula against the exact p-values: within 6.9e-7 absolute, its largest just
// past the border n d^2 = 3.76, and 0.27 % relative while p >= 1e-4; further out only the
// absolute bound holds (12 % at n = 100, d = 0.3; 85 times at n = 20, d = 0.8).
TEST(KolmogorovSmirnov, AsymptoticBranchAgainstTheExactTail) {
  struct Row {
    int32_t n;
    double d, p;
  };
  const Row rows[] = {
#include "tests/math/Qel_statis/ks_asymptotic_refs.inc"
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "n " << r.n << " d " << r.d);
    const double got = KSPValue(r.n, r.d);
    EXPECT_NEAR(got, r.p, 6.9e-7);
    if (r.p >= 1e-4) {
      EXPECT_NEAR(got, r.p, 2.7e-3 * r.p);
    }
  }
}

// The exact branch as recorded from its first, straightforward form (tools/gen_statis_record.cpp
// ks): the products' sums are fixed, so the p-values hold to the bit, at every CPU level. The
// rows up to n = 1024 (m <= 125) run on the caller's thread; the threaded tests take the others.
TEST(KolmogorovSmirnov, ExactBranchAsRecorded) {
  struct Row {
    int32_t n;
    double d, p;
  };
  const Row rows[] = {
#include "tests/math/Qel_statis/ks_exact_record.inc"
  };
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    for (const Row& r : rows) {
      if (r.n <= 1024) {
        EXPECT_EQ(KSPValue(r.n, r.d), r.p) << "n " << r.n << " d " << r.d;
      }
    }
  });
}

TEST(KolmogorovSmirnov, AsymptoticBranchAndTrivialStatistics) {
  const auto asymptotic = [](int32_t n, double d) {
    const double s = d * d * n;
    return 2 * std::exp(-(2.000071 + 0.331 / std::sqrt(static_cast<double>(n)) + 1.409 / n) * s);
  };
  EXPECT_EQ(KSPValue(10, 0.9), asymptotic(10, 0.9));                        // s = 8.1 > 7.24
  EXPECT_EQ(KSPValue(400, 0.1), asymptotic(400, 0.1));                      // s = 4 > 3.76 with n > 99
  EXPECT_GT(std::fabs(KSPValue(99, 0.2) / asymptotic(99, 0.2) - 1), 1e-6);  // s = 3.96, n <= 99: exact
  EXPECT_EQ(KSPValue(5, 0), 1);
  EXPECT_EQ(KSPValue(10, -1), 1);  // no statistic is negative
  // P(D1 >= d) = 2 (1 - d) for d >= 1/2
  EXPECT_NEAR(KSPValue(1, 0.6), 0.8, 1e-15);
}

// Miller (1956): exact two-sided critical values.
TEST(KolmogorovSmirnov, QuantileMeetsTheLevel) {
  struct Row {
    int32_t n;
    TSignifLevel level;
    double d;
  };
  const Row rows[] = {{5, Dot05, 0.56328}, {10, Dot05, 0.40925}, {20, Dot05, 0.29408},
                      {5, Dot01, 0.66853}, {10, Dot01, 0.48893}, {40, Dot10, 0.18913}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "n " << r.n << " level " << NUMERICSIGNIFLEVEL[r.level]);
    const double d = KSQuantile(r.n, r.level);
    EXPECT_NEAR(KSPValue(r.n, d), NUMERICSIGNIFLEVEL[r.level], 1e-4);
    EXPECT_NEAR(d, r.d, 1e-3);
  }
  // The correction ends with the level met for every sample size and level.
  for (int32_t n = 1; n <= 60; ++n)
    for (TSignifLevel level : {Dot20, Dot15, Dot10, Dot05, Dot01})
      EXPECT_NEAR(KSPValue(n, KSQuantile(n, level)), NUMERICSIGNIFLEVEL[level], 1e-4) << n << " " << +level;
}

TEST(ContingencyTables, Prob2x2AndItsRefusals) {
  double p = -1;
  EXPECT_EQ(Prob2x2Contingency({{3, 1}, {1, 3}}, p), 0);
  EXPECT_NEAR(p, 16.0 / 70, 1e-13);
  struct Row {
    TInt2DArray tab;
    int32_t code;
  };
  const Row rows[] = {
      {{{1, 2}, {3, 4}, {5, 6}}, -1},
      {{{1, 2, 3}, {3, 4, 5}}, -1},
      {{{1, 2}}, -1},
      {{{1, 2}, {3}}, -1},  // ragged
      {{}, -1},
      {{{500, 1}, {500, 0}}, -2},  // 1001 observations
      {{{-1, 1}, {1, 1}}, -3},
      {{{-1, 1}, {1000, 1}}, -3},  // the negative cell wins
      // 4 x 2^30 wraps to 0 in 32 bits
      {{{1073741824, 1073741824}, {1073741824, 1073741824}}, -2},
      {{{2147483647, 2147483647}, {2147483647, 2147483647}}, -2},
  };
  for (const Row& r : rows) {
    p = -1;
    EXPECT_EQ(Prob2x2Contingency(r.tab, p), r.code);
    EXPECT_EQ(p, 0);
  }
}

TEST(ContingencyTables, FisherExactTestAgainstPublishedExamples) {
  struct Row {
    TInt2DArray tab;  // [column][row]: (a, b; c, d) = {{a, c}, {b, d}}
    double lower, upper, two;
  };
  const Row rows[] = {
      // the lady tasting tea: P_obs = 16/70; the tables 1 and 3 are equally probable
      {{{3, 1}, {1, 3}}, 69.0 / 70, 17.0 / 70, 34.0 / 70},
      // (1, 9; 11, 3): two-sided 0.002759
      {{{1, 11}, {9, 3}}, 0.0013797280926100416, 0.9999663480953022, 0.002759456185220083},
      // (7, 5; 0, 2): R1 is enumerated, so the index runs against cell a
      {{{7, 0}, {5, 2}}, 1, 21.0 / 91, 42.0 / 91},
      // (7, 0; 5, 2): C1 is enumerated
      {{{7, 5}, {0, 2}}, 1, 21.0 / 91, 42.0 / 91},
      // (1, 8; 2, 9): C0 is enumerated; the observed table is the most probable one
      {{{1, 2}, {8, 9}}, 0.5789473684210527, 0.8552631578947368, 1},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(i);
    double lo = -1, up = -1, two = -1, pObs = 0;
    ASSERT_EQ(FisherExactTest(r.tab, lo, up, two), 0);
    ASSERT_EQ(Prob2x2Contingency(r.tab, pObs), 0);
    EXPECT_NEAR(lo, r.lower, 1e-12);
    EXPECT_NEAR(up, r.upper, 1e-12);
    EXPECT_NEAR(two, r.two, 1e-12);
    EXPECT_NEAR(lo + up, 1 + pObs, 1e-12);
    EXPECT_GE(two, pObs);
  }
  double lo = -1, up = -1, two = -1;
  EXPECT_EQ(FisherExactTest({{600, 1}, {400, 0}}, lo, up, two), -2);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(up, 0);
  EXPECT_EQ(two, 0);
  EXPECT_EQ(FisherExactTest({{1, 1}, {-1, 1}}, lo, up, two), -3);
  EXPECT_EQ(FisherExactTest({{1, 1}}, lo, up, two), -1);
}

// Tables with margins: the last column holds the row totals, the last row the column totals.
TEST(ContingencyTables, AdjustedRandIndex) {
  // rows = classes (0, 0, 1, 2), columns = clusters (0, 0, 1, 1): 4/7
  EXPECT_NEAR(AdjustedRandIx({{2, 0, 0, 2}, {0, 1, 1, 2}, {2, 1, 1, 4}}), 4.0 / 7, 1e-15);
  // (0, 0, 1, 1) against (0, 1, 0, 1): -1/2
  EXPECT_NEAR(AdjustedRandIx({{1, 1, 2}, {1, 1, 2}, {2, 2, 4}}), -0.5, 1e-15);
  // Pair counts near 2^60: their product passes 64 bits.
  EXPECT_NEAR(
      AdjustedRandIx({{1000000000, 0, 1000000000}, {0, 1000000000, 1000000000}, {1000000000, 1000000000, 2000000000}}),
      1, 1e-12);
  EXPECT_NEAR(AdjustedRandIx({{900000000, 100000000, 1000000000},
                              {100000000, 900000000, 1000000000},
                              {1000000000, 1000000000, 2000000000}}),
              0.63999999982, 1e-12);
  // Identical trivial partitions (M = E) and at most one observation agree completely.
  EXPECT_EQ(AdjustedRandIx({{5, 5}, {5, 5}}), 1);
  EXPECT_EQ(AdjustedRandIx({{1, 0, 1}, {0, 1, 1}, {1, 1, 2}}), 1);
  EXPECT_EQ(AdjustedRandIx({{1, 1}, {1, 1}}), 1);
  EXPECT_EQ(AdjustedRandIx({{0, 0}, {0, 0}}), 1);
  for (const TInt2DArray& empty : {TInt2DArray{}, TInt2DArray{{7}}, TInt2DArray{{1}, {1}}, TInt2DArray{{}, {}}})
    ExpectStatisError([&] { AdjustedRandIx(empty); }, "AdjustedRandIx: empty table");
}

TEST(ContingencyTables, GoodmanKruskalLambda) {
  //        c1  c2  c3 | 50
  //        10  20  20 | 50
  //        40  30  30 | 100
  const TInt2DArray tab = {{30, 10, 40}, {10, 20, 30}, {10, 20, 30}, {50, 50, 100}};
  double row = -1, col = -1;
  EXPECT_EQ(Lambda(tab, row, col), 0);
  EXPECT_DOUBLE_EQ(row, 20.0 / 50);
  EXPECT_DOUBLE_EQ(col, 10.0 / 60);
  // all observations in one row: nothing to predict there
  EXPECT_EQ(Lambda({{5, 5}, {3, 3}, {8, 8}}, row, col), 0);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(col, 0);
  struct Row {
    TInt2DArray tab;
    int32_t code;
  };
  const Row refused[] = {
      {{{30, 10, 41}, {10, 20, 30}, {10, 20, 30}, {50, 50, 101}}, -1},  // a column total
      {{{30, 10, 40}, {10, 20, 30}, {10, 20, 30}, {51, 50, 100}}, -1},  // a row total
      {{{30, 10}, {10, 20, 30}, {10, 20, 30}, {50, 50, 100}}, -1},      // ragged: a missing cell is 0
      {{}, -2},
      {{{4, 4}}, -2},
      {{{4}, {4}}, -2},
  };
  for (const Row& r : refused) {
    row = col = -1;
    EXPECT_EQ(Lambda(r.tab, row, col), r.code);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
  }
}

}  // namespace
}  // namespace qel
