// Format settings: separators, date and time patterns and names used when numbers and dates are
// turned into text. The process-wide FormatSettings is constant-initialised, so it holds its
// defaults before any start-up code runs; change it at start-up, before threads read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "qel/platform/qelrtl_export.h"

namespace qel {

// A string of at most Capacity bytes in a fixed array, usable in constant initialisation.
// Longer text is cut to the capacity on assignment (as short strings are).
class QELRTL_EXPORT TSettingString {
 public:
  static constexpr size_t Capacity = 63;

  constexpr TSettingString() = default;
  constexpr TSettingString(std::string_view S) { Assign(S); }  // NOLINT: implicit on purpose
  constexpr TSettingString(const char* S) : TSettingString(std::string_view(S)) {}
  TSettingString(const std::string& S) : TSettingString(std::string_view(S)) {}

  constexpr void Assign(std::string_view S) {
    FLength = static_cast<uint8_t>(S.size() < Capacity ? S.size() : Capacity);
    for (size_t i = 0; i < Capacity + 1; ++i) FData[i] = i < FLength ? S[i] : '\0';
  }
  constexpr std::string_view View() const { return std::string_view(FData, FLength); }
  constexpr operator std::string_view() const { return View(); }  // NOLINT: implicit on purpose
  std::string Str() const { return std::string(View()); }
  constexpr const char* c_str() const { return FData; }
  constexpr size_t Length() const { return FLength; }
  constexpr bool Empty() const { return FLength == 0; }

  friend constexpr bool operator==(const TSettingString& A, std::string_view B) { return A.View() == B; }

 private:
  char FData[Capacity + 1] = {};
  uint8_t FLength = 0;
};

// A default-constructed TFormatSettings holds the invariant settings (English names, '.' as the
// decimal separator, month/day/year dates). Day-name arrays start with Sunday: index
// DayOfWeek - 1.
struct QELRTL_EXPORT TFormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  char ListSeparator = ',';
  uint8_t CurrencyFormat = 0;
  uint8_t NegCurrFormat = 0;
  uint8_t CurrencyDecimals = 2;
  uint16_t TwoDigitYearCenturyWindow = 50;
  TSettingString CurrencyString = "$";
  TSettingString ShortDateFormat = "mm/dd/yyyy";
  TSettingString LongDateFormat = "dddd, mmmm d, yyyy";
  TSettingString ShortTimeFormat = "hh:nn";
  TSettingString LongTimeFormat = "hh:nn:ss";
  TSettingString TimeAMString = "AM";
  TSettingString TimePMString = "PM";
  TSettingString ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  TSettingString LongMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
  TSettingString ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  TSettingString LongDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
};

// The settings every conversion of the libraries uses unless it is given its own.
extern QELRTL_EXPORT TFormatSettings FormatSettings;

}  // namespace qel
