/*
 * Shared groundwork for the file routines: an owning descriptor, path resolution, mask matching
 * and directory listing. Paths are resolved in two ways: ExpandPath edits the text only, while
 * CanonicalPathComponents asks the file system about each component and follows links. Callers
 * typically split a mask with SplitMask, open the directory part in a TFd, list it with
 * ListDirectory and filter the entries with MatchesMask. The listing records kind and mode without
 * following links, and the walks rely on this to stay inside their tree.
 */
#include "qel/base/Qel_filesys/internal/fsutil.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>

namespace qel::filesys_internal {

// Fd must not be the descriptor already held, as that one would be closed and then kept.
void TFd::Reset(int Fd) noexcept {
  if (FFd >= 0) ::close(FFd);
  FFd = Fd;
}

ssize_t ReadSome(int Fd, void* Buf, size_t Count) {
  for (;;) {
    const ssize_t n = ::read(Fd, Buf, Count);
    // errno has a meaning only after a negative result, so n is tested first. A short read is
    // returned as it is.
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool SameFile(const struct stat& A, const struct stat& B) { return A.st_dev == B.st_dev && A.st_ino == B.st_ino; }

namespace {

// The working directory; empty when it cannot be told.
std::string WorkingDirectory() {
  std::vector<char> buf(4096);
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    // ERANGE means only that the buffer is too small, so it is doubled and the call repeated;
    // other errors are final.
    if (errno != ERANGE) return {};
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

// Puts the components in front of those still waiting, in their own order: "a//b" before a waiting
// "c" gives a, b, c. Empty components are dropped.
void PushComponents(std::string_view Text, bool BackslashSeparates, std::deque<std::string>& Todo) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= Text.size(); ++i) {
    if (i == Text.size() || Text[i] == '/' || (BackslashSeparates && Text[i] == '\\')) {
      if (i > start) parts.emplace_back(Text.substr(start, i - start));
      start = i + 1;
    }
  }
  Todo.insert(Todo.begin(), parts.begin(), parts.end());
}

std::string JoinComponents(const std::vector<std::string>& Parts) {
  std::string r;
  for (const auto& p : Parts) r += "/" + p;
  return r.empty() ? std::string("/") : r;
}

}  // namespace

std::string ExpandPath(const std::string& Path) {
  if (Path.empty()) return {};
  std::string full = Path;
  if (Path[0] != '/') {
    const std::string cwd = WorkingDirectory();
    // Without a working directory the path comes back unchanged and still relative.
    if (cwd.empty()) return Path;
    full = cwd + "/" + Path;
  }
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < full.size()) {
    while (i < full.size() && full[i] == '/') ++i;
    const size_t start = i;
    while (i < full.size() && full[i] != '/') ++i;
    const std::string part = full.substr(start, i - start);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // At the root ".." has nothing to remove and is ignored: "/../a" gives "/a".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string r = JoinComponents(parts);
  // A trailing separator names a directory; keep it.
  if (full.back() == '/' && r != "/") r += '/';
  return r;
}

bool CanonicalPathComponents(const std::string& Path, bool BackslashSeparates, std::vector<std::string>& Components) {
  constexpr int kMaxLinks = 40;  // what the kernel follows before ELOOP
  Components.clear();
  std::deque<std::string> todo;
  PushComponents(Path, BackslashSeparates, todo);
  const bool absolute = !Path.empty() && (Path[0] == '/' || (BackslashSeparates && Path[0] == '\\'));
  if (!absolute) {
    const std::string cwd = WorkingDirectory();
    // On Linux getcwd can give a text without a leading "/" when the directory lies outside the
    // current root; no absolute form can be built from it.
    if (cwd.empty() || cwd[0] != '/') return false;
    PushComponents(cwd, false, todo);
  }
  int links = 0;
  while (!todo.empty()) {
    std::string part = std::move(todo.front());
    todo.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      if (!Components.empty()) Components.pop_back();
      continue;
    }
    // Added before the lstat, which needs the full path; a link is taken off again once its target
    // has been read.
    Components.push_back(std::move(part));
    struct stat st {};
    if (::lstat(JoinComponents(Components).c_str(), &st) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) continue;  // not there: taken as written
      return false;
    }
    if (!S_ISLNK(st.st_mode)) continue;
    // Counted over the whole path, so a link to itself ends at the 41st step instead of looping
    // forever.
    if (++links > kMaxLinks) return false;
    std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    for (;;) {
      const ssize_t n = ::readlink(JoinComponents(Components).c_str(), target.data(), target.size());
      if (n < 0) return false;
      // readlink cuts a long target without an error, so a completely filled buffer may hold only
      // a part and is enlarged. The extra byte above lets a target of the expected length pass at
      // once.
      if (static_cast<size_t>(n) < target.size()) {
        target.resize(static_cast<size_t>(n));
        break;
      }
      target.resize(target.size() * 2);
    }
    Components.pop_back();
    // An absolute target starts again from the root; a relative one goes on from the directory
    // that holds the link.
    if (!target.empty() && target[0] == '/') Components.clear();
    // The kernel reads a link's text with "/" as its only separator.
    PushComponents(std::string_view(target.data(), target.size()), false, todo);
  }
  return true;
}

std::string WithSlash(const std::string& Path) {
  if (!Path.empty() && Path.back() == '/') return Path;
  return Path + "/";
}

std::string BaseName(const std::string& Path) {
  const size_t slash = Path.rfind('/');
  return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

// Scans from the end for the last separator or colon: "C:a.txt" gives 2, "C:\a.txt" gives 3, and a
// bare name gives 0.
size_t NamePartStart(std::string_view Name) {
  for (size_t i = Name.size(); i > 0; --i)
    if (Name[i - 1] == '\\' || Name[i - 1] == '/' || Name[i - 1] == ':') return i;
  return 0;
}

void SplitMask(const std::string& Mask, std::string& Dir, std::string& NameMask) {
  const size_t slash = Mask.rfind('/');
  if (slash == std::string::npos) {
    Dir.clear();
    NameMask = Mask;
  } else {
    // Keeping the "/" tells the root ("/x" gives "/" and "x") from no directory at all.
    Dir = Mask.substr(0, slash + 1);
    NameMask = Mask.substr(slash + 1);
  }
}

bool MatchesMask(std::string_view Name, std::string_view Mask) {
  if (Mask == "*" || Mask == "*.*") return true;
  // Greedy match that remembers the last star: linear in practice, never exponential.
  size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  // On a mismatch the last star takes one more character and matching resumes behind it. With
  // "*bd" and "abcbd", the first b fits but c is not d, so the star grows until the final "bd"
  // fits.
  while (n < Name.size()) {
    if (m < Mask.size() && (Mask[m] == '?' || Mask[m] == Name[n])) {
      ++n;
      ++m;
    } else if (m < Mask.size() && Mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < Mask.size() && Mask[m] == '*') ++m;
  return m == Mask.size();
}

bool ListDirectory(int DirFd, std::vector<TDirEntry>& Entries) {
  Entries.clear();
  // fdopendir takes over its descriptor and closedir closes it, so a second one is opened; DirFd
  // stays open and its read position is untouched.
  const int fd = ::openat(DirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) {
    ::close(fd);
    return false;
  }
  errno = 0;
  while (const struct dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(DirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    TDirEntry entry;
    entry.Name = name;
    entry.Mode = st.st_mode;
    if (S_ISDIR(st.st_mode)) {
      entry.Kind = TEntryKind::Directory;
    } else if (S_ISLNK(st.st_mode)) {
      entry.Link = true;
      struct stat target {};
      // This second call follows the link. When it fails, as for a dangling link, the entry counts
      // as a File.
      const bool toDir = ::fstatat(DirFd, name.c_str(), &target, 0) == 0 && S_ISDIR(target.st_mode);
      entry.Kind = toDir ? TEntryKind::DirLink : TEntryKind::File;
    } else if (S_ISREG(st.st_mode)) {
      entry.Kind = TEntryKind::File;
    } else {
      entry.Kind = TEntryKind::Special;
    }
    Entries.push_back(std::move(entry));
  }
  ::closedir(d);
  std::sort(Entries.begin(), Entries.end(), [](const TDirEntry& A, const TDirEntry& B) { return A.Name < B.Name; });
  return true;
}

bool IsPlainDirectory(const TDirEntry& E) { return E.Kind == TEntryKind::Directory && E.Name[0] != '.'; }

// Only regular files qualify, so a link or directory is never read-only here: mode 0444 gives
// true, 0644 false.
bool IsReadOnlyMode(mode_t Mode) { return S_ISREG(Mode) && (Mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

}  // namespace qel::filesys_internal
