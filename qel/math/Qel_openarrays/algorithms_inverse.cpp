// The matrix inverse and the hat matrix.
//
// The [column][row] arrays are copied into one contiguous column-major block first, so the
// decomposition and the solutions run on blocked, vectorised kernels (internal/dense.h) instead
// of striding across separately allocated columns. The caller's matrix is written only once
// the outcome is known.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "qel/math/Qel_openarrays/algorithms.h"
#include "qel/math/Qel_openarrays/internal/dense.h"
#include "qel/math/Qel_openarrays/internal/kernels.h"
#include "qel/math/Qel_openarrays/internal/progress.h"
#include "qel/platform/rtl/workbuffers.h"

namespace qel {

namespace {

using namespace openarrays_internal;

// Columns of the inverse solved per block; the progress steps of a block's unit vectors are
// taken (and the abort flag polled) before the block is solved.
constexpr DIdx kInverseBlock = 128;

bool AllFinite(const double* p, size_t n) {
  // x * 0 is a zero for finite x and NaN otherwise; independent sums keep the loop fast.
  double s[8] = {};
  size_t i = 0;
  for (; i + 8 <= n; i += 8)
    for (size_t k = 0; k < 8; ++k) s[k] += p[i + k] * 0.0;
  for (; i < n; ++i) s[0] += p[i] * 0.0;
  double t = 0.0;
  for (const double v : s) t += v;
  return t == 0.0;
}

int Invert(TDouble2DArray& A) {
  const size_t n = A.size();
  if (n == 0 || A[0].size() != n) return -1;
  for (const TDoubleArray& col : A)
    if (col.size() != n) return -1;  // not square (ragged)
  const DIdx nn = static_cast<DIdx>(n);

  // Work storage for the decomposition and the inverse in one block (every element is written
  // before it is read), kept between calls: fresh pages from the system cost a fault each.
  const TWorkBuffer work(2 * n * n);
  double* const lu = work.get();
  double* const W = lu + n * n;
  std::vector<double> scale(n);
  std::vector<DIdx> piv(n);
  // The copy, and with it the largest magnitude of each row for the implicit scaling (NaN
  // never counts as larger).
  std::vector<double>& big = scale;
  for (size_t c = 0; c < n; ++c) {
    const double* src = A[c].data();
    double* dst = lu + c * n;
    for (size_t r = 0; r < n; ++r) {
      const double v = src[r], t = std::fabs(v);
      dst[r] = v;
      big[r] = t > big[r] ? t : big[r];
    }
  }
  int result = 0;
  for (size_t r = 0; r < n; ++r) {
    if (AbortMathProc.load()) return -4;
    if (big[r] == 0.0) {
      result = -3;
    } else {
      scale[r] = 1.0 / big[r];
      if (!std::isfinite(scale[r])) return -2;  // the reciprocal of a tiny row overflows
    }
  }
  if (result == -3) return -3;

  TDense dense;
  bool singular = false;
  const bool done =
      dense.LuDecompose(nn, lu, nn, scale.data(), piv.data(), singular, [](DIdx) { return !StepAndPollAbort(); });
  if (!done) return -4;
  if (!AllFinite(lu, n * n)) return -2;
  if (singular) {
    for (size_t c = 0; c < n; ++c) std::memcpy(A[c].data(), lu + c * n, n * sizeof(double));
    return -3;
  }

  // Column q of L^-1 is the forward substitution of the unit vector that the row exchanges
  // carry to position q; U^-1 of it is that vector's column of the inverse.
  const double* L = lu;
  for (DIdx q0 = 0; q0 < nn; q0 += kInverseBlock) {
    const DIdx q1 = std::min(nn, q0 + kInverseBlock), w = q1 - q0;
    for (DIdx q = q0; q < q1; ++q)
      if (StepAndPollAbort()) return -4;
    double* Wq = W + q0 * nn;
    for (DIdx c = 0; c < w; ++c) std::fill_n(Wq + c * nn, q0, 0.0);
    dense.InvertLowerUnit(w, L + q0 + q0 * nn, nn, Wq + q0, nn);
    for (DIdx c = 0; c < w; ++c) std::fill_n(Wq + c * nn + q1, nn - q1, 0.0);
    dense.GemmSub(nn - q1, w, w, L + q1 + q0 * nn, nn, Wq + q0, nn, Wq + q1, nn);
    dense.SolveLowerUnit(nn - q1, w, L + q1 + q1 * nn, nn, Wq + q1, nn);
    dense.SolveUpper(nn, w, L, nn, Wq, nn);
    if (!AllFinite(Wq, n * static_cast<size_t>(w))) return -2;  // checked while in the cache
  }

  // Unit vector j ends at position perm[j] after the exchanges.
  std::vector<DIdx> at(n);
  for (DIdx i = 0; i < nn; ++i) at[static_cast<size_t>(i)] = i;
  for (DIdx i = 0; i < nn; ++i) std::swap(at[static_cast<size_t>(i)], at[static_cast<size_t>(piv[i])]);
  for (size_t q = 0; q < n; ++q) std::memcpy(A[static_cast<size_t>(at[q])].data(), W + q * n, n * sizeof(double));
  return 0;
}

}  // namespace

int InvertArray(TDouble2DArray& A) {
  try {
    return Invert(A);
  } catch (...) {
    return -2;
  }
}

int CalcHatMatrix(const TDouble2DArray& X, TDouble2DArray& H) {
  const auto s = Dims(X);
  if (AnyZero(s)) return -1;
  const size_t nc = static_cast<size_t>(s[0]), nr = static_cast<size_t>(s[1]);
  try {
    // One block of work storage (see Invert): X by columns, its transpose, X^T X, X (X^T X)^-1
    // and H. Cells a short (ragged) column lacks read as 0.
    const size_t sizes[] = {nr * nc, nc * nr, nc * nc, nr * nc, nr * nr};
    const TWorkBuffer work(sizes[0] + sizes[1] + sizes[2] + sizes[3] + sizes[4]);
    double* const x = work.get();
    double* const xt = x + sizes[0];
    double* const m = xt + sizes[1];
    double* const p = m + sizes[2];
    double* const h = p + sizes[3];
    for (size_t c = 0; c < nc; ++c) {
      const size_t have = std::min(nr, X[c].size());
      std::copy_n(X[c].data(), have, x + c * nr);
      std::fill(x + c * nr + have, x + (c + 1) * nr, 0.0);
    }
    for (size_t c = 0; c < nc; ++c)
      for (size_t r = 0; r < nr; ++r) xt[c + r * nc] = x[r + c * nr];

    TDense dense;
    const DIdx dc = static_cast<DIdx>(nc), dr = static_cast<DIdx>(nr);
    // Products as sums from 0 over the inner index in ascending order.
    std::fill_n(m, sizes[2], 0.0);
    dense.GemmSub(dc, dc, dr, xt, dc, x, dr, m, dc, false, true);
    TDouble2DArray M(nc, TDoubleArray(nc));
    for (size_t c = 0; c < nc; ++c) std::memcpy(M[c].data(), m + c * nc, nc * sizeof(double));
    if (const int r = InvertArray(M); r != 0) return r;
    for (size_t c = 0; c < nc; ++c) std::memcpy(m + c * nc, M[c].data(), nc * sizeof(double));

    std::fill_n(p, sizes[3] + sizes[4], 0.0);
    dense.GemmSub(dr, dc, dc, x, dr, m, dc, p, dr, false, true);
    dense.GemmSub(dr, dr, dc, p, dr, xt, dc, h, dr, false, true);
    H.resize(nr);
    for (size_t c = 0; c < nr; ++c) H[c].assign(h + c * nr, h + (c + 1) * nr);
    return 0;
  } catch (const std::bad_alloc&) {
    return -2;
  }
}

}  // namespace qel
