// Integers as fixed-width decimal, hexadecimal, octal, binary and Roman text; floating-point
// numbers in engineering notation, in a fixed exponent format and as the hexadecimal image of
// their bytes (and back); a forgiving string-to-integer conversion.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "qel/math/qelnumorix_export.h"

namespace qel {

// |Value| in exactly Digits decimal digits (0 counts as 1), zero-padded, higher digits dropped;
// '-' in front of a negative Value (the smallest 32-bit value included).
QELNUMORIX_EXPORT std::string Decimal(int32_t Value, uint8_t Digits);
// The low Digits digits of Value as an unsigned 32-bit pattern, upper case, leading zeros kept.
// Digits 0 counts as 1; Hex takes at most 16 (digits beyond the eighth are 0), Octal 11, Bin 32.
QELNUMORIX_EXPORT std::string Hex(int32_t Value, uint8_t Digits);
QELNUMORIX_EXPORT std::string Octal(int32_t Value, uint8_t Digits);
QELNUMORIX_EXPORT std::string Bin(int32_t Value, uint8_t Digits);
// Roman numeral built greedily (4000 gives "MMMM"); empty for n < 1 or n >= 30000.
QELNUMORIX_EXPORT std::string Roman(int32_t n);
// Default for an empty or invalid text, else its integer value. Never raises.
QELNUMORIX_EXPORT int32_t StrToIntDefault(std::string_view s, int32_t Default);

// Fixed text with Decimals >= 0, exponent text for negative Decimals; -2 gives a two-digit
// exponent in Width characters (all '*' when the exponent needs more). For Width >= 0 the
// same as strff; a negative Width means no padding.
QELNUMORIX_EXPORT std::string strf(double x, int Width, int Decimals);
// Engineering notation with SI letters (a f p n u m k M G T): Digits significant digits
// (clamped to -9..9); a negative Digits puts the letter in place of the point ("4k7").
QELNUMORIX_EXPORT std::string EEngStr(double x, int Digits);
// "0.ddd...E+ee": Digits (2..15) mantissa digits behind "0.", right-aligned in Width (8..40).
// Exponents beyond two digits are written in full; infinities and NaN give their plain text.
QELNUMORIX_EXPORT std::string MakeEFormat(double x, int Width, int Digits);

// The bytes of x as upper-case hex digits, the most significant byte (sign, exponent) first.
QELNUMORIX_EXPORT std::string FPNumToHex(double x);
QELNUMORIX_EXPORT std::string FPNumToHex(float x);
// Exactly 16 (8) hex digits of either case, a pair per byte; MostSignificantFirst false reads
// the pairs from the byte of lowest address up. Other text raises EQELError
// "HexToDouble: invalid hex string "<s>"" (HexToSingle likewise).
QELNUMORIX_EXPORT double HexToDouble(std::string_view s);
QELNUMORIX_EXPORT double HexToDouble(std::string_view s, bool MostSignificantFirst);
QELNUMORIX_EXPORT float HexToSingle(std::string_view s);
QELNUMORIX_EXPORT float HexToSingle(std::string_view s, bool MostSignificantFirst);

}  // namespace qel
