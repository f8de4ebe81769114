/*
 * Tests the functions that look at what is on disk: whether a directory exists or is empty, which
 * kind of text a file holds, where a file lies in a tree, and which words it contains. Each test
 * builds its files in a scratch folder and compares the answers. Most lookups answer a missing
 * path with false or an empty string, but CheckTextFileType throws EInOutError.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "qel/base/Qel_filesys.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/textfile.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

namespace fs = std::filesystem;
using qeltest::WriteBytes;

TEST(Probing, DirExistsAndEmpty) {
  qeltest::TempDir tmp;
  const std::string d = tmp.Path().string();
  WriteBytes(tmp.File("f"), "x");
  fs::create_directory(tmp.Path() / "empty");
  fs::create_directory(tmp.Path() / "hidden");
  WriteBytes(tmp.File("hidden/.x"), "");
  // The link leads to a directory, to show that DirExists follows links.
  fs::create_directory_symlink(tmp.Path() / "empty", tmp.Path() / "link");
  EXPECT_TRUE(DirExists(d));
  EXPECT_TRUE(DirExists(d + "/"));
  EXPECT_TRUE(DirExists(tmp.File("link")));
  EXPECT_FALSE(DirExists(tmp.File("f")));
  EXPECT_FALSE(DirExists(tmp.File("missing")));
  EXPECT_FALSE(DirExists(""));
  EXPECT_TRUE(DirEmpty(tmp.File("empty")));
  // A missing directory counts as empty, so a true result does not prove that the directory
  // exists.
  EXPECT_TRUE(DirEmpty(tmp.File("missing")));
  // The only entry is a dot file, which counts as content.
  EXPECT_FALSE(DirEmpty(tmp.File("hidden")));
  EXPECT_FALSE(DirEmpty(d));
}

TEST(Probing, CheckTextFileType) {
  qeltest::TempDir tmp;
  // A literal passed without a length ends at its first zero byte, so the first case writes three
  // bytes, not four. The marks that contain zero bytes themselves therefore give their length.
  struct {
    std::string Bytes;
    TTextfileType Type;
  } const cases[] = {
      {"\xFF\xFE\x41\x00", tftUnicode_le},
      {"plain ASCII text", tftUnknown},
      {"\xFF\xFE", tftUnicode4_le},  // the missing bytes count as zero
      {std::string("\xFF\xFE\x00\x00", 4), tftUnicode4_le},
      {std::string("\x00\x00\xFE\xFF", 4), tftUnicode4_be},
      {"\xFE\xFF\x00\x41", tftUnicode_be},
      {"\xEF\xBB\xBFtext", tftUTF8},
      {"\xEF\xBB\xBF", tftUTF8},
      {"{\\rtf1\\ansi", tftRTF},
      {"{\\r", tftRTF},
      {"{\\", tftUnknown},
      {"", tftUnknown},
  };
  for (const auto& c : cases) {
    WriteBytes(tmp.File("t"), c.Bytes);
    EXPECT_EQ(CheckTextFileType(tmp.File("t")), c.Type) << c.Bytes.size();
  }
  try {
    CheckTextFileType(tmp.File("missing"));
    ADD_FAILURE() << "no error for a missing file";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 2);
  }
  // A directory can be named but not read as text, and is reported by the same exception.
  EXPECT_THROW(CheckTextFileType(tmp.Path().string()), EInOutError);
}

TEST(Probing, FileDetect) {
  qeltest::TempDir tmp;
  const fs::path r = tmp.Path() / "root";
  fs::create_directories(r / "a" / "deep");
  fs::create_directories(r / "b");
  fs::create_directories(r / ".hidden");
  fs::create_directories(tmp.Path() / "outside");
  WriteBytes((r / "a" / "deep" / "target.txt").string(), "1");
  WriteBytes((r / "b" / "target.txt").string(), "2");
  WriteBytes((r / ".hidden" / "secret.txt").string(), "3");
  WriteBytes((tmp.Path() / "outside" / "far.txt").string(), "4");
  // far.txt can be reached from the root only through this link, so finding nothing for it below
  // shows that the search does not follow linked directories.
  fs::create_directory_symlink(tmp.Path() / "outside", r / "link");
  // Depth first: a/deep comes before b.
  EXPECT_EQ(FileDetect((r / "target.txt").string()), (r / "a" / "deep" / "target.txt").string());
  // The directory in the argument is where the search starts, so naming b skips the earlier match
  // under a.
  EXPECT_EQ(FileDetect((r / "b" / "target.txt").string()), (r / "b" / "target.txt").string());
  // Wildcards are allowed in the file name: "?" stands for the "e" and "*" for "txt".
  EXPECT_EQ(FileDetect((r / "targ?t.*").string()), (r / "a" / "deep" / "target.txt").string());
  // The file exists, but its directory starts with a dot and is left out of the search.
  EXPECT_EQ(FileDetect((r / "secret.txt").string()), "");
  EXPECT_EQ(FileDetect((r / "far.txt").string()), "");
  EXPECT_EQ(FileDetect((r / "missing.txt").string()), "");
  EXPECT_EQ(FileDetect((r / "deep").string()), "");  // a directory is not a file
  EXPECT_EQ(FileDetect(""), "");
}

TEST(Probing, ReadNextWordInTextFile) {
  qeltest::TempDir tmp;
  // Blanks, tabs, line ends and control characters such as \x01 separate words, while bytes above
  // 127 belong to them.
  struct {
    std::string Text;
    std::vector<std::string> Words;
  } const cases[] = {
      {"  abc", {"abc"}},
      {"one two\r\nthree\t\tfour\n", {"one", "two", "three", "four"}},
      {"\xE9t\xE9 x", {"\xE9t\xE9", "x"}},
      {"", {}},
      {" \r\n \x01 ", {}},
      {"x", {"x"}},
  };
  for (const auto& c : cases) {
    WriteBytes(tmp.File("w.txt"), c.Text);
    TextFile f(tmp.File("w.txt"));
    f.Reset();
    for (const auto& w : c.Words) EXPECT_EQ(ReadNextWordInTextFile(f), w);
    // Asked twice, because reading past the end must go on giving an empty word instead of
    // failing.
    EXPECT_EQ(ReadNextWordInTextFile(f), "");
    EXPECT_EQ(ReadNextWordInTextFile(f), "");
  }
  // Without Reset the file is not open, which is an error and not an empty word.
  TextFile closed(tmp.File("w.txt"));
  EXPECT_THROW(ReadNextWordInTextFile(closed), EInOutError);
}

}  // namespace
}  // namespace qel
