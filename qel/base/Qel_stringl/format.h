// Fixed-width number texts of the string unit, used by the label, table and file writers.
#pragma once

#include <cstdint>
#include <string>

#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/variant.h"

namespace qel {

// Fixed form with Decimals >= 0, exponent form otherwise; Decimals -2 gives a two-digit
// exponent (all '*' when the exponent does not fit). A negative Width pads with zeros.
QELFUNDIX_EXPORT std::string strff(double x, int Width, int Decimals);
// As strff, with a '+' in front of values >= 0.
QELFUNDIX_EXPORT std::string strffForcePlus(double x, int Width, int Decimals);
// Fixed form with Decimals (0..8) when the value fits it, else a two-digit exponent form.
QELFUNDIX_EXPORT std::string FormatData(double x, int Width, int Decimals);
QELFUNDIX_EXPORT std::string SigDigStr(double x, int Width, int SigDigits);
QELFUNDIX_EXPORT std::string SigDigStr(double x, int Width, int SigDigits, bool StripBlanks);
// SigDigits (2..16) significant digits, fixed or exponent form, without surrounding blanks.
QELFUNDIX_EXPORT std::string AutoFormatData(double x, int SigDigits);
QELFUNDIX_EXPORT std::string AutoFormatData(double x, int SigDigits, bool CommaAsDecPoint);
QELFUNDIX_EXPORT std::string IntToStrGrouped(int64_t Value, char Sep);
// Time of day or duration. Format: 0 "01:02:05.50", 1 "01:02:05", 2 " 1h02", 3 " 1h02'05\"",
// 4 "01:02", 5 twelve-hour " 1:02a"; any other Format gives "".
QELFUNDIX_EXPORT std::string TimeString(double Seconds, uint8_t Format);
// Readable text of a variant or of a variant array of up to three levels.
QELFUNDIX_EXPORT std::string ConvertVariant(const Variant& V);

}  // namespace qel
