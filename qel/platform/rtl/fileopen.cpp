/*
 * Opens a file by name for reading only if it is a regular file, checking both the name and the
 * opened descriptor.
 */
#include "qel/platform/rtl/fileopen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qel {

namespace {

int NotRegularError(mode_t Mode) { return S_ISDIR(Mode) ? EISDIR : ENXIO; }

}  // namespace

int OpenRegularFileToRead(const std::string& FileName) {
  struct stat st {};
  if (::stat(FileName.c_str(), &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    errno = NotRegularError(st.st_mode);
    return -1;
  }
  int fd = -1;
  // A signal may interrupt the open, which is then simply tried again.
  do {
    fd = ::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  int err = 0;
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || flags < 0) {
    err = errno;
  } else if (!S_ISREG(st.st_mode)) {
    err = NotRegularError(st.st_mode);
  } else if (::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    err = errno;
  }
  if (err != 0) {
    ::close(fd);
    // Closing may overwrite errno, so the first error is put back afterwards.
    errno = err;
    return -1;
  }
  return fd;
}

}  // namespace qel
