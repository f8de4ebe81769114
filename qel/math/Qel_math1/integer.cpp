#include "qel/math/Qel_math1/integer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "qel/base/Qel_univconst.h"
#include "qel/math/Qel_math1/unit.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

// Magnitudes as unsigned values: |-2147483648| = 2^31 has no 32-bit signed form, and Euclid on
// the wrapped value would never end.
uint32_t Magnitude(int32_t a) { return a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a); }

uint32_t Euclid(uint32_t a, uint32_t b) {
  while (b != 0) {
    const uint32_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

constexpr int kPrimeCount = 4792;
constexpr int32_t kLargestPrime = 46337;  // the largest prime not above sqrt(2^31 - 1)

constexpr std::array<int32_t, kPrimeCount> kPrimes = [] {
  std::array<int32_t, kPrimeCount> primes{};
  std::array<bool, kLargestPrime + 1> composite{};
  int count = 0;
  for (int32_t i = 2; i <= kLargestPrime; ++i) {
    if (composite[i]) continue;
    primes[count++] = i;
    if (i > kLargestPrime / i) continue;
    for (int32_t j = i * i; j <= kLargestPrime; j += i) composite[j] = true;
  }
  if (count != kPrimeCount) throw "prime table size";
  return primes;
}();
static_assert(kPrimes[0] == 2 && kPrimes[kPrimeCount - 1] == kLargestPrime);

}  // namespace

int32_t GreatestCommonDivisor(int32_t a, int32_t b) { return static_cast<int32_t>(Euclid(Magnitude(a), Magnitude(b))); }

int32_t GreatestCommonDivisor(const TIntArray& Data) {
  if (Data.empty()) return 0;
  int32_t g = Data[0];
  for (size_t i = 1; i < Data.size(); ++i) g = GreatestCommonDivisor(Data[i], g);
  return g;
}

double GreatestCommonDivisor(double a, double b, int32_t Decimals) {
  if (!std::isfinite(a) || !std::isfinite(b)) return std::nan("");
  Decimals = std::clamp(Decimals, 0, 12);
  double eps = 1.0;
  for (int32_t i = 0; i < Decimals; ++i) eps /= 10;
  a = std::fabs(a);
  b = std::fabs(b);
  for (;;) {
    if (b > a) std::swap(a, b);
    if (std::fabs(b) < eps) return a;
    const double q = std::floor(a / b);
    double r = a - q * b;
    // A quotient beyond 32 bits, or a remainder that rounding made negative beyond the
    // tolerance, would stall the recursion (or cycle for ever): take the exact remainder.
    if (!(q < 2147483648.0 && r > -eps)) r = std::fmod(a, b);
    a = b;
    b = r;
  }
}

double GreatestCommonDivisor(const TDoubleArray& Data, int32_t Decimals) {
  if (Data.empty()) return 0.0;
  double g = Data[0];
  for (size_t i = 1; i < Data.size(); ++i) g = GreatestCommonDivisor(Data[i], g, Decimals);
  return g;
}

// Dividing by the greatest common divisor gives the same end state as repeated passes of trial
// divisions by 2 .. min(|n|, |d|), without their cost for large coprime terms.
void CancelFraction(int32_t& Numerator, int32_t& Denominator) {
  if (Numerator == 0 || Denominator == 0) return;
  const int64_t g = Euclid(Magnitude(Numerator), Magnitude(Denominator));
  if (g < 2) return;
  Numerator = static_cast<int32_t>(Numerator / g);
  Denominator = static_cast<int32_t>(Denominator / g);
}

int64_t ProductConsecInts(int32_t a, int32_t b) {
  if (a > b) std::swap(a, b);
  if (a == 0) return 0;
  if (a < 0) return -2;
  const int64_t limit = uc_MaxInt64 / b;
  int64_t p = 1;
  int64_t i = a;
  while (i <= b && p < limit) p *= i++;
  return i <= b ? -1 : p;
}

double Factorial(int32_t n) {
  if (n < 0) throw EQELMath1Error("Factorial: negative argument");
  if (n > 1000) throw EQELMath1Error("Factorial: argument too big");
  double f = 1.0;
  for (int32_t i = 2; i <= n; ++i) f *= i;
  return f;
}

int32_t ListOfPrimes(int32_t i) { return i >= 1 && i <= kPrimeCount ? kPrimes[i - 1] : 0; }

bool IsPrime(int32_t n) {
  const int64_t m = std::abs(int64_t{n});
  const int64_t last = Trunc(std::sqrt(static_cast<double>(m)));
  for (int64_t d = 2; d <= last; ++d) {
    if (m % d == 0) return false;
  }
  return true;
}

TIntArray FindPrimeFactors(int32_t n) {
  TIntArray factors;
  if (n < 2) return factors;
  factors.reserve(32);
  int32_t m = n;
  const int64_t limit = Trunc(std::sqrt(static_cast<double>(n))) + 1;
  int i = 0;
  while (i < kPrimeCount && kPrimes[i] < limit) {
    if (m % kPrimes[i] != 0) {
      ++i;
    } else {
      m /= kPrimes[i];
      factors.push_back(kPrimes[i]);
    }
  }
  if (m >= 2) factors.push_back(m);
  factors.shrink_to_fit();
  return factors;
}

}  // namespace qel
