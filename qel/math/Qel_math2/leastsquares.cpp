/*
 * Solves least-squares problems and forms pseudo-inverses by factoring a matrix with SvdDecompose
 * and dividing by its singular values. SvdSolve zeroes negligible singular values before it hands
 * the factors to SvdBackSubstitute, which reads an exact 0 as a dropped direction. PseudoInverse
 * applies its own cutoff and multiplies the factors itself. Elements are addressed from 1, column
 * before row.
 */
#include "qel/math/Qel_math2/leastsquares.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"

namespace qel {

bool SvdBackSubstitute(const TMatrix* U, const TMatrix* V, const TVector* W, const TVector* b, TVector* x, TVector* w) {
  if (U == nullptr || V == nullptr || W == nullptr || b == nullptr || x == nullptr) return false;
  const int m = U->NrOfRows(), n = U->NrOfColumns();
  std::vector<double> t(static_cast<size_t>(n));
  // t becomes U'b with each component divided by its singular value; x is then V t.
  for (int j = 1; j <= n; ++j) {
    const double wj = W->GetVal(j);
    double s = 0.0;
    if (wj != 0.0) {
      for (int i = 1; i <= m; ++i) s += U->GetVal(j, i) * b->GetVal(i);
      s /= wj;
    }
    t[static_cast<size_t>(j - 1)] = s;
  }
  for (int j = 1; j <= n; ++j) {
    double s = 0.0;
    for (int k = 1; k <= n; ++k) s += V->GetVal(k, j) * t[static_cast<size_t>(k - 1)];
    x->SetVal(j, s);
  }
  // t is reused here for 1 / W^2, so this step must follow the computation of x. The square of
  // w[i] is the sum over j of (V(j, i) / W[j])^2.
  if (w != nullptr) {
    for (int j = 1; j <= n; ++j) {
      const double wj = W->GetVal(j);
      t[static_cast<size_t>(j - 1)] = wj != 0.0 ? 1.0 / (wj * wj) : 0.0;
    }
    for (int i = 1; i <= n; ++i) {
      double s = 0.0;
      for (int j = 1; j <= n; ++j) {
        const double v = V->GetVal(j, i);
        s += v * v * t[static_cast<size_t>(j - 1)];
      }
      w->SetVal(i, std::sqrt(s));
    }
  }
  return true;
}

bool SvdSolve(TMatrix* A, const TVector* b, TVector* c, TVector* w, bool& NearSingular) {
  NearSingular = false;
  if (A == nullptr || b == nullptr || c == nullptr) return false;
  const int n = A->NrOfColumns();
  TMatrix V;
  TVector W;
  V.Resize(n, n);
  W.Resize(n);
  if (!SvdDecompose(A, &V, &W)) return false;
  double wmax = 0.0;
  for (int j = 1; j <= n; ++j) wmax = std::max(wmax, W.GetVal(j));
  const double threshold = wmax * 1e-14;
  for (int j = 1; j <= n; ++j)
    if (W.GetVal(j) < threshold) {
      W.SetVal(j, 0.0);
      NearSingular = true;
    }
  return SvdBackSubstitute(A, &V, &W, b, c, w);
}

bool PseudoInverse(const TMatrix* Mat, TMatrix* PInv, double Tolerance) {
  if (Mat == nullptr || PInv == nullptr) return false;
  const int m = Mat->NrOfRows(), n = Mat->NrOfColumns();
  TMatrix U, V;
  TVector W;
  // SvdDecompose overwrites its input with the left factor, hence the copy.
  U.Clone(Mat);
  V.Resize(n, n);
  W.Resize(n);
  PInv->Resize(m, n);
  const bool ok = SvdDecompose(&U, &V, &W);
  if (ok) {
    if (Tolerance == 0.0) {
      double wmax = 0.0;
      for (int j = 1; j <= n; ++j) wmax = std::max(wmax, W.GetVal(j));
      Tolerance = std::max(n, m) * wmax * 1.2e-16;
    }
    for (int j = 1; j <= n; ++j) {
      const double wj = W.GetVal(j);
      const bool keep = std::fabs(wj) > Tolerance;
      // Scaling column j of V by 1 / W[j] leaves only the product with U' to form V diag(1/W) U'.
      // A dropped direction becomes a zero column instead of a division by a tiny value.
      for (int r = 1; r <= n; ++r) V.SetVal(j, r, keep ? V.GetVal(j, r) / wj : 0.0);
    }
    U.Transpose();
  }
  V.Multiply(&U, PInv);
  return ok;
}

}  // namespace qel
