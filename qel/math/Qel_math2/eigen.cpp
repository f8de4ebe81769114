#include "qel/math/Qel_math2/eigen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <vector>

#include "qel/math/Qel_math2/covariance.h"
#include "qel/math/Qel_math2/internal/eigenstore.h"
#include "qel/math/Qel_math2/internal/kernels.h"
#include "qel/math/Qel_math2/internal/progress.h"
#include "qel/math/Qel_math2/unit.h"
#include "qel/math/Qel_matrix.h"

namespace qel {

namespace math2_internal {

namespace {
constinit TEigenStore gEigenStore;
}  // namespace

TEigenStore& EigenStore() { return gEigenStore; }

void ReleaseEigenStore() {
  delete[] gEigenStore.Values;
  delete[] gEigenStore.Vectors;
  gEigenStore.Values = nullptr;
  gEigenStore.Vectors = nullptr;
}

void PrepareEigenStore(int32_t n) {
  TEigenStore& st = gEigenStore;
  if (st.Size == n && st.Values != nullptr && st.Vectors != nullptr) return;
  const size_t count = static_cast<size_t>(n);
  double* values = nullptr;
  double* vectors = nullptr;
  try {
    values = new double[count];
    vectors = new double[count * count];
  } catch (const std::bad_alloc&) {
    delete[] values;
    throw EQELMath2Error("CalcEigVec: not enough memory");
  }
  ReleaseEigenStore();
  st.Values = values;
  st.Vectors = vectors;
  st.Size = n;
}

}  // namespace math2_internal

namespace {

using math2_internal::AbortRequested;

constexpr int kMaxEigenSize = 10000;
constexpr int kMaxJacobiPasses = 100;
// Rows of the trailing part that a sweep moves into a buffer of their own at a time.
constexpr int kJacobiPanelRows = 8;

// The cyclic Jacobi iteration on the upper triangle of A (column by column, a(r, c) at
// A[r + c * lda], 0-based), the eigenvectors V (column by column, n x n) and the eigenvalues d.
//
// Rotation (p, q) pairs row p with row q right of q, row p with column q between p and q, and
// columns p and q above p. Row p is kept in a buffer for the whole of p's rotations, and the
// rows of each group of 8 q's right of the group are moved into a row-wise panel while the
// group's rotations run, so that every long run of pairs is contiguous. The pairs and their
// order are those of the plain iteration; only where the cells wait changes.
class TJacobi {
 public:
  TJacobi(double* A, size_t lda, int n)
      : FA(A),
        FLda(lda),
        FN(n),
        FB(static_cast<size_t>(n)),
        FZ(static_cast<size_t>(n)),
        FRow(static_cast<size_t>(n)),
        FPanel(static_cast<size_t>(kJacobiPanelRows) * static_cast<size_t>(n)),
        FRotate(math2_internal::SelectRotatePairs()),
        FLogLimit(std::max<size_t>(size_t{1} << 16, size_t{32} * static_cast<size_t>(n))) {
    FLog.reserve(FLogLimit);
  }

  bool Run(double* V, double* d) {
    FV = V;
    FD = d;
    AbortMathProc = false;
    bool result = true;
    const size_t n = static_cast<size_t>(FN);
    std::fill(FV, FV + n * n, 0.0);
    for (size_t p = 0; p < n; ++p) {
      FV[p + p * n] = 1.0;
      FB[p] = FD[p] = A(p, p);
      FZ[p] = 0.0;
    }
    int pass = 1;
    bool converged = false;
    while (!converged && !AbortRequested()) {
      math2_internal::StepProgress();
      const double sm = OffDiagonalSum();
      if (sm == 0.0)
        converged = true;
      else
        Sweep(pass, sm);
      ++pass;
      if (pass > kMaxJacobiPasses && !converged) {
        // The last allowed sweep may have finished the work.
        converged = !AbortRequested() && OffDiagonalSum() == 0.0;
        result = converged;
        break;
      }
    }
    if (AbortRequested()) result = false;
    return result;
  }

 private:
  double& A(size_t r, size_t c) { return FA[r + c * FLda]; }

  // Sum of |a(p, q)| over p < q, row by row.
  double OffDiagonalSum() {
    double sm = 0.0;
    const size_t n = static_cast<size_t>(FN);
    for (size_t p = 0; p + 1 < n; ++p)
      for (size_t q = p + 1; q < n; ++q) sm += std::fabs(A(p, q));
    return sm;
  }

  void Sweep(int pass, double sm) {
    const size_t n = static_cast<size_t>(FN);
    const double thresh = pass < 4 ? 0.2 * sm / (static_cast<double>(FN) * static_cast<double>(FN)) : 0.0;
    double* R = FRow.data();
    for (size_t p = 0; p + 1 < n && !AbortRequested(); ++p) {
      for (size_t j = p + 1; j < n; ++j) R[j] = A(p, j);
      bool aborted = false;
      for (size_t q0 = p + 1; q0 < n && !aborted;) {
        const size_t q1 = std::min(n, (q0 / kJacobiPanelRows + 1) * kJacobiPanelRows);
        const size_t m = n - q1;
        double* P = FPanel.data();
        for (size_t j = q1; j < n; ++j)
          for (size_t q = q0; q < q1; ++q) P[(q - q0) * m + (j - q1)] = A(q, j);
        for (size_t q = q0; q < q1; ++q) {
          if (AbortRequested()) {
            aborted = true;
            break;
          }
          math2_internal::StepProgress();
          Pair(pass, thresh, p, q, q1, P + (q - q0) * m);
        }
        for (size_t j = q1; j < n; ++j)
          for (size_t q = q0; q < q1; ++q) A(q, j) = P[(q - q0) * m + (j - q1)];
        q0 = q1;
      }
      for (size_t j = p + 1; j < n; ++j) A(p, j) = R[j];
    }
    ApplyLog();
    for (size_t p = 0; p < n; ++p) {
      FB[p] += FZ[p];
      FD[p] = FB[p];
      FZ[p] = 0.0;
    }
  }

  // One element pair: Row holds row p right of p, PanelRow row q right of q1.
  void Pair(int pass, double thresh, size_t p, size_t q, size_t q1, double* PanelRow) {
    const size_t n = static_cast<size_t>(FN);
    double* R = FRow.data();
    const double apq = R[q];
    const double g = 200.0 * std::fabs(apq);
    if (pass > 4 && std::fabs(FD[p]) + g == std::fabs(FD[p]) && std::fabs(FD[q]) + g == std::fabs(FD[q])) {
      R[q] = 0.0;
      return;
    }
    if (!(std::fabs(apq) > thresh)) return;
    double h = FD[q] - FD[p];
    double t;
    if (std::fabs(h) + g == std::fabs(h)) {
      t = apq / h;
    } else {
      const double theta = 0.5 * h / apq;
      t = 1.0 / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
      if (theta < 0.0) t = -t;
    }
    const double c = 1.0 / std::sqrt(t * t + 1.0);
    const double s = t * c;
    const double tau = s / (1.0 + c);
    h = t * apq;
    FZ[p] -= h;
    FZ[q] += h;
    FD[p] -= h;
    FD[q] += h;
    R[q] = 0.0;
    double* colp = FA + p * FLda;
    double* colq = FA + q * FLda;
    FRotate(colp, colq, p, s, tau);                       // (a(j, p), a(j, q)), j < p
    FRotate(R + p + 1, colq + p + 1, q - p - 1, s, tau);  // (a(p, j), a(j, q)), p < j < q
    for (size_t j = q + 1; j < q1; ++j) math2_internal::RotatePair(R[j], A(q, j), s, tau);
    FRotate(R + q1, PanelRow, n - q1, s, tau);  // (a(p, j), a(q, j)), j >= q1
    FLog.push_back({p, q, s, tau});
    if (FLog.size() >= FLogLimit) ApplyLog();
  }

  // The rotations of V wait in a log and are then applied to strips of rows that stay in the
  // cache, each strip taking every logged rotation in order: each cell gets the operations of
  // the plain order, and V is read from memory once per log instead of twice per rotation.
  void ApplyLog() {
    const size_t n = static_cast<size_t>(FN);
    constexpr size_t kStrip = 32;
    for (size_t r0 = 0; r0 < n; r0 += kStrip) {
      const size_t len = std::min(kStrip, n - r0);
      for (const TLoggedRotation& rot : FLog) FRotate(FV + rot.p * n + r0, FV + rot.q * n + r0, len, rot.s, rot.tau);
    }
    FLog.clear();
  }

  double* FA;
  size_t FLda;
  int FN;
  struct TLoggedRotation {
    size_t p, q;
    double s, tau;
  };

  double* FV = nullptr;
  double* FD = nullptr;
  std::vector<double> FB, FZ, FRow, FPanel;
  math2_internal::TRotatePairs* FRotate;
  std::vector<TLoggedRotation> FLog;
  size_t FLogLimit;
};

// Column k of the row-wise eigenvector array is eigenvector k.
void ExchangeEigenVectors(double* vectors, int n, int i, int k) {
  for (int r = 0; r < n; ++r)
    std::swap(vectors[static_cast<size_t>(r) * n + i], vectors[static_cast<size_t>(r) * n + k]);
}

}  // namespace

bool CalcEigVec(TMatrix* Mat) {
  if (Mat == nullptr) return false;
  const int n = Mat->NrOfColumns();
  if (n > kMaxEigenSize) return false;
  const size_t nn = static_cast<size_t>(n);
  std::vector<double> work;
  try {
    work.resize(nn * nn);
  } catch (const std::bad_alloc&) {
    throw EQELMath2Error("CalcEigVec: not enough memory");
  }
  for (int c = 1; c <= n; ++c)
    for (int r = 1; r <= c; ++r) work[static_cast<size_t>(r - 1) + static_cast<size_t>(c - 1) * nn] = Mat->GetVal(c, r);
  std::optional<TJacobi> jacobi;
  try {
    jacobi.emplace(work.data(), nn, n);
  } catch (const std::bad_alloc&) {
    throw EQELMath2Error("CalcEigVec: not enough memory");
  }
  math2_internal::PrepareEigenStore(n);
  math2_internal::TEigenStore& st = math2_internal::EigenStore();
  const bool result = jacobi->Run(st.Vectors, st.Values);
  // The iteration keeps V column by column; the store holds it row by row.
  for (size_t r = 0; r < nn; ++r)
    for (size_t c = r + 1; c < nn; ++c) std::swap(st.Vectors[r * nn + c], st.Vectors[c * nn + r]);
  for (int c = 2; c <= n; ++c)
    for (int r = 1; r < c; ++r) Mat->SetVal(c, r, work[static_cast<size_t>(r - 1) + static_cast<size_t>(c - 1) * nn]);
  return result;
}

double GetEigenResult(int ix, int j) {
  const math2_internal::TEigenStore& st = math2_internal::EigenStore();
  if (st.Values == nullptr || st.Vectors == nullptr) return 0.0;
  if (j < 0 || j > st.Size || ix < 1 || ix > st.Size) return 0.0;
  if (j == 0) return st.Values[ix - 1];
  return st.Vectors[static_cast<size_t>(j - 1) * static_cast<size_t>(st.Size) + static_cast<size_t>(ix - 1)];
}

int GetEigenSize() { return math2_internal::EigenStore().Size; }

void RemoveEigenMatrix() { math2_internal::ReleaseEigenStore(); }

bool CalcPrincComp(const TMatrix* DataMat, int LowCol, int HighCol, int LowRow, int HighRow, int Mode,
                   bool NormEigVals) {
  const int64_t nv = static_cast<int64_t>(HighCol) - LowCol + 1;
  TMatrix cov;
  if (nv > 1)
    cov.Resize(static_cast<int>(std::min<int64_t>(nv, INT32_MAX)), static_cast<int>(std::min<int64_t>(nv, INT32_MAX)));
  if (!CalcCovar(DataMat, &cov, LowCol, HighCol, LowRow, HighRow, Mode)) return false;
  if (!CalcEigVec(&cov)) return false;
  math2_internal::TEigenStore& st = math2_internal::EigenStore();
  const int n = st.Size;
  double* values = st.Values;
  if (NormEigVals) {
    double s = 0.0;
    for (int k = 0; k < n; ++k) s += std::fabs(values[k]);
    if (s != 0.0)
      for (int k = 0; k < n; ++k) values[k] /= s;
  }
  for (int i = 0; i < n; ++i) {
    int k = i;
    double largest = 0.0;
    for (int l = i; l < n; ++l)
      if (values[l] > largest) {
        largest = values[l];
        k = l;
      }
    std::swap(values[i], values[k]);
    ExchangeEigenVectors(st.Vectors, n, i, k);
  }
  return true;
}

bool CalcPrincComp(const TMatrix* DataMat, int LowCol, int HighCol, int LowRow, int HighRow, int Mode) {
  return CalcPrincComp(DataMat, LowCol, HighCol, LowRow, HighRow, Mode, true);
}

}  // namespace qel
