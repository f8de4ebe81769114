/*
 * Checks the date and time functions, where a TDateTime is a count of days from 1899-12-30 with
 * the time of day as its fraction. Tables of known values and a walk over the whole calendar are
 * encoded, decoded and compared, mostly with exact equality. Negative values get cases of their
 * own because their fraction is taken without its sign. The end of the code checks the format
 * settings, partly at compile time.
 */
#include "qel/platform/rtl/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/formatsettings.h"

namespace qel {
namespace {

struct Ymd {
  int y, m, d;
};

Ymd DecodeYmd(TDateTime t) {
  uint16_t y = 0, m = 0, d = 0;
  DecodeDate(t, y, m, d);
  return {y, m, d};
}

// Gives the decoded time as text, so a table can state it as one string and a failure shows all
// four fields.
std::string Hms(TDateTime t) {
  uint16_t h = 0, n = 0, s = 0, ms = 0;
  DecodeTime(t, h, n, s, ms);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u.%03u", h, n, s, ms);
  return buf;
}

TEST(DateTime, EncodeDateAnchors) {
  struct Case {
    int y, m, d;
    double value;
  } cases[] = {
      {1899, 12, 30, 0},   {1899, 12, 31, 1},   {1900, 1, 1, 2},     {1899, 12, 29, -1}, {1900, 3, 1, 61},
      {2000, 1, 1, 36526}, {2000, 3, 1, 36586}, {1970, 1, 1, 25569}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.value) << c.y << "-" << c.m << "-" << c.d;
    const Ymd r = DecodeYmd(c.value);
    // Packs the date into one number for a single comparison: 2000-03-01 becomes 20000301. Months
    // and days stay below 100, so the fields cannot run into each other.
    EXPECT_EQ(r.y * 10000 + r.m * 100 + r.d, c.y * 10000 + c.m * 100 + c.d);
  }
}

TEST(DateTime, EveryDayDecodesToWhatEncodedIt) {
  // Walk the calendar day by day: each day number must be one more than the previous.
  double expect = MinDateTime;
  for (int y = 1; y <= 9999; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1, n = DaysInAMonth(y, m); d <= n; ++d) {
        const TDateTime t = EncodeDate(y, m, d);
        ASSERT_EQ(t, expect) << y << "-" << m << "-" << d;
        // The added 18 hours must not move the date. ComposeDateTime takes the fraction away from
        // a negative day, so day -3 becomes -3.75 and still decodes as day -3; a plain sum would
        // give -2.25, which is day -2.
        const Ymd r = DecodeYmd(ComposeDateTime(t, 0.75));
        ASSERT_TRUE(r.y == y && r.m == m && r.d == d) << y << "-" << m << "-" << d;
        expect += 1;
      }
    }
  }
  // The loop leaves expect one past the last day, so 9999-12-31 is expect - 1.
  EXPECT_EQ(expect - 1, std::trunc(MaxDateTime));
}

TEST(DateTime, InvalidArgumentsAreRefused) {
  const int dates[][3] = {{0, 1, 1},    {10000, 1, 1}, {2001, 2, 29}, {1900, 2, 29}, {2000, 13, 1},
                          {2000, 0, 1}, {2000, 1, 0},  {2000, 4, 31}, {-5, 1, 1},    {2000, 1, 32}};
  for (const auto& d : dates) {
    // A recognisable start value shows that a refused date leaves the output untouched.
    TDateTime out = 123;
    EXPECT_FALSE(TryEncodeDate(d[0], d[1], d[2], out)) << d[0] << "-" << d[1] << "-" << d[2];
    EXPECT_EQ(out, 123);
    // Written out instead of using EXPECT_THROW because the message is checked too. ADD_FAILURE is
    // reached only if nothing was thrown, and the loop then goes on with the next date.
    try {
      EncodeDate(d[0], d[1], d[2]);
      ADD_FAILURE() << "encoded " << d[0] << "-" << d[1] << "-" << d[2];
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "Invalid argument to date encode");
    }
  }
  const int times[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}, {0, 0, 0, -1}};
  for (const auto& t : times) {
    TDateTime out = 0;
    EXPECT_FALSE(TryEncodeTime(t[0], t[1], t[2], t[3], out));
    try {
      EncodeTime(t[0], t[1], t[2], t[3]);
      ADD_FAILURE() << "encoded " << t[0] << ":" << t[1] << ":" << t[2] << "." << t[3];
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "Invalid argument to time encode");
    }
  }
  // Years divisible by 100 are leap years only when 400 divides them too: 2000 is one, 1900 and
  // 2100 are not.
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_EQ(DaysInAMonth(2000, 2), 29);
  EXPECT_EQ(DaysInAMonth(2100, 2), 28);
  // A month outside 1 to 12 gives 0 days instead of an exception.
  EXPECT_EQ(DaysInAMonth(2000, 13), 0);
}

TEST(DateTime, TimeDecodingRoundsToTheMillisecond) {
  struct Case {
    double value;
    const char* hms;
  } cases[] = {
      {0.5, "12:00:00.000"},
      {0.25, "06:00:00.000"},
      {1.0 / 3.0, "08:00:00.000"},
      {2.0 / 3.0, "16:00:00.000"},
      {0.999999999999, "00:00:00.000"},  // rounds up into the next day
      {0.0000000057, "00:00:00.000"},    // 0.49 ms
      {0.0000000058, "00:00:00.001"},    // 0.501 ms
      {-1.25, "06:00:00.000"},           // time of day is the absolute fraction
      {36526.75, "18:00:00.000"},
      {2958465.99999999, "23:59:59.999"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hms(c.value), c.hms) << c.value;
  // Every encodable time of a day (at a stride through the milliseconds) decodes exactly,
  // also when it sits on a large date.
  for (int h = 0; h < 24; ++h)
    for (int n = 0; n < 60; ++n)
      for (int s = 0; s < 60; s += 7)
        for (int ms : {0, 1, 499, 500, 998, 999}) {
          uint16_t hh, nn, ss, mm;
          const TDateTime t = EncodeTime(h, n, s, ms);
          // Near 2958465 neighbouring doubles lie about 0.04 ms apart, so the sum is slightly off,
          // but by far less than the half millisecond that would round to a wrong value.
          for (TDateTime d : {0.0, 2958465.0}) {
            DecodeTime(d + t, hh, nn, ss, mm);
            ASSERT_TRUE(hh == h && nn == n && ss == s && mm == ms) << h << ":" << n << ":" << s << "." << ms;
          }
        }
}

TEST(DateTime, NegativeValuesCountBackWithTheTimeAsAbsoluteFraction) {
  struct Case {
    double value;
    Ymd date;
    int dayOfWeek;
  } cases[] = {
      {-1.25, {1899, 12, 29}, 6},                                           // Friday
      {-0.5, {1899, 12, 30}, 7},                                            // the fraction alone does not go back a day
      {-1.0, {1899, 12, 29}, 6},       {-0.9999999999, {1899, 12, 29}, 6},  // rounds to -1 day exactly
      {0, {1899, 12, 30}, 7},                                               // Saturday
      {1.5, {1899, 12, 31}, 1},                                             // Sunday
      {36526, {2000, 1, 1}, 7},        {MinDateTime, {1, 1, 1}, 2},         // Monday
      {MinDateTime - 1, {0, 0, 0}, 1}, {MaxDateTime + 1, {0, 0, 0}, 7},
  };
  for (const auto& c : cases) {
    const Ymd r = DecodeYmd(c.value);
    EXPECT_TRUE(r.y == c.date.y && r.m == c.date.m && r.d == c.date.d)
        << c.value << " gave " << r.y << "-" << r.m << "-" << r.d;
    EXPECT_EQ(DayOfWeek(c.value), c.dayOfWeek) << c.value;
  }
  // 1899-12-29 is day -1 and six hours are 0.25, taken away from it to give -1.25.
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
  EXPECT_EQ(ComposeDateTime(-3, 0.5), -3.5);
  uint16_t y, m, d, h, n, s, ms;
  // Day -2 is 1899-12-28, and the fraction 0.75 is 18:00.
  DecodeDateTime(-2.75, y, m, d, h, n, s, ms);
  EXPECT_EQ(std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d) + " " + std::to_string(h),
            "1899-12-28 18");
}

TEST(DateTime, IncMonthCutsToTheMonthLengthAndKeepsTheTime) {
  struct Case {
    TDateTime from;
    int months;
    TDateTime to;
  } cases[] = {
      {EncodeDateTime(2000, 1, 31, 13, 0, 0, 0), 1, EncodeDateTime(2000, 2, 29, 13, 0, 0, 0)},
      {EncodeDateTime(2001, 3, 31, 0, 0, 0, 0), -1, EncodeDateTime(2001, 2, 28, 0, 0, 0, 0)},
      {EncodeDate(2000, 12, 15), 1, EncodeDate(2001, 1, 15)},
      {EncodeDate(2000, 1, 15), -13, EncodeDate(1998, 12, 15)},
      {EncodeDate(2000, 5, 5), 0, EncodeDate(2000, 5, 5)},
      {EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1, EncodeDateTime(1899, 11, 29, 6, 0, 0, 0)},
  };
  // The day is cut only when the target month is shorter: January 31 plus one month is February 29
  // in 2000. Going back 13 months from January 2000 crosses two year ends, to December 1998.
  for (const auto& c : cases) EXPECT_EQ(IncMonth(c.from, c.months), c.to) << c.from << " " << c.months;
  // These would land in the years 10000 and 0, just outside the range that can be encoded.
  EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
  EXPECT_THROW(IncMonth(EncodeDate(1, 1, 1), -1), EConvertError);
}

TEST(DateTime, UnixTimeConversions) {
  EXPECT_EQ(UnixToDateTime(0), UnixDateDelta);
  EXPECT_EQ(UnixToDateTime(86400 + 21600), UnixDateDelta + 1.25);
  EXPECT_EQ(DateTimeToUnix(UnixDateDelta + 1.25), 86400 + 21600);
  // Before 1899-12-30 the time of day still counts forward within its day.
  const int64_t t = -2209248000 + 6 * 3600;  // 1899-12-29 06:00 UTC
  // The seconds are 25570 days before 1970 plus six hours. Dividing and adding 25569 would give
  // -0.75, which means 18:00 on 1899-12-30; the day -1 and the time 0.25 have to be joined as
  // -1.25.
  EXPECT_EQ(UnixToDateTime(t), -1.25);
  EXPECT_EQ(DateTimeToUnix(-1.25), t);
}

TEST(DateTime, ClockReadingsAgree) {
  const TDateTime before = Now();
  const TDateTime d = Date();
  const TDateTime t = Time();
  EXPECT_EQ(d, std::trunc(d));
  EXPECT_GE(t, 0.0);
  EXPECT_LT(t, 1.0);
  // Fails on a machine whose clock is set before 2020.
  EXPECT_GE(DecodeYmd(before).y, 2020);
  // The three readings lie within a second of each other unless midnight falls between them.
  EXPECT_TRUE(std::fabs(d + t - before) < 1.0 / SecsPerDay || d != std::trunc(before));
}

// The settings are usable in constant initialisation (e.g. by start-up code of any library).
constexpr TFormatSettings kDefaults{};
// These are evaluated by the compiler, so a default that needed run-time work would stop the
// build. Both name tables count from 0: September is 8, and Sunday is 0 although DayOfWeek gives
// it 1.
static_assert(kDefaults.DecimalSeparator == '.');
static_assert(kDefaults.LongMonthNames[8] == "September");
static_assert(kDefaults.LongDayNames[0] == "Sunday");

TEST(FormatSettings, StartWithTheDefaultsAndCutOverlongText) {
  // Reads the global settings, so it holds only while nothing that ran earlier in the process has
  // changed them.
  EXPECT_EQ(FormatSettings.DecimalSeparator, '.');
  EXPECT_EQ(FormatSettings.ShortDateFormat, kDefaults.ShortDateFormat.View());
  TFormatSettings fs;
  // The text must be longer than TSettingString::Capacity, or nothing is cut and the next two
  // checks fail.
  fs.LongDateFormat = std::string(100, 'd');
  EXPECT_EQ(fs.LongDateFormat.Length(), TSettingString::Capacity);
  EXPECT_EQ(fs.LongDateFormat.Str(), std::string(TSettingString::Capacity, 'd'));
  fs.ShortDateFormat = "yyyy-mm-dd";
  EXPECT_STREQ(fs.ShortDateFormat.c_str(), "yyyy-mm-dd");
}

}  // namespace
}  // namespace qel
