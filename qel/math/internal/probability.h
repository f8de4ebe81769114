// Distribution functions that the statistics and modelling units of this library share: normal,
// Student t, chi-square and F probabilities and densities, the Student t quantile, and the
// regularised incomplete gamma and beta functions behind them.
//
// Both tails come from one computation, each to about 1e-13 relative wherever the problem's own
// conditioning allows (an upper tail of 1e-200 is as accurate as one of 0.3), and large parameters
// (from the millions to the largest double, in a fixed number of steps from 1e4 on: 1.2e-13
// measured against quadrature of the density) keep that accuracy, as do small ones down to the
// smallest double: the tail of the size of a parameter below 0.1 (beyond x from the parameter's
// side) is formed apart, not as 1 minus the other (2.5e-13 measured for parameters from 1e-300 on,
// where a tail of 1e-295 carries the rounding of its exponent). Parameters outside the domain (NaN,
// degrees of freedom not above 0) give NaN.
//
// Not exported: any source of the math library may include it, no host can.
#pragma once

namespace qel::numorix_internal {

struct TTails {
  double Lower;  // P(X <= x)
  double Upper;  // P(X > x)
};

// Regularised incomplete gamma functions P(a, x) and Q(a, x) = 1 - P(a, x), a > 0.
TTails GammaTails(double a, double x);
// Regularised incomplete beta function I_x(a, b) and its complement, a, b > 0. The caller gives
// both x and y = 1 - x, each as accurately as it can: near 1 the complement carries the
// information that x has lost to rounding.
TTails BetaTails(double a, double b, double x, double y);
// x^a y^b / B(a, b), with y = 1 - x given as for BetaTails.
double BetaPrefix(double a, double b, double x, double y);

double NormalDensity(double x);
TTails NormalTails(double x);
// The x with P(X <= x) = p; -inf and +inf at 0 and 1.
double NormalQuantile(double p);

double StudentTDensity(double t, double df);
TTails StudentTTails(double t, double df);
// The t with P(T <= t) = p for df degrees of freedom (any df > 0, also infinite); -inf and +inf
// at 0 and 1 and where t lies beyond the doubles. To 1e-13 relative (9e-14 measured) for p from
// the smallest double to next to 1/2 in both tails, df from 1e-3 to 1e7 and beyond; where the
// condition number q / (t f(t)) of the smaller tail q passes 100 (df below about 0.01; p next to
// 1/2 for any df, whose digits the quantile keeps nonetheless), to 5 eps times it.
double StudentTQuantile(double p, double df);

double ChiSquareDensity(double x, double df);
TTails ChiSquareTails(double x, double df);

double FDensity(double f, double df1, double df2);
TTails FTails(double f, double df1, double df2);

}  // namespace qel::numorix_internal
