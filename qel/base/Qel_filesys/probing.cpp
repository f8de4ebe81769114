/*
 * Answers questions about paths by asking the file system. FileDetect splits an expanded path into
 * directory and mask, opens the directory and passes the descriptor to FindBelow, which searches
 * the tree from there. The type check opens its file itself, while the word reader works on a
 * TextFile that the caller has already opened for reading.
 */
#include "qel/base/Qel_filesys/probing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "qel/base/Qel_filesys/internal/fsutil.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/fileopen.h"

namespace qel {

using namespace filesys_internal;

namespace {

std::string FindBelow(int DirFd, const std::string& Dir, const std::string& NameMask, int Depth) {
  std::vector<TDirEntry> entries;
  if (!ListDirectory(DirFd, entries)) return {};
  // All files of this directory are tried before any subdirectory is entered, so a match close to
  // the start wins over a deeper one.
  for (const auto& e : entries)
    if (e.Kind != TEntryKind::Directory && e.Kind != TEntryKind::DirLink && MatchesMask(e.Name, NameMask))
      return Dir + e.Name;
  for (const auto& e : entries) {
    if (!IsPlainDirectory(e) || Depth >= kMaxTreeDepth) continue;
    // Opening relative to DirFd with O_NOFOLLOW keeps the search in the listed tree even if the
    // entry has been replaced by a link since the listing.
    TFd sub(::openat(DirFd, e.Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!sub.Valid()) continue;
    std::string found = FindBelow(sub.Get(), Dir + e.Name + "/", NameMask, Depth + 1);
    if (!found.empty()) return found;
  }
  return {};
}

}  // namespace

bool DirExists(const std::string& Directory) {
  struct stat st {};
  return !Directory.empty() && ::stat(Directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DirEmpty(const std::string& Directory) {
  DIR* d = ::opendir(Directory.c_str());
  // A directory that cannot be opened counts as empty, so true does not prove that it exists.
  if (d == nullptr) return true;
  bool empty = true;
  while (const struct dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") {
      empty = false;
      break;
    }
  }
  ::closedir(d);
  return empty;
}

TTextfileType CheckTextFileType(const std::string& Name) {
  TFd fd(OpenRegularFileToRead(Name));
  if (!fd.Valid()) RaiseInOutError(InOutCodeOfErrno(errno));
  uint8_t b[4] = {0, 0, 0, 0};
  size_t got = 0;
  // A read may deliver fewer bytes than asked for, so the loop goes on until four have arrived or
  // the file ends.
  while (got < 4) {
    const ssize_t n = ReadSome(fd.Get(), b + got, 4 - got);
    if (n < 0) RaiseInOutError(100);
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return tftUTF8;
  // Must come before the two-byte test: FF FE 00 00 also begins with FF FE and would otherwise be
  // reported as tftUnicode_le.
  if (b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) return tftUnicode4_le;
  if (b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) return tftUnicode4_be;
  if (b[0] == 0xFF && b[1] == 0xFE) return tftUnicode_le;
  if (b[0] == 0xFE && b[1] == 0xFF) return tftUnicode_be;
  if (b[0] == '{' && b[1] == '\\' && b[2] == 'r') return tftRTF;
  return tftUnknown;
}

std::string FileDetect(const std::string& Name) {
  std::string dir, nameMask;
  SplitMask(ExpandPath(Name), dir, nameMask);
  if (nameMask.empty()) return {};
  TFd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return d.Valid() ? FindBelow(d.Get(), dir, nameMask, 0) : std::string();
}

std::string ReadNextWordInTextFile(TextFile& F) {
  std::string word;
  char c = 0;
  while (!F.Eof()) {
    F.Read(c);
    if (static_cast<unsigned char>(c) > 32) {
      word += c;
      break;
    }
  }
  // An empty word here means that the first loop reached the end of the file, so nothing more is
  // read.
  while (!word.empty() && !F.Eof()) {
    F.Read(c);
    if (static_cast<unsigned char>(c) <= 32) break;
    word += c;
  }
  return word;
}

}  // namespace qel
