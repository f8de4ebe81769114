/*
 * Tests deleting by mask, moving to the trash, removing whole trees and changing the case of
 * names, with emphasis on what must survive: hidden and read-only files, link targets, the root
 * directory and files whose name is already taken. Each test builds its entries in a temporary
 * directory, calls the function and looks at what is left. DelDirTree answers with an empty string
 * for success and otherwise with the name at which it stopped. Several steps build on what earlier
 * calls in the same test removed, so their order matters.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "qel/base/Qel_filesys.h"
#include "qel/platform/rtl/exceptions.h"
#include "tests/base/Qel_filesys/fixture.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

namespace fs = std::filesystem;
using qeltest::ReadBytes;
using qeltest::WriteBytes;

// Looks at the entry itself, so a link counts as present even when its target is gone. A plain
// fs::exists would follow it.
bool Exists(const fs::path& P) { return fs::exists(fs::symlink_status(P)); }

// Files of every kind the mask selection must tell apart.
void MakeSelection(const fs::path& D) {
  // A directory whose name matches *.txt: selection has to go by kind as well as by name. The
  // links lf.txt and ld.txt below differ only in pointing to a file or to a directory.
  fs::create_directories(D / "dir.txt");
  fs::create_directories(D / "elsewhere");
  WriteBytes((D / "a.txt").string(), "a");
  WriteBytes((D / "b.txt").string(), "b");
  WriteBytes((D / "c.dat").string(), "c");
  WriteBytes((D / ".hidden.txt").string(), "h");
  WriteBytes((D / "ro.txt").string(), "r");
  ::chmod((D / "ro.txt").c_str(), 0444);
  WriteBytes((D / "elsewhere" / "target.txt").string(), "t");
  fs::create_symlink(D / "elsewhere" / "target.txt", D / "lf.txt");
  fs::create_symlink(D / "elsewhere", D / "ld.txt");
}

TEST(DeleteFiles, SelectsByMask) {
  qeltest::TempDir tmp;
  const fs::path d = tmp.Path() / "sel";
  MakeSelection(d);
  EXPECT_EQ(DeleteFiles((d / "*.txt").string()), 3);  // a, b and the link lf
  for (const char* gone : {"a.txt", "b.txt", "lf.txt"}) EXPECT_FALSE(Exists(d / gone)) << gone;
  for (const char* kept : {"c.dat", ".hidden.txt", "ro.txt", "dir.txt", "ld.txt", "elsewhere/target.txt"})
    EXPECT_TRUE(Exists(d / kept)) << kept;
  EXPECT_EQ(DeleteFiles((d / "?.dat").string()), 1);
  // What remains with a dot in its name is hidden, read-only, a directory or a link to one, so
  // nothing qualifies.
  EXPECT_EQ(DeleteFiles((d / "*.*").string()), 0);
  EXPECT_EQ(DeleteFiles((tmp.Path() / "missing" / "*").string()), 0);
}

TEST(DeleteFiles, RelativeMasksNameTheWorkingDirectory) {
  qeltest::TempDir tmp;
  fs::create_directories(tmp.Path() / "sub" / "deep");
  for (const char* name : {"a.txt", "b.dat", "sub/c.txt", "sub/d.txt", "sub/deep/e.txt"})
    WriteBytes(tmp.File(name), "x");
  struct {
    const char* Mask;
    int Deleted;
    std::vector<const char*> Gone;
  } const cases[] = {
      {"", 0, {}},
      {"sub/", 0, {}},
      {"*.txt", 1, {"a.txt"}},
      {"sub/c.txt", 1, {"sub/c.txt"}},
      {"./sub/../sub/*", 1, {"sub/d.txt"}},  // deep is a directory and stays
      {"*", 1, {"b.dat"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qeltest::InDirectory(tmp.Path(), [&] { return DeleteFiles(c.Mask); }), c.Deleted) << c.Mask;
    for (const char* gone : c.Gone) EXPECT_FALSE(Exists(tmp.Path() / gone)) << c.Mask << " " << gone;
  }
  EXPECT_TRUE(Exists(tmp.Path() / "sub" / "deep" / "e.txt"));

  // The trash records the absolute name.
  qeltest::EnvOverride data("XDG_DATA_HOME", tmp.File("data"));
  EXPECT_EQ(qeltest::InDirectory(tmp.Path() / "sub", [&] { return MoveToRecycleBin("deep/*.txt"); }), 1);
  EXPECT_FALSE(Exists(tmp.Path() / "sub" / "deep" / "e.txt"));
  // The temporary path may lead through a link, whereas the working directory is reported with
  // links resolved. canonical makes both spellings agree.
  const std::string full = (fs::canonical(tmp.Path()) / "sub" / "deep" / "e.txt").string();
  // rfind with position 0 can match only at the very start, so this tests for a prefix; the
  // deletion date that follows varies.
  EXPECT_EQ(ReadBytes(tmp.File("data/Trash/info/e.txt.trashinfo")).rfind("[Trash Info]\nPath=" + full + "\n", 0), 0u);
}

TEST(RecycleBin, MovesToTheUsersTrash) {
  qeltest::TempDir tmp;
  qeltest::EnvOverride data("XDG_DATA_HOME", tmp.File("data"));
  const fs::path d = tmp.Path() / "sel";
  MakeSelection(d);
  // One more than DeleteFiles removes with the same mask, because a read-only file may go to the
  // trash.
  EXPECT_EQ(MoveToRecycleBin((d / "*.txt").string()), 4);  // a, b, ro and the link lf
  const fs::path trash = tmp.Path() / "data" / "Trash";
  for (const char* name : {"a.txt", "b.txt", "ro.txt", "lf.txt"}) {
    EXPECT_FALSE(Exists(d / name)) << name;
    EXPECT_TRUE(Exists(trash / "files" / name)) << name;
    const std::string info = ReadBytes((trash / "info" / (std::string(name) + ".trashinfo")).string());
    // For lf.txt the recorded path is that of the link, not of the file it points to.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + (d / name).string() + "\nDeletionDate=", 0), 0u) << info;
  }
  EXPECT_TRUE(Exists(d / ".hidden.txt"));
  EXPECT_TRUE(Exists(d / "elsewhere" / "target.txt"));
  // A second file of the same name gets a name of its own; nothing in the trash is replaced.
  WriteBytes((d / "a.txt").string(), "second");
  EXPECT_EQ(MoveToRecycleBin((d / "a.txt").string()), 1);
  EXPECT_EQ(ReadBytes((trash / "files" / "a.txt").string()), "a");
  EXPECT_EQ(ReadBytes((trash / "files" / "a.txt.2").string()), "second");
  EXPECT_TRUE(Exists(trash / "info" / "a.txt.2.trashinfo"));
  // Names are percent-encoded in the info file.
  WriteBytes((d / "x y%.txt").string(), "z");
  EXPECT_EQ(MoveToRecycleBin((d / "x y%.txt").string()), 1);
  // The space becomes %20 and the percent sign %25 inside the file, while the name of the info
  // file itself stays unencoded.
  EXPECT_NE(ReadBytes((trash / "info" / "x y%.txt.trashinfo").string()).find("/x%20y%25.txt\n"), std::string::npos);
}

TEST(DelDirTree, DeletesDepthFirst) {
  qeltest::TempDir tmp;
  const fs::path d = tmp.Path() / "tree";
  fs::create_directories(d / "a" / "b" / "c");
  fs::create_directories(d / ".hidden");
  WriteBytes((d / "a" / "b" / "c" / "f.txt").string(), "f");
  WriteBytes((d / ".hidden" / "g").string(), "g");
  ::mkfifo((d / "a" / "fifo").c_str(), 0600);
  EXPECT_EQ(DelDirTree(d.string()), "");
  EXPECT_FALSE(Exists(d));
  // An empty name also gives the empty result, so that result alone does not prove that a
  // directory was removed.
  EXPECT_EQ(DelDirTree(""), "");
  // A directory that is not there cannot be deleted: its name comes back.
  EXPECT_EQ(DelDirTree(d.string()), d.string());
}

TEST(DelDirTree, StopsAtAReadOnlyFile) {
  qeltest::TempDir tmp;
  const fs::path d = tmp.Path() / "tree";
  fs::create_directories(d / "sub");
  WriteBytes((d / "sub" / "a.txt").string(), "a");
  WriteBytes((d / "sub" / "ro.txt").string(), "r");
  WriteBytes((d / "z.txt").string(), "z");
  ::chmod((d / "sub" / "ro.txt").c_str(), 0444);
  // The slash at the end of the argument must not show up doubled in the returned name. On POSIX
  // systems unlinking depends on the directory's permissions, not the file's, so this stop comes
  // from DelDirTree's own check of the mode.
  EXPECT_EQ(DelDirTree(d.string() + "/"), (d / "sub" / "ro.txt").string());
  EXPECT_TRUE(Exists(d / "sub" / "ro.txt"));
  EXPECT_TRUE(Exists(d / "z.txt"));  // the walk stopped there
  ::chmod((d / "sub" / "ro.txt").c_str(), 0644);
  EXPECT_EQ(DelDirTree(d.string()), "");
}

TEST(DelDirTree, NeverFollowsLinks) {
  qeltest::TempDir tmp;
  const fs::path d = tmp.Path() / "tree", outside = tmp.Path() / "outside";
  fs::create_directories(d / "sub");
  fs::create_directories(outside / "keep");
  WriteBytes((outside / "keep" / "precious.txt").string(), "p");
  fs::create_directory_symlink(outside, d / "sub" / "link");
  fs::create_symlink(outside / "keep" / "precious.txt", d / "filelink");
  fs::create_directory_symlink(d / "sub", tmp.Path() / "alias");
  // A link given as the directory is not deleted, nor what it points to.
  EXPECT_EQ(DelDirTree((tmp.Path() / "alias").string()), (tmp.Path() / "alias").string());
  EXPECT_TRUE(Exists(d / "sub" / "link"));
  // The links inside the tree are removed as entries, while the files behind them stay, as the
  // last check shows.
  EXPECT_EQ(DelDirTree(d.string()), "");
  EXPECT_FALSE(Exists(d));
  EXPECT_EQ(ReadBytes((outside / "keep" / "precious.txt").string()), "p");
}

TEST(DelDirTree, RefusesTheRoot) {
  // Checked inside a chroot of a scratch folder, so that a failing guard could only empty that.
  qeltest::TempDir tmp;
  fs::create_directories(tmp.Path() / "work" / "deeper");
  fs::create_directories(tmp.Path() / "tmp");
  WriteBytes(tmp.File("sentinel"), "s");
  fs::create_directory_symlink("/", tmp.Path() / "work" / "rootlink");
  // A relative link is resolved from the directory that holds it, so from /work/deeper this one
  // leads to the root inside the chroot.
  fs::create_directory_symlink("../..", tmp.Path() / "work" / "deeper" / "up");
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // chroot leaves the working directory where it was, so the chdir is needed for "../.." and
    // "up" to mean the new root.
    if (::chroot(tmp.Path().c_str()) != 0 || ::chdir("/work/deeper") != 0) _exit(99);
    int refusedWrongly = 0;
    for (const char* dir : {"/", "//", "/.", "/..", "/../..", "../..", "../../", "/tmp/..", "/work/rootlink",
                            "/work/rootlink/", "up", "up/", "/work/deeper/up/."}) {
      // An empty result would claim that the root was deleted. The child leaves through _exit, so
      // the clean-up of the parent's objects does not run twice, and the count of at most 13
      // cannot collide with the codes 98 and 99.
      if (DelDirTree(dir).empty()) ++refusedWrongly;
      if (::access("/sentinel", F_OK) != 0) _exit(98);
    }
    _exit(refusedWrongly);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 99) GTEST_SKIP() << "chroot is not allowed here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "98: the root was emptied; otherwise the number of roots not refused";
  EXPECT_TRUE(Exists(tmp.Path() / "sentinel"));
  EXPECT_TRUE(Exists(tmp.Path() / "work" / "deeper"));
}

// A chain of Levels directories "d" below Root, built relative to handles (no path could name
// the deepest one); returns the path of the level at Depth.
std::string DeepChain(const fs::path& Root, int Levels, int Depth) {
  int fd = ::open(Root.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i < Levels; ++i) {
    ::mkdirat(fd, "d", 0755);
    // The next level is opened before the current handle is closed, so at most two handles are
    // open however long the chain gets.
    const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
  }
  ::close(fd);
  std::string p = Root.string();
  // Depth only shapes the returned text and is independent of Levels.
  for (int i = 0; i < Depth; ++i) p += "/d";
  return p;
}

TEST(TreeWalks, VeryDeepTreesEndGracefully) {
  qeltest::TempDir tmp;
  const fs::path root = tmp.Path() / "deep";
  fs::create_directory(root);
  WriteBytes((root / "f.txt").string(), "f");
  DeepChain(root, 1100, 0);
  // The walks stop at their depth limit instead of running out of stack or handles.
  EXPECT_EQ(CountFiles((root / "*").string(), true, nullptr), 1);
  EXPECT_EQ(FileDetect((root / "nothing").string()), "");
  EXPECT_EQ(CopyFileTree(root.string(), tmp.File("copy"), false, nullptr), 0);
  EXPECT_EQ(ReadBytes(tmp.File("copy/f.txt")), "f");
  // With 0 levels DeepChain creates nothing and just composes the name: the root followed by 1024
  // times "/d". The chain has 1100 levels, so the deletion gives up at level 1024 and reports that
  // directory.
  EXPECT_EQ(DelDirTree(root.string()), DeepChain(root, 0, 1024));
  EXPECT_TRUE(Exists(root));
}

TEST(FilenameCase, RenamesAndRecurses) {
  qeltest::TempDir tmp;
  const fs::path d = tmp.Path() / "names";
  fs::create_directories(d / "SubDir" / "Inner");
  fs::create_directories(d / ".Hid");
  fs::create_directories(tmp.Path() / "Outside");
  WriteBytes((d / "Abc.TXT").string(), "1");
  WriteBytes((d / "def.txt").string(), "2");
  WriteBytes((d / "SubDir" / "Inner" / "Deep.Txt").string(), "3");
  WriteBytes((d / ".Hid" / "x.txt").string(), "4");
  WriteBytes((tmp.Path() / "Outside" / "Keep.txt").string(), "5");
  fs::create_directory_symlink(tmp.Path() / "Outside", d / "Link");
  SetAllFilenameCase((d / "*").string(), true);
  // SUBDIR/INNER/DEEP.TXT shows the recursion into directories. In .HID/x.txt the hidden directory
  // is renamed but the file inside keeps its case, so it is not entered.
  for (const char* p : {"ABC.TXT", "DEF.TXT", "SUBDIR/INNER/DEEP.TXT", ".HID/x.txt", "LINK"})
    EXPECT_TRUE(Exists(d / p)) << p;
  EXPECT_TRUE(Exists(tmp.Path() / "Outside" / "Keep.txt"));  // the link was renamed, not entered
  SetAllFilenameCase((d / "*.TXT").string(), false);
  EXPECT_TRUE(Exists(d / "abc.txt"));
  EXPECT_TRUE(Exists(d / "def.txt"));
  EXPECT_TRUE(Exists(d / "SUBDIR"));  // does not match *.TXT
}

TEST(FilenameCase, NeverReplacesAnotherFile) {
  qeltest::TempDir tmp;
  const fs::path d = tmp.Path() / "names";
  fs::create_directories(d);
  // Two names that differ only in case need a case-sensitive file system. Upper-casing a.txt gives
  // A.TXT, and a plain POSIX rename would silently replace that file.
  WriteBytes((d / "A.TXT").string(), "upper");
  WriteBytes((d / "a.txt").string(), "lower");
  try {
    SetAllFilenameCase((d / "*").string(), true);
    ADD_FAILURE() << "a rename onto an existing name must fail";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 5);
  }
  // Both contents are compared, since a lost file could otherwise hide behind the surviving name.
  EXPECT_EQ(ReadBytes((d / "A.TXT").string()), "upper");
  EXPECT_EQ(ReadBytes((d / "a.txt").string()), "lower");
}

}  // namespace
}  // namespace qel
