// The unit's exception class and its once-per-process start-up.
#pragma once

#include "qel/base/Qel_qelbase.h"
#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/unitinit.h"

namespace qel {

// Raised by the unit's free routines as "Routine: reason".
QEL_EXCEPTION_CLASS(QELNUMORIX_EXPORT, EQELMath1Error, EQELError);

// Start-up (run by the qelnumorix package after the base units): clears the cached normal
// deviate, draws the three LongRand seeds from the platform generator and clears
// MathFeedBackProc.
extern QELNUMORIX_EXPORT TUnitLifecycle Qel_math1_Unit;

}  // namespace qel
