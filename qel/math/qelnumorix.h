// Package qelnumorix: start-up and shut-down of its units.
#pragma once

#include "qel/math/qelnumorix_export.h"

namespace qel {

// Runs the packages this one requires, then the start-up of each unit of this package in
// dependency order (each unit once per process). Called when the library is loaded.
QELNUMORIX_EXPORT void qelnumorix_Initialize();
// The matching shut-down, in reverse order.
QELNUMORIX_EXPORT void qelnumorix_Finalize();

}  // namespace qel
