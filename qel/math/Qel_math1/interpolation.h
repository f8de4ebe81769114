// Linear interpolation in pivot tables (x-y tables and evenly spaced tables) and bilinear
// interpolation inside a rectangular cell.
#pragma once

#include "qel/base/Qel_qelbase.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// Table: two columns, the x pivots (sorted ascending or descending) and the y values. Inside
// the pivots, and at the end pivots themselves, the table's line; beyond them the end segment
// extended when Extrapolate is set, else NaN (no value, rather than a plausible 0).
// Raises EQELMath1Error for fewer than 2 rows or other than 2 columns.
QELNUMORIX_EXPORT double InterpolXYTable(double x, const TDouble2DArray& Table, bool Extrapolate);

// Table of n values whose pivots are spread evenly from First to Last (Last may be below
// First); beyond either end the end segment is extended. Raises EQELMath1Error for fewer than
// 2 values or First = Last.
QELNUMORIX_EXPORT double InterpolTable(double x, double First, double Last, const TDoubleArray& Table);
QELNUMORIX_EXPORT double InterpolTable(double x, double First, double Last, const TIntArray& Table);

// Bilinear interpolation with the corner values z(x0,y0), z(x0,y1), z(x1,y0), z(x1,y1) at the
// fractional position (fx, fy); fx and fy are not clamped.
QELNUMORIX_EXPORT double InterpolZofXYRect(double z00, double z01, double z10, double z11, double fx, double fy);

}  // namespace qel
