// Position-advancing number scanners and small fixed-width number texts. Every reader of
// numeric text in the libraries goes through these, so what they accept, where they leave
// the position and what they return on bad input is part of the file formats.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "qel/base/qelfundix_export.h"

namespace qel {

enum TDecPSep : uint8_t { dsSystem, dsDot, dsComma, dsBoth };

// Decimal integer at the 1-based Pos (leading blanks, optional sign, digits; 32-bit wrap).
// Returns 0 with Pos after the sign when there are no digits; Pos outside the text returns 0.
QELFUNDIX_EXPORT int32_t ScanDecimalInString(std::string_view Text, int& Pos);
// Floating-point number at Pos; DecPSep selects the separators taken as the point.
// On failure returns 0 with Pos on the offending character. Clamped to +-uc_MaxDouble.
QELFUNDIX_EXPORT double ScanFloatInString(std::string_view Text, bool AllowExp, TDecPSep DecPSep, int& Pos);
// Hexadecimal integer at Pos (a '$' at position 1 is skipped; 32-bit wrap).
QELFUNDIX_EXPORT int32_t ScanHexInString(std::string_view Text, int& Pos);

// The NDigits (1..16) lowest hex digits of Value, upper case; digits above the eighth are '0'.
QELFUNDIX_EXPORT std::string FormatHexDigits(uint32_t Value, uint8_t NDigits);
// Exactly NDigits (0 counts as 1) lowest decimal digits of |Value|, '-' prepended when negative.
QELFUNDIX_EXPORT std::string ZeroPaddedIntStr(int32_t Value, uint8_t NDigits);

}  // namespace qel
