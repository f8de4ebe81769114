#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "qel/math/Qel_openarrays.h"
#include "qel/platform/rtl/workbuffers.h"
#include "tests/support/cpu_levels.h"

namespace qel {
namespace {

uint64_t gState = 0x9E3779B97F4A7C15ull;
double Uniform() {
  gState ^= gState << 13, gState ^= gState >> 7, gState ^= gState << 17;
  return static_cast<double>(gState >> 11) * 0x1p-53 * 2.0 - 1.0;
}

// Random entries in [-1, 1), Boost added on the diagonal.
TDouble2DArray RandomMatrix(int n, double Boost) {
  TDouble2DArray a(n, TDoubleArray(n));
  for (int c = 0; c < n; ++c)
    for (int r = 0; r < n; ++r) a[c][r] = Uniform() + (r == c ? Boost : 0.0);
  return a;
}

// The decomposition and the substitutions written out column by column, element by element,
// in matrix terms a(r, c) = A[c][r]. Returns the code; A ends as the routine would leave it.
int ReferenceInvert(TDouble2DArray& A) {
  const int n = static_cast<int>(A.size());
  auto a = [&A](int r, int c) -> double& { return A[c][r]; };
  std::vector<double> scale(n);
  std::vector<int> piv(n);
  for (int r = 0; r < n; ++r) {
    double big = 0;
    for (int c = 0; c < n; ++c) big = std::max(big, std::fabs(a(r, c)));
    if (big == 0) return -3;
    scale[r] = 1.0 / big;
  }
  bool singular = false;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < j; ++i) {
      double s = a(i, j);
      for (int k = 0; k < i; ++k) s = s - a(i, k) * a(k, j);
      a(i, j) = s;
    }
    double big = 0;
    int imax = j;
    for (int i = j; i < n; ++i) {
      double s = a(i, j);
      for (int k = 0; k < j; ++k) s = s - a(i, k) * a(k, j);
      a(i, j) = s;
      if (scale[i] * std::fabs(s) >= big) {
        big = scale[i] * std::fabs(s);
        imax = i;
      }
    }
    if (imax != j) {
      for (int c = 0; c < n; ++c) std::swap(a(imax, c), a(j, c));
      scale[imax] = scale[j];
    }
    piv[j] = imax;
    if (std::fabs(a(j, j)) < 1e-100) {
      singular = true;
      a(j, j) = 1e-100;
    }
    if (j < n - 1)
      for (int i = j + 1; i < n; ++i) a(i, j) = a(i, j) / a(j, j);
  }
  if (singular) return -3;
  TDouble2DArray inv(n, TDoubleArray(n));
  for (int j = 0; j < n; ++j) {
    std::vector<double> x(n, 0.0);
    x[j] = 1.0;
    int ii = -1;
    for (int i = 0; i < n; ++i) {
      const int p = piv[i];
      double s = x[p];
      x[p] = x[i];
      if (ii >= 0)
        for (int k = ii; k < i; ++k) s = s - a(i, k) * x[k];
      else if (s != 0)
        ii = i;
      x[i] = s;
    }
    for (int i = n - 1; i >= 0; --i) {
      double s = x[i];
      for (int k = i + 1; k < n; ++k) s = s - a(i, k) * x[k];
      x[i] = s / a(i, i);
    }
    inv[j] = x;
  }
  A = inv;
  return 0;
}

// Largest |(A * B - I)(r, c)|.
double IdentityError(const TDouble2DArray& A, const TDouble2DArray& B) {
  const size_t n = A.size();
  double worst = 0;
  for (size_t c = 0; c < n; ++c)
    for (size_t r = 0; r < n; ++r) {
      double s = 0;
      for (size_t k = 0; k < n; ++k) s += A[k][r] * B[c][k];
      worst = std::max(worst, std::fabs(s - (r == c ? 1.0 : 0.0)));
    }
  return worst;
}

double MaxDiff(const TDouble2DArray& A, const TDouble2DArray& B) {
  double worst = 0;
  for (size_t c = 0; c < A.size(); ++c)
    for (size_t r = 0; r < A[c].size(); ++r) worst = std::max(worst, std::fabs(A[c][r] - B[c][r]));
  return worst;
}

bool SameBits(const TDouble2DArray& A, const TDouble2DArray& B) {
  if (A.size() != B.size()) return false;
  for (size_t c = 0; c < A.size(); ++c)
    if (A[c].size() != B[c].size() ||
        (!A[c].empty() && std::memcmp(A[c].data(), B[c].data(), A[c].size() * sizeof(double)) != 0))
      return false;
  return true;
}

// Counts the feedback calls and sets the abort flag at call number AbortAt (0: never).
int gCalls = 0, gAbortAt = 0;
void Feedback(double) {
  if (++gCalls == gAbortAt) AbortMathProc = true;
}

class InvertArrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AbortMathProc = false;
    gCalls = gAbortAt = 0;
    MathFeedBackProc = &Feedback;
  }
  void TearDown() override {
    MathFeedBackProc = nullptr;
    AbortMathProc = false;
  }
};

TEST_F(InvertArrayTest, SmallCasesAndCodes) {
  TDouble2DArray d{{2, 0}, {0, 4}};
  EXPECT_EQ(InvertArray(d), 0);
  EXPECT_EQ(d, (TDouble2DArray{{0.5, 0}, {0, 0.25}}));

  TDouble2DArray one{{-8}};
  EXPECT_EQ(InvertArray(one), 0);
  EXPECT_EQ(one, (TDouble2DArray{{-0.125}}));

  struct Case {
    TDouble2DArray a;
    int code;
  } refused[] = {
      {{{1, 2, 3}, {4, 5, 6}}, -1},  // 2 columns of 3 rows
      {{}, -1},
      {{{}, {}}, -1},
      {{{1, 2}, {3}}, -1},                      // ragged
      {{{1, 0, 2}, {0, 0, 0}, {3, 0, 4}}, -3},  // a row of zeros: found while scaling
      {{{1, NAN}, {2, 3}}, -2},                 // not a number
      {{{1, 2}, {INFINITY, 3}}, -2},            // infinite
      {{{1e308, -1e308}, {1e308, 1e308}}, -2},  // overflows in the decomposition
      {{{1e-310, 0}, {0, 1}}, -2},              // the scale of the first row overflows
      {{{1e-90, 0}, {0, 1e-90}}, 0},            // small but regular
      {{{1e-150, 0}, {0, 1}}, -3},              // a pivot below 1e-100
  };
  for (auto& c : refused) {
    TDouble2DArray a = c.a;
    EXPECT_EQ(InvertArray(a), c.code);
    if (c.code != 0) {
      // Refused before the decomposition, or failed inside it: the caller's matrix is intact.
      EXPECT_TRUE(SameBits(a, c.a) || c.code == -3);
    }
  }
  TDouble2DArray ok{{1e-90, 0}, {0, 1e-90}};
  EXPECT_EQ(InvertArray(ok), 0);
  EXPECT_DOUBLE_EQ(ok[0][0], 1e90);
}

TEST_F(InvertArrayTest, SingularMatrixLeavesTheDecomposition) {
  TDouble2DArray a{{1, 2}, {2, 4}};  // rows (1, 2) and (2, 4)
  EXPECT_EQ(InvertArray(a), -3);
  // Equal scaled candidates: the later row is the pivot; l = 0.5; u(1, 1) = 0 -> 1e-100.
  EXPECT_EQ(a, (TDouble2DArray{{2, 0.5}, {4, 1e-100}}));

  // A column of zeros gives an exact zero pivot midway; everything else is the decomposition
  // of random values, which must match the column-by-column algorithm bit for bit.
  for (const int n : {9, 40, 77}) {
    TDouble2DArray m = RandomMatrix(n, 0.0);
    std::fill(m[n / 3].begin(), m[n / 3].end(), 0.0);
    TDouble2DArray ref = m;
    ASSERT_EQ(ReferenceInvert(ref), -3);
    qeltest::ForEachCpuLevel([&](TCpuLevel) {
      TDouble2DArray got = m;
      EXPECT_EQ(InvertArray(got), -3);
      EXPECT_TRUE(SameBits(got, ref)) << n;
    });
  }
}

TEST_F(InvertArrayTest, AgreesWithTheColumnByColumnAlgorithm) {
  // Sizes across the register tiles and recursion splits of every path.
  for (const int n : {2, 3, 5, 8, 13, 24, 25, 31, 48, 67, 130}) {
    const TDouble2DArray a = RandomMatrix(n, n < 10 ? 2.0 : std::sqrt(n));
    TDouble2DArray ref = a;
    ASSERT_EQ(ReferenceInvert(ref), 0);
    TDouble2DArray first;
    qeltest::ForEachCpuLevel([&](TCpuLevel level) {
      TDouble2DArray inv = a;
      ASSERT_EQ(InvertArray(inv), 0) << n;
      EXPECT_LT(MaxDiff(inv, ref), 1e-12) << n;
      EXPECT_LT(IdentityError(a, inv), 1e-10) << n;
      if (level == cpuBaseline)
        first = inv;
      else
        EXPECT_TRUE(SameBits(inv, first)) << n;  // every path gives the same bits
    });
  }
}

// The work storage is kept between calls, so the next call gets it as the last one left it: the
// results must not depend on what it holds.
TEST_F(InvertArrayTest, WorkStorageLeftFullOfNaNChangesNothing) {
  const int n = 150;
  const TDouble2DArray a = RandomMatrix(n, std::sqrt(n));
  TDouble2DArray first = a, again = a;
  ASSERT_EQ(InvertArray(first), 0);
  {
    std::vector<TWorkBuffer> dirty;
    for (const size_t size : {size_t{2} * n * n, size_t{1} << 15, size_t{1} << 16, size_t{1} << 18, size_t{1} << 20}) {
      dirty.emplace_back(size);
      std::fill_n(dirty.back().get(), dirty.back().size(), std::numeric_limits<double>::quiet_NaN());
    }
  }
  ASSERT_EQ(InvertArray(again), 0);
  EXPECT_TRUE(SameBits(again, first));
}

TEST_F(InvertArrayTest, PivotsByScaledRows) {
  // Without scaling the second row (larger entries) would be the pivot of the first column;
  // scaled, the first row's 1 against its largest entry 1 wins over 10 against 1e6.
  TDouble2DArray a{{1, 10}, {1, 1e6}};
  TDouble2DArray ref = a;
  ASSERT_EQ(ReferenceInvert(ref), 0);
  EXPECT_EQ(InvertArray(a), 0);
  EXPECT_TRUE(SameBits(a, ref));
}

TEST_F(InvertArrayTest, ProgressAndAbort) {
  const int n = 30;
  const TDouble2DArray a = RandomMatrix(n, 6.0);
  TDouble2DArray b = a;
  const double before = ProcStat;
  EXPECT_EQ(InvertArray(b), 0);
  EXPECT_EQ(ProcStat - before, 2 * n);
  EXPECT_EQ(gCalls, 2 * n);

  // Aborted at a column of the decomposition and at a unit vector: -4, the matrix unchanged,
  // the flag left set; the progress stops at the aborting step.
  for (const int at : {1, 7, n, n + 1, n + 20, 2 * n}) {
    gCalls = 0;
    gAbortAt = at;
    AbortMathProc = false;
    TDouble2DArray c = a;
    const double start = ProcStat;
    EXPECT_EQ(InvertArray(c), -4) << at;
    EXPECT_TRUE(SameBits(c, a)) << at;
    EXPECT_EQ(ProcStat - start, at);
    EXPECT_TRUE(AbortMathProc);
  }

  // A flag already set: -4 at once, before any step, and it stays set.
  gAbortAt = 0;
  gCalls = 0;
  AbortMathProc = true;
  TDouble2DArray c = a;
  const double start = ProcStat;
  EXPECT_EQ(InvertArray(c), -4);
  EXPECT_EQ(ProcStat, start);
  EXPECT_EQ(gCalls, 0);
  EXPECT_TRUE(SameBits(c, a));
  EXPECT_TRUE(AbortMathProc);
}

TEST_F(InvertArrayTest, FeedbackThatThrowsGivesMinusTwo) {
  MathFeedBackProc = [](double) { throw std::runtime_error("host"); };
  const TDouble2DArray a = RandomMatrix(6, 3.0);
  TDouble2DArray b = a;
  EXPECT_EQ(InvertArray(b), -2);
  EXPECT_TRUE(SameBits(b, a));
}

TEST(CalcHatMatrix, ProjectsOntoTheColumns) {
  // One column of ones: every element 1 / nr.
  TDouble2DArray h{{7}};
  EXPECT_EQ(CalcHatMatrix(TDouble2DArray{TDoubleArray(4, 1.0)}, h), 0);
  ASSERT_EQ(h.size(), 4u);
  for (const auto& col : h) {
    ASSERT_EQ(col.size(), 4u);
    for (const double v : col) EXPECT_DOUBLE_EQ(v, 0.25);
  }

  // A design of 3 variables and 12 observations: symmetric, idempotent, trace 3, and H X = X.
  const int nr = 12, nc = 3;
  TDouble2DArray x(nc, TDoubleArray(nr));
  for (int r = 0; r < nr; ++r) {
    x[0][r] = 1;
    x[1][r] = r;
    x[2][r] = Uniform();
  }
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    ASSERT_EQ(CalcHatMatrix(x, h), 0);
    ASSERT_EQ(h.size(), size_t{nr});
    double trace = 0;
    for (int i = 0; i < nr; ++i) {
      trace += h[i][i];
      for (int j = 0; j < nr; ++j) {
        EXPECT_NEAR(h[i][j], h[j][i], 1e-12);
        double hh = 0;
        for (int k = 0; k < nr; ++k) hh += h[k][i] * h[j][k];
        EXPECT_NEAR(hh, h[j][i], 1e-12);
      }
      for (int c = 0; c < nc; ++c) {
        double hx = 0;
        for (int k = 0; k < nr; ++k) hx += h[k][i] * x[c][k];
        EXPECT_NEAR(hx, x[c][i], 1e-10);
      }
    }
    EXPECT_NEAR(trace, nc, 1e-12);
  });
}

TEST(CalcHatMatrix, CodesLeaveHUnchanged) {
  const TDouble2DArray before{{1, 2}, {3, 4}};
  TDouble2DArray h = before;
  EXPECT_EQ(CalcHatMatrix(TDouble2DArray{}, h), -1);
  EXPECT_EQ(CalcHatMatrix(TDouble2DArray(2), h), -1);
  EXPECT_EQ(h, before);
  // Two equal columns: X^T X is singular.
  const TDoubleArray col{1, 2, 3, 5};
  EXPECT_EQ(CalcHatMatrix(TDouble2DArray{col, col}, h), -3);
  EXPECT_EQ(h, before);
  // The inverse steps the progress counter: 2 per variable.
  const double start = ProcStat;
  EXPECT_EQ(CalcHatMatrix(TDouble2DArray{TDoubleArray{1, 1, 1}, TDoubleArray{0, 1, 3}}, h), 0);
  EXPECT_EQ(ProcStat - start, 4);
}

}  // namespace
}  // namespace qel
