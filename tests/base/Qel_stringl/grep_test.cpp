/*
 * Checks TGrep in two stages: how a pattern compiles into a token table, with the errors and
 * limits of that step, and how MatchString runs the table over a text. Describe turns the table
 * into a short string, so compile results can be listed as text. Matches are checked by tables
 * first and then, on random patterns, against NaiveGrep, which works on the same tokens by simple
 * recursion. The compiled table is thus shared by both searches, and only the tests on tokens
 * guard the compiler itself. Positions count from 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "qel/base/Qel_stringl.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

// For a set, Params is indexed by the character code and a '*' marks a member. The result lists
// members in code order, whatever order the pattern had.
std::string Members(const TGrepToken& t) {
  std::string s;
  for (int c = 0; c < 256; ++c)
    if (t.Params[c] == '*') s.push_back(static_cast<char>(c));
  return "[" + s + "]";
}

// For literal text, Params holds the characters from index 1 on. The length is passed along
// because the text may contain a zero byte.
std::string Chars(const TGrepToken& t) { return "'" + std::string(t.Params.data() + 1, t.NumChars) + "'"; }

// A repetition token keeps the kind of its item in NumChars: 0 means any character, a negative
// value a set, a positive one a string of that length.
std::string Item(const TGrepToken& t) {
  if (t.NumChars == 0) return ".";
  if (t.NumChars < 0) return Members(t);
  return Chars(t);
}

// The token table in a compact form: 'abc' string, . any, [..] set, ^ $, and *x +x ?x for
// the repetitions of item x.
std::string Describe(const TGrep& g) {
  std::string s;
  for (int k = 1; k <= g.NrOfRegExpTokens(); ++k) {
    const TGrepToken t = g.GetRegExpToken(k);
    if (!s.empty()) s += ' ';
    switch (t.Action) {
      case taNormal: s += Chars(t); break;
      case taAnyByte: s += "."; break;
      case taEol: s += "$"; break;
      case taBol: s += "^"; break;
      case taSet: s += Members(t); break;
      case taMult0: s += "*" + Item(t); break;
      case taMult1: s += "+" + Item(t); break;
      case taOpti: s += "?" + Item(t); break;
    }
  }
  return s;
}

class GrepTest : public ::testing::Test {
 protected:
  // With the stop off, a bad pattern leaves its code in LastError instead of raising, so the
  // tables can list error codes.
  GrepTest() { g.SetStopOnError(false); }

  // Returns the error code, 0 for a valid pattern. After an error the tokens built so far remain
  // in g and can still be described.
  int Compile(const std::string& Pattern) {
    g.SetRegExp(Pattern);
    return g.LastError();
  }

  TGrep g;
};

TEST_F(GrepTest, DefaultsOfANewComponent) {
  TGrep fresh;
  EXPECT_FALSE(fresh.IgnoreCase());
  EXPECT_TRUE(fresh.StopOnError());
  EXPECT_EQ(fresh.SearchStartPos(), 1);
  // Since real positions start at 1, 0 means that there is no match.
  EXPECT_EQ(fresh.MatchStartPos(), 0);
  EXPECT_EQ(fresh.MatchEndPos(), 0);
  EXPECT_EQ(fresh.NrOfRegExpTokens(), 0);
  EXPECT_EQ(fresh.LastError(), 0);
}

// A repetition binds to the last character of a literal run, so ab* is split into 'a' and a
// repeated 'b', while (ab)* repeats both. Operators inside a group or a set are plain characters.
// Range bounds may come in either order, and a-c-e continues the range from c up to e.
TEST_F(GrepTest, CompilesToTokens) {
  struct Case {
    std::string pattern, tokens;
  } cases[] = {
      {"ab*", "'a' *'b'"},
      {"abc+", "'ab' +'c'"},
      {"abc?d", "'ab' ?'c' 'd'"},
      {"a.*c", "'a' *. 'c'"},
      {".+", "+."},
      {"(ab)*(cd)", "*'ab' 'cd'"},
      {"x(ab)+", "'x' +'ab'"},
      {"(ab)c", "'ab' 'c'"},
      {"[a]*[b]+", "*[a] +[b]"},
      {"[ab]?x", "?[ab] 'x'"},
      {"^a$", "^ 'a' $"},
      {"[a-c-e]", "[abcde]"},
      {"[c-a]", "[abc]"},
      {"[$.*(]", "[$(*.]"},
      {"[\\]]", "[]]"},
      {"[\\-]", "[-]"},
      {"\\*a", "'*a'"},
      {"a\\.", "'a.'"},
      {"a-b", "'a-b'"},
      {"-a", "'-a'"},
      {"(a*[b.)", "'a*[b.'"},
      {"a.b", "'a' . 'b'"},
      {"a*b", "*'a' 'b'"},
      {"()x", "'' 'x'"},
      // A repeated group keeps its NumChars, and 0 means any character.
      {"()*x", "*. 'x'"},
      {"x()+", "'x' +."},
      {"x()?", "'x' ?."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Compile(c.pattern), 0) << c.pattern;
    EXPECT_EQ(Describe(g), c.tokens) << c.pattern;
  }
}

// A repetition after a set or a group leaves the parser where it was: a minus then still
// follows a group (a literal) or a set (an error).
TEST_F(GrepTest, RepetitionKeepsTheParserState) {
  struct Case {
    std::string pattern;
    int error;
    std::string tokens;
  } cases[] = {
      {"(ab)-", 0, "'ab' '-'"}, {"(ab)*-", 0, "*'ab' '-'"}, {"[a]?x-", 0, "?[a] 'x-'"},
      {"[a]*-", 7, "*[a]"},     {"(ab)+^", 2, "+'ab'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Compile(c.pattern), c.error) << c.pattern;
    EXPECT_EQ(Describe(g), c.tokens) << c.pattern;
  }
}

TEST_F(GrepTest, SetNegationAndFullRange) {
  ASSERT_EQ(Compile("[^]"), 0);
  // 256 members plus the two brackets that Members adds.
  EXPECT_EQ(Members(g.GetRegExpToken(1)).size(), 258u);  // every code 0..255
  ASSERT_EQ(Compile("[^b-y]"), 0);
  const TGrepToken t = g.GetRegExpToken(1);
  EXPECT_EQ(t.Params['a'], '*');
  EXPECT_EQ(t.Params['b'], ' ');
  EXPECT_EQ(t.Params['y'], ' ');
  EXPECT_EQ(t.Params['z'], '*');
  EXPECT_EQ(t.Params[0xFF], '*');
  ASSERT_EQ(Compile("[\xE0-\xE2]"), 0);  // codes above 127 compare as bytes 0..255
  EXPECT_EQ(Members(g.GetRegExpToken(1)), "[\xE0\xE1\xE2]");
}

// Two hex digits after \#  name a character, and the replaced pattern is then parsed as if it had
// been typed that way. So a\#2A becomes a* and compiles to a repeated 'a'. The row with \#5C#41
// first yields a backslash, which together with the following #41 forms a new escape and gives
// 'A'.
TEST_F(GrepTest, HexEscapesAreReplacedBeforeParsing) {
  struct Case {
    std::string pattern, tokens;
  } cases[] = {
      {"\\#41", "'A'"},
      {"x\\#41y", "'xAy'"},
      {"a\\#2A", "*'a'"},         // yields an operator
      {"\\#5C#41", "'A'"},        // the yielded backslash starts a new escape
      {"\\\\#41", "'\\#41'"},     // a backslash before the escape keeps it as written
      {"\\#5C\\#41", "'\\#41'"},  // ... also when that backslash was yielded
      {"\\#zz", std::string("'\0'", 3)},
      {"a\\#4", "'a\x04'"},   // too short at the end: reads what is there
      {"a\\# 4", "'a\x04'"},  // blanks before the digit are skipped
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Compile(c.pattern), 0) << c.pattern;
    EXPECT_EQ(Describe(g), c.tokens) << c.pattern;
  }
  EXPECT_EQ(Compile("\\#2Aa"), 1);  // an escaped operator acts as one
  g.SetIgnoreCase(true);
  // Lower-casing turns the pattern into x\#4a, and code 4A is a capital J, which therefore no
  // longer gets folded.
  EXPECT_EQ(Compile("X\\#4A"), 0);  // lower-casing comes first: the escape stays upper case
  EXPECT_EQ(Describe(g), "'xJ'");
}

TEST_F(GrepTest, CompileErrors) {
  struct Case {
    std::string pattern;
    // The tokens column is the size of the table when the error was found. For a$b it is 2, as the
    // "$" is accepted and only the character behind it is wrong; an opened set or group already
    // counts as a token.
    int error, tokens;
  } cases[] = {
      {"*a", 1, 0},
      {"$", 1, 0},
      {"?", 1, 0},
      {"a^", 2, 1},
      {"(^)", 2, 1},
      {"[a]^", 2, 1},
      {"a$b", 3, 2},
      {"a$$", 3, 2},
      {"[]", 4, 1},
      {"[^]]", 6, 1},
      {"[a^]", 5, 1},
      {"a]", 6, 1},
      {"]", 6, 0},
      {"[-a]", 7, 1},
      {"[a]-", 7, 1},
      {"a)", 8, 1},
      {")", 8, 0},
      {"a**", 9, 1},
      {"^*", 9, 1},
      {"a+?", 9, 1},
      {"(a)*+", 9, 1},
      {"[a]?*", 9, 1},
      {"()**", 9, 1},
      // cut-off patterns, a range without a lower end, a trailing backslash
      {"[abc", 6, 1},
      {"[", 6, 1},
      {"[^", 6, 1},
      {"[a-", 6, 1},
      {"(ab", 8, 1},
      {"[^-a]", 7, 1},
      {"\\", 12, 0},
      {"a\\", 12, 1},
      {"[a\\", 12, 1},
      {"(a\\", 12, 1},
      {"[a]\\", 12, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Compile(c.pattern), c.error) << c.pattern;
    EXPECT_EQ(g.NrOfRegExpTokens(), c.tokens) << c.pattern;
  }
}

TEST_F(GrepTest, LimitsOfTheTokenTable) {
  EXPECT_EQ(Compile(std::string(64, '.')), 0);
  // The table holds 64 tokens; the one too many is reported and the first 64 stay.
  EXPECT_EQ(Compile(std::string(65, '.')), 10);
  EXPECT_EQ(g.NrOfRegExpTokens(), 64);
  // The split of a literal run needs a token too; the run stays whole when none is left.
  EXPECT_EQ(Compile(std::string(63, '.') + "ab*"), 10);
  EXPECT_EQ(g.NrOfRegExpTokens(), 64);
  // The last four characters of the description are the unsplit run with its quotes.
  EXPECT_EQ(Describe(g).substr(Describe(g).size() - 4), "'ab'");

  EXPECT_EQ(Compile(std::string(255, 'a')), 0);
  // A literal token holds at most 255 characters; the excess is reported and the token keeps the
  // first 255.
  EXPECT_EQ(Compile(std::string(256, 'a')), 11);
  EXPECT_EQ(g.GetRegExpToken(1).NumChars, 255);
  EXPECT_EQ(Compile("(" + std::string(255, 'a') + ")*"), 0);
  EXPECT_EQ(Compile("(" + std::string(256, 'a') + ")"), 11);
  // Each pair of backslashes is one literal, so 600 of them with x and y make 302 characters, too
  // many for one token.
  EXPECT_EQ(Compile("x" + std::string(600, '\\') + "y"), 11);
}

// An index below the range gives the first token and one above it the last, so no call fails. For
// an empty pattern an empty token comes back.
TEST_F(GrepTest, GetRegExpTokenLimitsTheIndex) {
  ASSERT_EQ(Compile("ab*"), 0);
  EXPECT_EQ(g.GetRegExpToken(0).Action, taNormal);
  EXPECT_EQ(g.GetRegExpToken(-7).Params[1], 'a');
  EXPECT_EQ(g.GetRegExpToken(9).Action, taMult0);
  EXPECT_EQ(g.RegExpToken(2).Action, taMult0);
  ASSERT_EQ(Compile(""), 0);
  EXPECT_EQ(g.GetRegExpToken(1).NumChars, 0);
}

// Start and end count from 1 and both are inclusive, so an empty match has an end one below its
// start. Where found is false, start and end are not compared.
struct MatchCase {
  std::string pattern, text;
  bool found;
  int start, end;
};

void ExpectMatches(TGrep& g, const std::vector<MatchCase>& cases) {
  for (const auto& c : cases) {
    g.SetRegExp(c.pattern);
    // Stops this helper alone; the calling test goes on after it.
    ASSERT_EQ(g.LastError(), 0) << c.pattern;
    int pos = -1;
    EXPECT_EQ(g.MatchString(c.text, pos), c.found) << c.pattern << " on " << c.text;
    if (!c.found) continue;
    EXPECT_EQ(pos, c.start) << c.pattern << " on " << c.text;
    EXPECT_EQ(g.MatchStartPos(), c.start) << c.pattern << " on " << c.text;
    EXPECT_EQ(g.MatchEndPos(), c.end) << c.pattern << " on " << c.text;
  }
}

// Repetitions take as little as the rest of the pattern allows, except the last token, which takes
// all it can. For a+b? on caab the a+ is content with the "a" at 2; b? then meets another "a",
// takes nothing, and the match ends at 2.
TEST_F(GrepTest, FindsTheFirstMatch) {
  ExpectMatches(g, {
                       {"ab*", "axy", true, 1, 1},
                       {"ab*", "abbb", true, 1, 4},
                       {"a.*c", "abcbc", true, 1, 3},  // inner repetition lazy
                       {"a.*", "abcbc", true, 1, 5},   // last token greedy
                       {"a.*b.*c", "aXbYcZc", true, 1, 5},
                       {"a+b?", "caab", true, 2, 2},
                       {"b+", "abbbc", true, 2, 4},
                       {"[a-c]*", "xyz", true, 1, 3},  // a lone "zero or more" matches at once
                       {"^b", "ab", false, 0, 0},
                       {"^a", "ab", true, 1, 1},
                       {"c$", "abc", true, 3, 3},
                       {"c$", "abcd", false, 0, 0},
                       {"[a-c-e]", "xd", true, 2, 2},
                       {"[^]", std::string("x\0", 2), true, 1, 1},
                       {"[^a]", "aab", true, 3, 3},
                       {"(ab)*(cd)", "xababcd", true, 2, 7},
                       {"x(ab)+y", "xababy", true, 1, 6},
                       {"x(ab)+$", "xabab", true, 1, 5},
                       {"x(ab)?", "xaxab", true, 1, 1},  // the first x has no "ab" behind it
                       {"x(ab)?", "xabx", true, 1, 3},
                       {"ab?c", "ac", true, 1, 2},
                       {"ab?c", "abc", true, 1, 3},
                       {"a*b", "xaab", true, 2, 4},
                       {"a.c", "abxac", false, 0, 0},
                       {"[0-9]+\\.[0-9]*", "v1.25", true, 2, 5},
                       {"()x", "ax", true, 2, 2},
                       {"a?", "", true, 1, 0},
                       {"^", "", true, 1, 1},
                       {"^", "ab", true, 1, 1},  // a final "^" ends at 1
                       {"^$", "", true, 1, 0},
                       {"[a]$", "", false, 0, 0},
                   });
}

// For a?$ on b neither token finds anything at 1, as "$" must stand behind the text. At 2, which
// is Length + 1, a? takes nothing and "$" fits, giving an empty match from 2 to 1.
TEST_F(GrepTest, BehindTheLastCharacter) {
  // Position Length + 1 is tried as a start and may be handed on, so that patterns needing no
  // character there match, while "." and "+" still need a character.
  ExpectMatches(g, {
                       {"ab*", "a", true, 1, 1},
                       {"a[b]*$", "abb", true, 1, 3},
                       {"a.*$", "ab", true, 1, 2},
                       {"x.?$", "xy", true, 1, 2},
                       {"x[y]?$", "xy", true, 1, 2},
                       {"a?$", "b", true, 2, 1},
                       {"a.", "a", false, 0, 0},
                       {"a.+", "a", false, 0, 0},
                       {"a[b]+", "a", false, 0, 0},
                       {"()*x", "ax", true, 1, 2},  // ".*x"
                   });
}

TEST_F(GrepTest, RecordsWhereEachTokenMatched) {
  g.SetRegExp("a.*c");
  int pos = 0;
  ASSERT_TRUE(g.MatchString("xabcbc", pos));
  EXPECT_EQ(g.GetRegExpToken(1).ValidFrom, 2);
  EXPECT_EQ(g.GetRegExpToken(2).ValidFrom, 3);
  // The ".*" starts at 3 and takes just the "b" there, so the "c" is found at 4 and not at the
  // later one.
  EXPECT_EQ(g.GetRegExpToken(3).ValidFrom, 4);
}

TEST_F(GrepTest, FailedSearchClearsThePositions) {
  g.SetRegExp("b");
  int pos = 0;
  ASSERT_TRUE(g.MatchString("ab", pos));
  EXPECT_FALSE(g.MatchString("xx", pos));
  // The position handed in is reset too, so a caller cannot mistake the old one for a result.
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(g.MatchStartPos(), 0);
  EXPECT_EQ(g.MatchEndPos(), 0);
  g.SetRegExp("");
  EXPECT_FALSE(g.MatchString("ab", pos));  // no tokens, no match
}

// A start below 1 acts as 1. Length + 1 is the highest useful start: a? on abc matches emptily
// from 4 but not from 5. Results are positions in the whole text, not relative to the start, and
// "^" means the first character of the text, so ^a from 2 fails.
TEST_F(GrepTest, SearchStartPos) {
  struct Case {
    std::string pattern, text;
    int from;
    bool found;
    int start, end;
  } cases[] = {
      {"a", "aXa", 2, true, 3, 3},
      {"a", "aXa", 0, true, 1, 1},
      {"a", "aXa", -5, true, 1, 1},
      {"a?", "abc", 4, true, 4, 3},
      {"a?", "abc", 5, false, 0, 0},
      {"^a", "aa", 2, false, 0, 0},
      {"a", "aXa", 4, false, 0, 0},
      // the lone "zero or more" ignores where the search starts, unless the text is too short
      {"a*", "ab", 2, true, 1, 2},
      {"a*", "ab", 3, false, 0, 0},
      {"a*", "", 9, true, 1, 0},
  };
  for (const auto& c : cases) {
    g.SetRegExp(c.pattern);
    g.SetSearchStartPos(c.from);
    // Invalid on purpose: in the failing rows the search has to set it to 0, which is compared
    // below.
    int pos = -1;
    EXPECT_EQ(g.MatchString(c.text, pos), c.found) << c.pattern << " from " << c.from;
    EXPECT_EQ(pos, c.start) << c.pattern << " from " << c.from;
    EXPECT_EQ(g.MatchEndPos(), c.end) << c.pattern << " from " << c.from;
  }
}

TEST_F(GrepTest, IgnoreCase) {
  g.SetIgnoreCase(true);
  ExpectMatches(g, {{"ABC", "xabcx", true, 2, 4},
                    {"abc", "xABCx", true, 2, 4},
                    {"[A-C]+", "XBCA", true, 2, 4},
                    {"\xC9", "\xE9", false, 0, 0},  // only A..Z are folded
                    {"x\xC9", "X\xC9", true, 1, 2}});
  // Switching the flag compiles the stored pattern again, as it was given.
  g.SetRegExp("ABC");
  // Shows that the pattern is kept in its original case; had the folded form been stored, the
  // description would read 'abc'.
  g.SetIgnoreCase(false);
  EXPECT_EQ(Describe(g), "'ABC'");
  int pos = 0;
  EXPECT_FALSE(g.MatchString("xabcx", pos));
}

// Searching on from behind each match, as a caller collecting every match does; each search
// must start afresh whatever the one before it tried.
TEST_F(GrepTest, SuccessiveSearchesFindEveryMatch) {
  struct Case {
    std::string pattern, text;
    std::vector<std::pair<int, int>> matches;
  } cases[] = {
      {"a.*b", "xaxbyaab", {{2, 4}, {6, 8}}},
      {"[ab]+c", "abcxbbcac", {{1, 3}, {5, 7}, {8, 9}}},
      {"(ab)*c", "cabcababc", {{1, 1}, {2, 4}, {5, 9}}},
      {"a?b", "bab", {{1, 1}, {2, 3}}},
      {"x.?$", "xxx", {{2, 3}}},  // the search from 1 already finds the one at the end
  };
  for (const auto& c : cases) {
    g.SetRegExp(c.pattern);
    std::vector<std::pair<int, int>> found;
    int pos = 0;
    // The next search starts right behind the last match. For a.*b on xaxbyaab that means from 5
    // after the match 2 to 4, then from 9 after 6 to 8, where nothing is left.
    for (int from = 1;; from = g.MatchEndPos() + 1) {
      g.SetSearchStartPos(from);
      // The size check ends the loop if matches stop advancing: an empty match ends before its
      // start, so the same start would be tried again for ever.
      if (!g.MatchString(c.text, pos) || found.size() > c.text.size()) break;
      found.emplace_back(pos, g.MatchEndPos());
    }
    EXPECT_EQ(found, c.matches) << c.pattern << " on " << c.text;
  }

  // A long text with many matches.
  std::string text;
  std::vector<std::pair<int, int>> expected;
  for (int i = 0; i < 2000; ++i) {
    // Runs of zero to six "a" between y and b. The "y" in the "xyz" before each run is a false
    // start that the search must give up.
    const std::string run = "y" + std::string(static_cast<size_t>(i % 7), 'a') + "b";
    text += "xyz";
    // Has to come before the run is appended, since both positions are worked out from the length
    // of the text so far.
    expected.emplace_back(static_cast<int>(text.size()) + 1, static_cast<int>(text.size() + run.size()));
    text += run;
  }
  g.SetRegExp("ya*b");
  std::vector<std::pair<int, int>> found;
  int pos = 0;
  for (int from = 1;; from = g.MatchEndPos() + 1) {
    g.SetSearchStartPos(from);
    if (!g.MatchString(text, pos) || found.size() > expected.size()) break;
    found.emplace_back(pos, g.MatchEndPos());
  }
  EXPECT_EQ(found, expected);
}

TEST(GrepErrors, StopOnErrorRaises) {
  TGrep g;
  g.SetName("Grep1");
  try {
    g.SetRegExp("a)");
    // Reached only if the line above did not raise; it reports the failure and leaves the test.
    FAIL() << "no exception";
  } catch (const EQELStringlError& e) {
    EXPECT_STREQ(e.what(), "Component \"Grep1\": error in regular expression - mismatch of group brackets");
  }
  // The pattern and the error code are already set when the exception is raised, so a handler can
  // look them up.
  EXPECT_EQ(g.RegExp(), "a)");
  EXPECT_EQ(g.LastError(), 8);
  EXPECT_NO_THROW(g.SetIgnoreCase(true));  // compiles again but never raises
  EXPECT_EQ(g.LastError(), 8);
  EXPECT_THROW(g.SetRegExp("a\\"), EQELError);

  g.SetStopOnError(false);
  EXPECT_NO_THROW(g.SetRegExp("a)"));
  EXPECT_EQ(g.LastError(), 8);
}

// Codes outside the known range give an empty text, on both sides.
TEST(GrepErrors, ReasonTexts) {
  EXPECT_EQ(GrepErrorText(0), "no errors");
  EXPECT_EQ(GrepErrorText(1), "reg.exp. must not start with $, *, ?, or +");
  EXPECT_EQ(GrepErrorText(9), "*, ?, + have to be applied to groups or sets only");
  EXPECT_NE(GrepErrorText(12), "");
  EXPECT_EQ(GrepErrorText(13), "");
  EXPECT_EQ(GrepErrorText(-1), "");
}

// Adds a directory for the output file. GoogleTest builds a new fixture for each test, so no dump
// sees the file of another test.
class GrepDumpTest : public GrepTest {
 protected:
  std::string Dump() {
    const std::string name = FDir.File("tokens.txt");
    g.PrintRegExp(name);
    // Read back as raw bytes, so that the CR LF line ends are part of the comparison.
    return qeltest::ReadBytes(name);
  }

  qeltest::TempDir FDir;
};

// Each token is a line with its action right-aligned to nine characters, followed by its text or
// members; repetitions also name the kind of their item. The closing line is the error text, and
// after an error the tokens built before it are still written.
TEST_F(GrepDumpTest, WritesTheTokenTable) {
  Compile("^a(bc)*[yx]+.?$");
  EXPECT_EQ(Dump(),
            "    taBol: \r\n"
            " taNormal: a\r\n"
            "  taMult0: (string) bc\r\n"
            "  taMult1: (set) xy\r\n"
            "   taOpti: (anychar) \r\n"
            "    taEol: \r\n"
            "no errors\r\n");
  Compile("[ca]d.)");
  EXPECT_EQ(Dump(),
            "    taSet: ac\r\n"
            " taNormal: d\r\n"
            "taAnyByte: \r\n"
            "mismatch of group brackets\r\n");
  Compile("x()+");
  EXPECT_EQ(Dump(),
            " taNormal: x\r\n"
            "  taMult1: (anychar) \r\n"
            "no errors\r\n");
  Compile("");
  EXPECT_EQ(Dump(), "no errors\r\n");
}

TEST_F(GrepDumpTest, UnwritableFileRaises) {
  Compile("a");
  // The directory "missing" was never created, so the file cannot be opened.
  EXPECT_THROW(g.PrintRegExp(FDir.File("missing/tokens.txt")), EInOutError);
}

// Patterns that make a plain backtracking search take exponential or high polynomial time.
TEST_F(GrepTest, HostilePatternsStayBounded) {
  std::string optional;
  // Thirty options stand before thirty required letters in a text of just thirty, so the match
  // succeeds only if each option takes nothing.
  for (int i = 0; i < 30; ++i) optional += "a?";
  ExpectMatches(g, {{optional + std::string(30, 'a'), std::string(30, 'a'), true, 1, 30}});

  std::string lazyAny;
  // Without an "x" in the text every way to divide 5000 letters among thirty repetitions fails,
  // and the number of ways grows with about the thirtieth power of the length. The search must
  // therefore not retry a token at a position where it has already failed.
  for (int i = 0; i < 30; ++i) lazyAny += ".*";
  std::string lazyStr;
  for (int i = 0; i < 30; ++i) lazyStr += "(aa)*";
  std::string lazySet;
  for (int i = 0; i < 30; ++i) lazySet += "[ab]+";
  const std::string text(5000, 'a');
  ExpectMatches(g, {
                       {lazyAny + "x", text, false, 0, 0},
                       {lazyAny + "x", text + "x", true, 1, 5001},
                       {lazyStr + "b", text, false, 0, 0},
                       {lazyStr + "b", text + "b", true, 1, 5001},
                       {lazySet + "c", text, false, 0, 0},
                       {lazySet + "$", text, true, 1, 5000},
                   });
}

// A plain backtracking search by the same rules, to check the bounded one against.
class NaiveGrep {
 public:
  NaiveGrep(const TGrep& g, std::string Text) : FText(std::move(Text)), FLen(static_cast<int>(FText.size())) {
    // Copies the tokens and shifts them from an index starting at 1 to one starting at 0.
    for (int k = 1; k <= g.NrOfRegExpTokens(); ++k) FTok.push_back(g.GetRegExpToken(k));
    FFrom.assign(FTok.size(), 0);
  }

  // Tries the starts from left to right, so the leftmost match wins. The last start is Length + 1,
  // for patterns that need no character. With "^" in front a single start is enough, as no later
  // one could succeed; a start beyond Length + 1 gives an empty loop and false.
  bool Search(int From) {
    if (FTok.empty()) return false;
    From = std::max(From, 1);
    const int last = FTok[0].Action == taBol ? std::min(From, FLen + 1) : FLen + 1;
    for (int i = From; i <= last; ++i)
      if (Match(i, 0)) return true;
    return false;
  }

  // The end of the match and the start of each token. Failed attempts write to both as well, so
  // they mean something only after Search has returned true.
  int End = 0;
  std::vector<int> FFrom;

 private:
  bool Stands(const TGrepToken& t, int p) const {
    // Besides deciding the match, this keeps p - 1 within the text, as compare throws for a start
    // beyond its end.
    if (p + t.NumChars - 1 > FLen) return false;
    return FText.compare(p - 1, t.NumChars, t.Params.data() + 1, t.NumChars) == 0;
  }
  bool ItemAt(const TGrepToken& t, int p) const {
    if (t.NumChars == 0) return p <= FLen;
    // The bound is tested first, because FText is indexed with p - 1.
    if (t.NumChars < 0) return p <= FLen && t.Params[static_cast<unsigned char>(FText[p - 1])] == '*';
    return Stands(t, p);
  }
  // Matches the tokens from k on, with token k starting at p, and calls itself for the rest. A
  // later attempt overwrites FFrom of the deeper tokens, so after success it holds exactly the
  // path that worked.
  bool Match(int p, size_t k) {
    const TGrepToken& t = FTok[k];
    const bool last = k + 1 == FTok.size();
    // The step of one repetition: the length of a string, otherwise 1. Any character and sets have
    // a NumChars of 0 or less, and without the lower limit the loops below would not advance.
    const int w = std::max(t.NumChars, 1);
    bool pass = true;
    if (t.Action == taNormal) pass = Stands(t, p);
    if (t.Action == taAnyByte) pass = p <= FLen;
    // Fits only behind the text and only as the last token.
    if (t.Action == taEol) pass = p > FLen && last;
    if (t.Action == taBol) pass = p == 1;
    // "+" needs its first item here already; "*" and "?" may take nothing and so pass unchecked.
    if (t.Action == taSet || t.Action == taMult1) pass = ItemAt(t, p);
    if (!pass) return false;
    FFrom[k] = p;
    if (last) {
      // The last token has nothing to leave for others and takes as many items as there are. If
      // there are none, q stays at p and the end becomes p - 1, an empty match.
      int q = p;
      switch (t.Action) {
        case taNormal: End = p + t.NumChars - 1; break;
        case taAnyByte:
        case taSet: End = p; break;
        case taEol: End = FLen; break;
        case taBol: End = 1; break;
        case taOpti: End = ItemAt(t, p) ? p + w - 1 : p - 1; break;
        default:
          while (ItemAt(t, q)) q += w;
          End = q - 1;
      }
      return true;
    }
    switch (t.Action) {
      case taNormal: return Match(p + t.NumChars, k + 1);
      case taAnyByte:
      case taSet: return Match(p + 1, k + 1);
      case taBol: return Match(1, k + 1);
      // Tries without the item first; the item is taken only if the rest of the pattern fails
      // otherwise.
      case taOpti: return Match(p, k + 1) || (ItemAt(t, p) && Match(p + w, k + 1));
      case taMult0:
      case taMult1:
        // Offers the rest of the pattern each position before taking one more item, which makes
        // inner repetitions lazy. For a.*c on abcbc, "c" fails at 2, the "b" is taken, and "c"
        // fits at 3. For "+" the loop starts behind the first item, checked above. It ends at the
        // latest at the end of the text, where no item fits.
        for (int q = t.Action == taMult0 ? p : p + w;; q += w) {
          if (Match(q, k + 1)) return true;
          if (!ItemAt(t, q)) return false;
        }
      default: return false;
    }
  }

  std::string FText;
  // Must stay declared after FText: members are initialised in the order of declaration, and the
  // constructor computes this from FText.
  int FLen;
  std::vector<TGrepToken> FTok;
};

TEST_F(GrepTest, AgreesWithAPlainBacktrackingSearch) {
  const char* pieces[] = {"a", "b", "ab", ".", "[ab]", "[^a]", "(ab)", "(ba)", "()"};
  // The empty string stands twice, so two in five pieces carry no repetition.
  const char* ops[] = {"", "", "*", "+", "?"};
  // The fixed seed lets a failure be repeated with the same build.
  std::mt19937 rng(12345);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  int compared = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string pattern = pick(6) == 0 ? "^" : "";
    for (int i = pick(5) + 1; i > 0; --i) pattern += std::string(pieces[pick(9)]) + ops[pick(5)];
    if (pick(5) == 0) pattern += "$";
    // Random pieces can form an invalid pattern; those are skipped here, as the error tables cover
    // them.
    if (Compile(pattern) != 0) continue;
    // A lone "zero or more" answers without searching.
    if (g.NrOfRegExpTokens() == 1 && g.GetRegExpToken(1).Action == taMult0) continue;
    for (int t = 0; t < 4; ++t) {
      std::string text;
      for (int i = pick(9); i > 0; --i) text += "abc"[pick(3)];
      // From 0 to 3, while texts have 0 to 8 characters, so starts below 1 and beyond the end both
      // occur.
      const int from = pick(4);
      g.SetSearchStartPos(from);
      NaiveGrep ref(g, text);
      const bool expected = ref.Search(from);
      int pos = -1;
      ASSERT_EQ(g.MatchString(text, pos), expected) << pattern << " on " << text << " from " << from;
      ++compared;
      if (!expected) continue;
      EXPECT_EQ(g.MatchEndPos(), ref.End) << pattern << " on " << text << " from " << from;
      // The start of each token is compared as well, since a wrong split between repetitions can
      // still give the right start and end.
      for (int k = 1; k <= g.NrOfRegExpTokens(); ++k)
        ASSERT_EQ(g.GetRegExpToken(k).ValidFrom, ref.FFrom[k - 1]) << pattern << " on " << text << " token " << k;
      EXPECT_EQ(pos, ref.FFrom[0]);
    }
  }
  // At most 3000 * 4 = 12000 comparisons are possible; this fails if the skips above leave too few
  // of them.
  EXPECT_GT(compared, 5000);
}

// Patterns of repetitions on longer texts, where the search goes over the same ground again
// and keeps what failed (runs of hand-over positions, then bits): still the plain answer.
TEST_F(GrepTest, RememberedFailuresKeepThePlainAnswer) {
  const char* pieces[] = {"a", "b", "ab", ".", "[ab]", "(ab)", "(ba)", "(aab)", "(aa)", "(aaa)"};
  const char* ops[] = {"*", "+", "?", "*", ""};
  std::mt19937 rng(777);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 1200; ++round) {
    std::string pattern;
    for (int i = pick(4) + 2; i > 0; --i) pattern += std::string(pieces[pick(10)]) + ops[pick(5)];
    // A required letter at the end. The texts hold only a and b, so with "c" the whole search must
    // fail, after trying all the ways through the repetitions.
    pattern += "abc"[pick(3)];
    if (Compile(pattern) != 0) continue;
    std::string text;
    // 60 to 199 characters, about seven in eight of them "a", so that the repetitions overlap at
    // many positions.
    for (int i = 60 + pick(140); i > 0; --i) text += pick(8) == 0 ? 'b' : 'a';
    g.SetSearchStartPos(1 + pick(3));
    NaiveGrep ref(g, text);
    const bool expected = ref.Search(g.SearchStartPos());
    int pos = -1;
    ASSERT_EQ(g.MatchString(text, pos), expected) << pattern << " on " << text;
    if (!expected) continue;
    EXPECT_EQ(g.MatchEndPos(), ref.End) << pattern << " on " << text;
    EXPECT_EQ(pos, ref.FFrom[0]) << pattern << " on " << text;
  }
}

}  // namespace
}  // namespace qel
