// The element of an array nearest to a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "qel/base/qelfundix_export.h"

namespace qel {

// Index (from 0) of the element with the smallest absolute difference to x, the lowest on
// ties; -1 for an empty array. Elements whose difference is not below uc_MaxDouble (infinite
// or NaN ones) are never chosen.
QELFUNDIX_EXPORT int IndexOfNearestArrayValue(double x, std::span<const double> Data);
// The same for integers; differences are formed in 64 bits, so they never overflow.
QELFUNDIX_EXPORT int IndexOfNearestArrayValue(int x, std::span<const int> Data);

}  // namespace qel
