/*
 * Runs TextFile against real files in a temporary directory and checks the bytes it leaves, the
 * lines and values it returns and the codes it raises. The reading tests put raw bytes on disk
 * with Put, open them with Reset and compare what comes back; the writing tests compare the raw
 * bytes and then read them again. Several texts are sized from TextFile::BufferSize so that a line
 * end or delimiter falls where a refill happens. A file must be assigned, then opened for the
 * right direction, before it is used, and the error tests break that order step by step.
 */
#include "qel/platform/rtl/textfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "qel/platform/rtl/exceptions.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

using Lines = std::vector<std::string>;
using qeltest::ReadBytes;
using qeltest::WriteBytes;

// gtest builds a new fixture for each test, so each has its own dir and the fixed file names do
// not clash between tests.
class TextFileTest : public ::testing::Test {
 protected:
  // Returns the path of the written file. Calls with the default name share one path, so a test
  // that needs two different files at once must pass a name.
  std::string Put(const std::string& bytes, const std::string& name = "t.txt") {
    const std::string f = dir.File(name);
    WriteBytes(f, bytes);
    return f;
  }
  // Eof is asked before each ReadLn, so a final line end adds no empty line: "a\r\n" gives one
  // line and an empty file gives none.
  Lines ReadLines(const std::string& f) {
    TextFile t(f);
    t.Reset();
    Lines r;
    std::string s;
    while (!t.Eof()) {
      t.ReadLn(s);
      r.push_back(s);
    }
    t.CloseFile();
    return r;
  }
  // Expects op to raise EInOutError with the given code.
  static void ExpectIoError(const std::function<void()>& op, int code, const std::string& what) {
    // Only EInOutError is caught; an exception of another type leaves this helper and fails the
    // test through gtest.
    try {
      op();
      ADD_FAILURE() << what << ": no error";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, code) << what << ": " << e.what();
    }
  }
  qeltest::TempDir dir;
};

// CR LF counts as one line end, and a CR or LF outside such a pair as one each. So "a\n\rb" has an
// empty line in the middle, and "a\r\r\nb" splits at CR and then at CR LF. The row with a zero
// byte passes its length, 4, because a string built from the bare literal would stop after "x".
TEST_F(TextFileTest, LineEndsOfEveryKind) {
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"\r\n\n\r", {"", "", ""}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\nb\r\n", {"a", "", "b"}},
      {"tab\there \x80\xFF\r\n", {"tab\there \x80\xFF"}},
      {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadLines(Put(c.bytes)), c.lines) << c.bytes;
}

// CR LF split by a buffer refill is still one line end; lone CR at the very end of a buffer too.
TEST_F(TextFileTest, LineEndsAcrossBufferBoundaries) {
  const size_t b = TextFile::BufferSize;
  // With b - 1 bytes before it, the CR sits at offset b - 1, the last of the first buffer, and the
  // LF at offset b.
  const std::string x(b - 1, 'x');
  EXPECT_EQ(ReadLines(Put(x + "\r\nnext")), (Lines{x, "next"}));
  // The byte that follows the CR is no LF here and must be kept: skipping it blindly after the
  // refill would give "ext".
  EXPECT_EQ(ReadLines(Put(x + "\rnext")), (Lines{x, "next"}));
  const std::string y(3 * b + 17, 'y');  // a line longer than several buffers
  EXPECT_EQ(ReadLines(Put(y + "\r\n" + y)), (Lines{y, y}));
}

// Peeking leaves the bytes unread, stops at the line end and runs across a buffer refill.
TEST_F(TextFileTest, PeekLineLeavesTheLineUnread) {
  const size_t b = TextFile::BufferSize;
  // The CR LF takes offsets b - 3 and b - 2, which leaves "M" at b - 1 and the rest of its line
  // beyond the first buffer.
  const std::string x(b - 3, 'x');
  TextFile t(Put(x + "\r\nM  END\r\nab"));
  t.Reset();
  EXPECT_EQ(t.PeekLine(4), "xxxx");
  std::string s;
  t.ReadLn(s);
  EXPECT_EQ(s, x);
  EXPECT_EQ(t.PeekLine(6), "M  END");  // the buffer held only the line end of the first line
  // The count is an upper limit: a line of six characters gives six, and near the end of the file
  // "ab" gives two.
  EXPECT_EQ(t.PeekLine(99), "M  END");
  t.ReadLn(s);
  EXPECT_EQ(s, "M  END");
  EXPECT_EQ(t.PeekLine(6), "ab");
  t.ReadLn(s);
  EXPECT_EQ(s, "ab");
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.PeekLine(6), "");
}

// Reading through a delimiter takes line ends as they are and runs across buffer refills; it
// mixes with the other reads.
TEST_F(TextFileTest, ReadThroughADelimiter) {
  const size_t b = TextFile::BufferSize;
  const std::string x(b - 1, 'x');
  TextFile t(Put("a\r\nb>c>" + x + "y>" + x + x + ">\r\nline\r\ntail"));
  t.Reset();
  // The initial text shows that ReadThrough appends to the string rather than replacing it, which
  // is why s is cleared before the later calls.
  std::string s = "keep:";
  EXPECT_TRUE(t.ReadThrough('>', &s));
  EXPECT_EQ(s, "keep:a\r\nb>");
  EXPECT_TRUE(t.ReadThrough('>'));  // skips "c>"
  s.clear();
  EXPECT_TRUE(t.ReadThrough('>', &s));
  EXPECT_EQ(s, x + "y>");
  s.clear();
  EXPECT_TRUE(t.ReadThrough('>', &s));
  // This piece has 2b - 1 bytes with its delimiter, more than one buffer holds.
  EXPECT_EQ(s, x + x + ">");
  // The last ReadThrough stopped just after the ">", so what is left of that line is its line end
  // alone.
  t.ReadLn(s);
  EXPECT_EQ(s, "");
  t.ReadLn(s);
  EXPECT_EQ(s, "line");
  s.clear();
  // Without a further delimiter the result is false, yet the bytes up to the end of the file are
  // still consumed and appended.
  EXPECT_FALSE(t.ReadThrough('>', &s));
  EXPECT_EQ(s, "tail");
  EXPECT_TRUE(t.Eof());
  EXPECT_FALSE(t.ReadThrough('>', &s));
  EXPECT_EQ(s, "tail");
}

TEST_F(TextFileTest, WriteAppendAndRoundTripManyLines) {
  const std::string f = dir.File("w.txt");
  TextFile t;
  AssignFile(t, f);
  Rewrite(t);
  Write(t, "a");
  t.Write('b');
  t.Write(-42, 5);
  t.Write(true);
  t.Write(2.5, 6, 2);
  t.Write(-0.5, INT32_MIN);  // the exponent form at the smallest width
  WriteLn(t);
  WriteLn(t, "second");
  CloseFile(t);
  // Widths pad on the left: -42 in 5 places gets two blanks, and 2.5 in 6 places with 2 decimals
  // becomes "  2.50". WriteLn ends lines with CR LF.
  EXPECT_EQ(ReadBytes(f), "ab  -42TRUE  2.50-5.0E-0001\r\nsecond\r\n");
  // The name assigned at the start outlives CloseFile, so t can be opened again without another
  // AssignFile.
  Append(t);
  t.WriteLn("third");
  t.CloseFile();
  EXPECT_EQ(ReadLines(f), (Lines{"ab  -42TRUE  2.50-5.0E-0001", "second", "third"}));

  // Enough lines for many buffer refills in both directions.
  Rewrite(t);
  for (int i = 0; i < 100000; ++i) t.WriteLn(std::to_string(i));
  t.CloseFile();
  Reset(t);
  int n = 0;
  std::string s;
  // One flag gathers the comparisons, so a single lost line gives one failure here instead of one
  // for each line after it.
  bool inOrder = true;
  while (!Eof(t)) {
    ReadLn(t, s);
    inOrder = inOrder && s == std::to_string(n);
    ++n;
  }
  EXPECT_EQ(n, 100000);
  EXPECT_TRUE(inOrder);
}

TEST_F(TextFileTest, EndOfFileAndEndOfLine) {
  TextFile t(Put("ab\r\n  \t \r\n"));
  t.Reset();
  EXPECT_FALSE(t.Eoln());
  char c = 0;
  t.Read(c);
  EXPECT_EQ(c, 'a');
  t.Read(c);
  t.Read(c);
  EXPECT_EQ(c, '\r');  // line ends come through Read(char) as they are
  t.Read(c);
  EXPECT_EQ(c, '\n');
  EXPECT_TRUE(t.SeekEoln());  // only blanks before the line end
  EXPECT_FALSE(t.Eof());
  // SeekEof moves the position: Eof is false before it and true after it.
  EXPECT_TRUE(t.SeekEof());  // only blanks and line ends before the end
  EXPECT_TRUE(t.Eof());
  EXPECT_TRUE(t.Eoln());
  // Reading on at the end is no error.
  std::string s = "x";
  t.ReadLn(s);
  EXPECT_EQ(s, "");
  t.Read(c);
  EXPECT_EQ(c, '\x1A');
  int32_t i = 7;
  t.Read(i);
  EXPECT_EQ(i, 0);
  // Reset restarts an open file from its start.
  t.Reset();
  t.Read(s);
  // Reading a string stops before the line end and leaves it there, so the ReadLn without
  // arguments below is needed to reach the second line.
  EXPECT_EQ(s, "ab");
  EXPECT_TRUE(t.Eoln());
  t.ReadLn();
  t.ReadLn(s);
  EXPECT_EQ(s, "  \t ");
}

TEST_F(TextFileTest, NumbersAreTokensBetweenBlanksTabsAndLineEnds) {
  TextFile t(
      Put("  12\t-7\r\n\r\n$FF +0x10 $FFFFFFFF 2147483647 -2147483648\n"
          "9223372036854775807 -$8000000000000000\n"
          "1.5 -2e3 .25 7. 1e400\r\n  42 tail\r\nlast"));
  t.Reset();
  int32_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0;
  t.Read(a, b, c, d, e, f, g);
  // Hex digits fill the bits of the target, so $FFFFFFFF gives -1 in 32 bits. The last two values
  // are the limits for decimal text.
  EXPECT_EQ(std::vector<int32_t>({a, b, c, d, e, f, g}),
            std::vector<int32_t>({12, -7, 255, 16, -1, INT32_MAX, INT32_MIN}));
  int64_t h = 0, k = 0;
  t.Read(h, k);
  EXPECT_EQ(h, INT64_MAX);
  EXPECT_EQ(k, INT64_MIN);
  double x[5] = {};
  t.Read(x[0], x[1], x[2], x[3], x[4]);
  EXPECT_EQ(x[0], 1.5);
  EXPECT_EQ(x[1], -2000.0);
  EXPECT_EQ(x[2], 0.25);
  EXPECT_EQ(x[3], 7.0);
  // A real too large for a double becomes infinity and raises nothing, unlike an integer out of
  // range.
  EXPECT_TRUE(std::isinf(x[4]));
  EXPECT_TRUE(t.Eoln());  // the number ends before the line end
  int32_t n = 0;
  std::string rest;
  t.ReadLn(n, rest);  // ReadLn(args) reads them and skips to the next line
  EXPECT_EQ(n, 42);
  // The number ends at the blank and leaves it unread, so the string begins with it.
  EXPECT_EQ(rest, " tail");
  t.ReadLn(rest);
  EXPECT_EQ(rest, "last");
}

TEST_F(TextFileTest, BadNumbersRaise106) {
  // Some of these miss by one step: 2147483648 is INT32_MAX + 1, and $100000000 needs 33 bits.
  // Others lack digits after a sign or prefix.
  const char* bad32[] = {"12x", "1,5", "-", "+", "$", "0x", "$G1", "2147483648", "-2147483649", "$100000000", "1.5"};
  for (const char* tok : bad32) {
    // Here the bad token ends at a blank with a good number behind it; in the two lists below it
    // ends with the file.
    TextFile t(Put(std::string(" ") + tok + " 5"));
    t.Reset();
    int32_t v = 0;
    ExpectIoError([&] { t.Read(v); }, 106, tok);
  }
  const char* bad64[] = {"9223372036854775808", "$10000000000000000", "--1"};
  for (const char* tok : bad64) {
    TextFile t(Put(tok));
    t.Reset();
    int64_t v = 0;
    ExpectIoError([&] { t.Read(v); }, 106, tok);
  }
  // "$10" is refused for a real although the same form is valid for an integer.
  const char* badReal[] = {"1,5", "abc", "1e", "$10", "1.2.3"};
  for (const char* tok : badReal) {
    TextFile t(Put(tok));
    t.Reset();
    double v = 0;
    ExpectIoError([&] { t.Read(v); }, 106, tok);
  }
}

TEST_F(TextFileTest, OpenAndStateErrorsCarryTheirCodes) {
  const std::string existing = Put("x\r\n");
  const std::string missing = dir.File("missing.txt");
  const std::string noDir = dir.File("nodir/f.txt");
  // One variable for each state: no name, a name but not open, open for input, open for output.
  TextFile unassigned, closed(existing), in(existing), out(dir.File("out.txt"));
  in.Reset();
  out.Rewrite();
  std::string s;
  // The lambdas capture by reference and run only in the loop below, where each meets the files as
  // they then are. Codes 2, 3 and 5 come from opening; 102 means no name, 103 not open, 104 not
  // open for input and 105 not open for output.
  struct Case {
    std::function<void()> op;
    int code;
    const char* what;
  } cases[] = {
      {[&] {
         TextFile t(missing);
         t.Reset();
       },
       2, "Reset missing file"},
      {[&] {
         TextFile t(missing);
         t.Append();
       },
       2, "Append missing file"},
      {[&] {
         TextFile t(noDir);
         t.Reset();
       },
       3, "Reset in missing dir"},
      {[&] {
         TextFile t(noDir);
         t.Rewrite();
       },
       3, "Rewrite in missing dir"},
      {[&] {
         TextFile t(dir.Path().string());
         t.Reset();
       },
       5, "Reset a directory"},
      {[&] {
         TextFile t(dir.Path().string());
         t.Rewrite();
       },
       5, "Rewrite a directory"},
      {[&] { unassigned.Reset(); }, 102, "Reset unassigned"},
      {[&] { unassigned.ReadLn(s); }, 102, "ReadLn unassigned"},
      {[&] { closed.ReadLn(s); }, 103, "ReadLn closed"},
      {[&] { closed.Eof(); }, 103, "Eof closed"},
      {[&] { closed.WriteLn("x"); }, 103, "WriteLn closed"},
      {[&] { closed.CloseFile(); }, 103, "CloseFile closed"},
      {[&] { out.ReadLn(s); }, 104, "ReadLn on output"},
      {[&] { out.Eof(); }, 104, "Eof on output"},
      {[&] { closed.ReadThrough('>'); }, 103, "ReadThrough closed"},
      {[&] { out.ReadThrough('>'); }, 104, "ReadThrough on output"},
      {[&] { in.WriteLn("x"); }, 105, "WriteLn on input"},
      {[&] { in.Flush(); }, 105, "Flush on input"},
  };
  for (const auto& c : cases) ExpectIoError(c.op, c.code, c.what);
  // A failed call leaves the open files usable.
  in.ReadLn(s);
  EXPECT_EQ(s, "x");
  out.WriteLn("ok");
  out.CloseFile();
  EXPECT_EQ(ReadBytes(dir.File("out.txt")), "ok\r\n");
}

TEST_F(TextFileTest, AccessDeniedIsCode5) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores file permissions";
  const std::string f = Put("secret");
  ::chmod(f.c_str(), 0);
  TextFile t(f);
  ExpectIoError([&] { t.Reset(); }, 5, "Reset unreadable");
  // The failed Reset leaves the name assigned, so the same variable can try Rewrite.
  ExpectIoError([&] { t.Rewrite(); }, 5, "Rewrite unwritable");
}

TEST_F(TextFileTest, WriteFailureIsCode101) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  TextFile t("/dev/full");
  t.Rewrite();
  t.WriteLn("lost");  // buffered: the failure shows when the buffer is written
  ExpectIoError([&] { t.CloseFile(); }, 101, "CloseFile on a full device");
  // CloseFile closes the file even when its last write fails and it raises.
  EXPECT_FALSE(t.IsOpen());
}

}  // namespace
}  // namespace qel
