// The run-time layer's default texts of a real number and of a date and time by pattern.
#pragma once

#include <string>
#include <string_view>

#include "qel/platform/qelrtl_export.h"
#include "qel/platform/rtl/datetime.h"
#include "qel/platform/rtl/formatsettings.h"

namespace qel {

// General form with the fewest significant digits that read back to the same double: fixed
// for decimal exponents -4 .. 14 ("0.0001", "1.5", "123456"), otherwise mantissa, 'E' and
// exponent without leading zeros or '+' ("1E-5", "2.5E20"). The point is the settings'
// DecimalSeparator; "NAN", "INF" and "-INF" for the non-finite values.
QELRTL_EXPORT std::string FloatToStr(double Value, const TFormatSettings& Settings);
QELRTL_EXPORT std::string FloatToStr(double Value);

// Date and time by pattern. Specifiers (either case): c (short date, then the long time unless
// it is midnight), d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right after an h or hh),
// yy yyyy, h hh (twelve-hour when an am/pm specifier follows), n nn, s ss, z zzz, t tt, am/pm,
// a/p, ampm, '/' (date separator), ':' (time separator); text in single or double quotes is
// copied without them, every other character as it is. An empty pattern means "c".
QELRTL_EXPORT std::string FormatDateTime(std::string_view Format, TDateTime DateTime, const TFormatSettings& Settings);
QELRTL_EXPORT std::string FormatDateTime(std::string_view Format, TDateTime DateTime);

}  // namespace qel
