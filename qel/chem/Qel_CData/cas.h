// CAS registry numbers: check digit, the hyphenated text form and its parser.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "qel/chem/Qel_CData/unit.h"

namespace qel {

// True when the last decimal digit of n equals the sum of the other digits, weighted 1, 2, 3 ...
// from the right, modulo 10 (7732185: 8 + 2 + 6 + 12 + 35 + 42 = 105, check digit 5). Negative
// numbers are never valid.
QELSTOIX_EXPORT bool CheckCASNr(int32_t n);
// The digits of n, left-padded with "0" to four, hyphens before the last three and before the
// last digit: 7732185 gives "7732-18-5", 0 gives "0-00-0".
QELSTOIX_EXPORT std::string FormatCASNr(int32_t n);
// Reads "7732-18-5" (blanks at both ends allowed): exactly two hyphens, the second three
// characters after the first and followed by exactly one character; false and n unchanged
// otherwise. The digits without hyphens are converted into n (a text that does not convert
// leaves in n the value of its leading digits); true when it converted and the check digit holds.
QELSTOIX_EXPORT bool ConvertStrToCASNr(std::string_view s, int32_t& n);

}  // namespace qel
