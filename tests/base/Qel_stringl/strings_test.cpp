/*
 * Pins down the edge cases of the string helpers: search and counting, character classes, trimming
 * and padding, field splitting, case conversion and values as text. Most tests run a table of
 * inputs and expected results through one function. Positions are 1-based with 0 for not found,
 * while field indexes in ExtractSubString start at 0. Texts are single-byte Windows-1252, so
 * letters such as \xE4 are one character each.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "qel/base/Qel_qelcolors.h"
#include "qel/base/Qel_stringl.h"
#include "qel/platform/rtl/random.h"
#include "qel/platform/rtl/stringlist.h"

namespace qel {
namespace {

using namespace std::string_view_literals;

// Search and count

TEST(StringIx, ExactAndCaseInsensitive) {
  // The result is a 1-based index and the first of equal entries wins, so "b" gives 2 and not 3.
  // Without the flag, case matters.
  EXPECT_EQ(StringIx("b", {"a", "b", "b"}), 2);
  EXPECT_EQ(StringIx("B", {"a", "b", "b"}), 0);
  EXPECT_EQ(StringIx("B", false, {"a", "b", "b"}), 2);
  EXPECT_EQ(StringIx("\xC4rger", false, {"x", "\xE4RGER"}), 2);  // Windows-1252 letters fold too
  const std::vector<std::string> v = {"x", "y"};
  EXPECT_EQ(StringIx("y", v), 2);
  static constexpr std::string_view names[] = {"One", "Two"};
  EXPECT_EQ(StringIx("two", false, names), 2);
}

// Matches do not overlap: the second "aa" in "aaaa" is at 3, since the search goes on behind the
// first match. A start below 1 acts like 1, and an occurrence number of 0, or one above the number
// of matches, gives 0.
TEST(NumberedPos, Forward) {
  struct Case {
    std::string_view sub, str;
    int start, n;
    bool ic;
    int pos;
  } cases[] =
      {
          {"ab", "xabyabzab", 1, 2, false, 5},  {"ab", "xabyabzab", 1, 4, false, 0},
          {"ab", "xabyabzab", 1, 0, false, 0},  {"ab", "xabyabzab", 3, 1, false, 5},
          {"ab", "xabyabzab", -5, 1, false, 2}, {"ab", "xab", 4, 1, false, 0},
          {"aa", "aaaa", 1, 2, false, 3},       {"AB", "xabyAB", 1, 2, true, 5},
          {"AB", "xabyAB", 1, 2, false, 0},     {"a", "", 1, 1, false, 0},
          {"", "abc", 1, 1, false, 0},  // an empty key is never found (the search would not advance)
      };
  for (const auto& c : cases)
    EXPECT_EQ(NumberedPos(c.sub, c.str, c.start, c.n, c.ic), c.pos) << c.sub << " in " << c.str;
  EXPECT_EQ(NumberedPos("a", "aaa", 1, 2000000000, false), 0);
}

// A match counts only if it ends at or before the start position. In "abcabc", start 6 finds "bc"
// at 5..6, but start 5 falls back to 2..3. A start past the end acts like the end, and matches do
// not overlap here either: "aa" in "aaaa" is found at 3, then at 1.
TEST(NumberedPos, Backward) {
  struct Case {
    std::string_view sub, str;
    int start, n;
    bool ic;
    int pos;
  } cases[] = {
      {"bc", "abcabc", 6, 1, false, 5},  {"bc", "abcabc", 5, 1, false, 2}, {"bc", "abcabc", 6, 2, false, 2},
      {"bc", "abcabc", 99, 1, false, 5}, {"bc", "abcabc", 2, 1, false, 0},  // 2..3 is not completely before 2
      {"aa", "aaaa", 4, 2, false, 1},    {"BC", "abcabc", 6, 1, true, 5},  {"bc", "abcabc", 6, 3, false, 0},
      {"", "abc", 3, 1, false, 0},       {"a", "", 1, 1, false, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NumberedPosBw(c.sub, c.str, c.start, c.n, c.ic), c.pos) << c.sub << " in " << c.str << " " << c.start;
}

TEST(Counting, SubstringsCharsControlsWords) {
  EXPECT_EQ(PosLast("bc", "abcabc"), 5);
  EXPECT_EQ(PosLast("x", "abc"), 0);
  // The matches are taken from the left without overlap, at 1..2 and 3..4, so the answer is 3
  // although "aa" also stands at 4..5.
  EXPECT_EQ(PosLast("aa", "aaaaa"), 3);
  EXPECT_EQ(PosLast("", "abc"), 0);
  EXPECT_EQ(CountStringInString("ab", "abABab", true), 2);
  EXPECT_EQ(CountStringInString("ab", "abABab", false), 3);
  EXPECT_EQ(CountStringInString("aa", "aaaa", true), 2);
  EXPECT_EQ(CountStringInString("", "abc", true), 0);
  EXPECT_EQ(CountCharInString('a', "aAbA", false), 3);
  EXPECT_EQ(CountCharInString('a', "aAbA", true), 1);
  EXPECT_EQ(CountCharInString('\xE4', "\xC4x\xE4", false), 2);
  // Tab, CR, LF and \x1F make four; the blank and \x7F do not count.
  EXPECT_EQ(CountControlChars("a\tb\r\n\x1F \x7F"), 4);
  // The counted words have at least two characters and a separator behind them: "ab cd ef" gives 2
  // because "ef" ends the text, and "a b " gives 0. The sv suffix keeps the embedded NULs, which
  // act as separators; a plain literal would end at the first one.
  struct Case {
    std::string_view text;
    int words;
  } words[] = {{"ab cd ef", 2}, {"a b ", 0}, {"ab,cd.", 2}, {"", 0}, {"\xE4\xE4 x", 1}, {"ab\0cd\0"sv, 2}};
  for (const auto& c : words) EXPECT_EQ(CountWords(c.text), c.words) << c.text;
}

TEST(Classes, CharactersAndTexts) {
  EXPECT_EQ(FindFirstNonBlank("  x"), 3);
  EXPECT_EQ(FindFirstNonBlank("   "), 0);
  EXPECT_EQ(FindFirstNonBlank("\tx"), 1);  // only code 32 is a blank
  EXPECT_EQ(FindFirstDigit("ab7c8"), 3);
  EXPECT_EQ(FindFirstDigit("abc"), 0);
  EXPECT_TRUE(TestAllChar("aaa", 'a'));
  // Empty text fails here, whereas IsAllHex and IsAllDec below accept it, so callers of those two
  // must test for empty input themselves.
  EXPECT_FALSE(TestAllChar("", 'a'));
  EXPECT_FALSE(TestAllChar("aab", 'a'));
  EXPECT_TRUE(IsDigit('7') && !IsDigit('a'));
  // Only ASCII letters count, unlike the case folding in EqualAnsiStrings, which also covers the
  // Windows-1252 letters.
  EXPECT_TRUE(IsLetter('z') && IsLetter('A') && !IsLetter('\xE4') && !IsLetter('1'));
  EXPECT_TRUE(IsDigitLetter('1') && !IsDigitLetter('_'));
  EXPECT_TRUE(IsHexChar('f') && IsHexChar('F') && !IsHexChar('g'));
  for (char c : std::string_view("\xE4\xF6\xFC\xC4\xD6\xDC\xDF")) EXPECT_TRUE(IsUmlaut(c));
  EXPECT_FALSE(IsUmlaut('a') || IsUmlaut('\xE9'));
  EXPECT_TRUE(IsAllHex("") && IsAllHex("09afAF") && !IsAllHex("0g"));
  EXPECT_TRUE(IsAllDec("") && IsAllDec("0123") && !IsAllDec("12a"));
  EXPECT_TRUE(EqualAnsiStrings("\xC4rger", "\xE4RGER"));
  EXPECT_FALSE(EqualAnsiStrings("ab", "abc"));
  // The accepted texts have capitals in more than half of their characters: "ABc" has two of
  // three, while "ABcd" and "NaTo" have two of four and "USA2020" three of seven.
  struct Case {
    std::string_view text;
    bool abbrev;
  } cases[] = {{"NATO", true}, {"NaTo", false}, {"ABc", true}, {"ABcd", false}, {"USA2020", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(IsAbbreviation(c.text), c.abbrev) << c.text;
}

TEST(Classes, CharSetsWithMacros) {
  // A set mixes literal characters with // macros, so "x//dig" means x or a digit, and "///dig" is
  // a slash followed by the digit macro. The two results are not opposites: "a1" against digits
  // has characters both inside and outside the set, and empty text has neither.
  struct Case {
    std::string_view text, set;
    bool contains, other;
  } cases[] = {
      {"abc", "//dig", false, true},    {"a1", "//dig", true, true},      {"abc", "//lc", true, false},
      {"abC", "//lc", true, true},      {"ABC", "//uc", true, false},     {"a-b", "//lc-", true, false},
      {"\x05", "//31dwn", true, false}, {"\xE9", "//128up", true, false}, {"x9", "x//dig", true, false},
      {"/", "///dig", true, false},     {"", "//dig", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StringContains(c.text, c.set), c.contains) << c.text << " " << c.set;
    EXPECT_EQ(StringContainsOtherThan(c.text, c.set), c.other) << c.text << " " << c.set;
  }
  EXPECT_TRUE(WordSeps.Contains('\0') && WordSeps.Contains('}') && WordSeps.Contains('\\'));
  EXPECT_FALSE(WordSeps.Contains('_') || WordSeps.Contains('\t') || WordSeps.Contains('!'));
}

// Trimming, padding, cutting

TEST(Trim, StripAndRemove) {
  EXPECT_EQ(StripLTBlanks("   "), "");
  EXPECT_EQ(StripLTBlanks("  a b  "), "a b");
  EXPECT_EQ(StripLTBlanks("\ta "), "\ta");
  // Text made only of blanks keeps one blank in the one-sided versions, while StripLTBlanks
  // empties it.
  EXPECT_EQ(StripLeadingBlanks("   "), " ");
  EXPECT_EQ(StripLeadingBlanks("  ab "), "ab ");
  EXPECT_EQ(StripLeadingBlanks(""), "");
  EXPECT_EQ(StripTrailingBlanks("   "), " ");
  EXPECT_EQ(StripTrailingBlanks(" ab  "), " ab");
  // The two directions differ when every character matches: stripping leading zeros from "000"
  // leaves nothing, stripping trailing ones leaves a single "0".
  EXPECT_EQ(StripLeadingChars('0', "000"), "");
  EXPECT_EQ(StripLeadingChars('0', "0012"), "12");
  EXPECT_EQ(StripTrailingChars('0', "000"), "0");
  EXPECT_EQ(StripTrailingChars('0', "1200"), "12");
  EXPECT_EQ(RemoveCharInString("a-b-c", '-'), "abc");
  // Each run shrinks to one character, and the single blank at the end stays.
  EXPECT_EQ(RemoveMultiChars("a  b   c ", ' '), "a b c ");
  EXPECT_EQ(RemoveControlChars("a\tb\r\n\xE4"), "ab\xE4");
  EXPECT_EQ(ReplaceControlChars("a\tb\n", ' '), "a b ");
  EXPECT_EQ(ReplaceCharInString("a.b.c", '.', ','), "a,b,c");
}

TEST(Trim, ReplaceStringInString) {
  struct Case {
    std::string_view str, oldS, newS;
    bool ic;
    std::string_view result;
  } cases[] = {
      {"aXbXc", "X", "--", false, "a--b--c"},
      // Inserted text is not searched again.
      {"aaa", "a", "aa", false, "aaaaaa"},
      {"AbAB", "ab", "x", true, "xx"},
      {"AbAB", "ab", "x", false, "AbAB"},
      {"abab", "ab", "", false, ""},
      // An empty pattern changes nothing (and the call ends).
      {"abc", "", "x", false, "abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplaceStringInString(c.str, c.oldS, c.newS, c.ic), c.result) << c.str;
}

TEST(Trim, EnsurePadCut) {
  EXPECT_EQ(EnsureTrailingBkSlash("C:\\dir"), "C:\\dir\\");
  EXPECT_EQ(EnsureTrailingBkSlash("C:\\"), "C:\\");
  // Empty text gets no character added, so a caller cannot rely on the result ending in a
  // backslash.
  EXPECT_EQ(EnsureTrailingBkSlash(""), "");
  EXPECT_EQ(EnsureTrailingChar('/', "a"), "a/");
  EXPECT_EQ(EnsureLeadingChar('/', "a"), "/a");
  EXPECT_EQ(EnsureLeadingChar('/', "/a"), "/a");
  EXPECT_EQ(EnsureLeadingChar('/', ""), "");
  EXPECT_EQ(LeftString("abc", 5), "abc  ");
  EXPECT_EQ(LeftString("abcdef", 3), "abc");
  EXPECT_EQ(RightString("abc", 5), "  abc");
  // Text that is too long loses its right end here as well: the result is "abc", not "def". Only
  // the padding goes to the left.
  EXPECT_EQ(RightString("abcdef", 3), "abc");
  // Five blanks are needed; the odd one goes to the right, giving two before and three after.
  EXPECT_EQ(CenterString("ab", 7), "  ab   ");
  EXPECT_EQ(CenterString("abcdef", 3), "abc");
  // The width includes the two dots, so 4 leaves room for "ab". Below 2 the dots still appear and
  // the result is longer than asked for. INT_MIN is tried because subtracting the dots' length
  // from it would overflow.
  EXPECT_EQ(AbbrevString("abcdef", 4), "ab..");
  EXPECT_EQ(AbbrevString("abc", 3), "abc");
  EXPECT_EQ(AbbrevString("abcdef", 1), "..");
  EXPECT_EQ(AbbrevString("abc", -1), "..");
  EXPECT_EQ(AbbrevString("abc", INT_MIN), "..");
  // The count is held between 1 and 255: 0 still gives one character and 1000 gives 255.
  EXPECT_EQ(MultiChar('x', 0), "x");
  EXPECT_EQ(MultiChar('x', 3), "xxx");
  EXPECT_EQ(MultiChar('x', 1000).size(), 255u);
  // The literal is split because a hex escape takes every hex digit that follows; "\xE4ba" would
  // be read as one oversized escape.
  EXPECT_EQ(ReverseString("ab\xE4"),
            "\xE4"
            "ba");
  // Outer blanks are removed first, then blanks are added in front until the decimal point stands
  // at position 5. A point already beyond the requested position, as in "1234.5" with 3, leaves
  // the text as it is.
  EXPECT_EQ(SortableNumericString("  12.5 ", '.', 5), "  12.5");
  EXPECT_EQ(SortableNumericString("12", '.', 3), "   12");
  EXPECT_EQ(SortableNumericString("1234.5", '.', 3), "1234.5");
  EXPECT_EQ(BinString(true, "on", "off"), "on");
  EXPECT_EQ(BinString(false, "on", "off"), "off");
}

// Fields, words and tokens

TEST(Fields, Triggers) {
  EXPECT_EQ(ExtractAfterTrigger("key = value", "=", true), "value");
  EXPECT_EQ(ExtractAfterTrigger("key = value", "=", false), " value");
  EXPECT_EQ(ExtractAfterTrigger("key value", "=", false), "");
  EXPECT_EQ(ExtractBeforeTrigger("key = value", "=", true), "key");
  EXPECT_EQ(ExtractBeforeTrigger("key = a = b", " = ", false), "key");
  // The outputs start out filled so that the empty trigger below shows that both are cleared, not
  // left alone. The split is at the first trigger, so later ones stay in the second part.
  std::string before = "x", after = "y";
  SplitString("a::b::c", "::", false, before, after);
  EXPECT_EQ(before, "a");
  EXPECT_EQ(after, "b::c");
  SplitString("abc", "", false, before, after);
  EXPECT_EQ(before + after, "");
}

// A position on a separator returns that separator as a one-character word, such as the blank at
// 6. Positions outside the text return empty text and set both bounds to 0; they start at -1 so
// that an untouched output would show.
TEST(Fields, WordAtPosition) {
  struct Case {
    int pos;
    std::string_view word;
    int start, end;
  } cases[] = {{3, "hello", 1, 5}, {6, " ", 6, 6}, {8, "world", 7, 11},
               {13, "x", 13, 13},  {0, "", 0, 0},  {99, "", 0, 0}};
  for (const auto& c : cases) {
    int s = -1, e = -1;
    EXPECT_EQ(ExtractWordFromString("hello world,x", c.pos, s, e), c.word) << c.pos;
    EXPECT_EQ(s, c.start) << c.pos;
    EXPECT_EQ(e, c.end) << c.pos;
  }
  EXPECT_EQ(ExtractWordFromString("a\xE4"
                                  "b c",
                                  2),
            "a\xE4"
            "b");
}

TEST(Fields, ExtractSubString) {
  // Index 2 is a real empty field and index 4 lies past the last one. Both return empty text, so
  // the result alone cannot tell them apart.
  const std::string_view fields[] = {"a", "b", "", "c", ""};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ExtractSubString("a;b;;c", i, ";"), fields[i]) << i;
  EXPECT_EQ(ExtractSubString("a;b", -1, ";"), "");
  EXPECT_EQ(ExtractSubString(";a", 0, ";"), "");
  EXPECT_EQ(ExtractSubString("a<>b<>c", 2, "<>"), "c");
  // No delimiter text: nothing to split at.
  EXPECT_EQ(ExtractSubString("a;b", 0, ""), "a;b");
  EXPECT_EQ(ExtractSubString("a;b", 1, ""), "");
}

TEST(Fields, Tokenize) {
  TStrArray t;
  EXPECT_EQ(Tokenize("a;b;;c", ";", t), 4);
  EXPECT_EQ(t, (TStrArray{"a", "b", "", "c"}));
  EXPECT_EQ(Tokenize("abc", ";", t), 1);
  EXPECT_EQ(t, TStrArray{"abc"});
  // Even empty text yields one token, and a delimiter at the end adds an empty one, so the count
  // is the number of delimiters plus one up to the limit tested below.
  EXPECT_EQ(Tokenize("", ";", t), 1);
  EXPECT_EQ(Tokenize("a;b", "", t), 1);  // an empty delimiter does not split
  EXPECT_EQ(t, TStrArray{"a;b"});
  EXPECT_EQ(Tokenize("a;", ";", t), 2);
  EXPECT_EQ(t[1], "");
  // At most 1000 tokens come back and the last takes the unsplit rest. The first 999 use up 999 of
  // the 1500 "x;" pairs, which leaves 501 pairs of two characters.
  std::string many;
  for (int i = 0; i < 1500; ++i) many += "x;";
  EXPECT_EQ(Tokenize(many, ";", t), 1000);
  EXPECT_EQ(t[998], "x");
  EXPECT_EQ(t[999].size(), 501u * 2);
}

TEST(Fields, TokenizeWithEscapes) {
  TStrArray t;
  // The escape character is dropped and the delimiter behind it becomes text. A doubled escape
  // stands for itself, so in the next call the semicolon still splits.
  EXPECT_EQ(Tokenize("a\\;b;c", ";", '\\', t), 2);
  EXPECT_EQ(t, (TStrArray{"a;b", "c"}));
  EXPECT_EQ(Tokenize("a\\\\b;c", ";", '\\', t), 2);
  EXPECT_EQ(t, (TStrArray{"a\\b", "c"}));
  // The character before a token's start does not escape the delimiter that follows it.
  EXPECT_EQ(Tokenize("xababy", "ab", 'b', t), 3);
  EXPECT_EQ(t, (TStrArray{"x", "", "y"}));
  EXPECT_EQ(Tokenize("a;b", "", '\\', t), 1);
}

TEST(Fields, DetectCSVDelimiter) {
  // On equal counts the choice is fixed: a semicolon wins over a comma although the comma comes
  // first in the line, and a blank wins over a comma too.
  struct Case {
    std::string_view line;
    TCSVDelimiters d;
  } cases[] = {{"a;b;c,d", csvSemicolon}, {"a,b;c", csvSemicolon}, {"abc", csvUnknown},
               {"a\tb\tc d", csvTab},     {"a b,c", csvBlank},     {"1:2:3", csvColon}};
  for (const auto& c : cases) EXPECT_EQ(DetectCSVDelimiter(c.line), c.d) << c.line;
}

TEST(Fields, ReadLnString) {
  // The mode decides what ends a line, and CR or LF characters that do not are dropped: mode 1
  // joins "cd\nef" to "cdef", and mode 9 joins everything. Mode 2 ends a line at CR and at LF, so
  // a CR LF pair gives an extra empty line. Text that stops right after a line end still yields a
  // last empty line.
  struct Case {
    std::string_view text;
    int mode;
    std::vector<std::string> lines;  // the last one comes with Eos
  } cases[] = {
      {"ab\r\ncd\nef", 0, {"ab", "cd", "ef"}},
      {"ab\r\ncd\nef", 1, {"ab", "cdef"}},
      {"ab\r\ncd\nef", 2, {"ab", "", "cd", "ef"}},
      {"ab\r\ncd\nef", 4, {"ab", "cdef"}},
      {"ab\n\rcd\r", 3, {"ab", "cd"}},
      {"ab\r\ncd", 9, {"abcd"}},
      {"ab\n", 0, {"ab", ""}},
      {"", 0, {""}},
  };
  for (const auto& c : cases) {
    // The position and the end flag carry the state from call to call, so both must be reset for
    // each text. The limit of ten lines stops the loop if the end is never reported.
    int pos = 1;
    bool eos = false;
    std::vector<std::string> got;
    while (!eos && got.size() < 10) got.push_back(ReadLnString(c.text, pos, eos, c.mode));
    EXPECT_EQ(got, c.lines) << c.text << " mode " << c.mode;
  }
  // A position below 1 reads from the start, and at the end it stands one past the text: 3 for two
  // characters.
  int pos = -4;
  bool eos = false;
  EXPECT_EQ(ReadLnString("ab", pos, eos, 0), "ab");
  EXPECT_TRUE(eos);
  EXPECT_EQ(pos, 3);
}

// Case and character conversions

TEST(Convert, CaseAndLetters) {
  EXPECT_EQ(ChangeCase("aBc1\xE4"), "AbC1\xE4");
  // A letter is raised after a blank or hyphen but not after a digit, so "2nd" stays. \xE4 is left
  // as it is, yet counts as part of the word, so the letter behind it stays small.
  EXPECT_EQ(CapitalizeString("hello world-wide 2nd x\xE4y \xE4"
                             "b"),
            "Hello World-Wide 2nd X\xE4y \xE4"
            "b");
  // The second letter follows the case of what comes next: \xC4 before "p" gives "Ae", before "P"
  // gives "AE". Alone, as with \xDC, both letters are capitals.
  struct Case {
    std::string_view in, out;
  } umlauts[] = {
      {"\xC4pfel", "Aepfel"},
      {"\xC4PFEL", "AEPFEL"},
      {"\xDC", "UE"},
      {"Stra\xDF"
       "e",
       "Strasse"},
      {"\xB5m", "um"},
      {"\xE4\xF6\xFC", "aeoeue"},
      {"\xD6l", "Oel"},
  };
  for (const auto& c : umlauts) EXPECT_EQ(ExpandDiphthongs(c.in), c.out) << c.in;
  EXPECT_EQ(ReduceStringToAZ09("a-b c9\xE4"), "a_b_c9_");
  // The blank is the one character in this list that is not kept; it becomes an underscore. Each
  // refused character is replaced by exactly one underscore, so the length stays the same.
  const std::string allowed = "a b!#$%&'()-.@^_`{}~";
  const std::string refused = "\"*+,/:;<=>?[\\]|\x7F\xE4\t";
  EXPECT_EQ(ReduceStringToFN83CompliantChars(allowed + refused),
            "a_b!#$%&'()-.@^_`{}~" + std::string(refused.size(), '_'));
}

TEST(Convert, HexEscapesAndTabs) {
  // One or two hex digits are taken after \#, so "\#41b" gives "A" and then a plain "b". A doubled
  // backslash shrinks to one and keeps the "#41" behind it from being converted. Other
  // backslashes, also one at the end, stay.
  struct Case {
    std::string_view in, out;
  } hex[] = {{"a\\#41b", "aAb"}, {"\\\\#41", "\\#41"}, {"x\\", "x\\"},
             {"\\n", "\\n"},     {"\\#4", "\x04"},     {"\\#e4", "\xE4"}};
  for (const auto& c : hex) EXPECT_EQ(ProcessHexChars(c.in), c.out) << c.in;
  // Each pair of blanks becomes a tab and an odd one stays: four give two tabs, three give a tab
  // and a blank.
  EXPECT_EQ(ConvertToTabs("a    b   c", false, false), "a\t\tb\t c");
  EXPECT_EQ(ConvertToTabs("x: 1", true, false), "x:\t1");
  EXPECT_EQ(ConvertToTabs("x: 1", false, false), "x: 1");
  EXPECT_EQ(ConvertToTabs("5 +/-1", false, true), "5\t+/-1");
  // Two blanks after the colon give one tab in total, not one from the pair and another from the
  // colon rule.
  EXPECT_EQ(ConvertToTabs("a:  b", true, false), "a:\tb");
}

// Values as text

TEST(Values, BoolAndTriState) {
  const char* texts[][2] = {{"TRUE", "FALSE"}, {"T", "F"},   {".T.", ".F."}, {"1", "0"},
                            {"-1", "0"},       {"FF", "00"}, {"YES", "NO"},  {"GOOD", "BAD"}};
  for (int m = 0; m < 8; ++m) {
    EXPECT_EQ(BoolToStr(true, m), texts[m][0]);
    EXPECT_EQ(BoolToStr(false, m), texts[m][1]);
  }
  // Modes outside the table fall back to the words of mode 0.
  EXPECT_EQ(BoolToStr(true, 99), "TRUE");
  EXPECT_EQ(BoolToStr(false, -1), "FALSE");
  // Blanks and case are ignored. This does not read back all BoolToStr modes: "-1" is true in mode
  // 4 there but false here, and "0" is undefined, matching TriStateToStr mode 1.
  struct Case {
    std::string_view text;
    TTriState state;
  } cases[] = {{" YES ", tsTrue},  {"+1", tsTrue},  {"True", tsTrue},   {"-1", tsFalse},
               {"FALSE", tsFalse}, {"no", tsFalse}, {"0", tsUndefined}, {"maybe", tsUndefined}};
  for (const auto& c : cases) EXPECT_EQ(StrToTriState(c.text), c.state) << c.text;
  EXPECT_EQ(TriStateToStr(tsTrue, 1) + TriStateToStr(tsFalse, 1) + TriStateToStr(tsUndefined, 1), "1-10");
  EXPECT_EQ(TriStateToStr(tsTrue, 2) + TriStateToStr(tsFalse, 2) + TriStateToStr(tsUndefined, 2), "yesnounknown");
  // Modes 0 and 7 write small "true" and "false", and undefined becomes empty text.
  EXPECT_EQ(TriStateToStr(tsTrue, 7) + TriStateToStr(tsFalse, 0) + TriStateToStr(tsUndefined, 0), "truefalse");
}

TEST(Values, CreateParList) {
  const TIntArray ints = {1, 2, 3};
  // A maximum of 0 means no limit. The dots appear only when items are left out, so three items
  // with a limit of 3 print in full. The appended comma goes behind the closing bracket.
  struct Case {
    bool appendComma;
    int maxItems;
    bool brackets;
    std::string_view text;
  } cases[] = {{false, 0, true, "[1,2,3]"}, {false, 2, false, "1,2,..."}, {false, 2, true, "[1,2,...]"},
               {true, 0, false, "1,2,3,"},  {false, 5, false, "1,2,3"},   {true, 3, true, "[1,2,3],"}};
  for (const auto& c : cases) EXPECT_EQ(CreateParList(ints, c.appendComma, c.maxItems, c.brackets), c.text);
  EXPECT_EQ(CreateParList(TIntArray{}, false, 0, true), "[]");
  // The comma is added even when there are no items.
  EXPECT_EQ(CreateParList(TIntArray{}, true, 0, false), ",");
  const int32_t open[] = {-7};
  EXPECT_EQ(CreateParList(open, false, 0, false), "-7");
  EXPECT_EQ(CreateParList(TDoubleArray{1.5, 2}, false, 0, 3, false), "1.50,2.00");
  const double dopen[] = {0.5};
  EXPECT_EQ(CreateParList(dopen, false, 0, 3, true), "[0.50]");
  // Red is the lowest byte, so RGB(0x12, 0x34, 0x56) prints as 00563412. With names switched on, a
  // colour without a name falls back to hex with a $ in front.
  const TColor colors[] = {clAqua, RGB(0x12, 0x34, 0x56)};
  EXPECT_EQ(CreateParList(colors, false, 0, false, true), "Aqua,$00563412");
  EXPECT_EQ(CreateParList(colors, false, 0, false, false), "00FFFF00,00563412");
  const bool flags[] = {true, false};
  EXPECT_EQ(CreateParList(flags, false, 0, true), "[TRUE,FALSE]");
  EXPECT_EQ(CreateParList(TBoolArray{true, true}, false, 1, false), "TRUE,...");
}

}  // namespace
}  // namespace qel
