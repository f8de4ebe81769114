/*
 * Tests ReadHeaderOfASC, which reads a comment line, a column count, a row count and a line of
 * flags, either from a named file or from a stream. One table of texts is run through both forms,
 * with separate expectations because they differ on some input. The result is 0 for a good header,
 * -1 for bad columns, -2 for bad rows and -3 for bad flags. Further tests cover the comment, the
 * position in which the stream is left and a missing file.
 */
#include <gtest/gtest.h>

#include <string>

#include "qel/base/Qel_filesys.h"
#include "qel/base/Qel_streams.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/streams.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

// Values the reader has not touched keep these.
constexpr int kUntouched = -99;

// The start values make it visible what the reader assigned. Flags start as true, so a false one
// must have been written by the reader.
struct THeader {
  int Code = 0;
  std::string Comment = "untouched";
  int Cols = kUntouched;
  int Rows = kUntouched;
  bool Flags[4] = {true, true, true, true};
};

THeader FromFile(const std::string& Text) {
  qeltest::TempDir tmp;
  qeltest::WriteBytes(tmp.File("h.asc"), Text);
  THeader h;
  h.Code =
      ReadHeaderOfASC(tmp.File("h.asc"), h.Comment, h.Cols, h.Rows, h.Flags[0], h.Flags[1], h.Flags[2], h.Flags[3]);
  return h;
}

THeader FromStream(TStream& S) {
  THeader h;
  h.Code = ReadHeaderOfASC(&S, h.Comment, h.Cols, h.Rows, h.Flags[0], h.Flags[1], h.Flags[2], h.Flags[3]);
  return h;
}

// What one form should give: the code, the numbers and the flags (T/F, or '-' for untouched).
struct TExpect {
  int Code;
  int Cols;
  int Rows;
  const char* Flags;
};

// File and Stream are kept apart because neither form is simply stricter: "3;nr. of columns" is
// refused from a file but read as 3 from a stream, while a tab between flag words is accepted from
// a file and refused from a stream.
struct TCase {
  const char* What;
  std::string Text;
  TExpect File;
  TExpect Stream;
};

const std::string kCols = "3\t;nr. of columns\r\n";
const std::string kRows = "5\t;nr. of rows\r\n";
const std::string kRemark = "\t;row attributes, column names, row names, nominal variables\r\n";

// Reading stops at the first bad line, so later values stay untouched: bad columns leave Rows at
// -99 and the flags unset. Text that is no number leaves the count untouched in the file form but
// sets it to 0 in the stream form. Three flag words are required; a fourth that is missing or
// unknown just gives false. On -3 the flags read before the bad word are kept and the others are
// false, as in "TRUE FALSE YES TRUE", which gives TFFF.
const TCase kCases[] = {
    {"as the writers write it",
     "my table\r\n" + kCols + kRows + "TRUE FALSE TRUE FALSE" + kRemark + "1 2 3\r\n",
     {0, 3, 5, "TFTF"},
     {0, 3, 5, "TFTF"}},
    {"a number followed by a blank and text",
     "c\r\n3 columns here\r\n" + kRows + "FALSE FALSE FALSE\r\n",
     {0, 3, 5, "FFFF"},
     {0, 3, 5, "FFFF"}},
    {"a remark right after the number",
     "c\r\n3;nr. of columns\r\n" + kRows + "FALSE FALSE FALSE\r\n",
     {-1, kUntouched, kUntouched, "----"},
     {0, 3, 5, "FFFF"}},
    {"flag words in mixed case",
     "c\r\n" + kCols + kRows + "true false FALSE\r\n",
     {0, 3, 5, "TFFF"},
     {0, 3, 5, "TFFF"}},
    {"a third word that is no flag",
     "c\r\n" + kCols + kRows + "TRUE FALSE YES TRUE\r\n",
     {-3, 3, 5, "TFFF"},
     {-3, 3, 5, "TFFF"}},
    {"flag words without blanks",
     "c\r\n" + kCols + kRows + "TRUEFALSEFALSETRUE\r\n",
     {0, 3, 5, "TFFT"},
     {0, 3, 5, "TFFT"}},
    {"three flags and the curve fitter's remark",
     "c\r\n" + kCols + kRows + "FALSE TRUE FALSE\t;row attributes, column names, row names\r\n",
     {0, 3, 5, "FTFF"},
     {0, 3, 5, "FTFF"}},
    {"a fourth word that is no flag",
     "c\r\n" + kCols + kRows + "FALSE FALSE FALSE maybe\r\n",
     {0, 3, 5, "FFFF"},
     {0, 3, 5, "FFFF"}},
    {"blanks around the flags",
     "c\r\n" + kCols + kRows + "   TRUE  TRUE TRUE    TRUE   \r\n",
     {0, 3, 5, "TTTT"},
     {0, 3, 5, "TTTT"}},
    {"a tab between the flag words",
     "c\r\n" + kCols + kRows + "TRUE\tFALSE FALSE\r\n",
     {0, 3, 5, "TFFF"},
     {-3, 3, 5, "TFFF"}},
    {"no columns",
     "c\r\n0\t;nr. of columns\r\n" + kRows + "TRUE TRUE TRUE\r\n",
     {-1, 0, kUntouched, "----"},
     {-1, 0, kUntouched, "----"}},
    {"negative rows",
     "c\r\n" + kCols + "-5\t;nr. of rows\r\nTRUE TRUE TRUE\r\n",
     {-2, 3, -5, "----"},
     {-2, 3, -5, "----"}},
    {"a column count that is no number",
     "c\r\nabc\r\n" + kRows + "TRUE TRUE TRUE\r\n",
     {-1, kUntouched, kUntouched, "----"},
     {-1, 0, kUntouched, "----"}},
    {"a row count that is no number",
     "c\r\n" + kCols + "many\r\nTRUE TRUE TRUE\r\n",
     {-2, 3, kUntouched, "----"},
     {-2, 3, 0, "----"}},
    {"an empty flag line", "c\r\n" + kCols + kRows + "\r\n", {-3, 3, 5, "FFFF"}, {-3, 3, 5, "FFFF"}},
    {"no flag line", "c\r\n" + kCols + kRows, {-3, 3, 5, "FFFF"}, {-3, 3, 5, "FFFF"}},
    {"an empty file", "", {-1, 0, kUntouched, "----"}, {-1, 0, kUntouched, "----"}},
    {"bare line feeds", "c\n2\n4\nFALSE TRUE FALSE TRUE\n7 8\n", {0, 2, 4, "FTFT"}, {0, 2, 4, "FTFT"}},
    {"numbers after blanks", "c\r\n   7   ;x\r\n  9\r\nFALSE FALSE FALSE\r\n", {0, 7, 9, "FFFF"}, {0, 7, 9, "FFFF"}},
};

void Check(const THeader& H, const TExpect& E, const std::string& Where) {
  EXPECT_EQ(H.Code, E.Code) << Where;
  EXPECT_EQ(H.Cols, E.Cols) << Where;
  EXPECT_EQ(H.Rows, E.Rows) << Where;
  for (int i = 0; i < 4; ++i) {
    const char f = E.Flags[i];
    // An untouched flag is still true from THeader, so '-' expects true just like 'T'. It can't
    // reveal a reader that wrote true itself.
    EXPECT_EQ(H.Flags[i], f == 'T' || f == '-') << Where << ", flag " << i + 1;
  }
}

TEST(AscHeader, FileAndStreamForms) {
  for (const auto& c : kCases) {
    Check(FromFile(c.Text), c.File, std::string("file: ") + c.What);
    // The stream gets the same text directly, without a file in between, and a failure message
    // names the form as well as the case.
    TStringStream s(c.Text);
    Check(FromStream(s), c.Stream, std::string("stream: ") + c.What);
  }
}

TEST(AscHeader, CommentIsTheFirstLine) {
  // Outer blanks, the semicolon and the word TRUE all belong to the comment; just the line end is
  // removed.
  const std::string text = "  a comment; with TRUE in it  \r\n" + kCols + kRows + "FALSE FALSE FALSE\r\n";
  EXPECT_EQ(FromFile(text).Comment, "  a comment; with TRUE in it  ");
  TStringStream s(text);
  EXPECT_EQ(FromStream(s).Comment, "  a comment; with TRUE in it  ");
  // Also when the header is refused.
  EXPECT_EQ(FromFile("refused\r\n0\r\n").Comment, "refused");
  // The column count 0 ends the reading with -1, but by then the comment has already been stored.
  TStringStream refused("refused\r\n0\r\n");
  EXPECT_EQ(FromStream(refused).Comment, "refused");
}

// The table's reader goes on from where the header reader leaves the stream.
TEST(AscHeader, StreamIsLeftAfterTheLastLineRead) {
  struct {
    std::string Text;
    int Code;
    std::string NextLine;
  } const cases[] = {
      {"c\r\n" + kCols + kRows + "TRUE FALSE FALSE" + kRemark + "row 1\r\n", 0, "row 1"},
      {"c\n3\n5\nTRUE FALSE FALSE\nrow 1\n", 0, "row 1"},
      {"c\r\n3\r\n5\r\nFALSE FALSE FALSE\r\n\"name\" 1.5\r\n", 0, "\"name\" 1.5"},
      {"c\r\n0 columns\r\nline 3\r\n", -1, "line 3"},  // the rest of line 2 is skipped
      {"c\r\nx\r\nline 3\r\n", -1, "line 3"},
      {"c\r\n3\r\n0\r\nline 4\r\n", -2, "line 4"},
      {"c\r\n3\r\n5\r\nYES\r\nline 5\r\n", -3, "line 5"},
  };
  for (const auto& c : cases) {
    TStringStream s("prefix line\r\n" + c.Text);
    bool eos = false;
    // Consumes the prefix, so that the header begins in the middle of the stream and a reader that
    // went back to the start would fail.
    ReadLnStream(&s, eos, 0);  // the header need not start the stream
    EXPECT_EQ(FromStream(s).Code, c.Code) << c.Text;
    EXPECT_EQ(ReadLnStream(&s, eos, 0), c.NextLine) << c.Text;
  }
}

TEST(AscHeader, MissingFileRaises) {
  qeltest::TempDir tmp;
  THeader h;
  // The exception is caught by hand because its ErrorCode is checked too; 2 is the run-time
  // library's code for a file that was not found.
  try {
    ReadHeaderOfASC(tmp.File("missing.asc"), h.Comment, h.Cols, h.Rows, h.Flags[0], h.Flags[1], h.Flags[2], h.Flags[3]);
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 2);
  }
}

}  // namespace
}  // namespace qel
