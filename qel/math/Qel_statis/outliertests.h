// Outlier tests of Dean and Dixon and of Grubbs; the Kolmogorov-Smirnov and Lilliefors distances
// of data from the standard normal distribution.
//
// Arrays are 0-based, vectors 1-based. The sorting and standardising forms change the caller's
// data, as each says; the others leave them as they are.
#pragma once

#include <cstdint>

#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/Qel_statis/unit.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

class TVector;

// Upper critical value of Dixon's ratio (r10 for n = 3..7, r11 for 8..10, r21 for 11..13, r22
// for 14..100) at level alpha; -1.0 for n outside 3..100.
QELNUMORIX_EXPORT double DeanDixonCriticalValues(int32_t n, TSignifLevelEx alpha);
// The 0-based index of the first element equal to the outlying extreme when its ratio
// (statistic) exceeds the critical value, else -1. Raises EQELStatisError "DeanDixonTest: number
// of data points is too low" below 3 values and "... too high" above 100. The sort of the copy
// clears AbortMathProc and ends early when it is set meanwhile (the test goes on regardless).
QELNUMORIX_EXPORT int32_t DeanDixonTest(const TDoubleArray& data, TSignifLevelEx alpha, double& statistic);
// The same on the vector's elements; the 1-based element number, or -1. Nil counts as no data.
QELNUMORIX_EXPORT int32_t DeanDixonTest(const TVector* data, TSignifLevelEx alpha, double& statistic);

// (n - 1) / sqrt(n) sqrt(t^2 / (n - 2 + t^2)), t Student's quantile for n - 2 degrees of freedom
// at 1 - alpha / (2 n) (twoSided) or 1 - alpha / n; -1.0 unless 0 < alpha < 1 and n >= 3.
// Within 1e-12 relative for alpha down to 1e-300.
QELNUMORIX_EXPORT double GrubbsCriticalValues(int32_t n, double alpha, bool twoSided);
// G := the largest |x - mean| / s (sample standard deviation); outlier := the position of its
// first occurrence when G exceeds the two-sided critical value, else -1 (1-based for the vector,
// 0-based for the array). Result 0; -2 for fewer than 4 values, -1 unless 0 < alpha < 1 (G 0 and
// outlier -1 then). Data without spread give 0 with G = 0.
QELNUMORIX_EXPORT int32_t GrubbsTest(const TVector* data, double alpha, double& G, int32_t& outlier);
QELNUMORIX_EXPORT int32_t GrubbsTest(const TDoubleArray& data, double alpha, double& G, int32_t& outlier);

// The largest distance between the empirical distribution of the data and the standard normal
// one (0.0 without data), Phi from nDistriIntegral. Unless sorted, the data are first sorted
// ascending in place.
QELNUMORIX_EXPORT double PerformKSNormalityTest(TVector* data, bool sorted);
QELNUMORIX_EXPORT double PerformKSNormalityTest(TDoubleArray& data, bool sorted);
// The same after standardising the data in place (sorted first unless sorted): the vector by
// TVector::Standardize (values without spread stay as they are; below 3 elements only centred),
// the array by its mean and sample standard deviation, taken as 1 when it is 0.
QELNUMORIX_EXPORT double PerformLillieforsTest(TVector* data, bool sorted);
QELNUMORIX_EXPORT double PerformLillieforsTest(TDoubleArray& data, bool sorted);

}  // namespace qel
