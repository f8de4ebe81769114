/*
 * Checks EdgeVector, which reduces a two-dimensional array to one value per row (orVert) or per
 * column (orHoriz). Small tables fix the operations, the index list and the return codes. A
 * template then compares standard deviations of data with large offsets against exact values from
 * the test support code, for double and integer arrays. The last tests cover empty input and a
 * destination that is part of the source.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

#include "qel/base/Qel_univconst.h"
#include "qel/math/Qel_openarrays.h"
#include "tests/support/exact_moments.h"

namespace qel {
namespace {

TEST(EdgeVector, AggregatesPerRowOrColumn) {
  // Two columns [1, 3] and [5, 7].
  const TDouble2DArray d{{1, 3}, {5, 7}};
  // The integer array holds the same values, so one expected vector serves both element types.
  const TInt2DArray di{{1, 3}, {5, 7}};
  struct Case {
    TOrientation orient;
    TEdgeOp op;
    TIntArray ix;
    TDoubleArray want;
  } cases[] = {
      {orHoriz, eopMean, {1}, {3, 7}},    {orVert, eopMean, {0}, {1, 3}}, {orVert, eopSum, {}, {6, 10}},
      {orHoriz, eopSum, {}, {4, 12}},     {orVert, eopMin, {}, {1, 3}},   {orHoriz, eopMax, {}, {3, 7}},
      {orVert, eopSum, {1, 1}, {10, 14}},  // listed twice, counted twice
      {orVert, eopStdDev, {}, {0, 0}},     // two cells: 0
  };
  for (const auto& c : cases) {
    // The destination starts with one element and must end with two, so the call has to set its
    // size.
    TDoubleArray dest{-1};
    EXPECT_EQ(EdgeVector(d, c.orient, c.op, c.ix, dest), 0);
    EXPECT_EQ(dest, c.want) << int(c.orient) << ' ' << int(c.op);
    TDoubleArray desti;
    EXPECT_EQ(EdgeVector(di, c.orient, c.op, c.ix, desti), 0);
    EXPECT_EQ(desti, c.want);
    // An empty list means all lines, so the overload without a list must give the same result.
    if (c.ix.empty()) {
      TDoubleArray all;
      EXPECT_EQ(EdgeVector(d, c.orient, c.op, all), 0);
      EXPECT_EQ(all, c.want);
    }
  }
}

TEST(EdgeVector, StandardDeviationAndInvalidIndices) {
  const TDouble2DArray d{{2, 1}, {4, 1}, {4, 1}, {4, 1}, {5, 1}, {5, 1}, {7, 1}, {9, 1}};
  TDoubleArray dest;
  EXPECT_EQ(EdgeVector(d, orVert, eopStdDev, dest), 0);
  ASSERT_EQ(dest.size(), 2u);
  // Row 0 is 2, 4, 4, 4, 5, 5, 7, 9 with mean 5. The squared deviations sum to 32, divided by n -
  // 1 = 7.
  EXPECT_NEAR(dest[0], std::sqrt(32.0 / 7), 1e-14);
  EXPECT_EQ(dest[1], 0);  // no spread

  const TDouble2DArray two{{1, 3}, {5, 7}};
  // Index 9 is skipped and reported as -2, but the result is still written from the valid index 0.
  EXPECT_EQ(EdgeVector(two, orVert, eopSum, TIntArray{0, 9}, dest), -2);
  EXPECT_EQ(dest, (TDoubleArray{1, 3}));
  EXPECT_EQ(EdgeVector(two, orHoriz, eopMean, TIntArray{-1}, dest), -2);
  EXPECT_EQ(dest, (TDoubleArray{0, 0}));  // the mean of no cell
  EXPECT_EQ(EdgeVector(two, orHoriz, eopMin, TIntArray{5}, dest), -2);
  // With no valid cell the minimum and the maximum stay at the extreme values a search starts
  // from.
  EXPECT_EQ(dest, (TDoubleArray{uc_MaxDouble, uc_MaxDouble}));
  EXPECT_EQ(EdgeVector(two, orHoriz, eopMax, TIntArray{5}, dest), -2);
  EXPECT_EQ(dest, (TDoubleArray{-uc_MaxDouble, -uc_MaxDouble}));
}

// Offset data (map coordinates, time stamps, 1e12; integers near the ends of their range): every
// element's standard deviation against its exact value within the accuracy the header states,
// per row and per column, over all lines and over a list with repeats.
template <class A>
void CheckStdDevOfOffsetData(std::span<const qeltest::TOffsetCase> Cases) {
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Name);
    const qeltest::TGridData g = qeltest::MakeGridData(c);
    const size_t nr = 40, nc = g.X.size() / nr;
    A data(nc, typename A::value_type(nr));
    for (size_t i = 0; i < g.X.size(); ++i)
      data[i / nr][i % nr] = static_cast<typename A::value_type::value_type>(g.X[i]);
    for (const TOrientation orient : {orVert, orHoriz}) {
      const size_t out = orient == orVert ? nr : nc;
      for (const TIntArray& ix : {TIntArray{}, TIntArray{5, 2, 11, 2, 0, 7, 9}}) {
        TDoubleArray dest;
        ASSERT_EQ(EdgeVector(data, orient, eopStdDev, ix, dest), 0);
        ASSERT_EQ(dest.size(), out);
        for (size_t e = 0; e < out; ++e) {
          std::vector<size_t> at;  // the cells of element e, in the listed order
          const size_t listed = orient == orVert ? nc : nr;
          for (size_t k = 0; k < (ix.empty() ? listed : ix.size()); ++k) {
            const size_t line = ix.empty() ? k : static_cast<size_t>(ix[k]);
            at.push_back(orient == orVert ? line * nr + e : e * nr + line);
          }
          const qeltest::TGridData d = qeltest::Subset(g, at);
          const long double exact =
              std::sqrt(qeltest::ExactSquaredDeviations(d) / static_cast<long double>(at.size() - 1));
          // The bound applies to the sum of squared deviations. A square root halves a small
          // relative error, and 0x1p-52 leaves room for the final rounding.
          EXPECT_LE(qeltest::RelativeError(dest[e], exact), qeltest::ShiftedSumsBound(d) / 2 + 0x1p-52)
              << (orient == orVert ? "row " : "column ") << e << ", " << ix.size() << " listed";
        }
      }
    }
  }
}

TEST(EdgeVector, StandardDeviationOfOffsetDataMeetsTheStatedAccuracy) {
  CheckStdDevOfOffsetData<TDouble2DArray>(qeltest::kOffsetCases);
  CheckStdDevOfOffsetData<TInt2DArray>(qeltest::kIntOffsetCases);
}

TEST(EdgeVector, EmptyArrayLeavesDest) {
  TDoubleArray dest{42};
  // Code -1 leaves the destination alone, unlike -2, which still writes it.
  EXPECT_EQ(EdgeVector(TDouble2DArray{}, orVert, eopSum, dest), -1);
  EXPECT_EQ(EdgeVector(TInt2DArray{{}, {}}, orHoriz, eopSum, TIntArray{0}, dest), -1);
  EXPECT_EQ(dest, TDoubleArray{42});
}

// Dest may be a column of the array it summarises.
TEST(EdgeVector, DestInsideTheData) {
  TDouble2DArray d{{1, 2, 3}, {10, 20, 30}};
  // Column 0 is both input and output and shrinks from three elements to two. The sums 6 and 60
  // come out right only if its old values are read before they are replaced.
  EXPECT_EQ(EdgeVector(d, orHoriz, eopSum, d[0]), 0);
  EXPECT_EQ(d[0], (TDoubleArray{6, 60}));
  EXPECT_EQ(d[1], (TDoubleArray{10, 20, 30}));
}

}  // namespace
}  // namespace qel
