// Pearson's correlation and its test against a hypothetical value, the Theil-Sen robust line,
// the Durbin-Watson statistic with its 5 % bounds, Akaike's information criterion, the Gini
// coefficient, a percentile of part of an array and an adaptive Gaussian kernel estimate of a
// probability density.
//
// Arrays are 0-based, vectors 1-based. Results are codes or sentinel values; nothing raises.
#pragma once

#include <cstdint>

#include "qel/base/Qel_qelbase/events.h"
#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/Qel_statis/unit.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

class TVector;

// Pearson's r of the pairs (x[i], y[i]); 0 when either has no spread. Result 0; -2 lengths that
// differ, -1 fewer than 3 pairs (r untouched on both). Sums are shifted by the first pair, so a
// large common offset costs no digits; r is kept within -1..1.
QELNUMORIX_EXPORT int32_t PearsonCorrCoeff(const TDoubleArray& x, const TDoubleArray& y, double& r);
// r as PearsonCorrCoeff and p, the two-sided probability of a deviation of r from rho0 at least
// as large as the one seen: t = (r - rho0) sqrt(n - 2) / sqrt((1 - r^2)(1 - rho0^2)) against
// Student's t with n - 2 degrees of freedom (p = 1 for r = rho0). |r| = 1 or |rho0| = 1 with
// r != rho0 gives p = 0. Results as PearsonCorrCoeff, and -3 when rho0 lies outside -1..1 or is
// NaN (r is computed all the same); p is untouched unless the result is 0.
QELNUMORIX_EXPORT int32_t CorrTest(const TDoubleArray& x, const TDoubleArray& y, double rho0, double& r, double& p);
// Median of the pairwise slopes (1e99 for equal x) and median of y - slope x, with 95 % bounds
// of the slope (ranks of Kendall's variance) and the intercepts of those bounds. Result 0; -1
// fewer than 3 points, -2 x of another length, -3 x not monotone (outputs untouched on these);
// -4 fewer than 10 points, the estimates computed all the same. Holds and sorts all n(n - 1)/2
// slopes: memory of n(n - 1)/2 doubles (4 GiB at n = 32,768) and O(n^2 log n) time. The slopes
// lie in a work buffer that the platform's work-buffer cache keeps for the next call up to n =
// 5,793 (workbuffers.h: at most 32 buffers, 128 MiB in all, for the whole process), which a host
// sees as resident memory (about 62 MiB after n = 4000).
QELNUMORIX_EXPORT int32_t TheilSenEstimator(const TDoubleArray& x, const TDoubleArray& y, double& slope,
                                            double& intercept, double& slopeLow, double& slopeHigh,
                                            double& interceptLow, double& interceptHigh);

// Sum of squared successive differences over the sum of squares. 2.0 for fewer than 3 values,
// whatever they hold (NaN and infinities too: that rule comes first); from 3 values on NaN when
// one is not finite, else 0.0 when all are 0. The sums run on the residuals scaled by powers of
// two (exactly), so no square overflows or underflows: residuals times a power of two that
// leaves them exact give the same statistic to the bit, anywhere in the doubles. Any other
// factor rounds the residuals, and their squares and sums round in turn: [2, -8, 7, 4] and 0.1
// times it differ by 5.3e-16. Against the exact statistic of the given doubles: within
// (n + 2) 2^-52 relative, the rounding of the two sums; measured over normal, autocorrelated and
// widely spread residuals at scales from 1e-310 to 1e308, at most 6.5e-16 for up to 10 values,
// 1.4e-15 at 100, 3.1e-15 at 1000, 1.2e-14 at 10^4 and 3.2e-14 at 10^5. One pass, O(n), nothing
// allocated.
QELNUMORIX_EXPORT double DurbinWatson(const TDoubleArray& residuals);
// The 5 % bounds for n values and k regressors besides the constant: tabulated up to n = 100,
// fitted corrections to 2 + z sqrt(4 / n) above. False, dL and dU untouched, unless n - k >= 5,
// 1 <= k <= 20 and 5 <= n <= 2000.
QELNUMORIX_EXPORT bool DurbinWatsonCrit5pct(int32_t n, int32_t k, double& dL, double& dU);

// n ln(rss / n) + 2 k; where rss / n is not positive the IEEE result (-inf for rss = 0, NaN
// below).
QELNUMORIX_EXPORT double AkaikeInfCrit(int32_t n, int32_t k, double rss);
// Sum over all ordered pairs of |x(i) - x(j)| / (2 n sum x); 0.0 for an empty array and for
// values that sum to 0.
QELNUMORIX_EXPORT double GiniCoeff(const TDoubleArray& data);
// value := the element of rank round(perc m / 100) (at most m - 1) of data[first..last] (m
// elements); the caller's array is not changed. value := 0 first. Result 0; -1 first or last
// outside the array, -3 first > last, -2 perc outside 0..100 (a later test replaces an earlier
// result).
QELNUMORIX_EXPORT int32_t PercentileOfArray(const TDoubleArray& data, double perc, int32_t first, int32_t last,
                                            double& value);

// Adaptive Gaussian kernel estimate of the density of data at numPoints + 1 equidistant points
// from xLow to xHigh, written to density (resized to numPoints + 1 elements). Each value's
// kernel is width times its local scale: the mean gap between neighbouring values within
// radius of it (radius itself, or radius / count when those gaps are all 0, where none are).
// data is left sorted ascending. ixMax and ixMin: the first element with the largest and the
// smallest density (0 when none qualifies). onProgress (when assigned) hears the percentage
// after each value and each point. Result 0; -1 numPoints outside 10..10000, -2 width <= 0, -3
// radius <= 0, -4 data or density nil (each replacing the earlier ones; nothing else happens).
QELNUMORIX_EXPORT int32_t EstimateProbDensity(TVector* data, TVector* density, double xLow, double xHigh, double width,
                                              double radius, int32_t numPoints, int32_t& ixMin, int32_t& ixMax,
                                              const TOnPercentDoneEvent& onProgress);

}  // namespace qel
