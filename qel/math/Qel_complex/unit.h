// The unit's exception class and its once-per-process start-up.
#pragma once

#include "qel/base/Qel_qelbase.h"
#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/unitinit.h"

namespace qel {

// Raised by CpxDiv as "CpxDiv: reason".
QEL_EXCEPTION_CLASS(QELNUMORIX_EXPORT, EQELComplexError, EQELError);

// Start-up (run by the qelnumorix package after Qel_math1): sets CpxNearZero to 1e-15.
extern QELNUMORIX_EXPORT TUnitLifecycle Qel_complex_Unit;

}  // namespace qel
