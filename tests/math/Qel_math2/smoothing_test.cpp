#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/math/Qel_math2.h"
#include "qel/math/Qel_vector.h"
#include "tests/math/Qel_math2/helpers.h"
#include "tests/support/cpu_levels.h"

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

// The window formulas written out for one centre p with h places on each side.
using TSmoothModel = double (*)(const double* p, int h);

double ModelAverage(const double* p, int h) {
  double s = 0.0;
  for (int k = -h; k <= h; ++k) s += p[k];
  return s / (2 * h + 1);
}
double ModelWeighted(const double* p, int h) {
  const double top = h + 1, w1 = 2 * h + 2;
  double s = top * p[0];
  for (int k = 1; k <= h; ++k) s += (top - k) * (p[k] + p[-k]);
  return s * 4.0 / (w1 * w1);
}
double ModelGolay(const TGolayTable& t, const double* p, int h) {
  const TGolayRow& r = t[static_cast<size_t>(h - 2)];
  double s = r[1] * p[0];
  for (int k = 1; k <= h; ++k) s += r[static_cast<size_t>(k) + 1] * (p[k] + p[-k]);
  return s / r[0];
}
double ModelPoly(const double* p, int h) { return ModelGolay(GolayPoly, p, h); }
double ModelSecond(const double* p, int h) { return ModelGolay(Golay2ndDeriv, p, h); }
double ModelFirst(const double* p, int h) {
  double s = 0.0;
  for (int k = -h; k <= h; ++k) s += k * p[k];
  return s / GolayFirstDerivDiv[static_cast<size_t>(h - 2)];
}
// The middle quartile of a vector filled x[i], x[i + 1], x[i - 1], ...
double ModelMedian(const double* p, int h) {
  TVector work;
  work.Resize(2 * h + 1);
  work.SetVal(1, p[0]);
  for (int k = 1; k <= h; ++k) {
    work.SetVal(2 * k, p[k]);
    work.SetVal(2 * k + 1, p[-k]);
  }
  double q1 = 0, q2 = 0, q3 = 0;
  work.Quartiles(1, work.NrOfElem(), q1, q2, q3);
  return q2;
}

// Dest after a window routine over x[First..Last] (1-based): centres, then both edges copied
// from the nearest centre; positions beyond Dest are dropped.
std::vector<double> ModelSmoothed(const std::vector<double>& x, int First, int Last, std::vector<double> Dest,
                                  int WinLen, TSmoothModel f) {
  const int h = WinLen / 2, len = Last - First + 1;
  std::vector<double> c(static_cast<size_t>(len));
  for (int k = h; k < len - h; ++k) c[static_cast<size_t>(k)] = f(&x[static_cast<size_t>(First - 1 + k)], h);
  for (int k = 0; k < h; ++k) {
    c[static_cast<size_t>(k)] = c[static_cast<size_t>(h)];
    c[static_cast<size_t>(len - 1 - k)] = c[static_cast<size_t>(len - 1 - h)];
  }
  for (size_t k = 0; k < c.size() && k < Dest.size(); ++k) Dest[k] = c[k];
  return Dest;
}

std::vector<double> SpikySignal(int n, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::normal_distribution<double> d(5.0, 3.0);
  std::uniform_int_distribution<int> pick(0, 60);
  const double specials[] = {-0.0,
                             0.0,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             4.9e-324,
                             -1e300,
                             1e300};
  std::vector<double> x(static_cast<size_t>(n));
  for (double& v : x) {
    const int r = pick(gen);
    v = r < 8 ? specials[r] : (r < 14 ? 0.25 * std::round(4 * d(gen)) : d(gen));
  }
  return x;
}

void Load(TVector& v, const std::vector<double>& x) {
  v.Resize(static_cast<int>(x.size()));
  v.CopyFrom(x, 0, 0, 1);
}

// Equal bits, any NaN matching any NaN (the order of operands decides which payload wins).
void ExpectSameValues(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    if (std::isnan(got[i]) && std::isnan(want[i])) continue;
    ASSERT_EQ(std::bit_cast<uint64_t>(got[i]), std::bit_cast<uint64_t>(want[i]))
        << what << " at " << i + 1 << ": " << got[i] << " vs " << want[i];
  }
}

struct TSmootherCase {
  TSmoother f;
  TSmoothModel model;
  const char* name;
  int MinWin;
};
const TSmootherCase kSmoothers[] = {
    {&MovingAverageSmooth, &ModelAverage, "MovingAverageSmooth", 3},
    {&WeightedAverageSmooth, &ModelWeighted, "WeightedAverageSmooth", 3},
    {&MovingMedianSmooth, &ModelMedian, "MovingMedianSmooth", 3},
    {&PolynomialSmooth, &ModelPoly, "PolynomialSmooth", 5},
    {&FirstDeriv, &ModelFirst, "FirstDeriv", 5},
    {&SecondDeriv, &ModelSecond, "SecondDeriv", 5},
};

// Every routine at every CPU level against its formula, bit for bit, on signals with zeros of
// both signs, infinities, NaN and subnormals; over more than one block of centres, ranges that
// start inside the vector, and destinations longer than the range (the rest kept) and shorter
// (the rest dropped); OnChange once, IsEmpty cleared, the median's progress steps those of its
// quartiles.
TEST(Smoothing, EveryCpuLevelGivesTheFormulaBits) {
  const std::vector<double> x = SpikySignal(9000, 48);
  TVector src, dst;
  Load(src, x);
  struct Range {
    int first, last, DestLen;
  } ranges[] = {{1, 9000, 9000}, {23, 8977, 9100}, {40, 4200, 4100}, {5, 60, 3}, {100, 141, 60}};
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    for (const TSmootherCase& c : kSmoothers) {
      for (int win : {3, 5, 7, 9, 25}) {
        if (win < c.MinWin) continue;
        for (const Range& r : ranges) {
          if (c.f == &MovingMedianSmooth && r.last - r.first > 5000 && win != 7) continue;
          const std::string what = std::string(c.name) + " window " + std::to_string(win) + " range " +
                                   std::to_string(r.first) + ".." + std::to_string(r.last) + " into " +
                                   std::to_string(r.DestLen);
          std::vector<double> before(static_cast<size_t>(r.DestLen), 0.0);
          for (size_t i = 0; i < before.size(); ++i) before[i] = -1000.0 - static_cast<double>(i);
          Load(dst, before);
          dst.SetIsEmpty(true);
          const double s0 = ProcStat.load();
          const std::vector<double> want = ModelSmoothed(x, r.first, r.last, before, win, c.model);
          const double ModelSteps = ProcStat.load() - s0;
          int changes = 0;
          dst.OnChange = [&](TObject*) { ++changes; };
          const double s1 = ProcStat.load();
          c.f(&src, r.first, r.last, &dst, win);
          const double steps = ProcStat.load() - s1;
          dst.OnChange = nullptr;
          ExpectSameValues(ValuesOf(dst), want, what);
          EXPECT_EQ(changes, 1) << what;
          EXPECT_FALSE(dst.IsEmpty()) << what;
          EXPECT_EQ(steps, ModelSteps) << what;
          if (c.f == &MovingMedianSmooth) {
            EXPECT_GT(steps, 0.0);
          }
        }
      }
    }
  });
  ExpectSameValues(ValuesOf(src), x, "source");
}

// With SourceVec = DestVec every centre is formed from the samples as they were before the
// call, also past the first few thousand centres and for windows wider than that.
TEST(Smoothing, InPlaceReadsTheSamplesAsTheyWere) {
  const std::vector<double> x = SpikySignal(12000, 7);
  TVector v;
  for (const TSmootherCase& c : kSmoothers) {
    struct Call {
      int first, last, win;
    } calls[] = {{1, 12000, 7}, {3, 11000, 9}, {9, 12000, 5}, {1, 12000, 9001}};
    for (const Call& k : calls) {
      if (k.win < c.MinWin || (k.win > 25 && c.MinWin == 5) || (k.win > 25 && c.f == &MovingMedianSmooth)) continue;
      const std::string what =
          std::string(c.name) + " from " + std::to_string(k.first) + " window " + std::to_string(k.win);
      Load(v, x);
      c.f(&v, k.first, k.last, &v, k.win);
      ExpectSameValues(ValuesOf(v), ModelSmoothed(x, k.first, k.last, x, k.win, c.model), what);
    }
  }
}

// Dest (resized to x) after the sum over the kernel of the samples at j = i - K div 2 + k - 1,
// held to the range.
std::vector<double> ModelKernelFiltered(const std::vector<double>& x, int First, int Last,
                                        const std::vector<double>& Kernel, std::vector<double> out = {}) {
  const int nk = static_cast<int>(Kernel.size()), h = nk / 2;
  out.resize(x.size(), 0.0);
  for (int i = First; i <= Last; ++i) {
    double s = 0.0;
    for (int k = 1; k <= nk; ++k) {
      const int j = std::clamp(i - h + k - 1, First, Last);
      s += x[static_cast<size_t>(j - 1)] * Kernel[static_cast<size_t>(k - 1)];
    }
    out[static_cast<size_t>(i - First)] = s;
  }
  return out;
}

// At every CPU level against the sum, kernels of odd and even lengths; in place (SourceVec =
// DestVec) from the samples as they were; a kernel that is also DestVec acts with its values
// from before the call.
TEST(MovingKernelFilter, EveryCpuLevelGivesTheSumBits) {
  const std::vector<double> x = SpikySignal(5000, 11);
  TVector src, dst, kernel;
  Load(src, x);
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    for (int nk : {1, 2, 7, 8, 25}) {
      const std::vector<double> kv = SpikySignal(nk, static_cast<unsigned>(nk));
      Load(kernel, kv);
      for (auto [first, last] : {std::pair{1, 5000}, std::pair{37, 4990}, std::pair{10, 40}}) {
        const std::string what = "kernel " + std::to_string(nk) + " range " + std::to_string(first);
        dst.Resize(3);
        int changes = 0;
        dst.OnChange = [&](TObject*) { ++changes; };
        MovingKernelFilter(&src, first, last, &dst, &kernel);
        dst.OnChange = nullptr;
        EXPECT_EQ(changes, 2) << what;  // the resize, then the values
        ExpectSameValues(ValuesOf(dst), ModelKernelFiltered(x, first, last, kv), what);
      }
    }
  });
  const std::vector<double> kv = {0.5, -1.0, 2.0, 0.25, -0.125, 3.0, 1.5};
  Load(kernel, kv);
  TVector v;
  for (int first : {1, 3, 20}) {
    Load(v, x);
    MovingKernelFilter(&v, first, 5000, &v, &kernel);
    ExpectSameValues(ValuesOf(v), ModelKernelFiltered(x, first, 5000, kv, x), "in place from " + std::to_string(first));
  }
  // DestVec is the kernel: resized to the source, its first seven values act.
  Load(v, kv);
  MovingKernelFilter(&src, 1, 5000, &v, &v);
  ExpectSameValues(ValuesOf(v), ModelKernelFiltered(x, 1, 5000, kv, kv), "kernel as destination");
}

}  // namespace
}  // namespace qel
