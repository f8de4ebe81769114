#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "qel/base/Qel_qelbase.h"
#include "qel/math/Qel_math1.h"
#include "qel/math/Qel_vector.h"
#include "tests/math/Qel_vector/helpers.h"
#include "tests/support/cpu_levels.h"
#include "tests/support/event_recorder.h"
#include "tests/support/exact_moments.h"

namespace qel {
namespace {

using qeltest::EventRecorder;
using qeltest::MessageOf;
using qeltest::SetTo;
using qeltest::Vals;
using qeltest::ValuesOf;

template <class V>
class VectorStats : public ::testing::Test {
 protected:
  void SetUp() override { v.SetName("Vec1"); }
  V v;
};
TYPED_TEST_SUITE(VectorStats, qeltest::BothVectors);

TYPED_TEST(VectorStats, SumAndMinMaxOverRanges) {
  using T = qeltest::ElemT<TypeParam>;
  TypeParam& v = this->v;
  SetTo(v, {4, -2, 9, -2, 9, 1});
  struct Case {
    int lo, hi;
    double sum, min, max;
    int minIx, maxIx;
  };
  for (const Case c : {Case{0, 0, 19, -2, 9, 2, 3}, Case{4, 6, 8, -2, 9, 4, 5}, Case{6, 1, 19, -2, 9, 2, 3},
                       Case{6, 99, 1, 1, 1, 6, 6}, Case{1, 1, 4, 4, 4, 1, 1}}) {
    EXPECT_EQ(v.Sum(c.lo, c.hi), c.sum) << c.lo << " " << c.hi;
    T lo = 0, hi = 0;
    int li = 0, hiIx = 0;
    v.MinMax(c.lo, c.hi, lo, hi, li, hiIx);
    EXPECT_EQ(lo, c.min);
    EXPECT_EQ(hi, c.max);
    EXPECT_EQ(li, c.minIx);
    EXPECT_EQ(hiIx, c.maxIx);
    T lo2 = 0, hi2 = 0;
    v.MinMax(c.lo, c.hi, lo2, hi2);
    EXPECT_EQ(lo2, lo);
    EXPECT_EQ(hi2, hi);
  }
}

TEST(Vector, MinMaxPresets) {
  TVector v;
  SetTo(v, {std::numeric_limits<double>::quiet_NaN(), 1.75e308});
  double lo = 0, hi = 0;
  int li = -1, hiIx = -1;
  v.MinMax(0, 0, lo, hi, li, hiIx);
  EXPECT_EQ(lo, 1.7e308);  // nothing below the preset
  EXPECT_EQ(hi, 1.75e308);
  EXPECT_EQ(li, 0);
  EXPECT_EQ(hiIx, 2);
  TIntVector iv;
  SetTo(iv, {INT_MIN, INT_MIN});
  int32_t ilo = 0, ihi = 0;
  iv.MinMax(0, 0, ilo, ihi, li, hiIx);
  EXPECT_EQ(ilo, INT_MIN);
  EXPECT_EQ(ihi, -2147483647);  // the maximum preset is not the smallest integer
  EXPECT_EQ(li, 1);
  EXPECT_EQ(hiIx, 0);
}

TYPED_TEST(VectorStats, MeanVar) {
  TypeParam& v = this->v;
  struct Case {
    std::initializer_list<double> values;
    double mean, var;
  };
  const Case cases[] = {
      {{1, 3}, 2, 1.0},  // fewer than three values: 1.0, not the sample variance
      {{1, 2, 3}, 2, 1}, {{7}, 7, 1.0}, {{2, 4, 4, 4, 5, 5, 7, 9}, 5, 32.0 / 7}, {{5, 5, 5}, 5, 0},
  };
  for (const Case& c : cases) {
    SetTo(v, c.values);
    double mean = -1, var = -1;
    v.MeanVar(0, 0, mean, var);
    EXPECT_DOUBLE_EQ(mean, c.mean);
    EXPECT_DOUBLE_EQ(var, c.var);
  }
  SetTo(v, {100, 1, 2, 3, 100});
  double mean = 0, var = 0;
  v.MeanVar(2, 4, mean, var);
  EXPECT_EQ(mean, 2);
  EXPECT_EQ(var, 1);
}

// Offset data (map coordinates, time stamps, 1e12; integers near the ends of their range): the
// variance of all elements and of an inner range (shifted by its own first element, with a tail
// past the eight partial sums) against exact values within the accuracy the header states, on
// every processor path with the same bits.
TYPED_TEST(VectorStats, MeanVarOfOffsetDataMeetsTheStatedAccuracy) {
  TypeParam& v = this->v;
  for (const auto& c : qeltest::OffsetCasesFor<TypeParam>()) {
    SCOPED_TRACE(c.Name);
    const qeltest::TGridData g = qeltest::MakeGridData(c);
    SetTo(v, g.X);
    const int n = v.NrOfElem();
    std::vector<size_t> inner;
    for (int i = 2; i <= n - 3; ++i) inner.push_back(static_cast<size_t>(i - 1));
    for (const auto& [d, lo, hi] : {std::tuple(g, 1, n), std::tuple(qeltest::Subset(g, inner), 2, n - 3)}) {
      double mean0 = 0, var0 = 0;
      v.MeanVar(lo, hi, mean0, var0);
      const double m = static_cast<double>(d.X.size());
      EXPECT_LE(qeltest::RelativeError(var0, qeltest::ExactSquaredDeviations(d) / (m - 1)),
                qeltest::ShiftedSumsBound(d) + 0x1p-52)
          << lo;
      EXPECT_LE(std::fabs(mean0 - qeltest::ExactMean(d, c.Offset)), qeltest::MeanTolerance(d, c.Offset)) << lo;
      const int from = lo, to = hi;  // a lambda cannot capture structured bindings in C++20
      qeltest::ForEachCpuLevel([&](TCpuLevel) {
        double mean = 0, var = 0;
        v.MeanVar(from, to, mean, var);
        EXPECT_EQ(mean, mean0);
        EXPECT_EQ(var, var0);
      });
    }
  }
}

TEST(Vector, MeanVarNeverNegative) {
  TVector v;
  SetTo(v, {3.3, 3.3, 3.3, 3.3, 3.3});  // plain sums of x and x² give about -3.6e-15 here
  double mean = 0, var = -1;
  v.MeanVar(0, 0, mean, var);
  EXPECT_EQ(var, 0);
}

TYPED_TEST(VectorStats, SkewKurt) {
  TypeParam& v = this->v;
  double s = -1, k = -1;
  SetTo(v, {1, 2, 9});
  v.SkewKurt(0, 0, s, k);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(k, 0);
  v.SkewKurtSample(0, 0, s, k);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(k, 0);
  // Deviations from the mean 5: -3 -1 -1 -1 0 0 2 4; sums of cubes 42 and of fourth powers 356;
  // the sample variance is 32 / 7.
  SetTo(v, {2, 4, 4, 4, 5, 5, 7, 9});
  const double var = 32.0 / 7, n = 8;
  const double g1 = 42 / n / std::pow(var, 1.5), g2 = 356 / n / (var * var) - 3;
  v.SkewKurt(0, 0, s, k);
  EXPECT_NEAR(s, g1, 1e-13);
  EXPECT_NEAR(k, g2, 1e-13);
  v.SkewKurtSample(0, 0, s, k);
  EXPECT_NEAR(s, g1 * n * n / ((n - 1) * (n - 2)), 1e-13);
  EXPECT_NEAR(k,
              (g2 + 3) * n * n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) - 3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3)),
              1e-13);
  SetTo(v, {3, 3, 3, 3});  // no spread: the plain sums of the powers (0 here)
  v.SkewKurt(0, 0, s, k);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(k, 0);
}

TYPED_TEST(VectorStats, HarmonicAndGeometricMean) {
  TypeParam& v = this->v;
  SetTo(v, {1, 2, 4});
  EXPECT_DOUBLE_EQ(v.HarmonicMean(0, 0), 12.0 / 7);
  EXPECT_DOUBLE_EQ(v.GeometricMean(0, 0), 2);
  SetTo(v, {4, 1});
  EXPECT_DOUBLE_EQ(v.GeometricMean(0, 0), 2);
  SetTo(v, {4, 0, 9});
  EXPECT_EQ(v.GeometricMean(0, 0), 0);
  EXPECT_DOUBLE_EQ(v.GeometricMean(1, 1), 4);
  const std::string harmonic = "Component \"Vec1\": negative or zero argument passed to HarmonicMean";
  const std::string geometric = "Component \"Vec1\": negative argument passed to GeometricMean";
  EXPECT_EQ(MessageOf([&] { v.HarmonicMean(0, 0); }), harmonic);
  EXPECT_DOUBLE_EQ(v.HarmonicMean(3, 3), 9);
  SetTo(v, {4, -1});
  EXPECT_EQ(MessageOf([&] { v.GeometricMean(0, 0); }), geometric);
  EXPECT_EQ(MessageOf([&] { v.HarmonicMean(0, 0); }), harmonic);
  SetTo(v, {0, 5, -1});  // the scan goes on after a zero
  EXPECT_EQ(MessageOf([&] { v.GeometricMean(0, 0); }), geometric);
}

TYPED_TEST(VectorStats, ModeQuartilesAndPercentiles) {
  TypeParam& v = this->v;
  struct ModeCase {
    std::initializer_list<double> values;
    double mode;
  };
  for (const ModeCase& c : {ModeCase{{3, 1, 3, 1, 2}, 1}, ModeCase{{4, 2, 9}, 2}, ModeCase{{8}, 8},
                            ModeCase{{5, 7, 7, 5, 7}, 7}, ModeCase{{-1, 6, 6, 6, -1, -1, 2, 2, 2, 2}, 2}}) {
    SetTo(v, c.values);
    EXPECT_EQ(v.Mode(0, 0), c.mode) << ::testing::PrintToString(ValuesOf(v));
  }

  struct QCase {
    std::initializer_list<double> values;
    double q1, q2, q3;
  };
  const QCase quartiles[] = {
      {{1, 2, 3, 4}, 1.25, 2.5, 3.75},
      {{5, 1}, 1, 3, 1},  // n = 2: the third quartile is the smaller value
      {{1, 2, 3}, 1, 2, 2},
      {{6}, 6, 6, 6},
      {{7, 1, 3, 5, 9, 11}, 2.5, 6, 9.5},
  };
  for (const QCase& c : quartiles) {
    SetTo(v, c.values);
    double q1 = -1, q2 = -1, q3 = -1;
    EXPECT_TRUE(v.Quartiles(0, 0, q1, q2, q3));
    EXPECT_DOUBLE_EQ(q1, c.q1) << ::testing::PrintToString(ValuesOf(v));
    EXPECT_DOUBLE_EQ(q2, c.q2) << ::testing::PrintToString(ValuesOf(v));
    EXPECT_DOUBLE_EQ(q3, c.q3) << ::testing::PrintToString(ValuesOf(v));
  }

  SetTo(v, {5, 3, 1, 4, 2});
  struct PCase {
    double prob, want;
  };
  for (const PCase c : {PCase{25, 2}, PCase{100, 5}, PCase{150, 5}, PCase{-5, 1}, PCase{0, 1}, PCase{50, 3},
                        PCase{60, 3.4}, PCase{std::nextafter(100.0, 0.0), 5}}) {
    EXPECT_DOUBLE_EQ(v.Percentile(c.prob, 0, 0), c.want) << c.prob;
  }
  EXPECT_DOUBLE_EQ(v.Percentile(50, 4, 5), 3);  // of (4, 2)
  EXPECT_DOUBLE_EQ(v.Percentile(30, 2, 2), 3);
  EXPECT_EQ(ValuesOf(v), Vals<TypeParam>({5, 3, 1, 4, 2}));  // only a copy is sorted
}

TEST(IntVector, OrderStatisticsBeyond32Bits) {
  TIntVector v;
  SetTo(v, {INT_MIN, INT_MAX});
  EXPECT_DOUBLE_EQ(v.Percentile(50, 0, 0), -0.5);
  double q1 = 0, q2 = 0, q3 = 0;
  v.Quartiles(0, 0, q1, q2, q3);
  EXPECT_DOUBLE_EQ(q2, -0.5);
}

// The order statistics sort their copy with the math unit's comb sort and so step the progress
// counter by its passes; SortElems steps nothing.
TEST(Vector, OrderStatisticsStepProgressLikeTheCombSort) {
  TVector v;
  SetTo(v, {9, 3, 7, 1, 8, 2, 6, 4, 5, 0, 11});
  std::vector<double> copy = ValuesOf(v);
  double before = ProcStat.load();
  SortArray(std::span(copy), true);
  const double passes = ProcStat.load() - before;
  EXPECT_GT(passes, 1);
  before = ProcStat.load();
  v.Percentile(50, 0, 0);
  EXPECT_EQ(ProcStat.load() - before, passes);
  before = ProcStat.load();
  v.SortElems(true, 0, 0);
  EXPECT_EQ(ProcStat.load(), before);
}

TEST(Vector, HistogramIntoArray) {
  TVector v;
  SetTo(v, {-1, 0, 10.5, 11});
  TIntArray h = {42};
  int under = -1, over = -1, maxCnt = -1;
  ASSERT_TRUE(v.Histogram(1, 4, 0, 10, 1, h, under, over, maxCnt));
  std::vector<int32_t> want(11, 0);
  want[0] = 1;
  want[10] = 1;
  EXPECT_EQ(h, want);
  EXPECT_EQ(under, 1);
  EXPECT_EQ(over, 1);
  EXPECT_EQ(maxCnt, 1);

  // Positions outside the vector read 0; the range is not normalised.
  ASSERT_TRUE(v.Histogram(-1, 5, 0, 10, 1, h, under, over, maxCnt));
  EXPECT_EQ(h[0], 4);
  EXPECT_EQ(maxCnt, 4);
  ASSERT_TRUE(v.Histogram(4, 1, 0, 10, 1, h, under, over, maxCnt));
  EXPECT_EQ(h, std::vector<int32_t>(11, 0));
  EXPECT_EQ(under + over + maxCnt, 0);

  // Half a bin rounds to even; values at the top edge of the last bin fall into it.
  SetTo(v, {0.5, 1.49, 1.5, 2.9});
  ASSERT_TRUE(v.Histogram(1, 4, 0, 2.5, 1, h, under, over, maxCnt));
  EXPECT_EQ(h, (std::vector<int32_t>{1, 2, 1}));
  EXPECT_EQ(over, 0);

  // Refused: too many bins, and a width of zero or below or NaN; nothing changes.
  for (double width : {0.01, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    h = {7};
    under = over = maxCnt = 9;
    EXPECT_FALSE(v.Histogram(1, 4, 0, 10, width, h, under, over, maxCnt)) << width;
    EXPECT_EQ(h, (std::vector<int32_t>{7}));
    EXPECT_EQ(under + over + maxCnt, 27);
  }
  EXPECT_FALSE(v.Histogram(1, 4, 0, std::numeric_limits<double>::infinity(), 1, h, under, over, maxCnt));
  EXPECT_TRUE(v.Histogram(1, 4, 0, 499, 1, h, under, over, maxCnt));
  EXPECT_EQ(h.size(), 500u);
  EXPECT_FALSE(v.Histogram(1, 4, 0, 500, 1, h, under, over, maxCnt));

  SetTo(v, {std::numeric_limits<double>::quiet_NaN(), 1});  // a NaN falls into no bin
  ASSERT_TRUE(v.Histogram(1, 2, 0, 2, 1, h, under, over, maxCnt));
  EXPECT_EQ(h, (std::vector<int32_t>{0, 1, 0}));
  EXPECT_EQ(under + over, 0);
}

TEST(IntVector, HistogramIntoArray) {
  TIntVector v;
  v.SetName("Bins");
  SetTo(v, {-1, 0, 3, 4, 5, 9, 10, 11, 12});
  TIntArray h;
  int under = 0, over = 0, maxCnt = 0;
  ASSERT_TRUE(v.Histogram(1, 9, 0, 10, 3, h, under, over, maxCnt));  // bins 0-2, 3-5, 6-8, 9-11
  EXPECT_EQ(h, (std::vector<int32_t>{1, 3, 0, 3}));
  EXPECT_EQ(under, 1);
  EXPECT_EQ(over, 1);
  EXPECT_EQ(maxCnt, 3);
  ASSERT_TRUE(v.Histogram(1, 3, 0, 2, -4, h, under, over, maxCnt));  // width below 1: 1
  EXPECT_EQ(h, (std::vector<int32_t>{1, 0, 0}));
  EXPECT_EQ(under, 1);
  EXPECT_EQ(over, 1);
  const std::string invalid = "Component \"Bins.Histogram\": invalid number of bins";
  h = {5};
  EXPECT_EQ(MessageOf([&] { v.Histogram(0, 0, 0, 500, 1, h, under, over, maxCnt); }), invalid);
  EXPECT_EQ(MessageOf([&] { v.Histogram(0, 0, INT_MIN, INT_MAX, 1, h, under, over, maxCnt); }), invalid);
  EXPECT_EQ(h, (std::vector<int32_t>{5}));
  ASSERT_TRUE(v.Histogram(1, 9, 10, 0, 1, h, under, over, maxCnt));  // reversed bins: 11 of them
  EXPECT_EQ(h.size(), 11u);
  EXPECT_EQ(under, 6);                                              // below 10
  EXPECT_EQ(over, 3);                                               // at or above 0 + 1
  ASSERT_TRUE(v.Histogram(0, 0, 0, 0, 1, h, under, over, maxCnt));  // position 0 only: it reads 0
  EXPECT_EQ(h, (std::vector<int32_t>{1}));
}

TYPED_TEST(VectorStats, HistogramIntoVector) {
  TypeParam& v = this->v;
  SetTo(v, {1, 1, 2, 4});
  TIntVector target;
  SetTo(target, {9, 9, 9, 9, 9, 9});
  EventRecorder rec;
  rec.Attach(target);
  int under = 0, over = 0, maxCnt = 0;
  ASSERT_TRUE(v.Histogram(0, 4, 1, 3, 1, &target, under, over, maxCnt));
  EXPECT_EQ(ValuesOf(target), (std::vector<int32_t>{2, 1, 0}));
  // Resized (change, resize), then one change per bin and one more.
  EXPECT_EQ(rec.Log(), (std::vector<std::string>{"change", "resize", "change", "change", "change", "change"}));
  EXPECT_EQ(under, 1);
  EXPECT_EQ(over, 1);
  EXPECT_EQ(maxCnt, 2);
  EXPECT_FALSE(v.Histogram(0, 4, 1, 3, 1, nullptr, under, over, maxCnt));
  rec.Clear();
  if constexpr (std::is_same_v<TypeParam, TVector>) {
    EXPECT_FALSE(v.Histogram(0, 4, 1, 3, 0, &target, under, over, maxCnt));
  } else {
    EXPECT_THROW(v.Histogram(0, 4, 1, 3000, 1, &target, under, over, maxCnt), EQELVectorError);
  }
  EXPECT_TRUE(rec.Log().empty());
  EXPECT_EQ(ValuesOf(target), (std::vector<int32_t>{2, 1, 0}));
}

TEST(Vector, Integrate) {
  TVector v;
  struct Case {
    std::initializer_list<double> samples;
    double lo, hi;
    TIntegMethod method;
    double want;
  };
  auto cube = [](double x) { return x * x * x; };
  const Case cases[] = {
      {{1, 2, 3}, 1, 3, imSimple, 4},
      {{1, 2, 3}, 1, 3, imTrapezoidal, 4},
      {{1, 2, 3}, 1, 3, imSimpson, 4},
      {{1, 2, 3}, 3, 1, imSimpson, 4},  // reversed bounds
      {{1, 2, 3}, -5, 100, imTrapezoidal, 4},
      {{1, 2, 3}, 1.5, 1.5, imSimple, 0},
      {{1, 2, 3}, 1.5, 1.5, imTrapezoidal, 0},
      {{1, 2, 3}, 2, 2, imSimpson, 0},
      {{0, 4}, 1.25, 1.75, imTrapezoidal, 1},
      {{0, 4}, 1.25, 1.75, imSimple, 1},
      {{0, 2, 4}, 1.5, 2.5, imSimple, 2},  // a line: every rule is exact
      {{0, 2, 4}, 1.5, 2.5, imTrapezoidal, 2},
      {{0, 2, 4}, 1.5, 2.5, imSimpson, 2},
      {{0, 2, 4}, 1.5, 3, imTrapezoidal, 3.75},
      {{5}, 1, 1, imSimpson, 0},
      // Cubic samples: Simpson's, the three-eighths and the extended rule are exact for them.
      {{cube(1), cube(2), cube(3)}, 1, 3, imSimpson, 20},
      {{cube(1), cube(2), cube(3), cube(4)}, 1, 4, imSimpson, 63.75},
      {{cube(1), cube(2), cube(3), cube(4), cube(5), cube(6), cube(7)}, 1, 7, imSimpson, 600},
      {{cube(1), cube(2), cube(3), cube(4), cube(5), cube(6), cube(7), cube(8), cube(9)}, 1, 9, imSimpson, 1640},
      // Boole's rule is exact for fourth powers.
      {{1, 16, 81, 256, 625}, 1, 5, imSimpson, 624.8},
      // A line with fractional bounds around a Simpson block: the end pieces are trapezoids.
      {{0, 1, 2, 3, 4}, 1.5, 4.5, imSimpson, 6},
      {{1, 3, 2, 5, 4, 6}, 1, 6, imSimple, 21.0 / 6 * 5},
      {{1, 3, 2, 5, 4, 6}, 1, 6, imTrapezoidal, 2 + 2.5 + 3.5 + 4.5 + 5},
  };
  for (const Case& c : cases) {
    SetTo(v, c.samples);
    EXPECT_NEAR(v.Integrate(c.lo, c.hi, c.method), c.want, 1e-12)
        << ::testing::PrintToString(ValuesOf(v)) << " " << c.lo << ".." << c.hi << " " << int{c.method};
  }
  SetTo(v, {1, 2});
  EXPECT_TRUE(std::isnan(v.Integrate(std::numeric_limits<double>::quiet_NaN(), 2, imSimple)));
}

}  // namespace
}  // namespace qel
