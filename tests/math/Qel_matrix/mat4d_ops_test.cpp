#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/base/Qel_univconst/constants.h"
#include "qel/math/Qel_math1/moments.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "qel/platform/rtl/random.h"
#include "tests/math/Qel_matrix/helpers.h"
#include "tests/math/Qel_matrix/mat4d_helpers.h"
#include "tests/support/event_recorder.h"
#include "tests/support/exact_moments.h"

namespace qel {
namespace {

using qeltest::EventRecorder;
using qeltest::Load;
using qeltest::Log;
using qeltest::Model4;
using qeltest::ModelOf;
using qeltest::Numbered;
using qeltest::ProcStatSteps;

// A made-valid range, each pair as the validators leave it.
struct Box {
  int b[8];
  bool Has(int x, int y, int z, int t) const {
    return x >= b[0] && x <= b[1] && y >= b[2] && y <= b[3] && z >= b[4] && z <= b[5] && t >= b[6] && t <= b[7];
  }
};

// The values of the box's cells, column outermost, time slot innermost.
std::vector<double> CellsIn(const Model4& s, const Box& r) {
  std::vector<double> v;
  for (int x = 1; x <= s.nx; ++x)
    for (int y = 1; y <= s.ny; ++y)
      for (int z = 1; z <= s.nz; ++z)
        for (int t = 1; t <= s.nt; ++t)
          if (r.Has(x, y, z, t)) v.push_back(s.at(x, y, z, t));
  return v;
}

class Mat4DOpsTest : public ::testing::Test {
 protected:
  void TearDown() override { MathFeedBackProc = nullptr; }
  TMat4D m;
  EventRecorder rec;
};

// Ranges as passed and as made valid on a 6 x 5 x 4 x 3 matrix.
struct RangeCase {
  int given[8];
  Box valid;
};
const RangeCase kRanges[] = {
    {{0, 0, 0, 0, 0, 0, 0, 0}, {{1, 6, 1, 5, 1, 4, 1, 3}}},
    {{2, 4, 5, 3, 2, 2, 3, 1}, {{2, 4, 3, 5, 2, 2, 1, 3}}},
    {{-3, 9, 0, 2, 4, 7, 0, 0}, {{1, 6, 1, 2, 4, 4, 1, 3}}},
    {{6, 6, 1, 1, 1, 1, 2, 2}, {{6, 6, 1, 1, 1, 1, 2, 2}}},
};

TEST_F(Mat4DOpsTest, StatisticsOverRanges) {
  const Model4 src = qeltest::RandomModel(6, 5, 4, 3, 42);
  Load(m, src);
  rec.Attach(m);
  for (const RangeCase& c : kRanges) {
    const int* g = c.given;
    const std::vector<double> cells = CellsIn(src, c.valid);
    double sum = 0, sumSq = 0, lo = uc_MaxReal, hi = -uc_MaxReal;
    for (double v : cells) {
      sum += v;
      sumSq += v * v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    EXPECT_EQ(m.Sum(g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7]), sum) << g[0];
    EXPECT_EQ(m.SquaredSum(g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7]), sumSq) << g[0];
    double mn = 0, mx = 0;
    m.MinMax(g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], mn, mx);
    EXPECT_EQ(std::tuple(mn, mx), std::tuple(lo, hi)) << g[0];
    // The moments from sums shifted by the range's first cell, in the same order.
    TShiftedSums dev(cells[0]);
    for (double v : cells) dev.Add(v);
    double mean = 0, var = 0;
    m.MeanVar(g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], mean, var);
    const double n = static_cast<double>(cells.size());
    EXPECT_EQ(mean, dev.Mean(n)) << g[0];
    EXPECT_EQ(var, n < 3 ? 1.0 : std::max(0.0, dev.SquaredDeviations(n) / (n - 1))) << g[0];
    const auto inRange = std::count_if(cells.begin(), cells.end(), [](double v) { return v >= -10 && v <= 20; });
    EXPECT_EQ(m.CountValues(g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], -10, 20), inRange) << g[0];
  }
  EXPECT_TRUE(rec.Log().empty());
}

TEST_F(Mat4DOpsTest, StatisticsEdges) {
  // Everything above 1.7e38 leaves the preset minimum; two cells give the variance 1.0.
  m.Resize(2, 1, 1, 1);
  m.Fill(1e300);
  double mn = 0, mx = 0, mean = 0, var = 0;
  m.MinMax(0, 0, 0, 0, 0, 0, 0, 0, mn, mx);
  EXPECT_EQ(std::tuple(mn, mx), std::tuple(uc_MaxReal, 1e300));
  m.SetVal(1, 1, 1, 1, 4);
  m.SetVal(2, 1, 1, 1, 8);
  m.MeanVar(0, 0, 0, 0, 0, 0, 0, 0, mean, var);
  EXPECT_EQ(std::tuple(mean, var), std::tuple(6.0, 1.0));
  // Three equal cells: no negative variance from rounding.
  m.Resize(3, 1, 1, 1);
  m.Fill(0.1);
  m.MeanVar(0, 0, 0, 0, 0, 0, 0, 0, mean, var);
  EXPECT_GE(var, 0.0);
}

// Offset data (map coordinates, time stamps, 1e12): the variance against its exact value, within
// the accuracy the header states.
TEST_F(Mat4DOpsTest, MeanVarOfOffsetDataMeetsTheStatedAccuracy) {
  for (const auto& c : qeltest::kOffsetCases) {
    SCOPED_TRACE(c.Name);
    const qeltest::TGridData g = qeltest::MakeGridData(c);
    Model4 src(static_cast<int>(g.X.size()) / 40, 2, 4, 5);
    size_t i = 0;  // the values in the scan order: column outermost, time slot innermost
    for (int x = 1; x <= src.nx; ++x)
      for (int y = 1; y <= src.ny; ++y)
        for (int z = 1; z <= src.nz; ++z)
          for (int t = 1; t <= src.nt; ++t) src.at(x, y, z, t) = g.X[i++];
    Load(m, src);
    double mean = 0, var = 0;
    m.MeanVar(0, 0, 0, 0, 0, 0, 0, 0, mean, var);
    const double n = static_cast<double>(g.X.size());
    EXPECT_LE(qeltest::RelativeError(var, qeltest::ExactSquaredDeviations(g) / (n - 1)),
              qeltest::ShiftedSumsBound(g) + 0x1p-52);
    EXPECT_LE(std::fabs(mean - qeltest::ExactMean(g, c.Offset)), qeltest::MeanTolerance(g, c.Offset));
  }
}

TEST_F(Mat4DOpsTest, StatisticsStepTheProgressCounterPerPixel) {
  Load(m, qeltest::RandomModel(10, 20, 3, 2, 1));
  static int calls;
  calls = 0;
  MathFeedBackProc = [](double) { ++calls; };
  double mn, mx, mean, var;
  // 200 pixels of the range, a step every Trunc(200 / 100) + 1: 66 steps whatever the layers.
  EXPECT_EQ(ProcStatSteps([&] { m.MinMax(0, 0, 0, 0, 0, 0, 0, 0, mn, mx); }), 66);
  EXPECT_EQ(ProcStatSteps([&] { m.MeanVar(0, 0, 0, 0, 2, 2, 1, 1, mean, var); }), 66);
  EXPECT_EQ(ProcStatSteps([&] { m.Sum(0, 0, 0, 0, 0, 0, 0, 0); }), 66);
  EXPECT_EQ(ProcStatSteps([&] { m.SquaredSum(1, 5, 1, 10, 0, 0, 0, 0); }), 50);  // 50 pixels, step 1
  EXPECT_EQ(calls, 66 * 3 + 50);
  int a, b, c, d;
  EXPECT_EQ(ProcStatSteps([&] {
              m.CountValues(0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
              m.Find(0, 0, 0, 0, 0, 0, 0, 0, 0, a, b, c, d);
              m.Percentile(50, 0, 0, 0, 0, 0, 0, 0, 0);
            }),
            0);
}

TEST_F(Mat4DOpsTest, FindKeepsTheFirstNearestCell) {
  m.Resize(3, 3, 3, 3);
  m.Fill(100);
  m.SetVal(3, 1, 1, 1, 9);  // distance 1, found later than the next one in column order
  m.SetVal(1, 2, 3, 2, 11);
  m.SetVal(2, 1, 1, 3, 11);  // same distance, later
  int x, y, z, t;
  m.Find(0, 0, 0, 0, 0, 0, 0, 0, 10, x, y, z, t);
  EXPECT_EQ(std::tuple(x, y, z, t), std::tuple(1, 2, 3, 2));
  m.Find(2, 3, 0, 0, 0, 0, 0, 0, 10, x, y, z, t);
  EXPECT_EQ(std::tuple(x, y, z, t), std::tuple(2, 1, 1, 3));
  m.Fill(uc_MaxDouble);
  m.SetVal(2, 2, 2, 2, -uc_MaxDouble);
  m.Find(0, 0, 0, 0, 0, 0, 0, 0, -uc_MaxDouble, x, y, z, t);
  EXPECT_EQ(std::tuple(x, y, z, t), std::tuple(2, 2, 2, 2));
  m.Find(0, 0, 0, 0, 0, 0, 0, 0, std::nan(""), x, y, z, t);  // nothing nearer
  EXPECT_EQ(std::tuple(x, y, z, t), std::tuple(0, 0, 0, 0));
}

// The rank round(prob * n / 100), at most n - 1, of the sorted values.
double RankValue(std::vector<double> v, double prob) {
  std::sort(v.begin(), v.end());
  const double n = static_cast<double>(v.size());
  const auto k =
      std::min<size_t>(static_cast<size_t>(std::nearbyint(std::clamp(prob, 0.0, 100.0) * n / 100)), v.size() - 1);
  return v[k];
}

TEST_F(Mat4DOpsTest, PercentileIsTheExactOrderStatistic) {
  // Two cells of -5 among 98 zeros: rank 1 is -5, however often the probes hit a zero.
  m.Resize(10, 10, 1, 1);
  m.SetVal(4, 4, 1, 1, -5);
  m.SetVal(9, 2, 1, 1, -5);
  for (int32_t seed = 0; seed < 50; ++seed) {
    SetRandSeed(seed);
    EXPECT_EQ(m.Percentile(1, 0, 0, 0, 0, 0, 0, 0, 0), -5) << seed;
    EXPECT_EQ(m.Percentile(2, 0, 0, 0, 0, 0, 0, 0, 0), 0) << seed;
  }
  // Mostly the smallest value: the shortcut's answer.
  EXPECT_EQ(m.Percentile(10, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(m.Percentile(100, 0, 0, 0, 0, 0, 0, 0, 0), 0);

  // Against sorting, over ranges, with few distinct values (so that candidates repeat) and with
  // many; prob clamped into 0..100.
  for (int distinct : {3, 1000000}) {
    Model4 src = qeltest::RandomModel(6, 5, 4, 3, distinct);
    for (double& v : src.v) v = std::floor((v + 50) * distinct / 100.0);
    Load(m, src);
    for (const RangeCase& c : kRanges) {
      const int* g = c.given;
      const std::vector<double> cells = CellsIn(src, c.valid);
      for (double prob : {-5.0, 0.0, 0.5, 12.5, 50.0, 77.0, 99.9, 100.0, 250.0}) {
        SetRandSeed(static_cast<int32_t>(prob * 7));
        EXPECT_EQ(m.Percentile(prob, g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7]), RankValue(cells, prob))
            << distinct << " " << g[0] << " " << prob;
        // Without sampling the other forms are the exact one.
        for (int sample : {0, -3, static_cast<int>(cells.size()), INT_MAX}) {
          EXPECT_EQ(m.Percentile(prob, g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], sample), RankValue(cells, prob));
          EXPECT_EQ(m.Percentile(prob, g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], sample, 1.0),
                    RankValue(cells, prob));
        }
      }
    }
  }
}

TEST_F(Mat4DOpsTest, SampledPercentiles) {
  Model4 src = qeltest::RandomModel(8, 8, 4, 4, 3);
  Load(m, src);
  // A sample takes its values from the range; 100 gives the largest of the sample.
  for (int sample : {1, 10, 500}) {
    const double p = m.Percentile(100, 2, 3, 0, 0, 1, 1, 0, 0, sample);
    const std::vector<double> cells = CellsIn(src, {{2, 3, 1, 8, 1, 1, 1, 4}});
    EXPECT_NE(std::find(cells.begin(), cells.end(), p), cells.end());
    EXPECT_LE(p, *std::max_element(cells.begin(), cells.end()));
  }
  // The abundant value's block: the rank falls among the zeros.
  m.Fill(0.0);
  m.SetVal(1, 1, 1, 1, 3);
  EXPECT_EQ(m.Percentile(50, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0.0), 0.0);
  m.Fill(2.0);
  EXPECT_EQ(m.Percentile(50, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0.0), 2.0);
}

TEST_F(Mat4DOpsTest, CopyFrom) {
  TMat4D src;
  const Model4 s = Numbered(4, 3, 3, 2);
  Load(src, s);
  Load(m, Model4(3, 3, 2, 2));
  rec.Attach(m);
  // Source columns 2..4, rows 1..3, layers 2..3, time slot 2 to (2, 2, 1, 1): what reaches past
  // this matrix is dropped.
  m.CopyFrom(&src, 2, 9, 0, 0, 3, 2, 2, 2, 2, 2, 1, 1);
  Model4 want(3, 3, 2, 2);
  int stored = 0;
  for (int x = 2; x <= 4; ++x)
    for (int y = 1; y <= 3; ++y)
      for (int z = 2; z <= 3; ++z) {
        const int tx = x, ty = y + 1, tz = z - 1;
        if (tx <= 3 && ty <= 3 && tz <= 2) {
          want.at(tx, ty, tz, 1) = s.at(x, y, z, 2);
          ++stored;
        }
      }
  EXPECT_EQ(ModelOf(m), want);
  EXPECT_EQ(rec.Count("change"), static_cast<size_t>(stored) + 1);  // one per stored cell and the last
  rec.Clear();
  m.CopyFrom(nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1);
  EXPECT_TRUE(rec.Log().empty());
  // Within this matrix the cells are read as they were.
  Load(m, Numbered(5, 1, 1, 1));
  m.CopyFrom(&m, 1, 4, 0, 0, 0, 0, 0, 0, 2, 1, 1, 1);
  EXPECT_EQ(ModelOf(m).v, (std::vector<double>{1111, 1111, 2111, 3111, 4111}));
  // Targets far away and near the ends of the integers are dropped without overflow.
  m.CopyFrom(&src, 0, 0, 0, 0, 0, 0, 0, 0, INT_MAX, INT_MIN, 1, 1);
  EXPECT_EQ(ModelOf(m).v, (std::vector<double>{1111, 1111, 2111, 3111, 4111}));
  // Progress over the source pixels.
  Load(src, Numbered(10, 20, 1, 1));
  EXPECT_EQ(ProcStatSteps([&] { m.CopyFrom(&src, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1); }), 66);
}

TEST_F(Mat4DOpsTest, TimeSlotsAndLayersToArraysAndMatrices) {
  const Model4 s = Numbered(4, 3, 3, 2);
  Load(m, s);
  m.SetName("M4");
  TDouble3DArray a3{{{7}}};
  EXPECT_EQ(m.CopyTimeSlotToArray(a3, 0, 0, 0, 0, 0, 0, 3), -1);
  EXPECT_EQ(a3, (TDouble3DArray{{{7}}}));
  EXPECT_EQ(m.CopyTimeSlotToArray(a3, 3, 2, 2, 9, 0, 0, 2), 0);
  ASSERT_EQ(a3.size(), 2u);
  ASSERT_EQ(a3[0].size(), 2u);
  ASSERT_EQ(a3[0][0].size(), 3u);
  EXPECT_EQ(a3[1][0][2], s.at(3, 2, 3, 2));

  TMat3D cube;
  EventRecorder cubeRec;
  cubeRec.Attach(cube);
  try {
    m.CopyTimeSlotToMat3D(&cube, 0, 0, 0, 0, 0, 0, 0);
    ADD_FAILURE();
  } catch (const EQELMatrixError& e) {
    EXPECT_STREQ(e.what(), "Component \"M4\": specified time slot beyond data range");
  }
  m.CopyTimeSlotToMat3D(&cube, 2, 3, 0, 0, 3, 3, 1);
  ASSERT_EQ(std::tuple(cube.NrOfColumns(), cube.NrOfRows(), cube.NrOfLayers()), std::tuple(2, 3, 1));
  EXPECT_EQ(cube.GetVal(2, 3, 1), s.at(3, 3, 3, 1));
  EXPECT_EQ(cubeRec.Count("change"), 1u + 6u);  // the resize and one per cell

  TMatrix mat;
  struct Raise {
    int layer, slot;
    const char* what;
  };
  for (const Raise r : {Raise{0, 0, "layer"}, Raise{4, 1, "layer"}, Raise{1, 3, "time slot"}}) {
    try {
      m.CopyLayerToMatrix(&mat, 0, 0, 0, 0, r.layer, r.slot);
      ADD_FAILURE();
    } catch (const EQELMatrixError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Component \"M4\": specified ") + r.what + " beyond data range");
    }
  }
  m.CopyLayerToMatrix(&mat, 4, 3, 0, 0, 2, 1);
  EXPECT_EQ(qeltest::CellsOf(mat), (std::vector<double>{3121, 3221, 3321, 4121, 4221, 4321}));

  TDouble2DArray a2{{1}};
  EXPECT_EQ(m.CopyLayerToArray(a2, 0, 0, 0, 0, 4, 3), -2);  // both outside: the last test wins
  EXPECT_EQ(m.CopyLayerToArray(a2, 0, 0, 0, 0, 4, 1), -1);
  EXPECT_EQ(a2, (TDouble2DArray{{1}}));
  EXPECT_EQ(m.CopyLayerToArray(a2, 2, 2, 3, 2, 3, 2), 0);
  EXPECT_EQ(a2, (TDouble2DArray{{2232, 2332}}));
}

TEST_F(Mat4DOpsTest, ArraysAndMatricesIntoLayersAndTimeSlots) {
  m.Resize(3, 3, 2, 2);
  rec.Attach(m);
  EXPECT_EQ(m.CopyArrayToLayer({{1, 2}}, 1, 1, 3, 3), -2);
  EXPECT_EQ(m.CopyArrayToLayer({{1, 2}}, 1, 1, 3, 1), -1);
  // [i][j] to (Col + i, Row + j); what lies beyond is dropped; each stored cell fires.
  EXPECT_EQ(m.CopyArrayToLayer({{1, 2}, {3, 4}, {5, 6}}, 2, 2, 2, 1), 0);
  EXPECT_EQ(std::tuple(m.GetVal(2, 2, 2, 1), m.GetVal(2, 3, 2, 1), m.GetVal(3, 2, 2, 1), m.GetVal(3, 3, 2, 1)),
            std::tuple(1.0, 2.0, 3.0, 4.0));
  EXPECT_EQ(rec.Log(), Log(4, "change"));
  EXPECT_EQ(m.CopyArrayToLayer({{9}, {}}, INT_MAX, INT_MIN, 1, 1), 0);  // ragged and far: nothing, no crash
  EXPECT_EQ(m.CopyArrayToLayer({}, 1, 1, 1, 1), 0);

  rec.Clear();
  TMatrix src;
  qeltest::SetCells(src, 2, 2, {11, 12, 21, 22});
  m.SetName("M4");
  EXPECT_THROW(m.CopyMatrixToLayer(&src, 0, 0, 0, 0, 3, 1, 1, 1), EQELMatrixError);
  EXPECT_THROW(m.CopyMatrixToLayer(&src, 0, 0, 0, 0, 1, 0, 1, 1), EQELMatrixError);
  // The range is made valid against this matrix (3 x 3), so SrcMat reads 0.0 beyond its 2 x 2.
  m.Fill(5);
  rec.Clear();
  m.CopyMatrixToLayer(&src, 0, 0, 0, 0, 1, 2, 2, 1);
  EXPECT_EQ(std::tuple(m.GetVal(2, 1, 1, 2), m.GetVal(2, 2, 1, 2), m.GetVal(3, 1, 1, 2), m.GetVal(3, 2, 1, 2)),
            std::tuple(11.0, 12.0, 21.0, 22.0));
  EXPECT_EQ(std::tuple(m.GetVal(2, 3, 1, 2), m.GetVal(3, 3, 1, 2)), std::tuple(0.0, 0.0));  // beyond src
  EXPECT_EQ(std::tuple(m.GetVal(1, 1, 1, 2), m.GetVal(2, 1, 2, 2)), std::tuple(5.0, 5.0));  // not targeted
  EXPECT_TRUE(rec.Log().empty());

  TMat3D cube;
  cube.Resize(2, 2, 2);
  for (int x = 1; x <= 2; ++x)
    for (int y = 1; y <= 2; ++y)
      for (int z = 1; z <= 2; ++z) cube.SetVal(x, y, z, 100 * x + 10 * y + z);
  EXPECT_THROW(m.CopyMat3DToTimeSlot(&cube, 0, 0, 0, 0, 0, 0, 3, 1, 1, 1), EQELMatrixError);
  m.Fill(0);
  rec.Clear();
  m.CopyMat3DToTimeSlot(&cube, 0, 5, 2, 2, 0, 0, 2, 3, 1, 2);  // columns clamped to 1..2
  EXPECT_EQ(m.GetVal(3, 1, 2, 2), 121);
  EXPECT_EQ(m.Sum(0, 0, 0, 0, 0, 0, 0, 0), 121);
  EXPECT_TRUE(rec.Log().empty());
}

TEST_F(Mat4DOpsTest, CopyArrayToTimeSlot) {
  m.Resize(3, 3, 3, 2);
  rec.Attach(m);
  const TDouble3DArray a{{{1, 2}, {3, 4}}, {{5, 6}, {7, 8}}};  // 2 columns, 2 rows, 2 layers
  struct Case {
    int args[10];
    int result;
  };
  for (const Case& c : {
           Case{{0, 2, 0, 0, 0, 0, 1, 1, 1, 1}, -1}, Case{{0, 0, -1, 1, 0, 0, 1, 1, 1, 1}, -2},
           Case{{0, 0, 0, 0, 0, 2, 1, 1, 1, 1}, -3}, Case{{0, 0, 0, 0, 0, 0, 3, 1, 1, 1}, -4},
           Case{{0, 0, 0, 0, 0, 0, 1, 0, 1, 1}, -5}, Case{{0, 0, 0, 0, 0, 0, 1, 1, 4, 1}, -6},
           Case{{0, 0, 0, 0, 0, 0, 1, 1, 1, 9}, -7},
           Case{{5, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -7},  // every test runs; the last failing wins
       }) {
    const int* g = c.args;
    EXPECT_EQ(m.CopyArrayToTimeSlot(a, g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9]), c.result);
  }
  EXPECT_EQ(ModelOf(m), Model4(3, 3, 3, 2));
  EXPECT_EQ(m.CopyArrayToTimeSlot({}, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1), -3);  // nothing to read
  // All pairs zero: the whole array.
  EXPECT_EQ(m.CopyArrayToTimeSlot(a, 0, 0, 0, 0, 0, 0, 2, 1, 1, 2), 0);
  EXPECT_EQ(std::tuple(m.GetVal(1, 1, 2, 2), m.GetVal(1, 1, 3, 2), m.GetVal(2, 2, 3, 2)), std::tuple(1.0, 2.0, 8.0));
  EXPECT_EQ(m.Sum(0, 0, 0, 0, 0, 0, 0, 0), 36);
  // A part, placed at the far corner: what lies beyond is skipped; a reversed pair copies
  // nothing.
  m.Fill(0);
  EXPECT_EQ(m.CopyArrayToTimeSlot(a, 1, 1, 0, 1, 1, 1, 1, 3, 3, 3), 0);
  EXPECT_EQ(m.Sum(0, 0, 0, 0, 0, 0, 0, 0), 6);
  EXPECT_EQ(m.CopyArrayToTimeSlot(a, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1), 0);
  EXPECT_EQ(m.Sum(0, 0, 0, 0, 0, 0, 0, 0), 6);
  EXPECT_EQ(rec.Log(), Log(1, "change"));  // the Fill's only
}

TEST_F(Mat4DOpsTest, Pixels) {
  m.Resize(2, 3, 4, 2);
  rec.Attach(m);
  TVector vec;
  vec.SetVecSize(5);
  for (int i = 1; i <= 5; ++i) vec.SetVal(i, i);
  struct Case {
    int col, row, first, slot, result;
  };
  // The first failing test: time slot, first layer, row, column.
  for (const Case c : {Case{0, 0, 0, 0, -4}, Case{0, 0, 0, 1, -3}, Case{0, 0, 1, 1, -2}, Case{0, 1, 1, 1, -1}}) {
    EXPECT_EQ(m.CopyVectorToPixel(&vec, c.col, c.row, c.first, c.slot), c.result);
  }
  // The last failing test: column, row, first layer, time slot.
  for (const Case c : {Case{0, 0, 0, 0, -4}, Case{0, 0, 0, 1, -3}, Case{0, 0, 1, 1, -2}, Case{0, 1, 1, 1, -1}}) {
    EXPECT_EQ(m.Copy1DArrayToPixel({1, 2}, c.col, c.row, c.first, c.slot), c.result);
  }
  EXPECT_EQ(ModelOf(m), Model4(2, 3, 4, 2));
  // Layers 3 and 4 take elements 1 and 2.
  EXPECT_EQ(m.CopyVectorToPixel(&vec, 2, 3, 3, 2), 0);
  EXPECT_EQ(m.CopyVectorToPixel(nullptr, 2, 3, 3, 2), 0);
  TDoubleArray px{9, 9, 9, 9, 9, 9};
  EXPECT_EQ(m.CopyPixelTo1DArray(px, 0, 1, 3), -3);  // column and time slot outside: -3 first
  EXPECT_EQ(m.CopyPixelTo1DArray(px, 0, 4, 1), -2);
  EXPECT_EQ(m.CopyPixelTo1DArray(px, 3, 1, 1), -1);
  EXPECT_EQ(px.size(), 6u);
  EXPECT_EQ(m.CopyPixelTo1DArray(px, 2, 3, 2), 0);
  EXPECT_EQ(px, (TDoubleArray{0, 0, 1, 2}));
  EXPECT_EQ(m.Copy1DArrayToPixel({7, 8, 9}, 1, 1, 2, 1), 0);
  TVector out;
  EXPECT_EQ(m.CopyPixelToVector(&out, 1, 1, 3), -3);
  EXPECT_EQ(m.CopyPixelToVector(&out, 1, 1, 1), 0);
  ASSERT_EQ(out.NrOfElem(), 4);
  EXPECT_EQ(std::tuple(out.GetVal(1), out.GetVal(2), out.GetVal(3), out.GetVal(4)), std::tuple(0.0, 7.0, 8.0, 9.0));
  EXPECT_EQ(m.CopyPixelToVector(nullptr, 1, 1, 1), 0);
  EXPECT_TRUE(rec.Log().empty());
}

TEST_F(Mat4DOpsTest, MultiplyLayersByArray) {
  const Model4 s = Numbered(3, 2, 2, 2);
  Load(m, s);
  rec.Attach(m);
  const TDouble2DArray f{{1, 2}, {3, 4}, {5, 6}};
  struct Case {
    TDouble2DArray factors;
    int b[8];
    int result;
  };
  for (const Case& c : {
           Case{{{1, 2}, {3, 4}}, {0, 0, 0, 0, 0, 0, 0, 0}, -1},
           Case{{{1, 2}, {3, 4}, {5}}, {0, 0, 0, 0, 0, 0, 0, 0}, -1},  // ragged
           Case{f, {0, 3, 0, 0, 0, 0, 0, 0}, -2},                      // 0 alone is a bound outside
           Case{f, {1, 4, 0, 0, 0, 0, 0, 0}, -2}, Case{f, {0, 0, 1, 3, 0, 0, 0, 0}, -3},
           Case{f, {0, 0, 0, 0, -1, 1, 0, 0}, -4}, Case{f, {0, 0, 0, 0, 0, 0, 2, 3}, -5},
           Case{{}, {0, 9, 0, 0, 0, 0, 0, 3}, -5},  // the last failing test wins
       }) {
    EXPECT_EQ(m.MultiplyLayersByArray(c.factors, c.b[0], c.b[1], c.b[2], c.b[3], c.b[4], c.b[5], c.b[6], c.b[7]),
              c.result);
  }
  EXPECT_EQ(ModelOf(m), s);
  // Reversed pairs are exchanged.
  EXPECT_EQ(m.MultiplyLayersByArray(f, 3, 2, 0, 0, 2, 2, 0, 0), 0);
  Model4 want = s;
  for (int x = 2; x <= 3; ++x)
    for (int y = 1; y <= 2; ++y)
      for (int t = 1; t <= 2; ++t) want.at(x, y, 2, t) *= f[static_cast<size_t>(x - 1)][static_cast<size_t>(y - 1)];
  EXPECT_EQ(ModelOf(m), want);
  EXPECT_TRUE(rec.Log().empty());
}

TEST_F(Mat4DOpsTest, AccumulateLayer) {
  const Model4 s = Numbered(2, 2, 2, 2);
  Load(m, s);
  rec.Attach(m);
  const TDouble2DArray a{{0.5, 1}, {2, 4}};
  struct Case {
    TDouble2DArray src;
    int layer, slot, result;
  };
  for (const Case& c : {Case{a, 0, 1, -2}, Case{a, 1, 3, -3}, Case{{{1, 2}}, 1, 1, -1}, Case{{{1, 2}}, 3, 1, -2},
                        Case{{{1}, {2}}, 0, 0, -3}}) {
    EXPECT_EQ(m.AccumulateLayer(c.layer, c.slot, c.src), c.result);
  }
  EXPECT_EQ(ModelOf(m), s);
  EXPECT_TRUE(rec.Log().empty());
  EXPECT_EQ(m.AccumulateLayer(2, 1, a), 0);
  EXPECT_EQ(m.AccumulateLayer(2, 1, a), 0);
  Model4 want = s;
  want.at(1, 1, 2, 1) += 1;
  want.at(1, 2, 2, 1) += 2;
  want.at(2, 1, 2, 1) += 4;
  want.at(2, 2, 2, 1) += 8;
  EXPECT_EQ(ModelOf(m), want);
  EXPECT_EQ(rec.Log(), (Log{"change", "change"}));
}

TEST(Mat4DFreeCopies, LayersOfArraysAndMatrices) {
  const TDouble3DArray src{{{1, 2}, {3, 4}, {5, 6}}, {{7, 8}, {9, 10}, {11, 12}}};  // 2 x 3 x 2
  TMatrix mat;
  CopyArr3DLayerToMatrix(src, &mat, 0, 1, 1, 2, 1);
  EXPECT_EQ(std::tuple(mat.NrOfColumns(), mat.NrOfRows()), std::tuple(2, 2));
  EXPECT_EQ(qeltest::CellsOf(mat), (std::vector<double>{4, 6, 10, 12}));
  TDouble2DArray a{{1}};
  CopyArr3DLayerToArr2D(src, a, 1, 1, 0, 2, 0);
  EXPECT_EQ(a, (TDouble2DArray{{7, 9, 11}}));
  CopyMatrixToArray(&mat, a, 2, 2, 1, 2);
  EXPECT_EQ(a, (TDouble2DArray{{10, 12}}));
  // Bounds the source does not have, reversed ranges and nil matrices do nothing.
  for (auto [c0, c1, r0, r1, l] : {std::tuple{0, 2, 0, 0, 0},
                                   {1, 0, 0, 0, 0},
                                   {0, 0, 0, 3, 0},
                                   {0, 0, 0, 0, 2},
                                   {-1, 0, 0, 0, 0},
                                   {0, 0, 0, 0, -1}}) {
    CopyArr3DLayerToMatrix(src, &mat, c0, c1, r0, r1, l);
    CopyArr3DLayerToArr2D(src, a, c0, c1, r0, r1, l);
  }
  CopyArr3DLayerToMatrix(src, nullptr, 0, 0, 0, 0, 0);
  CopyMatrixToArray(&mat, a, 0, 1, 1, 1);
  CopyMatrixToArray(&mat, a, 1, 3, 1, 1);
  CopyMatrixToArray(nullptr, a, 1, 1, 1, 1);
  EXPECT_EQ(qeltest::CellsOf(mat), (std::vector<double>{4, 6, 10, 12}));
  EXPECT_EQ(a, (TDouble2DArray{{10, 12}}));
}

}  // namespace
}  // namespace qel
