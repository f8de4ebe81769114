// Package qelstoix: start-up and shut-down of its units.
#pragma once

#include "qel/chem/qelstoix_export.h"

namespace qel {

// Runs the packages this one requires, then the start-up of each unit of this package in
// dependency order (each unit once per process). Called when the library is loaded.
QELSTOIX_EXPORT void qelstoix_Initialize();
// The matching shut-down, in reverse order.
QELSTOIX_EXPORT void qelstoix_Finalize();

}  // namespace qel
