#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "qel/math/Qel_math2.h"
#include "qel/math/Qel_matrix.h"
#include "tests/math/Qel_math2/helpers.h"
#include "tests/support/cpu_levels.h"

namespace qel {
namespace {

using qeltest::CellsOf;
using qeltest::FillSymmetric;
using qeltest::ProgressProbe;
using qeltest::SameBits;
using qeltest::SetCells;

// The store as (eigenvalue, eigenvector) pairs sorted by eigenvalue.
struct EigenPair {
  double value;
  std::vector<double> vec;
};
std::vector<EigenPair> SortedStore() {
  const int n = GetEigenSize();
  std::vector<EigenPair> pairs(static_cast<size_t>(n));
  for (int k = 1; k <= n; ++k) {
    pairs[static_cast<size_t>(k - 1)].value = GetEigenResult(k, 0);
    for (int j = 1; j <= n; ++j) pairs[static_cast<size_t>(k - 1)].vec.push_back(GetEigenResult(k, j));
  }
  std::sort(pairs.begin(), pairs.end(), [](const EigenPair& a, const EigenPair& b) { return a.value < b.value; });
  return pairs;
}

std::vector<double> StoreBits() {
  std::vector<double> v;
  const int n = GetEigenSize();
  for (int k = 1; k <= n; ++k)
    for (int j = 0; j <= n; ++j) v.push_back(GetEigenResult(k, j));
  return v;
}

// The iteration in its plain order on the upper triangle, with the library's fused rotation
// formula: the blocked library code must give the same bits. Abort raised by the AbortAtStep-th
// progress step, as ProgressProbe does.
struct PlainJacobi {
  std::vector<double> Values, Vectors, Cells;  // the store (row by row) and the matrix afterwards
  bool Result = true;
  long Steps = 0;
};

PlainJacobi RunPlainJacobi(const TMatrix& m, long AbortAtStep = -1) {
  const int n = m.NrOfColumns();
  const size_t nn = static_cast<size_t>(n);
  std::vector<double> a(nn * nn), v(nn * nn, 0.0), d(nn), b(nn), z(nn, 0.0);
  const auto A = [&](int r, int c) -> double& { return a[static_cast<size_t>(r) * nn + static_cast<size_t>(c)]; };
  const auto V = [&](int r, int c) -> double& { return v[static_cast<size_t>(r) * nn + static_cast<size_t>(c)]; };
  for (int c = 0; c < n; ++c)
    for (int r = 0; r <= c; ++r) A(r, c) = m.GetVal(c + 1, r + 1);
  PlainJacobi out;
  bool abort = false;
  const auto step = [&] {
    if (++out.Steps == AbortAtStep) abort = true;
  };
  const auto rotate = [](double& e, double& f, double s, double tau) {
    const double e0 = e, f0 = f;
    e = std::fma(-s, std::fma(e0, tau, f0), e0);
    f = std::fma(s, std::fma(-f0, tau, e0), f0);
  };
  const auto offDiagonal = [&] {
    double sm = 0.0;
    for (int p = 0; p + 1 < n; ++p)
      for (int q = p + 1; q < n; ++q) sm += std::fabs(A(p, q));
    return sm;
  };
  for (int p = 0; p < n; ++p) {
    V(p, p) = 1.0;
    b[static_cast<size_t>(p)] = d[static_cast<size_t>(p)] = A(p, p);
  }
  int pass = 1;
  bool converged = false;
  while (!converged && !abort) {
    step();
    const double sm = offDiagonal();
    if (sm == 0.0) {
      converged = true;
    } else {
      const double thresh = pass < 4 ? 0.2 * sm / (static_cast<double>(n) * static_cast<double>(n)) : 0.0;
      for (int p = 0; p + 1 < n && !abort; ++p)
        for (int q = p + 1; q < n && !abort; ++q) {
          step();
          double& dp = d[static_cast<size_t>(p)];
          double& dq = d[static_cast<size_t>(q)];
          const double g = 200.0 * std::fabs(A(p, q));
          if (pass > 4 && std::fabs(dp) + g == std::fabs(dp) && std::fabs(dq) + g == std::fabs(dq)) {
            A(p, q) = 0.0;
            continue;
          }
          if (!(std::fabs(A(p, q)) > thresh)) continue;
          double h = dq - dp, t;
          if (std::fabs(h) + g == std::fabs(h)) {
            t = A(p, q) / h;
          } else {
            const double theta = 0.5 * h / A(p, q);
            t = 1.0 / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
            if (theta < 0.0) t = -t;
          }
          const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c, tau = s / (1.0 + c);
          h = t * A(p, q);
          z[static_cast<size_t>(p)] -= h;
          z[static_cast<size_t>(q)] += h;
          dp -= h;
          dq += h;
          A(p, q) = 0.0;
          for (int j = 0; j < p; ++j) rotate(A(j, p), A(j, q), s, tau);
          for (int j = p + 1; j < q; ++j) rotate(A(p, j), A(j, q), s, tau);
          for (int j = q + 1; j < n; ++j) rotate(A(p, j), A(q, j), s, tau);
          for (int j = 0; j < n; ++j) rotate(V(j, p), V(j, q), s, tau);
        }
      for (size_t p = 0; p < nn; ++p) {
        b[p] += z[p];
        d[p] = b[p];
        z[p] = 0.0;
      }
    }
    ++pass;
    if (pass > 100 && !converged) {
      converged = !abort && offDiagonal() == 0.0;
      out.Result = converged;
      break;
    }
  }
  if (abort) out.Result = false;
  out.Values = d;
  out.Vectors = v;
  TMatrix after;
  after.Clone(&m);
  for (int c = 1; c < n; ++c)
    for (int r = 0; r < c; ++r) after.SetVal(c + 1, r + 1, A(r, c));
  out.Cells = CellsOf(after);
  return out;
}

// Bit for bit, except that any NaN matches any NaN: which NaN an operation on two of them passes
// on depends on the instruction's operand order, which no level of the library fixes.
bool SameBitsOrNaN(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (!(std::isnan(a[k]) && std::isnan(b[k])) && !SameBits(a[k], b[k])) return false;
  return true;
}

std::vector<double> StoredValues() {
  std::vector<double> v;
  for (int k = 1; k <= GetEigenSize(); ++k) v.push_back(GetEigenResult(k, 0));
  return v;
}

// Row by row, as the store keeps them.
std::vector<double> StoredVectors() {
  std::vector<double> v;
  const int n = GetEigenSize();
  for (int j = 1; j <= n; ++j)
    for (int k = 1; k <= n; ++k) v.push_back(GetEigenResult(k, j));
  return v;
}

// The sizes run blocks of 8 rows with a short last one, the columns below a block in groups of
// four and a few left over, eigenvector strips side by side and one alone (130), and more than
// one batch of logged rotations per sweep (130). A sparse matrix leaves pairs unrotated in the
// first passes (gaps among a row's rotations); a NaN keeps all 100 passes busy with NaN angles.
// The aborts fall on a pass step, inside a block of rows, on a block's last pair, on the step of
// the second pass and in a later sweep.
TEST(CalcEigVec, SameBitsAsThePlainOrderOnEveryCpuLevel) {
  enum TKind { kDense, kSparse, kNaN };
  struct Case {
    int n;
    TKind kind;
    long abortAt;
  };
  const Case cases[] = {{1, kDense, -1},    {2, kDense, -1},     {3, kDense, -1},    {9, kDense, -1},
                        {37, kDense, -1},   {70, kDense, -1},    {130, kDense, -1},  {70, kSparse, -1},
                        {130, kSparse, -1}, {37, kNaN, -1},      {37, kDense, 1},    {37, kDense, 2},
                        {37, kDense, 300},  {37, kDense, 668},   {70, kDense, 540},  {70, kDense, 555},
                        {70, kDense, 6000}, {130, kDense, 9000}, {70, kSparse, 2500}};
  for (const Case& cs : cases) {
    SCOPED_TRACE("n = " + std::to_string(cs.n) + ", kind " + std::to_string(cs.kind) + ", abort at " +
                 std::to_string(cs.abortAt));
    TMatrix source;
    FillSymmetric(source, cs.n, 100u + static_cast<unsigned>(cs.n));
    if (cs.kind == kSparse) {
      std::mt19937 gen(7);
      for (int c = 2; c <= cs.n; ++c)
        for (int r = 1; r < c; ++r)
          if (gen() % 4 != 0) {
            source.SetVal(c, r, 0.0);
            source.SetVal(r, c, 0.0);
          }
    } else if (cs.kind == kNaN) {
      source.SetVal(20, 3, std::nan(""));
      source.SetVal(3, 20, std::nan(""));
    }
    const PlainJacobi ref = RunPlainJacobi(source, cs.abortAt);
    qeltest::ForEachCpuLevel([&](TCpuLevel) {
      TMatrix m;
      m.Clone(&source);
      ProgressProbe probe(cs.abortAt);
      EXPECT_EQ(CalcEigVec(&m), ref.Result);
      EXPECT_EQ(probe.Steps(), static_cast<double>(ref.Steps));
      EXPECT_TRUE(SameBitsOrNaN(StoredValues(), ref.Values));
      EXPECT_TRUE(SameBitsOrNaN(StoredVectors(), ref.Vectors));
      EXPECT_TRUE(SameBitsOrNaN(CellsOf(m), ref.Cells));
    });
  }
}

TEST(CalcEigVec, AgreesWithLapack) {
  qeltest::TDsyev* dsyev = qeltest::LoadDsyev();
  if (dsyev == nullptr) GTEST_SKIP() << "OpenBLAS is not installed";
  for (const int n : {1, 2, 5, 37, 120}) {
    SCOPED_TRACE(n);
    TMatrix m;
    FillSymmetric(m, n, 100u + static_cast<unsigned>(n));
    std::vector<double> a = CellsOf(m), w(static_cast<size_t>(n));
    int lwork = std::max(1, 3 * n), info = 0;
    std::vector<double> work(static_cast<size_t>(lwork));
    dsyev("V", "U", &n, a.data(), &n, w.data(), work.data(), &lwork, &info);
    ASSERT_EQ(info, 0);
    ASSERT_TRUE(CalcEigVec(&m));
    ASSERT_EQ(GetEigenSize(), n);
    const auto pairs = SortedStore();
    double scale = 0;
    for (double x : w) scale = std::max(scale, std::fabs(x));
    for (int k = 0; k < n; ++k) {
      EXPECT_NEAR(pairs[static_cast<size_t>(k)].value, w[static_cast<size_t>(k)], 1e-10 * scale);
      const double* ref = a.data() + static_cast<size_t>(k) * n;
      const auto& v = pairs[static_cast<size_t>(k)].vec;
      const double sign = std::inner_product(v.begin(), v.end(), ref, 0.0) < 0 ? -1.0 : 1.0;
      for (int j = 0; j < n; ++j) EXPECT_NEAR(sign * v[static_cast<size_t>(j)], ref[j], 1e-8);
    }
    // The part above the diagonal is driven to zero; the rest of the matrix is left alone.
    for (int c = 2; c <= n; ++c)
      for (int r = 1; r < c; ++r) ASSERT_EQ(m.GetVal(c, r), 0.0);
  }
}

TEST(CalcEigVec, SameBitsOnEveryCpuLevel) {
  TMatrix source;
  FillSymmetric(source, 45, 7);
  std::vector<double> store, cells;
  qeltest::ForEachCpuLevel([&](TCpuLevel) {
    TMatrix m;
    m.Clone(&source);
    ASSERT_TRUE(CalcEigVec(&m));
    if (store.empty()) {
      store = StoreBits();
      cells = CellsOf(m);
    } else {
      EXPECT_TRUE(SameBits(StoreBits(), store));
      EXPECT_TRUE(SameBits(CellsOf(m), cells));
    }
  });
}

TEST(CalcEigVec, DiagonalMatrixConvergesInTheFirstPass) {
  TMatrix m;
  SetCells(m, 3, 3, {4, 0, 0, 0, -1, 0, 0, 0, 2.5});
  ProgressProbe probe;
  ASSERT_TRUE(CalcEigVec(&m));
  EXPECT_EQ(probe.Steps(), 1.0);  // one pass, no pair
  const double values[] = {4, -1, 2.5};
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(GetEigenResult(k, 0), values[k - 1]);
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(GetEigenResult(k, j), j == k ? 1.0 : 0.0);
  }
}

TEST(CalcEigVec, FailsAfterAHundredPassesOrWhenAborted) {
  TMatrix m;
  SetCells(m, 3, 3, {1, 2, 3, 2, std::nan(""), 4, 3, 4, 5});
  {
    ProgressProbe probe;
    EXPECT_FALSE(CalcEigVec(&m));
    EXPECT_EQ(probe.Steps(), 100.0 + 100.0 * 3.0);  // every pass and every pair of its sweep
  }
  FillSymmetric(m, 20, 3);
  {
    ProgressProbe probe(5);
    AbortMathProc = true;  // cleared at the start
    EXPECT_FALSE(CalcEigVec(&m));
    EXPECT_EQ(probe.Calls(), 5);
    EXPECT_EQ(GetEigenSize(), 20);
  }
}

TEST(EigenStore, ReadersAndRemoval) {
  TMatrix m;
  SetCells(m, 2, 2, {2, 1, 1, 2});
  ASSERT_TRUE(CalcEigVec(&m));
  const std::vector<double> kept = StoreBits();
  // Indices outside give 0.0.
  for (const auto& [ix, j] : std::vector<std::pair<int, int>>{{0, 0}, {3, 0}, {1, -1}, {1, 3}, {-5, 1}})
    EXPECT_EQ(GetEigenResult(ix, j), 0.0) << ix << ", " << j;
  // Too large: false, the store as it was.
  TMatrix big;
  big.Resize(10001, 1);
  EXPECT_FALSE(CalcEigVec(&big));
  EXPECT_EQ(GetEigenSize(), 2);
  EXPECT_TRUE(SameBits(StoreBits(), kept));
  EXPECT_FALSE(CalcEigVec(nullptr));
  RemoveEigenMatrix();
  EXPECT_EQ(GetEigenSize(), 2);
  for (int ix = 1; ix <= 2; ++ix)
    for (int j = 0; j <= 2; ++j) EXPECT_EQ(GetEigenResult(ix, j), 0.0);
  RemoveEigenMatrix();  // twice is harmless
}

TEST(EigenStore, ShutDownFreesItAndStartUpClearsTheAbortFlag) {
  TMatrix m;
  SetCells(m, 2, 2, {2, 1, 1, 2});
  ASSERT_TRUE(CalcEigVec(&m));
  Qel_math2_Unit.Finalize();
  EXPECT_EQ(GetEigenSize(), 2);
  EXPECT_EQ(GetEigenResult(1, 0), 0.0);
  AbortMathProc = true;
  Qel_math2_Unit.Initialize();
  EXPECT_FALSE(AbortMathProc.load());
}

TEST(CalcPrincComp, SortedFractionsAndAxes) {
  // Two variables along the direction (1, 2) with a little noise, and a constant one.
  TMatrix data;
  qeltest::SetRows(data, {{1, 2.1, 7}, {2, 3.9, 7}, {3, 6.2, 7}, {4, 7.8, 7}, {5, 10.1, 7}});
  ASSERT_TRUE(CalcPrincComp(&data, 1, 3, 1, 5, 1, false));
  ASSERT_EQ(GetEigenSize(), 3);
  // The reference: the covariance matrix's eigenvalues in closed form.
  TMatrix cov;
  cov.Resize(3, 3);
  ASSERT_TRUE(CalcCovar(&data, &cov, 1, 3, 1, 5, 1));
  const double a = cov.GetVal(1, 1), b = cov.GetVal(2, 1), d = cov.GetVal(2, 2);
  const double mid = (a + d) / 2, rad = std::sqrt((a - d) * (a - d) / 4 + b * b);
  EXPECT_NEAR(GetEigenResult(1, 0), mid + rad, 1e-12);
  EXPECT_NEAR(GetEigenResult(2, 0), mid - rad, 1e-12);
  EXPECT_EQ(GetEigenResult(3, 0), 0.0);  // not positive: stays behind
  const double axis[] = {b, mid + rad - a, 0};
  const double len = std::hypot(axis[0], axis[1]);
  const double sign = GetEigenResult(1, 1) < 0 ? -1.0 : 1.0;
  for (int j = 1; j <= 3; ++j) EXPECT_NEAR(sign * GetEigenResult(1, j), axis[j - 1] / len, 1e-12);

  // As fractions of the total by default.
  ASSERT_TRUE(CalcPrincComp(&data, 1, 3, 1, 5, 1));
  EXPECT_NEAR(GetEigenResult(1, 0), (mid + rad) / (a + d), 1e-12);
  EXPECT_NEAR(GetEigenResult(1, 0) + GetEigenResult(2, 0), 1.0, 1e-15);
}

TEST(CalcPrincComp, FailsWithTheCovariance) {
  TMatrix data;
  qeltest::SetRows(data, {{1, 2}, {3, 5}});
  TMatrix m;
  SetCells(m, 2, 2, {2, 1, 1, 2});
  ASSERT_TRUE(CalcEigVec(&m));
  const std::vector<double> kept = StoreBits();
  // A pair of zeros for the columns sizes the covariance matrix for one column only.
  EXPECT_FALSE(CalcPrincComp(&data, 0, 0, 1, 2, 1));
  // One observation.
  EXPECT_FALSE(CalcPrincComp(&data, 1, 2, 1, 1, 1));
  EXPECT_TRUE(SameBits(StoreBits(), kept));
}

}  // namespace
}  // namespace qel
