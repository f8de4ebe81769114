/*
 * Tests the integer helpers mostly through tables of inputs and expected results: common divisors
 * and fractions, products and factorials, primes, and bit operations. The tables concentrate on
 * zero, negative numbers and the ends of the 32-bit range, where taking an absolute value or
 * multiplying would overflow. Errors are reported in different ways, by a marker value, an empty
 * list or an exception, and the cases fix which one applies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "qel/math/Qel_math1.h"

namespace qel {
namespace {

// 32-bit edge values: no overflow on the way (the UB sanitizer watches) and sound results.
TEST(IntegerWrap, EdgeValues) {
  struct Gcd {
    int32_t a, b, g;
  } gcds[] = {
      {-12, 18, 6},
      {18, -12, 6},
      {0, 0, 0},
      {-7, 0, 7},
      {0, -7, 7},
      {INT32_MIN, 6, 2},
      {INT32_MIN, INT32_MAX, 1},
      {INT32_MIN, 0, INT32_MIN},  // 2^31 has no positive 32-bit form
      {INT32_MIN, INT32_MIN, INT32_MIN},
  };
  for (const auto& c : gcds) EXPECT_EQ(GreatestCommonDivisor(c.a, c.b), c.g) << c.a << ' ' << c.b;

  // Both parts are divided in place by their common divisor and keep their own signs, so 12/-18
  // becomes 2/-3 and not -2/3. A zero on either side leaves the pair as it is: 0/5 does not become
  // 0/1.
  struct Fraction {
    int32_t n, d, n2, d2;
  } fractions[] = {
      {12, -18, 2, -3},
      {0, 5, 0, 5},
      {5, 0, 5, 0},
      {-6, -4, -3, -2},
      {INT32_MIN, 2, -1073741824, 1},
      {INT32_MIN, INT32_MIN, -1, -1},
      {INT32_MAX, INT32_MAX, 1, 1},
      {2147483629, 2147483587, 2147483629, 2147483587},  // two large primes: nothing to cancel
      {46337 * 46337, 46337, 46337, 1},
  };
  for (const auto& c : fractions) {
    int32_t n = c.n, d = c.d;
    CancelFraction(n, d);
    EXPECT_EQ(n, c.n2) << c.n << '/' << c.d;
    EXPECT_EQ(d, c.d2) << c.n << '/' << c.d;
  }

  // Bit 31 is the sign bit, so setting it alone gives INT32_MIN.
  EXPECT_EQ(DecodeLong(31), INT32_MIN);
  EXPECT_EQ(EncodeLong(INT32_MIN), 31);
  EXPECT_EQ(ProductConsecInts(INT32_MAX, INT32_MAX), INT32_MAX);
  EXPECT_EQ(ProductConsecInts(1, INT32_MAX), -1);
  EXPECT_EQ(ProductConsecInts(INT32_MIN, 3), -2);
  EXPECT_FALSE(IsPrime(INT32_MIN));
  EXPECT_TRUE(IsPrime(INT32_MAX));
  EXPECT_TRUE(IsPrime(-INT32_MAX));
}

TEST(GreatestCommonDivisor, ArraysAndReals) {
  EXPECT_EQ(GreatestCommonDivisor(TIntArray{12, -18, 30}), 6);
  EXPECT_EQ(GreatestCommonDivisor(TIntArray{-4}), -4);  // a single element is returned as it is
  EXPECT_EQ(GreatestCommonDivisor(TIntArray{}), 0);

  EXPECT_NEAR(GreatestCommonDivisor(0.6, 0.4, 3), 0.2, 1e-12);
  EXPECT_NEAR(GreatestCommonDivisor(-0.6, 0.4, 3), 0.2, 1e-12);
  EXPECT_NEAR(GreatestCommonDivisor(7.5, 2.5, 20), 2.5, 1e-12);  // Decimals clamped to 12
  EXPECT_EQ(GreatestCommonDivisor(3.0, 0.0, 3), 3.0);
  EXPECT_NEAR(GreatestCommonDivisor(TDoubleArray{1.2, 0.8, 2.0}, 6), 0.4, 1e-9);
  EXPECT_EQ(GreatestCommonDivisor(TDoubleArray{}, 6), 0.0);

  // Quotients beyond 32 bits and non-finite inputs end at once.
  EXPECT_NEAR(GreatestCommonDivisor(1e15, 0.5, 3), 0.5, 1e-9);
  EXPECT_TRUE(std::isnan(GreatestCommonDivisor(std::nan(""), 2.0, 3)));
  EXPECT_TRUE(std::isnan(GreatestCommonDivisor(INFINITY, 2.0, 3)));
}

TEST(GreatestCommonDivisor, RealEuclidEndsOnAnyFiniteInput) {
  const double values[] = {1e300, 3.0, 1e-12, 0.1, 7e-5, 1.7976931348623157e308, 123456.789, 2.0 / 3.0};
  for (const double a : values)
    for (const double b : values)
      for (const int decimals : {0, 6, 12}) {
        // The pairs mix magnitudes from 1e-12 up to the largest double, so quotients may overflow
        // or remainders never reach an exact zero. The test asks only that each call returns and
        // gives no NaN.
        const double g = GreatestCommonDivisor(a, b, decimals);
        EXPECT_FALSE(std::isnan(g)) << a << ' ' << b;
      }
}

// The limits may come in either order: 3 * 4 * 5 = 60 both ways. Failures are told by negative
// values: -2 for a negative limit, even when the range contains zero, and -1 for overflow. 20! is
// the last factorial that fits a signed 64-bit integer.
TEST(ProductConsecInts, OrderSignsAndOverflow) {
  struct Case {
    int32_t a, b;
    int64_t p;
  } cases[] = {
      {5, 3, 60}, {3, 5, 60}, {0, 4, 0}, {4, 0, 0}, {-1, 4, -2}, {1, 25, -1}, {1, 20, 2432902008176640000},
      {7, 7, 7},  {1, 1, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ProductConsecInts(c.a, c.b), c.p) << c.a << ' ' << c.b;
}

TEST(Factorial, ValuesAndErrors) {
  EXPECT_EQ(Factorial(0), 1);
  EXPECT_EQ(Factorial(1), 1);
  EXPECT_EQ(Factorial(10), 3628800);
  EXPECT_NEAR(Factorial(170), 7.257415615307994e306, 1e293);
  // 171! exceeds the double range and gives infinity without an error, while 1001 is refused with
  // an exception.
  EXPECT_EQ(Factorial(171), INFINITY);
  struct Case {
    int32_t n;
    const char* message;
  } errors[] = {{-1, "Factorial: negative argument"}, {1001, "Factorial: argument too big"}};
  for (const auto& c : errors) {
    try {
      Factorial(c.n);
      FAIL() << c.n;
    } catch (const EQELMath1Error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_THROW(Factorial(-1), EQELError);
}

TEST(Primes, TableTestAndFactors) {
  EXPECT_EQ(ListOfPrimes(0), 0);
  EXPECT_EQ(ListOfPrimes(1), 2);
  EXPECT_EQ(ListOfPrimes(2), 3);
  // Indexes start at 1 and positions outside the table give 0. The last entry, 46337, is the
  // largest prime whose square fits a signed 32-bit integer, so trial division by the table
  // settles any such number.
  EXPECT_EQ(ListOfPrimes(4792), 46337);
  EXPECT_EQ(ListOfPrimes(4793), 0);
  EXPECT_EQ(ListOfPrimes(-1), 0);
  for (int i = 1; i < 4792; ++i) ASSERT_LT(ListOfPrimes(i), ListOfPrimes(i + 1));

  // The sign is ignored, and 0 and 1 count as prime here, unlike in mathematics.
  struct IsPrimeCase {
    int32_t n;
    bool prime;
  } tests[] = {{0, true},   {1, true},  {-1, true},    {2, true},     {4, false},
               {-9, false}, {-7, true}, {46337, true}, {46339, false}};  // 46339 = 149 * 311
  for (const auto& c : tests) EXPECT_EQ(IsPrime(c.n), c.prime) << c.n;

  // Factors come in ascending order and are repeated by multiplicity; 1 and negative numbers give
  // an empty list. In the last case the cofactor 1073741789 lies far beyond the prime table and
  // must still be reported.
  struct FactorCase {
    int32_t n;
    TIntArray factors;
  } factors[] = {
      {360, {2, 2, 2, 3, 3, 5}},
      {97, {97}},
      {1, {}},
      {-8, {}},
      {2, {2}},
      {2147483647, {2147483647}},
      {1073741824, TIntArray(30, 2)},
      {46337 * 46337, {46337, 46337}},
      {2 * 1073741789, {2, 1073741789}},
  };
  for (const auto& c : factors) EXPECT_EQ(FindPrimeFactors(c.n), c.factors) << c.n;
}

TEST(Bits, Routines) {
  EXPECT_EQ(BitReversal(0x01), 0x80);
  EXPECT_EQ(BitReversal(0xB1), 0x8D);
  // The counter is an int because a uint8_t would wrap to 0 after 255 and the loop would not end.
  for (int b = 0; b < 256; ++b) ASSERT_EQ(BitReversal(BitReversal(static_cast<uint8_t>(b))), b);

  struct Case {
    int32_t i;
    uint8_t bit;
    int32_t lng;
  } decodes[] = {{-1, 0, 0}, {0, 1, 1}, {7, 128, 128}, {8, 0, 256}, {31, 0, INT32_MIN}, {32, 0, 0}};
  for (const auto& c : decodes) {
    EXPECT_EQ(DecodeBit(c.i), c.bit) << c.i;
    EXPECT_EQ(DecodeLong(c.i), c.lng) << c.i;
  }
  // EncodeLong gives the position of the lowest set bit, so -1 yields 0. Zero has no set bit and
  // yields 31, the same answer as INT32_MIN.
  EXPECT_EQ(EncodeLong(0), 31);
  EXPECT_EQ(EncodeLong(8), 3);
  EXPECT_EQ(EncodeLong(-1), 0);
  EXPECT_EQ(CountBits(0), 0);
  EXPECT_EQ(CountBits(0xFF), 8);
  EXPECT_EQ(CountBits(0xA5), 4);
  EXPECT_EQ(GrayCode(2), 3);
  EXPECT_EQ(GrayCode(0xFFFF), 0x8000);
  // Zero passes as well, so a caller that needs a real power of two must exclude it.
  EXPECT_TRUE(CheckPowerOfTwo(0));
  EXPECT_TRUE(CheckPowerOfTwo(0x80000000u));
  EXPECT_FALSE(CheckPowerOfTwo(6));
  EXPECT_FALSE(CheckPowerOfTwo(UINT32_MAX));
}

}  // namespace
}  // namespace qel
