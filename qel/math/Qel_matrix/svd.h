// The singular value decomposition (Golub and Reinsch) that the spectral norm uses and that the
// least-squares code of the modelling and map units shares.
#pragma once

#include <cmath>

#include "qel/math/qelnumorix_export.h"

namespace qel {

class TMatrix;
class TVector;

// abs(a) with the sign of b (b = 0 counts as positive).
inline double SvdSign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }
// a when a > b, else b.
inline double SvdMax(double a, double b) { return a > b ? a : b; }

// U (m rows, n columns) holds the matrix on entry and its left singular vectors on return; V
// (n x n) receives the right singular vectors in its columns and W (n elements) the singular
// values, so that U diag(W) V' is the input. The values are non-negative and unsorted.
// Four phases (reduction to bidiagonal form, the right and the left transformations,
// diagonalisation) take one progress step per index each: ProcStat + 1, MathFeedBackProc, and
// AbortMathProc ends the routine with false, the matrices holding partial results. False too
// when a singular value needs more than 30 sweeps (the others are still computed) or an
// argument is nil. Every store is a cell store of U, V or W, with one OnChange each when they
// have handlers; a V or W of another size is read and written through the cell accessors as
// well (cells outside read 0 and stores there are dropped). Fewer rows than columns are allowed.
QELNUMORIX_EXPORT bool SvdDecompose(TMatrix* U, TMatrix* V, TVector* W);

}  // namespace qel
