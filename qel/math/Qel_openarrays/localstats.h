// Mean and median of a window around one element of a one-dimensional array.
#pragma once

#include "qel/math/Qel_openarrays/unit.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// The window holds Data[CenterIx] (the index clamped into the array) and, for i = 1 ..
// Radius, the elements at CenterIx - i and CenterIx + i that lie between LowElem and HighElem
// (Radius and both bounds clamped into the array). 0.0 for an empty array. LocalMedian sorts
// the window with SortArray, which steps ProcStat once per pass.
QELNUMORIX_EXPORT double LocalMean(const TDoubleArray& Data, int CenterIx, int Radius, int LowElem, int HighElem);
QELNUMORIX_EXPORT double LocalMean(const TIntArray& Data, int CenterIx, int Radius, int LowElem, int HighElem);
QELNUMORIX_EXPORT double LocalMedian(const TDoubleArray& Data, int CenterIx, int Radius, int LowElem, int HighElem);
QELNUMORIX_EXPORT double LocalMedian(const TIntArray& Data, int CenterIx, int Radius, int LowElem, int HighElem);

}  // namespace qel
