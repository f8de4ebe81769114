/*
 * Wraps a POSIX descriptor for reads and writes at given offsets, turning system errors into
 * run-time I/O exceptions. An object holds one descriptor from construction until Close or
 * destruction, and each transfer names its own offset, so no file position carries over between
 * calls. ReadAt relies on ReadSome and adds only the demand for the full count. EnsureExists and
 * FileInfo work by file name and need no object.
 */
#include "qel/geo/Qel_GeoDB/internal/dbfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "qel/platform/rtl/datetime.h"
#include "qel/platform/rtl/exceptions.h"

namespace qel::geodb_internal {

namespace {

// Reads errno, so it must run straight after the failed call, before another call can overwrite
// it.
[[noreturn]] void RaiseErrno() { RaiseInOutError(InOutCodeOfErrno(errno)); }

}  // namespace

TDbFile::TDbFile(const std::string& Name, TOpen Mode) {
  int flags = O_CLOEXEC;
  switch (Mode) {
    case opRead: flags |= O_RDONLY; break;
    case opReadWrite: flags |= O_RDWR; break;
    case opCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  do {
    FHandle = ::open(Name.c_str(), flags, 0666);
  } while (FHandle < 0 && errno == EINTR);
  if (FHandle < 0) RaiseErrno();
  struct stat st;
  if (::fstat(FHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
    // A directory can be opened with O_RDONLY, hence the check. The destructor does not run when a
    // constructor throws, so the descriptor is closed here.
    Close();
    RaiseInOutError(5);
  }
}

TDbFile::~TDbFile() {
  if (FHandle >= 0) ::close(FHandle);
}

bool TDbFile::EnsureExists(const std::string& Name) {
  int fd = ::open(Name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  if (errno != ENOENT) RaiseErrno();
  // Only a missing file is created: an existing one that cannot be read is never emptied.
  fd = ::open(Name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) RaiseErrno();
  ::close(fd);
  return false;
}

int64_t TDbFile::Size() const {
  struct stat st;
  if (::fstat(FHandle, &st) != 0) RaiseErrno();
  return st.st_size;
}

size_t TDbFile::ReadSome(int64_t Offset, void* Dest, size_t Count) const {
  size_t done = 0;
  auto* p = static_cast<char*>(Dest);
  while (done < Count) {
    // pread may deliver less than asked: after 300 of 1000 bytes the next round asks for 700 at
    // Offset + 300.
    const ssize_t n = ::pread(FHandle, p + done, Count - done, Offset + static_cast<int64_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseErrno();
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

void TDbFile::ReadAt(int64_t Offset, void* Dest, size_t Count) const {
  if (ReadSome(Offset, Dest, Count) != Count) RaiseInOutError(100);
}

void TDbFile::WriteAt(int64_t Offset, const void* Src, size_t Count) {
  size_t done = 0;
  const auto* p = static_cast<const char*>(Src);
  while (done < Count) {
    const ssize_t n = ::pwrite(FHandle, p + done, Count - done, Offset + static_cast<int64_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseErrno();
    }
    if (n == 0) RaiseInOutError(101);
    done += static_cast<size_t>(n);
  }
}

void TDbFile::Truncate(int64_t Size) {
  if (::ftruncate(FHandle, Size) != 0) RaiseErrno();
}

void TDbFile::Close() {
  if (FHandle < 0) return;
  const int fd = FHandle;
  // Cleared before the close, so that a raise below cannot lead the destructor to close the same
  // number again.
  FHandle = -1;
  if (::close(fd) != 0 && errno != EINTR) RaiseErrno();
}

bool FileInfo(const std::string& Name, double& ModifiedLocal, int64_t& Size) {
  struct stat st;
  if (::stat(Name.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  Size = st.st_size;
  struct tm local;
  const time_t t = st.st_mtim.tv_sec;
  if (::localtime_r(&t, &local) == nullptr) return false;
  TDateTime dt;
  if (!TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, dt)) return false;
  TDateTime tod;
  // A leap second arrives as 60 and is taken as 59. Nanoseconds are cut to whole milliseconds:
  // 1999999 gives 1.
  if (!TryEncodeTime(local.tm_hour, local.tm_min, local.tm_sec < 60 ? local.tm_sec : 59,
                     static_cast<int>(st.st_mtim.tv_nsec / 1000000), tod))
    return false;
  ModifiedLocal = ComposeDateTime(dt, tod);
  return true;
}

}  // namespace qel::geodb_internal
