// What the file routines of the unit share: file handles, masks, directory listings and the
// mapping of system errors onto the run-time's input/output codes.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qel::filesys_internal {

// Closes its descriptor.
class TFd {
 public:
  explicit TFd(int Fd = -1) noexcept : FFd(Fd) {}
  ~TFd() { Reset(); }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  TFd(TFd&& Other) noexcept : FFd(Other.Release()) {}
  TFd& operator=(TFd&& Other) noexcept {
    if (this != &Other) Reset(Other.Release());
    return *this;
  }
  int Get() const noexcept { return FFd; }
  bool Valid() const noexcept { return FFd >= 0; }
  void Reset(int Fd = -1) noexcept;
  // Hands the descriptor over to the caller.
  int Release() noexcept {
    const int fd = FFd;
    FFd = -1;
    return fd;
  }

 private:
  int FFd;
};

// read() that goes on after EINTR.
ssize_t ReadSome(int Fd, void* Buf, size_t Count);
// The same file: same device and inode.
bool SameFile(const struct stat& A, const struct stat& B);

// The absolute form of a path: a relative one is taken from the working directory, and ".",
// ".." and repeated "/" are resolved from the text alone. Empty stays empty.
std::string ExpandPath(const std::string& Path);
// The components of the physical absolute form of Path: taken from the working directory when
// relative, with ".", ".." and symbolic links resolved in the kernel's order (a link before the
// ".." after it) as far as the components exist; the rest is taken as written. With
// BackslashSeparates, "\" separates components like "/". False when the form cannot be told:
// a link loop, a link or directory that cannot be read, no working directory.
bool CanonicalPathComponents(const std::string& Path, bool BackslashSeparates, std::vector<std::string>& Components);
// Path with a trailing "/" (an empty one becomes "/").
std::string WithSlash(const std::string& Path);
// The part after the last "/".
std::string BaseName(const std::string& Path);
// Index of the first character of the file-name part of a name that may use "\" or "/" and a
// drive colon.
size_t NamePartStart(std::string_view Name);
// Splits a mask after its last "/": the directory part (with that "/", empty when there is
// none) and the name mask.
void SplitMask(const std::string& Mask, std::string& Dir, std::string& NameMask);
// Wildcards of a name mask: "*" any run of characters, "?" one character; "*" and "*.*" match
// every name. Letters are compared as they stand, as the file system compares them.
bool MatchesMask(std::string_view Name, std::string_view Mask);

enum class TEntryKind : uint8_t {
  File,       // a regular file, or a symbolic link to anything but a directory
  Directory,  // a directory itself, never a link to one
  DirLink,    // a symbolic link to a directory (never followed)
  Special     // fifo, socket or device
};

struct TDirEntry {
  std::string Name;
  TEntryKind Kind = TEntryKind::File;
  bool Link = false;
  mode_t Mode = 0;  // of the entry itself (a link's own mode for links)
};

// How deep the tree walks go. Each level holds a directory handle and a stack frame; a deeper
// tree (which only handle-relative calls can build) is not entered, so it cannot exhaust either.
inline constexpr int kMaxTreeDepth = 1024;

// The entries of an open directory other than "." and "..", sorted by name; false when it
// cannot be read.
bool ListDirectory(int DirFd, std::vector<TDirEntry>& Entries);
// A directory to walk into: a real directory whose name does not mark it hidden.
bool IsPlainDirectory(const TDirEntry& E);
// A file that carries no write permission at all: what Windows calls read-only.
bool IsReadOnlyMode(mode_t Mode);

}  // namespace qel::filesys_internal
