#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "tests/math/Qel_matrix/helpers.h"
#include "tests/support/cpu_levels.h"

namespace qel {
namespace {

using qeltest::CellsOf;
using qeltest::FillRandom;
using qeltest::SameBits;
using qeltest::SetCells;
using qeltest::ValuesOf;

// Largest |(U diag(W) V')(c, r) - A(c, r)| relative to the largest |A|.
double ReconstructionError(const TMatrix& A, const TMatrix& U, const TMatrix& V, const TVector& W) {
  double err = 0, scale = 0;
  for (int c = 1; c <= A.NrOfColumns(); ++c)
    for (int r = 1; r <= A.NrOfRows(); ++r) {
      double s = 0;
      for (int k = 1; k <= A.NrOfColumns(); ++k) s += U.GetVal(k, r) * W.GetVal(k) * V.GetVal(k, c);
      err = std::max(err, std::fabs(s - A.GetVal(c, r)));
      scale = std::max(scale, std::fabs(A.GetVal(c, r)));
    }
  return err / scale;
}

// Largest |V'V - I| over the cells.
double Orthogonality(const TMatrix& V) {
  double err = 0;
  const int n = V.NrOfColumns();
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      double s = 0;
      for (int k = 1; k <= V.NrOfRows(); ++k) s += V.GetVal(i, k) * V.GetVal(j, k);
      err = std::max(err, std::fabs(s - (i == j ? 1.0 : 0.0)));
    }
  return err;
}

struct Decomposed {
  bool ok;
  TMatrix U, V;
  TVector W;
};

void Decompose(const TMatrix& A, Decomposed& d) {
  d.U.Clone(&A);
  d.V.Resize(A.NrOfColumns(), A.NrOfColumns());
  d.W.Resize(A.NrOfColumns());
  d.ok = SvdDecompose(&d.U, &d.V, &d.W);
}

class SvdTest : public ::testing::Test {
 protected:
  void TearDown() override {
    AbortMathProc = false;
    MathFeedBackProc = nullptr;
  }
};

TEST_F(SvdTest, SignAndMax) {
  EXPECT_EQ(SvdSign(3, 1), 3);
  EXPECT_EQ(SvdSign(-3, 0), 3);
  EXPECT_EQ(SvdSign(3, -0.5), -3);
  EXPECT_EQ(SvdMax(2, 5), 5);
  EXPECT_EQ(SvdMax(5, 2), 5);
}

TEST_F(SvdTest, ReconstructsRandomMatricesOfManyShapes) {
  struct Shape {
    int cols, rows;
  };
  for (const Shape s : {Shape{2, 3}, Shape{1, 1}, Shape{1, 7}, Shape{7, 1}, Shape{10, 10}, Shape{30, 50}, Shape{50, 30},
                        Shape{3, 2}, Shape{17, 40}, Shape{64, 64}, Shape{45, 20}, Shape{120, 80}}) {
    SCOPED_TRACE(testing::Message() << s.cols << " columns, " << s.rows << " rows");
    TMatrix A;
    FillRandom(A, s.cols, s.rows, static_cast<unsigned>(s.cols * 100 + s.rows));
    Decomposed d;
    Decompose(A, d);
    ASSERT_TRUE(d.ok);
    EXPECT_LT(ReconstructionError(A, d.U, d.V, d.W), 1e-12);
    EXPECT_LT(Orthogonality(d.V), 1e-12);
    for (double w : ValuesOf(d.W)) EXPECT_GE(w, 0.0);
    // As many non-zero values as the rank allows.
    int zeros = 0;
    for (double w : ValuesOf(d.W)) zeros += w < 1e-12;
    EXPECT_EQ(zeros, std::max(0, s.cols - s.rows));
  }
}

TEST_F(SvdTest, ThreeByTwoExampleAndRankDeficientMatrices) {
  TMatrix A;
  SetCells(A, 2, 3, {1, 2, 3, 4, 5, 6});  // columns (1, 2, 3) and (4, 5, 6)
  Decomposed d;
  Decompose(A, d);
  ASSERT_TRUE(d.ok);
  EXPECT_LT(ReconstructionError(A, d.U, d.V, d.W), 1e-14);
  std::vector<double> w = ValuesOf(d.W);
  std::sort(w.begin(), w.end());
  EXPECT_NEAR(w[1], 9.508032000695723, 1e-13);
  EXPECT_NEAR(w[0], 0.7728696356734838, 1e-13);

  // Zero matrix, a repeated column, a diagonal matrix (spectral norm: its largest |value|).
  TMatrix Z;
  Z.Resize(3, 4);
  Decompose(Z, d);
  EXPECT_TRUE(d.ok);
  EXPECT_EQ(ValuesOf(d.W), (std::vector<double>{0, 0, 0}));
  TMatrix R;
  SetCells(R, 3, 3, {1, 2, 3, 1, 2, 3, 0, 1, 0});
  Decompose(R, d);
  EXPECT_TRUE(d.ok);
  EXPECT_LT(ReconstructionError(R, d.U, d.V, d.W), 1e-14);
  TMatrix D;
  SetCells(D, 3, 3, {2, 0, 0, 0, -7, 0, 0, 0, 3});
  EXPECT_DOUBLE_EQ(D.Norm(ntSpectral), 7.0);
}

TEST_F(SvdTest, ValuesAreLeftUnsortedInTheOrderOfTheirColumns) {
  TMatrix A;
  SetCells(A, 3, 3, {1, 0, 0, 0, 5, 0, 0, 0, 3});
  Decomposed d;
  Decompose(A, d);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(ValuesOf(d.W), (std::vector<double>{1, 5, 3}));
}

TEST_F(SvdTest, StepsFourTimesPerColumnAndStopsOnAbort) {
  TMatrix A;
  FillRandom(A, 6, 9, 1);
  Decomposed d;
  static int calls;
  calls = 0;
  MathFeedBackProc = [](double) { ++calls; };
  const double before = ProcStat.load();
  Decompose(A, d);
  EXPECT_TRUE(d.ok);
  EXPECT_EQ(ProcStat.load() - before, 24.0);
  EXPECT_EQ(calls, 24);

  // Abort set before the call: false after the first step, nothing changed.
  calls = 0;
  AbortMathProc = true;
  Decompose(A, d);
  EXPECT_FALSE(d.ok);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(CellsOf(d.U), CellsOf(A));
  EXPECT_TRUE(AbortMathProc);  // never cleared

  // Abort at the 14th step (the second phase): the fast and the cell-by-cell versions stop with
  // the same partial results.
  for (bool listen : {false, true}) {
    AbortMathProc = false;
    calls = 0;
    MathFeedBackProc = [](double) {
      if (++calls == 14) AbortMathProc = true;
    };
    Decomposed p;
    p.U.Clone(&A);
    p.V.Resize(6, 6);
    p.W.Resize(6);
    if (listen) p.U.OnChange = [](TObject*) {};
    EXPECT_FALSE(SvdDecompose(&p.U, &p.V, &p.W));
    EXPECT_EQ(calls, 14);
    static std::vector<double> u0, v0, w0;
    if (!listen) {
      u0 = CellsOf(p.U);
      v0 = CellsOf(p.V);
      w0 = ValuesOf(p.W);
    } else {
      EXPECT_TRUE(SameBits(CellsOf(p.U), u0));
      EXPECT_TRUE(SameBits(CellsOf(p.V), v0));
      EXPECT_TRUE(SameBits(ValuesOf(p.W), w0));
    }
  }
}

// With handlers every store goes through the cell setters, one OnChange each; the values are
// those of the direct computation, to the bit, and the same on every processor level.
TEST_F(SvdTest, CellByCellAndDirectVersionsAgreeToTheBit) {
  struct Shape {
    int cols, rows;
  };
  for (const Shape s : {Shape{5, 8}, Shape{8, 5}, Shape{1, 4}, Shape{4, 1}, Shape{23, 31}, Shape{31, 23}}) {
    SCOPED_TRACE(testing::Message() << s.cols << " columns, " << s.rows << " rows");
    TMatrix A;
    FillRandom(A, s.cols, s.rows, 7);
    std::vector<double> u0, v0, w0;
    qeltest::ForEachCpuLevel([&](TCpuLevel level) {
      Decomposed d;
      Decompose(A, d);
      ASSERT_TRUE(d.ok);
      if (level == cpuBaseline) {
        u0 = CellsOf(d.U);
        v0 = CellsOf(d.V);
        w0 = ValuesOf(d.W);
      } else {
        EXPECT_TRUE(SameBits(CellsOf(d.U), u0));
        EXPECT_TRUE(SameBits(CellsOf(d.V), v0));
        EXPECT_TRUE(SameBits(ValuesOf(d.W), w0));
      }
      int uEvents = 0, vEvents = 0, wEvents = 0;
      Decomposed e;
      e.U.Clone(&A);
      e.V.Resize(s.cols, s.cols);
      e.W.Resize(s.cols);
      e.U.OnChange = [&](TObject*) { ++uEvents; };
      e.V.OnChange = [&](TObject*) { ++vEvents; };
      e.W.OnChange = [&](TObject*) { ++wEvents; };
      ASSERT_TRUE(SvdDecompose(&e.U, &e.V, &e.W));
      EXPECT_TRUE(SameBits(CellsOf(e.U), u0));
      EXPECT_TRUE(SameBits(CellsOf(e.V), v0));
      EXPECT_TRUE(SameBits(ValuesOf(e.W), w0));
      // At least one store per cell of V and of its phases over U, and one per value.
      EXPECT_GE(vEvents, s.cols * s.cols);
      EXPECT_GE(uEvents, s.cols * s.rows);
      EXPECT_GE(wEvents, s.cols);
    });
  }
}

TEST_F(SvdTest, WrongSizesAndNilArguments) {
  TMatrix A, V;
  TVector W;
  FillRandom(A, 3, 4, 2);
  V.Resize(3, 3);
  W.Resize(3);
  EXPECT_FALSE(SvdDecompose(nullptr, &V, &W));
  EXPECT_FALSE(SvdDecompose(&A, nullptr, &W));
  EXPECT_FALSE(SvdDecompose(&A, &V, nullptr));
  // A V or W of another size is used through its cell accessors: no store lands outside.
  TMatrix U;
  U.Clone(&A);
  V.Resize(2, 5);
  W.Resize(1);
  SvdDecompose(&U, &V, &W);
  EXPECT_EQ(V.NrOfColumns(), 2);
  EXPECT_EQ(V.NrOfRows(), 5);
  EXPECT_EQ(W.NrOfElem(), 1);
}

TEST_F(SvdTest, NotANumberEndsWithFalseAfterItsSweeps) {
  TMatrix A;
  FillRandom(A, 4, 4, 3);
  A.SetVal(2, 3, std::numeric_limits<double>::quiet_NaN());
  Decomposed d;
  Decompose(A, d);
  EXPECT_FALSE(d.ok);
  TMatrix B;
  SetCells(B, 2, 2, {1, std::numeric_limits<double>::infinity(), 0, 1});
  Decompose(B, d);  // must come back, whatever it gives
  SUCCEED();
}

TEST_F(SvdTest, SpectralNormAndItsError) {
  TMatrix A;
  SetCells(A, 2, 2, {1, 3, -2, 4});  // rows (1, -2) and (3, 4)
  EXPECT_NEAR(A.Norm(ntSpectral), 5.116672736016927, 1e-14);
  AbortMathProc = true;
  try {
    A.Norm(ntSpectral);
    FAIL() << "no error";
  } catch (const EQELMatrixError& e) {
    EXPECT_EQ(std::string(e.what()), "near singular covariance matrix");
  }
}

}  // namespace
}  // namespace qel
