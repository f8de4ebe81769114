#include "qel/math/internal/probability.h"

#include <math.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace qel::numorix_internal {

namespace {

constexpr double kProbEps = std::numeric_limits<double>::epsilon();
constexpr double kProbInf = std::numeric_limits<double>::infinity();
constexpr double kProbNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kProbTiny = 1e-300;
constexpr double kProbPi = 3.14159265358979323846;
constexpr double kProbLnSqrt2Pi = 0.91893853320467274178;  // ln sqrt(2 pi)
constexpr double kProbInvSqrt2Pi = 0.39894228040143267794;
constexpr double kProbInvSqrt2 = 0.70710678118654752440;
// Series and continued fractions converge in O(sqrt(parameter)) steps; this bound is reached
// only for parameters beyond 1e10, where the result is then a close approximation.
constexpr int kProbMaxIter = 1000000;

// lgamma without the process-wide sign variable of the C library.
double ProbLgamma(double x) {
  int sign;
  return ::lgamma_r(x, &sign);
}

// ln Gamma(a) - ((a - 1/2) ln a - a + ln sqrt(2 pi)), the remainder of Stirling's formula, a > 0.
// Differences of ln Gamma of large arguments cancel; their remainders do not.
double ProbStirlingRemainder(double a) {
  if (a >= 10) {
    const double a2 = 1 / (a * a);
    return (1.0 / 12 -
            a2 * (1.0 / 360 -
                  a2 * (1.0 / 1260 - a2 * (1.0 / 1680 - a2 * (1.0 / 1188 - a2 * (691.0 / 360360 - a2 / 156)))))) /
           a;
  }
  return ProbLgamma(a) - (a - 0.5) * std::log(a) + a - kProbLnSqrt2Pi;
}

// x ln(x / np) + np - x for x > 0, with D = x - np given apart: when np is close to x the
// series in D keeps the small result accurate.
double ProbDeviance(double x, double np, double D) {
  if (std::fabs(D) < 0.1 * (x + np)) {
    const double v = D / (x + np);
    const double v2 = v * v;
    double s = D * v;
    double ej = 2 * x * v;
    for (int j = 1; j < 1000; ++j) {
      ej *= v2;
      const double s1 = s + ej / (2 * j + 1);
      if (s1 == s) break;
      s = s1;
    }
    return s;
  }
  return x * std::log(x / np) - D;
}

// x^a e^-x / Gamma(a + 1) for a > 0, x > 0.
double ProbPoissonTerm(double a, double x) {
  if (a < 1) return std::exp(a * std::log(x) - x - ProbLgamma(a + 1));
  return std::exp(-ProbStirlingRemainder(a) - ProbDeviance(a, x, a - x)) / std::sqrt(2 * kProbPi * a);
}

double ProbGuardTiny(double v) { return std::fabs(v) < kProbTiny ? kProbTiny : v; }

// Continued fraction of I_x(a, b) (modified Lentz), for x below (a + 1) / (a + b + 2).
double ProbBetaFraction(double a, double b, double x) {
  const double qab = a + b;
  const double qap = a + 1;
  const double qam = a - 1;
  double c = 1;
  double d = 1 / ProbGuardTiny(1 - qab * x / qap);
  double h = d;
  for (int m = 1; m <= kProbMaxIter; ++m) {
    const double m2 = 2.0 * m;
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1 / ProbGuardTiny(1 + aa * d);
    c = ProbGuardTiny(1 + aa / c);
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1 / ProbGuardTiny(1 + aa * d);
    c = ProbGuardTiny(1 + aa / c);
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1) < kProbEps) break;
  }
  return h;
}

// s_j = B_2j / (2j (2j)!): ln(sinh(u/2) / (u/2)) = sum of s_j u^2j.
constexpr std::array<double, 15> kProbSinhLogCoeffs = {
    4.1666666666666666667e-2,  -3.4722222222222222222e-4,  5.5114638447971781305e-6,  -1.0333994708994708995e-7,
    2.0876756987868098979e-9,  -4.4034917822395776540e-11, 9.5589546647747705949e-13, -2.1185501852016142918e-14,
    4.7700344757099136467e-16, -1.0874343492790309365e-17, 2.5040921947091952342e-19, -5.8143602857552180586e-21,
    1.3595027075497951814e-22, -3.1976847953705524466e-24, 7.5598415077922768677e-26};

// I_x(a, b) for a large and b small beside it, with z = -ln x at most 1. With u = -ln t the
// integrand t^(a-1) (1-t)^(b-1) becomes e^(-T u) u^(b-1) (sinh(u/2) / (u/2))^(b-1),
// T = a + (b-1)/2; the last factor is a series in u^2 whose terms integrate to incomplete gamma
// functions of T z. The continued fraction would have to take x itself, whose rounding near 1
// is worth a relative error of a * 1e-16.
TTails ProbBetaLargeA(double a, double b, double z) {
  const double T = a + (b - 1) / 2;
  const double w = T * z;
  // ln(Gamma(a + b) / (Gamma(a) T^b)), free of the cancellation of the separate logarithms
  const double R = (a + b - 0.5) * std::log1p((b + 1) / (2 * T)) - (a - 0.5) * std::log1p(-(b - 1) / (2 * T)) - b +
                   ProbStirlingRemainder(a + b) - ProbStirlingRemainder(a);
  // The smaller of the two tails is summed, the other is its complement.
  const bool lowerGamma = w < b;
  const TTails g0 = GammaTails(b, w);
  double sum = lowerGamma ? g0.Lower : g0.Upper;
  std::array<double, kProbSinhLogCoeffs.size() + 1> e{};
  e[0] = 1;
  double scale = 1;  // (b)_2k / T^2k
  for (size_t k = 1; k <= kProbSinhLogCoeffs.size(); ++k) {
    double acc = 0;
    for (size_t j = 1; j <= k; ++j) acc += static_cast<double>(j) * kProbSinhLogCoeffs[j - 1] * e[k - j];
    e[k] = (b - 1) / static_cast<double>(k) * acc;
    const double kk = static_cast<double>(2 * k);
    scale *= (b + kk - 2) * (b + kk - 1) / (T * T);
    const double f = e[k] * scale;
    if (f == 0) break;
    const TTails g = GammaTails(b + kk, w);
    const double term = f * (lowerGamma ? g.Lower : g.Upper);
    sum += term;
    if (std::fabs(term) <= 0.25 * kProbEps * std::fabs(sum)) break;
  }
  const double s = std::exp(R) * sum;
  return lowerGamma ? TTails{1 - s, s} : TTails{s, 1 - s};
}

// -ln x from whichever of x and y = 1 - x holds it more accurately.
double ProbMinusLn(double x, double y) { return y < 0.5 ? -std::log1p(-y) : -std::log(x); }

}  // namespace

TTails GammaTails(double a, double x) {
  if (!(a > 0) || std::isinf(a) || std::isnan(x)) return {kProbNaN, kProbNaN};
  if (x <= 0) return {0, 1};
  if (std::isinf(x)) return {1, 0};
  if (x < a + 1) {
    double sum = 1;
    double term = 1;
    for (int n = 1; n <= kProbMaxIter; ++n) {
      term *= x / (a + n);
      sum += term;
      if (term <= 0.5 * kProbEps * sum) break;
    }
    const double P = ProbPoissonTerm(a, x) * sum;
    return {P, 1 - P};
  }
  // Q(a, x) = x^a e^-x / Gamma(a) / (x + 1 - a - 1 (1 - a) / (x + 3 - a - 2 (2 - a) / ...))
  double bn = x + 1 - a;
  double c = 1 / kProbTiny;
  double d = 1 / bn;
  double h = d;
  for (int i = 1; i <= kProbMaxIter; ++i) {
    const double an = -i * (i - a);
    bn += 2;
    d = 1 / ProbGuardTiny(an * d + bn);
    c = ProbGuardTiny(bn + an / c);
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1) < kProbEps) break;
  }
  const double Q = ProbPoissonTerm(a, x) * a * h;
  return {1 - Q, Q};
}

double BetaPrefix(double a, double b, double x, double y) {
  if (x <= 0 || y <= 0) return 0;
  // Binomial form: the deviances of a from (a + b) x and of b from (a + b) y share D.
  const double n = a + b;
  const double D = a * y - b * x;
  const double lc = ProbStirlingRemainder(n) - ProbStirlingRemainder(a) - ProbStirlingRemainder(b) -
                    ProbDeviance(a, n * x, D) - ProbDeviance(b, n * y, -D);
  return std::exp(lc) * std::sqrt(a * b / n / (2 * kProbPi));
}

TTails BetaTails(double a, double b, double x, double y) {
  if (!(a > 0) || !(b > 0) || std::isinf(a) || std::isinf(b) || std::isnan(x) || std::isnan(y))
    return {kProbNaN, kProbNaN};
  if (x <= 0) return {0, 1};
  if (y <= 0) return {1, 0};
  const double big = std::max(a, b);
  const double small = std::min(a, b);
  if (big >= 15 && small * small * small <= 0.01 * big * big) {
    if (a >= b) {
      const double z = ProbMinusLn(x, y);
      if (z <= 1) return ProbBetaLargeA(a, b, z);
    } else {
      const double z = ProbMinusLn(y, x);
      if (z <= 1) {
        const TTails t = ProbBetaLargeA(b, a, z);
        return {t.Upper, t.Lower};
      }
    }
  }
  const double pre = BetaPrefix(a, b, x, y);
  if (x < (a + 1) / (a + b + 2)) {
    const double I = pre * ProbBetaFraction(a, b, x) / a;
    return {I, 1 - I};
  }
  const double Ic = pre * ProbBetaFraction(b, a, y) / b;
  return {1 - Ic, Ic};
}

double NormalDensity(double x) { return kProbInvSqrt2Pi * std::exp(-0.5 * x * x); }

TTails NormalTails(double x) { return {0.5 * std::erfc(-x * kProbInvSqrt2), 0.5 * std::erfc(x * kProbInvSqrt2)}; }

double NormalQuantile(double p) {
  if (std::isnan(p)) return kProbNaN;
  if (p <= 0) return -kProbInf;
  if (p >= 1) return kProbInf;
  if (p == 0.5) return 0;
  const double q = p < 0.5 ? p : 1 - p;  // exact for p above 1/2
  // Start within 4.5e-4 (a rational approximation in sqrt(-2 ln q)), then Halley steps on the
  // upper tail Q(z) = q, which gain about three times the digits each.
  const double t = std::sqrt(-2 * std::log(q));
  double z = t - (2.515517 + t * (0.802853 + t * 0.010328)) / (1 + t * (1.432788 + t * (0.189269 + t * 0.001308)));
  for (int i = 0; i < 8; ++i) {
    const double phi = NormalDensity(z);
    if (phi == 0) break;
    const double u = (NormalTails(z).Upper - q) / phi;
    const double step = u / (1 - 0.5 * z * u);
    z += step;
    if (std::fabs(step) <= 2 * kProbEps * z) break;
  }
  return p < 0.5 ? -z : z;
}

double StudentTDensity(double t, double df) {
  if (!(df > 0) || std::isnan(t)) return kProbNaN;
  if (std::isinf(df)) return NormalDensity(t);
  // Gamma((df+1)/2) / (sqrt(df pi) Gamma(df/2)) = e^C / sqrt(2 pi)
  const double h = df / 2;
  const double C = h * std::log1p(1 / (2 * h)) - 0.5 + ProbStirlingRemainder(h + 0.5) - ProbStirlingRemainder(h);
  const double r = std::fabs(t) / std::sqrt(df);
  const double lq = r > 1e150 ? 2 * std::log(r) : std::log1p(r * r);
  return kProbInvSqrt2Pi * std::exp(C - (df + 1) / 2 * lq);
}

TTails StudentTTails(double t, double df) {
  if (!(df > 0) || std::isnan(t)) return {kProbNaN, kProbNaN};
  if (std::isinf(df)) return NormalTails(t);
  if (t == 0) return {0.5, 0.5};
  // P(|T| > |t|) = I_x(df/2, 1/2), x = df / (df + t^2), y = t^2 / (df + t^2), both from t^2/df
  const double r = std::fabs(t) / std::sqrt(df);
  if (r > 1e150) {
    // x = df / (df + t^2) is below the doubles; the tail is k df^-1/2 r^-df to all digits
    const double h = df / 2;
    const double C = h * std::log1p(1 / (2 * h)) - 0.5 + ProbStirlingRemainder(h + 0.5) - ProbStirlingRemainder(h);
    const double tail = std::exp(C - kProbLnSqrt2Pi) / std::sqrt(df) * std::pow(r, -df);
    return t > 0 ? TTails{1 - tail, tail} : TTails{tail, 1 - tail};
  }
  double x;
  double y;
  if (r <= 1) {
    const double q = r * r;
    x = 1 / (1 + q);
    y = q / (1 + q);
  } else {
    const double s = 1 / r;
    const double iq = s * s;
    x = iq / (1 + iq);
    y = 1 / (1 + iq);
  }
  const TTails b = BetaTails(df / 2, 0.5, x, y);
  const double tail = 0.5 * b.Lower;
  const double body = 0.5 + 0.5 * b.Upper;
  return t > 0 ? TTails{body, tail} : TTails{tail, body};
}

double StudentTQuantile(double p, double df) {
  if (std::isnan(p) || !(df > 0)) return kProbNaN;
  if (p <= 0) return -kProbInf;
  if (p >= 1) return kProbInf;
  if (p == 0.5) return 0;
  if (std::isinf(df)) return NormalQuantile(p);
  const bool upper = p > 0.5;
  const double q = upper ? 1 - p : p;  // the smaller tail; exact
  double t;
  if (df == 1) {
    t = 1 / std::tan(kProbPi * q);
  } else if (df == 2) {
    t = (1 - 2 * q) / std::sqrt(2 * q * (1 - q));
  } else {
    // Newton steps in s = ln t on ln Q(t) = ln q, where Q is the upper tail: in the far tail
    // Q falls like a power of t, which is linear in s. Two starts: the normal quantile with its
    // first corrections in 1/df, and the power law of the tail; the closer one wins.
    const double lnq = std::log(q);
    const auto residual = [&](double tt) { return std::log(StudentTTails(tt, df).Upper) - lnq; };
    const double z = -NormalQuantile(q);
    const double z2 = z * z;
    const double tBody = z + z * (z2 + 1) / (4 * df) + z * (z2 * (5 * z2 + 16) + 3) / (96 * df * df);
    // Q(t) ~ k df^((df-1)/2) t^-df for large t, k the density's constant
    const double h = df / 2;
    const double lnk =
        h * std::log1p(1 / (2 * h)) - 0.5 + ProbStirlingRemainder(h + 0.5) - ProbStirlingRemainder(h) - kProbLnSqrt2Pi;
    const double sTail = (lnk + 0.5 * (df - 1) * std::log(df) - lnq) / df;
    if (sTail > 709) return upper ? kProbInf : -kProbInf;
    double s = std::log(tBody);
    if (std::fabs(residual(std::exp(sTail))) < std::fabs(residual(tBody))) s = sTail;
    double sLo = -kProbInf;  // t too small there
    double sHi = kProbInf;   // t too large there
    for (int i = 0; i < 100; ++i) {
      const double tt = std::exp(s);
      const double Q = StudentTTails(tt, df).Upper;
      const double g = std::log(Q) - lnq;
      if (g > 0)
        sLo = s;
      else
        sHi = s;
      double next = s + g * Q / (tt * StudentTDensity(tt, df));
      // A step out of the bracket halves it instead; such a step says nothing about the
      // distance to the root, so only a Newton step may end the iteration.
      const bool newton = next >= sLo && next <= sHi;
      if (!newton) {
        if (std::isinf(sLo))
          next = sHi - 1;
        else if (std::isinf(sHi))
          next = sLo + 1;
        else
          next = 0.5 * (sLo + sHi);
      }
      const double step = next - s;
      s = next;
      if ((newton && std::fabs(step) < 1e-13) || sHi - sLo <= 4 * kProbEps * std::fabs(s) || s > 709) break;
    }
    t = std::exp(s);
  }
  return upper ? t : -t;
}

double ChiSquareDensity(double x, double df) {
  if (!(df > 0) || std::isinf(df) || std::isnan(x)) return kProbNaN;
  if (x < 0 || std::isinf(x)) return 0;
  const double a = df / 2;
  if (x == 0) return a < 1 ? kProbInf : (a == 1 ? 0.5 : 0);
  return ProbPoissonTerm(a, x / 2) * (a / x);
}

TTails ChiSquareTails(double x, double df) {
  if (!(df > 0) || std::isnan(x)) return {kProbNaN, kProbNaN};
  return GammaTails(df / 2, x / 2);
}

double FDensity(double f, double df1, double df2) {
  if (!(df1 > 0) || !(df2 > 0) || std::isinf(df1) || std::isinf(df2) || std::isnan(f)) return kProbNaN;
  if (f < 0 || std::isinf(f)) return 0;
  const double a = df1 / 2;
  if (f == 0) return a < 1 ? kProbInf : (a == 1 ? 1 : 0);
  const double r = df1 / df2 * f;
  const double x = r > 1 ? 1 / (1 + 1 / r) : r / (1 + r);
  const double y = r > 1 ? (1 / r) / (1 + 1 / r) : 1 / (1 + r);
  return BetaPrefix(a, df2 / 2, x, y) / f;
}

TTails FTails(double f, double df1, double df2) {
  if (!(df1 > 0) || !(df2 > 0) || std::isinf(df1) || std::isinf(df2) || std::isnan(f)) return {kProbNaN, kProbNaN};
  if (f <= 0) return {0, 1};
  if (std::isinf(f)) return {1, 0};
  const double r = df1 / df2 * f;
  const double x = r > 1 ? 1 / (1 + 1 / r) : r / (1 + r);
  const double y = r > 1 ? (1 / r) / (1 + 1 / r) : 1 / (1 + r);
  return BetaTails(df1 / 2, df2 / 2, x, y);
}

}  // namespace qel::numorix_internal
