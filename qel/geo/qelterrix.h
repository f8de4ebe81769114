// Package qelterrix: start-up and shut-down of its units.
#pragma once

#include "qel/geo/qelterrix_export.h"

namespace qel {

// Runs the packages this one requires, then the start-up of each unit of this package in
// dependency order (each unit once per process). Called when the library is loaded.
QELTERRIX_EXPORT void qelterrix_Initialize();
// The matching shut-down, in reverse order.
QELTERRIX_EXPORT void qelterrix_Finalize();

}  // namespace qel
