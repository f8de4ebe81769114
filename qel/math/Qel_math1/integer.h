// Greatest common divisors, fractions, products of consecutive integers, factorials, primes.
#pragma once

#include <cstdint>

#include "qel/base/Qel_qelbase.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// Euclid on |a| and |b|; (0, 0) gives 0, (a, 0) gives |a|. The magnitude 2^31 (only reached
// with -2147483648 as both or the only non-zero input) wraps to -2147483648.
QELNUMORIX_EXPORT int32_t GreatestCommonDivisor(int32_t a, int32_t b);
// Folds the pairwise divisor over the array, starting from Data[0]; 0 for an empty array.
QELNUMORIX_EXPORT int32_t GreatestCommonDivisor(const TIntArray& Data);
// Euclid on |a| and |b| that stops at a remainder below 10^-Decimals (Decimals clamped to
// 0 .. 12). NaN when a or b is not finite.
QELNUMORIX_EXPORT double GreatestCommonDivisor(double a, double b, int32_t Decimals);
// Folds the pairwise divisor over the array, starting from Data[0]; 0 for an empty array.
QELNUMORIX_EXPORT double GreatestCommonDivisor(const TDoubleArray& Data, int32_t Decimals);

// Cancels the fraction to lowest terms, keeping the signs. A zero numerator or denominator
// leaves both unchanged.
QELNUMORIX_EXPORT void CancelFraction(int32_t& Numerator, int32_t& Denominator);

// a * (a + 1) * ... * b with the bounds taken in either order; 0 when the lower bound is 0,
// -2 when it is negative, -1 when the product would not fit (the running product must stay
// below uc_MaxInt64 div b before each factor).
QELNUMORIX_EXPORT int64_t ProductConsecInts(int32_t a, int32_t b);

// n! in floating point; EQELMath1Error for n < 0 or n > 1000. Above 170 the result is +inf.
QELNUMORIX_EXPORT double Factorial(int32_t n);

// The i-th prime for 1 <= i <= 4792 (2, 3, 5, ..., 46337), else 0.
QELNUMORIX_EXPORT int32_t ListOfPrimes(int32_t i);
// Trial division by 2 .. Trunc(sqrt(|n|)): numbers without such a divisor count as prime,
// among them 0, 1, -1 and the negatives of primes.
QELNUMORIX_EXPORT bool IsPrime(int32_t n);
// The prime factors of n in ascending order with repetition; empty for n < 2.
QELNUMORIX_EXPORT TIntArray FindPrimeFactors(int32_t n);

}  // namespace qel
