/*
 * Turns doubles and date-times into text using the separators, names and patterns of a
 * TFormatSettings. Real numbers get their digits from std::to_chars and are then laid out by
 * decimal exponent. Dates are decoded once into TDateParts, after which TDateFormatter walks the
 * pattern from left to right and appends to a single output string. Specifiers that stand for a
 * whole settings pattern re-enter the same walk one level deeper, so nested text lands in its
 * place. The overloads without settings pass FormatSettings.
 */
#include "qel/platform/rtl/textformat.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "qel/platform/rtl/chars.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

std::string FloatToStr(double Value, const TFormatSettings& Settings) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  // Negative zero compares equal too, so it loses its sign here instead of coming out as "-0".
  if (Value == 0) return "0";
  // The shortest round-trip digits, then laid out in the general form.
  char buf[64];
  // to_chars ignores the locale, so the mantissa's point is a '.' everywhere: 1234.5 gives
  // "1.2345e+03", hence the digits "12345" and exponent 3.
  const auto r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::scientific);
  const std::string_view sci(buf, static_cast<size_t>(r.ptr - buf));
  const bool neg = sci.front() == '-';
  const size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(neg ? 1 : 0, e - (neg ? 1 : 0)))
    if (c != '.') digits += c;
  // atoi takes the sign and leading zeros ("+03" is 3, "-05" is -5). It needs a terminated string,
  // which a string_view does not promise, hence the copy.
  const int exp10 = std::atoi(std::string(sci.substr(e + 1)).c_str());
  const char sep = Settings.DecimalSeparator;
  std::string s = neg ? "-" : "";
  if (exp10 >= -4 && exp10 <= 14) {
    if (exp10 < 0) {
      s += '0';
      s += sep;
      // 0.00015 has the digits "15" and exponent -4, so three zeros go between the separator and
      // the digits.
      s.append(static_cast<size_t>(-exp10 - 1), '0');
      s += digits;
    } else {
      // Exponent 3 means four integer digits: "12345" splits into "1234" and "5", while "12" (from
      // 1200) is padded with two zeros and gets no separator.
      const auto intDigits = static_cast<size_t>(exp10) + 1;
      if (digits.size() <= intDigits) {
        s += digits;
        s.append(intDigits - digits.size(), '0');
      } else {
        s += digits.substr(0, intDigits);
        s += sep;
        s += digits.substr(intDigits);
      }
    }
  } else {
    s += digits[0];
    // A lone digit takes no separator, so 1e20 becomes "1E20".
    if (digits.size() > 1) {
      s += sep;
      s += digits.substr(1);
    }
    s += 'E';
    s += std::to_string(exp10);
  }
  return s;
}

std::string FloatToStr(double Value) { return FloatToStr(Value, FormatSettings); }

namespace {

struct TDateParts {
  uint16_t Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0;
  int DayOfWeek = 0;
};

// MinDigits only pads and never cuts: 7 with 2 gives "07", 123 with 2 stays "123".
std::string Number(int Value, int MinDigits) {
  std::string s = std::to_string(Value);
  if (static_cast<int>(s.size()) < MinDigits) s.insert(0, static_cast<size_t>(MinDigits) - s.size(), '0');
  return s;
}

// At must not exceed S.size(), or the unsigned subtraction wraps. The size test rejects a tail
// shorter than Word.
bool StartsWithText(std::string_view S, size_t At, std::string_view Word) {
  return S.size() - At >= Word.size() && SameText(S.substr(At, Word.size()), Word);
}

class TDateFormatter {
 public:
  // Settings is held by reference and must outlive the formatter.
  TDateFormatter(TDateTime DT, const TFormatSettings& Settings) : FSettings(Settings) {
    DecodeDateTime(DT, FParts.Year, FParts.Month, FParts.Day, FParts.Hour, FParts.Min, FParts.Sec, FParts.MSec);
    FParts.DayOfWeek = DayOfWeek(DT);
  }

  // Depth limits the nesting of the settings' own patterns (c, ddddd, t ...).
  void Append(std::string_view F, int Depth) {
    // The caller's pattern runs at depth 0 and nested ones at 1 and 2. Anything deeper adds
    // nothing, so a ShortDateFormat that itself contains "c" ends instead of recursing for ever.
    if (Depth > 2) return;
    // The previous specifier letter. Literals and quoted text leave it alone, which is how the
    // "mm" of "h:mm" still sees the hour before it. A nested pattern starts with its own copy.
    char last = ' ';
    bool twelveHour = false;
    size_t i = 0;
    while (i < F.size()) {
      char token = F[i];
      if (token == '\'' || token == '"') {
        const size_t end = F.find(token, i + 1);
        // Without a closing quote the rest of the pattern is copied; two quotes in a row copy
        // nothing.
        const size_t stop = end == std::string_view::npos ? F.size() : end;
        FOut.append(F.substr(i + 1, stop - i - 1));
        i = stop == F.size() ? stop : stop + 1;
        continue;
      }
      if (!ascii::IsLetter(token)) {
        if (token == '/')
          FOut += FSettings.DateSeparator;
        else if (token == ':')
          FOut += FSettings.TimeSeparator;
        else
          FOut += token;
        ++i;
        continue;
      }
      token = UpCase(token);
      // The changed token is also what goes into last, so in "h:n m" or "h:m m" the final m is a
      // month again.
      if (token == 'M' && last == 'H') token = 'N';
      last = token;
      const size_t start = i;
      size_t count = 1;
      while (start + count < F.size() && UpCase(F[start + count]) == UpCase(F[start])) ++count;
      // Moves past the whole run of one letter. The 'A' case sets i again, because its forms mix
      // letters.
      i = start + count;
      switch (token) {
        case 'C':
          Append(FSettings.ShortDateFormat.View(), Depth + 1);
          if (FParts.Hour || FParts.Min || FParts.Sec || FParts.MSec) {
            FOut += ' ';
            Append(FSettings.LongTimeFormat.View(), Depth + 1);
          }
          break;
        case 'D':
          if (count <= 2)
            FOut += Number(FParts.Day, static_cast<int>(count));
          else if (count == 3)
            FOut += DayName(FSettings.ShortDayNames);
          else if (count == 4)
            FOut += DayName(FSettings.LongDayNames);
          else if (count == 5)
            Append(FSettings.ShortDateFormat.View(), Depth + 1);
          else
            Append(FSettings.LongDateFormat.View(), Depth + 1);
          break;
        case 'M':
          if (count <= 2)
            FOut += Number(FParts.Month, static_cast<int>(count));
          else if (FParts.Month >= 1 && FParts.Month <= 12)
            FOut += (count == 3 ? FSettings.ShortMonthNames : FSettings.LongMonthNames)[FParts.Month - 1].View();
          break;
        case 'Y': FOut += count <= 2 ? Number(FParts.Year % 100, 2) : Number(FParts.Year, 4); break;
        case 'H': {
          // The search starts just past this hour. Once found, the twelve-hour form holds for
          // later hours of the same pattern.
          if (!twelveHour) twelveHour = AmPmFollows(F, i);
          int h = FParts.Hour;
          // Hour 0 becomes 12, 12 stays and 15 becomes 3.
          if (twelveHour) h = h == 0 ? 12 : (h > 12 ? h - 12 : h);
          FOut += Number(h, count >= 2 ? 2 : 1);
          break;
        }
        case 'N': FOut += Number(FParts.Min, count >= 2 ? 2 : 1); break;
        case 'S': FOut += Number(FParts.Sec, count >= 2 ? 2 : 1); break;
        case 'Z': FOut += Number(FParts.MSec, count >= 3 ? 3 : static_cast<int>(count)); break;
        case 'T':
          Append(count == 1 ? FSettings.ShortTimeFormat.View() : FSettings.LongTimeFormat.View(), Depth + 1);
          break;
        case 'A':
          // The am/pm forms copy their letters from the pattern, so their case is kept.
          if (StartsWithText(F, start, "am/pm")) {
            // Offset 0 picks the first two letters and offset 3 the two after the slash.
            FOut.append(F.substr(start + (FParts.Hour >= 12 ? 3 : 0), 2));
            i = start + 5;
          } else if (StartsWithText(F, start, "a/p")) {
            FOut += F[start + (FParts.Hour >= 12 ? 2 : 0)];
            i = start + 3;
          } else if (StartsWithText(F, start, "ampm")) {
            FOut += (FParts.Hour >= 12 ? FSettings.TimePMString : FSettings.TimeAMString).View();
            i = start + 4;
          } else {
            // Copies one letter, not the run, so that a specifier can still begin at the next 'a'.
            FOut += F[start];
            i = start + 1;
          }
          break;
        default: FOut.append(F.substr(start, count)); break;
      }
    }
  }

  const std::string& Result() const { return FOut; }

 private:
  std::string DayName(const TSettingString (&Names)[7]) const {
    return FParts.DayOfWeek >= 1 && FParts.DayOfWeek <= 7 ? Names[FParts.DayOfWeek - 1].Str() : std::string();
  }

  // An am/pm specifier later in the pattern (outside quotes, before the next hour) makes the
  // hour a twelve-hour one.
  static bool AmPmFollows(std::string_view F, size_t From) {
    bool quoted = false;
    for (size_t j = From; j < F.size(); ++j) {
      const char c = F[j];
      if (c == '\'' || c == '"') quoted = !quoted;
      if (quoted) continue;
      if (c == 'h' || c == 'H') return false;
      if (c == 'a' || c == 'A')
        return StartsWithText(F, j, "am/pm") || StartsWithText(F, j, "a/p") || StartsWithText(F, j, "ampm");
    }
    return false;
  }

  const TFormatSettings& FSettings;
  TDateParts FParts;
  std::string FOut;
};

}  // namespace

std::string FormatDateTime(std::string_view Format, TDateTime DateTime, const TFormatSettings& Settings) {
  // Append adds to the output without clearing it, so each call uses a fresh formatter.
  TDateFormatter f(DateTime, Settings);
  f.Append(Format.empty() ? std::string_view("c") : Format, 0);
  return f.Result();
}

std::string FormatDateTime(std::string_view Format, TDateTime DateTime) {
  return FormatDateTime(Format, DateTime, FormatSettings);
}

}  // namespace qel
