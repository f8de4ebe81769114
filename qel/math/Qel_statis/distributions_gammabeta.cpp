// Gamma, beta and error functions, binomial coefficients and the small closed forms.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "qel/math/Qel_statis/distributions.h"
#include "qel/math/internal/probability.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

constexpr std::array<double, 6> kStatisLanczos = {76.18009173,  -86.50532033,  24.01409822,
                                                  -1.231739516, 0.00120858003, -0.00000536382};

constexpr double kStatisSeriesTolerance = 1e-8;

// A sum of terms whose magnitudes add up beyond this has lost the series' 1e-8 to the rounding of
// its terms alone (2^-52 of each).
constexpr double kStatisRoundingBound = kStatisSeriesTolerance / 0x1p-52;

// ln Gamma(x) - ((x - 1/2) ln x - x + ln sqrt(2 pi)) for x >= 10, from Stirling's series.
double StatisStirlingRemainder(double x) {
  const double x2 = 1 / (x * x);
  return (1.0 / 12 -
          x2 * (1.0 / 360 -
                x2 * (1.0 / 1260 - x2 * (1.0 / 1680 - x2 * (1.0 / 1188 - x2 * (691.0 / 360360 - x2 / 156)))))) /
         x;
}

// A value within this of 1 on the side whose terms are summed directly has lost its complement to
// its own error (the prefactor's rounding, bounded at 1e-8, and ln Gamma's): it may even pass 1.
// Only parameters below about 1e-7 come that close.
constexpr double kStatisNearOne = 2 * kStatisSeriesTolerance;

// The continued fraction of the incomplete beta function; false when its 100 steps end before
// the relative change falls below the tolerance, or when the changes fall so slowly that those
// still to come add up beyond it: falling by r a step, they leave r / (1 - r) of the last one,
// nearly twice it for a large a beside a small b near x = 1, where r passes 0.6.
bool StatisBetaFraction(double x, double a, double b, double& cf) {
  double am = 1;
  double bm = 1;
  double az = 1;
  double bz = 1 - (a + b) * x / (a + 1);
  double change = 0;
  bool converged = false;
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
    const double previous = change;
    change = std::fabs(az - aold);
    if (change < kStatisSeriesTolerance * std::fabs(az)) {
      const double r = m > 1 ? change / previous : 0;
      converged = r < 1 && change * r <= kStatisSeriesTolerance * std::fabs(az) * (1 - r);
      break;
    }
  }
  cf = az;
  return converged;
}

// P(a, x) by the series (x < a + 1) or the continued fraction, each capped at 99 steps. False
// where that cannot keep the relative 1e-8 the two stop at: the cap came first, the prefactor's
// exponent is so large that its rounding costs more, the fraction's 1 - Q has Q above 1/2
// (Q's error then grows in the difference), the series' P lies within kStatisNearOne of 1 (a
// below about 1e-7), or the doubles overflowed on the way.
bool StatisGammaSeriesOrFraction(double x, double a, double& P) {
  const double lnGammaA = LnGamma(a);
  const double lx = std::log(x);
  if (x + std::fabs(a * lx) + std::fabs(lnGammaA) > kStatisRoundingBound) return false;
  const double f = std::exp(-x + a * lx - lnGammaA);
  bool converged = false;
  if (x < a + 1) {
    double ap = a;
    double term = 1 / a;
    double sum = term;
    for (int it = 0; it < 99; ++it) {
      ap += 1;
      term = term * x / ap;
      sum += term;
      if (std::fabs(term) < kStatisSeriesTolerance * std::fabs(sum)) {
        converged = true;
        break;
      }
    }
    P = f * sum;
    if (P > 1 - kStatisNearOne) return false;
  } else {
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
        if (std::fabs((g - gold) / g) < kStatisSeriesTolerance) {
          converged = true;
          break;
        }
        gold = g;
      }
    }
    const double Q = f * g;
    if (!(Q <= 0.5)) return false;
    P = 1 - Q;
  }
  return converged && std::isfinite(P);
}

double StatisLnGammaOf(int64_t n) { return LnGamma(static_cast<double>(n)); }

// The lower tail from the distribution layer's pair: 1 - upper where the upper tail is the
// smaller, so that a value next to 1 keeps the far tail's digits and never passes 1.
double StatisLowerOf(numorix_internal::TTails t) { return t.Upper < 0.5 ? 1 - t.Upper : t.Lower; }

}  // namespace

double LnGamma(double x) {
  if (!(x > 0)) return 0;
  // Below 1e-300 the series' first term c_1 / x passes the doubles (from 4.2e-307 down); x times
  // the series stays finite, and ln x comes off apart.
  if (x < 1e-300) {
    double xser = x;
    for (size_t j = 0; j < kStatisLanczos.size(); ++j) xser += kStatisLanczos[j] * (x / (x + static_cast<double>(j)));
    return (x - 0.5) * std::log(x + 4.5) - (x + 4.5) + std::log(2.5066282746310007 * xser) - std::log(x);
  }
  double ser = 1;
  for (size_t j = 0; j < kStatisLanczos.size(); ++j) ser += kStatisLanczos[j] / (x + static_cast<double>(j));
  // Above 1e305 (x - 1/2) ln(x + 4.5) passes the doubles before the result does (from 2.553e305
  // against 2.560e305); x + 4.5 is taken off inside the product.
  if (x > 1e305) return (x - 0.5) * (std::log(x + 4.5) - 1) - 5 + std::log(2.5066282746310007 * ser);
  return (x - 0.5) * std::log(x + 4.5) - (x + 4.5) + std::log(2.5066282746310007 * ser);
}

double LnBeta(double a, double b) {
  if (a < 0 || b < 0) return 0;
  const double lo = std::min(a, b);
  const double hi = std::max(a, b);
  // ln Gamma(0) is 0 by its convention, so the sum is 0 (also where ln Gamma(hi) is infinite)
  if (lo == 0) return 0;
  const double gLo = LnGamma(lo);
  const double gHi = LnGamma(hi);
  const double gSum = LnGamma(a + b);
  const double r = gLo + gHi - gSum;
  // ln Gamma(hi) - ln Gamma(lo + hi) cancels when hi is many times lo (the rounding of the two
  // terms alone then exceeds 1e-8 of the result), and is inf - inf from hi = 2.56e305 on, where
  // ln Gamma passes the doubles; Stirling's formula gives that difference without large terms:
  // -lo ln hi + lo - (lo + hi - 1/2) ln(1 + lo / hi) plus the remainders. With lo from 10 on all
  // three are Stirling's: with s = lo + hi, 1/2 ln(2 pi / s) - (a - 1/2) ln(1 + b / a)
  // - (b - 1/2) ln(1 + a / b) plus the remainders, terms of one sign that pass the doubles only
  // with the result.
  if (hi >= 10 &&
      (!std::isfinite(r) || (std::fabs(gHi) + std::fabs(gSum)) * 0x1p-52 > kStatisSeriesTolerance * std::fabs(r))) {
    if (lo >= 10) {
      const double lnS = std::log(hi) + std::log1p(lo / hi);
      return 0.5 * (1.8378770664093454836 - lnS) - (a - 0.5) * std::log1p(b / a) - (b - 0.5) * std::log1p(a / b) +
             StatisStirlingRemainder(a) + StatisStirlingRemainder(b) - StatisStirlingRemainder(lo + hi);
    }
    const double d = -lo * std::log(hi) + lo - (lo + hi - 0.5) * std::log1p(lo / hi) + StatisStirlingRemainder(hi) -
                     StatisStirlingRemainder(lo + hi);
    return gLo + d;
  }
  return r;
}

double IncompleteGamma(double x, double a) {
  if (!(x > 0) || !(a > 0)) return 0;
  double P;
  if (StatisGammaSeriesOrFraction(x, a, P)) return P;
  // From x = max(2a, 1e4) on, Q(a, x) <= x^(a-1) e^-x / Gamma(a) x / (x - a + 1) stays below e^-61,
  // so P is 1 to all digits. The layer's fraction would start from 1 / (x + 1 - a), subnormal from
  // x = 4.5e307 on, whose rounding can keep its steps from meeting their stopping rule.
  if (x >= 1e4 && x >= 2 * a) return 1;
  return StatisLowerOf(numorix_internal::GammaTails(a, x));
}

double Erf(double x) {
  // Below about 1.5e-154 x^2 leaves the normal doubles; 2 x / sqrt(pi) is erf to all digits there.
  if (std::fabs(x) < 1e-150) return x * 1.1283791670955126;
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
  const bool inner = x > 0 && x < 1;
  const double gAB = LnGamma(a + b);
  const double gA = LnGamma(a);
  const double gB = LnGamma(b);
  const double lx = inner ? a * std::log(x) : 0;
  const double ly = inner ? b * std::log(1 - x) : 0;
  const double bt = inner ? std::exp(gAB - gA - gB + lx + ly) : 0;
  // Outside a, b > 0 the formula is kept as it stands. Inside, where it cannot keep the
  // fraction's relative 1e-8 (the 100 steps end first or leave more than that to come, the
  // exponent of bt is so large that its rounding costs more, 1 - I has I above 1/2, whose error
  // then grows in the difference, or I lies within kStatisNearOne of 1), the distribution layer
  // gives the value.
  // The same where bt leaves the normal doubles: a subnormal bt has lost the digits that the
  // division by a parameter near it would need.
  const bool domain = a > 0 && b > 0;
  const bool exponentKept =
      std::fabs(gAB) + std::fabs(gA) + std::fabs(gB) + std::fabs(lx) + std::fabs(ly) <= kStatisRoundingBound &&
      bt >= 0x1p-1022;
  double cf;
  if (x < (a + 1) / (a + b + 2)) {
    const bool converged = StatisBetaFraction(x, a, b, cf);
    const double I = bt * cf / a;
    if (!domain || (converged && exponentKept && I <= 1 - kStatisNearOne)) return I;
  } else {
    const bool converged = StatisBetaFraction(1 - x, b, a, cf);
    const double Ic = bt * cf / b;
    if (!domain || (converged && exponentKept && Ic <= 0.5)) return 1 - Ic;
  }
  return StatisLowerOf(numorix_internal::BetaTails(a, b, x, 1 - x));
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
  if (!(x > 0) || !(eta > 0) || std::isinf(eta)) return 0;
  // (beta / eta) u^(beta - 1) e^(-u^beta) with u = x / eta, in logarithms: the factors apart
  // leave the doubles (x^beta, eta^beta) where the density does not.
  if (beta == 0) return 0;
  // Below about 1e-290 the remainder x - u eta falls under the doubles' grid; a common power of
  // 2 lifts both, exactly.
  const double scale = x < 0x1p-900 && eta < 0x1p-900 ? 0x1p600 : 1;
  const double xs = x * scale;
  const double es = eta * scale;
  const double u = xs / es;
  double lu;
  if (std::isfinite(u) && u >= 0x1p-1022) {
    // beta multiplies the rounding of x / eta in u^beta; x = u eta + r exactly takes it back
    const double r = std::fma(-u, es, xs);
    lu = std::log(u) + std::log1p(r / xs);
  } else {
    lu = std::log(x) - std::log(eta);
  }
  const double ub = std::exp(beta * lu);
  if (std::isinf(ub)) return 0;
  const double d = std::exp(std::log(std::fabs(beta)) - std::log(eta) + (beta - 1) * lu - ub);
  return beta < 0 ? -d : d;
}

double CalcFishQ(double m1, double m2, double s1, double s2) {
  const double d = m1 - m2;
  const double s = s1 * s1 + s2 * s2;
  return d * d / (s > 1e-6 ? s : 1e-6);
}

// 0.5 ln((1 + r) / (1 - r)) and (e^(2z) - 1) / (e^(2z) + 1) are atanh and tanh, which keep
// their digits for small arguments (the quotients cancel) and at overflow (tanh gives +-1).
double FisherTransform(double r) {
  if (!(r > -1 && r < 1)) throw EQELStatisError("FisherTransform: argument out of range");
  return std::atanh(r);
}

double FisherTransformInv(double z) { return std::tanh(z); }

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
