/*
 * Checks two measures of likeness on column-major arrays: Pearson's correlation between two
 * columns, and distances between two rows taken as objects over a range of columns. The
 * correlation has no error code and returns 0 where it cannot be computed. The distance returns a
 * code and passes its value through the last argument.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "qel/math/Qel_openarrays.h"
#include "tests/support/exact_moments.h"

namespace qel {
namespace {

TEST(Pearson, Columns) {
  const TDouble2DArray d{{1, 2, 3}, {2, 4, 6}, {3, 2, 1}, {5, 5, 5}, {0, 0, 0}};
  struct Case {
    int c1, c2;
    double want;
  } cases[] = {
      {0, 1, 1},
      {0, 2, -1},
      {0, 0, 1},
      {0, 3, 0},
      {3, 0, 0},
      {0, 4, 0},
      // Columns outside the array have no data.
      {0, 5, 0},
      {-1, 0, 0},
      {7, 7, 0},
  };
  // Constant columns have no spread, so the quotient would be 0 / 0; the expected result is 0.
  for (const auto& c : cases) EXPECT_NEAR(PearsonCorrCoeffColsOfArray(d, c.c1, c.c2), c.want, 1e-15) << c.c1 << c.c2;
  EXPECT_EQ(PearsonCorrCoeffColsOfArray(TDouble2DArray{{1, 2}, {3, 5}}, 0, 1), 0.0);  // two rows
  EXPECT_EQ(PearsonCorrCoeffColsOfArray(TDouble2DArray{}, 0, 0), 0.0);
  // The deviation products sum to 2.25 - 0.25 - 0.25 + 2.25 = 4 and each column's squares to 5, so
  // r = 4 / 5.
  EXPECT_NEAR(PearsonCorrCoeffColsOfArray(TDouble2DArray{{1, 2, 3, 4}, {1, 3, 2, 4}}, 0, 1), 0.8, 1e-15);
}

// Offset data (map coordinates, time stamps, 1e12): Pearson's r against its exact value, within
// the accuracy the header states.
TEST(Pearson, ColumnsOfOffsetData) {
  for (const auto& c : qeltest::kOffsetCases) {
    SCOPED_TRACE(c.Name);
    const qeltest::TGridData x = qeltest::MakeGridData(c), y = qeltest::Follower(x, c);
    const TDouble2DArray d{x.X, y.X};
    // The tolerance is computed from the data of each case, since a large offset against a small
    // spread costs accuracy.
    EXPECT_LE(std::fabs(PearsonCorrCoeffColsOfArray(d, 0, 1) - qeltest::ExactCorrelation(x, y)),
              qeltest::CorrelationBound(x, y));
  }
}

TEST(DistanceOfObjects, Modes) {
  // Rows are objects: (0, 0), (3, 4), (1, 2), (2, 4), (0, 0).
  const TDouble2DArray d{{0, 3, 1, 2, 0}, {0, 4, 2, 4, 0}};
  struct Case {
    TDistMode mode;
    int o1, o2;
    double want;
  } cases[] = {
      {dmEuclid, 0, 1, 5},
      {dmEuclidSqr, 0, 1, 25},
      {dmManhattan, 0, 1, 7},
      {dmJaccard, 2, 2, 1},
      {dmDice, 2, 2, 1},
      {dmJaccard, 2, 3, 10.0 / (5 + 20 - 10)},
      {dmDice, 2, 3, 20.0 / 25},
      {dmJaccard, 0, 1, 0},
      {dmDice, 0, 1, 0},
      // Two all-zero objects are equal.
      {dmJaccard, 0, 4, 1},
      {dmDice, 0, 4, 1},
      {dmEuclid, 0, 4, 0},
  };
  for (const auto& c : cases) {
    double dist = -1;
    EXPECT_EQ(DistanceOfObjects(d, c.mode, c.o1, c.o2, 0, 1, dist), 0);
    // For objects (1, 2) and (2, 4) the product sum is 10 and the square sums are 5 and 20.
    // Jaccard gives 10 / (5 + 20 - 10), Dice 2 * 10 / (5 + 20).
    EXPECT_DOUBLE_EQ(dist, c.want) << int(c.mode) << ' ' << c.o1 << ' ' << c.o2;
  }
  double dist = -1;
  // Only column 1 is compared here, so the distance is |0 - 4| = 4.
  EXPECT_EQ(DistanceOfObjects(d, dmManhattan, 0, 1, 1, 1, dist), 0);
  EXPECT_EQ(dist, 4);
}

TEST(DistanceOfObjects, TheLastFailingCheckWins) {
  const TDouble2DArray d{{1, 2}, {3, 4}};
  struct Case {
    TDistMode mode;
    int o1, o2, lo, hi, want;
  } cases[] = {
      {dmUserDef, 0, 1, 0, 1, -1}, {dmUserDef, 0, 1, 1, 0, -4}, {dmEuclid, 0, 2, 0, 1, -2},
      {dmEuclid, -1, 0, 0, 1, -2}, {dmEuclid, 0, 1, 0, 2, -3},  {dmUserDef, 5, 1, -1, 1, -3},
      {dmEuclid, 0, 5, 1, 0, -4},  {dmEuclid, 0, 1, 1, 0, -4},
  };
  for (const auto& c : cases) {
    double dist = 99;
    // The codes follow the order of the checks: -1 mode, -2 object, -3 column outside the array,
    // -4 reversed columns. The case with dmUserDef, object 5 and low column -1 breaks the first
    // three rules and returns -3.
    EXPECT_EQ(DistanceOfObjects(d, c.mode, c.o1, c.o2, c.lo, c.hi, dist), c.want);
    // A failing call overwrites the 99 with 0, so the old distance does not survive.
    EXPECT_EQ(dist, 0);
  }
  double dist = 99;
  EXPECT_EQ(DistanceOfObjects(TDouble2DArray{}, dmEuclid, 0, 0, 0, 0, dist), -3);  // no columns, no rows
  EXPECT_EQ(dist, 0);
}

}  // namespace
}  // namespace qel
