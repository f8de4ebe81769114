// The colour unit's exception class and its once-per-process start-up.
#pragma once

#include "qel/base/Qel_qelbase/unit.h"
#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/unitinit.h"

namespace qel {

QEL_EXCEPTION_CLASS(QELFUNDIX_EXPORT, EQELColArrayError, EQELError);

// Start-up of this unit (run by the qelfundix package); it has no work, only the count.
extern QELFUNDIX_EXPORT TUnitLifecycle Qel_qelcolors_Unit;

}  // namespace qel
