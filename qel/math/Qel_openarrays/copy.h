// Duplicating, converting, comparing and copying dynamic arrays of one to four dimensions.
//
// Arrays are read as rectangular: the number of columns is the length of the array, the
// number of rows the length of column 0, layers the length of [0][0], time slots the length
// of [0][0][0]; an array is empty when any of these is 0. A ragged array gets no promise
// beyond memory safety: elements a short column lacks are neither read nor written (a new
// destination holds 0 or false there).
//
// Results: 0 done, a negative code when refused; a refused call changes no destination.
// Ranges and positions are 0-based and inclusive; they are never clamped nor swapped.
// A source and a destination may be the same array, or one may be a column of the other:
// the source is always read as it stood on entry.
#pragma once

#include "qel/math/Qel_openarrays/unit.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// Duplicate Src into Dest (resized to the sizes of Src), converting the elements: double to
// integer rounds half to even after clamping to the 32-bit range (NaN gives 0), double to
// single rounds to the nearest single, the rest is exact. -1 for an empty Src.
QELNUMORIX_EXPORT int CloneArray(const TBoolArray& Src, TBoolArray& Dest);
QELNUMORIX_EXPORT int CloneArray(const TBool2DArray& Src, TBool2DArray& Dest);
QELNUMORIX_EXPORT int CloneArray(const TDoubleArray& Src, TDoubleArray& Dest);
QELNUMORIX_EXPORT int CloneArray(const TDouble2DArray& Src, TDouble2DArray& Dest);
QELNUMORIX_EXPORT int CloneArray(const TDouble3DArray& Src, TDouble3DArray& Dest);
QELNUMORIX_EXPORT int CloneArray(const TDouble4DArray& Src, TDouble4DArray& Dest);
QELNUMORIX_EXPORT int CloneArray(const TIntArray& Src, TIntArray& Dest);
QELNUMORIX_EXPORT int CloneArray(const TInt2DArray& Src, TInt2DArray& Dest);
QELNUMORIX_EXPORT int CloneArray(const TInt3DArray& Src, TInt3DArray& Dest);
QELNUMORIX_EXPORT int CloneArray(const TInt4DArray& Src, TInt4DArray& Dest);
QELNUMORIX_EXPORT int CloneArray(const TSingleArray& Src, TDoubleArray& Dest);
QELNUMORIX_EXPORT int CloneArray(const TDoubleArray& Src, TSingleArray& Dest);
QELNUMORIX_EXPORT int CloneArray(const TDoubleArray& Src, TIntArray& Dest);
QELNUMORIX_EXPORT int CloneArray(const TDouble2DArray& Src, TInt2DArray& Dest);
QELNUMORIX_EXPORT int CloneArray(const TDouble3DArray& Src, TInt3DArray& Dest);
QELNUMORIX_EXPORT int CloneArray(const TDouble4DArray& Src, TInt4DArray& Dest);
QELNUMORIX_EXPORT int CloneArray(const TIntArray& Src, TDoubleArray& Dest);
QELNUMORIX_EXPORT int CloneArray(const TInt2DArray& Src, TDouble2DArray& Dest);
QELNUMORIX_EXPORT int CloneArray(const TInt3DArray& Src, TDouble3DArray& Dest);
QELNUMORIX_EXPORT int CloneArray(const TInt4DArray& Src, TDouble4DArray& Dest);

// Dest[i] := Src[n-1-i], converted as by CloneArray; -1 for an empty Src.
QELNUMORIX_EXPORT int CloneAndReverseArray(const TBoolArray& Src, TBoolArray& Dest);
QELNUMORIX_EXPORT int CloneAndReverseArray(const TIntArray& Src, TIntArray& Dest);
QELNUMORIX_EXPORT int CloneAndReverseArray(const TDoubleArray& Src, TDoubleArray& Dest);
QELNUMORIX_EXPORT int CloneAndReverseArray(const TSingleArray& Src, TDoubleArray& Dest);
QELNUMORIX_EXPORT int CloneAndReverseArray(const TDoubleArray& Src, TSingleArray& Dest);
QELNUMORIX_EXPORT int CloneAndReverseArray(const TDoubleArray& Src, TIntArray& Dest);
QELNUMORIX_EXPORT int CloneAndReverseArray(const TIntArray& Src, TDoubleArray& Dest);

// TrueValue where Src is true, FalseValue elsewhere (the value for false comes first);
// -1 for an empty Src.
QELNUMORIX_EXPORT int BoolToNumArray(const TBoolArray& Src, int FalseValue, int TrueValue, TIntArray& Dest);
QELNUMORIX_EXPORT int BoolToNumArray(const TBoolArray& Src, double FalseValue, double TrueValue, TDoubleArray& Dest);
QELNUMORIX_EXPORT int BoolToNumArray(const TBool2DArray& Src, int FalseValue, int TrueValue, TInt2DArray& Dest);
QELNUMORIX_EXPORT int BoolToNumArray(const TBool2DArray& Src, double FalseValue, double TrueValue,
                                     TDouble2DArray& Dest);

// Same sizes level by level and the same elements. Arrays without columns are equal.
QELNUMORIX_EXPORT bool EqualArrays(const TIntArray& Data1, const TIntArray& Data2);
QELNUMORIX_EXPORT bool EqualArrays(const TInt2DArray& Data1, const TInt2DArray& Data2);
QELNUMORIX_EXPORT bool EqualArrays(const TInt3DArray& Data1, const TInt3DArray& Data2);
QELNUMORIX_EXPORT bool EqualArrays(const TInt4DArray& Data1, const TInt4DArray& Data2);

// Copy into an existing Dest, whose size stays. The whole-source form puts Src[0]..[0] at the
// destination position; the block form copies the box from the low to the high corner (corner
// to corner: all low coordinates, then all high ones) with its low corner at the position.
// -1 when Src (examined first) or Dest is empty; -2 for a position, box or fit outside the
// arrays or a high coordinate below its low one.
QELNUMORIX_EXPORT int CopyArray(const TBoolArray& Src, int DestElem, TBoolArray& Dest);
QELNUMORIX_EXPORT int CopyArray(const TDoubleArray& Src, int DestElem, TDoubleArray& Dest);
QELNUMORIX_EXPORT int CopyArray(const TIntArray& Src, int DestElem, TIntArray& Dest);
QELNUMORIX_EXPORT int CopyArray(const TDoubleArray& Src, int LowElem, int HighElem, int DestElem, TDoubleArray& Dest);
QELNUMORIX_EXPORT int CopyArray(const TIntArray& Src, int LowElem, int HighElem, int DestElem, TIntArray& Dest);
QELNUMORIX_EXPORT int CopyArray(const TBool2DArray& Src, int DestCol, int DestRow, TBool2DArray& Dest);
QELNUMORIX_EXPORT int CopyArray(const TDouble2DArray& Src, int DestCol, int DestRow, TDouble2DArray& Dest);
QELNUMORIX_EXPORT int CopyArray(const TInt2DArray& Src, int DestCol, int DestRow, TInt2DArray& Dest);
QELNUMORIX_EXPORT int CopyArray(const TDouble2DArray& Src, int LowCol, int LowRow, int HighCol, int HighRow,
                                int DestCol, int DestRow, TDouble2DArray& Dest);
QELNUMORIX_EXPORT int CopyArray(const TInt2DArray& Src, int LowCol, int LowRow, int HighCol, int HighRow, int DestCol,
                                int DestRow, TInt2DArray& Dest);
QELNUMORIX_EXPORT int CopyArray(const TDouble3DArray& Src, int DestCol, int DestRow, int DestLayer,
                                TDouble3DArray& Dest);
QELNUMORIX_EXPORT int CopyArray(const TInt3DArray& Src, int DestCol, int DestRow, int DestLayer, TInt3DArray& Dest);
QELNUMORIX_EXPORT int CopyArray(const TDouble3DArray& Src, int LowCol, int LowRow, int LowLayer, int HighCol,
                                int HighRow, int HighLayer, int DestCol, int DestRow, int DestLayer,
                                TDouble3DArray& Dest);
QELNUMORIX_EXPORT int CopyArray(const TInt3DArray& Src, int LowCol, int LowRow, int LowLayer, int HighCol, int HighRow,
                                int HighLayer, int DestCol, int DestRow, int DestLayer, TInt3DArray& Dest);
QELNUMORIX_EXPORT int CopyArray(const TDouble4DArray& Src, int DestCol, int DestRow, int DestLayer, int DestTSlot,
                                TDouble4DArray& Dest);
QELNUMORIX_EXPORT int CopyArray(const TInt4DArray& Src, int DestCol, int DestRow, int DestLayer, int DestTSlot,
                                TInt4DArray& Dest);
QELNUMORIX_EXPORT int CopyArray(const TDouble4DArray& Src, int LowCol, int LowRow, int LowLayer, int LowTSlot,
                                int HighCol, int HighRow, int HighLayer, int HighTSlot, int DestCol, int DestRow,
                                int DestLayer, int DestTSlot, TDouble4DArray& Dest);
QELNUMORIX_EXPORT int CopyArray(const TInt4DArray& Src, int LowCol, int LowRow, int LowLayer, int LowTSlot, int HighCol,
                                int HighRow, int HighLayer, int HighTSlot, int DestCol, int DestRow, int DestLayer,
                                int DestTSlot, TInt4DArray& Dest);

// Rows LowRow..HighRow of column Col (columns LowCol..HighCol of row Row) into Dest, which
// gets their count as its length. -1 empty Src, -2 bad range, -3 column (row) outside.
QELNUMORIX_EXPORT int CopyArrayColumn(const TDouble2DArray& Src, int Col, int LowRow, int HighRow, TDoubleArray& Dest);
QELNUMORIX_EXPORT int CopyArrayColumn(const TInt2DArray& Src, int Col, int LowRow, int HighRow, TIntArray& Dest);
QELNUMORIX_EXPORT int CopyArrayColumn(const TBool2DArray& Src, int Col, int LowRow, int HighRow, TBoolArray& Dest);
QELNUMORIX_EXPORT int CopyArrayRow(const TDouble2DArray& Src, int Row, int LowCol, int HighCol, TDoubleArray& Dest);
QELNUMORIX_EXPORT int CopyArrayRow(const TInt2DArray& Src, int Row, int LowCol, int HighCol, TIntArray& Dest);
QELNUMORIX_EXPORT int CopyArrayRow(const TBool2DArray& Src, int Row, int LowCol, int HighCol, TBoolArray& Dest);

// The same into an existing Dest from DestElem on (note: DestElem comes last). A range that
// would run past the end of Dest is cut there. -4 for DestElem outside Dest.
QELNUMORIX_EXPORT int Copy2DColTo1DArray(const TDouble2DArray& Src, int Col, int LowRow, int HighRow,
                                         TDoubleArray& Dest, int DestElem);
QELNUMORIX_EXPORT int Copy2DRowTo1DArray(const TDouble2DArray& Src, int Row, int LowCol, int HighCol,
                                         TDoubleArray& Dest, int DestElem);

// Src[LowElem..HighElem] down column DestCol (along row DestRow) of an existing Dest from
// [DestCol][DestRow] on, stopping silently at the end of the column (row). LowElem = HighElem
// = 0 means all of Src; LowElem > HighElem copies nothing. -1 bad source range, -2 bad
// destination cell (also when both are bad).
QELNUMORIX_EXPORT int CopyToArrayColumn(const TDoubleArray& Src, int LowElem, int HighElem, int DestCol, int DestRow,
                                        TDouble2DArray& Dest);
QELNUMORIX_EXPORT int CopyToArrayColumn(const TIntArray& Src, int LowElem, int HighElem, int DestCol, int DestRow,
                                        TInt2DArray& Dest);
QELNUMORIX_EXPORT int CopyToArrayColumn(const TBoolArray& Src, int LowElem, int HighElem, int DestCol, int DestRow,
                                        TBool2DArray& Dest);
QELNUMORIX_EXPORT int CopyToArrayRow(const TDoubleArray& Src, int LowElem, int HighElem, int DestCol, int DestRow,
                                     TDouble2DArray& Dest);
QELNUMORIX_EXPORT int CopyToArrayRow(const TIntArray& Src, int LowElem, int HighElem, int DestCol, int DestRow,
                                     TInt2DArray& Dest);
QELNUMORIX_EXPORT int CopyToArrayRow(const TBoolArray& Src, int LowElem, int HighElem, int DestCol, int DestRow,
                                     TBool2DArray& Dest);

// Withdrawn: always raise EQELError("deprecated function, see help for details").
// Use CopyToArrayColumn and CopyToArrayRow.
[[deprecated("use CopyToArrayColumn")]] QELNUMORIX_EXPORT int CopyVectorToArrayColumn(const TDoubleArray& Src,
                                                                                      int LowElem, int HighElem,
                                                                                      int DestCol, int DestRow,
                                                                                      TDouble2DArray& Dest);
[[deprecated("use CopyToArrayColumn")]] QELNUMORIX_EXPORT int CopyVectorToArrayColumn(const TIntArray& Src, int LowElem,
                                                                                      int HighElem, int DestCol,
                                                                                      int DestRow, TInt2DArray& Dest);
[[deprecated("use CopyToArrayColumn")]] QELNUMORIX_EXPORT int CopyVectorToArrayColumn(const TBoolArray& Src,
                                                                                      int LowElem, int HighElem,
                                                                                      int DestCol, int DestRow,
                                                                                      TBool2DArray& Dest);
[[deprecated("use CopyToArrayRow")]] QELNUMORIX_EXPORT int CopyVectorToArrayRow(const TDoubleArray& Src, int LowElem,
                                                                                int HighElem, int DestCol, int DestRow,
                                                                                TDouble2DArray& Dest);
[[deprecated("use CopyToArrayRow")]] QELNUMORIX_EXPORT int CopyVectorToArrayRow(const TIntArray& Src, int LowElem,
                                                                                int HighElem, int DestCol, int DestRow,
                                                                                TInt2DArray& Dest);
[[deprecated("use CopyToArrayRow")]] QELNUMORIX_EXPORT int CopyVectorToArrayRow(const TBoolArray& Src, int LowElem,
                                                                                int HighElem, int DestCol, int DestRow,
                                                                                TBool2DArray& Dest);

}  // namespace qel
