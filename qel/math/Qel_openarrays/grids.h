// Two-dimensional arrays as grids of cells [column][row]: shapes drawn into Boolean masks,
// masks from thresholds and ranges, positions of cells in a state, filling the cells a mask does
// not protect, flood fill and the bounding rectangle of the non-zero cells.
//
// Sizes are read from the first elements (columns, then the length of column 0), as in copy.h;
// cells a ragged array lacks are never touched.
#pragma once

#include "qel/math/Qel_openarrays/unit.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// Sets the cells of the shape to true; other cells keep their values and the mask keeps its
// size. Parts of a shape beyond the mask are left out. Params: skRectangle and skEllipse the
// box x1, y1, x2, y2 (nothing when reversed); skCircle cx, cy, r; skRing cx, cy, r1, r2 (put in
// order). skEllipse takes the cells whose centres lie in the ellipse inscribed in the box the
// cells cover, so it touches all four sides of the box and a box one cell wide gives its
// column. Results: 0 done, -1 wrong number of parameters (4, 4, 3, 4), -2 a negative radius
// (also when the count is wrong, as long as the radius is among the parameters given).
QELNUMORIX_EXPORT int CreateMaskShape(TBool2DArray& Mask, TShapeKind Shape, const TIntArray& Params);

// Mask := (Data > Threshold) or (Lo <= Data <= Hi), Lo and Hi taken in order, in the shape of
// Data. -1 for empty Data (the mask is then unchanged).
QELNUMORIX_EXPORT int DichotomizeArray(const TDouble2DArray& Data, double Threshold, TBool2DArray& Mask);
QELNUMORIX_EXPORT int DichotomizeArray(const TDouble2DArray& Data, double Lo, double Hi, TBool2DArray& Mask);
QELNUMORIX_EXPORT int DichotomizeArray(const TInt2DArray& Data, int Threshold, TBool2DArray& Mask);
QELNUMORIX_EXPORT int DichotomizeArray(const TInt2DArray& Data, int Lo, int Hi, TBool2DArray& Mask);
QELNUMORIX_EXPORT int DichotomizeArray(const TIntArray& Data, int Threshold, TBoolArray& Mask);
QELNUMORIX_EXPORT int DichotomizeArray(const TIntArray& Data, int Lo, int Hi, TBoolArray& Mask);

// Indices (plus Offset) of the cells equal to State in ascending order, at most MaxCount (below
// 1 or above the cell count: all); the grid form scans column by column and gives two columns,
// column and row indices. Positions is cut to the count found, which is returned; -1 for empty
// Data (Positions untouched).
QELNUMORIX_EXPORT int ListCellPositions(const TBoolArray& Data, bool State, int MaxCount, int Offset,
                                        TIntArray& Positions);
QELNUMORIX_EXPORT int ListCellPositions(const TBool2DArray& Data, bool State, int MaxCount, int Offset,
                                        TInt2DArray& Positions);

// Value into every cell whose mask cell is false. Doubles: an empty mask protects nothing;
// -2 for empty A, -1 for a mask of other size, else the number of cells set. Integers: an empty
// mask is refused (-2), -1 for a mask of other size, else 0.
QELNUMORIX_EXPORT int FillArrayMasked(TDouble2DArray& A, double Value, const TBool2DArray& Mask);
QELNUMORIX_EXPORT int FillArrayMasked(TInt2DArray& A, int Value, const TBool2DArray& Mask);

// The lowest and highest column and row holding a non-zero cell (NaN counts as non-zero); all
// four -1 when there is none, an array without columns or rows included.
QELNUMORIX_EXPORT void BoundingRect(const TInt2DArray& Data, int& ColLow, int& ColHigh, int& RowLow, int& RowHigh);
QELNUMORIX_EXPORT void BoundingRect(const TDouble2DArray& Data, int& ColLow, int& ColHigh, int& RowLow, int& RowHigh);

// Fills the connected region of cells that match the start cell [x][y] (4-connected when
// OrthogonalOnly, else 8-connected) with NewValue; the bounds get its bounding box and the
// result is its cell count. Integers match the start value; doubles lie within |Tolerance| of
// it. -1 for a start outside the grid, -2 when NewValue itself matches (nothing filled); the
// bounds then stay. The pending runs are kept in a list of the routine's own, never on the call
// stack.
QELNUMORIX_EXPORT int FloodFillArray(int x, int y, int NewValue, bool OrthogonalOnly, TInt2DArray& Data, int& RowHigh,
                                     int& RowLow, int& ColLow, int& ColHigh);
QELNUMORIX_EXPORT int FloodFillArray(int x, int y, double Tolerance, double NewValue, bool OrthogonalOnly,
                                     TDouble2DArray& Data, int& RowHigh, int& RowLow, int& ColLow, int& ColHigh);

}  // namespace qel
