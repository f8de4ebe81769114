// The kernels of the cyclic Jacobi iteration (see eigen.cpp), each with an AVX2 version and the
// baseline, chosen at run time. Every version gives the same bits: each rotation of a pair of
// cells is e := e - s (f + e tau), f := f + s (e - f tau) with the old values on the right and
// each bracket and update one fused step, the angles take the same scalar operations, and each
// cell takes its rotations in the order of the plain iteration.
//
// The sweep takes the rows p of the pairs (p, q) in blocks of kJacobiBlock. A block's pass goes
// once over the columns x right of its first row; column x takes, row after row of the block,
// the rotations that the plain order gives it: the parts of the earlier pairs (i, q), q < x, of
// row i that fall into column x, then pair (i, x) itself. So the triangle right of the block is
// read once per block instead of twice per row. The parts of the block's rotations that fall
// above the block (rows above its first row, which decide no later angle of the sweep) and the
// rotations of the eigenvectors are logged per block and applied later, strip by strip.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qel::math2_internal {

inline constexpr size_t kJacobiBlock = 8;

// The rotations of one block of rows p0 .. p0 + kb - 1 (kb <= kJacobiBlock), by column: pair
// (p0 + r, x) has s = Rot[2 * ((x - p0 - 1) * kJacobiBlock + r)] and tau the value after it,
// and was applied where bit r of Mask[x - p0 - 1] is set (x in p0 + 1 .. n - 1).
struct TJacobiBlock {
  size_t p0, kb;
  const double* Rot;
  const uint8_t* Mask;
};

// What a block's pass works on.
struct TJacobiPass {
  double* A;  // the upper triangle, a(r, c) at A[r + c * Lda] (r < c)
  size_t Lda;
  size_t n;
  double* d;  // the eigenvalues so far
  double* z;  // their changes in this sweep
  int Pass;
  double Thresh;
  size_t p0, kb;
  const size_t* RowEnd;  // row p0 + r takes the pairs (p0 + r, x) for x < RowEnd[r] (an abort)
  double* Rows;          // kJacobiBlock x n: the block's rows while the pass runs
  uint32_t* Applied;     // kJacobiBlock x n: per row, the columns of its applied rotations
  double* Rot;           // out: the block's rotations (TJacobiBlock)
  uint8_t* Mask;
};
using TJacobiBlockPass = void(const TJacobiPass& P);

// Applies a logged block to Strips (1 or 2) strips of 4 rows of a matrix: column y of strip t
// holds the strip's cells at S[t * StripStride + y * ColStride + 0 .. 3]. Pair (p0 + r, x)
// rotates the cells of column p0 + r with those of column x, for the columns p0 .. n - 1, each
// cell taking its rotations in the order of the plain iteration.
using TJacobiApplyBlock = void(double* S, size_t StripStride, size_t ColStride, size_t Strips, const TJacobiBlock& B,
                               size_t n);

struct TJacobiKernels {
  TJacobiBlockPass* BlockPass;
  TJacobiApplyBlock* ApplyBlock;
};
TJacobiKernels SelectJacobiKernels();

}  // namespace qel::math2_internal
