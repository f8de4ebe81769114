#include "qel/platform/sys/drives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "qel/base/Qel_filesys.h"
#include "qel/platform/rtl/stringlist.h"
#include "tests/base/Qel_filesys/fixture.h"
#include "tests/support/temp_dir.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

// Maps drive letters for one test and restores the table afterwards.
class DriveMap {
 public:
  DriveMap(int Drive, const std::string& Root) : FDrive(Drive), FOld(DriveRoot(Drive)) { SetDriveRoot(Drive, Root); }
  ~DriveMap() { SetDriveRoot(FDrive, FOld); }

 private:
  int FDrive;
  std::string FOld;
};

TEST(WriteProbe, DirIsReadOnly) {
  qeltest::TempDir tmp;
  EXPECT_FALSE(DirIsReadOnly(tmp.Path().string()));
  EXPECT_FALSE(DirIsReadOnly(tmp.Path().string() + "/"));
  EXPECT_TRUE(DirEmpty(tmp.Path().string()));  // the probe file is gone again
  qeltest::WriteBytes(tmp.File("file"), "x");
  EXPECT_TRUE(DirIsReadOnly(tmp.File("file")));
  EXPECT_TRUE(DirIsReadOnly(tmp.File("missing/dir")));
}

TEST(WriteProbe, NeverOpensAFixedName) {
  qeltest::TempDir tmp;
  // Whatever waits under the old fixed probe name, even a link to another file, stays as it is.
  qeltest::WriteBytes(tmp.File("victim.txt"), "precious");
  fs::create_symlink(tmp.Path() / "victim.txt", tmp.Path() / "$%$LO%$.$$$");
  EXPECT_FALSE(DirIsReadOnly(tmp.Path().string()));
  EXPECT_EQ(qeltest::ReadBytes(tmp.File("victim.txt")), "precious");
  EXPECT_TRUE(fs::is_symlink(tmp.Path() / "$%$LO%$.$$$"));
}

TEST(WriteProbe, PermissionsOfAnOrdinaryUser) {
  qeltest::TempDir tmp;
  qeltest::OpenForEveryone(tmp.Path().string());
  fs::create_directory(tmp.Path() / "closed");  // 0755, root's: read-only for others
  fs::create_directory(tmp.Path() / "open");
  qeltest::OpenForEveryone(tmp.File("open"));
  // Root may write everywhere, so the answer is only telling for an ordinary user.
  const auto r = qeltest::RunUnprivileged(
      [&] { return (DirIsReadOnly(tmp.File("closed")) ? 1 : 0) + (DirIsReadOnly(tmp.File("open")) ? 0 : 2); });
  if (!r) GTEST_SKIP() << "cannot switch to an unprivileged user here";
  if (::geteuid() != 0) {
    ::chmod(tmp.File("closed").c_str(), 0555);
    EXPECT_TRUE(DirIsReadOnly(tmp.File("closed")));
    ::chmod(tmp.File("closed").c_str(), 0755);
  } else {
    EXPECT_EQ(*r, 3);
  }
}

TEST(Drives, TableTypesAndFreeSpace) {
  qeltest::TempDir tmp;
  // C: is the root; nothing else is mapped at start.
  EXPECT_EQ(DriveRoot(2), "/");
  EXPECT_EQ(GetDiskDriveType(26), 0);
  EXPECT_EQ(GetDiskDriveType(100), 0);
  EXPECT_EQ(GetDiskDriveType(7), 1);
  EXPECT_EQ(GetDiskDriveType(-1), 1);
  const int c = GetDiskDriveType(2);
  EXPECT_GE(c, 2);
  EXPECT_LE(c, 6);
  EXPECT_GE(DiskFreeExtended(2), 0);
  EXPECT_EQ(DiskFreeExtended(7), -1);
  EXPECT_TRUE(DiskIsReadOnly(7));
  EXPECT_TRUE(DiskIsReadOnly(26));

  DriveMap d(3, tmp.Path().string());
  EXPECT_FALSE(DiskIsReadOnly(3));
  EXPECT_TRUE(DirEmpty(tmp.Path().string()));
  EXPECT_GE(GetDiskDriveType(3), 2);
  EXPECT_GT(DiskFreeExtended(3), 0);
  {
    DriveMap gone(4, tmp.File("missing"));
    EXPECT_EQ(GetDiskDriveType(4), 1);
    EXPECT_EQ(DiskFreeExtended(4), -1);
    EXPECT_TRUE(DiskIsReadOnly(4));
  }
}

TEST(Drives, BuildDriveList) {
  qeltest::TempDir tmp;
  TStringList list;
  list.Add("stale");
  BuildDriveList(&list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Strings(0), "C:");
  DriveMap a(0, tmp.Path().string()), z(25, tmp.Path().string());
  BuildDriveList(&list);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Strings(0), "A:");
  EXPECT_EQ(list.Strings(1), "C:");
  EXPECT_EQ(list.Strings(2), "Z:");
  BuildDriveList(nullptr);
}

}  // namespace
}  // namespace qel
