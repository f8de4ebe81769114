// Dense linear algebra on contiguous column-major storage, for the matrix inverse and the hat
// matrix of the array unit. Element (i, j) of a matrix with leading dimension ld is p[i + j * ld].
//
// Every routine updates each element by a fixed sequence of separately rounded multiplications
// and subtractions (c := c - a * b, never fused), in an order that depends only on the sizes.
// The versions for wider instruction sets differ in how many elements they handle at once, not
// in that order, so all give the same bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "qel/platform/rtl/workbuffers.h"

namespace qel::openarrays_internal {

using DIdx = std::ptrdiff_t;

// The kernels of one instruction set and their packing buffers; chosen once per call of a
// public routine (the dispatch costs a few compares, not worth repeating per block).
class TDense {
 public:
  TDense();

  // C(m x n) := C - A(m x k) * B(k x n): every element runs c := c - a(i, p) * b(p, j) over
  // p = 0 .. k - 1 in turn (p = k - 1 down to 0 with Reverse). With NegateA the products are
  // subtracted with the opposite sign, so C gains A * B: starting from a zero C this is the
  // plain product, summed in the same order.
  void GemmSub(DIdx m, DIdx n, DIdx k, const double* A, DIdx lda, const double* B, DIdx ldb, double* C, DIdx ldc,
               bool Reverse = false, bool NegateA = false);

  // Lower unit triangular L (n x n): B(n x m) := L^-1 B by forward substitution, element (i, c)
  // as b(i, c) := b(i, c) - l(i, k) * x(k, c) for k = 0 .. i - 1 in turn.
  void SolveLowerUnit(DIdx n, DIdx m, const double* L, DIdx ldl, double* B, DIdx ldb);
  // Upper triangular U (n x n): B(n x m) := U^-1 B by back substitution, element (i, c) as
  // b(i, c) := b(i, c) - u(i, k) * x(k, c) for k = n - 1 down to i + 1, then divided by u(i, i).
  void SolveUpper(DIdx n, DIdx m, const double* U, DIdx ldu, double* B, DIdx ldb);
  // W (n x n) := L^-1 for the lower unit triangular L, column q as the forward substitution of
  // the unit vector e_q: w(i, q) := 0 - l(i, k) * w(k, q) for k = q .. i - 1 in turn. W may not
  // share storage with L. Elements above the diagonal become 0.
  void InvertLowerUnit(DIdx n, const double* L, DIdx ldl, double* W, DIdx ldw);

  // y[i] := y[i] / d for i < n.
  void DivideRun(DIdx n, double d, double* y) const { FDivide(n, d, y); }

  // Crout's decomposition with partial pivoting by implicitly scaled rows, in place on the
  // n x n matrix A: the pivot of column j is the last row i >= j with the largest
  // Scale[i] * |a(i, j)|; its row is exchanged with row j across all columns, Scale[pivot] :=
  // Scale[j], Piv[j] := pivot; a pivot below 1e-100 in magnitude is replaced by 1e-100 and
  // makes Singular true; the elements below the pivot are divided by it. Elements get their
  // updates in ascending order of k, as in the column-by-column algorithm. Column j starts with
  // StartColumn(j), which stops the decomposition by returning false (the result is then false).
  bool LuDecompose(DIdx n, double* A, DIdx lda, double* Scale, DIdx* Piv, bool& Singular,
                   const std::function<bool(DIdx)>& StartColumn);

 private:
  using TKernel = void(DIdx kc, const double* Ap, const double* Bp, double* C, DIdx ldc, DIdx Rows, DIdx Cols);
  using TDivide = void(DIdx n, double d, double* y);

  void LuRecursive(DIdx m, DIdx c0, DIdx c1, double* A, DIdx lda, double* Scale, DIdx* Piv, bool& Singular,
                   const std::function<bool(DIdx)>& StartColumn, bool& Stopped);

  TKernel* FKernel;
  TDivide* FDivide;
  DIdx FMR, FNR;
  TWorkBuffer FPackA, FPackB;  // kept between calls, as the caller's work storage
};

}  // namespace qel::openarrays_internal
