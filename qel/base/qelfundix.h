// Package qelfundix: start-up and shut-down of its units.
#pragma once

#include "qel/base/qelfundix_export.h"

namespace qel {

// Runs the packages this one requires, then the start-up of each unit of this package in
// dependency order (each unit once per process). Called when the library is loaded.
QELFUNDIX_EXPORT void qelfundix_Initialize();
// The matching shut-down, in reverse order.
QELFUNDIX_EXPORT void qelfundix_Finalize();

}  // namespace qel
