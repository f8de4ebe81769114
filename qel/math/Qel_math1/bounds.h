// Bounds tests and clamping. Reversed bounds are exchanged first, so lo and hi (Left and
// Right, Top and Bottom) may come in either order.
#pragma once

#include <cstdint>

#include "qel/base/Qel_qelbase.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// lo <= x <= hi.
QELNUMORIX_EXPORT bool WithinBounds(double x, double lo, double hi);
// lo - Tolerance <= x <= hi + Tolerance.
QELNUMORIX_EXPORT bool WithinBounds(double x, double lo, double hi, double Tolerance);

// lo when x < lo, hi when x > hi, else x.
QELNUMORIX_EXPORT double ConfineValue(double x, double lo, double hi);
QELNUMORIX_EXPORT float ConfineValue(float x, float lo, float hi);
QELNUMORIX_EXPORT int32_t ConfineValue(int32_t x, int32_t lo, int32_t hi);

// P inside R or on its border.
QELNUMORIX_EXPORT bool WithinRect(const TPointDouble& P, const TRectDouble& R);
// Moves P into R (border included); true when P was changed.
QELNUMORIX_EXPORT bool ConfinePointToRect(TPointDouble& P, const TRectDouble& R);

}  // namespace qel
