/*
 * Takes file names apart, shortens and checks them, mostly as plain text without touching the
 * disk. Splitting accepts both "\" and "/" and, through NamePartStart, a drive colon, so Windows
 * and Linux names both work. DOSToWinPath is the exception: it makes the path absolute and walks
 * it from the root through directory handles to find the names as they are listed.
 */
#include "qel/base/Qel_filesys/names.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string_view>
#include <vector>

#include "qel/base/Qel_filesys/internal/fsutil.h"
#include "qel/platform/rtl/chars.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

using namespace filesys_internal;

namespace {

bool IsSep(char C) { return C == '\\' || C == '/'; }

size_t NextSep(const std::string& S, size_t From) {
  for (size_t i = From; i < S.size(); ++i)
    if (IsSep(S[i])) return i;
  return std::string::npos;
}

}  // namespace

std::string StripExtension(const std::string& Name) {
  const size_t start = NamePartStart(Name);
  const size_t dot = Name.rfind('.');
  // A dot before the name part belongs to a directory: "dir.d/file" stays whole. Only the last
  // extension goes, so "a.tar.gz" gives "a.tar", and ".profile" gives an empty string.
  if (dot == std::string::npos || dot < start) return Name;
  return Name.substr(0, dot);
}

std::string StripPath(const std::string& Name) { return Name.substr(NamePartStart(Name)); }

std::string ParentDir(const std::string& Path) {
  std::string p = Path;
  // One trailing separator is ignored, so "/a/b/" and "/a/b" both give "/a/". For "/" nothing is
  // left and the result is empty.
  if (!p.empty() && IsSep(p.back())) p.pop_back();
  for (size_t i = p.size(); i > 0; --i)
    if (IsSep(p[i - 1])) return p.substr(0, i);
  return {};
}

bool IsRootDir(const std::string& Path) {
  size_t b = 0, e = Path.size();
  while (b < e && Path[b] == ' ') ++b;
  while (e > b && Path[e - 1] == ' ') --e;
  const std::string_view t(Path.data() + b, e - b);
  if (t == "/") return true;
  // The separator is required: "C:\" is a root, "C:" is not.
  return t.size() == 3 && t[1] == ':' && IsSep(t[2]);
}

std::string PathDiff(const std::string& Path1, const std::string& Path2) {
  if (Path1.size() == Path2.size()) return {};
  const std::string& shorter = Path1.size() < Path2.size() ? Path1 : Path2;
  const std::string& longer = Path1.size() < Path2.size() ? Path2 : Path1;
  // The shorter path must begin the longer one, ignoring case: "/a" and "/A/b" give "/b", in the
  // longer path's own spelling.
  if (!SameText(std::string_view(longer).substr(0, shorter.size()), shorter)) return {};
  return longer.substr(shorter.size());
}

// Replaces directories with ".." from the left until the text is shorter than MaxLen.
// "/usr/local/lib/x.so" (19 characters) with 16 becomes "/../local/lib/x.so" (18), then
// "/../../lib/x.so" (15). What stands before the first separator and after the last one is kept,
// so the result can still be too long.
std::string AbridgeFilePath(const std::string& Path, int MaxLen) {
  std::string p = Path;
  size_t cur = p.find('\\');
  if (cur == std::string::npos) cur = p.find('/');
  if (cur == std::string::npos) return p;
  // The signed comparison makes a negative MaxLen shorten as far as possible; as an unsigned
  // number it would be huge.
  while (static_cast<int64_t>(p.size()) >= MaxLen) {
    const size_t next = NextSep(p, cur + 1);
    if (next == std::string::npos) break;
    p.replace(cur + 1, next - cur - 1, "..");
    cur += 3;  // the separator after the inserted ".."
  }
  return p;
}

int ExtractDrive(const std::string& Path) {
  if (Path.size() < 2 || Path[1] != ':') return -1;
  const char c = Path[0];
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a';
  return 0;
}

bool IsFN83CompliantPath(const std::string& Path) {
  // "/" and the space are not in the set, so a path with either one fails.
  static constexpr std::string_view kOthers = "!#$%&'()-.:\\^_`{}~@";
  for (char c : Path)
    if (!ascii::IsLetterOrDigit(c) && kOthers.find(c) == std::string_view::npos) return false;
  return true;
}

bool IsDOS83Path(const std::string& Path) {
  if (!IsFN83CompliantPath(Path)) return false;
  std::string_view rest(Path);
  while (!rest.empty()) {
    size_t cut = rest.find('\\');
    if (cut == std::string_view::npos) cut = rest.find('.');
    // The separator is counted too, so "PROGRA~1\" has 9 and just fits; "README.TXT" is measured
    // as 7 and 3. At least one character is removed each time, so the loop ends.
    const size_t len = cut == std::string_view::npos ? rest.size() : cut + 1;
    if (len > 9) return false;
    rest.remove_prefix(len);
  }
  return true;
}

bool IsValidFileName(const std::string& Name) {
  if (Name == "." || Name == "..") return false;
  // An empty name passes.
  return Name.find_first_of("/<>?\\|*:") == std::string::npos;
}

std::string ReplaceInvalidFileNameChars(const std::string& Name, char C) {
  std::string r = Name;
  for (char& ch : r)
    if (std::string_view("*/:<>?\\|").find(ch) != std::string_view::npos) ch = C;
  // "." and ".." hold no forbidden character but are not usable names, so their dots are replaced
  // as well: with "_" they give "_" and "__".
  if (r == ".") return std::string(1, C);
  if (r == "..") return std::string(2, C);
  return r;
}

std::string DOSToWinPath(const std::string& Path) {
  const std::string full = ExpandPath(Path);
  if (full.empty()) return full;
  std::vector<std::string> parts;
  for (size_t i = 1; i < full.size();) {
    const size_t end = full.find('/', i);
    parts.push_back(full.substr(i, end == std::string::npos ? std::string::npos : end - i));
    if (end == std::string::npos) break;
    i = end + 1;
  }
  std::string result;
  TFd dir(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  size_t k = 0;
  // Stops at the first component that does not exist or whose directory cannot be opened. k keeps
  // its place, and the loop further down appends the rest as written.
  for (; k < parts.size() && dir.Valid(); ++k) {
    if (parts[k].empty()) break;
    struct stat st {};
    if (::fstatat(dir.Get(), parts[k].c_str(), &st, 0) != 0) break;
    // The name as the directory lists it: the same bytes, or on a file system that ignores
    // case, the entry that differs from it only in case.
    std::string listed = parts[k];
    std::vector<TDirEntry> entries;
    if (ListDirectory(dir.Get(), entries)) {
      bool exact = false;
      const TDirEntry* folded = nullptr;
      for (const auto& e : entries) {
        if (e.Name == parts[k]) exact = true;
        if (folded == nullptr && SameText(e.Name, parts[k])) folded = &e;
      }
      // An exact match has priority, so where "Data" and "data" both exist the given spelling
      // stays. The folded entry is used only when the name was found but is not listed in that
      // form.
      if (!exact && folded != nullptr) listed = folded->Name;
    }
    result += "/" + listed;
    // The last component is not opened, as it may be a file.
    if (k + 1 < parts.size()) dir.Reset(::openat(dir.Get(), listed.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  for (; k < parts.size(); ++k) result += "/" + parts[k];
  if (result.empty()) result = "/";
  if (full.back() == '/' && result.back() != '/') result += '/';
  return result;
}

}  // namespace qel
