// The numeric kernels of the matrix algebra, each with versions for AVX-512, AVX2 with FMA and the
// baseline, chosen at run time. Every version gives the same result to the bit: each kernel fixes
// the order of its operations, and the comments say which.
//
// Two kinds of sums of products:
// - lane sums (the dot products of the decomposition): the products of positions t, t + 8,
//   t + 16, ... go to lane t, added in order; a length that is no multiple of 8 is padded with
//   zeros; the lanes are then combined as ((l0 + l4) + (l2 + l6)) + ((l1 + l5) + (l3 + l7));
// - running sums (the matrix products): one sum per result, over k in ascending order.
// "Fused" kernels round each product and its addition once (fused multiply-add; the baseline
// calls std::fma); the "plain" ones round the product, then the sum. All buffers are column by
// column: the element (i, k) of a matrix with leading dimension ld is at i + k * ld.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qel::matrix_internal {

// Lane sum of x[i] * y[i], i < n (plain).
double DotPlain(const double* x, const double* y, size_t n);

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

// Running sums of products, fused, over k ascending, for i < M, j < N, with A(i, k) at
// A[i + k * lda] (A[k + i * lda] when ATrans) and B(k, j) at B[k + j * ldb] (B[j + k * ldb] when
// BTrans):
//   Subtract false: C(i, j) := the sum, starting from +0;
//   Subtract true:  C(i, j) := C(i, j) - A(i, 0) B(0, j) - A(i, 1) B(1, j) - ... each step fused.
// The products of the matrix (A B, A B', A' B and A' A) are all this one sum, so a product that
// two of them can express gives the same cells with either.
void Gemm(bool Subtract, size_t M, size_t N, size_t K, const double* A, size_t lda, bool ATrans, const double* B,
          size_t ldb, bool BTrans, double* C, size_t ldc);

// The same in two steps, for a B that serves several products: the version's micro-kernel (its
// block of mr x nr cells), B packed for it once, then products with any leading part of B's
// columns (N <= NPacked). Start: the sums start here (from +0, or from C when Subtract);
// otherwise they go on from the values in C. Scratch holds GemmScratchSize doubles.
// Packed B lies in runs of kGemmKc values of k, so B may also be packed piecewise: PackB of K
// rows from row r0 into Bp + r0 * (N rounded up to nr), r0 a multiple of kGemmKc. Upper: only the
// register blocks that hold a cell (i, j) with i <= j are computed, the others left as they are.
inline constexpr size_t kGemmKc = 256;
using TGemmMicro = void(size_t kc, const double* Ap, size_t lda, const double* Bp, double* C, size_t ldc, size_t mr,
                        size_t nr, bool Zero, bool Subtract);
struct TGemmKernel {
  size_t mr, nr;
  TGemmMicro* Micro;
};
TGemmKernel SelectGemmKernel();
size_t PackedBSize(const TGemmKernel& G, size_t N, size_t K);
size_t GemmScratchSize(const TGemmKernel& G);
void PackB(const TGemmKernel& G, size_t N, size_t K, const double* B, size_t ldb, bool BTrans, double* Bp);
void GemmPacked(const TGemmKernel& G, bool Subtract, bool Start, size_t M, size_t N, size_t K, const double* A,
                size_t lda, bool ATrans, const double* Bp, size_t NPacked, double* C, size_t ldc, double* Scratch,
                bool Upper = false);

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
