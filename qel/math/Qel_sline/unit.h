// The straight-line unit's exception class.
#pragma once

#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/exceptions.h"

namespace qel {

// Raised by TSLine with a plain reason (no component name). It derives from the platform's
// base exception directly, so a handler for EQELError does not catch it.
QEL_EXCEPTION_CLASS(QELNUMORIX_EXPORT, EQELSLineError, Exception);

}  // namespace qel
