// The exact sign of a sum of two products of differences, the orientation test of a point
// against a line through two others.
#pragma once

#include <cmath>

namespace qel::geomap_internal {

// Rounding moves (A1 - A2)·(B1 - B2) + (C1 - C2)·(D1 - D2), taken in double as l + r, by at most
// 4.01 units of 2^-53 of |l| + |r| (three roundings in each product, one in the sum; differences
// and sums below the normal range are exact) and 2^-1074 more where the products underflow. The
// bound below is more than that after its own rounding.
inline constexpr double kCrossSumErrorFactor = 8 * 0x1p-53;
inline constexpr double kCrossSumErrorFloor = 0x1p-1072;

// The sign of the sum from the eight products of the arguments, added exactly as whole numbers
// over the span of their exponents (at most 66 words of 64 bits, on the stack); 0 for arguments
// that are not all finite.
int CrossSumSignBySums(double A1, double A2, double B1, double B2, double C1, double C2, double D1, double D2);

// The sign (-1, 0 or 1) of (A1 - A2)·(B1 - B2) + (C1 - C2)·(D1 - D2) in exact arithmetic, for any
// finite arguments (differences and products that overflow, underflow or cancel included); 0
// for arguments that are not all finite. Cost: the value in double and its error bound, about a
// dozen operations, wherever the bound decides: everywhere but within about 8 units in the last
// place of |l| + |r| from 0 and where a difference or product overflows; there the sums (about
// 100 ns).
inline int ExactCrossSumSign(double A1, double A2, double B1, double B2, double C1, double C2, double D1, double D2) {
  const double l = (A1 - A2) * (B1 - B2), r = (C1 - C2) * (D1 - D2);
  const double value = l + r;
  // Not finite (an overflow, or an argument): the bound is infinite or NaN and decides nothing.
  const double bound = kCrossSumErrorFactor * (std::fabs(l) + std::fabs(r)) + kCrossSumErrorFloor;
  if (std::fabs(value) > bound) return value > 0 ? 1 : -1;
  return CrossSumSignBySums(A1, A2, B1, B2, C1, C2, D1, D2);
}

}  // namespace qel::geomap_internal
