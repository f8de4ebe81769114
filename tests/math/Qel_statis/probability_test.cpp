// The library's private distribution functions (shared by the statistics and modelling units).
#include "qel/math/internal/probability.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace qel::numorix_internal {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.14159265358979323846;

enum RefKind {
  kNormal,
  kNormalQuantile,
  kStudentT,
  kStudentTDensity,
  kStudentTQuantile,
  kChiSquare,
  kChiSquareDensity,
  kF,
  kFDensity,
  kBeta,
  kGamma
};

struct RefRow {
  RefKind kind;
  double p1, p2, p3;
  double r1, r2;
};

// 60-digit references from mpmath (tools/gen_probability_refs.py).
const RefRow kRefs[] = {
#include "tests/math/Qel_statis/probability_refs.inc"
};

double RelErr(double got, double want) { return want == 0 ? std::fabs(got) : std::fabs(got / want - 1); }

// Both tails to 1e-12 relative, however small (the references stop at 1e-300). The normal
// tails at |x| = 37.5 lose x^2 ulps to the rounding of x / sqrt(2) inside erfc.
TEST(Probability, AgainstMultiPrecisionReferences) {
  int checked = 0;
  for (const RefRow& r : kRefs) {
    SCOPED_TRACE(testing::Message() << r.kind << " (" << r.p1 << ", " << r.p2 << ", " << r.p3 << ")");
    TTails got{0, 0};
    double value = 0;
    bool tails = true;
    switch (r.kind) {
      case kNormal: got = NormalTails(r.p1); break;
      case kStudentT: got = StudentTTails(r.p1, r.p2); break;
      case kChiSquare: got = ChiSquareTails(r.p1, r.p2); break;
      case kF: got = FTails(r.p1, r.p2, r.p3); break;
      case kBeta: got = BetaTails(r.p1, r.p2, r.p3, 1 - r.p3); break;
      case kGamma: got = GammaTails(r.p1, r.p2); break;
      case kNormalQuantile:
        value = NormalQuantile(r.p1);
        tails = false;
        break;
      case kStudentTQuantile:
        value = StudentTQuantile(r.p1, r.p2);
        tails = false;
        break;
      case kStudentTDensity:
        value = StudentTDensity(r.p1, r.p2);
        tails = false;
        break;
      case kChiSquareDensity:
        value = ChiSquareDensity(r.p1, r.p2);
        tails = false;
        break;
      case kFDensity:
        value = FDensity(r.p1, r.p2, r.p3);
        tails = false;
        break;
    }
    const double tol = r.kind == kNormal ? 1e-12 * std::max(1.0, r.p1 * r.p1 / 100) : 1e-12;
    if (tails) {
      EXPECT_LE(RelErr(got.Lower, r.r1), tol) << got.Lower << " want " << r.r1;
      EXPECT_LE(RelErr(got.Upper, r.r2), tol) << got.Upper << " want " << r.r2;
    } else {
      EXPECT_LE(RelErr(value, r.r1), tol) << value << " want " << r.r1;
    }
    ++checked;
  }
  EXPECT_GT(checked, 400);
}

TEST(Probability, SymmetryAndRoundTrips) {
  for (double df : {1.0, 3.0, 7.5, 40.0, 1e4, 1e8}) {
    for (double t : {0.3, 2.0, 6.0}) {
      const TTails up = StudentTTails(t, df);
      const TTails down = StudentTTails(-t, df);
      EXPECT_EQ(up.Lower, down.Upper);
      EXPECT_EQ(up.Upper, down.Lower);
      EXPECT_NEAR(up.Lower + up.Upper, 1, 1e-15);
      EXPECT_EQ(StudentTDensity(-t, df), StudentTDensity(t, df));
    }
    for (double p : {1e-200, 1e-8, 0.01, 0.3, 0.9, 1 - 1e-9}) {
      // t to a few ulps; the tail then moves by |t| f / tail times as much
      const double t = StudentTQuantile(p, df);
      const double tail = std::min(p, 1 - p);
      const double tol = 1e-13 + 8e-16 * std::fabs(t) * StudentTDensity(t, df) / tail;
      EXPECT_LE(RelErr(StudentTTails(t, df).Lower, p), tol) << df << " " << p;
    }
    for (double p : {0.0078125, 0.125, 0.25}) EXPECT_EQ(StudentTQuantile(1 - p, df), -StudentTQuantile(p, df));
  }
  for (double p : {1e-300, 1e-30, 0.01, 0.4}) EXPECT_LE(RelErr(NormalTails(NormalQuantile(p)).Lower, p), 1e-12) << p;
}

// Every level down to the smallest double: the density and then the tail leave the doubles
// before the quantile does (from about 1e-240 below 25 degrees of freedom), and Newton steps that
// divide by them gave 0 or NaN. The quantile falls strictly with the level and stays finite
// until the power law puts it beyond the largest double (df 1 below 1.77e-309, df 0.9 below about
// 1e-277); the accuracy table checks the values.
TEST(Probability, TQuantileDownToTheSmallestDouble) {
  for (double df : {0.9, 1.0, 1.5, 2.5, 3.0, 3.5, 4.0, 5.0, 7.0, 12.0, 24.0, 40.0, 1e4}) {
    double previous = 0;
    for (int e = 1; e <= 324; ++e) {
      const double q = e < 324 ? std::pow(10.0, -e) : std::numeric_limits<double>::denorm_min();
      const double t = StudentTQuantile(q, df);
      EXPECT_TRUE(t < previous || (t == -kInf && previous == -kInf)) << df << " " << q << ": " << t;
      if (df > 1) {
        EXPECT_TRUE(std::isfinite(t)) << df << " " << q;
      }
      previous = t;
    }
  }
  EXPECT_LT(StudentTQuantile(1.78e-309, 1), -1.78e308);
  EXPECT_EQ(StudentTQuantile(1.77e-309, 1), -kInf);
}

// Next to p = 1/2 the quantile is (p - 1/2) / f(0) up to a relative O(t^2): exact at 1/2 - 2^-54.
// Solving Q(t) = q there cancelled to 1e-2 (the tail differs from 1/2 in its last bit); 1/2 - q is
// exact and P(0 < T < t) keeps the digits (its prefactor at y = t^2 / df near 1e-32 to 1.3e-14).
TEST(Probability, TQuantileNextToOneHalf) {
  for (double df : {0.1, 1.5, 3.0, 24.0, 1e6}) {
    const double c = std::ldexp(1.0, -54);
    EXPECT_LE(RelErr(StudentTQuantile(0.5 - c, df), -c / StudentTDensity(0, df)), 1e-13) << df;
    EXPECT_LE(RelErr(StudentTQuantile(0.5 + 2 * c, df), 2 * c / StudentTDensity(0, df)), 1e-13) << df;
  }
}

// Points around the mean m of a distribution with standard deviation sd: 60 of them either side,
// the four doubles next to m either side (beyond 3e31 the only ones within reach), and those given.
std::vector<double> AroundTheMean(double m, double sd, std::vector<double> xs) {
  for (int k = -60; k <= 60; ++k) xs.push_back(m + k * sd);
  double down = m;
  double up = m;
  for (int i = 0; i < 4; ++i) {
    down = std::nextafter(down, 0);
    up = std::nextafter(up, kInf);
    xs.push_back(down);
    xs.push_back(up);
  }
  std::sort(xs.begin(), xs.end());
  return xs;
}

// Parameters from 1e3 to the largest double, where the series and fractions would need
// O(sqrt(parameter)) steps: around the mean, far from it and at the ends of the doubles, both
// tails stay in [0, 1], sum to 1, and the lower one does not fall as x grows (also across the
// switch to the expansion at 1e4 and where the smaller tail leaves the doubles).
TEST(Probability, LargeParametersKeepTheirTailsOrdered) {
  const double kMax = std::numeric_limits<double>::max();
  const auto check = [](const TTails& t, double& lower, const char* what, double p1, double p2, double x) {
    SCOPED_TRACE(testing::Message() << what << " (" << p1 << ", " << p2 << ") at " << x);
    EXPECT_TRUE(t.Lower >= 0 && t.Lower <= 1 && t.Upper >= 0 && t.Upper <= 1) << t.Lower << " " << t.Upper;
    EXPECT_NEAR(t.Lower + t.Upper, 1, 2e-16);
    EXPECT_GE(t.Lower, lower * (1 - 1e-13));
    lower = t.Lower;
  };
  for (double a : {1e3, 9999.0, 1e4, 1e4 + 1, 3e5, 1e12, 4e31, 1e100, 1e300, 9e307, kMax}) {
    double lower = 0;
    for (double x : AroundTheMean(a, std::sqrt(a), {a * 1e-300, a / 2, a * 0.9, a * 1.1, std::min(2 * a, kMax), kMax}))
      if (x <= kMax) check(GammaTails(a, x), lower, "gamma", a, 0, x);
  }
  for (double p : {2e4, 1e12, 1e100, 1e300, kMax}) {
    for (double ratio : {1.0, 1e-3, 7.0}) {
      const double q = std::min(p * ratio, kMax);
      const double x0 = 1 / (1 + q / p);
      const double sd = std::sqrt(x0 * (1 - x0)) / std::sqrt(p) / std::sqrt(1 + q / p);
      double lower = 0;
      for (double x : AroundTheMean(x0, sd, {x0 / 2, 1 - (1 - x0) / 2}))
        if (x > 0 && x < 1) check(BetaTails(p, q, x, 1 - x), lower, "beta", p, q, x);
    }
  }
}

TEST(Probability, LimitsAndDomain) {
  // Infinite degrees of freedom are the normal distribution.
  EXPECT_EQ(StudentTTails(1.5, kInf).Upper, NormalTails(1.5).Upper);
  EXPECT_EQ(StudentTQuantile(0.975, kInf), NormalQuantile(0.975));
  EXPECT_EQ(StudentTDensity(0.5, kInf), NormalDensity(0.5));
  // Closed forms: Cauchy for one degree of freedom, chi-square 2 is exponential.
  EXPECT_NEAR(StudentTQuantile(0.75, 1), 1, 1e-15);
  EXPECT_NEAR(StudentTTails(1, 1).Upper, 0.25, 1e-16);
  EXPECT_NEAR(StudentTQuantile(0.9, 2), 1.8856180831641267, 1e-15);
  EXPECT_NEAR(ChiSquareTails(3, 2).Upper, std::exp(-1.5), 1e-16);
  EXPECT_EQ(ChiSquareDensity(0, 2), 0.5);
  EXPECT_EQ(ChiSquareDensity(0, 1), kInf);
  EXPECT_EQ(ChiSquareDensity(0, 3), 0);
  EXPECT_EQ(FDensity(0, 2, 7), 1);
  EXPECT_EQ(FDensity(0, 1, 7), kInf);
  EXPECT_EQ(FDensity(0, 3, 7), 0);
  EXPECT_NEAR(FDensity(1, 2, 2), 0.25, 1e-16);  // 1 / (1 + f)^2
  // Ends of the ranges
  EXPECT_EQ(StudentTQuantile(0, 5), -kInf);
  EXPECT_EQ(StudentTQuantile(1, 5), kInf);
  EXPECT_EQ(StudentTQuantile(0.5, 5), 0);
  EXPECT_EQ(StudentTTails(kInf, 5).Upper, 0);
  EXPECT_EQ(StudentTTails(-kInf, 5).Lower, 0);
  EXPECT_EQ(ChiSquareTails(-1, 4).Lower, 0);
  EXPECT_EQ(ChiSquareTails(kInf, 4).Upper, 0);
  EXPECT_EQ(FTails(0, 3, 4).Lower, 0);
  EXPECT_EQ(FTails(kInf, 3, 4).Upper, 0);
  EXPECT_EQ(ChiSquareDensity(-1, 4), 0);
  EXPECT_EQ(FDensity(-1, 3, 4), 0);
  EXPECT_EQ(BetaTails(2, 3, 0, 1).Lower, 0);
  EXPECT_EQ(BetaTails(2, 3, 1, 0).Upper, 0);
  // Parameters near 0: the tail next to 1 stays a probability (ln Gamma's last bits must not
  // carry the series past 1).
  for (const auto& [a, x] : {std::pair{1.8510048647155713e-223, 4.779047521445124e-221}, {1e-9, 1e-7}, {3e-12, 0.5}}) {
    const TTails t = GammaTails(a, x);
    EXPECT_TRUE(t.Lower <= 1 && t.Upper >= 0) << a << " " << x << ": " << t.Lower << " " << t.Upper;
    EXPECT_NEAR(t.Lower + t.Upper, 1, 2e-16);
  }
  // Beyond |t| / sqrt(df) = 1e150 the tail is its power law.
  EXPECT_LE(RelErr(StudentTTails(-1e200, 1).Lower, 1 / (kPi * 1e200)), 1e-15);
  EXPECT_LE(RelErr(StudentTTails(1e160, 0.5).Upper, StudentTTails(1e140, 0.5).Upper * 1e-10), 1e-13);
  // A tail beyond the doubles: the quantile is infinite.
  EXPECT_EQ(StudentTQuantile(1e-300, 0.5), -kInf);
  // Parameters outside the domain
  for (double df : {0.0, -1.0, std::nan("")}) {
    EXPECT_TRUE(std::isnan(StudentTTails(1, df).Upper));
    EXPECT_TRUE(std::isnan(StudentTQuantile(0.3, df)));
    EXPECT_TRUE(std::isnan(StudentTDensity(1, df)));
    EXPECT_TRUE(std::isnan(ChiSquareTails(1, df).Lower));
    EXPECT_TRUE(std::isnan(ChiSquareDensity(1, df)));
    EXPECT_TRUE(std::isnan(FTails(1, df, 3).Lower));
    EXPECT_TRUE(std::isnan(FDensity(1, 3, df)));
    EXPECT_TRUE(std::isnan(GammaTails(df, 1).Lower));
    EXPECT_TRUE(std::isnan(BetaTails(df, 1, 0.5, 0.5).Lower));
  }
  EXPECT_TRUE(std::isnan(StudentTQuantile(std::nan(""), 3)));
  EXPECT_TRUE(std::isnan(NormalQuantile(std::nan(""))));
}

}  // namespace
}  // namespace qel::numorix_internal
