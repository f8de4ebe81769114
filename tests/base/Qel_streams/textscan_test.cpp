/*
 * Checks the functions that read text straight from a stream: lines, a search for a byte or a
 * pattern, integers, floating-point numbers and a line count. The tables pair each input with its
 * result and, for several functions, with the stream position afterwards, because callers mix
 * these calls on one stream and rely on where each one stops. A stream without seek is used where
 * a function must not read ahead, since bytes taken too early could not be put back.
 */
#include "qel/base/Qel_streams/textscan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/base/Qel_streams/fixtures.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

using namespace std::string_literals;

using Lines = std::vector<std::pair<std::string, bool>>;  // line, Eos

Lines ReadAllLines(TStream* S, int Mode) {
  Lines out;
  // Bounds the loop in case Eos is never set; the overlong result then fails the comparison
  // instead of hanging the test.
  for (int guard = 0; guard < 20; ++guard) {
    bool eos = false;
    std::string line = ReadLnStream(S, eos, Mode);
    out.emplace_back(std::move(line), eos);
    if (eos) break;
  }
  return out;
}

struct LineCase {
  std::string bytes;
  int mode;
  Lines lines;
};

// In these rows mode 4 ends a line at CR LF, 1 at CR, 2 at either byte on its own, 3 at LF CR, and
// 0 at LF with or without a CR before it. Mode 9 knows no line end and returns the whole input. An
// input that closes with a line end yields one more line, empty and with Eos set.
const LineCase kLineCases[] = {
    {"ab\r\nc", 4, {{"ab", false}, {"c", true}}},
    {"ab\r\nc", 0, {{"ab", false}, {"c", true}}},
    {"ab\r\nc", 2, {{"ab", false}, {"", false}, {"c", true}}},
    {"ab\r\ncd\r", 1, {{"ab", false}, {"\ncd", false}, {"", true}}},
    {"a\n\rb", 3, {{"a", false}, {"b", true}}},
    {"a\rb\n", 4, {{"a\rb\n", true}}},  // LF after 'b', not after CR: no line end
    {"a\r\nb", 9, {{"a\r\nb", true}}},
    {"x\n", 0, {{"x", false}, {"", true}}},
    {"\n\n", 0, {{"", false}, {"", false}, {"", true}}},
    {"", 0, {{"", true}}},
    {"tab\there\n", 0, {{"tab\there", false}, {"", true}}},
};

// Each line is read on a memory stream, a file stream (read-ahead buffer in play) and a stream
// that cannot seek; between calls the stream stands right after the line read.
TEST(ReadLnStream, EndOfLineModes) {
  qeltest::TempDir dir;
  for (const auto& c : kLineCases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes) + " mode " + std::to_string(c.mode));
    TStringStream mem(c.bytes);
    EXPECT_EQ(ReadAllLines(&mem, c.mode), c.lines);
    qeltest::WriteBytes(dir.File("l.txt"), c.bytes);
    TFileStream file(dir.File("l.txt"), fmOpenRead);
    EXPECT_EQ(ReadAllLines(&file, c.mode), c.lines);
    qeltest::TPipeStream pipe(c.bytes);
    EXPECT_EQ(ReadAllLines(&pipe, c.mode), c.lines);
  }
}

TEST(ReadLnStream, LeavesTheStreamAfterTheLineEnd) {
  TStringStream s("first\r\nsecond\r\nthird");
  bool eos = false;
  EXPECT_EQ(ReadLnStream(&s, eos, 4), "first");
  // Five letters plus CR LF make 7.
  EXPECT_EQ(s.Position(), 7);
  std::string rest(static_cast<size_t>(s.Size() - s.Position()), '\0');
  s.ReadBuffer(rest.data(), static_cast<int64_t>(rest.size()));
  EXPECT_EQ(rest, "second\r\nthird");
}

TEST(FindInStream, StopsAfterTheByte) {
  TStringStream s("abc\xFFxyz"s);
  // A byte above 127 must be compared as unsigned, or 0xFF would never equal a negative char.
  EXPECT_TRUE(FindInStream(&s, 0xFF));
  EXPECT_EQ(s.Position(), 4);
  EXPECT_TRUE(FindInStream(&s, 'y'));
  EXPECT_EQ(s.Position(), 6);
  // The search runs forward only: the "a" at the start is already behind, so the stream is read to
  // its end.
  EXPECT_FALSE(FindInStream(&s, 'a'));
  EXPECT_EQ(s.Position(), s.Size());
  qeltest::TPipeStream p("0123456789");
  EXPECT_TRUE(FindInStream(&p, '4'));
  EXPECT_EQ(p.Rest(), "56789");
}

// The result includes the pattern as it is written in the text, and code is 0 when found, -1
// otherwise. With nothing found, or an empty pattern, the rest of the stream is returned. The row
// ..aaab needs care: after "aa" the third "a" breaks the match of AAB, which must resume from the
// second "a" and not start over behind it.
TEST(ReadStreamUntil, FindsThePatternIgnoringCase) {
  struct Case {
    std::string text;
    std::string pattern;
    int code;
    std::string result;
    int64_t position;  // after the call, from a start at 2
  } cases[] = {
      {"..Hello World END rest", "end", 0, "Hello World END", 17},
      {"..abcABC", "Bc", 0, "abc", 5},
      {".." + std::string(254, 'x') + "MaRk" + std::string(300, 'y'), "mark", 0, std::string(254, 'x') + "MaRk",
       260},  // the match spans two blocks
      {".." + std::string(256, 'x') + "tail", "tail", 0, std::string(256, 'x') + "tail", 262},
      {"..no such thing", "zz", -1, "no such thing", 15},
      {"..text", "", -1, "text", 6},
      {"..", "a", -1, "", 2},
      {"..aaab", "AAB", 0, "aaab", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    TStringStream s(c.text);
    s.SetPosition(2);
    // Neither of the two possible codes, so the call has to write it.
    int code = 5;
    EXPECT_EQ(ReadStreamUntil(&s, c.pattern, code), c.result);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(s.Position(), c.position);
  }
}

TEST(ReadStreamUntil, StopsRightAfterTheMatchOnAStreamWithoutSeek) {
  qeltest::TPipeStream p("<head>x</HEAD>rest", 4);
  int code = -1;
  EXPECT_EQ(ReadStreamUntil(&p, "</head>", code), "<head>x</HEAD>");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(p.Rest(), "rest");
}

// The wrap row holds 2^32 + 1, which leaves 1 in 32 bits. Text without digits gives 0, just as a
// real zero does.
TEST(ScanStreamDecimal, ReadsTextIntegers) {
  struct Case {
    std::string text;
    int32_t value;
    int64_t position;
  } cases[] = {
      {"  -42x", -42, 6},  // the byte that ends the number is consumed
      {"\r\n +7 8", 7, 6}, {"12", 12, 2},          {"abc", 0, 1},
      {"", 0, 0},          {"   ", 0, 3},          {"\t5", 0, 1},  // TAB is not skipped
      {"-", 0, 1},         {"4294967297 ", 1, 11},                 // no overflow check: 32-bit wrap
  };
  for (const auto& c : cases) {
    TStringStream s(c.text);
    EXPECT_EQ(ScanStreamDecimal(&s), c.value) << c.text;
    EXPECT_EQ(s.Position(), c.position) << c.text;
  }
}

// decP selects the decimal separator: 1 is the point, 2 the comma, 3 either, another value none.
// Malformed text gives 0.0, while a character that merely cannot continue the number ends it and
// is consumed: 12- gives 12 and stops at 3.
TEST(ScanStreamFPNum, ReadsTextNumbers) {
  struct Case {
    std::string text;
    bool allowExp;
    int decP;
    double value;
    int64_t position;
  } cases[] = {
      {"1.5 x", true, 1, 1.5, 4},
      {"1,5;", true, 2, 1.5, 4},
      {"1,5", true, 1, 1.0, 2},  // no separator: the comma ends the number
      {"2.5", true, 0, 2.0, 2},  // any other DecPChar: no separator
      {"1.5", true, 3, 1.5, 3},
      {"1,5", true, 3, 1.5, 3},
      {"\t\r\n -2.5e2;", true, 1, -250.0, 11},
      {"2E3x", false, 1, 2.0, 2},
      {"2e3x", true, 1, 2000.0, 4},
      {"1E+", true, 1, 0.0, 3},  // exponent without digits fails
      {"1Ex", true, 1, 0.0, 3},
      {"1E-x", true, 1, 0.0, 4},
      {"1E5000", true, 1, 1.7e308, 6},  // exponent cut to 500, then clamped
      {"-1E5000", true, 1, -1.7e308, 7},
      {"-.5 ", true, 1, -0.5, 4},
      {"7.", true, 1, 7.0, 2},
      {"1.2.3", true, 1, 0.0, 4},
      {"+ 1", true, 1, 0.0, 2},
      {"12-", true, 1, 12.0, 3},
      {"", true, 1, 0.0, 0},
      {"x", true, 1, 0.0, 1},
  };
  for (const auto& c : cases) {
    TStringStream s(c.text);
    // Compared exactly, without tolerance, so the clamped rows must yield the very double 1.7e308.
    EXPECT_EQ(ScanStreamFPNum(&s, c.allowExp, c.decP), c.value) << c.text;
    EXPECT_EQ(s.Position(), c.position) << c.text;
  }
}

// Only LF counts, from the current position onward: starting at 2 in a, LF, b, CR, LF, LF skips
// the first of three.
TEST(CountLinesInStream, CountsLineFeedsToTheEnd) {
  struct Case {
    std::string text;
    int64_t from;
    int64_t lines;
  } cases[] = {
      {"no line feed", 0, 0}, {"a\nb\r\n\n", 0, 3}, {"a\nb\r\n\n", 2, 2}, {"\r\r", 0, 0}, {"", 0, 0},
  };
  for (const auto& c : cases) {
    TStringStream s(c.text);
    s.SetPosition(c.from);
    EXPECT_EQ(CountLinesInStream(&s), c.lines) << c.text;
    EXPECT_EQ(s.Position(), s.Size());
  }
  std::string big;
  // About 349,000 bytes, enough to show that the count carries on over a long stream.
  for (int i = 0; i < 30000; ++i) big += "line " + std::to_string(i) + "\r\n";
  TStringStream s(big);
  EXPECT_EQ(CountLinesInStream(&s), 30000);
}

}  // namespace
}  // namespace qel
