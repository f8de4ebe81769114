#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qel/math/Qel_math2.h"
#include "qel/math/Qel_matrix.h"
#include "tests/math/Qel_math2/helpers.h"
#include "tests/support/cpu_levels.h"

namespace qel {
namespace {

using qeltest::CellsOf;
using qeltest::FillRandom;
using qeltest::ProgressProbe;
using qeltest::SameBits;

// Element (i, j) by the definitions, in long double: columns lc.., rows lr.. of m.
double ModelElement(const TMatrix& m, int lc, int lr, int n, int i, int j, int Mode) {
  long double mi = 0, mj = 0;
  for (int r = 0; r < n; ++r) {
    mi += m.GetVal(lc + i, lr + r);
    mj += m.GetVal(lc + j, lr + r);
  }
  mi /= n;
  mj /= n;
  long double s = 0, vi = 0, vj = 0;
  for (int r = 0; r < n; ++r) {
    const long double x = m.GetVal(lc + i, lr + r), y = m.GetVal(lc + j, lr + r);
    vi += (x - mi) * (x - mi);
    vj += (y - mj) * (y - mj);
    switch (Mode) {
      case 0: s += x * y; break;
      case 1:
      case 2:
      case 3: s += (x - mi) * (y - mj); break;
      case 4: s += (x - y) * (x - y); break;
      default: break;
    }
  }
  s /= n - 1;
  if (Mode == 2 || Mode == 3) s /= std::sqrt(vi / (n - 1) * (vj / (n - 1)));
  if (Mode == 3) s *= s;
  return static_cast<double>(s);
}

TEST(CalcCovar, EveryModeAgainstTheDefinitions) {
  TMatrix data;
  // Large means beside a small spread, so that a covariance from raw sums would lose digits.
  FillRandom(data, 13, 40, 11, 1e6, 1e6 + 1.0);
  for (const int mode : {0, 1, 2, 3, 4, 7, -1}) {
    SCOPED_TRACE(mode);
    TMatrix cov;
    cov.Resize(11, 12);
    cov.Fill(-9);
    ASSERT_TRUE(CalcCovar(&data, &cov, 2, 11, 3, 37, mode));
    for (int i = 0; i < 10; ++i)
      for (int j = 0; j < 10; ++j) {
        const double model = ModelElement(data, 2, 3, 35, i, j, mode);
        EXPECT_NEAR(cov.GetVal(j + 1, i + 1), model, 1e-9 * std::fabs(model) + 1e-300) << i << ", " << j;
      }
    // The rest of CovMat is not touched.
    for (int r = 1; r <= 12; ++r) EXPECT_EQ(cov.GetVal(11, r), -9.0);
    EXPECT_EQ(cov.GetVal(1, 11), -9.0);
    if (mode == 2) {
      for (int i = 1; i <= 10; ++i) EXPECT_EQ(cov.GetVal(i, i), 1.0);
    }
  }
}

TEST(CalcCovar, ModeThreeSquaresTheComputedSelfCorrelation) {
  TMatrix data, c2, c3;
  FillRandom(data, 4, 9, 5);
  c2.Resize(4, 4);
  c3.Resize(4, 4);
  ASSERT_TRUE(CalcCovar(&data, &c2, 0, 0, 0, 0, 2));
  ASSERT_TRUE(CalcCovar(&data, &c3, 0, 0, 0, 0, 3));
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      if (i == j)
        EXPECT_NEAR(c3.GetVal(i, i), 1.0, 1e-14);  // squared as computed, not forced
      else
        EXPECT_EQ(c3.GetVal(j, i), c2.GetVal(j, i) * c2.GetVal(j, i));
    }
}

TEST(CalcCovar, PairsOfZerosMeanTheWholeMatrix) {
  TMatrix data, whole, explicitRange;
  FillRandom(data, 5, 8, 2);
  whole.Resize(5, 5);
  explicitRange.Resize(5, 5);
  ASSERT_TRUE(CalcCovar(&data, &whole, 0, 0, 0, 0, 1));
  ASSERT_TRUE(CalcCovar(&data, &explicitRange, 1, 5, 1, 8, 1));
  EXPECT_TRUE(SameBits(CellsOf(whole), CellsOf(explicitRange)));
}

TEST(CalcCovar, RefusalsWriteNothing) {
  TMatrix data, cov;
  FillRandom(data, 4, 6, 3);
  cov.Resize(3, 5);
  cov.Fill(-9);
  const std::vector<double> before = CellsOf(cov);
  EXPECT_FALSE(CalcCovar(&data, &cov, 1, 4, 1, 6, 1));  // too few columns for 4 variables
  EXPECT_FALSE(CalcCovar(&data, &cov, 1, 3, 2, 2, 1));  // one observation
  EXPECT_FALSE(CalcCovar(nullptr, &cov, 1, 3, 1, 6, 1));
  EXPECT_FALSE(CalcCovar(&data, nullptr, 1, 3, 1, 6, 1));
  EXPECT_TRUE(SameBits(CellsOf(cov), before));
}

TEST(CalcCovar, ProgressAndAbort) {
  TMatrix data, cov;
  FillRandom(data, 6, 10, 4);
  cov.Resize(6, 6);
  {
    ProgressProbe probe;
    ASSERT_TRUE(CalcCovar(&data, &cov, 0, 0, 0, 0, 1));
    EXPECT_EQ(probe.Steps(), 10.0 + 10.0 * 21.0);  // a step per row, then n per pair
    EXPECT_EQ(probe.Calls(), 10 + 21);
  }
  {
    ProgressProbe probe;
    ASSERT_TRUE(CalcCovar(&data, &cov, 0, 0, 0, 0, 0));
    EXPECT_EQ(probe.Steps(), 10.0 * 21.0);  // no means for raw cross products
  }
  cov.Fill(-9);
  {
    // The feedback sets the flag at the second pair of result row 3; the flag is read before
    // each row, so row 3 is finished and nothing after it is written.
    ProgressProbe probe(10 + 1 + 2 + 2);
    AbortMathProc = true;  // cleared at the start
    EXPECT_FALSE(CalcCovar(&data, &cov, 0, 0, 0, 0, 1));
    EXPECT_EQ(probe.Calls(), 10 + 1 + 2 + 3);
    EXPECT_NE(cov.GetVal(2, 3), -9.0);
    EXPECT_NE(cov.GetVal(3, 3), -9.0);
    EXPECT_EQ(cov.GetVal(4, 1), -9.0);
    EXPECT_EQ(cov.GetVal(1, 4), -9.0);
  }
}

TEST(CalcCovar, SameBitsOnEveryCpuLevel) {
  TMatrix data;
  FillRandom(data, 37, 300, 9);
  for (const int mode : {0, 1, 4}) {
    std::vector<double> first;
    qeltest::ForEachCpuLevel([&](TCpuLevel) {
      TMatrix cov;
      cov.Resize(37, 37);
      ASSERT_TRUE(CalcCovar(&data, &cov, 0, 0, 0, 0, mode));
      if (first.empty())
        first = CellsOf(cov);
      else
        EXPECT_TRUE(SameBits(CellsOf(cov), first)) << "mode " << mode;
    });
  }
}

}  // namespace
}  // namespace qel
