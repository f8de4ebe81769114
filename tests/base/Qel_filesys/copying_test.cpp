/*
 * Tests copying of single files and of trees, and the completion of carriage returns, against real
 * files in a temporary directory made per test. The feedback callbacks are plain functions without
 * a context argument, so they write into the file-level vectors gSteps and gTree; a test that
 * compares those steps, or uses an aborting callback, clears its vector first. The expected
 * results follow one scheme: 0 for done, -1 for a source that cannot be copied or a tree that is
 * refused, -2 for a target that cannot be written, and kFileCopyAborted after a stop request. A
 * missing single source raises EInOutError instead.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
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

// The i / 251 term keeps the data from repeating every 256 bytes, so a repeated or misplaced block
// shows up: byte 0 is 0, while byte 8192 is (57344 + 32) & 0xFF = 32. A shorter pattern is a
// prefix of a longer one, which the abort test relies on.
std::string Pattern(size_t N) {
  std::string s(N, '\0');
  for (size_t i = 0; i < N; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

// Uses lstat, so a link would report its own mode. The mask 07777 keeps the set-ID and sticky bits
// besides the permissions. If the call fails, the zeroed struct yields 0.
mode_t ModeOf(const std::string& F) {
  struct stat st {};
  ::lstat(F.c_str(), &st);
  return st.st_mode & 07777;
}

timespec MTimeOf(const std::string& F) {
  struct stat st {};
  ::stat(F.c_str(), &st);
  return st.st_mtim;
}

// The first entry is the access time, the second the modification time. The date lies far in the
// past so that a file written now cannot match it by chance, and the odd nanoseconds expose a copy
// that keeps whole seconds only.
void SetOldMTime(const std::string& F) {
  const timespec t[2] = {{1000000000, 0}, {1000000000, 123456789}};
  ::utimensat(AT_FDCWD, F.c_str(), t, 0);
}

std::vector<std::pair<int64_t, int64_t>> gSteps;
void Record(int64_t Copied, int64_t Size) { gSteps.emplace_back(Copied, Size); }
// Asks for the stop in the second call, the one that still reports 0 bytes. It counts by the
// length of gSteps, so with a vector that was not cleared the size may already be past 2 and no
// abort would be sent.
void AbortAtFirstBlock(int64_t Copied, int64_t Size) {
  Record(Copied, Size);
  if (gSteps.size() == 2) AbortAnyFileCopying();
}

TEST(FileCopy, FeedbackOfTenThousandBytes) {
  qeltest::TempDir tmp;
  const std::string src = tmp.File("src.bin"), dst = tmp.File("dst.bin");
  WriteBytes(src, Pattern(10000));
  SetOldMTime(src);
  gSteps.clear();
  ASSERT_EQ(FileCopyFeedBk(src, dst, false, Record), 0);
  // Two reports of 0 come before any data, then one follows each block: 10000 bytes are one block
  // of 8192 and a rest of 1808.
  const std::vector<std::pair<int64_t, int64_t>> want = {{0, 10000}, {0, 10000}, {8192, 10000}, {10000, 10000}};
  EXPECT_EQ(gSteps, want);
  EXPECT_EQ(ReadBytes(dst), Pattern(10000));
  EXPECT_EQ(MTimeOf(dst).tv_sec, MTimeOf(src).tv_sec);
  EXPECT_EQ(MTimeOf(dst).tv_nsec, MTimeOf(src).tv_nsec);
  // A longer target is replaced, not overlaid.
  WriteBytes(dst, Pattern(30000));
  EXPECT_EQ(FileCopyFeedBk(src, dst, false, nullptr), 0);
  EXPECT_EQ(ReadBytes(dst), Pattern(10000));
  // An empty source, and one of exactly one block.
  for (size_t n : {size_t{0}, size_t{8192}}) {
    // With 0 bytes the target still holds 10000 from the copy before and must end up empty. With
    // 8192 the data ends exactly at a block boundary, so no partial block follows.
    WriteBytes(src, Pattern(n));
    EXPECT_EQ(FileCopyFeedBk(src, dst, false, nullptr), 0);
    EXPECT_EQ(ReadBytes(dst), Pattern(n));
  }
}

// A target that is an existing directory receives the file under its source name, with or without
// a trailing slash.
TEST(FileCopy, IntoADirectory) {
  qeltest::TempDir tmp;
  fs::create_directory(tmp.Path() / "d");
  WriteBytes(tmp.File("f.txt"), "content");
  for (const std::string& target : {tmp.File("d"), tmp.File("d/")}) {
    // Removes the result of the previous round, which would otherwise satisfy the content check
    // even if the second copy did nothing. In the first round there is nothing to remove, and
    // fs::remove accepts that.
    fs::remove(tmp.Path() / "d" / "f.txt");
    EXPECT_EQ(FileCopyFeedBk(tmp.File("f.txt"), target, false, nullptr), 0);
    EXPECT_EQ(ReadBytes(tmp.File("d/f.txt")), "content");
  }
}

TEST(FileCopy, OntoItselfLeavesTheFileIntact) {
  qeltest::TempDir tmp;
  fs::create_directory(tmp.Path() / "d");
  const std::string f = tmp.File("d/f.bin");
  WriteBytes(f, Pattern(20000));
  // A hard link has an unrelated name but the same inode, so comparing or normalising path names
  // would not reveal that source and target are one file.
  ASSERT_EQ(::link(f.c_str(), tmp.File("hard.bin").c_str()), 0);
  ASSERT_EQ(::symlink(tmp.File("d").c_str(), tmp.File("dirlink").c_str()), 0);
  // The same name, and the same file by other names: nothing may be emptied.
  for (const std::string& target : {f, tmp.File("d/./f.bin"), tmp.File("d//f.bin"), tmp.File("hard.bin"),
                                    tmp.File("dirlink/f.bin"), tmp.File("d")}) {
    gSteps.clear();
    EXPECT_EQ(FileCopyFeedBk(f, target, true, Record), 0) << target;
    EXPECT_EQ(ReadBytes(f), Pattern(20000)) << target;
  }
  // And the other way round.
  EXPECT_EQ(FileCopyFeedBk(tmp.File("hard.bin"), f, false, nullptr), 0);
  EXPECT_EQ(ReadBytes(f), Pattern(20000));
}

// A source that is absent or has an empty name raises an exception, while one that exists but is
// no regular file gives -1. Callers have to handle both ways.
TEST(FileCopy, SourceFailures) {
  qeltest::TempDir tmp;
  const std::string dst = tmp.File("dst.txt");
  WriteBytes(dst, "keep");
  try {
    FileCopyFeedBk(tmp.File("missing"), dst, false, nullptr);
    ADD_FAILURE() << "no error for a missing source";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 2);
  }
  EXPECT_THROW(FileCopyFeedBk("", dst, false, nullptr), EInOutError);
  // A directory or a fifo is no file to copy (a fifo without writer must not hang the call).
  fs::create_directory(tmp.Path() / "dir");
  ASSERT_EQ(::mkfifo(tmp.File("fifo").c_str(), 0600), 0);
  for (const std::string& src : {tmp.File("dir"), tmp.File("fifo")}) {
    EXPECT_EQ(FileCopyFeedBk(src, dst, false, nullptr), -1) << src;
    // The old content shows that the source is checked before the target is opened for writing and
    // truncated.
    EXPECT_EQ(ReadBytes(dst), "keep") << src;
  }
}

TEST(FileCopy, UnreadableSourceLeavesTargetAlone) {
  qeltest::TempDir tmp;
  qeltest::OpenForEveryone(tmp.Path().string());
  const std::string src = tmp.File("secret"), dst = tmp.File("dst.txt");
  WriteBytes(src, "secret");
  ::chmod(src.c_str(), 0);
  // The target is made writable for everybody below, so the -1 can only stem from the unreadable
  // source and not from the target.
  WriteBytes(dst, "keep");
  ::chmod(dst.c_str(), 0666);
  // Root reads any file; the check must run as an ordinary user.
  const auto r = qeltest::RunUnprivileged([&] { return FileCopyFeedBk(src, dst, false, nullptr) == -1 ? 1 : 0; });
  // An empty result means the switch of user did not happen, so nothing was tested. Otherwise the
  // value is 1 exactly when the copy returned -1.
  if (!r) GTEST_SKIP() << "cannot switch to an unprivileged user here";
  EXPECT_EQ(*r, 1);
  EXPECT_EQ(ReadBytes(dst), "keep");
}

TEST(FileCopy, TargetLinksAreNotFollowed) {
  qeltest::TempDir tmp;
  const std::string src = tmp.File("src.txt"), victim = tmp.File("victim.txt");
  WriteBytes(src, "new content");
  WriteBytes(victim, "precious");
  ASSERT_EQ(::symlink(victim.c_str(), tmp.File("link").c_str()), 0);
  // Opening this name for creation would follow the link and make the file "nowhere" behind it,
  // hence the check below that it does not exist.
  ASSERT_EQ(::symlink(tmp.File("nowhere").c_str(), tmp.File("dangling").c_str()), 0);
  EXPECT_EQ(FileCopyFeedBk(src, tmp.File("link"), false, nullptr), -2);
  EXPECT_EQ(ReadBytes(victim), "precious");
  EXPECT_EQ(FileCopyFeedBk(src, tmp.File("dangling"), false, nullptr), -2);
  EXPECT_FALSE(fs::exists(tmp.Path() / "nowhere"));
  // Neither a missing folder nor a fifo can take the copy.
  ASSERT_EQ(::mkfifo(tmp.File("fifo").c_str(), 0600), 0);
  // Opening a fifo for writing normally blocks until a reader appears, so the call has to return
  // -2 without waiting for one.
  EXPECT_EQ(FileCopyFeedBk(src, tmp.File("fifo"), false, nullptr), -2);
  EXPECT_EQ(FileCopyFeedBk(src, tmp.File("nodir/x.txt"), false, nullptr), -2);
}

// Each row sets the source mode, prepares the target and compares all mode bits afterwards.
// Example: source 0444 with attributes copied gives 0444 | 0200 = 0644, and a source of 04755
// loses the 04000 bit and gives 0755.
TEST(FileCopy, AttributesWithoutPrivilegeBits) {
  qeltest::TempDir tmp;
  const std::string src = tmp.File("tool"), dst = tmp.File("copy");
  WriteBytes(src, "#!/bin/sh\n");
  struct {
    mode_t Source;
    bool CopyAttributes;
    mode_t Existing;  // 0: no target before
    mode_t Want;
  } const cases[] = {
      {04755, true, 0, 0755},      // set-user ID dropped
      {02750, true, 0, 0750},      // set-group ID dropped
      {0444, true, 0, 0644},       // read-only made writable for the owner
      {0640, true, 06777, 0640},   // an existing target takes the source's bits
      {0644, false, 06755, 0755},  // without attributes the target keeps its own, less the ID bits
  };
  for (const auto& c : cases) {
    ::chmod(src.c_str(), c.Source);
    // Without this the target of the previous row would survive, and rows with Existing 0 would
    // not test a newly created file.
    fs::remove(dst);
    if (c.Existing != 0) {
      // Content first, mode second: writing to a file can clear its set-ID bits, so the chmod has
      // to come last for 06777 and 06755 to be in place when the copy starts.
      WriteBytes(dst, "old");
      ::chmod(dst.c_str(), c.Existing);
    }
    EXPECT_EQ(FileCopyFeedBk(src, dst, c.CopyAttributes, nullptr), 0);
    EXPECT_EQ(ModeOf(dst), c.Want) << std::oct << c.Source << " " << c.Existing;
    EXPECT_EQ(ReadBytes(dst), "#!/bin/sh\n");
  }
}

TEST(FileCopy, AbortedCopyIsNotReportedAsDone) {
  qeltest::TempDir tmp;
  const std::string src = tmp.File("src.bin"), dst = tmp.File("dst.bin");
  WriteBytes(src, Pattern(50000));
  // An old source date is what makes the comparison of dates below meaningful; a source written
  // just now could share its second with the partial target.
  SetOldMTime(src);
  gSteps.clear();
  EXPECT_EQ(FileCopyFeedBk(src, dst, true, AbortAtFirstBlock), kFileCopyAborted);
  // The request arrives in the second call, yet the first block is still written and reported. The
  // copy stops only after that, leaving 8192 of 50000 bytes.
  const std::vector<std::pair<int64_t, int64_t>> want = {{0, 50000}, {0, 50000}, {8192, 50000}};
  EXPECT_EQ(gSteps, want);
  EXPECT_EQ(ReadBytes(dst), Pattern(8192));
  // The partial file must not look like a finished copy.
  EXPECT_NE(MTimeOf(dst).tv_sec, MTimeOf(src).tv_sec);
  // An abort during the last block comes too late: the copy is complete.
  WriteBytes(src, Pattern(5000));
  // Needed for the abort to happen at all: gSteps holds three entries from the run above, and
  // AbortAtFirstBlock acts only when it reaches exactly two.
  gSteps.clear();
  EXPECT_EQ(FileCopyFeedBk(src, dst, false, AbortAtFirstBlock), 0);
  EXPECT_EQ(ReadBytes(dst), Pattern(5000));
  // The flag is cleared by the next copy.
  EXPECT_EQ(FileCopyFeedBk(src, tmp.File("again.bin"), false, nullptr), 0);
}

// One call of the tree feedback. The defaulted comparison lets a whole recorded vector be compared
// with the expected one.
struct TTreeStep {
  int64_t Copied;
  int64_t Size;
  std::string Name;
  int Files;
  bool operator==(const TTreeStep&) const = default;
};
std::vector<TTreeStep> gTree;
void RecordTree(int64_t Copied, int64_t Size, const std::string& Name, int Files) {
  gTree.push_back({Copied, Size, Name, Files});
}
void AbortAfterFirstFile(int64_t Copied, int64_t Size, const std::string& Name, int Files) {
  RecordTree(Copied, Size, Name, Files);
  // The third call for the one-byte first file already has Copied == Size, but it comes from
  // within the file copy. Waiting for four entries puts the request into the repeated last report,
  // after that file is finished.
  if (Files == 1 && Copied == Size && gTree.size() >= 4) AbortAnyFileCopying();
}

// The 9000 bytes of b.bin need two blocks while the other files fit into one, and .hidden checks
// that names with a leading dot are not skipped. Tests depend on the sorted order .hidden, a.txt,
// b.bin, sub.
void MakeTree(const fs::path& Root) {
  fs::create_directories(Root / "sub" / "deeper");
  fs::create_directories(Root / ".hidden");
  WriteBytes((Root / "a.txt").string(), "A");
  WriteBytes((Root / "b.bin").string(), Pattern(9000));
  WriteBytes((Root / "sub" / "c.txt").string(), "CC");
  WriteBytes((Root / "sub" / "deeper" / "d.txt").string(), "DDD");
  WriteBytes((Root / ".hidden" / "e.txt").string(), "E");
}

TEST(TreeCopy, CopiesEverythingWithFeedback) {
  qeltest::TempDir tmp;
  MakeTree(tmp.Path() / "src");
  gTree.clear();
  // Neither "out" nor "nested" exists yet, so the copy must create the missing parents too.
  const std::string tgt = tmp.File("out/nested/tgt");
  ASSERT_EQ(CopyFileTree(tmp.File("src"), tgt, false, RecordTree), 0);
  EXPECT_EQ(ReadBytes(tgt + "/a.txt"), "A");
  EXPECT_EQ(ReadBytes(tgt + "/b.bin"), Pattern(9000));
  EXPECT_EQ(ReadBytes(tgt + "/sub/c.txt"), "CC");
  EXPECT_EQ(ReadBytes(tgt + "/sub/deeper/d.txt"), "DDD");
  EXPECT_EQ(ReadBytes(tgt + "/.hidden/e.txt"), "E");
  // Per file: the single-file steps with the target name and the count, then the last values once more.
  const std::string t = tgt + "/";
  // Files are counted from 1 across all directories, in name order, and the dot sorts before the
  // letters. A file of one block gives four entries; b.bin gives five, with Copied at 0, 0, 8192,
  // 9000 and 9000.
  const std::vector<TTreeStep> want = {
      {0, 1, t + ".hidden/e.txt", 1},
      {0, 1, t + ".hidden/e.txt", 1},
      {1, 1, t + ".hidden/e.txt", 1},
      {1, 1, t + ".hidden/e.txt", 1},
      {0, 1, t + "a.txt", 2},
      {0, 1, t + "a.txt", 2},
      {1, 1, t + "a.txt", 2},
      {1, 1, t + "a.txt", 2},
      {0, 9000, t + "b.bin", 3},
      {0, 9000, t + "b.bin", 3},
      {8192, 9000, t + "b.bin", 3},
      {9000, 9000, t + "b.bin", 3},
      {9000, 9000, t + "b.bin", 3},
      {0, 2, t + "sub/c.txt", 4},
      {0, 2, t + "sub/c.txt", 4},
      {2, 2, t + "sub/c.txt", 4},
      {2, 2, t + "sub/c.txt", 4},
      {0, 3, t + "sub/deeper/d.txt", 5},
      {0, 3, t + "sub/deeper/d.txt", 5},
      {3, 3, t + "sub/deeper/d.txt", 5},
      {3, 3, t + "sub/deeper/d.txt", 5},
  };
  EXPECT_EQ(gTree, want);
}

// Names that differ only in case or a trailing slash count as equal, and the call returns 0
// without doing anything. On a file system that distinguishes case, a copy would have created
// "SRC" or "src".
TEST(TreeCopy, EqualNamesCopyNothing) {
  qeltest::TempDir tmp;
  MakeTree(tmp.Path() / "Src");
  for (const std::string& tgt : {tmp.File("Src"), tmp.File("Src/"), tmp.File("SRC"), tmp.File("src/")})
    EXPECT_EQ(CopyFileTree(tmp.File("Src"), tgt, false, nullptr), 0) << tgt;
  EXPECT_FALSE(fs::exists(tmp.Path() / "SRC"));
  EXPECT_FALSE(fs::exists(tmp.Path() / "src"));
}

TEST(TreeCopy, RefusesItsOwnSubtree) {
  qeltest::TempDir tmp;
  MakeTree(tmp.Path() / "src");
  ASSERT_EQ(::symlink(tmp.File("src").c_str(), tmp.File("alias").c_str()), 0);
  // Each of these lies inside the source: the copy would feed on itself without end.
  for (const std::string& tgt : {tmp.File("src/sub"), tmp.File("src/new/deeper"), tmp.File("alias/sub/x"),
                                 tmp.File("alias"), tmp.File("src/sub/../new"), tmp.File("src/./")}) {
    // The target "src/./" is refused with -1 although "Src/" above gives 0: the equality test
    // works on the names as written, while this check looks at where the path really leads.
    EXPECT_EQ(CopyFileTree(tmp.File("src"), tgt, false, nullptr), -1) << tgt;
  }
  // A refusal must come before any target directory is created, or the source would already be
  // changed.
  EXPECT_FALSE(fs::exists(tmp.Path() / "src" / "new"));
  EXPECT_FALSE(fs::exists(tmp.Path() / "src" / "sub" / "x"));
  EXPECT_FALSE(fs::exists(tmp.Path() / "src" / "sub" / "sub"));
  // A sibling whose name merely begins like the source is fine, and so is a missing source's refusal.
  EXPECT_EQ(CopyFileTree(tmp.File("src"), tmp.File("src2"), false, nullptr), 0);
  EXPECT_EQ(ReadBytes(tmp.File("src2/sub/c.txt")), "CC");
  EXPECT_EQ(CopyFileTree(tmp.File("missing"), tmp.File("out"), false, nullptr), -1);
  EXPECT_FALSE(fs::exists(tmp.Path() / "out"));
}

TEST(TreeCopy, LinkedDirectoriesAreNotFollowed) {
  qeltest::TempDir tmp;
  MakeTree(tmp.Path() / "src");
  fs::create_directory(tmp.Path() / "outside");
  WriteBytes(tmp.File("outside/private.txt"), "private");
  ASSERT_EQ(::symlink(tmp.File("outside").c_str(), tmp.File("src/link").c_str()), 0);
  // A link back up would loop for ever if it were followed.
  ASSERT_EQ(::symlink("..", tmp.File("src/sub/up").c_str()), 0);
  ASSERT_EQ(::symlink(tmp.File("outside/private.txt").c_str(), tmp.File("src/filelink").c_str()), 0);
  // Reading a fifo that nobody writes to would block the walk, so it has to be left out.
  ASSERT_EQ(::mkfifo(tmp.File("src/fifo").c_str(), 0600), 0);
  ASSERT_EQ(CopyFileTree(tmp.File("src"), tmp.File("tgt"), false, nullptr), 0);
  // symlink_status looks at the entry itself, so a link that was recreated in the target would be
  // noticed even if it pointed nowhere.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp.Path() / "tgt" / "link")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp.Path() / "tgt" / "sub" / "up")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp.Path() / "tgt" / "fifo")));
  // A link to a file is copied as the file's content.
  EXPECT_EQ(ReadBytes(tmp.File("tgt/filelink")), "private");
  EXPECT_EQ(ReadBytes(tmp.File("tgt/sub/deeper/d.txt")), "DDD");
}

TEST(TreeCopy, FailingFileDoesNotStopTheWalk) {
  qeltest::TempDir tmp;
  MakeTree(tmp.Path() / "src");
  fs::create_directories(tmp.Path() / "tgt" / "a.txt");  // a directory where a file should go
  // The result is 0 although a.txt cannot become a file there. Since a.txt is visited before b.bin
  // and sub, finding those two complete shows that the walk went on.
  ASSERT_EQ(CopyFileTree(tmp.File("src"), tmp.File("tgt"), false, nullptr), 0);
  EXPECT_TRUE(fs::is_directory(tmp.Path() / "tgt" / "a.txt"));
  EXPECT_EQ(ReadBytes(tmp.File("tgt/b.bin")), Pattern(9000));
  EXPECT_EQ(ReadBytes(tmp.File("tgt/sub/deeper/d.txt")), "DDD");
}

TEST(TreeCopy, AbortStopsTheWalk) {
  qeltest::TempDir tmp;
  MakeTree(tmp.Path() / "src");
  gTree.clear();
  EXPECT_EQ(CopyFileTree(tmp.File("src"), tmp.File("tgt"), false, AbortAfterFirstFile), kFileCopyAborted);
  EXPECT_TRUE(fs::exists(tmp.Path() / "tgt" / ".hidden" / "e.txt"));
  EXPECT_FALSE(fs::exists(tmp.Path() / "tgt" / "a.txt"));
  // The absent "sub" shows that target directories are made when the walk reaches them, not all in
  // advance.
  EXPECT_FALSE(fs::exists(tmp.Path() / "tgt" / "sub"));
}

TEST(EnsureCRLF, AddsMissingLineFeeds) {
  qeltest::TempDir tmp;
  // The first CR is byte 65535 and its LF byte 65536, so the pair straddles a 64 KiB boundary; a
  // converter that looks at such blocks separately would insert a second LF. The lone CR is byte
  // 131072, the first one after the next boundary.
  const std::string big = std::string(65535, 'x') + "\r\n" + std::string(65535, 'y') + "\r" + "z";
  const std::string bigWant = std::string(65535, 'x') + "\r\n" + std::string(65535, 'y') + "\r\nz";
  // An LF is added after a CR that has none, also at the end of the file and between two CRs. A
  // lone LF stays as it is.
  const std::pair<std::string, std::string> cases[] = {
      {"a\rb", "a\r\nb"}, {"a\r\nb", "a\r\nb"}, {"a\r", "a\r\n"},       {"\r\r", "\r\n\r\n"},
      {"", ""},           {"a\nb\n", "a\nb\n"}, {"\r\n\r", "\r\n\r\n"}, {big, bigWant},
  };
  for (const auto& [in, want] : cases) {
    WriteBytes(tmp.File("in.txt"), in);
    EnsureCRLFInFile(tmp.File("in.txt"), tmp.File("out.txt"));
    EXPECT_EQ(ReadBytes(tmp.File("out.txt")), want) << in.size();
    // In place: the source is read before it is rewritten.
    EnsureCRLFInFile(tmp.File("in.txt"), tmp.File("in.txt"));
    EXPECT_EQ(ReadBytes(tmp.File("in.txt")), want) << in.size();
  }
  EXPECT_THROW(EnsureCRLFInFile(tmp.File("missing"), tmp.File("out.txt")), EInOutError);
  EXPECT_THROW(EnsureCRLFInFile(tmp.File("in.txt"), tmp.File("nodir/out.txt")), EInOutError);
}

}  // namespace
}  // namespace qel
