// The root of the library's exception family and the unit's once-per-process start-up.
#pragma once

#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/unitinit.h"

namespace qel {

QEL_EXCEPTION_CLASS(QELFUNDIX_EXPORT, EQELError, Exception);

// Start-up of this unit (run by the qelfundix package): the first one sets ProcStat to 0.
extern QELFUNDIX_EXPORT TUnitLifecycle Qel_qelbase_Unit;

}  // namespace qel
