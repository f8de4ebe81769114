/*
 * Validates, formats and parses registry numbers held as plain integers whose last decimal digit
 * is the check digit. The parser first fixes the hyphen positions, then converts the remaining
 * digits and finally applies the check-digit test, so a true result means that all three stages
 * passed.
 */
#include "qel/chem/Qel_CData/cas.h"

#include <limits>

#include "qel/base/Qel_stringl/strings.h"
#include "qel/platform/rtl/chars.h"

namespace qel {

bool CheckCASNr(int32_t n) {
  if (n < 0) return false;
  const int32_t check = n % 10;
  int32_t sum = 0;
  int32_t weight = 1;
  for (int32_t rest = n / 10; rest > 0; rest /= 10, ++weight) sum += (rest % 10) * weight;
  return sum % 10 == check;
}

std::string FormatCASNr(int32_t n) {
  std::string s = std::to_string(n);
  if (s.size() < 4) s.insert(0, 4 - s.size(), '0');
  s.insert(s.size() - 3, 1, '-');
  // The position counts the hyphen just inserted: "7732185" became "7732-185" and now becomes
  // "7732-18-5".
  s.insert(s.size() - 1, 1, '-');
  return s;
}

namespace {

// Decimal conversion of the hyphen-free CAS text (it holds no "-"): an optional "+", then
// digits only. On failure Value holds what the leading digits gave, at most the 32-bit maximum.
bool CasDigitsToInt(std::string_view s, int32_t& Value) {
  size_t i = (!s.empty() && s[0] == '+') ? 1 : 0;
  const size_t firstDigit = i;
  int64_t v = 0;
  bool overflow = false;
  for (; i < s.size() && ascii::IsDigit(s[i]); ++i) {
    v = v * 10 + (s[i] - '0');
    // Clamping at each step keeps v far inside 64 bits however long the digit run is, while the
    // flag makes the conversion fail.
    if (v > std::numeric_limits<int32_t>::max()) {
      v = std::numeric_limits<int32_t>::max();
      overflow = true;
    }
  }
  Value = static_cast<int32_t>(v);
  return i == s.size() && i > firstDigit && !overflow;
}

}  // namespace

bool ConvertStrToCASNr(std::string_view s, int32_t& n) {
  const std::string t = StripLTBlanks(s);
  const size_t first = t.find('-');
  if (first == std::string::npos) return false;
  const size_t second = t.find('-', first + 1);
  if (second == std::string::npos || t.find('-', second + 1) != std::string::npos) return false;
  if (second != first + 3 || second + 2 != t.size()) return false;
  std::string digits = t;
  // The later hyphen goes first; erasing the earlier one would shift the index of the other.
  digits.erase(second, 1);
  digits.erase(first, 1);
  const bool converted = CasDigitsToInt(digits, n);
  return converted && CheckCASNr(n);
}

}  // namespace qel
