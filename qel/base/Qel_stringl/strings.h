// Text toolbox of the string unit: search, trimming, fields and tokens, case, value lists.
//
// Texts are Windows-1252 bytes; positions are 1-based. A blank is the character 32 only, a
// control character one below 32. Case-insensitive comparisons lower-case both sides with
// AnsiLowerCase unless a routine says otherwise. No routine here raises.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "qel/base/Qel_stringl/unit.h"
#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/stringlist.h"
#include "qel/platform/rtl/types.h"

namespace qel {

// A set of character codes 0..255.
class QELFUNDIX_EXPORT TCharSet {
 public:
  constexpr TCharSet() = default;
  // Every byte of Chars (a string_view may hold NUL).
  constexpr explicit TCharSet(std::string_view Chars) {
    for (char c : Chars) Include(c);
  }
  constexpr void Include(char Ch) {
    const auto c = static_cast<unsigned char>(Ch);
    FBits[c >> 6] |= uint64_t{1} << (c & 63);
  }
  constexpr bool Contains(char Ch) const {
    const auto c = static_cast<unsigned char>(Ch);
    return ((FBits[c >> 6] >> (c & 63)) & 1) != 0;
  }

 private:
  uint64_t FBits[4] = {};
};

// Characters that separate words: NUL, LF, CR, blank and " # % ' ( ) * + , - . / : ; < = > [ \ ] { }.
inline constexpr TCharSet WordSeps{std::string_view("\0\n\r \"#%'()*+,-./:;<=>[\\]{}", 26)};

// ---------------------------------------------------------------------------------------------
// Search and count

// 1-based index of the first entry equal to Str, 0 when none.
QELFUNDIX_EXPORT int StringIx(std::string_view Str, std::span<const std::string> Table);
QELFUNDIX_EXPORT int StringIx(std::string_view Str, std::span<const std::string_view> Table);
QELFUNDIX_EXPORT int StringIx(std::string_view Str, std::initializer_list<std::string_view> Table);
// The same; CaseSensitive false compares the lower-cased texts.
QELFUNDIX_EXPORT int StringIx(std::string_view Str, bool CaseSensitive, std::span<const std::string> Table);
QELFUNDIX_EXPORT int StringIx(std::string_view Str, bool CaseSensitive, std::span<const std::string_view> Table);
QELFUNDIX_EXPORT int StringIx(std::string_view Str, bool CaseSensitive, std::initializer_list<std::string_view> Table);

// Position of the N-th non-overlapping occurrence of SubStr at or after StartPos (below 1 counts
// as 1); 0 when there are fewer, when N < 1 or when SubStr is empty.
QELFUNDIX_EXPORT int NumberedPos(std::string_view SubStr, std::string_view Str, int StartPos, int N, bool IgnoreCase);
// Counting backwards: the N-th occurrence that lies completely at or before StartPos (clamped
// to 1..length), counted from the right; the result is its forward position.
QELFUNDIX_EXPORT int NumberedPosBw(std::string_view SubStr, std::string_view Str, int StartPos, int N, bool IgnoreCase);
// Position of the last of the occurrences taken left to right without overlap, 0 if none.
QELFUNDIX_EXPORT int PosLast(std::string_view SubStr, std::string_view Str);
// Non-overlapping occurrences (0 for an empty SubStr).
QELFUNDIX_EXPORT int CountStringInString(std::string_view SubStr, std::string_view Str, bool CaseSensitive);
// Not case-sensitive: both sides upper-cased with AnsiUpCase.
QELFUNDIX_EXPORT int CountCharInString(char Ch, std::string_view Str, bool CaseSensitive);
QELFUNDIX_EXPORT int CountControlChars(std::string_view Str);
// Runs of two or more characters outside WordSeps that are ended by a separator.
QELFUNDIX_EXPORT int CountWords(std::string_view Str);
// 0 when there is none.
QELFUNDIX_EXPORT int FindFirstNonBlank(std::string_view Str);
QELFUNDIX_EXPORT int FindFirstDigit(std::string_view Str);
// Str is not empty and every character is Ch.
QELFUNDIX_EXPORT bool TestAllChar(std::string_view Str, char Ch);
// CharSet may use the macros //dig, //lc, //uc, //31dwn (codes 0..31) and //128up (128..255).
QELFUNDIX_EXPORT bool StringContains(std::string_view Str, std::string_view CharSet);
QELFUNDIX_EXPORT bool StringContainsOtherThan(std::string_view Str, std::string_view CharSet);
QELFUNDIX_EXPORT bool EqualAnsiStrings(std::string_view S1, std::string_view S2);
QELFUNDIX_EXPORT bool IsDigit(char Ch);
QELFUNDIX_EXPORT bool IsLetter(char Ch);  // A..Z, a..z
QELFUNDIX_EXPORT bool IsDigitLetter(char Ch);
QELFUNDIX_EXPORT bool IsHexChar(char Ch);
QELFUNDIX_EXPORT bool IsUmlaut(char Ch);  // the umlauts and sharp s of Windows-1252
// Every character a hex (decimal) digit; true for an empty text.
QELFUNDIX_EXPORT bool IsAllHex(std::string_view Str);
QELFUNDIX_EXPORT bool IsAllDec(std::string_view Str);
// The longest run of capitals A..Z is longer than one and than the count of a..z and digits.
QELFUNDIX_EXPORT bool IsAbbreviation(std::string_view Str);

// ---------------------------------------------------------------------------------------------
// Trimming, padding, cutting

QELFUNDIX_EXPORT std::string StripLTBlanks(std::string_view Str);
// Leading blanks removed, but the last character is always kept.
QELFUNDIX_EXPORT std::string StripLeadingBlanks(std::string_view Str);
// Trailing blanks removed, keeping at least one character.
QELFUNDIX_EXPORT std::string StripTrailingBlanks(std::string_view Str);
QELFUNDIX_EXPORT std::string StripLeadingChars(char Ch, std::string_view Str);
// The trailing run of Ch removed, keeping at least one character.
QELFUNDIX_EXPORT std::string StripTrailingChars(char Ch, std::string_view Str);
QELFUNDIX_EXPORT std::string RemoveCharInString(std::string_view Str, char Ch);
// Every run of Ch shortened to one Ch.
QELFUNDIX_EXPORT std::string RemoveMultiChars(std::string_view Str, char Ch);
QELFUNDIX_EXPORT std::string RemoveControlChars(std::string_view Str);
QELFUNDIX_EXPORT std::string ReplaceControlChars(std::string_view Str, char Ch);
QELFUNDIX_EXPORT std::string ReplaceCharInString(std::string_view Str, char OldCh, char NewCh);
// Every occurrence, left to right; inserted text is never searched again. An empty OldStr
// leaves the text as it is.
QELFUNDIX_EXPORT std::string ReplaceStringInString(std::string_view Str, std::string_view OldStr,
                                                   std::string_view NewStr, bool IgnoreCase);
QELFUNDIX_EXPORT std::string EnsureTrailingBkSlash(std::string_view Str);
// Ch appended (prepended) to a non-empty text that does not end (start) with it.
QELFUNDIX_EXPORT std::string EnsureTrailingChar(char Ch, std::string_view Str);
QELFUNDIX_EXPORT std::string EnsureLeadingChar(char Ch, std::string_view Str);
// Padded with blanks to Width (on the right / on the left / around), or cut to its first Width
// characters.
QELFUNDIX_EXPORT std::string LeftString(std::string_view Str, Byte Width);
QELFUNDIX_EXPORT std::string RightString(std::string_view Str, Byte Width);
QELFUNDIX_EXPORT std::string CenterString(std::string_view Str, Byte Width);
// Str when it fits MaxLen, else its first MaxLen - 2 characters and "..".
QELFUNDIX_EXPORT std::string AbbrevString(std::string_view Str, int MaxLen);
// Ch repeated Count times, Count limited to 1..255.
QELFUNDIX_EXPORT std::string MultiChar(char Ch, int Count);
QELFUNDIX_EXPORT std::string ReverseString(std::string_view Str);
// Str stripped, then blanks in front so that its first Ch stands at column Width (Width blanks
// when Str has no Ch).
QELFUNDIX_EXPORT std::string SortableNumericString(std::string_view Str, char Ch, int Width);
QELFUNDIX_EXPORT std::string BinString(bool Flag, std::string_view TrueText, std::string_view FalseText);

// ---------------------------------------------------------------------------------------------
// Fields, words and tokens

// Around the first occurrence of Trigger; empty texts when there is none. Strip removes the
// blanks at both ends of the parts.
QELFUNDIX_EXPORT std::string ExtractAfterTrigger(std::string_view Str, std::string_view Trigger, bool Strip);
QELFUNDIX_EXPORT std::string ExtractBeforeTrigger(std::string_view Str, std::string_view Trigger, bool Strip);
QELFUNDIX_EXPORT void SplitString(std::string_view Str, std::string_view Trigger, bool Strip, std::string& Before,
                                  std::string& After);
// The word (bounded by WordSeps) containing Pos; a separator at Pos is returned alone. Outside the
// text: empty, positions 0.
QELFUNDIX_EXPORT std::string ExtractWordFromString(std::string_view Str, int Pos);
QELFUNDIX_EXPORT std::string ExtractWordFromString(std::string_view Str, int Pos, int& StartPos, int& EndPos);
// Field Index (0-based) of Str split at Delim; empty for a negative Index or one past the last
// field. An empty Delim does not split: the whole text is field 0.
QELFUNDIX_EXPORT std::string ExtractSubString(std::string_view Str, int Index, std::string_view Delim);
// Splits at Delim into at most 1000 tokens (the last one holds the unsplit rest) and returns the
// count. A text without Delim, or an empty Delim, gives one token.
QELFUNDIX_EXPORT int Tokenize(std::string_view Str, std::string_view Delim, TStrArray& Tokens);
// The same; a Delim preceded by EscChar does not split, and the tokens are unescaped (a doubled
// EscChar becomes one, then EscChar + Delim becomes Delim).
QELFUNDIX_EXPORT int Tokenize(std::string_view Str, std::string_view Delim, char EscChar, TStrArray& Tokens);
// The delimiter of CSVDELIMITERS that occurs most often (the first on ties), csvUnknown for none.
QELFUNDIX_EXPORT TCSVDelimiters DetectCSVDelimiter(std::string_view Line);
// The next line from Pos on (Pos advances). Characters below 32 are never part of the line; the
// line ends at: mode 0 LF, 1 CR, 2 CR or LF, 3 CR after LF, 4 LF after CR, else only at the end.
// Eos is set when the text runs out before a line end (the last line of a text that ends with a
// line end comes with Eos false; the next call gives an empty line with Eos true).
QELFUNDIX_EXPORT std::string ReadLnString(std::string_view Str, int& Pos, bool& Eos, int EOLMode);

// ---------------------------------------------------------------------------------------------
// Case and character conversions

// Each letter A..Z / a..z to the other case.
QELFUNDIX_EXPORT std::string ChangeCase(std::string_view Str);
// The first letter (or character above 127) of each word upper-cased (a..z only change).
QELFUNDIX_EXPORT std::string CapitalizeString(std::string_view Str);
// Umlauts, sharp s and the micro sign spelled out in ASCII.
QELFUNDIX_EXPORT std::string ExpandDiphthongs(std::string_view Str);
// Every character other than 0..9, A..Z, a..z becomes '_'.
QELFUNDIX_EXPORT std::string ReduceStringToAZ09(std::string_view Str);
// Every character not allowed in a short (8.3) file name becomes '_'.
QELFUNDIX_EXPORT std::string ReduceStringToFN83CompliantChars(std::string_view Str);
// "\#hh" becomes the character with hex code hh, "\\" one backslash; other backslashes stay.
QELFUNDIX_EXPORT std::string ProcessHexChars(std::string_view Str);
// Pairs of blanks become tabs; optionally ": " becomes ":\t" and " +/-" becomes "\t+/-".
QELFUNDIX_EXPORT std::string ConvertToTabs(std::string_view Str, bool ColonTab, bool PlusMinusTab);

// ---------------------------------------------------------------------------------------------
// Values as text

// Mode 0 TRUE/FALSE, 1 T/F, 2 .T./.F., 3 1/0, 4 -1/0, 5 FF/00, 6 YES/NO, 7 GOOD/BAD; others as 0.
QELFUNDIX_EXPORT std::string BoolToStr(bool Value, int Mode);
// true, 1, +1, yes: tsTrue; false, -1, no: tsFalse (blanks and case ignored); else tsUndefined.
QELFUNDIX_EXPORT TTriState StrToTriState(std::string_view Str);
// Mode 1: 1 / -1 / 0; mode 2: yes / no / unknown; others: true / false / empty.
QELFUNDIX_EXPORT std::string TriStateToStr(TTriState State, int Mode);

// Comma-separated lists of values: at most MaxItems values when MaxItems > 0 (then "..." marks
// the rest), in brackets when Brackets, with a trailing comma when AppendComma.
QELFUNDIX_EXPORT std::string CreateParList(const TIntArray& Data, bool AppendComma, int MaxItems, bool Brackets);
QELFUNDIX_EXPORT std::string CreateParList(std::span<const int32_t> Data, bool AppendComma, int MaxItems,
                                           bool Brackets);
// Colours by name (ObtainColorName) when ColorNames, else as eight hex digits.
QELFUNDIX_EXPORT std::string CreateParList(std::span<const TColor> Data, bool AppendComma, int MaxItems, bool Brackets,
                                           bool ColorNames);
QELFUNDIX_EXPORT std::string CreateParList(std::span<const bool> Data, bool AppendComma, int MaxItems, bool Brackets);
QELFUNDIX_EXPORT std::string CreateParList(std::span<const Boolean> Data, bool AppendComma, int MaxItems,
                                           bool Brackets);
// Doubles by AutoFormatData(value, SigDigits).
QELFUNDIX_EXPORT std::string CreateParList(const TDoubleArray& Data, bool AppendComma, int MaxItems, int SigDigits,
                                           bool Brackets);
QELFUNDIX_EXPORT std::string CreateParList(std::span<const double> Data, bool AppendComma, int MaxItems, int SigDigits,
                                           bool Brackets);

}  // namespace qel
