/*
 * Wraps POSIX calls for renaming without overwriting, creating nested directories, finding
 * per-user directories and writing whole buffers. The functions keep no state, and apart from
 * XdgDirectory, which falls back on UserHomeDirectory, they do not depend on each other.
 */
#include "qel/platform/sys/fileops.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace qel {

int RenameNoReplace(int OldDirFd, const std::string& OldName, int NewDirFd, const std::string& NewName) {
  if (::renameat2(OldDirFd, OldName.c_str(), NewDirFd, NewName.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int err = errno;
  // Only these errors lead to the fallback; another one, such as EEXIST, is the final answer.
  if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return err;

  // Links are not followed, so a symbolic link to a directory is moved as a link by the file
  // branch.
  struct stat st {};
  if (::fstatat(OldDirFd, OldName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) {
    // A hard link fails when the new name exists; then the old name goes.
    if (::linkat(OldDirFd, OldName.c_str(), NewDirFd, NewName.c_str(), 0) != 0) return errno;
    if (::unlinkat(OldDirFd, OldName.c_str(), 0) != 0) {
      // Saved first, as the cleanup call may overwrite errno.
      const int e = errno;
      ::unlinkat(NewDirFd, NewName.c_str(), 0);
      return e;
    }
    return 0;
  }
  // Directories cannot be linked: reserve the new name with an empty directory of our own,
  // which rename may then replace.
  if (::mkdirat(NewDirFd, NewName.c_str(), 0700) != 0) return errno;
  // If something has been put into the reserved directory meanwhile, this fails, and the cleanup,
  // which removes only an empty directory, leaves it there.
  if (::renameat(OldDirFd, OldName.c_str(), NewDirFd, NewName.c_str()) != 0) {
    const int e = errno;
    ::unlinkat(NewDirFd, NewName.c_str(), AT_REMOVEDIR);
    return e;
  }
  return 0;
}

bool ForceDirectories(const std::string& Path, mode_t Mode) {
  // Each prefix that ends a component is created in turn: "/a//b" makes "/a", skips the second
  // slash, then makes "/a//b".
  for (size_t i = 1; i <= Path.size(); ++i) {
    if (i < Path.size() && Path[i] != '/') continue;
    if (Path[i - 1] == '/') continue;
    if (::mkdir(Path.substr(0, i).c_str(), Mode) != 0 && errno != EEXIST) return false;
  }
  // EEXIST is also reported for a plain file, so the end result is checked here.
  struct stat st {};
  return !Path.empty() && ::stat(Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string UserHomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  std::vector<char> buf(16384);
  struct passwd pw {};
  struct passwd* res = nullptr;
  // pw_dir points into buf; the return copies it into a string before buf goes.
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &res) == 0 && res != nullptr && pw.pw_dir != nullptr &&
      pw.pw_dir[0] == '/')
    return pw.pw_dir;
  return {};
}

std::string XdgDirectory(const char* Variable, const char* Fallback) {
  const char* v = std::getenv(Variable);
  if (v != nullptr && v[0] == '/') return v;
  const std::string home = UserHomeDirectory();
  return home.empty() ? std::string() : home + "/" + Fallback;
}

bool WriteAllToFd(int Fd, const void* Data, size_t Count) {
  const char* p = static_cast<const char*>(Data);
  while (Count > 0) {
    const ssize_t n = ::write(Fd, p, Count);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure, since retrying it could loop for ever.
    if (n <= 0) return false;
    p += n;
    Count -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace qel
