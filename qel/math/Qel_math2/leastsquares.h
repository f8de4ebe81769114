// Least squares through the singular value decomposition, and the pseudo-inverse.
#pragma once

#include "qel/math/qelnumorix_export.h"

namespace qel {

class TMatrix;
class TVector;

// Solves A x = b from the factors A = U diag(W) V' that SvdDecompose leaves (U: n columns,
// m rows; V: n x n; W: n values; b: m values): x[1..n], and w[1..n] (when w is given) the
// standard errors of the solution, sqrt of the diagonal of (A'A)^-1. A zero singular value
// drops its direction. x and w are not resized. True; false only for a nil argument.
QELNUMORIX_EXPORT bool SvdBackSubstitute(const TMatrix* U, const TMatrix* V, const TVector* W, const TVector* b,
                                         TVector* x, TVector* w = nullptr);

// Least-squares solution c (n values) of A c = b for A of n columns and m rows, b of m values;
// A is overwritten by U. Singular values below 1e-14 of the largest are dropped, which sets
// NearSingular. w (optional) receives the standard errors. False when the decomposition was
// aborted through AbortMathProc (which is not cleared first; c and w untouched) or for a nil
// argument.
QELNUMORIX_EXPORT bool SvdSolve(TMatrix* A, const TVector* b, TVector* c, TVector* w, bool& NearSingular);

// PInv (resized to m columns and n rows) := the Moore-Penrose pseudo-inverse of Mat (n columns,
// m rows); singular values not above Tolerance count as zero (Tolerance 0: max(m, n) times the
// largest singular value times 1.2e-16). Mat is not changed. The result of the decomposition
// (false when aborted; PInv then holds no useful values) or false for a nil argument.
// Memory: the decomposition works on copies made for the call; the product that forms PInv
// keeps its work buffers (one of PInv's m n doubles, and the packed factor) in the work-buffer
// cache (workbuffers.h), which a host sees as resident memory: 2.0 MiB after 300 columns of 400
// rows, 5.5 MiB after 600 of 800, 18.1 MiB after 1200 of 1600.
QELNUMORIX_EXPORT bool PseudoInverse(const TMatrix* Mat, TMatrix* PInv, double Tolerance);

}  // namespace qel
