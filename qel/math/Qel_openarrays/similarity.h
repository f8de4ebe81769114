// Correlation of two columns and distance or similarity of two rows of a two-dimensional
// array (rows are objects, columns their attributes).
#pragma once

#include "qel/math/Qel_openarrays/unit.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// Pearson's r of the columns Col1 and Col2 over all rows, from one pass of sums shifted by the
// first row (TShiftedPairSums of Qel_math1/moments.h), so a large common offset costs no digits:
// r is off by at most 1.5 (e1 + e2), ek = 2 (n + 2) u (1 + 2 zk²) with u = 2^-53 and zk the first
// value's distance from its column's mean in standard deviations (divisor n); tests measure it
// against exact values. 0.0 for fewer than 3 rows, a column without spread (zeros included),
// or a column outside the array.
QELNUMORIX_EXPORT double PearsonCorrCoeffColsOfArray(const TDouble2DArray& Data, int Col1, int Col2);

// Dist := distance (dmManhattan, dmEuclid, dmEuclidSqr) or similarity (dmJaccard, dmDice) of
// the rows Obj1 and Obj2 over the columns LowCol .. HighCol. Two objects that are zero on every
// attribute are equal: both similarities give 1. Dist is set to 0 first. Every check is made
// and the code of the last failing one returned: -1 dmUserDef, -2 an object outside the rows,
// -3 a column outside the array, -4 LowCol > HighCol; else 0.
QELNUMORIX_EXPORT int DistanceOfObjects(const TDouble2DArray& Data, TDistMode Mode, int Obj1, int Obj2, int LowCol,
                                        int HighCol, double& Dist);

}  // namespace qel
