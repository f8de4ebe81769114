// Correlation of two columns and distance or similarity of two rows of a two-dimensional
// array (rows are objects, columns their attributes).
#pragma once

#include "qel/math/Qel_openarrays/unit.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// Pearson's r of the columns Col1 and Col2 over all rows, from one-pass sums. 0.0 for fewer
// than 3 rows, a column of zero variance or zero sum of squares, or a column outside the array.
QELNUMORIX_EXPORT double PearsonCorrCoeffColsOfArray(const TDouble2DArray& Data, int Col1, int Col2);

// Dist := distance (dmManhattan, dmEuclid, dmEuclidSqr) or similarity (dmJaccard, dmDice) of
// the rows Obj1 and Obj2 over the columns LowCol .. HighCol. Two objects that are zero on every
// attribute are equal: both similarities give 1. Dist is set to 0 first. Every check is made
// and the code of the last failing one returned: -1 dmUserDef, -2 an object outside the rows,
// -3 a column outside the array, -4 LowCol > HighCol; else 0.
QELNUMORIX_EXPORT int DistanceOfObjects(const TDouble2DArray& Data, TDistMode Mode, int Obj1, int Obj2, int LowCol,
                                        int HighCol, double& Dist);

}  // namespace qel
