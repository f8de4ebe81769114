/*
 * Tests the functions that take file names and paths apart, shorten them and check them. Most
 * cases are tables of input and expected output that need no disk, and they mix Windows and Unix
 * forms because both separators are understood by most of the functions. Only the last test builds
 * real directories, since its result depends on which components exist.
 */
#include <gtest/gtest.h>

#include <string>

#include "qel/base/Qel_filesys.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

struct TPathCase {
  const char* In;
  const char* Out;
};

TEST(Names, StripExtensionAndPath) {
  // Only a dot in the last component starts an extension, so the one in "a.b" stays. One extension
  // goes at a time: "file.tar.gz" becomes "file.tar".
  const TPathCase ext[] = {
      {"C:\\a.b\\file.tar.gz", "C:\\a.b\\file.tar"},
      {"C:\\a.b\\file", "C:\\a.b\\file"},
      {"/home/a.b/file", "/home/a.b/file"},
      {"/home/a.b/file.txt", "/home/a.b/file"},
      {"C:file.txt", "C:file"},
      {"name.", "name"},
      {"", ""},
  };
  for (const auto& c : ext) EXPECT_EQ(StripExtension(c.In), c.Out) << c.In;
  // A drive colon ends the path just as a separator does, and a path ending in a separator has no
  // file name left.
  const TPathCase path[] = {
      {"C:\\dir\\file.txt", "file.txt"},
      {"/usr/lib/x.so", "x.so"},
      {"C:file", "file"},
      {"a\\b/c", "c"},
      {"dir/", ""},
      {"plain", "plain"},
  };
  for (const auto& c : path) EXPECT_EQ(StripPath(c.In), c.Out) << c.In;
}

TEST(Names, ParentDir) {
  // A closing separator does not count as a level: "C:\a\b\" and "C:\a\b" both give "C:\a\". The
  // result keeps its own closing separator, and is empty where there is no parent.
  const TPathCase cases[] = {
      {"C:\\a\\b\\", "C:\\a\\"},
      {"C:\\a\\b", "C:\\a\\"},
      {"file", ""},
      {"/usr/lib/", "/usr/"},
      {"/usr", "/"},
      {"/", ""},
      {"a/b\\c", "a/b\\"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ParentDir(c.In), c.Out) << c.In;
}

TEST(Names, IsRootDir) {
  for (const char* yes : {"C:\\", " d:\\ ", "C:/", "/", "  /  "}) EXPECT_TRUE(IsRootDir(yes)) << yes;
  // A lone "\" is no root although "/" is, and a drive needs exactly one separator after its
  // colon.
  for (const char* no : {"C:", "C:\\a", "\\", "", "C:\\\\", "//", "/tmp"}) EXPECT_FALSE(IsRootDir(no)) << no;
}

TEST(Names, PathDiff) {
  // The shorter path must begin the longer one, ignoring case; the rest of the longer is returned,
  // whichever argument it was. Equal and unrelated paths both give an empty result.
  struct {
    const char* A;
    const char* B;
    const char* Diff;
  } const cases[] = {
      {"C:\\data", "c:\\DATA\\sub\\x.txt", "\\sub\\x.txt"},
      {"c:\\DATA\\sub\\x.txt", "C:\\data", "\\sub\\x.txt"},
      {"C:\\data", "C:\\data", ""},
      {"C:\\data", "D:\\data\\x", ""},
      {"", "abc", "abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(PathDiff(c.A, c.B), c.Diff) << c.A << " | " << c.B;
}

TEST(Names, AbridgeFilePath) {
  // Directories turn into ".." from the left until the text is shorter than MaxLen. The first path
  // has 21 characters and drops to 19, then 17: limit 20 stops after one step, limit 19 needs
  // both. With limit 15 the result stays at 17, because drive and file name are not cut.
  struct {
    const char* In;
    int MaxLen;
    const char* Out;
  } const cases[] = {
      {"C:\\dir1\\dir2\\file.txt", 15, "C:\\..\\..\\file.txt"},
      {"C:\\dir1\\dir2\\file.txt", 19, "C:\\..\\..\\file.txt"},  // 19 characters are still too many
      {"C:\\dir1\\dir2\\file.txt", 20, "C:\\..\\dir2\\file.txt"},
      {"C:\\dir1\\dir2\\file.txt", 22, "C:\\dir1\\dir2\\file.txt"},
      {"/home/user/docs/file.txt", 21, "/../../docs/file.txt"},
      {"nodirectory.txt", 3, "nodirectory.txt"},
      {"C:\\file.txt", 1, "C:\\file.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(AbridgeFilePath(c.In, c.MaxLen), c.Out) << c.In << " " << c.MaxLen;
}

TEST(Names, ExtractDrive) {
  // Drives count from A = 0 in either case. "1:\" also gives 0, so 0 alone does not prove a letter
  // A.
  struct {
    const char* In;
    int Drive;
  } const cases[] = {
      {"C:\\x", 2}, {"d:", 3}, {"\\\\server\\share", -1}, {"a:", 0}, {"Z:\\", 25}, {"1:\\", 0}, {"C", -1}, {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractDrive(c.In), c.Drive) << c.In;
}

TEST(Names, DosNames) {
  // "12345678.ABC" fills both limits, eight and three. An empty path passes, and "/" is not taken
  // as a separator.
  for (const char* ok : {"C:\\DOS\\FILE.TXT", "C:\\DOS\\12345678.ABC", "A~1!#$%&.()-", ""})
    EXPECT_TRUE(IsDOS83Path(ok)) << ok;
  for (const char* bad : {"C:\\LONGDIRNAME\\X", "C:\\DOS\\MY FILE.TXT", "C:\\LONGFILENAME.TXT", "C:/DOS/FILE.TXT"})
    EXPECT_FALSE(IsDOS83Path(bad)) << bad;
  // Every character the compliant set refuses.
  for (char c : std::string(" \"*+,/;<=>?[]|\x7F\x80\xE9\t"))
    EXPECT_FALSE(IsFN83CompliantPath(std::string("A") + c)) << int(c);
  // This check looks at characters only: lower case and a part longer than eight are fine.
  EXPECT_TRUE(IsFN83CompliantPath("Az09~!#$%&'()-^_`{}@.:\\"));
}

TEST(Names, ValidFileNames) {
  for (const char* ok : {"file.txt", "a b", "...", ".hidden", "x..y"}) EXPECT_TRUE(IsValidFileName(ok)) << ok;
  for (const char* bad : {".", "..", "a/b", "a\\b", "a:b", "a*", "a?", "a<b", "a>b", "a|b"})
    EXPECT_FALSE(IsValidFileName(bad)) << bad;
  // Each bad character is replaced by one other, so the length stays the same. Dots change only
  // when the whole name is "." or "..".
  const TPathCase repl[] = {
      {"a:b", "a_b"}, {"..", "__"}, {".", "_"}, {"*/:<>?\\|", "________"}, {"ok.txt", "ok.txt"}, {"...", "..."},
  };
  for (const auto& c : repl) EXPECT_EQ(ReplaceInvalidFileNameChars(c.In, '_'), c.Out) << c.In;
}

TEST(Names, DOSToWinPath) {
  qeltest::TempDir tmp;
  const std::string base = tmp.Path().string();
  std::filesystem::create_directories(tmp.Path() / "Sub" / "Deeper");
  qeltest::WriteBytes(tmp.File("Sub/Deeper/File.txt"), "x");
  EXPECT_EQ(DOSToWinPath(base + "/Sub/./Deeper/../Deeper/File.txt"), base + "/Sub/Deeper/File.txt");
  // From the first missing component on, the path stays as written, still absolute.
  EXPECT_EQ(DOSToWinPath(base + "/Sub/missing/x.txt"), base + "/Sub/missing/x.txt");
  EXPECT_EQ(DOSToWinPath(base + "/Sub/"), base + "/Sub/");
  EXPECT_EQ(DOSToWinPath("/"), "/");
  EXPECT_EQ(DOSToWinPath(""), "");
}

}  // namespace
}  // namespace qel
