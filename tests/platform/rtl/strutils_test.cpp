/*
 * Tests the string helpers through tables of inputs and expected results: one-based cutting and
 * searching, case folding, trimming, number conversion and the mapping between Windows-1252 and
 * UTF-8. Strings are treated as bytes, and the plain functions fold ASCII letters while the Ansi
 * ones also fold the accented letters of Windows-1252. Whole-range loops over the 256 byte values
 * back up the tables for folding and code page conversion. Out-of-range arguments get as much
 * attention as ordinary ones, because the helpers differ in whether they clamp, ignore or raise.
 */
#include "qel/platform/rtl/strutils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "qel/platform/rtl/exceptions.h"

namespace qel {
namespace {

// Built with an explicit length of one, so that byte 0 gives a string holding a NUL and not an
// empty one.
std::string Byte(int b) { return std::string(1, static_cast<char>(b)); }

TEST(StrUtils, CopyCutsOutOfRangePartsAndTreatsIndexBelowOneAsOne) {
  struct Case {
    std::string_view s;
    int index, count;
    std::string expected;
  } cases[] = {
      {"abcde", 1, 2, "ab"},
      {"abcde", 2, 3, "bcd"},
      {"abcde", 4, 10, "de"},
      {"abcde", 5, 1, "e"},
      {"abcde", 6, 1, ""},
      {"abcde", 0, 2, "ab"},
      {"abcde", -5, 2, "ab"},
      {"abcde", INT_MIN, 1, "a"},
      {"abcde", 2, 0, ""},
      {"abcde", 2, -1, ""},
      {"abcde", 1, INT_MAX, "abcde"},
      {"abcde", INT_MAX, 1, ""},
      {"abcde", INT_MAX, INT_MAX, ""},
      {"", 1, 1, ""},
  };
  // An index below one does not shorten the count: index 0 with count 2 still gives "ab". With
  // index and count both INT_MAX their sum would overflow an int, so the end cannot simply be
  // computed as index + count.
  for (const auto& c : cases)
    EXPECT_EQ(Copy(c.s, c.index, c.count), c.expected) << c.s << " " << c.index << " " << c.count;
}

TEST(StrUtils, DeleteIgnoresIndicesOutsideTheString) {
  struct Case {
    int index, count;
    std::string expected;
  } cases[] = {
      {2, 2, "ade"},    {1, 1, "bcde"},   {5, 1, "abcd"},        {4, 100, "abc"},
      {1, INT_MAX, ""}, {0, 2, "abcde"},  {-1, 3, "abcde"},      {6, 1, "abcde"},
      {2, 0, "abcde"},  {2, -3, "abcde"}, {INT_MAX, 1, "abcde"}, {INT_MIN, INT_MAX, "abcde"},
  };
  // Unlike Copy, an index of 0 is not taken as 1 but leaves the string alone. A count that is too
  // large is cut, so 100 from index 4 removes "de".
  for (const auto& c : cases) {
    std::string s = "abcde";
    Delete(s, c.index, c.count);
    EXPECT_EQ(s, c.expected) << c.index << " " << c.count;
  }
}

TEST(StrUtils, InsertClampsTheIndexToTheString) {
  struct Case {
    std::string s;
    std::string_view source;
    int index;
    std::string expected;
  } cases[] = {
      {"abc", "X", 1, "Xabc"},  {"abc", "X", 3, "abXc"},  {"abc", "X", 4, "abcX"},       {"abc", "X", 0, "Xabc"},
      {"abc", "X", -9, "Xabc"}, {"abc", "X", 99, "abcX"}, {"abc", "X", INT_MAX, "abcX"}, {"abc", "X", INT_MIN, "Xabc"},
      {"", "XY", 5, "XY"},      {"abc", "", 2, "abc"},
  };
  // Copied by value because Insert changes the string in place and the table must stay as written.
  for (auto c : cases) {
    // For "abc" the valid places run from 1 to 4, where 4 means behind the last character, so 0
    // becomes 1 and 99 becomes 4.
    Insert(c.source, c.s, c.index);
    EXPECT_EQ(c.s, c.expected) << c.index;
  }
}

TEST(StrUtils, PosSearchesFromTheOffset) {
  struct Case {
    std::string_view sub, s;
    int offset, expected;
  } cases[] = {
      {"b", "abcb", 1, 2},  {"b", "abcb", 2, 2},   {"b", "abcb", 3, 4},     {"b", "abcb", 4, 4},
      {"b", "abcb", 5, 0},  {"b", "abcb", 0, 0},   {"b", "abcb", -1, 0},    {"b", "abcb", INT_MAX, 0},
      {"cb", "abcb", 3, 3}, {"bcb", "abcb", 3, 0}, {"abcbx", "abcb", 1, 0}, {"", "abcb", 1, 0},
      {"x", "abcb", 1, 0},  {"B", "abcb", 1, 0},   {"a", "", 1, 0},
  };
  // The result counts from the start of the whole string and not from the offset, so "b" from
  // offset 3 is found at 4. Zero means not found, and that is also the answer for an empty search
  // text or an offset below 1.
  for (const auto& c : cases)
    EXPECT_EQ(Pos(c.sub, c.s, c.offset), c.expected) << c.sub << " in " << c.s << " @" << c.offset;
}

TEST(StrUtils, StringOfCharWithCountBelowOneIsEmpty) {
  EXPECT_EQ(StringOfChar('x', 3), "xxx");
  EXPECT_EQ(StringOfChar('x', 0), "");
  EXPECT_EQ(StringOfChar('x', -2), "");
}

TEST(StrUtils, PlainCaseFoldingChangesOnlyAsciiLetters) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    EXPECT_EQ(UpCase(c), (b >= 'a' && b <= 'z') ? static_cast<char>(b - 32) : c) << b;
    EXPECT_EQ(LoCase(c), (b >= 'A' && b <= 'Z') ? static_cast<char>(b + 32) : c) << b;
  }
  // The literal is split because a hex escape takes in as many hex digits as follow, and the
  // letter e after \xDF would become part of it.
  EXPECT_EQ(UpperCase("stra\xDF"
                      "e \xE9t\xE9 1_z"),
            "STRA\xDF"
            "E \xE9T\xE9 1_Z");
  EXPECT_EQ(LowerCase("\xC9T\xC9 AZ"), "\xC9t\xC9 az");
  EXPECT_TRUE(SameText("Edit1", "eDIT1"));
  EXPECT_FALSE(SameText("\xC9", "\xE9"));  // É, é
  EXPECT_FALSE(SameText("a", "a "));
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  EXPECT_EQ(CompareText("abc", "ABC"), 0);
  EXPECT_LT(CompareText("ab", "ABC"), 0);
  // Plain byte order puts capitals first, 'B' being 0x42 and 'a' 0x61.
  EXPECT_LT(CompareStr("B", "a"), 0);
  EXPECT_GT(CompareStr("\xE9", "z"), 0);  // bytes compare unsigned
}

TEST(StrUtils, AnsiCaseFoldingCoversTheWindows1252Letters) {
  // The distance between the cases varies: 0xE0 to 0xC0 is 0x20, 0x9A to 0x8A is 0x10, and 0xFF to
  // 0x9F is 0x60. One fixed offset therefore cannot fold all of them.
  struct Pair {
    int lower, upper;
  } pairs[] = {
      {'a', 'A'},   {'z', 'Z'},   {0xE0, 0xC0}, {0xE9, 0xC9}, {0xF6, 0xD6}, {0xF8, 0xD8},  // à é ö ø
      {0xFE, 0xDE}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F},                // þ š œ ž ÿ
  };
  for (const auto& p : pairs) {
    EXPECT_EQ(AnsiUpCase(static_cast<char>(p.lower)), static_cast<char>(p.upper)) << p.lower;
    EXPECT_EQ(AnsiLoCase(static_cast<char>(p.upper)), static_cast<char>(p.lower)) << p.upper;
    EXPECT_EQ(AnsiUpCase(static_cast<char>(p.upper)), static_cast<char>(p.upper)) << p.upper;
    EXPECT_EQ(AnsiLoCase(static_cast<char>(p.lower)), static_cast<char>(p.lower)) << p.lower;
  }
  // No case partner in Windows-1252: ß, µ, ƒ, ª, º, and the signs × ÷ among the letters.
  for (int b : {0xDF, 0xB5, 0x83, 0xAA, 0xBA, 0xD7, 0xF7, int{'1'}, int{'_'}, 0x80, 0xA0}) {
    // 0xD7 and 0xF7 lie exactly 0x20 apart like the letters around them, so a rule based on ranges
    // would wrongly turn one sign into the other.
    EXPECT_EQ(AnsiUpCase(static_cast<char>(b)), static_cast<char>(b)) << b;
    EXPECT_EQ(AnsiLoCase(static_cast<char>(b)), static_cast<char>(b)) << b;
  }
  // Every change is undone by the other direction.
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    // Bytes without a change are skipped, since an upper-case letter is its own upper case but
    // still has a different lower case.
    if (AnsiUpCase(c) != c) {
      EXPECT_EQ(AnsiLoCase(AnsiUpCase(c)), c) << b;
    }
    if (AnsiLoCase(c) != c) {
      EXPECT_EQ(AnsiUpCase(AnsiLoCase(c)), c) << b;
    }
  }
  EXPECT_EQ(AnsiUpperCase("stra\xDF"
                          "e \xE9t\xE9 \x9C"),
            "STRA\xDF"
            "E \xC9T\xC9 \x8C");
  EXPECT_EQ(AnsiLowerCase("\xC9T\xC9 \x9F"), "\xE9t\xE9 \xFF");
  EXPECT_TRUE(AnsiSameText("\xC4\xD6\xDC", "\xE4\xF6\xFC"));  // ÄÖÜ, äöü
  EXPECT_FALSE(AnsiSameText("\xC4", "\xC4 "));
  EXPECT_EQ(AnsiCompareText("\xC4Z", "\xE4z"), 0);
  // Case decides only between texts that are otherwise equal.
  EXPECT_LT(AnsiCompareStr("a", "B"), 0);
  EXPECT_GT(AnsiCompareStr("b", "A"), 0);
  // Only the difference is fixed here, not which case comes first; the next check requires the
  // answer to change sign when the arguments are swapped.
  EXPECT_NE(AnsiCompareStr("a", "A"), 0);
  EXPECT_EQ(AnsiCompareStr("a", "A") > 0, AnsiCompareStr("A", "a") < 0);
  EXPECT_EQ(AnsiCompareStr("\xE9", "\xE9"), 0);
}

TEST(StrUtils, TrimRemovesControlsAndBlanksOnly) {
  // The second row is built with an explicit length so that the NUL inside it counts as a
  // character to trim. It also shows that the control 0x1F is removed, while 0xA0 in the third row
  // is not.
  struct Case {
    std::string s, both, left, right;
  } cases[] = {
      {"  a b  ", "a b", "a b  ", "  a b"},
      {std::string("\t\r\n\0a\x1F", 6), "a", "a\x1F", std::string("\t\r\n\0a", 5)},
      {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},  // no-break space is kept
      {"   ", "", "", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Trim(c.s), c.both);
    EXPECT_EQ(TrimLeft(c.s), c.left);
    EXPECT_EQ(TrimRight(c.s), c.right);
  }
}

TEST(StrUtils, IntegerToText) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-42), "-42");
  // The magnitude of INT64_MIN does not fit in int64, so negating the value before printing its
  // digits would overflow.
  EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
  // The second argument is a minimum width filled with zeros. Zero and negative widths still give
  // at least one digit.
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(0x12345, 2), "12345");  // never cut
  EXPECT_EQ(IntToHex(0, 0), "0");
  EXPECT_EQ(IntToHex(0, -3), "0");
  EXPECT_EQ(IntToHex(UINT64_MAX, 1), "FFFFFFFFFFFFFFFF");
}

TEST(StrUtils, TextToInteger) {
  // These inputs must give the same value from the 32-bit and the 64-bit functions. A minus sign
  // applies to hex as well, so "-$80000000" is 2147483648 negated and just fits int32.
  struct Good {
    std::string_view s;
    int32_t value;
  } good[] = {
      {"0", 0},
      {"-0", 0},
      {"+7", 7},
      {"-7", -7},
      {" 42\t", 42},
      {"$FF", 255},
      {"$ff", 255},
      {"0x1F", 31},
      {"0X1f", 31},
      {"-$10", -16},
      {"007", 7},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"-$80000000", INT32_MIN},
  };
  for (const auto& c : good) {
    int32_t v = 0;
    EXPECT_TRUE(TryStrToInt(c.s, v)) << c.s;
    EXPECT_EQ(v, c.value) << c.s;
    EXPECT_EQ(StrToInt(c.s), c.value) << c.s;
    // No expected value in the table is -1, so falling back to the default would be noticed.
    EXPECT_EQ(StrToIntDef(c.s, -1), c.value) << c.s;
    EXPECT_EQ(StrToInt64(c.s), c.value) << c.s;
  }
  const std::string_view bad[] = {"",
                                  " ",
                                  "-",
                                  "+",
                                  "$",
                                  "0x",
                                  "12a",
                                  "1 2",
                                  "--1",
                                  "+-1",
                                  "- 1",
                                  "1.0",
                                  "1e3",
                                  "$G",
                                  "0x+5",
                                  "$-5",
                                  "2147483648",
                                  "-2147483649",
                                  "99999999999999999999"};
  // Not run through StrToInt64, because "2147483648" is bad only for being one above INT32_MAX and
  // is a valid 64-bit number.
  for (std::string_view s : bad) {
    int32_t v = 0;
    EXPECT_FALSE(TryStrToInt(s, v)) << s;
    EXPECT_EQ(StrToIntDef(s, -1), -1) << s;
    try {
      StrToInt(s);
      ADD_FAILURE() << "no exception for '" << s << "'";
    } catch (const EConvertError& e) {
      // The message quotes the input as given, blanks included, so " " appears as ' ' and an empty
      // text as two adjacent quotes.
      EXPECT_EQ(e.Message(), "'" + std::string(s) + "' is not a valid integer value");
    }
  }
  EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(StrToInt64("$7FFFFFFFFFFFFFFF"), INT64_MAX);
  EXPECT_EQ(StrToInt64("2147483648"), 2147483648);
  for (std::string_view s : {"9223372036854775808", "-9223372036854775809", "x"})
    EXPECT_THROW(StrToInt64(s), EConvertError) << s;
}

TEST(CodePage, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(Byte(b))), Byte(b)) << b;
  }
  // The joined string begins with a NUL, so a conversion that stopped at a terminator would return
  // nothing here.
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

// Checks each byte in three ways: its code point, its UTF-8 form and the way back. For 0x80 the
// code point 0x20AC splits into the bits 0010, 000010 and 101100, which gives E2 82 AC.
TEST(CodePage, BytesMapToTheirCharacters) {
  struct Case {
    int byte;
    char32_t cp;
    std::string utf8;
  } cases[] = {
      {0x00, 0x0000, std::string(1, '\0')},
      {0x41, 0x0041, "A"},
      {0x7F, 0x007F, "\x7F"},
      {0x80, 0x20AC, "\xE2\x82\xAC"},  // €
      {0x8A, 0x0160, "\xC5\xA0"},      // Š
      {0x99, 0x2122, "\xE2\x84\xA2"},  // ™
      {0x9F, 0x0178, "\xC5\xB8"},      // Ÿ
      {0xA0, 0x00A0, "\xC2\xA0"},
      {0xE9, 0x00E9, "\xC3\xA9"},  // é
      {0xFF, 0x00FF, "\xC3\xBF"},
      // The five bytes Windows-1252 leaves undefined keep the C1 control of their code.
      {0x81, 0x0081, "\xC2\x81"},
      {0x8D, 0x008D, "\xC2\x8D"},
      {0x8F, 0x008F, "\xC2\x8F"},
      {0x90, 0x0090, "\xC2\x90"},
      {0x9D, 0x009D, "\xC2\x9D"},
  };
  for (const auto& c : cases) {
    // The table holds bytes as int, so values from 0x80 up stay positive whether or not char is
    // signed.
    EXPECT_EQ(Cp1252ToCodePoint(static_cast<unsigned char>(c.byte)), c.cp) << c.byte;
    EXPECT_EQ(Cp1252ToUtf8(Byte(c.byte)), c.utf8) << c.byte;
    EXPECT_EQ(Utf8ToCp1252(c.utf8), Byte(c.byte)) << c.byte;
  }
  EXPECT_EQ(Cp1252ToUtf8("a\x80"
                         "b"),
            "a\xE2\x82\xAC"
            "b");
}

TEST(CodePage, CharactersOutsideWindows1252BecomeQuestionMarks) {
  struct Case {
    std::string utf8, expected;
  } cases[] = {
      {"\xC2\x80", "?"},  // C1 controls whose bytes hold other characters
      {"\xC2\x9F", "?"},
      {"\xC4\x80", "?"},          // Ā
      {"\xE4\xB8\xAD", "?"},      // 中
      {"\xF0\x9F\x98\x80", "?"},  // an emoji, one character
      {"a\xE4\xB8\xAD"
       "b\xE2\x82\xAC",
       "a?b\x80"},
  };
  // A well-formed character gives one question mark however many bytes it takes, so the three
  // bytes E4 B8 AD become a single "?". U+0080 cannot become byte 0x80, because that byte is the
  // euro sign.
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.expected) << c.utf8;
}

// Each byte that does not start a well-formed sequence stands for one unknown character, so
// no malformed input can produce a character it does not spell out properly.
TEST(CodePage, MalformedUtf8GivesOneQuestionMarkPerStrayByte) {
  struct Case {
    std::string utf8, expected;
  } cases[] = {
      {"\x80", "?"},
      {"a\xBF"
       "b",
       "a?b"},
      {"\xFF\xFE", "??"},
      {"\xF8\x88\x80\x80\x80", "?????"},  // five-byte form
      {"\xC3", "?"},                      // cut at the end
      {"\xE2\x82", "??"},
      {"\xE2\x82"
       "A",
       "??A"},  // cut before an ASCII character, which survives
      {"\xC3"
       "\xC3\xA9",
       "?\xE9"},
      // Overlong forms are malformed, not the character they would decode to.
      {"\xC0\xAF", "??"},
      {"\xC1\x81", "??"},
      {std::string("\xC0\x80", 2), "??"},
      {"\xE0\x80\xAF", "???"},
      {"\xE0\x83\xA9", "???"},
      {"\xF0\x80\x80\xAF", "????"},
      {"\xF0\x82\x82\xAC", "????"},
  };
  // After a stray byte decoding resumes at the very next one, so C3 C3 A9 gives "?" and then E9.
  // The overlong rows would otherwise decode to real characters: C0 AF to "/", E0 83 A9 to U+00E9
  // and F0 82 82 AC to the euro sign. PrintToString keeps failure output readable, since these
  // inputs are not valid text.
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.expected) << testing::PrintToString(c.utf8);
}

}  // namespace
}  // namespace qel
