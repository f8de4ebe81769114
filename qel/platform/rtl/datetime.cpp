/*
 * Converts between calendar fields, Unix seconds and TDateTime. Decoding goes through ToStamp,
 * which rounds to whole milliseconds and splits off the day number, and DayNumberToYmd turns that
 * number into a date. Encoding checks the fields, counts days and milliseconds, and lets
 * ComposeDateTime join the two parts under the sign rule for dates before 1899-12-30. The Try
 * functions report bad fields by returning false, and their counterparts raise EConvertError.
 */
#include "qel/platform/rtl/datetime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

constexpr int kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                   {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
constexpr int64_t kDaysPer400Years = 146097;
constexpr int64_t kDaysPer100Years = 36524;
constexpr int64_t kDaysPer4Years = 1461;
constexpr int64_t kMaxDayNumber = 3652059;  // 9999-12-31

// A TDateTime rounded to the millisecond and split the classic way: the day number (0001-01-01
// is day 1) from the truncated quotient, the time of day from the absolute remainder.
struct TStamp {
  int64_t Day;
  int32_t MSec;
};

// For -1.25 the count is -108000000 ms: the quotient -1 gives day 693593 and the remainder
// -21600000 becomes 06:00. The absolute value is needed because the remainder takes the sign of
// the count.
TStamp ToStamp(TDateTime DateTime) {
  const int64_t ms = Round(DateTime * MSecsPerDay);
  return {ms / MSecsPerDay + DateDelta, static_cast<int32_t>(std::llabs(ms % MSecsPerDay))};
}

struct TYmd {
  int Year = 0, Month = 0, Day = 0;
};

// Peels off blocks of 400, 100, 4 and 1 years from a zero-based day count. A day outside the
// calendar gives 0, 0, 0.
TYmd DayNumberToYmd(int64_t Day) {
  TYmd r;
  if (Day < 1 || Day > kMaxDayNumber) return r;
  int64_t t = Day - 1;
  int64_t y = 1 + 400 * (t / kDaysPer400Years);
  t %= kDaysPer400Years;
  // Day 146097 is 0400-12-31: t is 146096, and 146096 / 36524 is 4, which would start a fifth
  // century. Held at 3, the later steps reach year 400 with t = 365, its last day.
  int64_t q = std::min<int64_t>(t / kDaysPer100Years, 3);  // the 400th year's extra day
  y += 100 * q;
  t -= q * kDaysPer100Years;
  y += 4 * (t / kDaysPer4Years);
  t %= kDaysPer4Years;
  q = std::min<int64_t>(t / 365, 3);  // the leap day at the end of a 4-year block
  y += q;
  t -= q * 365;
  r.Year = static_cast<int>(y);
  const int* days = kMonthDays[IsLeapYear(r.Year) ? 1 : 0];
  // Here t is the zero-based day within the year, less than the year's length, so the loop stops
  // by December.
  int m = 0;
  while (t >= days[m]) t -= days[m++];
  r.Month = m + 1;
  r.Day = static_cast<int>(t) + 1;
  return r;
}

}  // namespace

bool IsLeapYear(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

int DaysInAMonth(int Year, int Month) {
  if (Month < 1 || Month > 12) return 0;
  return kMonthDays[IsLeapYear(Year) ? 1 : 0][Month - 1];
}

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date) {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInAMonth(Year, Month)) return false;
  const int* days = kMonthDays[IsLeapYear(Year) ? 1 : 0];
  // Day becomes the day of the year.
  for (int m = 0; m < Month - 1; ++m) Day += days[m];
  const int y = Year - 1;
  // The full years before this one, with their leap days, plus the day of the year. For
  // 1970-01-01, y is 1969: 718685 + 492 - 19 + 4 + 1 - 693594 = 25569, which is UnixDateDelta.
  Date = static_cast<double>(y * 365 + y / 4 - y / 100 + y / 400 + Day - DateDelta);
  return true;
}

TDateTime EncodeDate(int Year, int Month, int Day) {
  TDateTime d = 0;
  if (!TryEncodeDate(Year, Month, Day, d)) throw EConvertError("Invalid argument to date encode");
  return d;
}

// Hour 24 and second 60 are refused, so the result stays below 1 and can't spill into the next
// day. Time is left unchanged on failure.
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Time) {
  if (Hour < 0 || Hour >= HoursPerDay || Min < 0 || Min >= MinsPerHour || Sec < 0 || Sec >= SecsPerMin || MSec < 0 ||
      MSec >= MSecsPerSec)
    return false;
  const int ms = ((Hour * MinsPerHour + Min) * SecsPerMin + Sec) * MSecsPerSec + MSec;
  Time = static_cast<double>(ms) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec) {
  TDateTime t = 0;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, t)) throw EConvertError("Invalid argument to time encode");
  return t;
}

// Only the whole part of ADate and the fraction of ATime count. Before day 0 the time is
// subtracted: -1 with 0.25 gives -1.25, which ToStamp reads back as 06:00.
TDateTime ComposeDateTime(TDateTime ADate, TDateTime ATime) {
  const double d = std::trunc(ADate);
  const double t = std::fabs(ATime - std::trunc(ATime));
  return d < 0 ? d - t : d + t;
}

TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec) {
  return ComposeDateTime(EncodeDate(Year, Month, Day), EncodeTime(Hour, Min, Sec, MSec));
}

void DecodeDate(TDateTime DateTime, uint16_t& Year, uint16_t& Month, uint16_t& Day) {
  const TYmd d = DayNumberToYmd(ToStamp(DateTime).Day);
  Year = static_cast<uint16_t>(d.Year);
  Month = static_cast<uint16_t>(d.Month);
  Day = static_cast<uint16_t>(d.Day);
}

void DecodeTime(TDateTime DateTime, uint16_t& Hour, uint16_t& Min, uint16_t& Sec, uint16_t& MSec) {
  int32_t ms = ToStamp(DateTime).MSec;
  MSec = static_cast<uint16_t>(ms % MSecsPerSec);
  ms /= MSecsPerSec;
  Sec = static_cast<uint16_t>(ms % SecsPerMin);
  ms /= SecsPerMin;
  Min = static_cast<uint16_t>(ms % MinsPerHour);
  Hour = static_cast<uint16_t>(ms / MinsPerHour);
}

void DecodeDateTime(TDateTime DateTime, uint16_t& Year, uint16_t& Month, uint16_t& Day, uint16_t& Hour, uint16_t& Min,
                    uint16_t& Sec, uint16_t& MSec) {
  DecodeDate(DateTime, Year, Month, Day);
  DecodeTime(DateTime, Hour, Min, Sec, MSec);
}

int DayOfWeek(TDateTime DateTime) {
  // Day 1 (0001-01-01) was a Monday.
  const int64_t day = ToStamp(DateTime).Day;
  // The remainder is negative for days before 0001-01-01, so 7 is added before the second one. Day
  // 1 gives 2, Monday; day 7 gives 1, Sunday.
  return static_cast<int>(((day % 7) + 7) % 7) + 1;
}

TDateTime IncMonth(TDateTime DateTime, int NumberOfMonths) {
  uint16_t y = 0, m = 0, d = 0;
  DecodeDate(DateTime, y, m, d);
  // Months are counted from year 0 in 64 bits, so no int argument overflows. 2024-01-31 plus 1
  // gives 24289, thus year 2024, month 2, and the day is cut to 29. Going back one month then
  // gives January 29, not 31.
  const int64_t months = int64_t{y} * 12 + (m - 1) + NumberOfMonths;
  const int64_t ny = months >= 0 ? months / 12 : -1;  // below year 0: invalid either way
  const int nm = static_cast<int>(months - ny * 12) + 1;
  if (ny < 1 || ny > 9999) throw EConvertError("Invalid argument to date encode");
  const int year = static_cast<int>(ny);
  const int day = std::min<int>(d, DaysInAMonth(year, nm));
  return ComposeDateTime(EncodeDate(year, nm, day), DateTime);
}

TDateTime UnixToDateTime(int64_t UnixTime) {
  int64_t days = UnixTime / SecsPerDay;
  int64_t secs = UnixTime % SecsPerDay;
  // Division truncates toward zero, so a negative remainder borrows a day: -1 becomes day -1 with
  // 86399 seconds, 1969-12-31 23:59:59.
  if (secs < 0) {
    secs += SecsPerDay;
    --days;
  }
  return ComposeDateTime(static_cast<double>(days) + UnixDateDelta, static_cast<double>(secs) / SecsPerDay);
}

int64_t DateTimeToUnix(TDateTime DateTime) {
  const TStamp s = ToStamp(DateTime);
  const int64_t days = s.Day - DateDelta - static_cast<int64_t>(UnixDateDelta);
  // The time of day is never negative, so adding it is right before 1970 too: 1969-12-31 23:59:59
  // gives -86400 + 86399 = -1. No time zone is applied.
  return days * SecsPerDay + s.MSec / MSecsPerSec;
}

TDateTime Now() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  const time_t secs = ts.tv_sec;
  tm local{};
  ::localtime_r(&secs, &local);
  // The C library counts years from 1900 and months from 0. A leap second may be reported as 60,
  // which EncodeTime would refuse, so it is held at 59.
  return ComposeDateTime(
      EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
      EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(ts.tv_nsec / 1000000)));
}

TDateTime Date() { return std::trunc(Now()); }

// Separate calls to Date and Time read the clock twice and may fall on either side of midnight;
// take both from one Now when they must match.
TDateTime Time() {
  const TDateTime n = Now();
  return n - std::trunc(n);
}

}  // namespace qel
