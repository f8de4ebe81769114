// Package qelvistrix: start-up and shut-down of its units.
#pragma once

namespace qel {

// Runs the packages this one requires, then the start-up of each unit of this package in
// dependency order (each unit once per process). Called when the library is loaded.
void qelvistrix_Initialize();
// The matching shut-down, in reverse order.
void qelvistrix_Finalize();

}  // namespace qel
