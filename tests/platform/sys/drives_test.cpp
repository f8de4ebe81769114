/*
 * Checks the steps from a path to a kind of drive: mount table lines are parsed into entries, the
 * entry covering a path is picked, and a file system name is turned into a drive type. These steps
 * are tested apart, on literal input, so their results don't depend on the machine's own mounts.
 * The last test goes through the drive calls themselves and changes the shared table of drive
 * roots.
 */
#include "qel/platform/sys/drives.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel/platform/sys/internal/mounts.h"

namespace qel {
namespace {

using sys_internal::DriveTypeOfFs;
using sys_internal::MountOfPath;
using sys_internal::ParseMountInfoLine;
using sys_internal::TMountEntry;

// The mount point is the fifth field, and the file system type follows a lone "-", before which
// zero, one or two optional fields stand here. Octal escapes are decoded: \040 becomes a space and
// \134 a backslash.
TEST(MountTable, ParsesMountInfoLines) {
  struct {
    const char* Line;
    bool Ok;
    unsigned Major, Minor;
    const char* MountPoint;
    const char* FsType;
  } const cases[] = {
      {"36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue", true, 98, 0, "/mnt2", "ext3"},
      {"22 1 0:21 / /dev/shm rw,nosuid shared:3 - tmpfs tmpfs rw", true, 0, 21, "/dev/shm", "tmpfs"},
      {"30 1 8:1 / / rw - ext4 /dev/sda1 rw", true, 8, 1, "/", "ext4"},
      {"40 1 0:50 / /media/my\\040disk rw - vfat /dev/sdb1 rw", true, 0, 50, "/media/my disk", "vfat"},
      {"41 1 0:51 / /a\\134b rw a:1 b:2 - nfs4 srv:/x rw", true, 0, 51, "/a\\b", "nfs4"},
      {"41 1 0:51 / /x rw no separator here at all", false, 0, 0, "", ""},
      {"41 1 051 / /x rw - ext4 /dev/x rw", false, 0, 0, "", ""},
      {"41 1 0:51 / /x rw -", false, 0, 0, "", ""},
      {"", false, 0, 0, "", ""},
  };
  for (const auto& c : cases) {
    TMountEntry e;
    ASSERT_EQ(ParseMountInfoLine(c.Line, e), c.Ok) << c.Line;
    if (!c.Ok) continue;
    EXPECT_EQ(e.Major, c.Major) << c.Line;
    EXPECT_EQ(e.Minor, c.Minor) << c.Line;
    EXPECT_EQ(e.MountPoint, c.MountPoint) << c.Line;
    EXPECT_EQ(e.FsType, c.FsType) << c.Line;
  }
}

TEST(MountTable, LongestMountPointWins) {
  // /home is mounted twice; the later entry hides the earlier, so cifs is expected and not nfs.
  const std::vector<TMountEntry> table = {
      {8, 1, "/", "ext4"}, {0, 2, "/home", "nfs"}, {0, 3, "/home/user/ram", "tmpfs"}, {0, 4, "/home", "cifs"}};
  // A mount point matches whole path components only: /homework falls back to / and
  // /home/user/ramdisk to /home.
  struct {
    const char* Path;
    const char* FsType;
  } const cases[] = {
      {"/", "ext4"},
      {"/etc", "ext4"},
      {"/home", "cifs"},
      {"/home/user", "cifs"},
      {"/homework", "ext4"},
      {"/home/user/ram/x", "tmpfs"},
      {"/home/user/ramdisk", "cifs"},
  };
  for (const auto& c : cases) {
    const auto* m = MountOfPath(table, c.Path);
    ASSERT_NE(m, nullptr) << c.Path;
    EXPECT_EQ(m->FsType, c.FsType) << c.Path;
  }
  EXPECT_EQ(MountOfPath({}, "/x"), nullptr);
}

TEST(MountTable, DriveTypes) {
  struct {
    const char* FsType;
    bool Removable;
    int Type;
  } const cases[] = {
      {"ext4", false, DRIVE_FIXED},    {"vfat", true, DRIVE_REMOVABLE},     {"nfs4", false, DRIVE_REMOTE},
      {"cifs", false, DRIVE_REMOTE},   {"fuse.sshfs", false, DRIVE_REMOTE}, {"iso9660", true, DRIVE_CDROM},
      {"udf", false, DRIVE_CDROM},     {"tmpfs", false, DRIVE_RAMDISK},     {"ramfs", false, DRIVE_RAMDISK},
      {"overlay", false, DRIVE_FIXED},
  };
  for (const auto& c : cases) EXPECT_EQ(DriveTypeOfFs(c.FsType, c.Removable), c.Type) << c.FsType;
}

TEST(DriveTable, MapsLetters) {
  // Drives are numbered from 0, so 2 is C; -1 and 26 lie just outside the 26 letters.
  EXPECT_EQ(DriveRoot(2), "/");
  EXPECT_EQ(DriveRoot(-1), "");
  EXPECT_EQ(DriveRoot(26), "");
  SetDriveRoot(26, "/x");  // ignored
  EXPECT_EQ(DriveRoot(26), "");
  SetDriveRoot(9, "/tmp");
  EXPECT_EQ(DriveRoot(9), "/tmp");
  SetDriveRoot(9, "");
  EXPECT_EQ(DriveRoot(9), "");
  // A missing path has no drive type, although the mount at / would cover it by prefix.
  EXPECT_EQ(DriveTypeOfPath("/definitely/not/here"), DRIVE_NO_ROOT_DIR);
  // Failure is -1 because 0 is a valid answer for a full disk.
  EXPECT_EQ(FreeBytesOfPath(""), -1);
}

}  // namespace
}  // namespace qel
