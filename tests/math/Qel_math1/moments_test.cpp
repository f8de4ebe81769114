#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "qel/math/Qel_math1.h"
#include "tests/support/exact_moments.h"

namespace qel {
namespace {

using qeltest::ExactCorrelation;
using qeltest::ExactMean;
using qeltest::ExactSquaredDeviations;
using qeltest::RelativeError;
using qeltest::ShiftedSumsBound;

TEST(ShiftedSums, SmallSpreadOnALargeMeanKeepsItsDigits) {
  TShiftedSums t(1e8 + 1);
  for (const double x : {1e8 + 1, 1e8 + 2, 1e8 + 3}) t.Add(x);
  EXPECT_EQ(t.SquaredDeviations(3), 2.0);
  EXPECT_EQ(t.Mean(3), 1e8 + 2);
}

// The stated accuracy, against exact references, on data that defeat the plain sums of x and x².
TEST(ShiftedSums, MeetTheStatedBoundOnOffsetData) {
  for (const auto& c : qeltest::kOffsetCases) {
    SCOPED_TRACE(c.Name);
    const qeltest::TGridData g = qeltest::MakeGridData(c);
    const double n = static_cast<double>(g.X.size());
    TShiftedSums t(g.X[0]);
    double s = 0, q = 0;
    for (const double x : g.X) {
      t.Add(x);
      s += x;
      q += x * x;
    }
    const long double exact = ExactSquaredDeviations(g);
    EXPECT_LE(RelativeError(t.SquaredDeviations(n), exact), ShiftedSumsBound(g));
    EXPECT_LE(std::fabs(t.Mean(n) - ExactMean(g, c.Offset)), qeltest::MeanTolerance(g, c.Offset));
    // The cases are meant to catch the plain form wherever there is an offset.
    if (c.Offset != 0) {
      EXPECT_GT(RelativeError(q - s * s / n, exact), 1000 * ShiftedSumsBound(g));
    }
  }
}

TEST(ShiftedSums, MergedAndRepeatedSumsAgreeWithOneScan) {
  const qeltest::TGridData g = qeltest::MakeGridData(qeltest::kOffsetCases[2]);
  const size_t half = g.X.size() / 2;
  TShiftedSums whole(g.X[0]), a(g.X[0]), b(g.X[0]);
  for (size_t i = 0; i < g.X.size(); ++i) {
    whole.Add(g.X[i]);
    (i < half ? a : b).Add(g.X[i]);
  }
  a.Merge(b);
  const double n = static_cast<double>(g.X.size());
  EXPECT_LE(RelativeError(a.SquaredDeviations(n), ExactSquaredDeviations(g)), ShiftedSumsBound(g));

  // Zeros counted at once, as the unoccupied cells of a sparse matrix are.
  TShiftedSums one(7), many(7);
  for (int i = 0; i < 1000; ++i) one.Add(0);
  many.AddRepeated(0, 1000);
  EXPECT_EQ(one.Sum, many.Sum);
  EXPECT_EQ(one.SumSq, many.SumSq);
}

// Lines side by side do each line's arithmetic of Add, to the bit.
TEST(ShiftedSums, LinesSideBySideMatchOneSumPerLine) {
  const std::vector<std::vector<double>> columns = {{1e9 + 0.5, -3, 1e-300}, {1e9 + 0.25, 4, 2e-300}, {1e9, 5.5, 0}};
  const double shift[3] = {1e9, 2, 0};
  double sum[3] = {}, sumSq[3] = {};
  TShiftedSums line[3] = {TShiftedSums(shift[0]), TShiftedSums(shift[1]), TShiftedSums(shift[2])};
  for (const auto& col : columns) {
    AddToLines(col.data(), col.size(), shift, sum, sumSq);
    for (size_t i = 0; i < 3; ++i) line[i].Add(col[i]);
  }
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sum[i], line[i].Sum);
    EXPECT_EQ(sumSq[i], line[i].SumSq);
  }
}

TEST(ShiftedPairSums, CorrelationOfOffsetDataAgainstExact) {
  for (const auto& c : qeltest::kOffsetCases) {
    SCOPED_TRACE(c.Name);
    const qeltest::TGridData x = qeltest::MakeGridData(c);
    const qeltest::TGridData y = qeltest::Follower(x, c);
    // An odd count leaves one pair to the end.
    for (const size_t n : {x.X.size(), x.X.size() - 1}) {
      qeltest::TGridData xs = x, ys = y;
      xs.K.resize(n), xs.X.resize(n), ys.K.resize(n), ys.X.resize(n);
      const TShiftedPairSums t = ShiftedPairSumsOf(xs.X.data(), ys.X.data(), n);
      const double dn = static_cast<double>(n);
      const double r = t.CrossDeviations(dn) / std::sqrt(t.X.SquaredDeviations(dn) * t.Y.SquaredDeviations(dn));
      EXPECT_LE(std::fabs(r - ExactCorrelation(xs, ys)), qeltest::CorrelationBound(xs, ys));
      EXPECT_LE(RelativeError(t.Y.SquaredDeviations(dn), ExactSquaredDeviations(ys)), ShiftedSumsBound(ys));
    }
  }
}

}  // namespace
}  // namespace qel
