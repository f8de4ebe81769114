/*
 * Checks the text file routines by writing exact bytes to temporary files and comparing results,
 * the bytes left behind and error codes. Failures come in different forms: many routines raise
 * EInOutError, which IoCode turns into a number, while FilterCopyTextFile returns a negative code
 * and ReadStringFromTextFile gives an empty string for a file that does not exist. Helpers for
 * file extensions and the registry lookup of an extension's program are covered as well.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "qel/base/Qel_filesys.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/stringlist.h"
#include "qel/platform/rtl/textfile.h"
#include "qel/platform/sys/registry.h"
#include "tests/base/Qel_filesys/fixture.h"
#include "tests/support/fifo.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

namespace fs = std::filesystem;
using qeltest::ReadBytes;
using qeltest::WriteBytes;

// Returns the code of the I/O error Fn raises, or 0 if it raises nothing; exceptions of other
// types pass through.
int IoCode(const std::function<void()>& Fn) {
  try {
    Fn();
  } catch (const EInOutError& e) {
    return e.ErrorCode;
  }
  return 0;
}

TEST(TextFiles, AppendToTextFile) {
  qeltest::TempDir tmp;
  const std::string f = tmp.File("log.txt");
  AppendToTextFile(f, "first");  // created
  // Leaves the last line unterminated. The next append continues that line and does not end it
  // first, hence "no line endsecond".
  WriteBytes(f, ReadBytes(f) + "no line end");
  AppendToTextFile(f, "second");
  TStringList lines;
  lines.Add("third");
  lines.Add("");
  lines.Add("fifth");
  AppendToTextFile(f, lines);
  EXPECT_EQ(ReadBytes(f), "first\r\nno line endsecond\r\nthird\r\n\r\nfifth\r\n");
  // A directory that does not exist gives 3; a path that is itself a directory gives 5.
  EXPECT_EQ(IoCode([&] { AppendToTextFile(tmp.File("no/such/dir.txt"), "x"); }), 3);
  EXPECT_EQ(IoCode([&] { AppendToTextFile(tmp.Path().string(), "x"); }), 5);
}

// A file that exists but cannot be appended to is neither emptied nor replaced.
TEST(TextFiles, AppendNeverTruncates) {
  qeltest::TempDir tmp;
  qeltest::OpenForEveryone(tmp.Path().string());
  const std::string f = tmp.File("kept.txt");
  WriteBytes(f, "precious\r\n");
  ::chmod(f.c_str(), 0444);
  // Mode 0444 does not hold back root, so the appends run as an unprivileged user. Both codes are
  // folded into one number, where 1 means that each call failed with 5.
  const auto r = qeltest::RunUnprivileged([&] {
    TStringList lines;
    lines.Add("x");
    const int one = IoCode([&] { AppendToTextFile(f, "x"); });
    const int list = IoCode([&] { AppendToTextFile(f, lines); });
    return one == 5 && list == 5 ? 1 : 0;
  });
  if (!r) GTEST_SKIP() << "cannot switch to an unprivileged user here";
  EXPECT_EQ(*r, 1);
  EXPECT_EQ(ReadBytes(f), "precious\r\n");
}

TEST(TextFiles, ClearTextFile) {
  qeltest::TempDir tmp;
  // Clearing leaves one empty line, not an empty file, whether or not the file existed before.
  ClearTextFile(tmp.File("new.txt"));
  EXPECT_EQ(ReadBytes(tmp.File("new.txt")), "\r\n");
  WriteBytes(tmp.File("old.txt"), "a lot of text\r\nand more\r\n");
  ClearTextFile(tmp.File("old.txt"));
  EXPECT_EQ(ReadBytes(tmp.File("old.txt")), "\r\n");
}

TEST(TextFiles, FilterCopyTextFile) {
  qeltest::TempDir tmp;
  const std::string src = tmp.File("src.txt"), dst = tmp.File("dst.txt");
  // Mixed line ends and an unterminated last line: in the copy every kept line ends in CR LF.
  WriteBytes(src, "l1\r\nl2\nl3\r\nl4");
  struct {
    // Line numbers counted from 1, in any order. Duplicates and numbers outside the file have no
    // effect: {1, 1, 3} drops l1 and l3 and keeps l2 and l4.
    TIntArray Drop;
    std::string Result;
  } const cases[] = {
      {{}, "l1\r\nl2\r\nl3\r\nl4\r\n"},
      {{1, 1, 3}, "l2\r\nl4\r\n"},
      {{4, 2}, "l1\r\nl3\r\n"},
      {{0, -1, 5, 1000}, "l1\r\nl2\r\nl3\r\nl4\r\n"},
      {{1, 2, 3, 4}, ""},
  };
  for (const auto& c : cases) {
    WriteBytes(dst, "old target");
    EXPECT_EQ(FilterCopyTextFile(src, dst, c.Drop), 0);
    EXPECT_EQ(ReadBytes(dst), c.Result);
  }
  // A source that cannot be read gives -1, a target that cannot be written gives -2.
  EXPECT_EQ(FilterCopyTextFile(tmp.File("missing"), dst, {}), -1);
  EXPECT_EQ(FilterCopyTextFile(tmp.Path().string(), dst, {}), -1);
  EXPECT_EQ(FilterCopyTextFile(src, tmp.File("no/dir/t.txt"), {}), -2);
  EXPECT_EQ(FilterCopyTextFile(src, tmp.Path().string(), {}), -2);
  // Onto itself, by its own name or another link to it, would empty the source first.
  ASSERT_EQ(::link(src.c_str(), tmp.File("hard").c_str()), 0);
  EXPECT_EQ(FilterCopyTextFile(src, src, {1}), -2);
  EXPECT_EQ(FilterCopyTextFile(src, tmp.File("hard"), {1}), -2);
  EXPECT_EQ(ReadBytes(src), "l1\r\nl2\nl3\r\nl4");
}

TEST(TextFiles, ReadStringFromTextFile) {
  qeltest::TempDir tmp;
  const std::string f = tmp.File("marks.txt");
  // The result excludes the marks, and each line gets CR LF, even one cut short by a mark. An
  // empty start mark begins at the top of the file, and an end mark that is empty or not found
  // reads to the end. A start mark that is not found gives nothing.
  struct {
    std::string Text, Start, End, Result;
  } const cases[] = {
      {"x#stext#ey", "#s", "#e", "text\r\n"},
      {"x#stext#ey", "#S", "#E", "text\r\n"},  // marks ignore case, the text keeps its own
      {"a\r\nb #S Keep\r\nMiddle\r\nend #e rest\r\nafter\r\n", "#s", "#e", " Keep\r\nMiddle\r\nend \r\n"},
      {"a\r\nb#s c\r\nd\r\n", "#s", "", " c\r\nd\r\n"},
      {"a\r\nb#s c\r\nd\r\n", "#s", "#missing", " c\r\nd\r\n"},
      {"a\r\nb\r\nc #e d\r\n", "", "#e", "a\r\nb\r\nc \r\n"},
      {"a\r\nb\r\n", "", "", "a\r\nb\r\n"},
      {"a\r\nb\r\n", "#s", "", ""},
      {"#e first\r\n#s x #e\r\n", "#s", "#e", " x \r\n"},  // the end mark counts only after the start
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    WriteBytes(f, c.Text);
    EXPECT_EQ(ReadStringFromTextFile(f, c.Start, c.End), c.Result) << c.Text;
  }
  EXPECT_EQ(ReadStringFromTextFile(tmp.File("missing"), "", ""), "");
  EXPECT_EQ(ReadStringFromTextFile(tmp.Path().string(), "", ""), "");
}

TEST(TextFiles, ReadLastNLinesOfTextFile) {
  qeltest::TempDir tmp;
  const std::string f = tmp.File("lines.txt");
  // The result always has N entries, padded with empty strings at the front: one line with N = 3
  // gives "", "", "a". Zero or a negative N gives an empty array, but the lines are still counted.
  struct {
    std::string Text;
    int N;
    TStrArray Result;
    int Lines;
  } const cases[] = {
      {"a\r\nb\r\nc\r\nd\r\ne\r\n", 3, {"c", "d", "e"}, 5},
      {"a\nb\nc\nd\ne", 3, {"c", "d", "e"}, 5},
      {"a\r\n", 3, {"", "", "a"}, 1},
      {"a\r\nb\r\nc\r\n", 3, {"a", "b", "c"}, 3},
      {"a\r\nb\r\nc\r\nd\r\ne\r\n", 1, {"e"}, 5},
      {"a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n", 3, {"e", "f", "g"}, 7},
      {"", 2, {"", ""}, 0},
      {"a\r\nb\r\n", 0, {}, 2},
      {"a\r\nb\r\n", -4, {}, 2},
  };
  for (const auto& c : cases) {
    WriteBytes(f, c.Text);
    // Preset to -1 so that a count of 0 for the empty file is seen to be written.
    int n = -1;
    EXPECT_EQ(ReadLastNLinesOfTextFile(f, c.N, n), c.Result) << c.Text << " N " << c.N;
    EXPECT_EQ(n, c.Lines) << c.Text;
  }
  // The text-file form leaves the file open at its start.
  WriteBytes(f, "one\r\ntwo\r\n");
  TextFile t(f);
  int n = 0;
  EXPECT_EQ(ReadLastNLinesOfTextFile(t, 1, n), TStrArray{"two"});
  std::string line;
  t.ReadLn(line);
  EXPECT_EQ(line, "one");
  TextFile unassigned;
  // A file object without a name gives 102, a name that does not exist gives 2.
  EXPECT_EQ(IoCode([&] { ReadLastNLinesOfTextFile(unassigned, 1, n); }), 102);
  EXPECT_EQ(IoCode([&] { ReadLastNLinesOfTextFile(tmp.File("missing"), 1, n); }), 2);
}

std::vector<double> gFeedback;
// The routine takes a plain function, so the counts go to a global list. The sender must be null
// and the percentage 0, as only the line count is reported.
void RecordFeedback(TObject* Sender, double StateCnt, double PercentDone) {
  EXPECT_EQ(Sender, nullptr);
  EXPECT_EQ(PercentDone, 0.0);
  gFeedback.push_back(StateCnt);
}

TEST(TextFiles, CountLinesInTextFile) {
  qeltest::TempDir tmp;
  const std::string f = tmp.File("count.txt");
  std::string text;
  for (int i = 0; i < 2500; ++i) text += "line\r\n";
  WriteBytes(f, text + "last without end");
  gFeedback.clear();
  EXPECT_EQ(CountLinesInTextFile(f, &RecordFeedback), 2501);
  // Feedback comes at each full 1000 lines, with no closing call for the remaining 501. The
  // unterminated last line is included in the total.
  EXPECT_EQ(gFeedback, (std::vector<double>{1000, 2000}));
  TextFile t(f);
  EXPECT_EQ(CountLinesInTextFile(t, nullptr), 2501);
  std::string line;
  // Reading the first line here shows that counting leaves the file at its start.
  t.ReadLn(line);
  EXPECT_EQ(line, "line");
  // CR alone, LF alone and CR LF each end a line, so "a\rb\nc\r\n" has three.
  for (const auto& [content, lines] : {std::pair<std::string, int>{"", 0}, {"\r\n", 1}, {"a\rb\nc\r\n", 3}}) {
    WriteBytes(f, content);
    EXPECT_EQ(CountLinesInTextFile(f, nullptr), lines) << content;
  }
  EXPECT_EQ(IoCode([&] { CountLinesInTextFile(tmp.File("missing"), nullptr); }), 2);
}

TEST(TextFiles, DetectStringInFile) {
  qeltest::TempDir tmp;
  const std::string f = tmp.File("detect.txt");
  WriteBytes(f, "abc\r\ndefg\r\nxyz\r\n");
  // Positions count from 1 across all lines with the line ends left out: y is 3 + 4 + 2 = 9. A
  // match cannot span two lines, so "cd" is not found. Max limits where a match starts, not where
  // it ends: "bc" starts at 2 and is found with Max 2, while "c" at 3 is not.
  struct {
    std::string Str;
    bool IgnoreCase;
    int Max, Result;
  } const cases[] = {
      {"e", false, 10, 5},   {"e", false, 4, 0},  {"e", false, 5, 5}, {"E", true, 10, 5},
      {"E", false, 10, 0},   {"bc", false, 2, 2}, {"c", false, 2, 0}, {"y", false, 100, 9},
      {"cd", false, 100, 0}, {"", false, 100, 0}, {"a", false, 0, 0}, {"a", false, 1, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(DetectStringInFile(f, c.Str, c.IgnoreCase, c.Max), c.Result) << c.Str;
  EXPECT_EQ(IoCode([&] { DetectStringInFile(tmp.File("missing"), "a", false, 10); }), 2);
}

TEST(TextFiles, FindFirstMatchInTextFile) {
  qeltest::TempDir tmp;
  const std::string f = tmp.File("find.txt");
  WriteBytes(f, "first line\r\nSecond \xC4rger\r\nthird \xE4rger\r\n");
  // Pos counts from 1 within the line returned. With case ignored, the search already stops at the
  // second line, where six letters and a space put the match at 8.
  struct {
    std::string Str;
    bool IgnoreCase;
    int Pos;
    std::string Line;
  } const cases[] = {
      {"line", false, 7, "first line"},
      {"\xE4rger", false, 7, "third \xE4rger"},
      {"\xE4RGER", true, 8, "Second \xC4rger"},  // the letters of Windows-1252 fold too
      {"SECOND", false, 0, ""},
      {"missing", true, 0, ""},
      {"", false, 0, ""},
  };
  for (const auto& c : cases) {
    // A search without a match must empty the line, which the preset text makes visible.
    std::string line = "untouched";
    EXPECT_EQ(FindFirstMatchInTextFile(f, c.Str, c.IgnoreCase, line), c.Pos) << c.Str;
    EXPECT_EQ(line, c.Line) << c.Str;
  }
}

TEST(TextFiles, FileExtensions) {
  // The extension starts at the last dot of the name itself, so a dot in a directory does not
  // count and /d.x/data gets the insertion at its end. A name whose only dot comes first is all
  // extension: .profile becomes _1.profile.
  struct {
    std::string Insertion, Name, Result;
  } const inserts[] = {
      {"_1", "C:\\d.x\\data.tar.gz", "C:\\d.x\\data_1.tar.gz"},
      {"_1", "/d.x/data", "/d.x/data_1"},
      {"_1", "data.", "data_1."},
      {"_1", ".profile", "_1.profile"},
      {"_1", "", "_1"},
  };
  for (const auto& c : inserts) EXPECT_EQ(InsertBeforeFileExt(c.Insertion, c.Name), c.Result) << c.Name;
  // The extension may be given with or without its dot. A trailing dot already counts as an
  // extension, so "data." stays as it is, and both "/" and "\" end the directory part.
  struct {
    std::string Name, Ext, Result;
  } const defaults[] = {
      {"data", "txt", "data.txt"}, {"data", ".txt", "data.txt"},          {"data.csv", "txt", "data.csv"},
      {"data", "", "data"},        {"/a.b/data", "txt", "/a.b/data.txt"}, {"a.b\\data", "txt", "a.b\\data.txt"},
      {"data.", "txt", "data."},
  };
  for (const auto& c : defaults) EXPECT_EQ(EnsureDefaultFileExt(c.Name, c.Ext), c.Result) << c.Name;
}

TEST(TextFiles, GetProgAssoc) {
  qeltest::TempDir tmp;
  // Set before the registry object is created, so that settings kept under the user's
  // configuration directory are not touched.
  qeltest::EnvOverride config("XDG_CONFIG_HOME", tmp.File("config"));
  TRegistry reg;
  reg.SetRootKey(HKEY_CLASSES_ROOT);
  auto setDefault = [&](const std::string& Key, const std::string& Value) {
    // Inside a lambda, ASSERT_TRUE returns from the lambda only: a key that cannot be opened is
    // reported, but the test goes on.
    ASSERT_TRUE(reg.OpenKey("\\" + Key, true));
    reg.WriteString("", Value);
    reg.CloseKey();
  };
  setDefault(".qeltxt\\shell\\open\\command", "editor \"%1\"");
  setDefault(".qeltxt", "QelTextFile");  // the extension's own command wins
  setDefault(".qeldat", "QelDataFile");
  setDefault("QelDataFile\\shell\\open\\command", "viewer \"%1\"");
  setDefault(".qelxyz", "QelXyzFile");  // a class without a command
  setDefault(".qelnone", "");
  ASSERT_TRUE(reg.OpenKey("\\.qelint", true));
  // A default value that is not a string must give an empty result and not an exception.
  reg.WriteInteger("", 5);
  reg.CloseKey();
  // The lookup tries the extension's own command, then the command of the class it names, and
  // finally returns the class name itself; these three calls show one stage each.
  EXPECT_EQ(GetProgAssoc("qeltxt"), "editor \"%1\"");
  EXPECT_EQ(GetProgAssoc("qeldat"), "viewer \"%1\"");
  EXPECT_EQ(GetProgAssoc("qelxyz"), "QelXyzFile");
  EXPECT_EQ(GetProgAssoc("qelnone"), "");
  EXPECT_EQ(GetProgAssoc("qelint"), "");
  EXPECT_EQ(GetProgAssoc("qelunknown"), "");
  EXPECT_EQ(GetProgAssoc("..\\..\\x"), "");
  for (const char* k : {".qeltxt", ".qeldat", "QelDataFile", ".qelxyz", ".qelnone", ".qelint"})
    reg.DeleteKey(std::string("\\") + k);
}

// A FIFO given as a text file is refused at once (a blocking open would wait for a writer) with
// the routine's usual failure: the I/O error of a file that cannot be opened, or its code.
TEST(TextFiles, ReadersRefuseAFifo) {
  qeltest::TempDir tmp;
  const std::string fifo = tmp.File("fifo");
  ASSERT_TRUE(qeltest::MakeFifo(fifo));
  const std::string target = tmp.File("target.txt");
  std::string text;
  int n = 0;
  bool flags[4];
  // Each entry returns 5 for a proper refusal. FilterCopyTextFile reports by return value, so its
  // -1 is mapped to 5 to fit the common check.
  const std::function<int()> readers[] = {
      [&] { return IoCode([&] { ReadStringFromTextFile(fifo, "a", "b"); }); },
      [&] { return IoCode([&] { ReadLastNLinesOfTextFile(fifo, 2, n); }); },
      [&] { return IoCode([&] { CountLinesInTextFile(fifo, nullptr); }); },
      [&] { return IoCode([&] { DetectStringInFile(fifo, "x", false, 100); }); },
      [&] { return IoCode([&] { FindFirstMatchInTextFile(fifo, "x", false, text); }); },
      [&] { return IoCode([&] { ReadHeaderOfASC(fifo, text, n, n, flags[0], flags[1], flags[2], flags[3]); }); },
      [&] { return IoCode([&] { CheckTextFileType(fifo); }); },
      [&] { return IoCode([&] { EnsureCRLFInFile(fifo, target); }); },
      [&] { return FilterCopyTextFile(fifo, target, {}) == -1 ? 5 : 0; },
  };
  // Run in a child process, so that a reader stuck opening the FIFO shows up as a failure under
  // its index.
  for (size_t i = 0; i < std::size(readers); ++i) EXPECT_EQ(qeltest::InChildWithin(readers[i]), 5) << i;
  // The two copying routines must refuse the source before they create their target.
  EXPECT_FALSE(fs::exists(target));
}

}  // namespace
}  // namespace qel
