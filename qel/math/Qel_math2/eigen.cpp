#include "qel/math/Qel_math2/eigen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>

#include "qel/math/Qel_math2/covariance.h"
#include "qel/math/Qel_math2/internal/eigenstore.h"
#include "qel/math/Qel_math2/internal/jacobi.h"
#include "qel/math/Qel_math2/internal/progress.h"
#include "qel/math/Qel_math2/unit.h"
#include "qel/math/Qel_matrix.h"
#include "qel/platform/rtl/workbuffers.h"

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
// The logged rotations of the blocks of rows waiting to be applied above the blocks and to the
// eigenvectors take about this many bytes (at least one block).
constexpr size_t kJacobiLogBytes = size_t{3} << 17;
constexpr size_t kJacobiLogBlocksMax = 16;

using math2_internal::kJacobiBlock;

// The cyclic Jacobi iteration on the upper triangle of A (column by column, a(r, c) at
// A[r + c * Lda], 0-based), the eigenvectors V and the eigenvalues d (see internal/jacobi.h for
// the blocked sweep). Each cell takes the rotations of the plain order, in that order. V is
// worked on in strips of 4 rows (cell (r, c) at V[(r / 4) * 4 * Ldv + 4 * c + r % 4], the last
// strip padded with rows of zeros) and copied row by row into the store at the end. Lda and
// Ldv are chosen so that the columns of a tile, and the strips worked on side by side, do not
// fall on the same offsets within 4 KiB pages (at n = 512, 1024, ... they otherwise would).
class TJacobi {
 public:
  explicit TJacobi(int n)
      : FN(static_cast<size_t>(n)),
        FLda(FN < 64 ? FN : FN + (96 - FN % 64) % 64),
        FLdv(FN + (24 - FN % 16) % 16),
        FStrips((FN + 3) / 4),
        FLogBlocks(std::clamp<size_t>(kJacobiLogBytes / (std::max<size_t>(FN, 1) * (16 * kJacobiBlock + 1)), 1,
                                      kJacobiLogBlocksMax)),
        FKernels(math2_internal::SelectJacobiKernels()) {
    // Each part starts on a cache line.
    const auto line = [](size_t k) { return (k + 7) & ~size_t{7}; };
    const size_t a = line(FLda * FN), v = line(FStrips * 4 * FLdv), rows = line(kJacobiBlock * FN);
    const size_t rot = line(FLogBlocks * 2 * kJacobiBlock * FN);
    const size_t masks = line((FLogBlocks * FN + 7) / 8), applied = line((kJacobiBlock * FN + 1) / 2);
    FWork = TWorkBuffer(7 + a + v + rows + rot + masks + applied + 2 * FN);
    double* w = FWork.get() + (8 - reinterpret_cast<uintptr_t>(FWork.get()) / sizeof(double) % 8) % 8;
    FA = w;
    FV = (w += a);
    FRows = (w += v);
    FRot = (w += rows);
    FMask = reinterpret_cast<uint8_t*>(w += rot);
    FApplied = reinterpret_cast<uint32_t*>(w += masks);
    FB = (w += applied);
    FZ = w + FN;
  }

  // The triangle, a(r, c) at A()[r + c * Lda()], to be filled before Run and read after it.
  double* A() const { return FA; }
  size_t Lda() const { return FLda; }

  // Vectors: the store's n x n array, row by row.
  bool Run(double* Vectors, double* d) {
    FD = d;
    AbortMathProc = false;
    bool result = true;
    const size_t n = FN;
    std::fill(FV, FV + FStrips * 4 * FLdv, 0.0);
    for (size_t p = 0; p < n; ++p) {
      FV[VCell(p, p)] = 1.0;
      FB[p] = FD[p] = FA[p + p * FLda];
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
    for (size_t r = 0; r < n; ++r)
      for (size_t c = 0; c < n; ++c) Vectors[r * n + c] = FV[VCell(r, c)];
    return result;
  }

 private:
  size_t VCell(size_t r, size_t c) const { return (r / 4) * 4 * FLdv + 4 * c + r % 4; }

  // Sum of |a(p, q)| over p < q, row by row (rows of a block read from columns first).
  double OffDiagonalSum() {
    double sm = 0.0;
    const size_t n = FN;
    for (size_t p0 = 0; p0 + 1 < n; p0 += kJacobiBlock) {
      const size_t kb = std::min(kJacobiBlock, n - 1 - p0);
      for (size_t y = p0 + 1; y < n; ++y)
        for (size_t r = 0; r < kb && p0 + r < y; ++r) FRows[r * n + y] = FA[p0 + r + y * FLda];
      for (size_t r = 0; r < kb; ++r)
        for (size_t q = p0 + r + 1; q < n; ++q) sm += std::fabs(FRows[r * n + q]);
    }
    return sm;
  }

  void Sweep(int pass, double sm) {
    const size_t n = FN;
    const double thresh = pass < 4 ? 0.2 * sm / (static_cast<double>(FN) * static_cast<double>(FN)) : 0.0;
    size_t logged = 0;
    for (size_t p0 = 0; p0 + 1 < n; p0 += kJacobiBlock) {
      const size_t kb = std::min(kJacobiBlock, n - 1 - p0);
      // The block's progress steps and abort tests come first, pair by pair in the plain order;
      // an abort cuts the block's pairs where the plain order would have stopped.
      size_t rowEnd[kJacobiBlock];
      bool aborted = false;
      for (size_t r = 0; r < kb; ++r) {
        rowEnd[r] = aborted ? p0 + r + 1 : n;
        for (size_t x = p0 + r + 1; x < n && !aborted; ++x) {
          if (AbortRequested()) {
            rowEnd[r] = x;
            aborted = true;
          } else {
            math2_internal::StepProgress();
          }
        }
      }
      double* rot = FRot + logged * 2 * kJacobiBlock * n;
      uint8_t* mask = FMask + logged * n;
      const math2_internal::TJacobiPass P{FA, FLda, n,      FD,    FZ,       pass, thresh,
                                          p0, kb,   rowEnd, FRows, FApplied, rot,  mask};
      FKernels.BlockPass(P);
      FLog[logged++] = {p0, kb, rot, mask};
      if (logged == FLogBlocks) {
        ApplyLog(logged);
        logged = 0;
      }
      if (aborted) break;
    }
    ApplyLog(logged);
    for (size_t p = 0; p < n; ++p) {
      FB[p] += FZ[p];
      FD[p] = FB[p];
      FZ[p] = 0.0;
    }
  }

  // The logged blocks' rotations of the cells above each block, and of V, strip by strip (two
  // side by side where there are two), each strip taking the blocks in order; the strips stay
  // in the cache meanwhile.
  void ApplyLog(size_t count) {
    if (count == 0) return;
    const size_t n = FN;
    const size_t above = FLog[count - 1].p0;
    for (size_t j = 0; j + 4 <= above;) {
      const size_t strips = j + 8 <= above ? 2 : 1;
      for (size_t b = 0; b < count; ++b)
        if (j + 4 * strips <= FLog[b].p0)
          FKernels.ApplyBlock(FA + j, 4, FLda, strips, FLog[b], n);
        else if (j + 4 <= FLog[b].p0)
          FKernels.ApplyBlock(FA + j, 4, FLda, 1, FLog[b], n);
      j += 4 * strips;
    }
    for (size_t s = 0; s < FStrips;) {
      const size_t strips = s + 2 <= FStrips ? 2 : 1;
      for (size_t b = 0; b < count; ++b) FKernels.ApplyBlock(FV + s * 4 * FLdv, 4 * FLdv, 4, strips, FLog[b], n);
      s += strips;
    }
  }

  size_t FN, FLda, FLdv, FStrips;
  size_t FLogBlocks;
  math2_internal::TJacobiKernels FKernels;
  TWorkBuffer FWork;  // kept between calls (see TWorkBuffer)
  double* FA = nullptr;
  double* FV = nullptr;
  double* FRows = nullptr;
  double* FRot = nullptr;
  uint8_t* FMask = nullptr;
  uint32_t* FApplied = nullptr;
  double* FB = nullptr;
  double* FZ = nullptr;
  double* FD = nullptr;
  math2_internal::TJacobiBlock FLog[kJacobiLogBlocksMax];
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
  std::optional<TJacobi> jacobi;
  try {
    jacobi.emplace(n);
  } catch (const std::bad_alloc&) {
    throw EQELMath2Error("CalcEigVec: not enough memory");
  }
  double* a = jacobi->A();
  const size_t lda = jacobi->Lda();
  for (int c = 1; c <= n; ++c)
    for (int r = 1; r <= c; ++r) a[static_cast<size_t>(r - 1) + static_cast<size_t>(c - 1) * lda] = Mat->GetVal(c, r);
  math2_internal::PrepareEigenStore(n);
  math2_internal::TEigenStore& st = math2_internal::EigenStore();
  const bool result = jacobi->Run(st.Vectors, st.Values);
  for (int c = 2; c <= n; ++c)
    for (int r = 1; r < c; ++r) Mat->SetVal(c, r, a[static_cast<size_t>(r - 1) + static_cast<size_t>(c - 1) * lda]);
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
