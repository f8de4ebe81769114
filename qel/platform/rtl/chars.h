// ASCII character classes. Text is Windows-1252 bytes; these classes never depend on the C
// locale and count no byte above 127 as a letter or digit.
#pragma once

namespace qel::ascii {

constexpr bool IsDigit(char Ch) { return Ch >= '0' && Ch <= '9'; }
constexpr bool IsUpper(char Ch) { return Ch >= 'A' && Ch <= 'Z'; }
constexpr bool IsLower(char Ch) { return Ch >= 'a' && Ch <= 'z'; }
constexpr bool IsLetter(char Ch) { return IsUpper(Ch) || IsLower(Ch); }
constexpr bool IsLetterOrDigit(char Ch) { return IsLetter(Ch) || IsDigit(Ch); }
constexpr bool IsHexDigit(char Ch) { return IsDigit(Ch) || (Ch >= 'A' && Ch <= 'F') || (Ch >= 'a' && Ch <= 'f'); }
// Letter, digit or underscore, not beginning with a digit: a component name.
constexpr bool IsIdentStart(char Ch) { return IsLetter(Ch) || Ch == '_'; }
constexpr bool IsIdentChar(char Ch) { return IsLetterOrDigit(Ch) || Ch == '_'; }
// Value of a hexadecimal digit, -1 for any other character.
constexpr int HexDigitValue(char Ch) {
  if (IsDigit(Ch)) return Ch - '0';
  if (Ch >= 'A' && Ch <= 'F') return Ch - 'A' + 10;
  if (Ch >= 'a' && Ch <= 'f') return Ch - 'a' + 10;
  return -1;
}
constexpr char ToUpper(char Ch) { return IsLower(Ch) ? static_cast<char>(Ch - 32) : Ch; }
constexpr char ToLower(char Ch) { return IsUpper(Ch) ? static_cast<char>(Ch + 32) : Ch; }

}  // namespace qel::ascii
