// The unit's exception class and its once-per-process start-up.
#pragma once

#include "base/Qel_qelbase.h"
#include "platform/unitinit.h"

namespace qel {

// Raised by the unit's free routines as "Routine: reason".
QEL_EXCEPTION_CLASS(EQELMath1Error, EQELError);

// Start-up (run by the qelnumorix package after the base units): clears the cached normal
// deviate, draws the three LongRand seeds from the platform generator and clears
// MathFeedBackProc.
extern TUnitLifecycle Qel_math1_Unit;

namespace math1_detail {
// Start-up work of the topics, called by the unit's start-up only.
void StartRandomState();
}  // namespace math1_detail

}  // namespace qel
