// The radix-2 transform behind TFastFourier, on interleaved complex data (re, im, re, im, ...).
#pragma once

#include <cstddef>

#include "qel/base/Qel_qelbase/types.h"

namespace qel::fourier_internal {

// The twiddle factors of every stage for blocks of n complex values: the stage that combines
// halves of `half` values uses e^(+i pi k / half), k = 0..half - 1, stored as the complex entry
// half + k (2n doubles in all; entry 0 unused).
void BuildFftTwiddles(TDoubleArray& Tw, size_t n);

// Bit-reversal reordering of n complex values in place.
void FftBitReverse(double* d, size_t n);

// The forward transform with the positive exponent, unscaled, in place, natural order in and
// out (n a power of two, Tw from BuildFftTwiddles(n)). Every CPU path gives the same bits.
void FftForward(double* d, size_t n, const double* Tw);

}  // namespace qel::fourier_internal
