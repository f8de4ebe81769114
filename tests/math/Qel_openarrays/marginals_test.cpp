#include <gtest/gtest.h>

#include <cmath>

#include "qel/base/Qel_univconst.h"
#include "qel/math/Qel_openarrays.h"

namespace qel {
namespace {

TEST(EdgeVector, AggregatesPerRowOrColumn) {
  // Two columns [1, 3] and [5, 7].
  const TDouble2DArray d{{1, 3}, {5, 7}};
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
    TDoubleArray dest{-1};
    EXPECT_EQ(EdgeVector(d, c.orient, c.op, c.ix, dest), 0);
    EXPECT_EQ(dest, c.want) << int(c.orient) << ' ' << int(c.op);
    TDoubleArray desti;
    EXPECT_EQ(EdgeVector(di, c.orient, c.op, c.ix, desti), 0);
    EXPECT_EQ(desti, c.want);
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
  EXPECT_NEAR(dest[0], std::sqrt(32.0 / 7), 1e-14);
  EXPECT_EQ(dest[1], 0);  // a negative variance from rounding is taken as 0

  const TDouble2DArray two{{1, 3}, {5, 7}};
  EXPECT_EQ(EdgeVector(two, orVert, eopSum, TIntArray{0, 9}, dest), -2);
  EXPECT_EQ(dest, (TDoubleArray{1, 3}));
  EXPECT_EQ(EdgeVector(two, orHoriz, eopMean, TIntArray{-1}, dest), -2);
  EXPECT_EQ(dest, (TDoubleArray{0, 0}));  // the mean of no cell
  EXPECT_EQ(EdgeVector(two, orHoriz, eopMin, TIntArray{5}, dest), -2);
  EXPECT_EQ(dest, (TDoubleArray{uc_MaxDouble, uc_MaxDouble}));
  EXPECT_EQ(EdgeVector(two, orHoriz, eopMax, TIntArray{5}, dest), -2);
  EXPECT_EQ(dest, (TDoubleArray{-uc_MaxDouble, -uc_MaxDouble}));
}

TEST(EdgeVector, EmptyArrayLeavesDest) {
  TDoubleArray dest{42};
  EXPECT_EQ(EdgeVector(TDouble2DArray{}, orVert, eopSum, dest), -1);
  EXPECT_EQ(EdgeVector(TInt2DArray{{}, {}}, orHoriz, eopSum, TIntArray{0}, dest), -1);
  EXPECT_EQ(dest, TDoubleArray{42});
}

// Dest may be a column of the array it summarises.
TEST(EdgeVector, DestInsideTheData) {
  TDouble2DArray d{{1, 2, 3}, {10, 20, 30}};
  EXPECT_EQ(EdgeVector(d, orHoriz, eopSum, d[0]), 0);
  EXPECT_EQ(d[0], (TDoubleArray{6, 60}));
  EXPECT_EQ(d[1], (TDoubleArray{10, 20, 30}));
}

}  // namespace
}  // namespace qel
