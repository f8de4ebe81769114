// The mount table and the rule that turns a mount into a drive type (shared with the tests).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qel::sys_internal {

struct TMountEntry {
  unsigned Major = 0;
  unsigned Minor = 0;
  std::string MountPoint;
  std::string FsType;
};

// One line of /proc/self/mountinfo; false for a line it cannot read.
bool ParseMountInfoLine(std::string_view Line, TMountEntry& Entry);
// The entries of /proc/self/mountinfo (empty when it cannot be read).
std::vector<TMountEntry> ReadMountTable();
// The entry whose mount point is the longest one containing the canonical path; null when none.
const TMountEntry* MountOfPath(const std::vector<TMountEntry>& Table, const std::string& CanonicalPath);
// Drive type of a file system type; Removable tells whether its block device is removable.
int DriveTypeOfFs(std::string_view FsType, bool Removable);

}  // namespace qel::sys_internal
