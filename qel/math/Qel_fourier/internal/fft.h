// The radix-2 transform behind TFastFourier, on interleaved complex data (re, im, re, im, ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "qel/base/Qel_qelbase/types.h"

namespace qel::fourier_internal {

// The twiddle factors of every stage for blocks of n complex values: the stage that combines
// halves of `half` values uses e^(+i pi k / half), k = 0..half - 1, stored as the complex entry
// half + k (2n doubles in all; entry 0 unused).
void BuildFftTwiddles(TDoubleArray& Tw, size_t n);

// The exchanges of the bit-reversal reordering of small blocks (below kFftTiledBits bits) as
// pairs i < j; empty for larger blocks, which are reordered tile by tile.
constexpr unsigned kFftTiledBits = 12;
void BuildFftBitRevPairs(std::vector<uint32_t>& Pairs, size_t n);

// Bit-reversal reordering of n complex values in place (Pairs from BuildFftBitRevPairs(n)).
void FftBitReverse(double* d, size_t n, const std::vector<uint32_t>& Pairs);

// The forward transform with the positive exponent, unscaled, in place, natural order in and
// out (n a power of two, Tw and Pairs built for n). Every CPU path gives the same bits.
void FftForward(double* d, size_t n, const double* Tw, const std::vector<uint32_t>& Pairs);

}  // namespace qel::fourier_internal
