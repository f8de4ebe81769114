/*
 * Tests a self-organising map: its defaults, setters, training schedule, neighbourhood and search
 * for the best cell. Trainit draws new random weights and trains from the start, whereas
 * ContinueTraining goes on from the present weights and step. SetTrainData zeroes the weights, so
 * the tests that need exact results follow it with ContinueTraining and can work out a single
 * update by hand. Cells, inputs and matrix indices count from 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qel/math/Qel_kohonen.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "qel/platform/rtl/random.h"

namespace qel {
namespace {

// A matrix of objects (rows) and inputs (columns).
void SetRows(TMatrix& m, const std::vector<std::vector<double>>& rows) {
  // Resize and SetVal take the column before the row. The first row sets the number of columns, so
  // rows must not be empty and no row may be longer than the first.
  m.Resize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) m.SetVal(static_cast<int>(c + 1), static_cast<int>(r + 1), rows[r][c]);
}

TEST(TKohonen, FreshMap) {
  TKohonen k;
  EXPECT_EQ(k.SizeX(), 1);
  EXPECT_EQ(k.SizeY(), 1);
  EXPECT_EQ(k.NrOfInSens(), 1);
  EXPECT_EQ(k.InitialNeighbors(), 2);
  EXPECT_EQ(k.NrOfTrnSteps(), 200);
  EXPECT_EQ(k.InitialAlpha(), 1.0);
  EXPECT_FALSE(k.Cyclic());
  EXPECT_EQ(k.Comment(), "");
  EXPECT_GE(k.Weights(1, 1, 1), -0.1);
  EXPECT_LE(k.Weights(1, 1, 1), 0.1);
  // There is no cell 2 in a map of one cell; reading outside the map gives 0.
  EXPECT_EQ(k.Weights(2, 1, 1), 0.0);
}

TEST(TKohonen, RandomWeightsAreDrawnCellByCell) {
  TKohonen k;
  k.SetSizeX(2);
  k.SetSizeY(3);
  k.SetNrOfInSens(2);
  k.SetNrOfTrnSteps(1);  // one step with learning rate 0: the weights stay as drawn
  // Seeding right before Trainit makes its first draw the first number of the sequence. The second
  // seeding replays that sequence for the comparison.
  SetRandSeed(1234);
  k.Trainit();
  SetRandSeed(1234);
  // The loop order is part of the check: x outermost, then y, then the input, 12 draws in all.
  // Drawing in another order would give each weight a different number.
  for (int x = 1; x <= 2; ++x)
    for (int y = 1; y <= 3; ++y)
      for (int w = 1; w <= 2; ++w) EXPECT_EQ(k.Weights(x, y, w), (Random() - 0.5) * 0.2) << x << y << w;
}

// A bad value is ignored, not raised to 1: the number of steps stays at 200.
TEST(TKohonen, SettersIgnoreValuesBelowOne) {
  TKohonen k;
  for (const int v : {0, -1}) {
    k.SetSizeX(v);
    k.SetSizeY(v);
    k.SetNrOfInSens(v);
    k.SetNrOfTrnSteps(v);
  }
  EXPECT_EQ(k.SizeX(), 1);
  EXPECT_EQ(k.SizeY(), 1);
  EXPECT_EQ(k.NrOfInSens(), 1);
  EXPECT_EQ(k.NrOfTrnSteps(), 200);
}

TEST(TKohonen, TrainDataFixesTheInputsAndZeroesTheWeights) {
  TKohonen k;
  k.SetSizeX(3);
  k.SetSizeY(2);
  TMatrix m;
  m.Resize(3, 50);
  m.Fill(2.0);
  k.SetTrainData(&m);
  // The three columns of the matrix become the number of inputs, replacing the default of 1.
  EXPECT_EQ(k.NrOfInSens(), 3);
  EXPECT_EQ(k.TrainData()->NrOfRows(), 50);
  for (int x = 1; x <= 3; ++x)
    for (int y = 1; y <= 2; ++y)
      for (int w = 1; w <= 3; ++w) EXPECT_EQ(k.Weights(x, y, w), 0.0);
  m.SetVal(1, 1, 9.0);  // the caller's matrix stays the caller's
  EXPECT_EQ(k.TrainData()->GetVal(1, 1), 2.0);
}

TEST(TKohonen, ScheduleFeedbackAndAbort) {
  TKohonen k;
  std::vector<int> fb;
  k.OnFeedback = [&fb](TObject*, int p) { fb.push_back(p); };
  k.Trainit();
  ASSERT_EQ(fb.size(), 199u);
  // The percentage is 100 * step / 200 with ties rounded to even: steps 1 to 6 give 0.5, 1, 1.5,
  // 2, 2.5 and 3, hence 0, 1, 2, 2, 2, 3. The last call is for step 199, and 99.5 becomes 100.
  EXPECT_EQ((std::vector<int>(fb.begin(), fb.begin() + 6)), (std::vector<int>{0, 1, 2, 2, 2, 3}));
  EXPECT_EQ(fb.back(), 100);

  fb.clear();
  k.OnFeedback = [&](TObject*, int p) {
    fb.push_back(p);
    // An abort from inside the callback ends training after the current step, so just one value is
    // recorded.
    if (fb.size() == 1) k.AbortTraining();
  };
  k.Trainit();
  EXPECT_EQ(fb, std::vector<int>{0});
  k.OnFeedback = [&fb](TObject*, int p) { fb.push_back(p); };
  k.ContinueTraining();  // resumes at step 2
  // The list was not cleared: the 0 from the aborted run plus steps 2 to 199 make 199 entries.
  ASSERT_EQ(fb.size(), 199u);
  EXPECT_EQ(fb[1], 1);
  fb.clear();
  k.ContinueTraining();  // at the end already: still one step
  EXPECT_EQ(fb, std::vector<int>{100});
}

TEST(TKohonen, NeighbourhoodOnPlaneAndTorus) {
  // Four cells in a row, all weights 0, one object at 1.0: cell 1 wins. One step with
  // InitialNeighbors 5 and 2 steps: f = 1/2, radius round(4/4 + 1) = 2, alpha 1/4.
  struct Case {
    bool cyclic;
    std::vector<double> expected;
  } cases[] = {{false, {0.25, 0.25, 0.25, 0.0}}, {true, {0.25, 0.25, 0.0, 0.25}}};
  // In the plane cells 2 and 3 lie within reach of cell 1. On the torus cell 4 is its direct
  // neighbour and is updated, while cell 3, two cells away both ways round, stays at 0.
  for (const auto& c : cases) {
    TKohonen k;
    TMatrix m;
    SetRows(m, {{1.0}});
    k.SetTrainData(&m);
    k.SetSizeX(4);
    k.SetInitialNeighbors(5);
    // A setting of 2 runs a single step, as 200 ran 199. An updated weight is then 0 + 1/4 * (1.0
    // - 0) = 0.25.
    k.SetNrOfTrnSteps(2);
    k.SetCyclic(c.cyclic);
    // Trainit would replace the zero weights by random ones and leave the winner to chance.
    k.ContinueTraining();
    for (int x = 1; x <= 4; ++x) EXPECT_EQ(k.Weights(x, 1, 1), c.expected[static_cast<size_t>(x - 1)]) << c.cyclic;
  }
}

TEST(TKohonen, UpdateFallsWithTheDistanceFromTheBestMatch) {
  TKohonen k;
  TMatrix m;
  SetRows(m, {{1.0}});
  k.SetTrainData(&m);
  k.SetSizeX(2);
  k.SetNrOfTrnSteps(2);
  k.SetInitialNeighbors(3);
  k.ContinueTraining();
  // Both start at 0: cell 1 wins, gets alpha = 1/4; cell 2 is then at distance 1 from the
  // object, as the winner was before its update: same strength.
  EXPECT_EQ(k.Weights(1, 1, 1), 0.25);
  EXPECT_EQ(k.Weights(2, 1, 1), 0.25);
}

TEST(TKohonen, ApplyItInRawUnitsWithAConstantColumn) {
  TKohonen k;
  TMatrix m;
  // The second column has no spread, so it cannot be divided by its standard deviation.
  SetRows(m, {{1, 5, 10}, {2, 5, 30}, {3, 5, 20}, {4, 5, 60}, {8, 5, 0}});
  k.SetTrainData(&m);
  k.SetSizeX(3);
  k.SetSizeY(2);
  k.StandardizeData();
  k.SetNrOfTrnSteps(20);
  k.Trainit();
  for (int x = 1; x <= 3; ++x)
    for (int y = 1; y <= 2; ++y) {
      TVector in;
      in.Resize(3);
      // The weights of a cell are fed back as an input, so that cell must win at distance 0. This
      // holds only if Weights and ApplyIt use the same raw units, although training ran on
      // standardized data.
      for (int w = 1; w <= 3; ++w) in.SetVal(w, k.Weights(x, y, w));
      int bx = 0, by = 0;
      // The start values are impossible results, so a call that leaves them alone is noticed.
      double d = -1;
      k.ApplyIt(&in, bx, by, d);
      EXPECT_EQ(bx, x);
      EXPECT_EQ(by, y);
      EXPECT_NEAR(d, 0.0, 1e-24);
    }
  // The constant column trains raw: its weights move towards 5.
  EXPECT_NEAR(k.Weights(1, 1, 2), 5.0, 1.0);
}

TEST(TKohonen, OverflowingDistancesStillGiveACell) {
  TKohonen k;
  TMatrix m;
  // Squaring differences of this size passes the largest double, about 1.8e308, and gives
  // infinity.
  SetRows(m, {{1e300, -1e300}, {1.0, 2.0}});
  k.SetTrainData(&m);
  k.SetSizeX(3);
  k.SetSizeY(3);
  k.SetNrOfTrnSteps(5);
  k.Trainit();
  TVector in;
  in.Resize(2);
  in.SetVal(1, 1e308);
  in.SetVal(2, -1e308);
  // Cell 0 does not exist. A search that accepts only a distance below infinity would leave the
  // zeros here and fail the range checks; d itself is not checked.
  int bx = 0, by = 0;
  double d = 0;
  k.ApplyIt(&in, bx, by, d);
  EXPECT_GE(bx, 1);
  EXPECT_LE(bx, 3);
  EXPECT_GE(by, 1);
  EXPECT_LE(by, 3);
}

}  // namespace
}  // namespace qel
