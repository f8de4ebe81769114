#include "qel/base/Qel_filesys/copying.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <vector>

#include "qel/base/Qel_filesys/internal/fsutil.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/fileopen.h"
#include "qel/platform/rtl/strutils.h"
#include "qel/platform/sys/fileops.h"

namespace qel {

using namespace filesys_internal;

namespace {

// Set from any thread; cleared only when a copy starts.
std::atomic<bool> gAbortCopy{false};

constexpr size_t kBlockSize = 8192;
// CopyOne's answer for a source whose size cannot be told (the public routine raises).
constexpr int kSourceMissing = -100;

using TBlockFeedBack = std::function<void(int64_t BytesCopied, int64_t Size)>;

// Copies SrcName (relative to SrcDirFd) to TgtName (relative to TgtDirFd), with the codes of
// FileCopyFeedBk; Err receives the system error behind kSourceMissing.
int CopyOne(int SrcDirFd, const std::string& SrcName, int TgtDirFd, const std::string& TgtName, bool CopyAttributes,
            const TBlockFeedBack& FeedBack, int& Err) {
  struct stat src {};
  if (::fstatat(SrcDirFd, SrcName.c_str(), &src, 0) != 0) {
    Err = errno;
    return kSourceMissing;
  }
  // The same file under another name or through a hard link: copying would first empty it.
  struct stat tgt {};
  if (::fstatat(TgtDirFd, TgtName.c_str(), &tgt, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(src, tgt)) return 0;

  const int64_t size = static_cast<int64_t>(src.st_size);
  if (FeedBack) FeedBack(0, size);

  // Non-blocking opens, so that a fifo can never hang the call; only regular files are copied.
  TFd in(::openat(SrcDirFd, SrcName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!in.Valid() || ::fstat(in.Get(), &src) != 0 || !S_ISREG(src.st_mode)) return -1;
  // Never through a symbolic link at the target; a new file is at most as open as the source
  // while it fills.
  TFd out(::openat(TgtDirFd, TgtName.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                   (src.st_mode & 0666) | S_IWUSR));
  if (!out.Valid() || ::fstat(out.Get(), &tgt) != 0 || !S_ISREG(tgt.st_mode)) return -2;
  if (SameFile(src, tgt)) return 0;
  if (::ftruncate(out.Get(), 0) != 0) return -2;
  // A set-user or set-group ID bit must not stay on content it was not given for.
  if ((tgt.st_mode & (S_ISUID | S_ISGID)) != 0 && ::fchmod(out.Get(), tgt.st_mode & 0777) != 0) return -2;

  std::vector<char> buf(kBlockSize);
  int64_t copied = 0;
  int code = 0;
  bool aborted = false;
  for (;;) {
    const ssize_t n = ReadSome(in.Get(), buf.data(), kBlockSize);
    if (n < 0) {
      code = -4;
      break;
    }
    if (FeedBack) FeedBack(copied, size);
    if (!WriteAllToFd(out.Get(), buf.data(), static_cast<size_t>(n))) {
      code = -3;
      break;
    }
    copied += n;
    if (static_cast<size_t>(n) < kBlockSize) break;
    if (gAbortCopy.load()) {
      aborted = true;
      break;
    }
  }
  if (code == 0 && !aborted) {
    // The partial target of an aborted copy keeps its own time, so it never passes for a copy.
    const struct timespec times[2] = {{0, UTIME_OMIT}, src.st_mtim};
    ::futimens(out.Get(), times);
    if (CopyAttributes) ::fchmod(out.Get(), (src.st_mode & 0777) | S_IWUSR);
  }
  if (FeedBack) FeedBack(copied, size);
  const int fd = out.Release();
  if (::close(fd) != 0 && code == 0 && !aborted) code = -3;
  return aborted ? kFileCopyAborted : code;
}

// Whether TargetDir is SourceDir or lies below it, compared by device and inode from the
// nearest existing directory of the target upwards, so neither links nor ".." can hide it.
bool TargetInsideSource(const struct stat& Source, std::string TargetDir) {
  while (TargetDir.size() > 1 && TargetDir.back() == '/') TargetDir.pop_back();
  TFd fd;
  for (;;) {
    fd.Reset(::open(TargetDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (fd.Valid()) break;
    if (errno != ENOENT) return false;  // the target cannot be made; that fails later
    const size_t slash = TargetDir.rfind('/');
    if (slash == std::string::npos) {
      if (TargetDir == ".") return false;
      TargetDir.assign(1, '.');
    } else {
      TargetDir.resize(slash == 0 ? 1 : slash);  // the parent; "/" keeps its slash
    }
  }
  for (;;) {
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) return false;
    if (SameFile(st, Source)) return true;
    TFd parent(::openat(fd.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat pst {};
    if (!parent.Valid() || ::fstat(parent.Get(), &pst) != 0 || SameFile(pst, st)) return false;  // the root
    fd = std::move(parent);
  }
}

struct TTreeCopy {
  TTreeCopyFeedBack FeedBack = nullptr;
  bool CopyAttributes = false;
  std::string CurrentName;
  int Files = 0;
  int64_t LastCopied = 0;
  int64_t LastSize = 0;
  bool Aborted = false;

  void Walk(int SrcFd, int TgtFd, const std::string& TgtPath, int Depth) {
    std::vector<TDirEntry> entries;
    if (!ListDirectory(SrcFd, entries)) return;
    for (const auto& e : entries) {
      if (gAbortCopy.load()) {
        Aborted = true;
        return;
      }
      if (e.Kind == TEntryKind::Directory) {
        if (Depth >= kMaxTreeDepth) continue;
        if (::mkdirat(TgtFd, e.Name.c_str(), 0777) != 0 && errno != EEXIST) continue;
        TFd src(::openat(SrcFd, e.Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        TFd tgt(::openat(TgtFd, e.Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (src.Valid() && tgt.Valid()) Walk(src.Get(), tgt.Get(), TgtPath + e.Name + "/", Depth + 1);
        if (Aborted) return;
      } else if (e.Kind == TEntryKind::File) {
        ++Files;
        CurrentName = TgtPath + e.Name;
        int err = 0;
        const int code = CopyOne(
            SrcFd, e.Name, TgtFd, e.Name, CopyAttributes,
            [this](int64_t Copied, int64_t Size) {
              LastCopied = Copied;
              LastSize = Size;
              if (FeedBack) FeedBack(Copied, Size, CurrentName, Files);
            },
            err);
        if (FeedBack) FeedBack(LastCopied, LastSize, CurrentName, Files);
        if (code == kFileCopyAborted) {
          Aborted = true;
          return;
        }
      }
    }
  }
};

}  // namespace

void AbortAnyFileCopying() { gAbortCopy.store(true); }

int FileCopyFeedBk(const std::string& Source, const std::string& Target, bool CopyAttributes,
                   TFileCopyFeedBack FeedBack) {
  gAbortCopy.store(false);
  std::string target = Target;
  struct stat st {};
  if (!target.empty() && ::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    target = WithSlash(target) + BaseName(Source);
  if (Source == target) return 0;
  TBlockFeedBack fb;
  if (FeedBack != nullptr) fb = [FeedBack](int64_t Copied, int64_t Size) { FeedBack(Copied, Size); };
  int err = 0;
  const int code = CopyOne(AT_FDCWD, Source, AT_FDCWD, target, CopyAttributes, fb, err);
  if (code == kSourceMissing) RaiseInOutError(InOutCodeOfErrno(err));
  return code;
}

int CopyFileTree(const std::string& SourceDir, const std::string& TargetDir, bool CopyAttributes,
                 TTreeCopyFeedBack FeedBack) {
  gAbortCopy.store(false);
  const std::string src = WithSlash(SourceDir), tgt = WithSlash(TargetDir);
  if (SameText(src, tgt)) return 0;
  TFd srcFd(::open(src.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat sst {};
  if (!srcFd.Valid() || ::fstat(srcFd.Get(), &sst) != 0) return -1;
  // Copying a tree into itself would never end.
  if (TargetInsideSource(sst, tgt) || !ForceDirectories(tgt, 0777)) return -1;
  TFd tgtFd(::open(tgt.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!tgtFd.Valid()) return -1;
  TTreeCopy copy;
  copy.FeedBack = FeedBack;
  copy.CopyAttributes = CopyAttributes;
  copy.Walk(srcFd.Get(), tgtFd.Get(), tgt, 0);
  return copy.Aborted ? kFileCopyAborted : 0;
}

void EnsureCRLFInFile(const std::string& Source, const std::string& Target) {
  TFd in(OpenRegularFileToRead(Source));
  if (!in.Valid()) RaiseInOutError(InOutCodeOfErrno(errno));
  struct stat ist {
  }, tst{};
  if (::fstat(in.Get(), &ist) != 0) RaiseInOutError(5);
  // Rewriting the source in place: read it whole before the target is emptied.
  const bool inPlace = ::stat(Target.c_str(), &tst) == 0 && SameFile(ist, tst);
  std::vector<char> whole;
  std::vector<char> buf(size_t{1} << 16);
  if (inPlace) {
    for (;;) {
      const ssize_t n = ReadSome(in.Get(), buf.data(), buf.size());
      if (n < 0) RaiseInOutError(100);
      if (n == 0) break;
      whole.insert(whole.end(), buf.data(), buf.data() + n);
    }
  }
  TFd out(::open(Target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666));
  if (!out.Valid()) RaiseInOutError(InOutCodeOfErrno(errno));
  std::vector<char> outBuf;
  outBuf.reserve(buf.size() * 2);
  bool pendingCR = false;
  auto convert = [&](const char* P, size_t N) {
    outBuf.clear();
    for (size_t i = 0; i < N; ++i) {
      if (pendingCR && P[i] != '\n') outBuf.push_back('\n');
      outBuf.push_back(P[i]);
      pendingCR = P[i] == '\r';
    }
    if (!WriteAllToFd(out.Get(), outBuf.data(), outBuf.size())) RaiseInOutError(101);
  };
  if (inPlace) {
    convert(whole.data(), whole.size());
  } else {
    for (;;) {
      const ssize_t n = ReadSome(in.Get(), buf.data(), buf.size());
      if (n < 0) RaiseInOutError(100);
      if (n == 0) break;
      convert(buf.data(), static_cast<size_t>(n));
    }
  }
  if (pendingCR && !WriteAllToFd(out.Get(), "\n", 1)) RaiseInOutError(101);
  const int fd = out.Release();
  if (::close(fd) != 0) RaiseInOutError(101);
}

}  // namespace qel
