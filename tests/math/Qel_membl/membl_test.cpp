/*
 * Checks a nearest-neighbour learner: its neighbour lists, local models, error codes and
 * contingency tables. Fill loads the rows and gives each column its role, then ApplyModel takes a
 * sensor with one value per column, reads the independent ones and writes the estimates into the
 * target ones. Record captures the neighbour rows and distances that ApplyModel reports through
 * OnModelApplied. The data must be loaded before SetNumNearestNb, which limits k by the rows
 * present at that moment.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "qel/math/Qel_datatable.h"
#include "qel/math/Qel_membl.h"

namespace qel {
namespace {

// Rows of values; the roles per column.
void Fill(TMemBasedLearner& L, const std::vector<std::vector<double>>& rows, const std::vector<TMBLVarType>& roles) {
  // Learner columns and rows count from 1, the vectors from 0, so rows[r][c] goes to column c + 1
  // and row r + 1. Each row must hold at least as many values as there are roles.
  L.ModelData->Resize(static_cast<int>(roles.size()), static_cast<int>(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < roles.size(); ++c)
      L.ModelData->SetElem(static_cast<int>(c + 1), static_cast<int>(r + 1), rows[r][c]);
  for (size_t c = 0; c < roles.size(); ++c) L.SetVarType(static_cast<int>(c + 1), roles[c]);
}

// Err starts at 99, a code no test expects, so a callback that never ran cannot pass for a result
// of 0.
struct TApplied {
  int Calls = 0, Tag = 0, Err = 99;
  TIntArray Rows;
  TDoubleArray Dists;
};

// The handler keeps a reference to A, so A must exist whenever L applies its model. The lists are
// copied, which lets a test read them after ApplyModel has returned.
void Record(TMemBasedLearner& L, TApplied& A) {
  L.OnModelApplied = [&A](TObject*, int Tag, const TIntArray& Rows, const TDoubleArray& Dists, int Err) {
    ++A.Calls;
    A.Tag = Tag;
    A.Err = Err;
    A.Rows = Rows;
    A.Dists = Dists;
  };
}

TEST(TMemBasedLearner, FreshLearner) {
  TMemBasedLearner L;
  EXPECT_EQ(L.ModelName(), "undefined");
  EXPECT_EQ(L.Comment(), "");
  EXPECT_EQ(L.NumNearestNb(), 3);
  EXPECT_EQ(L.LocalModel(), mblLMAverage);
  EXPECT_EQ(L.DistMode(), mblDistEuclid);
  EXPECT_EQ(L.ScalingMode(), mblUnscaled);
  EXPECT_EQ(L.ModelData->NrOfColumns(), 1);
  EXPECT_EQ(L.ModelData->NrOfRows(), 1);
  EXPECT_EQ(L.VarType(1), mblVarIgnore);
  // Column 0 does not exist; asking for its role gives mblVarIgnore rather than an error.
  EXPECT_EQ(L.VarType(0), mblVarIgnore);
  // Until CalcNNOfModelData has run there are no lists, and both accessors answer -1.
  EXPECT_EQ(L.kNNOfModelData(1, 1), -1);
  EXPECT_EQ(L.kNNDistOfModelData(1, 1), -1.0);
}

TEST(TMemBasedLearner, NumNearestNbClampsToRowsOfTheMoment) {
  // The value is held between 1 and the smaller of the row count and 100: 250 on 500 rows gives
  // 100, 10 on 4 rows gives 4. With no rows at all the lower limit wins, so 7 gives 1.
  struct Case {
    int rows, value, expected;
  } cases[] = {{5, 0, 1}, {500, 250, 100}, {4, 10, 4}, {0, 7, 1}, {10, -3, 1}, {10, 7, 7}};
  for (const auto& c : cases) {
    TMemBasedLearner L;
    L.ModelData->Resize(2, c.rows);
    L.SetNumNearestNb(c.value);
    EXPECT_EQ(L.NumNearestNb(), c.expected) << c.rows << " rows, " << c.value;
  }
  TMemBasedLearner L;
  L.ModelData->Resize(2, 4);
  L.SetNumNearestNb(4);
  L.ModelData->Resize(2, 2);
  EXPECT_EQ(L.NumNearestNb(), 4);  // no clamp again
}

TEST(TMemBasedLearner, RolesAndCounts) {
  TMemBasedLearner L;
  L.ModelData->Resize(4, 2);
  L.SetAllVars(mblVarIndep);
  L.SetVarType(4, mblVarTarget);
  L.SetVarType(9, mblVarTarget);
  L.ModelData->SetColAttrib(1, 7);  // not a role
  EXPECT_EQ(L.VarType(1), mblVarIgnore);
  // Four independent columns lose column 4 to the target role and column 1 to the attribute 7,
  // which reads as ignored. That leaves 2. The call for column 9, outside the data, has no effect.
  EXPECT_EQ(L.CountIndependentVars(), 2);
  EXPECT_EQ(L.CountTargetVars(), 1);
  EXPECT_EQ(L.VarType(5), mblVarIgnore);
}

TEST(TMemBasedLearner, NeighbourListsOfTheModelData) {
  TMemBasedLearner L;
  Fill(L, {{0.0, 1}, {3.0, 2}, {1.0, 3}, {0.0, 4}}, {mblVarIndep, mblVarTarget});
  // The first argument of the accessors is the rank, the second the row. A row is part of its own
  // list: row 1, at 0.0, gets row 4 (distance 0), itself (0), row 3 (1) and row 2 (3).
  L.CalcNNOfModelData();
  // Row 1 and row 4 are identical: the higher row number comes first.
  EXPECT_EQ(L.kNNOfModelData(1, 1), 4);
  EXPECT_EQ(L.kNNOfModelData(2, 1), 1);
  EXPECT_EQ(L.kNNOfModelData(3, 1), 3);
  EXPECT_EQ(L.kNNOfModelData(1, 2), 2);
  EXPECT_EQ(L.kNNDistOfModelData(4, 2), 3.0);
  EXPECT_EQ(L.kNNOfModelData(5, 1), 0);  // an empty slot
  EXPECT_EQ(L.kNNDistOfModelData(5, 1), DBL_MAX);
  EXPECT_EQ(L.kNNOfModelData(100, 4), 0);
  // Each list has 100 slots. Rank 100 is a valid but empty slot and gives 0, while rank 101, rank
  // 0 or a row that does not exist gives -1.
  EXPECT_EQ(L.kNNOfModelData(101, 1), -1);
  EXPECT_EQ(L.kNNOfModelData(1, 5), -1);
  EXPECT_EQ(L.kNNDistOfModelData(0, 1), -1.0);
}

TEST(TMemBasedLearner, ListWithoutIndependentColumnsRunsDownTheRows) {
  TMemBasedLearner L;
  Fill(L, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, {mblVarIgnore, mblVarTarget});
  TApplied a;
  Record(L, a);
  TDoubleArray s{0.0, 0.0};
  // With no independent column every distance is 0, so only the tie rule orders the list: the
  // higher row number first.
  EXPECT_EQ(L.ApplyModel(s, 0, 17), 0);
  ASSERT_EQ(a.Rows.size(), 100u);
  EXPECT_EQ((TIntArray(a.Rows.begin(), a.Rows.begin() + 6)), (TIntArray{5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(a.Dists[4], 0.0);
  EXPECT_EQ(a.Dists[5], DBL_MAX);
  EXPECT_EQ(a.Tag, 17);
  EXPECT_DOUBLE_EQ(s[1], 4.0);  // rows 5, 4, 3
}

TEST(TMemBasedLearner, ExcludeObjLeavesOneRowOut) {
  TMemBasedLearner L;
  Fill(L, {{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}}, {mblVarIndep, mblVarTarget});
  L.SetNumNearestNb(1);
  TApplied a;
  Record(L, a);
  struct Case {
    int exclude;
    double expected;
  } cases[] = {{0, 30.0}, {3, 40.0}, {9, 30.0}, {-1, 30.0}};
  for (const auto& c : cases) {
    TDoubleArray s{3.0, 0.0};
    EXPECT_EQ(L.ApplyModel(s, c.exclude, 0), 0);
    EXPECT_EQ(s[1], c.expected) << c.exclude;
    EXPECT_EQ(std::count(a.Rows.begin(), a.Rows.end(), 3), c.exclude == 3 ? 0 : 1);
  }
}

TEST(TMemBasedLearner, DistanceModes) {
  TMemBasedLearner L;
  Fill(L, {{0, 0, 1}, {3, 4, 2}, {1, 1, 3}, {9, 9, 4}}, {mblVarIndep, mblVarIndep, mblVarTarget});
  TApplied a;
  Record(L, a);
  struct Case {
    TMBLDistMode mode;
    double d;  // distance of row 2 from the origin
  } cases[] = {{mblDistEuclid, 5.0}, {mblDistManhattan, 7.0}, {mblDistMahalanobis, 5.0}};
  for (const auto& c : cases) {
    L.SetDistMode(c.mode);
    TDoubleArray s{0, 0, 0};
    L.ApplyModel(s, 0, 0);
    // Row 3 at (1, 1) is nearer than row 2 at (3, 4) in each mode, so row 2 is third. Its distance
    // is 5 by Euclid and 3 + 4 = 7 by Manhattan; the Mahalanobis mode gives 5 here too.
    EXPECT_EQ(a.Rows[2], 2);
    EXPECT_DOUBLE_EQ(a.Dists[2], c.d) << int{c.mode};
  }
}

TEST(TMemBasedLearner, StandardizedScalingAndConstantColumn) {
  TMemBasedLearner L;
  // Column 1 constant (variance 0): only centred; column 2 mean 2, variance 2.5.
  Fill(L, {{5, 0, 1}, {5, 1, 2}, {5, 2, 3}, {5, 3, 4}, {5, 4, 5}}, {mblVarIndep, mblVarIndep, mblVarTarget});
  L.SetScalingMode(mblStandardized);
  TApplied a;
  Record(L, a);
  TDoubleArray s{7.0, 2.0, 0.0};
  L.ApplyModel(s, 0, 0);
  EXPECT_EQ(a.Rows[0], 3);
  EXPECT_DOUBLE_EQ(a.Dists[0], 2.0);  // (7 - 5) - (5 - 5), unscaled
  // Rows 2 and 4 both differ by 1 in column 2, which scales to 1 / 2.5 when squared; the tie goes
  // to row 4. The variance 2.5 is (4 + 1 + 0 + 1 + 4) / 4, with n - 1 as divisor.
  EXPECT_EQ(a.Rows[1], 4);
  EXPECT_DOUBLE_EQ(a.Dists[1], std::sqrt(4.0 + 1.0 / 2.5));
}

TEST(TMemBasedLearner, RefusalsZeroTheSensor) {
  TMemBasedLearner L;
  Fill(L, {{1, 1}, {2, 2}, {3, 3}}, {mblVarIndep, mblVarTarget});
  TApplied a;
  Record(L, a);
  TDoubleArray shortSensor{4.0};
  // A sensor shorter than the number of columns is refused before the callback, so a.Calls stays
  // 0.
  EXPECT_EQ(L.ApplyModel(shortSensor, 0, 0), -3);
  EXPECT_EQ(shortSensor, TDoubleArray{0.0});
  EXPECT_EQ(a.Calls, 0);
  L.SetNumNearestNb(3);
  TDoubleArray s{4.0, 9.0};
  // Three rows do not suffice for k = 3, even with nothing excluded. Unlike -3, this refusal does
  // reach the callback, with the same code in Err.
  EXPECT_EQ(L.ApplyModel(s, 0, 5), -2);
  EXPECT_EQ(s, (TDoubleArray{0.0, 0.0}));
  EXPECT_EQ(a.Calls, 1);
  EXPECT_EQ(a.Err, -2);
}

// Rows whose distance is not finite (an infinite or NaN value, a NaN in the query) take no
// neighbour slot; fewer than k finite distances is "not enough objects", never an average over
// empty slots.
TEST(TMemBasedLearner, TooFewFiniteDistancesAreNotEnoughObjects) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> x;  // the independent column; targets 10, 20, 30, ...
    int k, exclude;
    double query;
    TMBLLocalModel model;
    int result;
    double estimate;
  } cases[] = {
      {{0, inf, nan, inf}, 3, 0, 0.0, mblLMAverage, -2, 0.0},  // one finite neighbour of three
      {{0, inf, nan, inf}, 3, 0, 0.0, mblLMWgtGauss, -2, 0.0},
      {{0, inf, nan, inf}, 3, 0, 0.0, mblLMMajority, -2, 0.0},
      {{0, inf, nan, inf}, 2, 0, 0.0, mblLMRegress, -2, 0.0},
      {{1, 2, 3, 4}, 1, 0, nan, mblLMAverage, -2, 0.0},      // a NaN in the query
      {{0, 1, inf, inf}, 2, 0, 0.0, mblLMAverage, 0, 15.0},  // exactly k finite
      {{0, 1, 2, inf}, 2, 1, 0.0, mblLMAverage, 0, 25.0},    // exactly k left after the exclusion
      {{0, 1, 2, inf}, 3, 1, 0.0, mblLMAverage, -2, 0.0},
  };
  for (const auto& c : cases) {
    TMemBasedLearner L;
    std::vector<std::vector<double>> rows;
    for (size_t i = 0; i < c.x.size(); ++i) rows.push_back({c.x[i], 10.0 * static_cast<double>(i + 1)});
    Fill(L, rows, {mblVarIndep, mblVarTarget});
    L.SetLocalModel(c.model);
    L.SetNumNearestNb(c.k);
    TApplied a;
    Record(L, a);
    // The target starts at 7, so an expected 0 proves that a refusal cleared it. On success the
    // estimate is the mean of the targets used: rows 1 and 2 give (10 + 20) / 2 = 15, and with row
    // 1 excluded rows 2 and 3 give 25.
    TDoubleArray s{c.query, 7.0};
    EXPECT_EQ(L.ApplyModel(s, c.exclude, 3), c.result) << c.x[1] << " k " << c.k << " model " << int{c.model};
    EXPECT_EQ(s[1], c.estimate) << c.x[1] << " k " << c.k << " model " << int{c.model};
    if (c.result == -2) {
      // A refusal clears the query value too, including a NaN.
      EXPECT_EQ(s[0], 0.0);
    }
    EXPECT_EQ(a.Calls, 1);
    EXPECT_EQ(a.Err, c.result);
  }
}

TEST(TMemBasedLearner, LocalModels) {
  // Target column 3 (and column 2 ignored) over one independent column.
  const std::vector<std::vector<double>> rows{{0, 9, 1}, {1, 9, 3}, {2, 9, 5}, {3, 9, 7}, {10, 9, 21}, {11, 9, 23}};
  struct Case {
    TMBLLocalModel model;
    int k;
    double x, expected;
  } cases[] = {
      {mblLMAverage, 3, 0.0, 3.0},
      {mblLMRegress, 3, 0.5, 2.0},  // 2x + 1 through the neighbours
      {mblLMRegress, 2, 10.5, 22.0},
      {mblLMMajority, 3, 1.0, 3.0},  // column sd about 9: every neighbour counts all three
  };
  for (const auto& c : cases) {
    TMemBasedLearner L;
    Fill(L, rows, {mblVarIndep, mblVarIgnore, mblVarTarget});
    L.SetLocalModel(c.model);
    L.SetNumNearestNb(c.k);
    TDoubleArray s{c.x, -4.0, 0.0};
    // The average at 0 uses targets 1, 3 and 5. In the majority case the neighbours of 1 have
    // targets 3, 5 and 1, each with three votes; the tie gives 3, the target of the nearest row.
    EXPECT_EQ(L.ApplyModel(s, 0, 0), 0);
    EXPECT_NEAR(s[2], c.expected, 1e-12) << int{c.model};
    EXPECT_EQ(s[1], -4.0);  // not a target: kept
  }
}

TEST(TMemBasedLearner, MajorityVote) {
  TMemBasedLearner L;
  // Targets 1, 1, 5, 5, 5 at distances 1..5; sd of the column about 2.2: each class counts its own.
  Fill(L, {{1, 1}, {2, 1}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}, {mblVarIndep, mblVarTarget});
  L.SetLocalModel(mblLMMajority);
  // The sixth row keeps k = 5 below the number of rows. The classes 1 and 5 lie further apart than
  // the deviation, so 5 wins with three votes to two, although the two nearest rows say 1.
  L.SetNumNearestNb(5);
  TDoubleArray s{0.0, 0.0};
  EXPECT_EQ(L.ApplyModel(s, 0, 0), 0);
  EXPECT_EQ(s[1], 5.0);
  // A constant target column gives the value of row 1.
  TMemBasedLearner C;
  Fill(C, {{1, 4}, {2, 4}, {3, 4}, {4, 4}}, {mblVarIndep, mblVarTarget});
  C.SetLocalModel(mblLMMajority);
  TDoubleArray t{9.0, 0.0};
  EXPECT_EQ(C.ApplyModel(t, 0, 0), 0);
  EXPECT_EQ(t[1], 4.0);
}

TEST(TMemBasedLearner, GaussianWeights) {
  const std::vector<std::vector<double>> rows{{0, 10}, {1, 20}, {2, 30}, {4, 40}};
  TMemBasedLearner L;
  Fill(L, rows, {mblVarIndep, mblVarTarget});
  L.SetLocalModel(mblLMWgtGauss);
  L.SetNumNearestNb(2);
  TDoubleArray s{0.0, 0.0};
  ASSERT_EQ(L.ApplyModel(s, 0, 0), 0);
  // Distances 0, 1, 2, 4: sigma is their sample deviation.
  const double sigma = std::sqrt((21.0 - 49.0 / 4.0) / 3.0);
  // A weight is exp(-(d / sigma)^2), without a factor of one half, so the nearest row at distance
  // 0 weighs 1. Sigma comes from all four distances, not just the two neighbours: about 1.71,
  // which makes w1 about 0.71 and the estimate about 14.15.
  const double w1 = std::exp(-(1.0 / sigma) * (1.0 / sigma));
  EXPECT_NEAR(s[1], (10.0 + w1 * 20.0) / (1.0 + w1), 1e-12);

  // A query far from every object: every weight underflows, the mean stays defined.
  TDoubleArray far{1e6, 0.0};
  // Sigma depends on the spread of the distances and stays near 1.71, while the distances are near
  // a million. Plain weights would all be 0 and the mean 0 / 0.
  ASSERT_EQ(L.ApplyModel(far, 0, 0), 0);
  EXPECT_TRUE(std::isfinite(far[1]));
  EXPECT_NEAR(far[1], 40.0, 1e-9);  // the nearest outweighs the next by far

  // A zero spread (fewer than three distances) falls back to the plain average.
  TMemBasedLearner Z;
  Fill(Z, {{0, 10}, {1, 20}, {2, 30}}, {mblVarIndep, mblVarTarget});
  Z.SetLocalModel(mblLMWgtGauss);
  Z.SetNumNearestNb(1);
  TDoubleArray z{0.0, 0.0};
  // Excluding row 3 leaves the distances 0 and 1, too few for a spread. The average over k = 1 is
  // then the target of row 1.
  ASSERT_EQ(Z.ApplyModel(z, 3, 0), 0);
  EXPECT_EQ(z[1], 10.0);
}

TEST(TMemBasedLearner, StatisticsFollowTheData) {
  TMemBasedLearner L;
  Fill(L, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, {mblVarIndep, mblVarTarget});
  L.SetScalingMode(mblStandardized);
  TApplied a;
  Record(L, a);
  TDoubleArray s{2.5, 0.0};
  L.ApplyModel(s, 0, 0);
  EXPECT_NEAR(a.Dists[0], 0.5 / std::sqrt(5.0 / 3.0), 1e-15);
  // The changed value alters the variance of the column but not the nearest raw difference, still
  // 0.5. The second distance is right only if the scaling is computed from the current data
  // instead of being kept from the first call.
  L.ModelData->SetElem(1, 4, 100.0);
  s = {2.5, 0.0};
  L.ApplyModel(s, 0, 0);
  double mean = 0, var = 0;
  L.ModelData->NumericData->MeanVar(1, 1, 1, 4, mean, var);
  EXPECT_NEAR(a.Dists[0], 0.5 / std::sqrt(var), 1e-15);
}

TEST(TMemBasedLearner, ContingencyTable) {
  struct Case {
    std::vector<double> classes;
    TMScaleType scale;
    int numNb, result, size;
  } cases[] = {
      {{1, 2, 3, 1, 2, 3}, stNominal, 2, 0, 4},
      {{3, 5, 3, 5}, stOrdinal, 1, 0, 6},
      {{0, 1, 2}, stNominal, 1, -4, 0},
      {{1, 150}, stNominal, 1, -3, 0},
      {{1000000, 1000001}, stNominal, 1, -3, 0},
      {{1, 1, 1}, stNominal, 1, -3, 0},
      {{1, 2}, stInterval, 1, -2, 0},
  };
  for (const auto& c : cases) {
    TMemBasedLearner L;
    std::vector<std::vector<double>> rows;
    for (size_t i = 0; i < c.classes.size(); ++i) rows.push_back({static_cast<double>(i), c.classes[i]});
    Fill(L, rows, {mblVarIndep, mblVarIgnore});
    L.ModelData->SetMScaleType(2, c.scale);
    // The table starts as a single 42, so the check after a failure shows that a refused call
    // leaves it alone.
    TInt2DArray tab{{42}};
    EXPECT_EQ(L.CalcContingencyTable(2, c.numNb, tab), c.result) << c.classes[0];
    if (c.result != 0) {
      EXPECT_EQ(tab, TInt2DArray{{42}});
      continue;
    }
    // The side is the highest class number plus one for the totals: classes 3 and 5 give 6, with
    // empty lines for the unused numbers.
    ASSERT_EQ(static_cast<int>(tab.size()), c.size);
    // The corner holds the number of pairs, k for each row: 2 * 6 = 12 in the first case.
    EXPECT_EQ(tab.back().back(), c.numNb * static_cast<int>(c.classes.size()));
  }
  TMemBasedLearner L;
  TInt2DArray none;
  // A fresh learner has a single column, so column 2 lies outside its data; the code is -1.
  EXPECT_EQ(L.CalcContingencyTable(2, 1, none), -1);
}

TEST(TMemBasedLearner, ContingencyCountsPairs) {
  TMemBasedLearner L;
  // Positions 0, 1, 10, 11 with classes 3, 5, 5, 5: the nearest other object of each.
  Fill(L, {{0, 3}, {1, 5}, {10, 5}, {11, 5}}, {mblVarIndep, mblVarIgnore});
  L.ModelData->SetMScaleType(2, stNominal);
  TInt2DArray tab;
  // An object is not its own neighbour here, unlike in the lists of CalcNNOfModelData. The pairs
  // are 0 to 1, 1 to 0, 10 to 11 and 11 to 10, or by class 3-5, 5-3, 5-5 and 5-5. Class c is
  // stored at index c - 1.
  ASSERT_EQ(L.CalcContingencyTable(2, 1, tab), 0);
  ASSERT_EQ(tab.size(), 6u);
  EXPECT_EQ(tab[2][4], 1);  // object class 3, neighbour class 5
  EXPECT_EQ(tab[4][2], 1);
  EXPECT_EQ(tab[4][4], 2);
  EXPECT_EQ(tab[2][5], 1);  // row totals in the last column
  EXPECT_EQ(tab[4][5], 3);
  EXPECT_EQ(tab[5][4], 3);  // column totals in the last row
  EXPECT_EQ(tab[0], TIntArray(6, 0));
  EXPECT_EQ(tab[5][5], 4);
}

}  // namespace
}  // namespace qel
