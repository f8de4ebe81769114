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
constexpr double kProbInvSqrtPi = 0.56418958354775628695;
constexpr double kProbInvSqrt2 = 0.70710678118654752440;
// Series and continued fractions converge in O(sqrt(parameter)) steps, and the parameters that
// would need thousands take the expansion about the mean: this bound is only a guard.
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

// Below this a parameter is small: the complement of a tail near 1 is O(parameter) and is formed
// apart (1 - tail would keep only eps / parameter of it).
constexpr double kProbSmallParam = 0.1;

// zeta(k) / k for k = 2..18: ln Gamma(1 + a) = -gamma a + sum over k of (-1)^k zeta(k) / k a^k.
constexpr double kProbEulerGamma = 0.57721566490153286061;
constexpr std::array<double, 17> kProbZetaOverK = {
    8.2246703342411321824e-1, 4.0068563438653142847e-1, 2.7058080842778454788e-1, 2.0738555102867398527e-1,
    1.6955717699740818995e-1, 1.4404989676884611812e-1, 1.2550966952474304242e-1, 1.1133426586956469049e-1,
    1.0009945751278180853e-1, 9.0954017145829042233e-2, 8.3353840546109004025e-2, 7.6932516411352191473e-2,
    7.1432946295361336059e-2, 6.6668705882420468033e-2, 6.2500955141213040742e-2, 5.8823978658684582339e-2,
    5.5555767627403611102e-2};

// ln Gamma(1 + a) for 0 <= a < kProbSmallParam, relative to its own size (1 + a would round
// a small a away).
double ProbLnGamma1p(double a) {
  double s = 0;
  for (size_t i = kProbZetaOverK.size(); i-- > 0;) s = kProbZetaOverK[i] - a * s;
  return a * (-kProbEulerGamma + a * s);
}

// ln Gamma(c + a) - ln Gamma(c) for c > 0 and 0 < a < kProbSmallParam, relative to its own size:
// c climbs to 10 by the recurrence, where Stirling's formula gives the difference in log1p(a / c)
// (neither the large logarithms nor the remainders are subtracted).
double ProbLnGammaShift(double c, double a) {
  double s = 0;
  for (; c < 10; c += 1) {
    const double r = a / c;
    s -= std::isfinite(r) ? std::log1p(r) : std::log(c + a) - std::log(c);
  }
  // R(c + a) - R(c) term by term: c^-m ((1 + a / c)^-m - 1)
  constexpr std::array<double, 7> kR = {1.0 / 12,   -1.0 / 360,      1.0 / 1260, -1.0 / 1680,
                                        1.0 / 1188, -691.0 / 360360, 1.0 / 156};
  const double l = std::log1p(a / c);
  const double ic2 = 1 / (c * c);
  double cm = 1 / c;
  double dR = 0;
  for (size_t k = 0; k < kR.size(); ++k) {
    const double m = static_cast<double>(2 * k + 1);
    dR += kR[k] * cm * std::expm1(-m * l);
    cm *= ic2;
  }
  return s + (c - 0.5) * l + a * std::log(c + a) - a + dR;
}

// Q(a, x) for a < kProbSmallParam and x < a + 1, where P is near 1:
// P = x^a / Gamma(1 + a) (1 + a sum over n >= 1 of (-x)^n / (n! (a + n))), so
// Q = -expm1(a ln x - ln Gamma(1 + a)) - x^a / Gamma(1 + a) a sum.
double ProbGammaSmallAUpper(double a, double x) {
  double term = 1;
  double sum = 0;
  for (int n = 1; n <= 200; ++n) {
    term *= -x / n;
    const double t = term / (a + n);
    sum += t;
    if (std::fabs(t) <= 0.25 * kProbEps * std::fabs(sum)) break;
  }
  const double e = a * std::log(x) - ProbLnGamma1p(a);
  return -std::expm1(e) - std::exp(e) * a * sum;
}

// I_u(p, q) and its complement for p < kProbSmallParam and u below the mean (at most about
// 0.53). With K = Gamma(p + q) / (Gamma(q) Gamma(1 + p)):
// I_u(p, q) = K u^p (1 + p S), S = sum over n >= 1 of (1 - q)_n / n! u^n / (p + n), so the
// complement is -expm1(ln K + p ln u) - K u^p p S, both parts of the size of p. Nothing divides
// by p, which may be subnormal.
TTails ProbBetaSmallP(double p, double q, double u) {
  double term = 1;
  double S = 0;
  for (int n = 1; n <= kProbMaxIter; ++n) {
    term *= (n - q) / n * u;
    const double t = term / (p + n);
    S += t;
    if (std::fabs(t) <= 0.25 * kProbEps * std::fabs(S)) break;
  }
  const double e = ProbLnGammaShift(q, p) - ProbLnGamma1p(p) + p * std::log(u);
  const double Ku = std::exp(e);
  return {Ku * (1 + p * S), -std::expm1(e) - Ku * p * S};
}

// x ln(x / np) + np - x for x > 0, with D = x - np given apart: while np lies within a factor 2
// of x, the series in v = D / (x + np) (x / np = (1 + v) / (1 - v)) keeps the result to its own
// rounding; the logarithm would cost x eps, several times the result's.
double ProbDeviance(double x, double np, double D) {
  // The deviance is homogeneous in (x, np): halved, x + np and 2 x stay doubles.
  if (x + np > 0x1p1020 && std::isfinite(np)) return 2 * ProbDeviance(x / 2, np / 2, D / 2);
  if (3 * std::fabs(D) < x + np) {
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
  // x / np leaves the normal doubles only for a subnormal x, whose term is then of its size
  const double r = x / np;
  return x * (r >= 0x1p-1022 && r <= 0x1p1023 ? std::log(r) : std::log(x) - std::log(np)) - D;
}

// x^a e^-x / Gamma(a + 1) for a > 0, x > 0.
double ProbPoissonTerm(double a, double x) {
  if (a < 1) return std::exp(a * std::log(x) - x - ProbLgamma(a + 1));
  return std::exp(-ProbStirlingRemainder(a) - ProbDeviance(a, x, a - x)) / std::sqrt(2 * kProbPi * a);
}

// Its logarithm, also where the term lies below the doubles.
double ProbLnPoissonTerm(double a, double x) {
  if (a < 1) return a * std::log(x) - x - ProbLgamma(a + 1);
  return -ProbStirlingRemainder(a) - ProbDeviance(a, x, a - x) - 0.5 * std::log(2 * kProbPi * a);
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
// ln(1 + v) - v, relative to its own size.
double ProbLog1pMinus(double v) {
  if (std::fabs(v) >= 0.1) return std::log1p(v) - v;
  double s = 0;
  double vk = v;
  for (int k = 2; k < 40; ++k) {
    vk *= -v;
    const double s1 = s + vk / k;
    if (s1 == s) break;
    s = s1;
  }
  return s;
}

// ln(Gamma(a + b) / (Gamma(a) T^b)), T = a + (b - 1) / 2: with t = b / a and u = (b + 1) / (2 T)
// (1 + t = (1 + u) / (1 - (b - 1) / (2 T))), Stirling's formula gives
// (a - 1/2) ln(1 + t) + b ln(1 + u) - b = a (ln(1 + t) - t) + b (ln(1 + u) - u) + b u - ln(1 + t) / 2
// plus the remainders, whose terms of size b^2 / a no longer cancel terms of size b.
double ProbBetaLargeAConst(double a, double b, double T) {
  const double t = b / a;
  const double u = (b + 1) / (2 * T);
  return a * ProbLog1pMinus(t) + b * ProbLog1pMinus(u) + b * u - 0.5 * std::log1p(t) + ProbStirlingRemainder(a + b) -
         ProbStirlingRemainder(a);
}

// The series of the expansion: sum over k of e_k (b)_2k / T^2k G(b + 2k), where G(c) is one tail
// of the incomplete gamma function of c at T z (or that tail scaled by a common factor).
template <class GammaTail>
double ProbBetaLargeASeries(double b, double T, const GammaTail& tail) {
  double sum = tail(b);
  std::array<double, kProbSinhLogCoeffs.size() + 1> e{};
  e[0] = 1;
  double scale = 1;  // (b)_2k / T^2k
  for (size_t k = 1; k <= kProbSinhLogCoeffs.size(); ++k) {
    double acc = 0;
    for (size_t j = 1; j <= k; ++j) acc += static_cast<double>(j) * kProbSinhLogCoeffs[j - 1] * e[k - j];
    e[k] = (b - 1) / static_cast<double>(k) * acc;
    const double kk = static_cast<double>(2 * k);
    scale *= (b + (kk - 2)) * (b + (kk - 1)) / (T * T);  // b + kk - 2 would round a small b away
    const double f = e[k] * scale;
    if (f == 0) break;
    const double term = f * tail(b + kk);
    sum += term;
    if (std::fabs(term) <= 0.25 * kProbEps * std::fabs(sum)) break;
  }
  return sum;
}

TTails ProbBetaLargeA(double a, double b, double z) {
  const double T = a + (b - 1) / 2;
  const double w = T * z;
  // The smaller of the two tails is summed, the other is its complement. That of the first
  // term decides: for a small b the median of its gamma distribution lies far below the mean b.
  const TTails g0 = GammaTails(b, w);
  const bool lowerGamma = g0.Lower < g0.Upper;
  const double sum = ProbBetaLargeASeries(b, T, [&](double c) {
    const TTails g = GammaTails(c, w);
    return lowerGamma ? g.Lower : g.Upper;
  });
  const double s = std::exp(ProbBetaLargeAConst(a, b, T)) * sum;
  return lowerGamma ? TTails{1 - s, s} : TTails{s, 1 - s};
}

// Legendre's continued fraction h of Q(a, x) = x^a e^-x / Gamma(a) h, for x >= a + 1:
// 1 / (x + 1 - a - 1 (1 - a) / (x + 3 - a - 2 (2 - a) / ...)), modified Lentz.
double ProbGammaFraction(double a, double x) {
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
  return h;
}

// ln Q(a, x), also where Q lies below the doubles (x >= a + 1 there).
double ProbGammaLnUpper(double a, double x) {
  if (x < a + 1) return std::log(GammaTails(a, x).Upper);
  return ProbLnPoissonTerm(a, x) + std::log(a * ProbGammaFraction(a, x));
}

// ln I_x(a, b) by the expansion of ProbBetaLargeA where I_x is its small tail (T z >= b), also
// below the doubles: the gamma tails enter relative to the first.
double ProbBetaLargeALnLower(double a, double b, double z) {
  const double T = a + (b - 1) / 2;
  const double w = T * z;
  const double lnG0 = ProbGammaLnUpper(b, w);
  const double sum = ProbBetaLargeASeries(b, T, [&](double c) { return std::exp(ProbGammaLnUpper(c, w) - lnG0); });
  return ProbBetaLargeAConst(a, b, T) + lnG0 + std::log(sum);
}

// a y - b x = a - (a + b) x, from the smaller of x and y (the other may be its rounded
// complement) to the rounding of the result: near the mean the products cancel, and for a + b
// of 1e16 and more the rounding of 1 - x alone moves x by a sizeable part of a standard deviation.
double ProbBetaMeanDiff(double a, double b, double x, double y) {
  if (x <= y) {
    const double yh = 1 - x;
    const double yl = (1 - yh) - x;  // 1 - x = yh + yl exactly
    const double p = b * x;
    return std::fma(a, yh, -p) + (a * yl - std::fma(b, x, -p));
  }
  const double xh = 1 - y;
  const double xl = (1 - xh) - y;
  const double p = a * y;
  return std::fma(a, y, -p) - std::fma(b, xh, -p) - b * xl;
}

// a ln(a / (n x)) + b ln(b / (n y)), n = a + b, for x, y > 0 (the deviances of the prefix's
// exponent below), with D = a y - b x. Homogeneous in (a, b): scaled down where n would pass
// the doubles.
double ProbBetaDeviance(double a, double b, double x, double y, double D) {
  const double s = a + b > 0x1p1020 ? 0x1p-8 : 1;
  const double n = a * s + b * s;
  return (ProbDeviance(a * s, n * x, D * s) + ProbDeviance(b * s, n * y, -D * s)) / s;
}

// x^a y^b / B(a, b) = e^lc sqrt(a b / ((a + b) 2 pi)): lc for x, y > 0. Binomial form: the
// deviances of a from (a + b) x and of b from (a + b) y share D.
double ProbBetaPrefixExponent(double a, double b, double x, double y) {
  const double n = a + b;
  const double D = a * y - b * x;
  return ProbStirlingRemainder(n) - ProbStirlingRemainder(a) - ProbStirlingRemainder(b) - ProbDeviance(a, n * x, D) -
         ProbDeviance(b, n * y, -D);
}

// ln(x^a y^b / B(a, b)), also where the prefix lies below the doubles.
double ProbBetaLnPrefix(double a, double b, double x, double y) {
  return ProbBetaPrefixExponent(a, b, x, y) + 0.5 * std::log(a * b / (a + b) / (2 * kProbPi));
}

// -ln x from whichever of x and y = 1 - x holds it more accurately.
double ProbMinusLn(double x, double y) { return y < 0.5 ? -std::log1p(-y) : -std::log(x); }

// Uniform asymptotic expansion (Temme's) of the gamma and beta distributions for a large
// parameter, where their series and fractions need O(sqrt(parameter)) steps. For the beta
// variable of mean x0 = p / (p + q), y0 = 1 - x0 (x0 = 0, y0 = 1 for the gamma, t = a (1 + w)),
// the deviation w = (t - x0) / (x0 y0) defines eta, of the sign of w, by
// eta^2 / 2 = -(x0 ln(1 + y0 w) + y0 ln(1 - x0 w)) / (x0 y0) (w - ln(1 + w) for the gamma).
// With N = p q / (p + q) (a for the gamma) the integral of the density up to t becomes
// C times the integral of e^(-N eta^2 / 2) F(eta), F = eta / w; integrated by parts repeatedly,
//   lower tail = Phi(eta sqrt(N)) - E e^(-N eta^2 / 2) / sqrt(2 pi N) (G_0 + G_1 / N + ...),
// G_k = (F_k - F_k(0)) / eta, F_0 = F, F_(k+1) = G_k', and E = e^(R(p + q) - R(p) - R(q))
// (e^-R(a) for the gamma, R Stirling's remainder) from the exact constant C.
// Each G_k is a Taylor series in eta of radius at least 2 sqrt(pi) (that of the gamma), whose
// coefficients follow from w w' = eta (1 + y0 w) (1 - x0 w) in O(terms^2) steps.
constexpr int kProbTemmeTerms = 20;  // Taylor terms of each G_k
constexpr int kProbTemmeOrders = 4;  // G_0 to G_3
using TProbTemmeCoeffs = std::array<std::array<double, kProbTemmeTerms>, kProbTemmeOrders>;

// From N = 1e4 on, every tail above the doubles has N eta^2 / 2 <= kProbTemmeMaxDev, so
// |eta| <= 0.39: the 20 terms leave below 1e-19 of G_k there, G_4 / N^4 below 1e-19 of G_0.
constexpr double kProbTemmeMinN = 1e4;
// e^-750 rounds to 0: beyond, the smaller tail (less than e^-dev) is 0 in the doubles.
constexpr double kProbTemmeMaxDev = 750;

constexpr TProbTemmeCoeffs ProbTemmeCoeffs(double x0, double y0) {
  constexpr int L = kProbTemmeTerms + 2 * kProbTemmeOrders;
  // w = sum of b[n] eta^n, w^2 = sum of s[n] eta^n; (w^2)' / 2 = eta (1 + (y0 - x0) w - x0 y0 w^2)
  std::array<double, L + 2> b{};
  std::array<double, L + 3> s{};
  b[1] = 1;
  s[2] = 1;
  for (int n = 3; n <= L + 1; ++n) {
    s[n] = 2.0 / n * ((y0 - x0) * b[n - 2] - x0 * y0 * s[n - 2]);
    double acc = 0;
    for (int i = 2; i <= n - 2; ++i) acc += b[i] * b[n - i];
    b[n - 1] = (s[n] - acc) / 2;
  }
  // F = eta / w = 1 / (w / eta)
  std::array<double, L> F{};
  F[0] = 1;
  for (int n = 1; n < L; ++n) {
    double acc = 0;
    for (int i = 1; i <= n; ++i) acc += b[i + 1] * F[n - i];
    F[n] = -acc;
  }
  TProbTemmeCoeffs g{};
  int len = L;
  for (int k = 0; k < kProbTemmeOrders; ++k) {
    // G_k = (F_k - F_k(0)) / eta, then F_(k+1) = G_k'
    for (int n = 0; n + 1 < len; ++n) F[n] = F[n + 1];
    --len;
    for (int n = 0; n < kProbTemmeTerms; ++n) g[k][n] = F[n];
    for (int n = 0; n + 1 < len; ++n) F[n] = (n + 1) * F[n + 1];
    --len;
  }
  return g;
}

constexpr TProbTemmeCoeffs kProbTemmeGamma = ProbTemmeCoeffs(0, 1);

// Both tails from dev = N eta^2 / 2 and the side of the mean (above: t beyond it), lnE = ln E.
// The smaller tail is formed, the other is its complement.
TTails ProbTemmeTails(const TProbTemmeCoeffs& g, double N, double lnE, double dev, bool above) {
  const double z = std::sqrt(dev);  // |eta| sqrt(N / 2)
  const double eta = (above ? z : -z) * std::sqrt(2 / N);
  double S = 0;
  for (int k = kProbTemmeOrders; k-- > 0;) {
    double gk = 0;
    for (int n = kProbTemmeTerms; n-- > 0;) gk = gk * eta + g[k][n];
    S = S / N + gk;
  }
  const double R = std::exp(lnE) * kProbInvSqrt2Pi / std::sqrt(N) * S;  // times e^-dev
  double tail;
  if (z < 6) {
    tail = 0.5 * std::erfc(z) + (above ? R : -R) * std::exp(-dev);
  } else {
    // erfc(z) = e^-dev erfcx(z), erfcx by Laplace's continued fraction (20 levels keep 1e-16 from
    // z = 6 on): the two terms share e^-dev, and only its rounding remains (erfc of the rounded z
    // would add 2 z^2 eps, up to 1.7e-13 where the tail nears the end of the doubles).
    double t = z;
    for (int k = 20; k > 0; --k) t = z + 0.5 * k / t;
    tail = std::exp(-dev) * (0.5 * kProbInvSqrtPi / t + (above ? R : -R));
  }
  return above ? TTails{1 - tail, tail} : TTails{tail, 1 - tail};
}

}  // namespace

TTails GammaTails(double a, double x) {
  if (!(a > 0) || std::isinf(a) || std::isnan(x)) return {kProbNaN, kProbNaN};
  if (x <= 0) return {0, 1};
  if (std::isinf(x)) return {1, 0};
  if (a >= kProbTemmeMinN) {
    const double dev = ProbDeviance(a, x, a - x);
    if (dev <= kProbTemmeMaxDev) return ProbTemmeTails(kProbTemmeGamma, a, -ProbStirlingRemainder(a), dev, x > a);
    return x < a ? TTails{0, 1} : TTails{1, 0};
  }
  if (x < a + 1) {
    double sum = 1;
    double term = 1;
    for (int n = 1; n <= kProbMaxIter; ++n) {
      term *= x / (a + n);
      sum += term;
      if (term <= 0.5 * kProbEps * sum) break;
    }
    const double P = ProbPoissonTerm(a, x) * sum;
    if (a >= kProbSmallParam) return {P, 1 - P};
    // P may round past 1 (ln Gamma(1 + a) and the power carry an ulp); Q is formed apart
    const double Q = ProbGammaSmallAUpper(a, x);
    return {Q < 0.5 ? 1 - Q : P, Q};
  }
  // Q <= x^a e^-x / Gamma(a + 1) a / (x - a) (x^(a-1) e^-x / Gamma(a) x / (x + 1 - a) from a = 1
  // on). Below the doubles Q is 0 without the fraction, whose start 1 / (x + 1 - a) is subnormal
  // from x = 4.5e307 on and whose steps may then never meet their rule.
  if (ProbLnPoissonTerm(a, x) + std::log(a / (x - a)) < -746) return {1, 0};
  const double Q = ProbPoissonTerm(a, x) * a * ProbGammaFraction(a, x);
  return {1 - Q, Q};
}

double BetaPrefix(double a, double b, double x, double y) {
  if (x <= 0 || y <= 0) return 0;
  // a b would underflow for parameters below about 1e-162, and a / (a + b) for a subnormal a
  const double lo = std::min(a, b);
  const double hi = std::max(a, b);
  return std::exp(ProbBetaPrefixExponent(a, b, x, y)) * std::sqrt(hi / (a + b) / (2 * kProbPi)) * std::sqrt(lo);
}

TTails BetaTails(double a, double b, double x, double y) {
  if (!(a > 0) || !(b > 0) || std::isinf(a) || std::isinf(b) || std::isnan(x) || std::isnan(y))
    return {kProbNaN, kProbNaN};
  if (x <= 0) return {0, 1};
  if (y <= 0) return {1, 0};
  const double big = std::max(a, b);
  const double small = std::min(a, b);
  // Both parameters large (p q / (p + q), halved where p + q would pass the doubles): the
  // expansion about the mean, for any ratio of the two.
  const double s = big > 0x1p1020 ? 0.5 : 1;
  const double n = a * s + b * s;
  const double N = a * (b * s / n);
  if (N >= kProbTemmeMinN) {
    const double D = ProbBetaMeanDiff(a, b, x, y);
    const double dev = ProbBetaDeviance(a, b, x, y, D);
    const bool above = D < 0;
    if (dev <= kProbTemmeMaxDev) {
      const double lnE = ProbStirlingRemainder(a + b) - ProbStirlingRemainder(a) - ProbStirlingRemainder(b);
      return ProbTemmeTails(ProbTemmeCoeffs(a * s / n, b * s / n), N, lnE, dev, above);
    }
    return above ? TTails{1, 0} : TTails{0, 1};
  }
  const double ratio = small / big;  // small^3 <= 0.01 big^2 without passing the doubles
  if (big >= 15 && small * ratio * ratio <= 0.01) {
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
  const bool lower = x < (a + 1) / (a + b + 2);
  // A small parameter on the side of x puts the tail on the far side at O(parameter).
  if (lower && a < kProbSmallParam) return ProbBetaSmallP(a, b, x);
  if (!lower && b < kProbSmallParam) {
    const TTails t = ProbBetaSmallP(b, a, y);
    return {t.Upper, t.Lower};
  }
  // The fraction's value, 2F1(a + b, 1; a + 1; x), is at most 1 / (1 - rmax), rmax the largest
  // ratio of its terms, (a + b) x / (a + 1) or x (b and y on the other side): where that puts the
  // tail below the doubles it is 0 without the fraction, whose steps for a parameter far beyond
  // the doubles' reach of x would run to the cap.
  const double rmax = lower ? std::max((a + b) * x / (a + 1), x) : std::max((a + b) * y / (b + 1), y);
  const double lnBound = ProbBetaPrefixExponent(a, b, x, y) +
                         0.5 * (std::log(big / (a + b) / (2 * kProbPi)) + std::log(small)) - std::log(lower ? a : b) -
                         std::log1p(-rmax);
  if (lnBound < -746) return lower ? TTails{0, 1} : TTails{1, 0};
  const double pre = BetaPrefix(a, b, x, y);
  if (lower) {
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

namespace {

// C with Gamma((df+1)/2) / (sqrt(df pi) Gamma(df/2)) = e^C / sqrt(2 pi), the density at 0.
double ProbStudentTConst(double df) {
  const double h = df / 2;
  return h * std::log1p(1 / (2 * h)) - 0.5 + ProbStirlingRemainder(h + 0.5) - ProbStirlingRemainder(h);
}

// Beyond r = |t| / sqrt(df) = 1e150, x = df / (df + t^2) is below the doubles and the upper tail
// is its power law e^lnK r^-df to all digits.
constexpr double kProbTPowerLawR = 1e150;

// ln 2K = ln(Gamma((df+1)/2) / (Gamma(1/2) Gamma(df/2 + 1))), K the power law's constant. Below
// df = 1 from ln Gamma near 1/2 and 1 directly (C - 1/2 ln df cancels there, to 1e-13 at
// df = 1e-300); below 1e-4 from its Taylor series in a = df/2, whose absolute accuracy the
// quantile next to p = 1/2 divides by df.
double ProbStudentTLn2K(double df) {
  const double a = df / 2;
  if (df < 1e-4) {
    constexpr double kLn4 = 1.3862943611198906;  // psi(1) - psi(1/2)
    constexpr double kPi2Over6 = 1.6449340668482264;
    constexpr double kTwoZeta3 = 2.4041138063191886;
    constexpr double kSevenPi4Over180 = 3.7880820865071567;
    return a * (-kLn4 + a * (kPi2Over6 + a * (-kTwoZeta3 + a * kSevenPi4Over180)));
  }
  if (df < 1) return ProbLgamma(a + 0.5) - ProbLgamma(a + 1) - 0.5 * std::log(kProbPi);
  return ProbStudentTConst(df) - kProbLnSqrt2Pi - 0.5 * std::log(df) + std::log(2.0);
}

// x = df / (df + t^2) and y = t^2 / (df + t^2) from r = |t| / sqrt(df), neither from the other.
void ProbStudentTBetaArgs(double r, double& x, double& y) {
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
}

double ProbStudentTLnDensity(double t, double df) {
  const double r = std::fabs(t) / std::sqrt(df);
  const double lq = r > kProbTPowerLawR ? 2 * std::log(r) : std::log1p(r * r);
  return ProbStudentTConst(df) - kProbLnSqrt2Pi - (df + 1) / 2 * lq;
}

// ln P(T > t) for t > 0 where the tail lies below 1e-280 (and r <= 1e150): I_x(df/2, 1/2) / 2 by
// the branches of BetaTails, in logarithms, so that tails below the doubles keep their digits.
double ProbStudentTLnFarUpper(double r, double df) {
  double x;
  double y;
  ProbStudentTBetaArgs(r, x, y);
  const double a = df / 2;
  if (a >= 15) {
    const double z = ProbMinusLn(x, y);
    if (z <= 1) return ProbBetaLargeALnLower(a, 0.5, z) - std::log(2.0);
  }
  return ProbBetaLnPrefix(a, 0.5, x, y) + std::log(ProbBetaFraction(a, 0.5, x) / a) - std::log(2.0);
}

// The t > 0 with P(T > t) = q, 0 < q < 1/2 (+inf where it lies beyond the doubles).
double ProbStudentTUpperQuantile(double q, double df) {
  const double c0 = 0.5 - q;  // P(0 < T < t); exact from q = 1/4 on
  if (df == 1) {
    if (q < 1e-100) return (1 / kProbPi) / q;  // cot x = 1/x - x/3 - ...
    return q < 0.25 ? 1 / std::tan(kProbPi * q) : std::tan(kProbPi * c0);
  }
  if (df == 2) return (1 - 2 * q) / (std::sqrt(2 * q) * std::sqrt(1 - q));  // 2 q (1 - q) would lose subnormal q
  const double lnq = std::log(q);
  // Where the root lies in the power law's reach, the power law gives it:
  // t = (K df^(df/2) / q)^(1/df). In pow only the rounding of 1/df remains, which costs what a
  // rounding of df itself does; q is scaled by 2^64 first so that the quotient stays a double.
  // From q = 1/4 on, K / q may be next to 1 (df below about 1e-3), and ln(K / q) is formed as
  // ln 2K - ln(1 - 2 c0) instead, each to its own last digits.
  const double ln2K = ProbStudentTLn2K(df);
  const double lnK = ln2K - std::log(2.0);
  const double lnKq = q >= 0.25 ? ln2K - std::log1p(-2 * c0) : lnK - lnq;
  const auto powerLawRoot = [&] {
    if (q >= 0.25) return std::exp(lnKq / df + 0.5 * std::log(df));
    const double scale = q < 0x1p-900 ? 64 : 0;
    const double base = std::exp(lnK + 0.5 * df * std::log(df)) / std::ldexp(q, static_cast<int>(scale));
    return std::pow(base, 1 / df) * std::exp2(scale / df);
  };
  if (lnKq / df > std::log(kProbTPowerLawR)) return powerLawRoot();
  // Otherwise Newton steps in s = ln t: on ln Q(t) = ln q for the tail, Q falling like a power of t
  // far out (linear in s); on ln c(t) = ln c0 for q from 1/4 on, c(t) = P(0 < T < t) growing like t
  // near 0 (linear in s again), which keeps the digits of p close to 1/2. The root lies above
  // c0 / f(0), the density being largest at 0, and below the power law's reach.
  const bool center = q >= 0.25;
  const double lnc0 = std::log(c0);
  const double C = ProbStudentTConst(df);
  const double lnf0 = C - kProbLnSqrt2Pi;
  const double sReach = std::log(kProbTPowerLawR) + 0.5 * std::log(df) + 1e-6;
  double sLo = lnc0 - lnf0 - 1e-6;  // t too small there
  double sHi = sReach;              // t too large there, once a residual has said so
  bool bracketed = false;
  // g > 0 where t = e^s is too small; slope = -dg/ds = t f(t) / Q(t) or t f(t) / c(t).
  const auto residual = [&](double s, double& slope) {
    const double t = std::exp(s);
    const double lnf = ProbStudentTLnDensity(t, df);
    const double r = t / std::sqrt(df);
    double g;
    double lnv;
    if (center) {
      double c;
      if (r > kProbTPowerLawR) {
        c = 0.5 - StudentTTails(t, df).Upper;
      } else {
        double x;
        double y;
        ProbStudentTBetaArgs(r, x, y);
        c = 0.5 * BetaTails(df / 2, 0.5, x, y).Upper;
      }
      // below df of about 1e-15 c is a difference of nearly equal numbers and may vanish
      lnv = std::log(c);
      g = c > 0 ? std::log(c0 / c) : kProbInf;
    } else if (r > kProbTPowerLawR) {
      lnv = lnK - df * std::log(r);
      g = lnv - lnq;
    } else {
      const double Q = StudentTTails(t, df).Upper;
      if (Q >= 1e-280) {
        lnv = std::log(Q);
        g = q >= 1e-280 ? std::log(Q / q) : lnv - lnq;  // the quotient, where it is a double, is exact to 1 ulp
      } else {
        lnv = ProbStudentTLnFarUpper(r, df);
        g = lnv - lnq;
      }
    }
    slope = std::exp(s + lnf - lnv);
    return g;
  };
  // Starts: the normal quantile with its first corrections in 1/df; the power law of the tail, or
  // for the centre the density at 0. The closer one wins.
  const double z = -NormalQuantile(q);
  const double z2 = z * z;
  const double tBody = z + z * (z2 + 1) / (4 * df) + z * (z2 * (5 * z2 + 16) + 3) / (96 * df * df);
  const double s1 = std::clamp(std::isnan(tBody) ? sHi : std::log(tBody), sLo, sHi);
  const double s2 = std::clamp(center ? lnc0 - lnf0 : lnKq / df + 0.5 * std::log(df), sLo, sHi);
  double slope;
  double s = std::fabs(residual(s1, slope)) <= std::fabs(residual(s2, slope)) ? s1 : s2;
  bool converged = false;
  for (int i = 0; i < 200; ++i) {
    const double g = residual(s, slope);
    if (g == 0) {
      converged = true;
      break;
    }
    if (g > 0) {
      sLo = s;
    } else {
      sHi = s;
      bracketed = true;
    }
    double next = s + g / slope;
    // A step out of the bracket halves it instead; such a step says nothing about the distance
    // to the root, so only a Newton step may end the iteration.
    const bool newton = next >= sLo && next <= sHi;
    if (!newton) next = 0.5 * (sLo + sHi);
    const double step = next - s;
    s = next;
    converged = newton && std::fabs(step) < 1e-7;
    if (converged || sHi - sLo <= 4 * kProbEps * std::max(1.0, std::fabs(s))) break;
  }
  // No residual beyond the root: by the tail as computed, the root lies in the power law's reach
  // after all (a difference of rounding at the border, or c(t) lost below df of about 1e-15).
  if (!bracketed && !converged) return std::max(powerLawRoot(), std::exp(sReach));
  // A last Newton step on t itself: s = ln t carries an absolute rounding of up to 6e-14 near 345.
  const double t = std::exp(s);
  const double step = residual(s, slope) / slope;
  return std::fabs(step) < 1e-6 ? t + t * step : t;
}

}  // namespace

double StudentTDensity(double t, double df) {
  if (!(df > 0) || std::isnan(t)) return kProbNaN;
  if (std::isinf(df)) return NormalDensity(t);
  const double C = ProbStudentTConst(df);
  const double r = std::fabs(t) / std::sqrt(df);
  const double lq = r > kProbTPowerLawR ? 2 * std::log(r) : std::log1p(r * r);
  return kProbInvSqrt2Pi * std::exp(C - (df + 1) / 2 * lq);
}

TTails StudentTTails(double t, double df) {
  if (!(df > 0) || std::isnan(t)) return {kProbNaN, kProbNaN};
  if (std::isinf(df)) return NormalTails(t);
  if (t == 0) return {0.5, 0.5};
  // P(|T| > |t|) = I_x(df/2, 1/2), x = df / (df + t^2), y = t^2 / (df + t^2), both from t^2/df
  const double r = std::fabs(t) / std::sqrt(df);
  if (r > kProbTPowerLawR) {
    // x = df / (df + t^2) is below the doubles; the tail is k df^-1/2 r^-df to all digits
    const double tail = std::exp(ProbStudentTConst(df) - kProbLnSqrt2Pi) / std::sqrt(df) * std::pow(r, -df);
    return t > 0 ? TTails{1 - tail, tail} : TTails{tail, 1 - tail};
  }
  double x;
  double y;
  ProbStudentTBetaArgs(r, x, y);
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
  const double t = ProbStudentTUpperQuantile(upper ? 1 - p : p, df);  // 1 - p is exact above 1/2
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
