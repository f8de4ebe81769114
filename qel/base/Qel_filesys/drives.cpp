/*
 * Tests directories for writing and answers questions about drives. The drive routines turn the
 * number into a root path with DriveRoot and pass that path on; an empty root means there is no
 * such drive and selects each routine's fallback result. Whether a place is writable is found by
 * creating a file there, not by reading permissions.
 */
#include "qel/base/Qel_filesys/drives.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

#include "qel/base/Qel_filesys/internal/fsutil.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/stringlist.h"
#include "qel/platform/sys/drives.h"

namespace qel {

using namespace filesys_internal;

bool DirIsReadOnly(const std::string& Directory) {
  // A unique name: a fixed one could be a file or link someone else put there.
  std::string name = WithSlash(Directory) + ".qel-probe-XXXXXX";
  // mkostemp writes the chosen name over the X characters in the buffer, so the unlink below
  // removes exactly the file made here.
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return true;
  ::close(fd);
  if (::unlink(name.c_str()) != 0) RaiseInOutError(InOutCodeOfErrno(errno));
  return false;
}

bool DiskIsReadOnly(int Drive) {
  const std::string root = DriveRoot(Drive);
  if (root.empty()) return true;
  try {
    return DirIsReadOnly(root);
  } catch (const EInOutError&) {
    // The probe file was created but could not be removed.
    return true;
  }
}

int GetDiskDriveType(int Drive) {
  // Tested before the lookup, so that 26 gives DRIVE_UNKNOWN and not DRIVE_NO_ROOT_DIR.
  if (Drive > 25) return DRIVE_UNKNOWN;
  const std::string root = DriveRoot(Drive);
  return root.empty() ? DRIVE_NO_ROOT_DIR : DriveTypeOfPath(root);
}

double DiskFreeExtended(int Drive) {
  const std::string root = DriveRoot(Drive);
  return root.empty() ? -1 : FreeBytesOfPath(root);
}

void BuildDriveList(TStringList* List) {
  if (List == nullptr) return;
  List->Clear();
  for (int d = 0; d <= 25; ++d)
    if (!DriveRoot(d).empty()) List->Add(std::string(1, static_cast<char>('A' + d)) + ":");
}

}  // namespace qel
