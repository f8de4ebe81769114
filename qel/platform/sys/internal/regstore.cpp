#include "qel/platform/sys/internal/regstore.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <mutex>

#include "qel/platform/rtl/chars.h"
#include "qel/platform/rtl/fileopen.h"
#include "qel/platform/sys/fileops.h"

namespace qel::sys_internal {

namespace {

constexpr std::string_view kHeader = "QELREG 1";
constexpr std::string_view kTypeNames[] = {"unknown", "sz", "expand", "dword", "binary"};
// A registry file larger than this is taken as damaged rather than read into memory.
constexpr off_t kMaxFileSize = off_t{64} << 20;

// Fields of a line never hold blanks: bytes up to 32, 127 and '%' are written as %HH, and every
// field begins with '=' so that an empty one is still a token.
std::string Encode(std::string_view S) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string r = "=";
  for (unsigned char c : S) {
    if (c <= 32 || c == 127 || c == '%') {
      r += '%';
      r += kHex[c >> 4];
      r += kHex[c & 15];
    } else {
      r += static_cast<char>(c);
    }
  }
  return r;
}

bool Decode(std::string_view Field, std::string& Out) {
  if (Field.empty() || Field[0] != '=') return false;
  Out.clear();
  for (size_t i = 1; i < Field.size(); ++i) {
    if (Field[i] != '%') {
      Out += Field[i];
      continue;
    }
    if (i + 2 >= Field.size()) return false;
    const int hi = ascii::HexDigitValue(Field[i + 1]), lo = ascii::HexDigitValue(Field[i + 2]);
    if (hi < 0 || lo < 0) return false;
    Out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

std::vector<std::string_view> Tokens(std::string_view Line) {
  std::vector<std::string_view> t;
  size_t i = 0;
  while (i < Line.size()) {
    while (i < Line.size() && Line[i] == ' ') ++i;
    const size_t start = i;
    while (i < Line.size() && Line[i] != ' ') ++i;
    if (i > start) t.push_back(Line.substr(start, i - start));
  }
  return t;
}

void SerializeKey(const TRegKey& Key, const std::string& Path, std::string& Out) {
  Out += "K ";
  Out += Encode(Path);
  Out += '\n';
  for (const auto& [name, value] : Key.Values) {
    Out += "V ";
    Out += Encode(name);
    Out += ' ';
    Out += kTypeNames[value.Type < std::size(kTypeNames) ? value.Type : 0];
    Out += ' ';
    Out += Encode(value.Data);
    Out += '\n';
  }
  for (const auto& [name, sub] : Key.SubKeys) SerializeKey(*sub, Path.empty() ? name : Path + "\\" + name, Out);
}

// The parsed file store. Every call compares the file's identity with the one parsed last and
// re-reads it only when it changed: writers replace the file as a whole, so another inode (or
// another size or time, for an edit in place) means other content. The parsed file stays open,
// so its inode cannot be reused by a later file while it is cached.
struct TFileCache {
  std::mutex Lock;
  std::string FileName;
  int Fd = -1;
  struct stat Stat {};
  TRegKey Root;

  void Drop() {
    if (Fd >= 0) ::close(Fd);
    Fd = -1;
    FileName.clear();
    Root = TRegKey();
  }
  bool Holds(const std::string& Name, const struct stat& St) const {
    return Fd >= 0 && Name == FileName && St.st_dev == Stat.st_dev && St.st_ino == Stat.st_ino &&
           St.st_size == Stat.st_size && St.st_mtim.tv_sec == Stat.st_mtim.tv_sec &&
           St.st_mtim.tv_nsec == Stat.st_mtim.tv_nsec && St.st_ctim.tv_sec == Stat.st_ctim.tv_sec &&
           St.st_ctim.tv_nsec == Stat.st_ctim.tv_nsec;
  }
  // Keeps Fd, open on the file just parsed or written, as the cached file.
  void Keep(const std::string& Name, int NewFd, const struct stat& St) {
    if (Fd >= 0 && Fd != NewFd) ::close(Fd);
    FileName = Name;
    Fd = NewFd;
    Stat = St;
  }
};

TFileCache& FileCache() {
  static TFileCache cache;
  return cache;
}

// Brings the cache up to the file; a missing file is an empty store. False when the file
// exists but cannot be read (a FIFO or device as well: refused without waiting).
bool Refresh(TFileCache& C, const std::string& FileName) {
  struct stat st {};
  if (::stat(FileName.c_str(), &st) != 0) {
    const bool missing = errno == ENOENT;
    C.Drop();
    return missing;
  }
  if (C.Holds(FileName, st)) return true;
  C.Drop();
  const int fd = OpenRegularFileToRead(FileName);
  if (fd < 0) return errno == ENOENT;
  if (::fstat(fd, &st) != 0 || st.st_size > kMaxFileSize) {
    ::close(fd);
    return false;
  }
  std::string text(static_cast<size_t>(st.st_size), '\0');
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;  // shorter now: its new size makes the next call read it again
    done += static_cast<size_t>(n);
  }
  text.resize(done);
  ParseRegistry(text, C.Root);
  C.Keep(FileName, fd, st);
  return true;
}

// Replaces the file as a whole, so that readers never see half of it; the cache then holds the
// new file.
bool SaveFile(TFileCache& C, const std::string& FileName) {
  std::string tmp = FileName + ".XXXXXX";
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  const std::string text = SerializeRegistry(C.Root);
  struct stat st {};
  if (!WriteAllToFd(fd, text.data(), text.size()) || ::fsync(fd) != 0 || ::rename(tmp.c_str(), FileName.c_str()) != 0) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  }
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    C.Drop();
    return true;
  }
  C.Keep(FileName, fd, st);
  return true;
}

bool AccessFile(const std::string& FileName, bool Write, const std::function<bool(TRegKey&)>& Fn) {
  TFileCache& cache = FileCache();
  std::lock_guard<std::mutex> guard(cache.Lock);
  if (!Write) {
    // Writers replace the file whole, so a reader needs no file lock.
    if (!Refresh(cache, FileName)) return false;
    if (cache.Fd >= 0) return Fn(cache.Root);
    TRegKey empty;
    return Fn(empty);
  }
  const std::string dir = FileName.substr(0, FileName.rfind('/'));
  if (!ForceDirectories(dir, 0700)) return false;
  const int lock = ::open((dir + "/registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) return false;
  int r = 0;
  do {
    r = ::flock(lock, LOCK_EX);
  } while (r != 0 && errno == EINTR);
  bool result = false;
  if (r == 0 && Refresh(cache, FileName)) {
    result = Fn(cache.Root);
    // A refused or unsaved change must not stay in the cache.
    if (!result || !SaveFile(cache, FileName)) {
      cache.Drop();
      result = false;
    }
  }
  ::close(lock);
  return result;
}

struct TMemoryRoots {
  std::mutex Lock;
  std::array<TRegKey, 6> Roots;
};

TMemoryRoots& MemoryRoots() {
  static TMemoryRoots roots;
  return roots;
}

}  // namespace

bool TRegNameLess::operator()(const std::string& A, const std::string& B) const {
  const size_t n = A.size() < B.size() ? A.size() : B.size();
  for (size_t i = 0; i < n; ++i) {
    const auto a = static_cast<unsigned char>(ascii::ToUpper(A[i])),
               b = static_cast<unsigned char>(ascii::ToUpper(B[i]));
    if (a != b) return a < b;
  }
  return A.size() < B.size();
}

bool SplitKeyPath(std::string_view Path, std::vector<std::string>& Parts) {
  Parts.clear();
  if (!Path.empty() && Path.front() == '\\') Path.remove_prefix(1);
  if (!Path.empty() && Path.back() == '\\') Path.remove_suffix(1);
  if (Path.empty()) return true;
  size_t start = 0;
  for (;;) {
    const size_t end = Path.find('\\', start);
    const std::string_view part =
        Path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part.empty() || part == "." || part == ".." || part.size() > kMaxKeyPartLength) return false;
    for (char c : part)
      if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
    if (Parts.size() == kMaxKeyDepth) return false;
    Parts.emplace_back(part);
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

TRegKey* FindKey(TRegKey& Root, const std::vector<std::string>& Parts, bool Create) {
  TRegKey* k = &Root;
  for (const auto& p : Parts) {
    auto it = k->SubKeys.find(p);
    if (it == k->SubKeys.end()) {
      if (!Create) return nullptr;
      it = k->SubKeys.emplace(p, std::make_unique<TRegKey>()).first;
    }
    k = it->second.get();
  }
  return k;
}

std::string SerializeRegistry(const TRegKey& Root) {
  std::string out(kHeader);
  out += '\n';
  SerializeKey(Root, std::string(), out);
  return out;
}

void ParseRegistry(std::string_view Text, TRegKey& Root) {
  TRegKey* current = nullptr;
  std::vector<std::string> parts;
  std::string a, b;
  size_t pos = 0;
  while (pos < Text.size()) {
    size_t end = Text.find('\n', pos);
    if (end == std::string_view::npos) end = Text.size();
    const auto t = Tokens(Text.substr(pos, end - pos));
    pos = end + 1;
    if (t.size() == 2 && t[0] == "K") {
      current = (Decode(t[1], a) && SplitKeyPath(a, parts)) ? FindKey(Root, parts, true) : nullptr;
    } else if (t.size() == 4 && t[0] == "V" && current != nullptr && Decode(t[1], a) && Decode(t[3], b) &&
               a.size() <= kMaxValueNameLength) {
      for (uint8_t type = rdString; type <= rdBinary; ++type) {
        if (t[2] != kTypeNames[type] || (type == rdInteger && b.size() != 4)) continue;
        current->Values[a] = TRegValue{static_cast<TRegDataType>(type), b};
      }
    }
  }
}

bool AccessRegistry(HKEY Root, bool Write, const std::function<bool(TRegKey&)>& Fn) {
  if (Root < HKEY_CLASSES_ROOT || Root > HKEY_CURRENT_CONFIG) return false;
  if (Root == HKEY_CURRENT_USER) {
    const std::string file = RegistryFileName();
    if (!file.empty()) return AccessFile(file, Write, Fn);
  }
  auto& m = MemoryRoots();
  std::lock_guard<std::mutex> g(m.Lock);
  return Fn(m.Roots[Root - HKEY_CLASSES_ROOT]);
}

}  // namespace qel::sys_internal
