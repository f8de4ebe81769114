#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

#include "qel/base/Qel_filesys.h"
#include "tests/base/Qel_filesys/fixture.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

TEST(FileTimes, Conversions) {
  struct {
    uint64_t Ticks;
    double Days;
  } const cases[] = {
      {94353120000000000ull, 0.0},        // 1899-12-30
      {116444736000000000ull, 25569.0},   // 1970-01-01
      {125911584000000000ull, 36526.0},   // 2000-01-01
      {125912016000000000ull, 36526.5},   // 2000-01-01 12:00
      {0, -94353120000000000.0 / 864e9},  // 1601-01-01
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(FileTimeToDateTime(MakeFileTime(c.Ticks)), c.Days) << c.Ticks;
    EXPECT_EQ(FileTimeTicks(DateTimeToFileTime(c.Days)), c.Ticks) << c.Days;
  }
  // The tick count is read as unsigned: the top bit does not make it negative.
  EXPECT_GT(FileTimeToDateTime(MakeFileTime(0x8000000000000000ull)), 1e7);
}

TEST(FileTimes, SetAndGet) {
  qeltest::TempDir tmp;
  const std::string f = tmp.File("t.txt");
  qeltest::WriteBytes(f, "abc");
  TDateTime c = 0, a = 0, m = 0;
  ASSERT_EQ(GetFileDates(f, c, a, m), 0);
  const TDateTime now = UnixToDateTime(std::time(nullptr));
  EXPECT_NEAR(m, now, 1.0 / 1440);
  // Creation time only where the file system records one.
  if (c != 0) {
    EXPECT_NEAR(c, now, 1.0 / 1440);
  }

  ASSERT_EQ(SetFileDates(f, 0, 40000.25, 41000.75), 0);
  ASSERT_EQ(GetFileDates(f, c, a, m), 0);
  EXPECT_NEAR(a, 40000.25, 1e-9);
  EXPECT_NEAR(m, 41000.75, 1e-9);
  // 0 leaves a time alone; a creation time cannot be set on Linux and is ignored.
  ASSERT_EQ(SetFileDates(f, 39000, 0, 42000.5), 0);
  ASSERT_EQ(GetFileDates(f, c, a, m), 0);
  EXPECT_NEAR(a, 40000.25, 1e-9);
  EXPECT_NEAR(m, 42000.5, 1e-9);
  EXPECT_NE(c, 39000);
}

TEST(FileTimes, FilesThatCannotBeOpened) {
  qeltest::TempDir tmp;
  TDateTime c = 1, a = 1, m = 1;
  for (const std::string& name : {tmp.File("missing"), tmp.Path().string(), std::string()}) {
    EXPECT_EQ(GetFileDates(name, c, a, m), -1) << name;
    EXPECT_EQ(c + a + m, 0) << name;
    EXPECT_EQ(SetFileDates(name, 0, 40000, 40000), -1) << name;
  }
  // A fifo has no reader here: the open must fail rather than wait for one.
  ASSERT_EQ(::mkfifo(tmp.File("fifo").c_str(), 0600), 0);
  EXPECT_EQ(GetFileDates(tmp.File("fifo"), c, a, m), -1);
}

TEST(FileTimes, ReadOnlyFileGivesMinusOne) {
  qeltest::TempDir tmp;
  qeltest::OpenForEveryone(tmp.Path().string());
  const std::string f = tmp.File("ro.txt");
  qeltest::WriteBytes(f, "x");
  ::chmod(f.c_str(), 0444);
  // Opening for writing is what fails; root could, so check as an ordinary user.
  const auto r = qeltest::RunUnprivileged([&] {
    TDateTime c, a, m;
    return GetFileDates(f, c, a, m) == -1 && SetFileDates(f, 0, 40000, 40000) == -1 ? 1 : 0;
  });
  if (!r) GTEST_SKIP() << "cannot switch to an unprivileged user here";
  EXPECT_EQ(*r, 1);
}

TEST(FileTimes, GetFileSize) {
  qeltest::TempDir tmp;
  qeltest::WriteBytes(tmp.File("a.bin"), std::string(1234, 'x'));
  qeltest::WriteBytes(tmp.File("empty.bin"), "");
  std::filesystem::create_directory(tmp.Path() / "d.bin");
  // Sparse, so it costs no disk: sizes beyond 32 bits are reported as they are.
  {
    qeltest::WriteBytes(tmp.File("big.dat"), "");
    ASSERT_EQ(::truncate(tmp.File("big.dat").c_str(), int64_t{5} << 30), 0);
  }
  struct {
    std::string Name;
    int64_t Size;
  } const cases[] = {
      {tmp.File("a.bin"), 1234},
      {tmp.File("empty.bin"), 0},
      {tmp.File("a.?in"), 1234},
      {tmp.File("*.dat"), int64_t{5} << 30},
      {tmp.File("d.bin"), -1},
      {tmp.File("d.*"), -1},
      {tmp.File("missing"), -1},
      {tmp.File("nodir/a.bin"), -1},
      {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(GetFileSize(c.Name), c.Size) << c.Name;
}

}  // namespace
}  // namespace qel
