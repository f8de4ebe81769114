/*
 * Removes files by mask, moves them to the trash, deletes whole trees and changes the case of
 * names. Each routine opens the directory first and reads it into a sorted list with
 * ListDirectory, then handles the entries by name relative to that handle, so a directory renamed
 * meanwhile does not lead the work elsewhere. The mask routines go on after an entry that fails,
 * while the tree deletion stops at the first one and reports its full name through Failed.
 */
#include "qel/base/Qel_filesys/deleting.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "qel/base/Qel_filesys/internal/fsutil.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/strutils.h"
#include "qel/platform/sys/fileops.h"
#include "qel/platform/sys/trash.h"

namespace qel {

using namespace filesys_internal;

namespace {

// Runs Fn(DirFd, Entry, Dir) for each file DeleteFiles and MoveToRecycleBin select; counts
// those for which it returns true.
template <class F>
int ForSelectedFiles(const std::string& Mask, F&& Fn) {
  std::string dir, nameMask;
  SplitMask(Mask, dir, nameMask);
  if (nameMask.empty()) return 0;
  TFd d(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::vector<TDirEntry> entries;
  if (!d.Valid() || !ListDirectory(d.Get(), entries)) return 0;
  int count = 0;
  for (const auto& e : entries) {
    // A leading "." excludes an entry even when the mask spells it out, as in ".x*". Links to
    // files and special entries pass.
    if (e.Name[0] == '.' || e.Kind == TEntryKind::Directory || e.Kind == TEntryKind::DirLink) continue;
    if (MatchesMask(e.Name, nameMask) && Fn(d.Get(), e, dir)) ++count;
  }
  return count;
}

// Deletes what the directory holds; on failure Failed names the entry and false is returned.
bool DeleteContents(int DirFd, const std::string& Path, std::string& Failed, int Depth) {
  std::vector<TDirEntry> entries;
  // The list is complete before the first entry goes, so deleting does not disturb the reading.
  // Depth starts at 0, so levels 0 to 1023 are emptied and a directory at level 1024 is reported
  // itself.
  if (Depth >= kMaxTreeDepth || !ListDirectory(DirFd, entries)) {
    Failed = Path;
    return false;
  }
  for (const auto& e : entries) {
    const std::string full = Path + "/" + e.Name;
    if (e.Kind == TEntryKind::Directory) {
      // O_NOFOLLOW makes the open fail if a link has taken the directory's place since the
      // listing; without it the walk could empty the link's target.
      TFd sub(::openat(DirFd, e.Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!sub.Valid()) {
        Failed = full;
        return false;
      }
      if (!DeleteContents(sub.Get(), full, Failed, Depth + 1)) return false;
      sub.Reset();
      if (::unlinkat(DirFd, e.Name.c_str(), AT_REMOVEDIR) != 0) {
        Failed = full;
        return false;
      }
    } else if (IsReadOnlyMode(e.Mode) || ::unlinkat(DirFd, e.Name.c_str(), 0) != 0) {
      Failed = full;
      return false;
    }
  }
  return true;
}

// Each entry is renamed before it is entered, so the handle below is opened under the new name:
// "docs" becomes "DOCS" and then "DOCS" is walked. A directory whose own name does not match is
// not entered, so "*.txt" does not reach into "docs".
void RenameCase(int DirFd, const std::string& NameMask, bool Upper, int Depth) {
  std::vector<TDirEntry> entries;
  if (!ListDirectory(DirFd, entries)) return;
  for (const auto& e : entries) {
    if (!MatchesMask(e.Name, NameMask)) continue;
    const std::string name = Upper ? UpperCase(e.Name) : LowerCase(e.Name);
    if (name != e.Name) {
      const int r = RenameNoReplace(DirFd, e.Name, DirFd, name);
      // This ends the whole walk, and entries renamed so far keep their new names. With "A" and
      // "a" in one directory, changing to upper case fails at "a".
      if (r != 0) RaiseInOutError(InOutCodeOfErrno(r));
    }
    if (!IsPlainDirectory(e) || Depth >= kMaxTreeDepth) continue;
    TFd sub(::openat(DirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (sub.Valid()) RenameCase(sub.Get(), NameMask, Upper, Depth + 1);
  }
}

}  // namespace

int DeleteFiles(const std::string& Mask) {
  return ForSelectedFiles(Mask, [](int DirFd, const TDirEntry& E, const std::string&) {
    // unlinkat needs write permission on the directory, not on the file, so only the mode test
    // keeps a read-only file in place.
    return !IsReadOnlyMode(E.Mode) && ::unlinkat(DirFd, E.Name.c_str(), 0) == 0;
  });
}

int MoveToRecycleBin(const std::string& Mask) {
  return ForSelectedFiles(Mask, [](int DirFd, const TDirEntry& E, const std::string& Dir) {
    // Dir is empty or ends in "/", so the two parts join without a separator.
    return MoveToTrash(DirFd, E.Name, ExpandPath(Dir + E.Name)) == 0;
  });
}

std::string DelDirTree(const std::string& Directory) {
  if (Directory.empty()) return {};
  // Without trailing separators, so that O_NOFOLLOW sees a link given as the directory.
  std::string dir = Directory;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const std::string full = ExpandPath(dir);
  // ExpandPath works on the text alone, while realpath follows links, so the root is looked for in
  // both forms. A null result means the path could not be resolved, and the open below decides.
  char* real = ::realpath(dir.c_str(), nullptr);
  const bool isRoot = real != nullptr && std::string(real) == "/";
  std::free(real);
  if (isRoot || full == "/") return Directory;
  TFd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {
  }, rootSt{};
  if (!d.Valid() || ::fstat(d.Get(), &st) != 0) return full;
  // The root by another way (a bind mount, a race): same device and inode.
  if (::stat("/", &rootSt) == 0 && SameFile(st, rootSt)) return Directory;
  std::string failed;
  if (!DeleteContents(d.Get(), full, failed, 0)) return failed;
  d.Reset();
  // The directory must be empty by now; an entry created during the walk makes rmdir fail and the
  // directory itself is reported.
  if (::rmdir(dir.c_str()) != 0) return full;
  return {};
}

void SetAllFilenameCase(const std::string& Mask, bool Upper) {
  std::string dir, nameMask;
  SplitMask(Mask, dir, nameMask);
  TFd d(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!d.Valid()) return;
  // A mask ending in "/" gives an empty nameMask, which matches no entry, so nothing is renamed.
  RenameCase(d.Get(), nameMask, Upper, 0);
}

}  // namespace qel
