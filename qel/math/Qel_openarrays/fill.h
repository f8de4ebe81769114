// Filling, flipping, transposing and reshaping dynamic arrays of one to four dimensions.
//
// Shapes follow the rules of copy.h (sizes from the first elements, empty when any size is 0).
// Results: 0 done, -1 empty array, -2 an argument refused; a refused call changes nothing.
// Ranges are inclusive, corner to corner (all low coordinates, then all high ones), and are
// refused rather than clamped or swapped when outside the array or reversed.
#pragma once

#include "qel/math/Qel_openarrays/unit.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// Every element, or every element of the box, := Value.
QELNUMORIX_EXPORT int FillArray(TBoolArray& Data, bool Value);
QELNUMORIX_EXPORT int FillArray(TBool2DArray& Data, bool Value);
QELNUMORIX_EXPORT int FillArray(TIntArray& Data, int Value);
QELNUMORIX_EXPORT int FillArray(TInt2DArray& Data, int Value);
QELNUMORIX_EXPORT int FillArray(TInt3DArray& Data, int Value);
QELNUMORIX_EXPORT int FillArray(TInt4DArray& Data, int Value);
QELNUMORIX_EXPORT int FillArray(TDoubleArray& Data, double Value);
QELNUMORIX_EXPORT int FillArray(TDouble2DArray& Data, double Value);
QELNUMORIX_EXPORT int FillArray(TDouble3DArray& Data, double Value);
QELNUMORIX_EXPORT int FillArray(TDouble4DArray& Data, double Value);
QELNUMORIX_EXPORT int FillArray(TIntArray& Data, int Value, int LowElem, int HighElem);
QELNUMORIX_EXPORT int FillArray(TDoubleArray& Data, double Value, int LowElem, int HighElem);
QELNUMORIX_EXPORT int FillArray(TInt2DArray& Data, int Value, int LowCol, int LowRow, int HighCol, int HighRow);
QELNUMORIX_EXPORT int FillArray(TDouble2DArray& Data, double Value, int LowCol, int LowRow, int HighCol, int HighRow);
QELNUMORIX_EXPORT int FillArray(TInt3DArray& Data, int Value, int LowCol, int LowRow, int LowLayer, int HighCol,
                                int HighRow, int HighLayer);
QELNUMORIX_EXPORT int FillArray(TDouble3DArray& Data, double Value, int LowCol, int LowRow, int LowLayer, int HighCol,
                                int HighRow, int HighLayer);
QELNUMORIX_EXPORT int FillArray(TInt4DArray& Data, int Value, int LowCol, int LowRow, int LowLayer, int LowTSlot,
                                int HighCol, int HighRow, int HighLayer, int HighTSlot);
QELNUMORIX_EXPORT int FillArray(TDouble4DArray& Data, double Value, int LowCol, int LowRow, int LowLayer, int LowTSlot,
                                int HighCol, int HighRow, int HighLayer, int HighTSlot);

// Arithmetic series. One dimension: element i := Offset + i * Diff. More dimensions: the cells
// in index order (last index fastest) as a running sum from Offset, so double results carry
// the rounding of repeated additions. Integers wrap around. Without arguments: 0, 1.
// The four-dimensional member tests only the first three sizes: no time slots gives 0.
QELNUMORIX_EXPORT int FillArraySerial(TIntArray& Data, int Offset, int Diff);
QELNUMORIX_EXPORT int FillArraySerial(TIntArray& Data);
QELNUMORIX_EXPORT int FillArraySerial(TInt2DArray& Data, int Offset, int Diff);
QELNUMORIX_EXPORT int FillArraySerial(TInt2DArray& Data);
QELNUMORIX_EXPORT int FillArraySerial(TInt3DArray& Data, int Offset, int Diff);
QELNUMORIX_EXPORT int FillArraySerial(TInt3DArray& Data);
QELNUMORIX_EXPORT int FillArraySerial(TDoubleArray& Data, double Offset, double Diff);
QELNUMORIX_EXPORT int FillArraySerial(TDoubleArray& Data);
QELNUMORIX_EXPORT int FillArraySerial(TDouble2DArray& Data, double Offset, double Diff);
QELNUMORIX_EXPORT int FillArraySerial(TDouble2DArray& Data);
QELNUMORIX_EXPORT int FillArraySerial(TDouble3DArray& Data, double Offset, double Diff);
QELNUMORIX_EXPORT int FillArraySerial(TDouble3DArray& Data);
QELNUMORIX_EXPORT int FillArraySerial(TDouble4DArray& Data, double Offset, double Diff);

// Value on the cells whose indices are all equal, 0 elsewhere; -2 unless all sizes are equal.
QELNUMORIX_EXPORT int FillDiagArray(TDouble2DArray& Data, double Value);
QELNUMORIX_EXPORT int FillDiagArray(TDouble3DArray& Data, double Value);
QELNUMORIX_EXPORT int FillDiagArray(TDouble4DArray& Data, double Value);
QELNUMORIX_EXPORT int FillDiagArray(TInt2DArray& Data, int Value);
QELNUMORIX_EXPORT int FillDiagArray(TInt3DArray& Data, int Value);
QELNUMORIX_EXPORT int FillDiagArray(TInt4DArray& Data, int Value);

// Reverse the order along index Dim (1 columns, 2 rows, 3 layers, 4 time slots);
// -2 when Dim is not a dimension of Data.
QELNUMORIX_EXPORT int FlipDimArray(TDoubleArray& Data, int Dim);
QELNUMORIX_EXPORT int FlipDimArray(TDouble2DArray& Data, int Dim);
QELNUMORIX_EXPORT int FlipDimArray(TDouble3DArray& Data, int Dim);
QELNUMORIX_EXPORT int FlipDimArray(TDouble4DArray& Data, int Dim);
QELNUMORIX_EXPORT int FlipDimArray(TIntArray& Data, int Dim);
QELNUMORIX_EXPORT int FlipDimArray(TInt2DArray& Data, int Dim);
QELNUMORIX_EXPORT int FlipDimArray(TInt3DArray& Data, int Dim);
QELNUMORIX_EXPORT int FlipDimArray(TInt4DArray& Data, int Dim);

// C columns of R rows become R columns of C rows, [r][c] := old [c][r].
QELNUMORIX_EXPORT int TransposeArray(TDouble2DArray& Data);
QELNUMORIX_EXPORT int TransposeArray(TInt2DArray& Data);
QELNUMORIX_EXPORT int TransposeArray(TBool2DArray& Data);

// Lay Src out in Dest (length C * R): column after column when ByColumns, else row after row.
// An empty Src leaves Dest as it was.
QELNUMORIX_EXPORT void SerializeArray(const TDouble2DArray& Src, bool ByColumns, TDoubleArray& Dest);
QELNUMORIX_EXPORT void SerializeArray(const TInt2DArray& Src, bool ByColumns, TIntArray& Dest);

// Remove one row (column); false, and nothing changed, when Data is empty or the index is
// outside it. Removing the last column leaves an array without columns.
QELNUMORIX_EXPORT bool RemoveRow(TDouble2DArray& Data, int Row);
QELNUMORIX_EXPORT bool RemoveRow(TInt2DArray& Data, int Row);
QELNUMORIX_EXPORT bool RemoveColumn(TDouble2DArray& Data, int Col);
QELNUMORIX_EXPORT bool RemoveColumn(TInt2DArray& Data, int Col);

}  // namespace qel
