/*
 * Compares logarithms, hyperbolic functions and tangents with known values or the standard
 * library, and fixes what happens at the ends of their domains. Bad arguments raise EMathError,
 * but an overflowing sinh gives infinity.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "qel/math/Qel_math1.h"

namespace qel {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Elementary, LogarithmsAndTheirErrors) {
  EXPECT_DOUBLE_EQ(lg(1000), 3);
  EXPECT_DOUBLE_EQ(ld(1024), 10);
  for (const double x : {0.0, -1.0}) {
    try {
      lg(x);
      FAIL() << x;
    } catch (const EMathError& e) {
      EXPECT_STREQ(e.what(), "logarithm: invalid argument");
    }
  }
  EXPECT_THROW(ld(-1), EMathError);
}

TEST(Elementary, HyperbolicAndTangent) {
  for (const double x : {-3.0, -0.5, 0.0, 0.25, 2.0}) {
    EXPECT_NEAR(sinh(x), std::sinh(x), 1e-14) << x;
    EXPECT_NEAR(cosh(x), std::cosh(x), 1e-14) << x;
    EXPECT_NEAR(tgh(x), std::tanh(x), 1e-15) << x;
    EXPECT_NEAR(tg(x), std::tan(x), 1e-14) << x;
  }
  EXPECT_NEAR(cot(1.0), 1 / std::tan(1.0), 1e-15);
  EXPECT_EQ(sinh(1000), kInf);
  // For large arguments the result must settle at exactly 1 or -1; a quotient of two overflowed
  // exponentials would give NaN.
  EXPECT_EQ(tgh(1000), 1.0);
  EXPECT_EQ(tgh(-1000), -1.0);
  try {
    cot(0);
    FAIL();
  } catch (const EMathError& e) {
    EXPECT_STREQ(e.what(), "cotangens overflow");
  }
}

}  // namespace
}  // namespace qel
