/*
 * Checks the text made from doubles and date-times against tables of inputs and expected strings.
 * FloatToStr takes its decimal separator from the settings passed in, and some of its results go
 * back through Val to show that no digit was lost. FormatDateTime renders one fixed moment through
 * many formats, then with other separators, at midnight and without settings.
 */
#include "qel/platform/rtl/textformat.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "qel/platform/rtl/datetime.h"
#include "qel/platform/rtl/formatsettings.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {
namespace {

TEST(FloatToStr, GeneralFormWithRoundTripDigits) {
  struct Case {
    double value;
    const char* text;
  };
  // Plain notation runs from 0.0001 up to values below 1e15: 1e14 is written out in full, while
  // 1e15 and 0.00001 take an exponent. Negative zero loses its sign.
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1.5, "1.5"},
      {-2.0, "-2"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {-1.5e-7, "-1.5E-7"},
      {123456.0, "123456"},
      {1e14, "100000000000000"},
      {123456789012345.6, "123456789012345.6"},
      {1e15, "1E15"},
      {2.5e20, "2.5E20"},
      {1.7976931348623157e308, "1.7976931348623157E308"},
      {5e-324, "5E-324"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
      {std::nan(""), "NAN"},
  };
  const TFormatSettings invariant;
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value, invariant), c.text) << c.text;
  TFormatSettings comma;
  comma.DecimalSeparator = ',';
  EXPECT_EQ(FloatToStr(-2.25, comma), "-2,25");
  EXPECT_EQ(FloatToStr(1.5e-9, comma), "1,5E-9");
  // Every finite text reads back to the same value.
  for (double v : {1.0 / 3, 2.0 / 3e-9, 6.02214076e23, -9.87654321e-100}) {
    double back = 0;
    int code = 0;
    Val(FloatToStr(v, invariant), back, code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(back, v);
  }
}

TEST(FormatDateTime, Specifiers) {
  const TDateTime t = EncodeDateTime(2024, 3, 7, 14, 5, 9, 45);  // a Thursday
  const TFormatSettings s;
  struct Case {
    const char* format;
    const char* text;
  };
  // Quoted parts are copied as they stand, so 'd' gives a letter and the bare d after it gives 7.
  // An empty format acts like "c".
  const Case cases[] = {
      {"yyyy-mm-dd", "2024-03-07"},
      {"yy/m/d", "24/3/7"},
      {"hh:nn:ss.zzz", "14:05:09.045"},
      {"h:m", "14:5"},  // m after h is the minute
      {"hh:mm", "14:05"},
      {"h:mm am/pm", "2:05 pm"},
      {"H AM/PM", "2 PM"},
      {"h a/p", "2 p"},
      {"h ampm", "2 PM"},
      {"ddd dddd", "Thu Thursday"},
      {"mmm mmmm", "Mar March"},
      {"ddddd", "03/07/2024"},
      {"dddddd", "Thursday, March 7, 2024"},
      {"t", "14:05"},
      {"tt", "14:05:09"},
      {"c", "03/07/2024 14:05:09"},
      {"", "03/07/2024 14:05:09"},
      {"'d' \"yyyy\" d", "d yyyy 7"},
      {"z", "45"},
      {"[x]", "[x]"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.format, t, s), c.text) << c.format;
  // "c" drops the time when it is exactly midnight.
  EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 3, 7), s), "03/07/2024");
  // Hour 0 is written as 12 on the twelve-hour clock.
  EXPECT_EQ(FormatDateTime("hh am/pm", EncodeDateTime(2024, 1, 1, 0, 0, 0, 0), s), "12 am");
  TFormatSettings de;
  de.DateSeparator = '.';
  de.TimeSeparator = '-';
  // "/" and ":" in a format stand for the separators in the settings, so they come out as "." and
  // "-" here.
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", t, de), "07.03.2024 14-05");
  EXPECT_EQ(FormatDateTime("yyyy", t), "2024");
}

}  // namespace
}  // namespace qel
