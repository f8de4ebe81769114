// String helpers of the run-time layer. Strings hold one Windows-1252 byte per character;
// positions are 1-based where the routine says so.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "qel/platform/qelrtl_export.h"

namespace qel {

// 1-based position of SubStr in S at or after Offset, 0 when absent or SubStr is empty.
QELRTL_EXPORT int Pos(std::string_view SubStr, std::string_view S, int Offset = 1);
// Count characters from the 1-based Index; out-of-range parts are cut, never an error.
QELRTL_EXPORT std::string Copy(std::string_view S, int Index, int Count);
// Removes Count characters from the 1-based Index (nothing when Index is outside S).
QELRTL_EXPORT void Delete(std::string& S, int Index, int Count);
// Inserts Source before the 1-based Index (clamped to 1 .. Length + 1).
QELRTL_EXPORT void Insert(std::string_view Source, std::string& S, int Index);
QELRTL_EXPORT std::string StringOfChar(char Ch, int Count);

// Case folding of A-Z / a-z only.
QELRTL_EXPORT char UpCase(char Ch);
QELRTL_EXPORT char LoCase(char Ch);
QELRTL_EXPORT std::string UpperCase(std::string_view S);
QELRTL_EXPORT std::string LowerCase(std::string_view S);
QELRTL_EXPORT bool SameText(std::string_view A, std::string_view B);
QELRTL_EXPORT int CompareStr(std::string_view A, std::string_view B);
QELRTL_EXPORT int CompareText(std::string_view A, std::string_view B);

// Case folding of the letters of Windows-1252 (A-Z, the accented letters, Š Œ Ž Ÿ).
QELRTL_EXPORT char AnsiUpCase(char Ch);
QELRTL_EXPORT char AnsiLoCase(char Ch);
QELRTL_EXPORT std::string AnsiUpperCase(std::string_view S);
QELRTL_EXPORT std::string AnsiLowerCase(std::string_view S);
QELRTL_EXPORT bool AnsiSameText(std::string_view A, std::string_view B);
// Locale-style comparison: case-insensitive first, then case-sensitive as tie break.
QELRTL_EXPORT int AnsiCompareText(std::string_view A, std::string_view B);
QELRTL_EXPORT int AnsiCompareStr(std::string_view A, std::string_view B);

// Removes characters <= ' ' at the ends.
QELRTL_EXPORT std::string Trim(std::string_view S);
QELRTL_EXPORT std::string TrimLeft(std::string_view S);
QELRTL_EXPORT std::string TrimRight(std::string_view S);

QELRTL_EXPORT std::string IntToStr(int64_t Value);
QELRTL_EXPORT std::string IntToHex(uint64_t Value, int Digits);
// Raises EConvertError ("'x' is not a valid integer value") on bad text.
QELRTL_EXPORT int32_t StrToInt(std::string_view S);
QELRTL_EXPORT int64_t StrToInt64(std::string_view S);
QELRTL_EXPORT int32_t StrToIntDef(std::string_view S, int32_t Default);
QELRTL_EXPORT bool TryStrToInt(std::string_view S, int32_t& Value);

// Conversion between the system code page and UTF-8 for hosts. Characters that Windows-1252
// cannot hold become '?'; bytes that it leaves undefined map to the C1 control of that code.
QELRTL_EXPORT std::string Cp1252ToUtf8(std::string_view S);
QELRTL_EXPORT std::string Utf8ToCp1252(std::string_view S);
// Unicode code point of a Windows-1252 byte.
QELRTL_EXPORT char32_t Cp1252ToCodePoint(unsigned char Ch);
// The Windows-1252 byte of a code point; '?' for one the code page lacks.
QELRTL_EXPORT char CodePointToCp1252(char32_t CodePoint);

}  // namespace qel
