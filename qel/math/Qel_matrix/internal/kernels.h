// The numeric kernels of the matrix algebra, each with versions for AVX-512, AVX2 with FMA and the
// baseline, chosen at run time. Every version gives the same result to the bit: each kernel fixes
// the order of its operations, and the comments say which.
//
// Two kinds of sums of products:
// - lane sums (the dot products): the products of positions t, t + 8, t + 16, ... go to lane t,
//   added in order; a length that is no multiple of 8 is padded with zeros; the lanes are then
//   combined as ((l0 + l4) + (l2 + l6)) + ((l1 + l5) + (l3 + l7));
// - running sums (the products of the axpy kind): one sum per result, over k in ascending order.
// "Fused" kernels round each product and its addition once (fused multiply-add; the baseline
// calls std::fma); the "plain" ones round the product, then the sum. All buffers are column by
// column: the element (i, k) of a matrix with leading dimension ld is at i + k * ld.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qel::matrix_internal {

// Lane sum of x[i] * y[i], i < n; plain or fused.
double DotPlain(const double* x, const double* y, size_t n);
double DotFused(const double* x, const double* y, size_t n);

// y[i] := y[i] + a * x[i] (plain), i < n.
void Axpy(double a, const double* x, double* y, size_t n);
// y[i] := fma(a, x[i], y[i]), i < n.
void AxpyFused(double a, const double* x, double* y, size_t n);
// x[i] := x[i] * a, i < n.
void Scale(double a, double* x, size_t n);

// Running sums s[j] := s[j] + A(j, k) * x[k] for k = 0 .. K - 1 in that order, j < n (plain or
// fused); s is not cleared.
void GemvPlain(const double* A, size_t lda, size_t n, const double* x, size_t K, double* s);
void GemvFused(const double* A, size_t lda, size_t n, const double* x, size_t K, double* s);

// D[i * ldd + j] := DotFused(X + i * ldx, Y + j * ldy, m) for i < nx, j < ny. When Upper, the
// cells with j + YFirst < i + XFirst may be left out (the tiles that hold only such cells are
// skipped; the others are computed whole).
void DotTable(const double* X, size_t ldx, size_t nx, const double* Y, size_t ldy, size_t ny, size_t m, double* D,
              size_t ldd, bool Upper = false, ptrdiff_t XFirst = 0, ptrdiff_t YFirst = 0);

// Running sums of products, fused, over k ascending, for i < M, j < N, with A(i, k) at
// A[i + k * lda] and B(k, j) at B[k + j * ldb] (or B[j + k * ldb] when BTrans):
//   Subtract false: C(i, j) := the sum, starting from +0;
//   Subtract true:  C(i, j) := C(i, j) - A(i, 0) B(0, j) - A(i, 1) B(1, j) - ... each step fused.
void Gemm(bool Subtract, size_t M, size_t N, size_t K, const double* A, size_t lda, const double* B, size_t ldb,
          bool BTrans, double* C, size_t ldc);

// A plane rotation of two columns (or the negation of one), as logged by the decomposition:
// x := column A, y := column B; A := x c + y s; B := y c - x s (plain). B < 0: A := -A.
struct TRotation {
  int32_t A;
  int32_t B;
  double c;
  double s;
};
// Applies the rotations in order to every row of the matrix M (rows x columns, column by column
// with leading dimension ld); rows are taken in blocks, which leaves each cell's operations and
// their order as they are.
void ApplyRotations(double* M, size_t ld, size_t rows, const TRotation* Ops, size_t n);

}  // namespace qel::matrix_internal
