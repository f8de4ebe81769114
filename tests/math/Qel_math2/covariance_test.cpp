#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "qel/math/Qel_math2.h"
#include "qel/math/Qel_matrix.h"
#include "qel/platform/rtl/workbuffers.h"
#include "tests/math/Qel_math2/helpers.h"
#include "tests/support/bits.h"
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

// The packed block lives in a work buffer kept between calls, so a call gets it as another left
// it: the results must not depend on what it holds (37 variables: three columns of padding).
TEST(CalcCovar, WorkStorageLeftFullOfNaNChangesNothing) {
  TMatrix data;
  FillRandom(data, 37, 600, 12);
  for (const int mode : {0, 1, 4}) {
    TMatrix first, again;
    first.Resize(37, 37);
    again.Resize(37, 37);
    ASSERT_TRUE(CalcCovar(&data, &first, 0, 0, 0, 0, mode));
    {
      std::vector<TWorkBuffer> dirty;
      for (const size_t size : {size_t{40} * 600, size_t{1} << 15, size_t{1} << 17}) dirty.emplace_back(size);
      for (TWorkBuffer& b : dirty) std::fill_n(b.get(), b.size(), std::numeric_limits<double>::quiet_NaN());
    }
    ASSERT_TRUE(CalcCovar(&data, &again, 0, 0, 0, 0, mode));
    EXPECT_TRUE(SameBits(CellsOf(again), CellsOf(first))) << "mode " << mode;
  }
}

// FNV-1a over the bits of the cells.
uint64_t CovarFingerprint(const std::vector<double>& Cells) { return qeltest::Fnv1a().AddAll(Cells).Value(); }

// The order of the sums is fixed (each cross product one fused running sum over the rows in
// order, the moments shifted sums in row order), so the results are fixed to the bit: these
// fingerprints were recorded from an earlier implementation of that order and hold on
// every processor path. Blocks of more than 32 variables and more than 256 rows, blocks reaching
// beyond the matrix, values far from 0 and values that are not finite.
TEST(CalcCovar, RecordedResultsToTheBit) {
  struct Case {
    int Data;  // which data set
    int LowCol, HighCol, LowRow, HighRow, Mode;
    uint64_t Expected;
  };
  TMatrix sets[3];
  FillRandom(sets[0], 37, 300, 21, 1e3, 1e3 + 1.0);
  FillRandom(sets[1], 70, 1000, 22);
  FillRandom(sets[2], 9, 40, 23, -5.0, 20.0);
  sets[2].SetVal(3, 7, std::numeric_limits<double>::infinity());
  sets[2].SetVal(5, 11, std::numeric_limits<double>::quiet_NaN());
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, 0xb2dd340ae8c3c271ull},     {0, 0, 0, 0, 0, 1, 0x6863b64fd55498bcull},
      {0, 0, 0, 0, 0, 2, 0xb1374327c42034daull},     {0, 0, 0, 0, 0, 3, 0x052d917ac4153168ull},
      {0, 0, 0, 0, 0, 4, 0xcdfe35133560c6bfull},     {0, 0, 0, 0, 0, 5, 0x4c38b3df84ddae97ull},
      {0, 0, 0, 0, 0, -1, 0x4c38b3df84ddae97ull},    {1, 3, 70, 5, 1000, 0, 0x4864a3550a5d6829ull},
      {1, 3, 70, 5, 1000, 1, 0x6e2f433ab1607e29ull}, {1, 3, 70, 5, 1000, 2, 0xfbbe928d029a5119ull},
      {1, 3, 70, 5, 1000, 4, 0xd54772d49ebc38b5ull}, {1, 1, 33, 2, 258, 1, 0xc10a98cafd6514daull},
      {2, 0, 0, 0, 0, 0, 0x46279aa2ca12c811ull},     {2, 0, 0, 0, 0, 1, 0x8ce90106594bf321ull},
      {2, 0, 0, 0, 0, 2, 0x5ad8f713927cc556ull},     {2, 0, 0, 0, 0, 4, 0x6af1ae08097deb8full},
      {2, 7, 12, 30, 45, 0, 0xef3b4465b43ca24aull},  {2, 7, 12, 30, 45, 1, 0x8d86133a4125e7d9ull},
      {2, 7, 12, 30, 45, 2, 0x6d95384ad1551021ull},  {2, 7, 12, 30, 45, 4, 0x82544a441a35179dull},
      {2, -1, 4, -3, 10, 1, 0x7ee5c78311de0668ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "data " << c.Data << ", columns " << c.LowCol << ".." << c.HighCol << ", rows "
                                    << c.LowRow << ".." << c.HighRow << ", mode " << c.Mode);
    const TMatrix& data = sets[c.Data];
    const int nv = c.LowCol == 0 && c.HighCol == 0 ? data.NrOfColumns() : c.HighCol - c.LowCol + 1;
    qeltest::ForEachCpuLevel([&](TCpuLevel) {
      TMatrix cov;
      cov.Resize(nv + 1, nv + 2);
      cov.Fill(-9);
      ASSERT_TRUE(CalcCovar(&data, &cov, c.LowCol, c.HighCol, c.LowRow, c.HighRow, c.Mode));
      const uint64_t got = CovarFingerprint(CellsOf(cov));
      EXPECT_EQ(got, c.Expected) << std::hex << "0x" << got;
    });
  }
}

}  // namespace
}  // namespace qel
