// Checks and strict conversions of number text shared by the string table and the feature
// matrix; not part of the unit's interface. All of them take '.' (or the given separators) only,
// never the locale's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "qel/base/Qel_qelbase/scanners.h"

namespace qel::dstruct_internal {

// Non-empty, an optional '+' or '-', then one or more decimal digits and nothing else.
bool IsIntegerText(std::string_view Text);

// After optional leading blanks, the text begins with a number: optional sign, digits and/or a
// separator followed by digits, and (when AllowExp) 'E' or 'e' with an optional sign and
// digits of value at most 4200. What follows the number is not examined.
bool IsFloatText(std::string_view Text, bool AllowExp, TDecPSep DecPSep);

// The whole text (no blanks) is a decimal number: optional sign, digits with an optional '.'
// and fraction (or '.' and a fraction), optional exponent with digits. The value is read by
// the library's float scanner.
bool StrictFloat(std::string_view Text, double& Value);

// The whole text is an integer text (see IsIntegerText) within the 32-bit range.
bool StrictInt32(std::string_view Text, int32_t& Value);

}  // namespace qel::dstruct_internal
