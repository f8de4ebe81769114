/*
 * Checks grid convolution, edge kernels, generated curves and image correlation against values
 * worked out by hand. Grids are indexed [column][row] from 0, while centres passed to the
 * generators count from 1. Failures come in two styles. The convolutions and generators return a
 * negative code and leave their output alone, so the tests fill it with a marker value first. The
 * Gaussian kernels and the correlation throw, and KernelRaised turns that exception into text to
 * compare.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "qel/math/Qel_math2.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "qel/platform/graphics/bitmap.h"
#include "qel/platform/graphics/canvas.h"
#include "tests/math/Qel_math2/helpers.h"

namespace qel {
namespace {

using qeltest::SetVector;

// The outer vector holds the nc columns and each inner one the nr cells of a column, so f receives
// column, then row.
TDouble2DArray Grid(size_t nc, size_t nr, const std::function<double(size_t, size_t)>& f) {
  TDouble2DArray a(nc, TDoubleArray(nr));
  for (size_t i = 0; i < nc; ++i)
    for (size_t j = 0; j < nr; ++j) a[i][j] = f(i, j);
  return a;
}

// Only EQELMath2Error is caught; another exception type escapes and fails the calling test instead
// of being compared as a message.
std::string KernelRaised(const std::function<void()>& f) {
  try {
    f();
  } catch (const EQELMath2Error& e) {
    return e.what();
  }
  return "";
}

TEST(KernelConvolve, RefusalsLeaveResult) {
  const auto data = Grid(6, 6, [](size_t i, size_t j) { return static_cast<double>(i + j); });
  const TDouble2DArray untouched = Grid(1, 1, [](size_t, size_t) { return 42.0; });
  // The codes tell the shapes apart: the even 4 x 4 gives -2, the 1 x 1 and the empty kernel -3,
  // and unequal sides or a short column -1.
  struct Case {
    TDouble2DArray kernel;
    int code;
  } cases[] = {
      {Grid(4, 4, [](size_t, size_t) { return 1.0; }), -2}, {Grid(1, 1, [](size_t, size_t) { return 1.0; }), -3},
      {Grid(3, 5, [](size_t, size_t) { return 1.0; }), -1}, {TDouble2DArray{}, -3},
      {TDouble2DArray{{1, 1, 1}, {1, 1, 1}, {1, 1}}, -1},  // a short column
  };
  for (const Case& c : cases) {
    TDouble2DArray result = untouched;
    EXPECT_EQ(KernelConvolve(c.kernel, data, result, nullptr), c.code);
    EXPECT_EQ(result, untouched);
  }
  TDouble2DArray result = untouched;
  const auto k3 = Grid(3, 3, [](size_t, size_t) { return 1.0; });
  // Empty data and columns of unequal length, here 2 and 1 cells, share the code -4.
  EXPECT_EQ(KernelConvolve(k3, TDouble2DArray{}, result, nullptr), -4);
  EXPECT_EQ(KernelConvolve(k3, TDouble2DArray{{1, 2}, {3}}, result, nullptr), -4);
  EXPECT_EQ(result, untouched);
}

TEST(KernelConvolve, IdentityConstantAndShift) {
  const auto data = Grid(7, 5, [](size_t i, size_t j) { return static_cast<double>(i * 10 + j); });
  TDouble2DArray result;
  auto id = Grid(3, 3, [](size_t a, size_t b) { return a == 1 && b == 1 ? 1.0 : 0.0; });
  ASSERT_EQ(KernelConvolve(id, data, result, nullptr), 0);
  EXPECT_EQ(result, data);
  // Not mirrored: K[2][1] = 1 takes the cell one column to the right; the border repeats.
  auto right = Grid(3, 3, [](size_t a, size_t b) { return a == 2 && b == 1 ? 1.0 : 0.0; });
  ASSERT_EQ(KernelConvolve(right, data, result, nullptr), 0);
  // With cells 10 i + j, [2][3] must become 33, its right neighbour. Column 6 has no such
  // neighbour and takes its own value again.
  EXPECT_EQ(result[2][3], data[3][3]);
  EXPECT_EQ(result[6][0], data[6][0]);
  EXPECT_EQ(result[0][4], data[1][4]);
  // A constant times a kernel summing to s gives s times the constant everywhere.
  const auto flat = Grid(9, 8, [](size_t, size_t) { return 2.0; });
  const auto k5 = Grid(5, 5, [](size_t a, size_t b) { return static_cast<double>(a) - static_cast<double>(b) * 0.5; });
  // Over the 25 cells the a terms add up to 50 and the b terms to -25, so s = 25 and each result
  // must be 50, borders included.
  double s = 0;
  for (const auto& col : k5)
    for (double v : col) s += v;
  ASSERT_EQ(KernelConvolve(k5, flat, result, nullptr), 0);
  for (const auto& col : result)
    for (double v : col) EXPECT_DOUBLE_EQ(v, 2.0 * s);
}

// Data narrower than the kernel: every cell is border, and nothing outside Result is written
// (the sanitizers see any stray write).
TEST(KernelConvolve, DataSmallerThanTheKernel) {
  const auto k5 = Grid(5, 5, [](size_t, size_t) { return 1.0; });
  for (auto [nc, nr] : {std::pair<size_t, size_t>{9, 1}, {1, 9}, {2, 3}, {1, 1}}) {
    const auto data = Grid(nc, nr, [](size_t, size_t) { return 1.0; });
    // Result starts empty, so KernelConvolve has to size it. Neighbours outside the data repeat
    // the nearest cell, so all 25 weights count even for 1 x 1 data.
    TDouble2DArray result;
    ASSERT_EQ(KernelConvolve(k5, data, result, nullptr), 0);
    ASSERT_EQ(result.size(), nc);
    for (const auto& col : result) {
      ASSERT_EQ(col.size(), nr);
      for (double v : col) EXPECT_EQ(v, 25.0);
    }
  }
}

TEST(KernelConvolve, ProgressOverTheInterior) {
  const auto data = Grid(23, 13, [](size_t, size_t) { return 1.0; });
  const auto k3 = Grid(3, 3, [](size_t, size_t) { return 1.0; });
  std::vector<int> calls;
  TDouble2DArray result;
  KernelConvolve(k3, data, result, [&](TObject* Sender, int p) {
    EXPECT_EQ(Sender, nullptr);
    calls.push_back(p);
  });
  // ps = (20 * 10) div 100 = 2; the interior has 21 * 11 = 231 cells.
  ASSERT_EQ(calls.size(), 115u);
  // The value passed is a running number, not a percentage: a call for every second cell makes 231
  // div 2 = 115 calls, and the last one passes 115.
  EXPECT_EQ(calls.front(), 1);
  EXPECT_EQ(calls.back(), 115);
}

TEST(EdgeKernels, DirectionsAndConstantData) {
  const auto flat = Grid(5, 5, [](size_t, size_t) { return 3.0; });
  TDouble2DArray result = {{7.0}};
  EXPECT_EQ(ApplyKirschKernel(8, flat, result, nullptr), -1);
  EXPECT_EQ(ApplyCompassKernel(-1, flat, result, nullptr), -1);
  EXPECT_EQ(result, (TDouble2DArray{{7.0}}));
  // The valid directions are 0 to 7. The weights of each kernel cancel, so constant data gives
  // exactly 0, at the border too.
  for (int d = 0; d < 8; ++d) {
    for (auto* f : {&ApplyKirschKernel, &ApplyCompassKernel}) {
      ASSERT_EQ(f(d, flat, result, nullptr), 0);
      for (const auto& col : result)
        for (double v : col) EXPECT_EQ(v, 0.0) << d;
    }
  }
  // Kirsch direction 0 weighs the third column with 5: a step up to the right responds.
  const auto step = Grid(5, 5, [](size_t i, size_t) { return i >= 3 ? 1.0 : 0.0; });
  ASSERT_EQ(ApplyKirschKernel(0, step, result, nullptr), 0);
  // Around [2][2] the kernel covers columns 1 to 3, and only column 3 holds ones: 3 * 5 = 15.
  EXPECT_EQ(result[2][2], 15.0);
}

TEST(GeneratedShapes, GaussianPeaks) {
  TDoubleArray d(9, -1.0);
  // A peak is centre, width, height. Centre 5 falls on index 4, and one width away the height
  // drops by exp(-1), so the exponent has no factor 1/2.
  ASSERT_EQ(CreateGaussianPeaks({{5.0, 1.0, 2.0}}, d), 0);
  EXPECT_DOUBLE_EQ(d[4], 2.0);
  EXPECT_DOUBLE_EQ(d[3], 2.0 * std::exp(-1.0));
  EXPECT_DOUBLE_EQ(d[5], 2.0 * std::exp(-1.0));
  TDoubleArray shortArr(2, 7.0);
  // The length is tested before the peak list: both are unusable here, and -2 wins over -1.
  EXPECT_EQ(CreateGaussianPeaks({}, shortArr), -2);
  EXPECT_EQ(CreateGaussianPeaks({}, d), -1);
  TDoubleArray keep(5, 7.0);
  // The second peak has width 0. The valid first one must not be written either, so the widths
  // have to be checked before filling.
  EXPECT_EQ(CreateGaussianPeaks({{5.0, 1.0, 2.0}, {2.0, 0.0, 1.0}}, keep), -3);
  EXPECT_EQ(keep, TDoubleArray(5, 7.0));
}

TEST(GeneratedShapes, Gauss2DAndSigmoid) {
  TDouble2DArray d(3, TDoubleArray(4, 9.0));
  EXPECT_EQ(Gauss2D(2, 2, 0.0, 1.0, d), -1);
  TDouble2DArray thin(1, TDoubleArray(5, 9.0));
  EXPECT_EQ(Gauss2D(2, 2, 0.0, 1.0, thin), -2);
  EXPECT_EQ(d[0][0], 9.0);
  // The centre is column 2, row 3 counted from 1, hence d[1][2]. Cell [0][0] lies 1 and 2 away: (1
  // + 4) / 2^2 = 5/4.
  ASSERT_EQ(Gauss2D(2, 3, 2.0, 4.0, d), 0);
  EXPECT_DOUBLE_EQ(d[1][2], 4.0);
  EXPECT_DOUBLE_EQ(d[0][0], 4.0 * std::exp(-5.0 / 4.0));
  // Offsets whose squares pass 2^31.
  TDouble2DArray big(2, TDoubleArray(2));
  // Each offset is 40000, so the squares add up to 3.2e9, too much for a 32-bit int. Divided by
  // 1e10 this gives exp(-0.32), about 0.726.
  ASSERT_EQ(Gauss2D(40001, 40001, 1e5, 1.0, big), 0);
  EXPECT_NEAR(big[0][0], std::exp(-2.0 * 40000.0 * 40000.0 / 1e10), 1e-15);
  EXPECT_NEAR(big[0][0], 0.726, 1e-3);

  TDoubleArray s(9, 0.0);
  EXPECT_EQ(CreateSigmoidArray(s, 1.0, 0.0, 1.0, 5), 0);
  // The midpoint 5 also counts from 1, so the half height is at index 4.
  EXPECT_DOUBLE_EQ(s[4], 0.5);
  EXPECT_DOUBLE_EQ(s[5], 1.0 / (1.0 + std::exp(-1.0)));
  TDoubleArray two(2, 3.0);
  EXPECT_EQ(CreateSigmoidArray(two, 1.0, 0.0, 1.0, 5), -1);
  EXPECT_EQ(two, TDoubleArray(2, 3.0));
}

TEST(GeneratedShapes, GaussKernels) {
  TVector a, b;
  SetVector(a, {1, 2, 3});
  SetVector(b, {1, 2, 3});
  EXPECT_EQ(CalcGaussKernel(&a, &b, 0.5), 1.0);
  SetVector(b, {100, 2, 3});
  // The squared distance 99^2 over 0.25 would give an exponent of -39204; it is held at -20, so
  // the result never reaches 0.
  EXPECT_EQ(CalcGaussKernel(&a, &b, 0.5), std::exp(-20.0));
  SetVector(b, {2, 2, 3});
  EXPECT_DOUBLE_EQ(CalcGaussKernel(&a, &b, 2.0), std::exp(-0.25));
  EXPECT_EQ(KernelRaised([&] { CalcGaussKernel(&a, &b, 0.0); }), "CalcGaussKernel: width must not be zero");
  TMatrix m;
  // Three columns and two rows; row 2 repeats the vector {2, 2, 3}, so both functions must agree.
  m.Resize(3, 2);
  m.SetVal(1, 2, 2.0);
  m.SetVal(2, 2, 2.0);
  m.SetVal(3, 2, 3.0);
  EXPECT_DOUBLE_EQ(CalcGaussKernelMat(&a, &m, 2, 2.0), std::exp(-0.25));
  EXPECT_EQ(KernelRaised([&] { CalcGaussKernelMat(&a, &m, 2, 0.0); }), "CalcGaussKernelMat: width must not be zero");
}

TEST(CalcImgCorrelation, SelfAndSizes) {
  TBitmap img;
  img.SetSize(8, 6);
  // Red is the low byte and reaches at most 7 * 30 + 5 * 7 = 245, so no channel spills into the
  // next.
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 6; ++y)
      img.Canvas()->SetPixels(x, y, static_cast<TColor>((x * 30 + y * 7) | ((y * 40) << 8) | (x << 16)));
  EXPECT_NEAR(CalcImgCorrelation(&img, &img, TRect{0, 0, 5, 4}, TRect{0, 0, 5, 4}, icmRed), 1.0, 1e-12);
  EXPECT_NEAR(CalcImgCorrelation(&img, &img, TRect{1, 1, 6, 5}, TRect{1, 1, 6, 5}, icmGrayValues), 1.0, 1e-12);
  // The red of the other image falls as it rises in this one, shifted by a column.
  TBitmap other;
  other.SetSize(8, 6);
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 6; ++y) other.Canvas()->SetPixels(x, y, static_cast<TColor>(255 - (x * 30 + y * 7)));
  // One column to the right the other red is 225 minus this one's. Correlation ignores the offset,
  // which leaves exactly -1.
  EXPECT_NEAR(CalcImgCorrelation(&img, &other, TRect{0, 0, 5, 4}, TRect{1, 0, 6, 4}, icmRed), -1.0, 1e-12);
  const std::string msg = "CalcImgCorrelation: image ranges to compare are not of equal size";
  // The first pair differs only in width (3 and 4), the second only in height (4 and 3).
  EXPECT_EQ(KernelRaised([&] { CalcImgCorrelation(&img, &img, TRect{0, 0, 3, 4}, TRect{0, 0, 4, 4}, icmRed); }), msg);
  EXPECT_EQ(KernelRaised([&] { CalcImgCorrelation(&img, &img, TRect{0, 0, 3, 4}, TRect{2, 0, 5, 3}, icmRed); }), msg);
}

}  // namespace
}  // namespace qel
