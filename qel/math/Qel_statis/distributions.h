// Distributions and special functions: normal probabilities and quantiles, Kolmogorov-Smirnov
// and Lilliefors p-values and critical values, incomplete gamma and beta functions, the error
// function, logarithms of the gamma and beta functions and binomial coefficients, exact
// probabilities of 2 x 2 tables, association measures of contingency tables, Fisher's z
// transform and the hypergeometric density.
//
// The series and continued fractions stop at a relative change of 1e-8 (about eight digits).
// Where they cannot reach that (their step cap comes first, the steps fall so slowly that those
// to come would add more, or a difference of nearly equal terms would take the digits: 1 - I
// with I above 1/2, a prefactor's exponent beyond 4.5e7, a value summed directly within 2e-8 of
// 1), the value comes from the library's distribution layer (to 1e-12 by its own tests), as 1
// minus the other tail where that is the smaller, so that a probability never leaves [0, 1]. The
// accuracy each routine states is what the tests measure against 60-digit mpmath over its domain
// (parameters up to 1e6, for the gamma and beta functions down to the smallest double; tails
// down to 1e-300). Pure functions, except where a routine names its exception.
#pragma once

#include <cstdint>

#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/Qel_statis/unit.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// Kolmogorov-Smirnov and Lilliefors. A sample size n below 1 gives -1.0 throughout.

// Dallal-Wilkinson approximation of the Lilliefors p-value; -1.0 for n < 6.
QELNUMORIX_EXPORT double LillieforsPValue(int32_t n, double D);
// Critical value of the Lilliefors statistic at level alpha.
QELNUMORIX_EXPORT double LillieforsQuantile(int32_t n, double alpha);
// P(Dn >= d) of the two-sided one-sample statistic: exact (Marsaglia-Tsang-Wang) unless
// d^2 n is large enough for the asymptotic formula. The exact branch is slow by nature: an
// m x m matrix raised to the power n, O(m^3 log n), m = 2 trunc(n d) + 1, which reaches about
// 2 sqrt(3.76 n) (2 sqrt(7.24 n) up to n = 99); from m = 128 on the products run on the worker
// pool. It holds three such matrices, four with the pool (480 MB at n = 10^6, where m = 3,879),
// and keeps them for the next call while they take at most 32 MiB; the products' work buffers
// stay in the platform's work-buffer cache (workbuffers.h: at most 32 buffers, 128 MiB in all,
// for the whole process). A host sees both as resident memory: 12 to 16 MiB after m = 545.
// Accuracy, against Steck's determinant at 60 digits, the matrix power in long double and, in
// the far tail, the exact one-sided tail doubled: the exact branch within 3.1e-15 absolute up to
// n = 300, 1.4e-14 at n = 1000, 6.1e-14 at 10^4 and 9e-13 at 10^5 (the rounding of the power
// grows with m); its result is 1 - v, which keeps an absolute 2e-16 in the far tail (1e-6 of
// p = 2e-10 at n = 5, d = 0.99). The asymptotic branch is a fitted formula: within 6.9e-7
// absolute (largest just past n d^2 = 3.76 for n from 300 to 1000; 1.9e-7 up to n = 99), 0.27 %
// relative while p >= 1e-4, and off by growing factors further out: 4 % at p = 1.6e-6 (n = 100,
// d = 0.26), 12 % at n = 100, d = 0.3, 85 times at n = 20, d = 0.8 (2.40e-12 against 2.83e-14),
// 2.8e10 times at n = 10, d = 0.99, where the exact tail is 2 (1 - d)^n; above 0 from d = 1 on,
// where P is 0.
QELNUMORIX_EXPORT double KSPValue(int32_t n, double d);
// The d whose p-value is the level alpha (within 1e-4): corrections d (1 + delta) from
// KolmogSmir1SampleTestStat's value, each a call of KSPValue (1 to 34 measured for n up to
// 40,000). The critical d keeps n d^2 below 2.7, so every call runs KSPValue's exact branch, with
// m about 2 c sqrt(n) for c from 1.07 to 1.63, and keeps its matrices as KSPValue does: for the
// next call while they take at most 32 MiB, the products' work buffers in the platform's
// work-buffer cache (at most 128 MiB for the process); a host sees 12 to 16 MiB resident after
// m = 545 (measured: 12.7 MiB after n = 40,000 at level 0.05, which ends at m = 543; 31 MiB
// after n = 10^5, m = 859).
QELNUMORIX_EXPORT double KSQuantile(int32_t n, TSignifLevel alpha);
// Tabulated critical value for n <= 20, c(alpha) / sqrt(n) above.
QELNUMORIX_EXPORT double KolmogSmir1SampleTestStat(int32_t n, TSignifLevel alpha);

// Normal distribution

// Standard normal quantile; 0 for p outside (0, 1). Bisection until the integral is within 1e-8
// relative of p (of 1 - p above 1/2, as -nDistriQuantile(1 - p)): z within 1e-8 relative, or
// 1.3e-8 absolute near p = 1/2 where z is near 0, for p down to 1e-300.
QELNUMORIX_EXPORT double nDistriQuantile(double p);
QELNUMORIX_EXPORT double nDistriDensity(double x);
// Standard normal cumulative probability, within 1e-9 relative in both tails (the lower one
// below x = -0.6745 from the distribution layer).
QELNUMORIX_EXPORT double nDistriIntegral(double x);
// nDistriQuantile(1 - alpha/2) * StdDev / sqrt(n), the quantile taken as
// -nDistriQuantile(alpha/2) so that a small alpha keeps its digits; accurate as the quantile.
QELNUMORIX_EXPORT double ConfidenceInterval(double alpha, double StdDev, int32_t n);

// Special functions

// Weibull density with shape beta and scale eta; 0 unless x > 0 and eta > 0. Evaluated in
// logarithms of u = x / eta: within 5e-13 + 1.8e-15 u^beta relative, measured for shapes from
// 1e-6 to 1e9 with x and eta anywhere in the doubles. The second term, the rounding of u^beta in
// the exponent, grows into the tail: it passes the first from u^beta of about 280, and the sum
// reaches 3.1e-12 where u^beta nears 1450 and the density leaves the normal doubles. Subnormal
// results lose digits as subnormals do; 0 where the density is below the doubles.
QELNUMORIX_EXPORT double WeibullDensity(double x, double beta, double eta);
// Regularised lower incomplete gamma function P(a, x); 0 unless x > 0 and a > 0. Within 6e-8
// relative for a from 1e-300 to 1e6: the series stops at a relative change of 1e-8 with terms
// falling by as little as 0.85 a step, which leaves up to six times that. Beyond its 99 steps
// (a above about 250 with x near a) the value is the distribution layer's, and so where the
// series gives P within 2e-8 of 1 (a below about 1e-7: ln Gamma's own error, -1.2e-11 near 0,
// would carry P past 1), there as 1 - Q with Q formed apart. The layer's value holds 1.2e-13
// relative against quadrature of the density, measured for a from 1e6 to the largest double and
// P down to 1e-290. 1 from x = max(2a, 1e4) on, where Q is below e^-61. Never outside [0, 1].
// Cost: at most 99 steps of its own, or the layer's: O(sqrt(a)) ones below a = 1e4, a fixed
// expansion from there on; 1.3 us at most measured for any a and x.
QELNUMORIX_EXPORT double IncompleteGamma(double x, double a);
// Error function through P(1/2, x^2), 2 x / sqrt(pi) below |x| = 1e-150 (where x^2 leaves the
// normal doubles); within 2e-9 relative.
QELNUMORIX_EXPORT double Erf(double x);
// Error function by a Chebyshev fit of erfc (ten coefficients, about 1e-7).
QELNUMORIX_EXPORT double ErfApprox(double x);
// ln Gamma(x) by Lanczos' series; 0 for x <= 0. Within 2.2e-10 absolute (the six terms' own
// error, which near x = 1 and 2, where ln Gamma vanishes, is all of it) or 3e-16 relative where
// that is larger, from the smallest double on; +inf from 2.56e305, where ln Gamma passes the
// doubles.
QELNUMORIX_EXPORT double LnGamma(double x);
// ln Gamma(a) + ln Gamma(b) - ln Gamma(a + b); 0 when a or b is negative or 0. Where the larger
// argument is so many times the smaller that the difference of its two logarithms cancels, or
// where those logarithms pass the doubles, that difference comes from Stirling's formula (all
// three terms from 10 on), and the documented form is kept while the rounding of its large terms
// stays below 1e-8 of the result: within 1e-8 relative (1e-10 absolute where B(a, b) is near 1)
// for arguments from the smallest double to the largest; -inf only where the value lies beyond
// the doubles.
QELNUMORIX_EXPORT double LnBeta(double a, double b);
// Regularised incomplete beta function I_x(a, b); 0 for x < 0, 1 for x > 1. Within 2e-8
// relative for a and b from the smallest double to 1e6 and x anywhere in (0, 1) (values below
// 1e-300 lose digits as the subnormals do); 1.3e-8 measured where the fraction converges most
// slowly (a from 4e3 to 1e6 beside b from 0.005 to 0.3, x near 1). Beyond its 100 steps (near
// the mean for large a and b), where its steps fall so slowly that those to come would add more
// than 1e-8 (falling by r, r / (1 - r) of the last: that large a beside a small b near x = 1),
// where the fraction's 1 - Ic would be I small beside 1 (b small, x above the mean), where I
// lies within 2e-8 of 1 (a below about 1e-7: the prefactor's rounding would carry it past 1),
// and where a parameter is subnormal, the value is the distribution layer's: for a and b from
// 1e6 to the largest double within 9e-14 relative of quadrature of the density (measured; I
// down to 1e-290). Never outside [0, 1] for a, b > 0. Cost: at most 100 steps of its own, or
// the layer's; 3.3 us at most measured for any a, b and x.
QELNUMORIX_EXPORT double IncompleteBeta(double x, double a, double b);
// n over k; 0 for n < 0, k < 0 or k > n; -1 when it exceeds 2147483647.
QELNUMORIX_EXPORT int32_t BinomCoeff(int32_t n, int32_t k);
// ln(n over k); -1.0 for invalid arguments.
QELNUMORIX_EXPORT double LnBinomCoeff(int32_t n, int32_t k);
// Fisher ratio (m1 - m2)^2 / max(s1^2 + s2^2, 1e-6).
QELNUMORIX_EXPORT double CalcFishQ(double m1, double m2, double s1, double s2);
// 0.5 ln((1 + r) / (1 - r)) = atanh r, to the last bit or two; raises EQELStatisError
// "FisherTransform: argument out of range" unless -1 < r < 1.
QELNUMORIX_EXPORT double FisherTransform(double r);
// (e^(2z) - 1) / (e^(2z) + 1) = tanh z, to the last bit or two.
QELNUMORIX_EXPORT double FisherTransformInv(double z);
// Probability of k successes in a sample of nsample drawn without replacement from npop
// elements of which round(p * npop) are successes. Raises EQELStatisError for p outside 0..1,
// npop < 1, nsample > npop and nsample < 1 (checked in that order).
QELNUMORIX_EXPORT double HyperGeoDistriDensity(double p, int32_t npop, int32_t nsample, int32_t k);

// Contingency tables, indexed [column][row]

// Hypergeometric probability of the 2 x 2 table (a, b; c, d) = (Tab[0][0], Tab[1][0];
// Tab[0][1], Tab[1][1]) under its margins. 0 done; -1 not a 2 x 2 table, -2 more than 1000
// observations, -3 a negative cell (wins over -2). Prob is 0 on a refusal.
QELNUMORIX_EXPORT int32_t Prob2x2Contingency(const TInt2DArray& Tab, double& Prob);
// Fisher's exact test: PLower = P(a <= observed a), PUpper = P(a >= observed a), PTwo the sum
// over the tables no more probable than the observed one. Codes as Prob2x2Contingency.
QELNUMORIX_EXPORT int32_t FisherExactTest(const TInt2DArray& Tab, double& PLower, double& PUpper, double& PTwo);
// Adjusted Rand index of a table whose last column holds the row totals, whose last row holds
// the column totals and whose last cell holds N (margins taken as given). Raises
// EQELStatisError "AdjustedRandIx: empty table" for a table without a data cell.
QELNUMORIX_EXPORT double AdjustedRandIx(const TInt2DArray& Tab);
// Goodman and Kruskal's lambda, rows predicted from columns and columns from rows, of a table
// with margins as for AdjustedRandIx. 0 done; -1 margins that do not match the data, -2 a
// table without a data cell.
QELNUMORIX_EXPORT int32_t Lambda(const TInt2DArray& Tab, double& LambdaRow, double& LambdaCol);

}  // namespace qel
