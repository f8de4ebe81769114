#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "qel/math/Qel_complex.h"

namespace qel {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Complex, StartUpSetsTheTolerance) {
  EXPECT_EQ(CpxNearZero, 1e-15);
  EXPECT_NE(Qel_complex_Unit.Counter(), 0);
}

TEST(Complex, Arithmetic) {
  const TComplex a = Cpx(3, -4), b = Cpx(1, 2);
  EXPECT_EQ(CpxAbs(a), 5);
  EXPECT_EQ(CpxAbsSqr(a), 25);
  EXPECT_TRUE(CpxIsEqual(CpxAdd(a, b), Cpx(4, -2)));
  EXPECT_TRUE(CpxIsEqual(CpxSub(a, b), Cpx(2, -6)));
  EXPECT_TRUE(CpxIsEqual(CpxMult(a, b), Cpx(11, 2)));
  EXPECT_TRUE(CpxIsEqual(CpxMult(Cpx(0, 1), Cpx(0, 1)), Cpx(-1, 0)));
  EXPECT_TRUE(CpxIsEqual(CpxDiv(COMPLEX_1, Cpx(0, 1)), Cpx(0, -1)));
  EXPECT_TRUE(CpxIsEqual(CpxDiv(Cpx(11, 2), b), a));
  EXPECT_TRUE(CpxIsEqual(CpxNeg(a), Cpx(-3, 4)));
  EXPECT_TRUE(CpxIsEqual(CpxConj(a), Cpx(3, 4)));
  // Subtracting from 0 never leaves a -0.
  EXPECT_FALSE(std::signbit(CpxNeg(COMPLEX_0).re));
  EXPECT_FALSE(std::signbit(CpxNeg(COMPLEX_0).im));
  EXPECT_FALSE(std::signbit(CpxConj(COMPLEX_0).im));
}

// Floating traps are off, so every failing divisor must be caught by the routine itself.
TEST(Complex, DivisionByZeroOrNonFiniteRaises) {
  const TComplex divisors[] = {COMPLEX_0,    Cpx(-0.0, 0),  Cpx(1e-170, 1e-170), Cpx(4.9e-324, 0),
                               Cpx(kInf, 0), Cpx(0, -kInf), Cpx(kNaN, 1),        Cpx(1e200, 0)};
  for (const TComplex& b : divisors) {
    try {
      CpxDiv(Cpx(1, 1), b);
      ADD_FAILURE() << b.re << ' ' << b.im;
    } catch (const EQELComplexError& e) {
      EXPECT_STREQ(e.what(), "CpxDiv: division by zero");
    }
  }
  // A finite quotient that overflows fails the same way.
  EXPECT_THROW(CpxDiv(Cpx(1e300, 0), Cpx(1e-10, 0)), EQELComplexError);
  // The error belongs to the family.
  EXPECT_THROW(CpxDiv(COMPLEX_1, COMPLEX_0), EQELError);
  // A tiny divisor whose square still is normal divides.
  const TComplex q = CpxDiv(Cpx(1e-150, 0), Cpx(1e-150, 0));
  EXPECT_DOUBLE_EQ(q.re, 1);
}

TEST(Complex, NearComparisons) {
  EXPECT_TRUE(CpxIsNearEqual(Cpx(1, 0), Cpx(1 + 4.4e-16, 0)));
  EXPECT_FALSE(CpxIsEqual(Cpx(1, 0), Cpx(1 + 4.4e-16, 0)));
  EXPECT_FALSE(CpxIsNearEqual(Cpx(1, 0), Cpx(1 + 1e-14, 0)));
  EXPECT_FALSE(CpxIsNearEqual(Cpx(1, 0), Cpx(1, 1e-14)));
  EXPECT_TRUE(CpxIsZero(Cpx(1e-16, -1e-16)));
  EXPECT_TRUE(CpxIsZero(COMPLEX_0));
  EXPECT_FALSE(CpxIsZero(Cpx(1e-15, 0)));  // strict
  EXPECT_FALSE(CpxIsZero(Cpx(0, -1e-15)));
  // The tolerance is read at every call.
  const double saved = CpxNearZero;
  CpxNearZero = 1e-3;
  EXPECT_TRUE(CpxIsZero(Cpx(1e-4, 0)));
  EXPECT_TRUE(CpxIsNearEqual(Cpx(1, 0), Cpx(1.0005, 0)));
  CpxNearZero = 0;
  EXPECT_TRUE(CpxIsZero(COMPLEX_0));
  EXPECT_FALSE(CpxIsZero(Cpx(4.9e-324, 0)));
  CpxNearZero = saved;
}

TEST(Complex, PolarForm) {
  const TComplexPolar p = ConvertRectToPolar(Cpx(-1, 0));
  EXPECT_EQ(p.r, 1);
  EXPECT_EQ(p.phi, std::numbers::pi);
  // An imaginary part of -0 stays on the positive side of the cut: phi in (-pi, pi].
  EXPECT_EQ(ConvertRectToPolar(Cpx(-1, -0.0)).phi, std::numbers::pi);
  const TComplex back = ConvertPolarToRect(p);
  EXPECT_EQ(back.re, -1);
  EXPECT_NEAR(back.im, 1.22e-16, 1e-18);
  const TComplexPolar q = ConvertRectToPolar(Cpx(0, -2));
  EXPECT_EQ(q.r, 2);
  EXPECT_EQ(q.phi, -std::numbers::pi / 2);
  EXPECT_EQ(ConvertRectToPolar(COMPLEX_0).phi, 0);
}

}  // namespace
}  // namespace qel
