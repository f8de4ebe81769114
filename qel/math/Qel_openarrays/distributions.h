// Percentiles by selection and frequency distributions (histograms) of dynamic arrays.
//
// Input arrays are only read. Percentiles signal missing data by 0.0; the histograms return
// 0 or a negative code and leave their out-arguments untouched when they refuse.
#pragma once

#include "qel/math/Qel_openarrays/unit.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// The value at rank k = Round(prob * n / 100) (halves to even, at most n - 1) of the elements
// sorted ascending, without interpolation; prob is clamped to 0 .. 100. The data are not
// reordered. 0.0 for an empty array. The ranged forms clamp each bound into the array and
// swap a reversed pair (a pair of zeros means index 0, not the whole array).
QELNUMORIX_EXPORT double PercentileArray(double prob, const TDoubleArray& Data);
QELNUMORIX_EXPORT double PercentileArray(double prob, const TIntArray& Data);
QELNUMORIX_EXPORT double PercentileArray(double prob, const TDoubleArray& Data, int LowElem, int HighElem);
QELNUMORIX_EXPORT double PercentileArray(double prob, const TDouble2DArray& Data, int LowCol, int LowRow, int HighCol,
                                         int HighRow);

// Histogram of the values in the range into B = Round(|LastBin - FirstBin| / BinWidth) + 1
// bins (at most 1000); bin i holds FirstBin + i * BinWidth inclusive to the next bin's start.
// Values below FirstBin count as Underflow, values past the last bin as Overflow, NaN nowhere;
// MaxCnt is the largest bin count. Four zero bounds (two in one dimension) mean the whole
// array. Results: 0 done; -1 a bound outside the array (or an empty array); -2 reversed
// bounds; -3 FirstBin >= LastBin; -4 BinWidth <= 0; -5 more than 1000 bins; -6 a mask of
// another size. Cells whose mask cell is true are skipped.
QELNUMORIX_EXPORT int FrequDistOfArray(const TDouble2DArray& Data, int LowCol, int LowRow, int HighCol, int HighRow,
                                       double FirstBin, double LastBin, double BinWidth, TIntArray& Histo,
                                       int& Underflow, int& Overflow, int& MaxCnt);
QELNUMORIX_EXPORT int FrequDistOfArray(const TDouble2DArray& Data, const TBool2DArray& Mask, int LowCol, int LowRow,
                                       int HighCol, int HighRow, double FirstBin, double LastBin, double BinWidth,
                                       TIntArray& Histo, int& Underflow, int& Overflow, int& MaxCnt);
QELNUMORIX_EXPORT int FrequDistOfArray(const TDoubleArray& Data, int LowElem, int HighElem, double FirstBin,
                                       double LastBin, double BinWidth, TIntArray& Histo, int& Underflow, int& Overflow,
                                       int& MaxCnt);

}  // namespace qel
