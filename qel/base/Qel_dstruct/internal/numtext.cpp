/*
 * Checks number text character by character and converts it only once its whole form is accepted.
 * Comparing where a digit run starts with where it ends reveals a missing run. The strict
 * conversions leave Value alone when they return false and hand accepted text to the library
 * scanners for the result.
 */
#include "qel/base/Qel_dstruct/internal/numtext.h"

#include "qel/platform/rtl/chars.h"
#include "qel/platform/rtl/formatsettings.h"

namespace qel::dstruct_internal {

namespace {

// Also keeps the exponent sum in IsFloatText far inside int: the loop stops at the first value
// above the limit, so nothing beyond 42009 is ever formed. StrictFloat does not apply this limit.
constexpr int kMaxExponent = 4200;

bool IsSeparator(char c, TDecPSep DecPSep) {
  switch (DecPSep) {
    case dsDot: return c == '.';
    case dsComma: return c == ',';
    case dsBoth: return c == '.' || c == ',';
    case dsSystem: return c == FormatSettings.DecimalSeparator;
  }
  return false;
}

size_t SkipDigits(std::string_view Text, size_t i) {
  while (i < Text.size() && ascii::IsDigit(Text[i])) ++i;
  return i;
}

}  // namespace

bool IsIntegerText(std::string_view Text) {
  size_t i = 0;
  if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) ++i;
  const size_t digits = i;
  i = SkipDigits(Text, i);
  return i > digits && i == Text.size();
}

bool IsFloatText(std::string_view Text, bool AllowExp, TDecPSep DecPSep) {
  size_t i = 0;
  while (i < Text.size() && Text[i] == ' ') ++i;
  if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) ++i;
  const size_t mantissa = i;
  i = SkipDigits(Text, i);
  if (i < Text.size() && IsSeparator(Text[i], DecPSep)) i = SkipDigits(Text, i + 1);
  if (i == mantissa) return false;  // empty, a sign alone, or an 'E' first
  if (!AllowExp || i >= Text.size() || (Text[i] != 'E' && Text[i] != 'e')) return true;
  ++i;
  if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) ++i;
  int exponent = 0;
  for (; i < Text.size() && ascii::IsDigit(Text[i]); ++i) {
    exponent = exponent * 10 + (Text[i] - '0');
    if (exponent > kMaxExponent) return false;
  }
  return true;
}

bool StrictFloat(std::string_view Text, double& Value) {
  size_t i = 0;
  if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) ++i;
  const size_t intStart = i;
  i = SkipDigits(Text, i);
  // Digits on one side of the point are enough: "5." and ".5" pass, "." alone does not.
  bool digits = i > intStart;
  if (i < Text.size() && Text[i] == '.') {
    const size_t frac = i + 1;
    i = SkipDigits(Text, frac);
    digits = digits || i > frac;
  }
  if (!digits) return false;
  if (i < Text.size() && (Text[i] == 'E' || Text[i] == 'e')) {
    ++i;
    if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) ++i;
    const size_t exp = i;
    i = SkipDigits(Text, i);
    if (i == exp) return false;
  }
  if (i != Text.size()) return false;
  int pos = 1;
  Value = ScanFloatInString(Text, true, dsDot, pos);
  return true;
}

bool StrictInt32(std::string_view Text, int32_t& Value) {
  if (!IsIntegerText(Text)) return false;
  // Text[0] exists here, since IsIntegerText rejects an empty text.
  const bool neg = Text[0] == '-';
  int64_t v = 0;
  for (char c : Text.substr(Text[0] == '+' || neg ? 1 : 0)) {
    v = v * 10 + (c - '0');
    // One above INT32_MAX may pass here because the sign decides below: 2147483648 fails there,
    // -2147483648 is accepted. Leaving at the first larger value keeps v from overflowing on long
    // digit strings.
    if (v > int64_t{INT32_MAX} + 1) return false;
  }
  if (neg ? v > int64_t{INT32_MAX} + 1 : v > INT32_MAX) return false;
  int pos = 1;
  Value = ScanDecimalInString(Text, pos);
  return true;
}

}  // namespace qel::dstruct_internal
