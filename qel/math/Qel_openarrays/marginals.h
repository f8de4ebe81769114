// One aggregate (minimum, maximum, sum, mean or standard deviation) per row or per column of
// a two-dimensional array: its edge vector.
#pragma once

#include "qel/math/Qel_openarrays/unit.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// orVert: Dest gets one value per row, aggregated over the columns EdgeIx lists; orHoriz: one
// value per column, over the rows EdgeIx lists. An empty EdgeIx lists them all; an index
// listed twice counts twice. eopMin and eopMax start from +-uc_MaxDouble, eopStdDev is the
// sample deviation for 3 or more cells and 0 below, eopMean of no cell is 0. Results: 0 done;
// -1 empty array (Dest untouched); -2 an index outside its dimension was skipped (Dest is
// still written from the others).
//
// Accuracy (tests measure it against exact values): each deviation comes from sums shifted by
// its cell in the first listed line (TShiftedSums of Qel_math1/moments.h), so a large common
// offset costs no digits. Over m cells the sum of squared deviations is within
// 2 (m + 2) u (1 + 2 z²) of its exact value, relatively: u = 2^-53, z that cell's distance from
// the mean in standard deviations (divisor m), at most √(m - 1).
QELNUMORIX_EXPORT int EdgeVector(const TDouble2DArray& Data, TOrientation Orient, TEdgeOp EdgeOp,
                                 const TIntArray& EdgeIx, TDoubleArray& Dest);
QELNUMORIX_EXPORT int EdgeVector(const TInt2DArray& Data, TOrientation Orient, TEdgeOp EdgeOp, const TIntArray& EdgeIx,
                                 TDoubleArray& Dest);
QELNUMORIX_EXPORT int EdgeVector(const TDouble2DArray& Data, TOrientation Orient, TEdgeOp EdgeOp, TDoubleArray& Dest);
QELNUMORIX_EXPORT int EdgeVector(const TInt2DArray& Data, TOrientation Orient, TEdgeOp EdgeOp, TDoubleArray& Dest);

}  // namespace qel
