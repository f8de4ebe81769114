// Gamma, beta and error functions, binomial coefficients and the small closed forms.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "qel/math/Qel_statis/distributions.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

constexpr std::array<double, 6> kStatisLanczos = {76.18009173,  -86.50532033,  24.01409822,
                                                  -1.231739516, 0.00120858003, -0.00000536382};

constexpr double kStatisSeriesTolerance = 1e-8;

// The continued fraction of the incomplete beta function.
double StatisBetaFraction(double x, double a, double b) {
  double am = 1;
  double bm = 1;
  double az = 1;
  double bz = 1 - (a + b) * x / (a + 1);
  for (int m = 1; m <= 100; ++m) {
    const double u = a + 2 * m;
    double d = m * (b - m) * x / ((u - 1) * u);
    const double ap = az + d * am;
    const double bp = bz + d * bm;
    d = -(a + m) * (a + b + m) * x / (u * (u + 1));
    const double app = ap + d * az;
    const double bpp = bp + d * bz;
    const double aold = az;
    am = ap / bpp;
    bm = bp / bpp;
    az = app / bpp;
    bz = 1;
    if (std::fabs(az - aold) < kStatisSeriesTolerance * std::fabs(az)) break;
  }
  return az;
}

double StatisLnGammaOf(int64_t n) { return LnGamma(static_cast<double>(n)); }

}  // namespace

double LnGamma(double x) {
  if (!(x > 0)) return 0;
  double ser = 1;
  for (size_t j = 0; j < kStatisLanczos.size(); ++j) ser += kStatisLanczos[j] / (x + static_cast<double>(j));
  return (x - 0.5) * std::log(x + 4.5) - (x + 4.5) + std::log(2.5066282746310007 * ser);
}

double LnBeta(double a, double b) {
  if (a < 0 || b < 0) return 0;
  return LnGamma(a) + LnGamma(b) - LnGamma(a + b);
}

double IncompleteGamma(double x, double a) {
  if (!(x > 0) || !(a > 0)) return 0;
  const double f = std::exp(-x + a * std::log(x) - LnGamma(a));
  if (x < a + 1) {
    double ap = a;
    double term = 1 / a;
    double sum = term;
    for (int it = 0; it < 99; ++it) {
      ap += 1;
      term = term * x / ap;
      sum += term;
      if (std::fabs(term) < kStatisSeriesTolerance * std::fabs(sum)) break;
    }
    return f * sum;
  }
  double a0 = 1;
  double a1 = x;
  double b0 = 0;
  double b1 = 1;
  double fac = 1;
  double gold = 0;
  double g = 0;
  for (int r = 1; r <= 99; ++r) {
    a0 = (a1 + a0 * (r - a)) * fac;
    b0 = (b1 + b0 * (r - a)) * fac;
    a1 = x * a0 + r * fac * a1;
    b1 = x * b0 + r * fac * b1;
    if (a1 != 0) {
      fac = 1 / a1;
      g = b1 * fac;
      if (std::fabs((g - gold) / g) < kStatisSeriesTolerance) break;
      gold = g;
    }
  }
  return 1 - f * g;
}

double Erf(double x) {
  const double p = IncompleteGamma(x * x, 0.5);
  return x < 0 ? -p : p;
}

double ErfApprox(double x) {
  const double z = std::fabs(x);
  const double t = 1 / (1 + 0.5 * z);
  const double c =
      t *
      std::exp(-z * z - 1.26551223 +
               t * (1.00002368 +
                    t * (0.37409196 +
                         t * (0.09678418 +
                              t * (-0.18628806 +
                                   t * (0.27886807 +
                                        t * (-1.13520398 + t * (1.48851587 + t * (-0.82215223 + t * 0.17087277)))))))));
  const double erfc = x >= 0 ? c : 2 - c;
  return 1 - erfc;
}

double IncompleteBeta(double x, double a, double b) {
  if (x < 0) return 0;
  if (x > 1) return 1;
  const double bt = (x == 0 || x == 1)
                        ? 0
                        : std::exp(LnGamma(a + b) - LnGamma(a) - LnGamma(b) + a * std::log(x) + b * std::log(1 - x));
  if (x < (a + 1) / (a + b + 2)) return bt * StatisBetaFraction(x, a, b) / a;
  return 1 - bt * StatisBetaFraction(1 - x, b, a) / b;
}

int32_t BinomCoeff(int32_t n, int32_t k) {
  if (n < 0 || k < 0 || k > n) return 0;
  // Exact: exp of ln Gamma differences is off by more than a half from C(55302, 2) and
  // C(10^8, 1) on. C(n - m + i, i) grows with i, so the first value past the range decides.
  const int64_t m = std::min(k, n - k);
  uint64_t r = 1;
  for (int64_t i = 1; i <= m; ++i) {
    r = r * static_cast<uint64_t>(n - m + i) / static_cast<uint64_t>(i);
    if (r > 2147483647) return -1;
  }
  return static_cast<int32_t>(r);
}

double LnBinomCoeff(int32_t n, int32_t k) {
  if (n < 0 || k < 0 || k > n) return -1.0;
  return StatisLnGammaOf(int64_t{n} + 1) - StatisLnGammaOf(int64_t{k} + 1) - StatisLnGammaOf(int64_t{n} - k + 1);
}

double WeibullDensity(double x, double beta, double eta) {
  if (!(x > 0) || !(eta > 0)) return 0;
  return beta * std::exp((beta - 1) * std::log(x)) / std::exp(beta * std::log(eta)) *
         std::exp(-std::exp(beta * std::log(x / eta)));
}

double CalcFishQ(double m1, double m2, double s1, double s2) {
  const double d = m1 - m2;
  const double s = s1 * s1 + s2 * s2;
  return d * d / (s > 1e-6 ? s : 1e-6);
}

double FisherTransform(double r) {
  if (!(r > -1 && r < 1)) throw EQELStatisError("FisherTransform: argument out of range");
  return 0.5 * std::log((1 + r) / (1 - r));
}

double FisherTransformInv(double z) {
  const double e = std::exp(2 * z);
  // beyond z = 354 the quotient would be inf/inf
  if (std::isinf(e)) return 1;
  return (e - 1) / (e + 1);
}

double HyperGeoDistriDensity(double p, int32_t npop, int32_t nsample, int32_t k) {
  if (!(p >= 0 && p <= 1)) throw EQELStatisError("HyperGeoDistriDensity: probability p must be between 0.0 and 1.0");
  if (npop < 1) throw EQELStatisError("HyperGeoDistriDensity: npop must be greater than 0");
  if (nsample > npop) throw EQELStatisError("HyperGeoDistriDensity: nsample must not be greater than npop");
  if (nsample < 1) throw EQELStatisError("HyperGeoDistriDensity: nsample must not be less than 1");
  const int64_t K = Round(p * npop);
  const int64_t M = npop - K;
  if (k < 0 || k > K || k > nsample || k < nsample - M) return 0;
  return std::exp(StatisLnGammaOf(K + 1) - StatisLnGammaOf(int64_t{k} + 1) - StatisLnGammaOf(K - k + 1) +
                  StatisLnGammaOf(M + 1) - StatisLnGammaOf(int64_t{nsample} - k + 1) -
                  StatisLnGammaOf(M - nsample + k + 1) - StatisLnGammaOf(int64_t{npop} + 1) +
                  StatisLnGammaOf(int64_t{nsample} + 1) + StatisLnGammaOf(int64_t{npop} - nsample + 1));
}

}  // namespace qel
