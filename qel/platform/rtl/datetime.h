// Dates and times as TDateTime: days since 1899-12-30 00:00 in a double, the fraction being the
// time of day. Before that day the integral part counts back and the time of day is still the
// absolute value of the fraction: -1.25 is 1899-12-29 06:00. Calendars are proleptic Gregorian,
// years 1 to 9999.
#pragma once

#include <cstdint>

#include "qel/platform/qelrtl_export.h"

namespace qel {

using TDateTime = double;

inline constexpr int HoursPerDay = 24;
inline constexpr int MinsPerHour = 60;
inline constexpr int SecsPerMin = 60;
inline constexpr int MSecsPerSec = 1000;
inline constexpr int MinsPerDay = HoursPerDay * MinsPerHour;
inline constexpr int SecsPerDay = MinsPerDay * SecsPerMin;
inline constexpr int MSecsPerDay = SecsPerDay * MSecsPerSec;
// Day number of 1899-12-30 when 0001-01-01 is day 1.
inline constexpr int DateDelta = 693594;
// TDateTime of 1970-01-01 00:00.
inline constexpr TDateTime UnixDateDelta = 25569.0;
inline constexpr TDateTime MinDateTime = -693593.0;         // 0001-01-01 00:00:00.000
inline constexpr TDateTime MaxDateTime = 2958465.99999999;  // 9999-12-31 23:59:59.999

// Local time of the system clock, to the millisecond.
QELRTL_EXPORT TDateTime Now();
QELRTL_EXPORT TDateTime Date();  // today at 00:00
QELRTL_EXPORT TDateTime Time();  // the time of day, in [0, 1)

QELRTL_EXPORT bool IsLeapYear(int Year);
// Days of Month (1..12) in Year; 0 for a month outside 1..12.
QELRTL_EXPORT int DaysInAMonth(int Year, int Month);

// Year 1..9999, Month 1..12, Day 1..days of the month; else false (or EConvertError
// "Invalid argument to date encode").
QELRTL_EXPORT bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date);
QELRTL_EXPORT TDateTime EncodeDate(int Year, int Month, int Day);
// Hour 0..23, Min 0..59, Sec 0..59, MSec 0..999; else false (or EConvertError
// "Invalid argument to time encode").
QELRTL_EXPORT bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Time);
QELRTL_EXPORT TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);
// The date of ADate with the time of day of ATime, following the sign rule above.
QELRTL_EXPORT TDateTime ComposeDateTime(TDateTime ADate, TDateTime ATime);
QELRTL_EXPORT TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec);

// The value is first rounded to the millisecond, so a time just short of midnight decodes as
// the next day at 00:00:00.000. Dates outside years 1..9999 decode as 0, 0, 0.
QELRTL_EXPORT void DecodeDate(TDateTime DateTime, uint16_t& Year, uint16_t& Month, uint16_t& Day);
QELRTL_EXPORT void DecodeTime(TDateTime DateTime, uint16_t& Hour, uint16_t& Min, uint16_t& Sec, uint16_t& MSec);
QELRTL_EXPORT void DecodeDateTime(TDateTime DateTime, uint16_t& Year, uint16_t& Month, uint16_t& Day, uint16_t& Hour,
                                  uint16_t& Min, uint16_t& Sec, uint16_t& MSec);
// 1 = Sunday .. 7 = Saturday.
QELRTL_EXPORT int DayOfWeek(TDateTime DateTime);
// The same day NumberOfMonths later (earlier when negative), cut to the length of the target
// month, with the time of day kept. Raises EConvertError when the year leaves 1..9999.
QELRTL_EXPORT TDateTime IncMonth(TDateTime DateTime, int NumberOfMonths = 1);

// Seconds since 1970-01-01 00:00 (milliseconds are dropped, toward earlier times).
QELRTL_EXPORT TDateTime UnixToDateTime(int64_t UnixTime);
QELRTL_EXPORT int64_t DateTimeToUnix(TDateTime DateTime);

}  // namespace qel
