/*
 * Moves a directory entry into the user's trash by rename. MoveToTrash creates the two folders if
 * needed, checks that source and trash share a file system, then writes the info record before it
 * renames the entry under the same candidate name. Each failure after the record exists removes it
 * again, so no record stays behind for an entry that was not moved.
 */
#include "qel/platform/sys/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "qel/platform/rtl/chars.h"
#include "qel/platform/sys/fileops.h"

namespace qel {

namespace {

class TFd {
 public:
  explicit TFd(int Fd = -1) : FFd(Fd) {}
  ~TFd() {
    if (FFd >= 0) ::close(FFd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return FFd; }

 private:
  int FFd;
};

// Percent-encodes the path as a URI path (RFC 2396): unreserved characters and '/' stay.
std::string EncodePath(const std::string& Path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string r;
  // The unsigned loop variable keeps bytes above 127 positive, so c >> 4 stays within kHex. A
  // space becomes %20, and the UTF-8 bytes C3 A9 become %C3%A9.
  for (unsigned char c : Path) {
    const bool keep = ascii::IsLetterOrDigit(static_cast<char>(c)) || c == '/' || c == '-' || c == '_' || c == '.' ||
                      c == '!' || c == '~' || c == '*' || c == '\'' || c == '(' || c == ')';
    if (keep) {
      r += static_cast<char>(c);
    } else {
      r += '%';
      r += kHex[c >> 4];
      r += kHex[c & 15];
    }
  }
  return r;
}

std::string DeletionDate() {
  const std::time_t now = std::time(nullptr);
  struct tm lt {};
  ::localtime_r(&now, &lt);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &lt);
  return buf;
}

}  // namespace

std::string TrashDirectory() {
  const std::string data = XdgDirectory("XDG_DATA_HOME", ".local/share");
  return data.empty() ? std::string() : data + "/Trash";
}

int MoveToTrash(int DirFd, const std::string& Name, const std::string& FullPath) {
  const std::string trash = TrashDirectory();
  if (trash.empty()) return ENOENT;
  if (!ForceDirectories(trash + "/files", 0700) || !ForceDirectories(trash + "/info", 0700)) return ENOTDIR;
  TFd files(::open((trash + "/files").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  TFd info(::open((trash + "/info").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (files.Get() < 0 || info.Get() < 0) return errno;

  struct stat src {
  }, dst{};
  // A symbolic link is examined itself, not its target, because the link is what gets renamed.
  if (::fstatat(DirFd, Name.c_str(), &src, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (::fstat(files.Get(), &dst) != 0) return errno;
  // A rename cannot cross file systems, so this is settled before any record is written.
  if (src.st_dev != dst.st_dev) return EXDEV;

  const size_t slash = Name.rfind('/');
  const std::string base = slash == std::string::npos ? Name : Name.substr(slash + 1);
  const std::string record = "[Trash Info]\nPath=" + EncodePath(FullPath) + "\nDeletionDate=" + DeletionDate() + "\n";
  for (int n = 1; n <= 10000; ++n) {
    // A second "a.txt" becomes "a.txt.2", the next "a.txt.3".
    const std::string candidate = n == 1 ? base : base + "." + std::to_string(n);
    const std::string infoName = candidate + ".trashinfo";
    // The info file, created exclusively, reserves the name.
    const int fd = ::openat(info.Get(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    const bool written = WriteAllToFd(fd, record.data(), record.size());
    // close can report a delayed write error, so its result counts as well.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
      ::unlinkat(info.Get(), infoName.c_str(), 0);
      return EIO;
    }
    // EEXIST here means files/ holds the name although info/ had no record of it. The reservation
    // is dropped and the next number tried.
    const int r = RenameNoReplace(DirFd, Name, files.Get(), candidate);
    if (r == 0) return 0;
    ::unlinkat(info.Get(), infoName.c_str(), 0);
    if (r != EEXIST) return r;
  }
  return EEXIST;
}

}  // namespace qel
