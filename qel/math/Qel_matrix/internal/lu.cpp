#include "qel/math/Qel_matrix/internal/lu.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "qel/math/Qel_matrix/internal/kernels.h"

namespace qel::matrix_internal {

namespace {

// Panels at most this wide are factored column by column.
constexpr size_t kBase = 16;

// The exchanges Piv[From..To) applied to the columns 0..Cols-1 of P (each column in turn).
void Exchange(double* P, size_t ld, size_t Cols, const size_t* Piv, size_t From, size_t To) {
  for (size_t c = 0; c < Cols; ++c) {
    double* col = P + c * ld;
    for (size_t j = From; j < To; ++j)
      if (Piv[j] != j) std::swap(col[j], col[Piv[j]]);
  }
}

// B := L^-1 B for the unit lower n x n triangle L and the n x w matrix B.
void SolveUnitLower(const double* L, size_t ldl, size_t n, double* B, size_t ldb, size_t w) {
  if (n <= kBase) {
    for (size_t c = 0; c < w; ++c) {
      double* b = B + c * ldb;
      for (size_t k = 0; k + 1 < n; ++k) AxpyFused(-b[k], L + (k + 1) + k * ldl, b + k + 1, n - k - 1);
    }
    return;
  }
  const size_t h = n / 2;
  SolveUnitLower(L, ldl, h, B, ldb, w);
  Gemm(true, n - h, w, h, L + h, ldl, false, B, ldb, false, B + h, ldb);
  SolveUnitLower(L + h + h * ldl, ldl, n - h, B + h, ldb, w);
}

// Factors the m x w panel P (m >= 1); Piv[j] for j < min(m, w), relative to the panel.
bool Factor(double* P, size_t ld, size_t m, size_t w, size_t* Piv) {
  const size_t steps = std::min(m, w);
  bool ok = true;
  if (w <= kBase || steps < 2) {
    for (size_t j = 0; j < steps; ++j) {
      double* col = P + j * ld;
      size_t p = j;
      double big = std::fabs(col[j]);
      for (size_t i = j + 1; i < m; ++i)
        if (std::fabs(col[i]) > big) {
          big = std::fabs(col[i]);
          p = i;
        }
      Piv[j] = p;
      if (col[p] == 0.0) {
        ok = false;  // the column below is zero: nothing to eliminate
        continue;
      }
      if (p != j)
        for (size_t c = 0; c < w; ++c) std::swap(P[j + c * ld], P[p + c * ld]);
      const double pivot = col[j];
      for (size_t i = j + 1; i < m; ++i) col[i] = col[i] / pivot;
      for (size_t c = j + 1; c < w; ++c) AxpyFused(-P[j + c * ld], col + j + 1, P + (j + 1) + c * ld, m - j - 1);
    }
    return ok;
  }
  const size_t n1 = steps / 2, n2 = w - n1;
  ok = Factor(P, ld, m, n1, Piv);
  double* right = P + n1 * ld;
  Exchange(right, ld, n2, Piv, 0, n1);
  SolveUnitLower(P, ld, n1, right, ld, n2);
  Gemm(true, m - n1, n2, n1, P + n1, ld, false, right, ld, false, right + n1, ld);
  if (m > n1) {
    ok = Factor(right + n1, ld, m - n1, n2, Piv + n1) && ok;
    for (size_t j = n1; j < steps; ++j) Piv[j] += n1;
    Exchange(P, ld, n1, Piv, n1, steps);
  }
  return ok;
}

}  // namespace

bool LUFactor(double* A, size_t n, size_t* Piv) { return n == 0 || Factor(A, n, n, n, Piv); }

int LUDecompose(const double* A, size_t n, std::vector<double>& L, std::vector<double>& U) {
  if (n == 0) return -1;
  std::vector<double> w(A, A + n * n);
  std::vector<size_t> piv(n);
  if (!LUFactor(w.data(), n, piv.data())) return -3;
  std::vector<double> l(n * n, 0.0), u(n * n, 0.0);
  size_t exchanges = 0;
  for (size_t c = 0; c < n; ++c) {
    for (size_t r = 0; r <= c; ++r) u[r + c * n] = w[r + c * n];
    l[c + c * n] = 1.0;
    for (size_t r = c + 1; r < n; ++r) l[r + c * n] = w[r + c * n];
    exchanges += piv[c] != c;
  }
  // L := P^T L1, the exchanges undone in reverse order.
  for (size_t j = n; j-- > 0;)
    if (piv[j] != j)
      for (size_t c = 0; c < n; ++c) std::swap(l[j + c * n], l[piv[j] + c * n]);
  if (exchanges % 2 != 0) {
    for (size_t c = 0; c < n; ++c) u[(n - 1) + c * n] = -u[(n - 1) + c * n];
    for (size_t r = 0; r < n; ++r) l[r + (n - 1) * n] = -l[r + (n - 1) * n];
  }
  L.swap(l);
  U.swap(u);
  return 0;
}

double LUDeterminant(const double* A, size_t n) {
  if (n == 0) return 0.0;
  std::vector<double> w(A, A + n * n);
  std::vector<size_t> piv(n);
  if (!LUFactor(w.data(), n, piv.data())) return 0.0;
  size_t exchanges = 0;
  for (size_t i = 0; i < n; ++i) exchanges += piv[i] != i;
  // The last diagonal cell carries the sign of the exchanges, as in LUDecompose.
  double det = 1.0;
  for (size_t i = 0; i < n; ++i) {
    const double u = w[i + i * n];
    det = det * (i + 1 == n && exchanges % 2 != 0 ? -u : u);
  }
  return det;
}

}  // namespace qel::matrix_internal
