#include "qel/math/Qel_math1/random.h"

#include <atomic>
#include <cmath>
#include <numbers>

#include "qel/math/Qel_math1/internal/random_state.h"
#include "qel/math/Qel_math1/unit.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/random.h"

namespace qel {

namespace {

// Relaxed atomics: the routines are not meant for concurrent use, but a concurrent call must
// not be a data race.
constinit std::atomic<bool> gGaussCached{false};
constinit std::atomic<double> gGaussCache{0.0};

constexpr int32_t kM1 = 1001003, kM2 = 990923, kM3 = 1400423;
constinit std::atomic<int32_t> gSeed1{0}, gSeed2{0}, gSeed3{0};

// A zero word is a fixed point of its multiplicative generator (the moduli are prime, so no
// other word ever reaches zero). One or two frozen words still leave a working generator and
// are kept, so that every seed gives its documented sequence; all three frozen (a Seed that is
// a multiple of 990923) would return 0 for ever and restarts from words of 1 instead.
void SetSeeds(int32_t s1, int32_t s2, int32_t s3) {
  if (s1 == 0 && s2 == 0 && s3 == 0) s1 = s2 = s3 = 1;
  gSeed1.store(s1, std::memory_order_relaxed);
  gSeed2.store(s2, std::memory_order_relaxed);
  gSeed3.store(s3, std::memory_order_relaxed);
}

// s * a mod m with the remainder's sign following the dividend.
int32_t Step(int32_t s, int32_t a, int32_t m) { return static_cast<int32_t>(int64_t{s} * a % m); }

}  // namespace

namespace math1_internal {
void StartRandomState() {
  gGaussCached.store(false, std::memory_order_relaxed);
  // Drawn in this order from the platform generator, which the base units left seeded.
  const int32_t s1 = RoundInt(Random() * 990000);
  const int32_t s2 = RoundInt(Random() * 990000);
  const int32_t s3 = RoundInt(Random() * 990000);
  SetSeeds(s1, s2, s3);
}
}  // namespace math1_internal

bool BRandom(double p) { return p >= 1.0 || Random() < p; }

double CRandom(double Location, double Scale) {
  return Location + Scale * std::tan((Random() - 0.5) * std::numbers::pi);
}

double GRandom() {
  if (gGaussCached.exchange(false, std::memory_order_relaxed)) return gGaussCache.load(std::memory_order_relaxed);
  double u, v, s;
  do {
    u = 2.0 * Random() - 1.0;
    v = 2.0 * Random() - 1.0;
    s = u * u + v * v;
  } while (!(s > 0.0 && s < 1.0));
  const double f = std::sqrt(-2.0 * std::log(s) / s);
  gGaussCache.store(u * f, std::memory_order_relaxed);
  gGaussCached.store(true, std::memory_order_relaxed);
  return v * f;
}

double LongRand(int32_t Seed) {
  if (Seed != 0) {
    const int32_t r = Seed % kM2;
    const uint32_t ur = static_cast<uint32_t>(r);
    // 32-bit shifts that may wrap, done on the unsigned pattern.
    const int32_t x2 = static_cast<int32_t>((ur << 8) ^ ur);
    const int32_t x3 = static_cast<int32_t>((ur << 16) ^ ur);
    SetSeeds(WrapAbs(r), WrapAbs(x2) % kM2, WrapAbs(x3) % kM2);
  }
  const int32_t s1 = Step(gSeed1.load(std::memory_order_relaxed), 1187, kM1);
  const int32_t s2 = Step(gSeed2.load(std::memory_order_relaxed), 983, kM2);
  const int32_t s3 = Step(gSeed3.load(std::memory_order_relaxed), 1283, kM3);
  gSeed1.store(s1, std::memory_order_relaxed);
  gSeed2.store(s2, std::memory_order_relaxed);
  gSeed3.store(s3, std::memory_order_relaxed);
  const double x = static_cast<double>(s1) / kM1 + static_cast<double>(s2) / kM2 + static_cast<double>(s3) / kM3;
  return x - Int(x);
}

}  // namespace qel
