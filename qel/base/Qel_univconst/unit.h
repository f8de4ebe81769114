// The unit's once-per-process start-up.
#pragma once

#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/unitinit.h"

namespace qel {

// Start-up of this unit; it only counts (run by the qelfundix package).
extern QELFUNDIX_EXPORT TUnitLifecycle Qel_univconst_Unit;

}  // namespace qel
