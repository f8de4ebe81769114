// Distances and scatter of labelled multivariate data, and ranks with ties.
#pragma once

#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

class TMatrix;
class TVector;

// sqrt((V1 - V2)' M (V1 - V2)) with M = InvCovMat (cell (j, i) multiplies d_j d_i). Raises
// EQELVectorError "MahalanobisDistance: ..." when the vectors differ in length, the matrix is
// not square, its size differs from the vectors' length or the form is negative (in that
// order). 0.0 for a nil argument.
QELNUMORIX_EXPORT double MahalanobisDistance(const TVector* V1, const TVector* V2, const TMatrix* InvCovMat);

// Data is [variable][object], ClassNr[o] the class (1-based) of object o + 1. NumClasses, the
// member counts ClassCnt, the class Means and sample Variances ([variable][class]; a class of
// one member has variance 0), and the between- and within-class scatter matrices
// ([variable][variable]). 0 done; -1 ClassNr's length differs from the number of objects
// (nothing written); -2 a class number outside 1..objects (NumClasses 0, ClassCnt one slot per
// object with the counts of the valid numbers); -3 the class numbers leave a gap (NumClasses
// the classes before it, ClassCnt the counts of every slot). Means, Variances and the scatter
// matrices are written only for 0.
QELNUMORIX_EXPORT int ClassScatterMatrices(const TDouble2DArray& Data, const TIntArray& ClassNr, int& NumClasses,
                                           TIntArray& ClassCnt, TDouble2DArray& Means, TDouble2DArray& Variances,
                                           TDouble2DArray& BetweenScatter, TDouble2DArray& WithinScatter);

// Ranks (resized to Data's length) := the ascending rank of each element of Data, tied values
// sharing the mean of their positions; the result is the tie term, the sum of t^3 - t over the
// groups of t equal values. 0.0 for a nil argument.
QELNUMORIX_EXPORT double CalcRanks(const TVector* Data, TVector* Ranks);

}  // namespace qel
