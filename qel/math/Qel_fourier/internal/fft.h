// The radix-2 transform behind TFastFourier, on interleaved complex data (re, im, re, im, ...).
#pragma once

#include <cstddef>

#include "qel/base/Qel_qelbase/types.h"

namespace qel::fourier_internal {

// The twiddle factors of every stage for blocks of n complex values: the stage that combines
// halves of `half` values uses w_k = e^(+i pi k / half), k = 0..half - 1. The stage's entries
// start at double 2 half and come in groups of four (fewer for half < 4): the real parts of
// the group, then its imaginary parts (2n doubles in all; the first two unused). Tw holds
// FftTwiddleLen(n) doubles, the table from FftTwiddleTable(Tw) on, which FftForward takes.
void BuildFftTwiddles(TDoubleArray& Tw, size_t n);
size_t FftTwiddleLen(size_t n);
const double* FftTwiddleTable(const TDoubleArray& Tw);

// The forward transform with the positive exponent, unscaled, in place, natural order in and
// out (n a power of two, Tw the table built for n). The butterflies are those of the radix-2 transform by decimation in
// time after the bit-reversal reordering, each w b formed as (wr br - wi bi, wr bi + wi br), with the exact twiddles 1
// and i of the first two stages left out. Every CPU path gives the same bits. Work: nullptr, or FftWorkLen(d, n)
// doubles the transform may use (the samples are transformed there when they lie where the passes would straddle cache
// lines; the same bits either way).
void FftForward(double* d, size_t n, const double* Tw, double* Work);

// The doubles of work array FftForward can use for samples at d, or 0 where it works in place.
size_t FftWorkLen(const double* d, size_t n);

}  // namespace qel::fourier_internal
