/*
 * Checks a one-dimensional wavelet transform that works in place on samples numbered from 1. The
 * tests load samples, run whole transforms or a single step, and compare the result with
 * hand-computed values, a saved copy or a second object fed the same data. A forward step leaves
 * approximations in the first half and details in the second. The size has to be set before the
 * data, because setting it clears the samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "qel/math/Qel_wavelet.h"

namespace qel {
namespace {

// Gives the text of a wavelet error raised by f, or an empty string if f returns normally.
// Exceptions of other types pass through and fail the test.
template <class F>
std::string WaveletRaised(F&& f) {
  try {
    f();
  } catch (const EQELWaveletError& e) {
    return e.what();
  }
  return "";
}

std::vector<double> Signal(const TWavelet1D& w) {
  std::vector<double> v;
  for (int i = 1; i <= w.Size(); ++i) v.push_back(w.Data(i));
  return v;
}

// The same n and seed give the same samples, so two objects can start out equal.
void LoadRandom(TWavelet1D& w, int n, unsigned seed) {
  w.SetSize(n);
  std::mt19937 g(seed);
  std::uniform_real_distribution<double> u(-2.0, 2.0);
  for (int i = 1; i <= n; ++i) w.SetData(i, u(g));
}

TEST(TWavelet1D, SettersRefuseAndName) {
  TWavelet1D w;
  w.SetName("WL");
  for (int o : {0, 4, -1}) {
    EXPECT_EQ(WaveletRaised([&] { w.SetOrder(o); }), "Component \"WL\": invalid order of Daubechies wavelet family");
    EXPECT_EQ(w.Order(), 2);
  }
  // 16777216 is 2^24, a power of two that is still refused, so the length has an upper limit too.
  // A refused length leaves the old 256 in place.
  for (int n : {100, 0, -4, 16777216}) {
    EXPECT_EQ(WaveletRaised([&] { w.SetSize(n); }), "Component \"WL\": data length must be power of 2");
    EXPECT_EQ(w.Size(), 256);
  }
  EXPECT_EQ(w.SignalExtMode(), wseWrap);
  EXPECT_EQ(w.WaveletFamily(), wlfDaubechies);
  w.SetData(3, 1.5);
  // Setting the length it already has still clears the samples, so sample 3 reads 0 again.
  w.SetSize(256);
  EXPECT_EQ(w.Data(3), 0.0);
  // Places 0 and 257 lie outside 1 to 256: writing there raises nothing, and 257 reads as 0.
  w.SetData(0, 1.0);
  w.SetData(257, 1.0);
  EXPECT_EQ(w.Data(257), 0.0);
  // A size of 1: every transform leaves the sample.
  w.SetSize(1);
  w.SetData(1, 5.0);
  w.Transform(3);
  w.InverseTransform(3);
  w.SingleStep(false);
  EXPECT_EQ(w.Data(1), 5.0);
}

TEST(TWavelet1D, HaarStepOnTwoSamples) {
  TWavelet1D w;
  w.SetOrder(1);
  w.SetSize(2);
  w.SetData(1, 1.0);
  w.SetData(2, 3.0);
  w.Transform(1);
  // Sum and difference over sqrt(2): 1 + 3 gives the approximation at place 1, 1 - 3 the detail at
  // place 2.
  EXPECT_NEAR(w.Data(1), 4.0 / std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(w.Data(2), -2.0 / std::sqrt(2.0), 1e-15);
}

TEST(TWavelet1D, ConstantSignalHasNoDetailsUnderWrap) {
  for (int order = 1; order <= 3; ++order) {
    TWavelet1D w;
    w.SetOrder(order);
    w.SetSize(64);
    for (int i = 1; i <= 64; ++i) w.SetData(i, 3.0);
    // 64 samples allow six halvings, which leave a single approximation at place 1.
    w.Transform(6);
    EXPECT_NEAR(w.Data(1), 3.0 * 8.0, 1e-12) << order;  // sqrt(2)^6 times the constant
    for (int i = 2; i <= 64; ++i) EXPECT_NEAR(w.Data(i), 0.0, 1e-12) << order << " " << i;
  }
}

TEST(TWavelet1D, WrapRoundTrips) {
  for (int order = 1; order <= 3; ++order)
    for (int n : {2, 4, 8, 256}) {
      SCOPED_TRACE(std::to_string(order) + " " + std::to_string(n));
      TWavelet1D w;
      w.SetOrder(order);
      LoadRandom(w, n, static_cast<unsigned>(order * 1000 + n));
      const auto x = Signal(w);
      // Halving n down to 1 takes log2(n) steps, 8 for 256, so this is the full depth.
      const int levels = static_cast<int>(std::log2(n));
      w.Transform(levels);
      w.InverseTransform(levels);
      for (int i = 0; i < n; ++i) EXPECT_NEAR(w.Data(i + 1), x[i], 1e-13);
      w.SingleStep(false);
      w.SingleStep(true);
      for (int i = 0; i < n; ++i) EXPECT_NEAR(w.Data(i + 1), x[i], 1e-13);
    }
}

TEST(TWavelet1D, LevelCounts) {
  TWavelet1D w;
  LoadRandom(w, 256, 5);
  const auto x = Signal(w);
  TWavelet1D one;
  LoadRandom(one, 256, 5);
  // A level count of 0 still makes one step.
  w.Transform(0);
  one.Transform(1);
  EXPECT_EQ(Signal(w), Signal(one));
  // Transform(20) on 256 samples makes eight steps, as Transform(8) does.
  TWavelet1D a, b;
  LoadRandom(a, 256, 9);
  LoadRandom(b, 256, 9);
  a.Transform(20);
  b.Transform(8);
  EXPECT_EQ(Signal(a), Signal(b));
  // One level down and one up from the coarsest length rebuilds only the first two places.
  TWavelet1D c;
  LoadRandom(c, 256, 11);
  c.Transform(1);
  const auto coeffs = Signal(c);
  c.InverseTransform(1);
  const auto after = Signal(c);
  for (int i = 2; i < 256; ++i) EXPECT_EQ(after[i], coeffs[i]) << i;
  EXPECT_NE(after[0], coeffs[0]);
  EXPECT_NE(after, x);
}

// Zero padding and the symmetric extension change only the outputs whose inputs reach past
// the left edge: the first n - 1 approximations and details of a step with 2n taps.
TEST(TWavelet1D, EdgeModesChangeOnlyLeftEdgeCoefficients) {
  for (int order = 1; order <= 3; ++order)
    for (TWLSigExtMode mode : {wseZeroPad, wseSymmetric}) {
      SCOPED_TRACE(std::to_string(order) + " " + std::to_string(mode));
      TWavelet1D wrap, other;
      wrap.SetOrder(order);
      other.SetOrder(order);
      other.SetSignalExtMode(mode);
      LoadRandom(wrap, 32, 3);
      LoadRandom(other, 32, 3);
      wrap.SingleStep(false);
      other.SingleStep(false);
      for (int i = 1; i <= 16; ++i) {
        // Order 1 has no edge places; order 3 has 1 and 2, with 17 and 18 in the detail half.
        const bool edge = i <= order - 1;
        for (int pos : {i, 16 + i}) {
          if (edge)
            EXPECT_NE(wrap.Data(pos), other.Data(pos)) << pos;
          else
            EXPECT_EQ(wrap.Data(pos), other.Data(pos)) << pos;
        }
      }
    }
}

TEST(TWavelet1D, SymmetricExtensionMirrorsTheFirstSamples) {
  // 4 taps, m = 4: output 1 uses x[-2], x[-1], x[0], x[1] = x[1], x[0], x[0], x[1].
  TWavelet1D w;
  w.SetSize(4);
  w.SetSignalExtMode(wseSymmetric);
  const double x[] = {1.0, 2.0, 5.0, 7.0};
  for (int i = 0; i < 4; ++i) w.SetData(i + 1, x[i]);
  w.SingleStep(false);
  const double h[] = {0.48296291314453416, 0.8365163037378079, 0.2241438680420134, -0.12940952255126037};
  // In numbers: 0.9659 + 0.8365 + 0.2241 - 0.2588, about 1.7678.
  const double expected = h[0] * x[1] + h[1] * x[0] + h[2] * x[0] + h[3] * x[1];
  EXPECT_DOUBLE_EQ(w.Data(1), expected);
  // Zero padding drops the two terms before the edge.
  TWavelet1D z;
  z.SetSize(4);
  z.SetSignalExtMode(wseZeroPad);
  for (int i = 0; i < 4; ++i) z.SetData(i + 1, x[i]);
  z.SingleStep(false);
  // What remains is 0.2241 - 0.2588, about -0.0347.
  EXPECT_DOUBLE_EQ(z.Data(1), h[2] * x[0] + h[3] * x[1]);
}

}  // namespace
}  // namespace qel
