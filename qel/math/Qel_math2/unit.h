// The modelling unit's exception classes and its once-per-process start-up and shut-down.
//
// Later topics of the unit (the curve fitter, smoothing and filters, two-dimensional kernels)
// add their own topic.h/topic.cpp pairs beside the ones here; work they need at start-up or
// shut-down goes into unit.cpp.
#pragma once

#include "qel/base/Qel_qelbase/unit.h"
#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/unitinit.h"

namespace qel {

// Raised by the unit's routines as "Routine: reason".
QEL_EXCEPTION_CLASS(QELNUMORIX_EXPORT, EQELMath2Error, EQELError);
// Declared for formula expressions; nothing raises it.
QEL_EXCEPTION_CLASS(QELNUMORIX_EXPORT, EQELMathExp, EQELError);

// Start-up (run by the qelnumorix package after the matrix and vector units): clears
// AbortMathProc. Shut-down: releases the arrays of the eigen result store.
extern QELNUMORIX_EXPORT TUnitLifecycle Qel_math2_Unit;

}  // namespace qel
