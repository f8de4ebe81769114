#include "qel/platform/sys/fileops.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qel {

int RenameNoReplace(int OldDirFd, const std::string& OldName, int NewDirFd, const std::string& NewName) {
  if (::renameat2(OldDirFd, OldName.c_str(), NewDirFd, NewName.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int err = errno;
  if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return err;

  struct stat st {};
  if (::fstatat(OldDirFd, OldName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) {
    // A hard link fails when the new name exists; then the old name goes.
    if (::linkat(OldDirFd, OldName.c_str(), NewDirFd, NewName.c_str(), 0) != 0) return errno;
    if (::unlinkat(OldDirFd, OldName.c_str(), 0) != 0) {
      const int e = errno;
      ::unlinkat(NewDirFd, NewName.c_str(), 0);
      return e;
    }
    return 0;
  }
  // Directories cannot be linked: reserve the new name with an empty directory of our own,
  // which rename may then replace.
  if (::mkdirat(NewDirFd, NewName.c_str(), 0700) != 0) return errno;
  if (::renameat(OldDirFd, OldName.c_str(), NewDirFd, NewName.c_str()) != 0) {
    const int e = errno;
    ::unlinkat(NewDirFd, NewName.c_str(), AT_REMOVEDIR);
    return e;
  }
  return 0;
}

}  // namespace qel
