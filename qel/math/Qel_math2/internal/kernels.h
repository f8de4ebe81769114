// The numeric kernels of the covariance, each with an AVX2 version and the baseline, chosen at
// run time. Both versions give the same bits: every product-sum is fused (the baseline calls
// std::fma) and done in the same order.
#pragma once

#include <cmath>
#include <cstddef>

namespace qel::math2_internal {

// Cross products of the columns of a packed block Y of n rows (see covariance.cpp): for the
// rows i in [i0, i1) and the columns j <= i, C[(i - i0) * ldc + j] := the running sum over
// k = 0 .. n - 1 of Y(k, i) Y(k, j) (Diff false) or of (Y(k, j) - Y(k, i))^2 (Diff true), each
// step fused, starting from +0. Y(k, c) lies at Yp[(c / 8) * 8 * n + k * 8 + c % 8]; the
// columns up to the next multiple of 8 exist (zeros). i0 is a multiple of 8; C has room for
// the rows up to the next multiple of 4 above i1 and ldc >= i1 rounded up to 8 (cells with
// j > i and the rows past i1 may be written too).
using TCrossProducts = void(const double* Yp, size_t n, size_t i0, size_t i1, bool Diff, double* C, size_t ldc);
TCrossProducts* SelectCrossProducts();

}  // namespace qel::math2_internal
