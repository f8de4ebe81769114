// Package qelvistrix: start-up and shut-down of its units.
#pragma once

#include "qel/design/qelvistrix_export.h"

namespace qel {

// Runs the packages this one requires, then the start-up of each unit of this package in
// dependency order (each unit once per process). Called when the library is loaded.
QELVISTRIX_EXPORT void qelvistrix_Initialize();
// The matching shut-down, in reverse order.
QELVISTRIX_EXPORT void qelvistrix_Finalize();

}  // namespace qel
