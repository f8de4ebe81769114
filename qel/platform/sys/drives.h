// Drive letters on Linux. A small process-wide table maps drive numbers (0 is A, 25 is Z) to
// directories; at start only drive C: exists, as "/". Hosts may map further letters to
// directories of their choice. Drive types come from the mount table, free space from statvfs.
#pragma once

#include <string>

#include "qel/platform/qelrtl_export.h"

namespace qel {

// Drive types, numbered as the Windows drive-type query numbers them.
inline constexpr int DRIVE_UNKNOWN = 0;
inline constexpr int DRIVE_NO_ROOT_DIR = 1;
inline constexpr int DRIVE_REMOVABLE = 2;
inline constexpr int DRIVE_FIXED = 3;
inline constexpr int DRIVE_REMOTE = 4;
inline constexpr int DRIVE_CDROM = 5;
inline constexpr int DRIVE_RAMDISK = 6;

// The directory of a drive, empty when the table has none (or the number is outside 0 .. 25).
QELRTL_EXPORT std::string DriveRoot(int Drive);
// Maps a drive to a directory; an empty Root removes the drive. Numbers outside 0 .. 25 are
// ignored.
QELRTL_EXPORT void SetDriveRoot(int Drive, const std::string& Root);

// Type of the file system that holds Path, from the mount table (the mount with the longest
// mount point containing the path): DRIVE_NO_ROOT_DIR when the path is no directory.
QELRTL_EXPORT int DriveTypeOfPath(const std::string& Path);
// Bytes available to the caller on the file system of Path, -1 when it cannot be told.
QELRTL_EXPORT double FreeBytesOfPath(const std::string& Path);

}  // namespace qel
