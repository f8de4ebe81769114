// The string unit's exception class, shared types and once-per-process start-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qel/base/Qel_qelbase.h"
#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/unitinit.h"

namespace qel {

using TOpenStringArray = std::vector<std::string>;

// Error of the string unit (raised by the pattern matcher only).
QEL_EXCEPTION_CLASS(QELFUNDIX_EXPORT, EQELStringlError, EQELError);

// States of the quoted-name parser of the table readers.
enum TQuotedStrState : uint8_t { vsStart, vs1stQuote, vsQuote, vsNormal, vsEnd };

// Start-up of this unit (run by the qelfundix package): fills the scramble tables.
extern QELFUNDIX_EXPORT TUnitLifecycle Qel_stringl_Unit;

}  // namespace qel
