// Tests on signs, signed ranks and runs: the binomial probability of an observed number of
// successes, Wilcoxon's signed-rank test with its critical values, and the Wald-Wolfowitz runs
// test of a binary sequence (exact for up to 25 of each kind, normal approximation above),
// directly or on the values above and below the median.
#pragma once

#include <array>
#include <cstdint>

#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

class TBitFld;
class TVector;

// The two-sided levels of the signed-rank critical-value table, by column.
inline constexpr std::array<double, 5> WILCOXONSRLEVELS = {0.1, 0.05, 0.02, 0.01, 0.001};

// C(n, k) p0^k (1 - p0)^(n - k) for k true values among n. -1.0 for n < 3, -2.0 for p0 outside
// 0..1, -3.0 when p0^k or (1 - p0)^(n - k) is 0.
QELNUMORIX_EXPORT double BinomSignTest(const TBoolArray& data, double p0);
// Critical value T of the signed-rank statistic (the smaller rank sum) for n pairs at level
// alpha: up to n = 100 from a parabola fitted in ln(level) to the tabulated row (so it may
// differ by one from the table), above by the normal approximation. 64-bit: beyond n of about
// 92,700 the value leaves the 32-bit range. -1 for n outside 8..1000000 or alpha outside
// 0.0005..0.2.
QELNUMORIX_EXPORT int64_t WilcoxonSRQuantile(int32_t n, double alpha, bool twoSided);
// Signed-rank test of paired samples (equal pairs dropped): W the rank sum of the positive
// differences, median the median difference, tLow and tHigh the critical bounds (W <= tLow or
// W >= tHigh is significant; tLow -1 and tHigh nz(nz + 1)/2 + 1 when no critical value
// exists). 0 done; -1 a sample of fewer than 8 values, -2 lengths differ, -3 alpha outside
// (0, 1] (a later test replaces an earlier result; outputs 0 on refusal).
QELNUMORIX_EXPORT int32_t WilcoxonSignedRankTest(const TDoubleArray& data1, const TDoubleArray& data2, double alpha,
                                                 bool oneSided, double& median, double& W, double& tLow, double& tHigh);
// P(at most runs runs) in a random arrangement of n1 items of one kind and n2 of the other;
// exact up to 25 of each, through logarithms of the binomial coefficients above.
QELNUMORIX_EXPORT double ExactRunsTest(int32_t n1, int32_t n2, int32_t runs);
// True when the sequence departs from randomness at the 5 % level; p the probability on the
// side of the observed number of runs. The bit field holds bits 0..Size. An empty array gives
// false with p = -1.0.
QELNUMORIX_EXPORT bool RunsTest(const TBitFld& bits, double& p);
QELNUMORIX_EXPORT bool RunsTest(const TBoolArray& data, double& p);
// The runs test of the values above (true) and not above the median: for the vector the
// interpolated median of TVector::Quartiles, for the array the element of rank round(n/2) of
// PercentileOfArray. False with p = -1.0 when no median exists (an empty array).
QELNUMORIX_EXPORT bool RunsTestSerial(const TVector& data, double& p);
QELNUMORIX_EXPORT bool RunsTestSerial(const TDoubleArray& data, double& p);

}  // namespace qel
