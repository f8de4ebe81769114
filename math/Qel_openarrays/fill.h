// Filling, flipping, transposing and reshaping dynamic arrays of one to four dimensions.
//
// Shapes follow the rules of copy.h (sizes from the first elements, empty when any size is 0).
// Results: 0 done, -1 empty array, -2 an argument refused; a refused call changes nothing.
// Ranges are inclusive, corner to corner (all low coordinates, then all high ones), and are
// refused rather than clamped or swapped when outside the array or reversed.
#pragma once

#include "base/Qel_qelbase.h"

namespace qel {

// Every element, or every element of the box, := Value.
int FillArray(TBoolArray& Data, bool Value);
int FillArray(TBool2DArray& Data, bool Value);
int FillArray(TIntArray& Data, int Value);
int FillArray(TInt2DArray& Data, int Value);
int FillArray(TInt3DArray& Data, int Value);
int FillArray(TInt4DArray& Data, int Value);
int FillArray(TDoubleArray& Data, double Value);
int FillArray(TDouble2DArray& Data, double Value);
int FillArray(TDouble3DArray& Data, double Value);
int FillArray(TDouble4DArray& Data, double Value);
int FillArray(TIntArray& Data, int Value, int LowElem, int HighElem);
int FillArray(TDoubleArray& Data, double Value, int LowElem, int HighElem);
int FillArray(TInt2DArray& Data, int Value, int LowCol, int LowRow, int HighCol, int HighRow);
int FillArray(TDouble2DArray& Data, double Value, int LowCol, int LowRow, int HighCol, int HighRow);
int FillArray(TInt3DArray& Data, int Value, int LowCol, int LowRow, int LowLayer, int HighCol, int HighRow,
              int HighLayer);
int FillArray(TDouble3DArray& Data, double Value, int LowCol, int LowRow, int LowLayer, int HighCol, int HighRow,
              int HighLayer);
int FillArray(TInt4DArray& Data, int Value, int LowCol, int LowRow, int LowLayer, int LowTSlot, int HighCol,
              int HighRow, int HighLayer, int HighTSlot);
int FillArray(TDouble4DArray& Data, double Value, int LowCol, int LowRow, int LowLayer, int LowTSlot, int HighCol,
              int HighRow, int HighLayer, int HighTSlot);

// Arithmetic series. One dimension: element i := Offset + i * Diff. More dimensions: the cells
// in index order (last index fastest) as a running sum from Offset, so double results carry
// the rounding of repeated additions. Integers wrap around. Without arguments: 0, 1.
// The four-dimensional member tests only the first three sizes: no time slots gives 0.
int FillArraySerial(TIntArray& Data, int Offset, int Diff);
int FillArraySerial(TIntArray& Data);
int FillArraySerial(TInt2DArray& Data, int Offset, int Diff);
int FillArraySerial(TInt2DArray& Data);
int FillArraySerial(TInt3DArray& Data, int Offset, int Diff);
int FillArraySerial(TInt3DArray& Data);
int FillArraySerial(TDoubleArray& Data, double Offset, double Diff);
int FillArraySerial(TDoubleArray& Data);
int FillArraySerial(TDouble2DArray& Data, double Offset, double Diff);
int FillArraySerial(TDouble2DArray& Data);
int FillArraySerial(TDouble3DArray& Data, double Offset, double Diff);
int FillArraySerial(TDouble3DArray& Data);
int FillArraySerial(TDouble4DArray& Data, double Offset, double Diff);

// Value on the cells whose indices are all equal, 0 elsewhere; -2 unless all sizes are equal.
int FillDiagArray(TDouble2DArray& Data, double Value);
int FillDiagArray(TDouble3DArray& Data, double Value);
int FillDiagArray(TDouble4DArray& Data, double Value);
int FillDiagArray(TInt2DArray& Data, int Value);
int FillDiagArray(TInt3DArray& Data, int Value);
int FillDiagArray(TInt4DArray& Data, int Value);

// Reverse the order along index Dim (1 columns, 2 rows, 3 layers, 4 time slots);
// -2 when Dim is not a dimension of Data.
int FlipDimArray(TDoubleArray& Data, int Dim);
int FlipDimArray(TDouble2DArray& Data, int Dim);
int FlipDimArray(TDouble3DArray& Data, int Dim);
int FlipDimArray(TDouble4DArray& Data, int Dim);
int FlipDimArray(TIntArray& Data, int Dim);
int FlipDimArray(TInt2DArray& Data, int Dim);
int FlipDimArray(TInt3DArray& Data, int Dim);
int FlipDimArray(TInt4DArray& Data, int Dim);

// C columns of R rows become R columns of C rows, [r][c] := old [c][r].
int TransposeArray(TDouble2DArray& Data);
int TransposeArray(TInt2DArray& Data);
int TransposeArray(TBool2DArray& Data);

// Lay Src out in Dest (length C * R): column after column when ByColumns, else row after row.
// An empty Src leaves Dest as it was.
void SerializeArray(const TDouble2DArray& Src, bool ByColumns, TDoubleArray& Dest);
void SerializeArray(const TInt2DArray& Src, bool ByColumns, TIntArray& Dest);

// Remove one row (column); false, and nothing changed, when Data is empty or the index is
// outside it. Removing the last column leaves an array without columns.
bool RemoveRow(TDouble2DArray& Data, int Row);
bool RemoveRow(TInt2DArray& Data, int Row);
bool RemoveColumn(TDouble2DArray& Data, int Col);
bool RemoveColumn(TInt2DArray& Data, int Col);

}  // namespace qel
