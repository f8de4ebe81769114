// Types of the string unit that other units use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qel/base/Qel_qelbase.h"
#include "qel/base/qelfundix_export.h"

namespace qel {

using TOpenStringArray = std::vector<std::string>;

// Error of the string unit (raised by the pattern matcher only).
QEL_EXCEPTION_CLASS(QELFUNDIX_EXPORT, EQELStringlError, EQELError);

// States of the quoted-name parser of the table readers.
enum TQuotedStrState : uint8_t { vsStart, vs1stQuote, vsQuote, vsNormal, vsEnd };

}  // namespace qel
