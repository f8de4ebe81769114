// The string unit: text toolbox and the number-to-text routines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Qel_stringl/format.h"

namespace qel {

using TOpenStringArray = std::vector<std::string>;

// States of the quoted-name parser of the table readers.
enum TQuotedStrState : uint8_t { vsStart, vs1stQuote, vsQuote, vsNormal, vsEnd };

}  // namespace qel
