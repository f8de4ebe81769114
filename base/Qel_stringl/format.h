// Fixed-width number texts of the string unit, used by the label, table and file writers.
#pragma once

#include <cstdint>
#include <string>

#include "platform/variant.h"

namespace qel {

// Fixed form with Decimals >= 0, exponent form otherwise; Decimals -2 gives a two-digit
// exponent (all '*' when the exponent does not fit). A negative Width pads with zeros.
std::string strff(double x, int Width, int Decimals);
// As strff, with a '+' in front of values >= 0.
std::string strffForcePlus(double x, int Width, int Decimals);
// Fixed form with Decimals (0..8) when the value fits it, else a two-digit exponent form.
std::string FormatData(double x, int Width, int Decimals);
std::string SigDigStr(double x, int Width, int SigDigits);
std::string SigDigStr(double x, int Width, int SigDigits, bool StripBlanks);
// SigDigits (2..16) significant digits, fixed or exponent form, without surrounding blanks.
std::string AutoFormatData(double x, int SigDigits);
std::string AutoFormatData(double x, int SigDigits, bool CommaAsDecPoint);
std::string IntToStrGrouped(int64_t Value, char Sep);
// Time of day or duration. Format: 0 "01:02:05.50", 1 "01:02:05", 2 " 1h02", 3 " 1h02'05\"",
// 4 "01:02", 5 twelve-hour " 1:02a"; any other Format gives "".
std::string TimeString(double Seconds, uint8_t Format);
// Readable text of a variant or of a variant array of up to three levels.
std::string ConvertVariant(const Variant& V);

}  // namespace qel
