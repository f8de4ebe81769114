// Write probes, drives and free space. Drives are those of the drive table of
// qel/platform/sys/drives.h (at start only C:, the root directory).
#pragma once

#include <string>

#include "qel/base/qelfundix_export.h"

namespace qel {

class TStringList;

// Tries to create a file of a new, unique name in the directory: true when that fails;
// otherwise the file is removed again (EInOutError when it cannot be) and the result is false.
QELFUNDIX_EXPORT bool DirIsReadOnly(const std::string& Directory);
// The same probe in the root of a drive (0 is A); any failure, and a drive not in the table,
// gives true.
QELFUNDIX_EXPORT bool DiskIsReadOnly(int Drive);
// Drive type of the drive's file system: 0 unknown (also for numbers above 25), 1 no such
// drive, 2 removable, 3 fixed, 4 remote, 5 CD-ROM, 6 RAM disk.
QELFUNDIX_EXPORT int GetDiskDriveType(int Drive);
// Bytes free for the caller on the drive, -1 when that cannot be told.
QELFUNDIX_EXPORT double DiskFreeExtended(int Drive);
// Clears the list and adds "A:", "B:" ... for each drive of the table, in order.
QELFUNDIX_EXPORT void BuildDriveList(TStringList* List);

}  // namespace qel
