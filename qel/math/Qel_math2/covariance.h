// Cross products, covariances, correlations and distances of the columns of a matrix block.
#pragma once

#include "qel/math/qelnumorix_export.h"

namespace qel {

class TMatrix;

// Columns LowCol..HighCol of DataMat are the nv variables, rows LowRow..HighRow the n
// observations (a pair of zeros: all columns, all rows). Cell (j, i) and (i, j) of CovMat's
// top-left nv x nv block receive, divided by n - 1:
//   Mode 0  the raw cross product sum x_i x_j
//   Mode 1  the covariance sum (x_i - m_i)(x_j - m_j)
//   Mode 2  the correlation: the covariance sum / sqrt(v_i v_j) (1e-38 for a zero root), the
//           diagonal then exactly 1.0
//   Mode 3  the value of mode 2 squared (the diagonal not forced)
//   Mode 4  the squared Euclidean distance sum (x_i - x_j)^2
//   other   0.0
// with m and v the means and sample variances of the variables. Clears AbortMathProc; one
// progress step per row for the means (modes above 0), then n per element pair; the abort flag
// is polled before each row of the result. False when CovMat is nil or smaller than nv x nv,
// when DataMat is nil or the block has fewer than two rows (nothing written), or when aborted
// (the pairs done so far are written).
// Memory: the block packed, its rows by nv rounded up to 8 doubles, in a work buffer that the
// platform's work-buffer cache keeps for the next call up to 128 MiB (workbuffers.h: at most 32
// buffers, 128 MiB in all, for the whole process), which a host sees as resident memory: 76.9 MiB
// after 500 variables of 20,000 rows.
QELNUMORIX_EXPORT bool CalcCovar(const TMatrix* DataMat, TMatrix* CovMat, int LowCol, int HighCol, int LowRow,
                                 int HighRow, int Mode);

}  // namespace qel
