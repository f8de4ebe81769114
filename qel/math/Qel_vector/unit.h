// The vector unit's exception class, the integration rules and the unit's start-up count.
#pragma once

#include <cstdint>
#include <string_view>

#include "qel/base/Qel_qelbase/unit.h"
#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/unitinit.h"

namespace qel {

// Raised by the vector components as "Component \"Name\": reason" (the distance routine uses its
// own name as prefix instead).
QEL_EXCEPTION_CLASS(QELNUMORIX_EXPORT, EQELVectorError, EQELError);

// The rule TVector::Integrate applies between the samples.
enum TIntegMethod : uint8_t { imSimple, imTrapezoidal, imSimpson };

// Start-up of this unit (run by the qelnumorix package); it has no work, only the count.
extern QELNUMORIX_EXPORT TUnitLifecycle Qel_vector_Unit;

}  // namespace qel
