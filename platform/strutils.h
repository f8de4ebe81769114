// String helpers of the run-time layer. Strings hold one Windows-1252 byte per character;
// positions are 1-based where the routine says so.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qel {

// 1-based position of SubStr in S at or after Offset, 0 when absent or SubStr is empty.
int Pos(std::string_view SubStr, std::string_view S, int Offset = 1);
// Count characters from the 1-based Index; out-of-range parts are cut, never an error.
std::string Copy(std::string_view S, int Index, int Count);
// Removes Count characters from the 1-based Index (nothing when Index is outside S).
void Delete(std::string& S, int Index, int Count);
// Inserts Source before the 1-based Index (clamped to 1 .. Length + 1).
void Insert(std::string_view Source, std::string& S, int Index);
std::string StringOfChar(char Ch, int Count);

// Case folding of A-Z / a-z only.
char UpCase(char Ch);
char LoCase(char Ch);
std::string UpperCase(std::string_view S);
std::string LowerCase(std::string_view S);
bool SameText(std::string_view A, std::string_view B);
int CompareStr(std::string_view A, std::string_view B);
int CompareText(std::string_view A, std::string_view B);

// Case folding of the letters of Windows-1252 (A-Z, the accented letters, Š Œ Ž Ÿ).
char AnsiUpCase(char Ch);
char AnsiLoCase(char Ch);
std::string AnsiUpperCase(std::string_view S);
std::string AnsiLowerCase(std::string_view S);
bool AnsiSameText(std::string_view A, std::string_view B);
// Locale-style comparison: case-insensitive first, then case-sensitive as tie break.
int AnsiCompareText(std::string_view A, std::string_view B);
int AnsiCompareStr(std::string_view A, std::string_view B);

// Removes characters <= ' ' at the ends.
std::string Trim(std::string_view S);
std::string TrimLeft(std::string_view S);
std::string TrimRight(std::string_view S);

std::string IntToStr(int64_t Value);
std::string IntToHex(uint64_t Value, int Digits);
// Raises EConvertError ("'x' is not a valid integer value") on bad text.
int32_t StrToInt(std::string_view S);
int64_t StrToInt64(std::string_view S);
int32_t StrToIntDef(std::string_view S, int32_t Default);
bool TryStrToInt(std::string_view S, int32_t& Value);

// Conversion between the system code page and UTF-8 for hosts. Characters that Windows-1252
// cannot hold become '?'; bytes that it leaves undefined map to the C1 control of that code.
std::string Cp1252ToUtf8(std::string_view S);
std::string Utf8ToCp1252(std::string_view S);
// Unicode code point of a Windows-1252 byte.
char32_t Cp1252ToCodePoint(unsigned char Ch);

}  // namespace qel
