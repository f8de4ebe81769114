#include "qel/platform/rtl/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "qel/base/Qel_stringl.h"
#include "qel/math/Qel_math1.h"
#include "qel/math/Qel_math1/internal/random_state.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {
namespace {

// The first LongRand value of the process, taken before any test reseeds the generator.
const double gFirstLongRand = LongRand(0);

TEST(Math1StartUp, RunOnceWithTheFeedbackCleared) {
  EXPECT_LT(Qel_math1_Unit.Counter(), 0);
  EXPECT_EQ(MathFeedBackProc, nullptr);
}

// The start-up draws the three seeds, in order, from the platform generator.
TEST(Math1StartUp, SeedsComeFromThePlatformGenerator) {
  SetRandSeed(2024);
  const int64_t s1 = RoundInt(Random() * 990000);
  const int64_t s2 = RoundInt(Random() * 990000);
  const int64_t s3 = RoundInt(Random() * 990000);
  SetRandSeed(2024);
  math1_internal::StartRandomState();
  const double x = static_cast<double>(s1 * 1187 % 1001003) / 1001003 +
                   static_cast<double>(s2 * 983 % 990923) / 990923 + static_cast<double>(s3 * 1283 % 1400423) / 1400423;
  EXPECT_EQ(LongRand(0), x - std::trunc(x));
}

// The base units start first and the string unit's scramble seeding is the last to use the
// platform generator, so every process starts LongRand from the words drawn right after it.
TEST(Math1StartUp, SeedsAreDrawnAfterTheBaseUnits) {
  InitScramble(ScrambleStartupSeed);
  math1_internal::StartRandomState();
  EXPECT_EQ(LongRand(0), gFirstLongRand);
}

TEST(BRandom, Limits) {
  for (int i = 0; i < 100; ++i) {
    EXPECT_TRUE(BRandom(1));
    EXPECT_TRUE(BRandom(5));
    EXPECT_FALSE(BRandom(0));
    EXPECT_FALSE(BRandom(-1));
  }
  // p = 1 and above decide without a draw.
  const int32_t seed = RandSeed();
  BRandom(1);
  EXPECT_EQ(RandSeed(), seed);
}

TEST(CRandom, CentredOnLocation) {
  SetRandSeed(5);
  int below = 0;
  for (int i = 0; i < 2000; ++i) below += CRandom(10, 2) < 10;
  EXPECT_NEAR(below, 1000, 150);
}

TEST(GRandom, PolarPairIsReturnedInTwoCalls) {
  // Use up a waiting deviate (a call that draws nothing consumed it).
  SetRandSeed(99);
  GRandom();
  if (RandSeed() != 99) GRandom();

  const int32_t seed = 31337;
  SetRandSeed(seed);
  double u, v, s;
  do {
    u = 2 * Random() - 1;
    v = 2 * Random() - 1;
    s = u * u + v * v;
  } while (!(s > 0 && s < 1));
  const double f = std::sqrt(-2 * std::log(s) / s);

  SetRandSeed(seed);
  EXPECT_EQ(GRandom(), v * f);
  const int32_t after = RandSeed();
  EXPECT_EQ(GRandom(), u * f);
  EXPECT_EQ(RandSeed(), after);  // the second of the pair costs no draw
}

TEST(GRandom, StandardNormalMoments) {
  SetRandSeed(1);
  double sum = 0, sum2 = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const double g = GRandom();
    sum += g;
    sum2 += g * g;
  }
  EXPECT_NEAR(sum / n, 0.0, 0.03);
  EXPECT_NEAR(sum2 / n, 1.0, 0.05);
}

std::vector<double> Draws(int32_t seed, int n) {
  std::vector<double> r{LongRand(seed)};
  for (int i = 1; i < n; ++i) r.push_back(LongRand(0));
  return r;
}

TEST(LongRand, ReseedRepeatsTheSequence) {
  const auto first = Draws(12345, 3);
  LongRand(777);
  EXPECT_EQ(Draws(12345, 3), first);

  // Seed 1: words 1, 257 and 65537 before the first step.
  const double x = 1187.0 / 1001003 + 252631.0 / 990923 + 58591.0 / 1400423;
  EXPECT_EQ(LongRand(1), x - std::trunc(x));
}

// Seeds whose shifted words wrap, and multiples of 990923 (which would give all-zero words):
// every sequence stays in [0, 1) and keeps moving.
TEST(LongRand, EverySeedGivesALiveSequence) {
  const int32_t seeds[] = {1,         -1,        990922, -990922, 990923, -990923, 2 * 990923,
                           INT32_MAX, INT32_MIN, 65536,  -65536,  0x7FFF, -431784, -616792};
  for (const int32_t seed : seeds) {
    const auto d = Draws(seed, 200);
    std::set<double> distinct(d.begin(), d.end());
    EXPECT_GT(distinct.size(), 190u) << seed;
    for (const double x : d) {
      ASSERT_GE(x, 0.0) << seed;
      ASSERT_LT(x, 1.0) << seed;
    }
  }
  // Seeds with the same remainder by 990923 (which keeps the seed's sign) share their
  // sequence, the zero remainder included; the same class with opposite signs does not.
  EXPECT_EQ(Draws(-431784, 20), Draws(-431784 - 990923, 20));
  EXPECT_EQ(Draws(990923, 20), Draws(3 * 990923, 20));
  EXPECT_EQ(Draws(5, 20), Draws(5 + 990923, 20));
  EXPECT_EQ(Draws(-1, 20), Draws(-990924, 20));
  EXPECT_NE(Draws(-1, 20), Draws(990922, 20));
}

// These seeds give a third word of 0, which stays 0: the other two words carry the sequence
// and it is the documented one.
TEST(LongRand, AZeroWordAmongLiveOnesIsKept) {
  struct Case {
    int32_t seed;
    double w1, w2;  // the first two words after the first step
  } cases[] = {{-431784, 14072, 687960}, {-616792, 398911, 709908}};
  for (const auto& c : cases) {
    const double x = c.w1 / 1001003 + c.w2 / 990923;
    EXPECT_EQ(LongRand(c.seed), x - std::trunc(x)) << c.seed;
    const double w1 = std::fmod(c.w1 * 1187, 1001003), w2 = std::fmod(c.w2 * 983, 990923);
    const double y = w1 / 1001003 + w2 / 990923;
    EXPECT_EQ(LongRand(0), y - std::trunc(y)) << c.seed;
  }
}

TEST(LongRand, RoughlyUniform) {
  LongRand(4711);
  int bins[10] = {};
  for (int i = 0; i < 20000; ++i) ++bins[TruncInt(LongRand(0) * 10)];
  for (const int b : bins) EXPECT_NEAR(b, 2000, 200);
}

}  // namespace
}  // namespace qel
