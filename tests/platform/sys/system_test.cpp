/*
 * Checks four separate system helpers: random numbers, renaming without replacement, file time
 * conversion and the trash. The file helpers report an errno value, 0 meaning success, and work on
 * real files in a temporary directory. The trash test also redirects an environment variable for
 * its duration.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "qel/platform/sys/fileops.h"
#include "qel/platform/sys/filetimes.h"
#include "qel/platform/sys/securerandom.h"
#include "qel/platform/sys/trash.h"
#include "tests/support/env_override.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

TEST(SecureRandom, BoundsAndSpread) {
  EXPECT_EQ(SecureRandomBelow(0), 0u);
  EXPECT_EQ(SecureRandomBelow(1), 0u);
  std::array<int, 6> counts{};
  for (int i = 0; i < 6000; ++i) {
    const uint32_t v = SecureRandomBelow(6);
    ASSERT_LT(v, 6u);
    ++counts[v];
  }
  // Each value is expected 1000 times with a standard deviation of about 29, so a fair generator
  // practically never leaves these limits.
  for (int c : counts) {
    EXPECT_GT(c, 800);
    EXPECT_LT(c, 1200);
  }
  // Two thirds of the range: a plain modulo would give the lower half of the bound twice the
  // weight (2/3 of the draws instead of 1/2).
  const uint32_t big = 0xAAAAAAABu;
  int low = 0;
  for (int i = 0; i < 4000; ++i) low += SecureRandomBelow(big) < big / 2;
  // The share's standard deviation is about 0.008, so 0.05 leaves ample room for chance yet still
  // catches a share of 2/3.
  EXPECT_NEAR(low / 4000.0, 0.5, 0.05);
  uint8_t buf[64] = {};
  SecureRandomBytes(buf, sizeof buf);
  int zeros = 0;
  for (uint8_t b : buf) zeros += b == 0;
  // 64 random bytes hold a zero 0.25 times on average; a buffer left unfilled would count 64.
  EXPECT_LT(zeros, 10);
}

TEST(FileOps, RenameNeverReplaces) {
  qeltest::TempDir tmp;
  qeltest::WriteBytes(tmp.File("a"), "a");
  qeltest::WriteBytes(tmp.File("b"), "b");
  fs::create_directory(tmp.Path() / "d1");
  fs::create_directory(tmp.Path() / "d2");
  EXPECT_EQ(RenameNoReplace(AT_FDCWD, tmp.File("a"), AT_FDCWD, tmp.File("b")), EEXIST);
  EXPECT_EQ(qeltest::ReadBytes(tmp.File("b")), "b");
  // Plain rename would silently replace an empty directory, so this case needs a check of its own.
  EXPECT_EQ(RenameNoReplace(AT_FDCWD, tmp.File("d1"), AT_FDCWD, tmp.File("d2")), EEXIST);
  EXPECT_EQ(RenameNoReplace(AT_FDCWD, tmp.File("a"), AT_FDCWD, tmp.File("c")), 0);
  EXPECT_EQ(qeltest::ReadBytes(tmp.File("c")), "a");
  EXPECT_EQ(RenameNoReplace(AT_FDCWD, tmp.File("missing"), AT_FDCWD, tmp.File("e")), ENOENT);
}

// A tick is 100 ns: 1 s gives 10000000 ticks and 123456789 ns gives 1234567, the rest being cut
// off, together 11234567. Times too late for 64 bits stop at UINT64_MAX.
TEST(FileTimes, UnixConversions) {
  struct {
    int64_t Seconds, Nanoseconds;
    uint64_t Ticks;
  } const cases[] = {
      {0, 0, kUnixEpochTicks},    {1, 123456789, kUnixEpochTicks + 11234567},
      {-11644473600, 0, 0},       {-11644473601, 0, 0},  // before 1601: clamped
      {INT64_MAX, 0, UINT64_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(FileTimeTicks(UnixToFileTime(c.Seconds, c.Nanoseconds)), c.Ticks) << c.Seconds;
  int64_t s = 0, ns = 0;
  FileTimeToUnix(MakeFileTime(kUnixEpochTicks + 11234567), s, ns);
  EXPECT_EQ(s, 1);
  // The last two digits of 123456789 were lost to the 100 ns tick.
  EXPECT_EQ(ns, 123456700);
  EXPECT_EQ(MakeFileTime(0x0123456789ABCDEFull).dwHighDateTime, 0x01234567u);
  EXPECT_EQ(MakeFileTime(0x0123456789ABCDEFull).dwLowDateTime, 0x89ABCDEFu);
}

TEST(Trash, FollowsTheEnvironment) {
  qeltest::TempDir tmp;
  // Keeps the test out of the user's own trash. The second override below is undone first, so each
  // restores the value it found.
  qeltest::EnvOverride data("XDG_DATA_HOME", tmp.File("data"));
  EXPECT_EQ(TrashDirectory(), tmp.File("data/Trash"));
  qeltest::WriteBytes(tmp.File("f"), "f");
  EXPECT_EQ(MoveToTrash(AT_FDCWD, tmp.File("f"), tmp.File("f")), 0);
  EXPECT_EQ(qeltest::ReadBytes(tmp.File("data/Trash/files/f")), "f");
  EXPECT_EQ(MoveToTrash(AT_FDCWD, tmp.File("f"), tmp.File("f")), ENOENT);
  // The name f is already taken in the trash, so the failed second move could have left a record
  // under the next name.
  EXPECT_FALSE(fs::exists(tmp.Path() / "data" / "Trash" / "info" / "f.2.trashinfo"));
  // A relative XDG_DATA_HOME is ignored.
  qeltest::EnvOverride relative("XDG_DATA_HOME", "relative");
  EXPECT_NE(TrashDirectory(), "relative/Trash");
}

}  // namespace
}  // namespace qel
