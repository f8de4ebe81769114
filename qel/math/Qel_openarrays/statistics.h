// Summaries of dynamic arrays: mean and sample standard deviation of an index box, extremes with
// their positions, the trace, squared distances, masked sums and counts of true cells.
//
// Shapes follow copy.h (sizes from the first elements, empty when any size is 0). Where an
// out-argument is preset, the preset happens before any check, so a refused call leaves it.
// Boxes are corner to corner (all low indices, then all high ones), except in
// CountTrueCellsOfArray. Integer elements are summed in double precision; sums are plain
// running sums in index order (the last index fastest).
#pragma once

#include <cstdint>
#include <span>

#include "qel/math/Qel_openarrays/unit.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// Mean of the box; Mean := 0 first. -1 empty; -2 an index negative or beyond its dimension, or
// a high index below its low one (never clamped nor swapped; 0, 0 is index 0 only).
QELNUMORIX_EXPORT int MeanArray(const TDoubleArray& Data, int LowElem, int HighElem, double& Mean);
QELNUMORIX_EXPORT int MeanArray(const TIntArray& Data, int LowElem, int HighElem, double& Mean);
QELNUMORIX_EXPORT int MeanArray(const TDouble2DArray& Data, int LowCol, int LowRow, int HighCol, int HighRow,
                                double& Mean);
QELNUMORIX_EXPORT int MeanArray(const TInt2DArray& Data, int LowCol, int LowRow, int HighCol, int HighRow,
                                double& Mean);
QELNUMORIX_EXPORT int MeanArray(const TDouble3DArray& Data, int LowCol, int LowRow, int LowLayer, int HighCol,
                                int HighRow, int HighLayer, double& Mean);
QELNUMORIX_EXPORT int MeanArray(const TInt3DArray& Data, int LowCol, int LowRow, int LowLayer, int HighCol, int HighRow,
                                int HighLayer, double& Mean);
QELNUMORIX_EXPORT int MeanArray(const TDouble4DArray& Data, int LowCol, int LowRow, int LowLayer, int LowTSlot,
                                int HighCol, int HighRow, int HighLayer, int HighTSlot, double& Mean);
QELNUMORIX_EXPORT int MeanArray(const TInt4DArray& Data, int LowCol, int LowRow, int LowLayer, int LowTSlot,
                                int HighCol, int HighRow, int HighLayer, int HighTSlot, double& Mean);

// Sample standard deviation (divisor n - 1) of the box; StdDev := 0 first, and stays 0 for a
// box of one element. Codes as MeanArray. Two passes: the mean, then sums shifted by it
// (TShiftedSums of Qel_math1/moments.h), whose correction term takes out what the rounded mean
// is off by. The result is within (n + 4) u (1 + 2 z²) of the exact deviation, relatively:
// u = 2^-53 and z, how far the rounded mean may lie off in deviations, at most n u |mean| /
// deviation, so ordinary data and offsets like 1e12 stay near (n + 4) u; tests measure it
// against exact values.
QELNUMORIX_EXPORT int StdDevArray(const TDoubleArray& Data, int LowElem, int HighElem, double& StdDev);
QELNUMORIX_EXPORT int StdDevArray(const TIntArray& Data, int LowElem, int HighElem, double& StdDev);
QELNUMORIX_EXPORT int StdDevArray(const TDouble2DArray& Data, int LowCol, int LowRow, int HighCol, int HighRow,
                                  double& StdDev);
QELNUMORIX_EXPORT int StdDevArray(const TInt2DArray& Data, int LowCol, int LowRow, int HighCol, int HighRow,
                                  double& StdDev);
QELNUMORIX_EXPORT int StdDevArray(const TDouble3DArray& Data, int LowCol, int LowRow, int LowLayer, int HighCol,
                                  int HighRow, int HighLayer, double& StdDev);
QELNUMORIX_EXPORT int StdDevArray(const TInt3DArray& Data, int LowCol, int LowRow, int LowLayer, int HighCol,
                                  int HighRow, int HighLayer, double& StdDev);
QELNUMORIX_EXPORT int StdDevArray(const TDouble4DArray& Data, int LowCol, int LowRow, int LowLayer, int LowTSlot,
                                  int HighCol, int HighRow, int HighLayer, int HighTSlot, double& StdDev);
QELNUMORIX_EXPORT int StdDevArray(const TInt4DArray& Data, int LowCol, int LowRow, int LowLayer, int LowTSlot,
                                  int HighCol, int HighRow, int HighLayer, int HighTSlot, double& StdDev);

// Largest (smallest) element; the first one met wins a tie (two dimensions: column by column,
// rows fastest). An empty array gives the sentinel and leaves the positions alone; otherwise
// the positions are set (preset to 0). Sentinels: integers -2147483648 (Max) and 2147483647
// (Min); doubles of one and two dimensions the same values as doubles; doubles of three and
// four dimensions -uc_MaxDouble (Max) and uc_MaxDouble (Min).
QELNUMORIX_EXPORT int32_t MaxArray(const TIntArray& Data, int& Pos);
QELNUMORIX_EXPORT int32_t MaxArray(const TIntArray& Data);
QELNUMORIX_EXPORT double MaxArray(const TDoubleArray& Data, int& Pos);
QELNUMORIX_EXPORT double MaxArray(const TDoubleArray& Data);
QELNUMORIX_EXPORT int32_t MaxArray(const TInt2DArray& Data, int& Col, int& Row);
QELNUMORIX_EXPORT int32_t MaxArray(const TInt2DArray& Data);
QELNUMORIX_EXPORT double MaxArray(const TDouble2DArray& Data, int& Col, int& Row);
QELNUMORIX_EXPORT double MaxArray(const TDouble2DArray& Data);
QELNUMORIX_EXPORT int32_t MaxArray(const TInt3DArray& Data);
QELNUMORIX_EXPORT int32_t MaxArray(const TInt4DArray& Data);
QELNUMORIX_EXPORT double MaxArray(const TDouble3DArray& Data);
QELNUMORIX_EXPORT double MaxArray(const TDouble4DArray& Data);

QELNUMORIX_EXPORT int32_t MinArray(const TIntArray& Data, int& Pos);
QELNUMORIX_EXPORT int32_t MinArray(const TIntArray& Data);
QELNUMORIX_EXPORT double MinArray(const TDoubleArray& Data, int& Pos);
QELNUMORIX_EXPORT double MinArray(const TDoubleArray& Data);
QELNUMORIX_EXPORT int32_t MinArray(const TInt2DArray& Data, int& Col, int& Row);
QELNUMORIX_EXPORT int32_t MinArray(const TInt2DArray& Data);
QELNUMORIX_EXPORT double MinArray(const TDouble2DArray& Data, int& Col, int& Row);
QELNUMORIX_EXPORT double MinArray(const TDouble2DArray& Data);
QELNUMORIX_EXPORT int32_t MinArray(const TInt3DArray& Data);
QELNUMORIX_EXPORT int32_t MinArray(const TInt4DArray& Data);
QELNUMORIX_EXPORT double MinArray(const TDouble3DArray& Data);
QELNUMORIX_EXPORT double MinArray(const TDouble4DArray& Data);

// Both extremes of the whole array. Min and Max are preset to the upper limit of the member
// and its negation (uc_MaxSingle for singles, uc_MaxDouble for doubles, 2147483647 and
// -2147483648 for integers); -1 for an empty array; else both start from the first element and
// every strictly smaller (greater) element replaces them; 0. Singles are widened to double.
// The open-array members take a contiguous sequence (a span; length 0 is empty).
QELNUMORIX_EXPORT int MinMaxArray(const TSingleArray& Data, double& Min, double& Max);
QELNUMORIX_EXPORT int MinMaxArray(const TDoubleArray& Data, double& Min, double& Max);
QELNUMORIX_EXPORT int MinMaxArray(std::span<const double> Data, double& Min, double& Max);
QELNUMORIX_EXPORT int MinMaxArray(const TDouble2DArray& Data, double& Min, double& Max);
QELNUMORIX_EXPORT int MinMaxArray(const TDouble3DArray& Data, double& Min, double& Max);
QELNUMORIX_EXPORT int MinMaxArray(const TDouble4DArray& Data, double& Min, double& Max);
QELNUMORIX_EXPORT int MinMaxArray(const TIntArray& Data, int32_t& Min, int32_t& Max);
QELNUMORIX_EXPORT int MinMaxArray(std::span<const int32_t> Data, int32_t& Min, int32_t& Max);
QELNUMORIX_EXPORT int MinMaxArray(const TInt2DArray& Data, int32_t& Min, int32_t& Max);
QELNUMORIX_EXPORT int MinMaxArray(const TInt3DArray& Data, int32_t& Min, int32_t& Max);
QELNUMORIX_EXPORT int MinMaxArray(const TInt4DArray& Data, int32_t& Min, int32_t& Max);

// Both extremes of an index range with their positions. Min, Max as above and every position
// preset to 0; -1 empty; -2 a bound negative or beyond the last index (a low bound above its
// high bound is no error: nothing is visited). The running values start from the presets, not
// from the first element; a strictly smaller (greater) element replaces them with its position.
QELNUMORIX_EXPORT int MinMaxArray(const TDoubleArray& Data, int LowElem, int HighElem, double& Min, double& Max,
                                  int& MinPos, int& MaxPos);
QELNUMORIX_EXPORT int MinMaxArray(const TIntArray& Data, int LowElem, int HighElem, int32_t& Min, int32_t& Max,
                                  int& MinPos, int& MaxPos);
QELNUMORIX_EXPORT int MinMaxArray(const TDouble2DArray& Data, int LowCol, int LowRow, int HighCol, int HighRow,
                                  double& Min, double& Max, int& MinCol, int& MinRow, int& MaxCol, int& MaxRow);
QELNUMORIX_EXPORT int MinMaxArray(const TInt2DArray& Data, int LowCol, int LowRow, int HighCol, int HighRow,
                                  int32_t& Min, int32_t& Max, int& MinCol, int& MinRow, int& MaxCol, int& MaxRow);

// Sum of the diagonal; Trace := 0 first. -1 empty; -2 not square. Integers sum in 32 bits and
// wrap around.
QELNUMORIX_EXPORT int TraceOfArray(const TDouble2DArray& Data, double& Trace);
QELNUMORIX_EXPORT int TraceOfArray(const TInt2DArray& Data, int32_t& Trace);

// Sum over i of (Data1[i] - Data2[i])^2, resp. (Data1[i] - Data2[Col][i])^2. -1.0 an empty
// input (Data2 without columns); -2.0 lengths differ (Data1 against the rows of Data2); -3.0 Col
// outside the columns.
QELNUMORIX_EXPORT double SumOfSquaredDiffs(const TDoubleArray& Data1, const TDoubleArray& Data2);
QELNUMORIX_EXPORT double SumOfSquaredDiffs(const TDoubleArray& Data1, const TDouble2DArray& Data2, int Col);

// Sum of the cells whose mask cell is false (of every cell when Mask is empty: no mask); Sum :=
// 0 first. Result: the number of cells added; -2 Data without columns or rows; -1 a mask of
// other sizes.
QELNUMORIX_EXPORT int SumArrayMasked(const TDouble2DArray& Data, const TBool2DArray& Mask, double& Sum);
QELNUMORIX_EXPORT int SumArrayMasked(const TInt2DArray& Data, const TBool2DArray& Mask, double& Sum);

// Number of true cells; -1 empty. The ranged form takes its box dimension by dimension (column
// pair first); a pair of zeros is the whole dimension, bounds outside give -2, reversed pairs
// are swapped.
QELNUMORIX_EXPORT int CountTrueCellsOfArray(const TBoolArray& Data);
QELNUMORIX_EXPORT int CountTrueCellsOfArray(const TBool2DArray& Data);
QELNUMORIX_EXPORT int CountTrueCellsOfArray(const TBool2DArray& Data, int LowCol, int HighCol, int LowRow, int HighRow);

}  // namespace qel
