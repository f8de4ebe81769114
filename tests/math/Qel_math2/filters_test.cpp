/*
 * Checks filter design and filtering through numerical properties instead of stored coefficient
 * tables. Sinc kernels are judged by their sums, symmetry and gain, and their array results serve
 * as the reference for the vector overloads. Recursive designs are judged by evaluating the
 * transfer function built from a0 and the two-column coefficient matrix. The design call fills
 * both, and ChebychevFilter takes them as input, so the design has to come first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "qel/math/Qel_math2.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "tests/math/Qel_math2/helpers.h"

namespace qel {
namespace {

using qeltest::ValuesOf;

// An empty result means that nothing was thrown; an exception of another type passes through and
// fails the test.
std::string FilterRaised(const std::function<void()>& f) {
  try {
    f();
  } catch (const EQELMath2Error& e) {
    return e.what();
  }
  return "";
}

// The sum of a kernel's elements is its gain at frequency zero: 1 for a low pass, 0 for a high
// pass.
double SumOf(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return s;
}

TEST(SincKernels, LowPassEdgeCases) {
  TDoubleArray k;
  // A cutoff of half the sampling rate or more lets everything through, so the kernel is a unit
  // impulse at index 2 of 0 to 4.
  for (double f : {0.5, 0.7}) {
    CalcSincLPKernel(5, f, 0, k);
    ASSERT_EQ(k.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(k[i], i == 2 ? 1.0 : 0.0, 1e-15) << f;
  }
  CalcSincLPKernel(5, 0.0, 0, k);
  for (double v : k) EXPECT_EQ(v, 0.0);
  for (int window : {0, 1, 2}) {
    CalcSincLPKernel(31, 0.1, window, k);
    EXPECT_NEAR(SumOf(k), 1.0, 1e-14);
    // Mirror pairs such as 0 and 30 or 14 and 16 must agree; the centre, 15, has no partner.
    for (int i = 0; i < 15; ++i) EXPECT_NEAR(k[i], k[30 - i], 1e-15);
    CalcSincHPKernel(31, 0.1, window, k);
    EXPECT_NEAR(SumOf(k), 0.0, 1e-14);
  }
  // The vector overloads give the same values, centre element Len div 2 + 1.
  TVector v;
  CalcSincHPKernel(8, 0.2, 1, &v);
  CalcSincHPKernel(8, 0.2, 1, k);
  EXPECT_EQ(ValuesOf(v), k);
}

// Gain of a kernel at frequency f (fraction of the sampling rate).
double KernelGain(const TDoubleArray& k, double f) {
  // Taking the magnitude drops the phase, so the delay of a kernel centred on a later element
  // doesn't matter.
  std::complex<double> s = 0;
  for (size_t i = 0; i < k.size(); ++i) s += k[i] * std::polar(1.0, -2 * std::numbers::pi * f * static_cast<double>(i));
  return std::abs(s);
}

TEST(SincKernels, BandStopAndBandPass) {
  TDoubleArray bs, bp;
  CalcSincBSKernel(101, 0.3, 0.1, 2, bs);  // frequencies in either order
  CalcSincBPKernel(101, 0.1, 0.3, 2, bp);
  EXPECT_NEAR(KernelGain(bs, 0.0), 1.0, 1e-3);
  // 0.2 is the middle of the band from 0.1 to 0.3; the other two probes lie well outside it, away
  // from the transitions.
  EXPECT_NEAR(KernelGain(bs, 0.2), 0.0, 1e-3);
  EXPECT_NEAR(KernelGain(bs, 0.45), 1.0, 1e-3);
  EXPECT_NEAR(KernelGain(bp, 0.0), 0.0, 1e-3);
  EXPECT_NEAR(KernelGain(bp, 0.2), 1.0, 1e-3);
  TVector v;
  CalcSincBPKernel(101, 0.3, 0.1, 2, &v);
  EXPECT_EQ(ValuesOf(v), bp);
  CalcSincBSKernel(101, 0.1, 0.3, 2, &v);
  EXPECT_EQ(ValuesOf(v), bs);
}

TEST(Chebyshev, RefusalsLeaveTheResults) {
  TMatrix c;
  // Three rows match none of the pole counts tried below, so a resize before the refusal would
  // show, as would a write over the 7.0 in a0.
  c.Resize(2, 3);
  double a0 = 7.0;
  struct Case {
    int poles;
    bool high;
    double cutoff, ripple;
    const char* reason;
  } cases[] = {
      {3, false, 0.1, 0.5, "NPoles must be even"},      {-2, false, 0.1, 0.5, "NPoles must be even"},
      {22, false, 0.1, 0.5, "NPoles must be even"},     {4, false, 0.1, 30, "invalid Ripple value"},
      {4, false, 0.1, -1, "invalid Ripple value"},      {4, false, 0.6, 0.5, "invalid cutoff frequency"},
      {4, false, 0.0, 0.5, "invalid cutoff frequency"}, {4, true, 0.5, 0.5, "invalid cutoff frequency"},
      {4, true, -0.1, 0.5, "invalid cutoff frequency"},
  };
  for (const Case& k : cases)
    EXPECT_EQ(FilterRaised([&] { CalcChebFilterCoeffs(k.poles, k.high, k.cutoff, k.ripple, a0, &c); }),
              std::string("CalcChebFilterCoeffs: ") + k.reason)
        << k.poles << " " << k.cutoff << " " << k.ripple;
  EXPECT_EQ(a0, 7.0);
  EXPECT_EQ(c.NrOfRows(), 3);
}

// Frequency response of the designed recursion at f.
double ChebGain(double a0, const TMatrix& c, double f) {
  std::complex<double> num = a0, den = 1.0;
  for (int k = 1; k <= c.NrOfRows(); ++k) {
    const auto z = std::polar(1.0, -2 * std::numbers::pi * f * k);
    num += c.Elem(1, k) * z;
    // Column 2 weights earlier outputs on the right-hand side of the recursion, so it enters the
    // denominator with a minus sign.
    den -= c.Elem(2, k) * z;
  }
  return std::abs(num / den);
}

TEST(Chebyshev, DesignsHaveUnitPassBandGain) {
  for (int poles : {2, 4, 6, 8, 20})
    for (double ripple : {0.0, 0.5, 10.0}) {
      SCOPED_TRACE(std::to_string(poles) + " " + std::to_string(ripple));
      TMatrix c;
      double a0 = 0;
      CalcChebFilterCoeffs(poles, false, 0.1, ripple, a0, &c);
      EXPECT_EQ(c.NrOfRows(), poles);
      double sa = a0, sb = 0;
      for (int k = 1; k <= poles; ++k) {
        sa += c.Elem(1, k);
        sb += c.Elem(2, k);
      }
      // At frequency zero each z is 1 and the gain is sa / (1 - sb), so unit gain needs the two
      // sides to be equal.
      EXPECT_NEAR(sa, 1.0 - sb, 1e-9);
      EXPECT_NEAR(ChebGain(a0, c, 0.0), 1.0, 1e-6);
      EXPECT_LT(ChebGain(a0, c, 0.3), 0.1);
      if (poles <= 8) {
        CalcChebFilterCoeffs(poles, true, 0.1, ripple, a0, &c);
        // A high pass has its reference gain at half the sampling rate, the far end from the low
        // pass.
        EXPECT_NEAR(ChebGain(a0, c, 0.5), 1.0, 1e-6);
        EXPECT_LT(ChebGain(a0, c, 0.01), 0.1);
      }
    }
}

// Ripple 0 is the Butterworth design: |H|^2 = 1 / (1 + (tan(pi f) / tan(pi fc))^(2n)) under the
// bilinear transform.
TEST(Chebyshev, RippleZeroIsButterworth) {
  for (int poles : {2, 4, 6}) {
    TMatrix c;
    double a0 = 0;
    const double fc = 0.15;
    CalcChebFilterCoeffs(poles, false, fc, 0.0, a0, &c);
    for (double f : {0.02, 0.1, 0.15, 0.2, 0.3, 0.45}) {
      const double r = std::tan(std::numbers::pi * f) / std::tan(std::numbers::pi * fc);
      // At f = fc the ratio r is 1, which gives 1 / sqrt(2), about 0.707, for every pole count.
      EXPECT_NEAR(ChebGain(a0, c, f), 1.0 / std::sqrt(1.0 + std::pow(r, 2 * poles)), 1e-9) << poles << " " << f;
    }
  }
}

TEST(Chebyshev, ZeroPhaseFilterOfAConstant) {
  TMatrix c;
  double a0 = 0;
  CalcChebFilterCoeffs(4, false, 0.05, 0.5, a0, &c);
  TVector src, dst;
  src.Resize(400);
  for (int i = 1; i <= 400; ++i) src.SetVal(i, 2.0);
  dst.Resize(400);
  ChebychevFilter(&src, 1, 400, &dst, a0, &c);
  // Only the middle is compared, since the filter needs some samples to settle near the ends of
  // the data.
  for (int i = 150; i <= 250; ++i) EXPECT_NEAR(dst.GetVal(i), 2.0, 1e-4) << i;
  // A range that starts past 1 gives the same values at the same positions.
  TVector part;
  part.Resize(400);
  // The bounds are passed in descending order here, and elements 1 to 100, outside the range, must
  // stay 0.0.
  ChebychevFilter(&src, 400, 101, &part, a0, &c);
  for (int i = 101; i <= 400; ++i) EXPECT_DOUBLE_EQ(part.GetVal(i), dst.GetVal(i)) << i;
  for (int i = 1; i <= 100; ++i) EXPECT_EQ(part.GetVal(i), 0.0);
  // No poles: a matrix of one zero row, the identity filter.
  CalcChebFilterCoeffs(0, false, 0.1, 0.0, a0, &c);
  EXPECT_EQ(c.NrOfRows(), 1);
  EXPECT_EQ(a0, 1.0);
}

}  // namespace
}  // namespace qel
