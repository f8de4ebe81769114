#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "qel/math/Qel_math2.h"
#include "qel/math/Qel_vector.h"
#include "tests/math/Qel_math2/helpers.h"

namespace qel {
namespace {

using qeltest::SetVector;
using qeltest::ValuesOf;
using TSmoother = void (*)(const TVector*, int, int, TVector*, int);

std::string SmoothRaised(const std::function<void()>& f) {
  try {
    f();
  } catch (const EQELMath2Error& e) {
    return e.what();
  }
  return "";
}

void Sequence(TVector& v, int n, const std::function<double(int)>& f) {
  v.Resize(n);
  for (int i = 1; i <= n; ++i) v.SetVal(i, f(i));
}

// The Savitzky-Golay tables against the normalisers and rows the closed forms give.
TEST(GolayTables, NormalisersAndRows) {
  const int poly[] = {35, 21, 231, 429, 143, 1105, 323, 2261, 3059, 805, 5175};
  const int second[] = {7, 42, 462, 429, 1001, 6188, 3876, 6783, 33649, 17710, 26910};
  for (int r = 0; r < 11; ++r) {
    EXPECT_EQ(GolayPoly[r][0], poly[r]) << r;
    EXPECT_EQ(Golay2ndDeriv[r][0], second[r]) << r;
    const int m = r + 2;
    EXPECT_EQ(GolayFirstDerivDiv[r], m * (m + 1) * (2 * m + 1) / 3);
    // A smoothing row keeps a constant: c_0 + 2 sum c_k = N. A second-derivative row of
    // x = i^2 gives 2: sum over -m..m of c_|i| i^2 = 2 N. Beyond c_m all zeros.
    long sum = GolayPoly[r][1], sq = 0;
    for (int k = 1; k <= m; ++k) {
      sum += 2L * GolayPoly[r][k + 1];
      sq += 2L * Golay2ndDeriv[r][k + 1] * k * k;
    }
    EXPECT_EQ(sum, GolayPoly[r][0]) << r;
    EXPECT_EQ(sq, 2L * Golay2ndDeriv[r][0]) << r;
    for (int k = m + 2; k < 14; ++k) EXPECT_EQ(GolayPoly[r][k] | Golay2ndDeriv[r][k], 0);
  }
  EXPECT_EQ((std::vector<int>(GolayPoly[1].begin(), GolayPoly[1].begin() + 5)), (std::vector<int>{21, 7, 6, 3, -2}));
  EXPECT_EQ((std::vector<int>(Golay2ndDeriv[0].begin(), Golay2ndDeriv[0].begin() + 4)),
            (std::vector<int>{7, -2, -1, 2}));
}

TEST(Smoothing, MovingAverageAndMedian) {
  TVector src, dst;
  SetVector(src, {1, 2, 3, 4, 5, 6, 7});
  dst.Resize(7);
  int changes = 0;
  dst.OnChange = [&](TObject*) { ++changes; };
  MovingAverageSmooth(&src, 1, 7, &dst, 3);
  EXPECT_EQ(ValuesOf(dst), (std::vector<double>{2, 2, 3, 4, 5, 6, 6}));
  EXPECT_EQ(changes, 1);
  SetVector(src, {1, 1, 9, 1, 1});
  dst.Resize(5);
  MovingMedianSmooth(&src, 1, 5, &dst, 3);
  EXPECT_EQ(ValuesOf(dst), (std::vector<double>{1, 1, 1, 1, 1}));
  // Triangular weights 1 2 1 / 4.
  SetVector(src, {0, 0, 4, 0, 0});
  WeightedAverageSmooth(&src, 1, 5, &dst, 3);
  EXPECT_EQ(ValuesOf(dst), (std::vector<double>{1, 1, 2, 1, 1}));
}

TEST(Smoothing, RangesAreClampedAndOrdered) {
  TVector src, dst;
  Sequence(src, 8, [](int i) { return i * 1.0; });
  dst.Resize(7);
  MovingAverageSmooth(&src, 10, 2, &dst, 3);  // works on 2..8
  EXPECT_EQ(ValuesOf(dst), (std::vector<double>{3, 3, 4, 5, 6, 7, 7}));
  // A range of exactly WinLen values is refused, one more is accepted.
  EXPECT_EQ(SmoothRaised([&] { MovingAverageSmooth(&src, 1, 5, &dst, 5); }),
            "MovingAverageSmooth: specified range for smoothing is smaller than the length of the smoothing windows");
  EXPECT_EQ(SmoothRaised([&] { MovingAverageSmooth(&src, 1, 6, &dst, 5); }), "");
}

TEST(Smoothing, SavitzkyGolayIsExactOnPolynomials) {
  TVector src, dst;
  Sequence(src, 40, [](int i) { return static_cast<double>(i) * i; });
  dst.Resize(40);
  for (int w = 5; w <= 25; w += 2) {
    PolynomialSmooth(&src, 1, 40, &dst, w);
    for (int i = w / 2 + 1; i <= 40 - w / 2; ++i) EXPECT_NEAR(dst.GetVal(i), src.GetVal(i), 1e-9) << w << " " << i;
    SecondDeriv(&src, 1, 40, &dst, w);
    for (int i = 1; i <= 40; ++i) EXPECT_NEAR(dst.GetVal(i), 2.0, 1e-11) << w;
  }
  Sequence(src, 40, [](int i) { return 3.0 * i; });
  for (int w = 5; w <= 25; w += 2) {
    FirstDeriv(&src, 1, 40, &dst, w);
    for (int i = 1; i <= 40; ++i) EXPECT_NEAR(dst.GetVal(i), 3.0, 1e-12) << w;
  }
}

TEST(Smoothing, RefusalsInTheirOrder) {
  TVector src, dst;
  Sequence(src, 30, [](int i) { return i * 0.5; });
  dst.Resize(30);
  struct Case {
    TSmoother f;
    const char* name;
    int win;
    const char* reason;
  } cases[] = {
      {&MovingAverageSmooth, "MovingAverageSmooth", 1, "length of smoothing window is out of range"},
      {&MovingAverageSmooth, "MovingAverageSmooth", 4, "length of smoothing window must be odd"},
      {&MovingMedianSmooth, "MovingMedianSmooth", 2, "length of smoothing window is out of range"},
      {&WeightedAverageSmooth, "WeightedAverageSmooth", 6, "length of smoothing window must be odd"},
      {&PolynomialSmooth, "PolynomialSmooth", 27, "length of polynomial is out of range"},
      {&PolynomialSmooth, "PolynomialSmooth", 29, "length of polynomial is out of range"},
      {&SecondDeriv, "SecondDeriv", 31, "specified range for smoothing is smaller than the length of the polynomial"},
      {&PolynomialSmooth, "PolynomialSmooth", 3, "length of polynomial is out of range"},
      {&PolynomialSmooth, "PolynomialSmooth", 6, "length of polynomial must be odd"},
      {&SecondDeriv, "SecondDeriv", 26, "length of polynomial is out of range"},
      {&FirstDeriv, "FirstDeriv", 30, "specified range for calculation is smaller than the length of the polynomial"},
      {&FirstDeriv, "FirstDeriv", 8, "length of polynomial must be odd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SmoothRaised([&] { c.f(&src, 1, 30, &dst, c.win); }), std::string(c.name) + ": " + c.reason);
    EXPECT_EQ(SmoothRaised([&] { c.f(nullptr, 1, 30, &dst, c.win); }),
              std::string(c.name) + ": either SourceVec or DestVec is undefined");
    EXPECT_EQ(SmoothRaised([&] { c.f(&src, 1, 30, nullptr, 5); }),
              std::string(c.name) + ": either SourceVec or DestVec is undefined");
  }
  // Nothing was written.
  for (double v : ValuesOf(dst)) EXPECT_EQ(v, 0.0);
}

TEST(MovingKernelFilter, ClampsAtTheRangeEnds) {
  TVector src, dst, kernel;
  SetVector(src, {9, 1, 2, 3, 4, 5, 9});
  SetVector(kernel, {1, 1, 1});
  MovingKernelFilter(&src, 2, 6, &dst, &kernel);
  EXPECT_EQ(dst.NrOfElem(), 7);  // resized to the source
  EXPECT_EQ(ValuesOf(dst), (std::vector<double>{4, 6, 9, 12, 14, 0, 0}));
  // An even kernel reaches one place further left.
  SetVector(kernel, {1, 0, 0, 0});
  MovingKernelFilter(&src, 2, 6, &dst, &kernel);
  EXPECT_EQ(ValuesOf(dst), (std::vector<double>{1, 1, 1, 2, 3, 0, 0}));
  EXPECT_EQ(SmoothRaised([&] { MovingKernelFilter(&src, 2, 5, &dst, &kernel); }),
            "MovingKernelfilter: specified range for smoothing is smaller than the length of the kernel");
  EXPECT_EQ(SmoothRaised([&] { MovingKernelFilter(&src, 2, 5, &dst, nullptr); }),
            "MovingKernelfilter: SourceVec, DestVec and/or FilterKernel is undefined");
}

}  // namespace
}  // namespace qel
