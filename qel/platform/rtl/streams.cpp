/*
 * Moves bytes between callers and memory or POSIX descriptors behind one interface of Read, Write
 * and Seek. The base class builds its helpers on those three: Size probes with seeks, ReadBuffer
 * and WriteBuffer turn a short transfer into an exception, and CopyFrom loops over both. Memory
 * streams keep a vector and a position. Handle streams keep a read-ahead buffer whose file offset
 * is tracked, so Write and SetSize must first bring the descriptor back to the logical position.
 * File streams add opening and closing.
 */
#include "qel/platform/rtl/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/fileopen.h"

namespace qel {

namespace {

// Upper limit of the scratch buffer in CopyFrom: 1 MiB, however much is copied.
constexpr int64_t kCopyChunk = int64_t{1} << 20;
// Size of the read-ahead buffer (64 KiB), and also the request size from which THandleStream::Read
// bypasses that buffer.
constexpr size_t kReadAhead = size_t{1} << 16;
// Largest single read()/write() request; Linux moves at most about 2 GiB per call anyway.
constexpr int64_t kIoChunk = int64_t{1} << 30;

// strerror_r comes in a GNU and an XSI flavour; accept either.
[[maybe_unused]] const char* PickErrorText(int Result, const char* Buf) { return Result == 0 ? Buf : "Unknown error"; }
// The GNU flavour may return a static text and leave Buf untouched, so its result has to be used
// rather than the buffer.
[[maybe_unused]] const char* PickErrorText(const char* Result, const char*) { return Result; }

std::string ErrnoText(int Code) {
  char buf[256] = {};
  return PickErrorText(strerror_r(Code, buf, sizeof buf), buf);
}

// Base + Offset, or -1 when the sum is negative or overflows.
int64_t SeekTarget(int64_t Base, int64_t Offset) {
  int64_t t = 0;
  if (__builtin_add_overflow(Base, Offset, &t) || t < 0) return -1;
  return t;
}

// Gives one message to each way a memory stream can fail to grow: an overflowing end position, a
// size above the vector's limit, or a failed allocation.
[[noreturn]] void RaiseOutOfMemory() { throw EStreamError("Out of memory while expanding memory stream"); }

}  // namespace

// ---------------------------------------------------------------- TStream

int64_t TStream::Size() {
  // Finds the size by seeking to the end, then puts the position back. A stream that can't seek
  // cheaply should override this.
  const int64_t pos = Seek(0, soCurrent);
  const int64_t end = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return end;
}

void TStream::SetSize(int64_t) {}

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  if (Count == 0) return;
  // A negative count is tested before Read is called, because Read would just return 0 for it.
  // Bytes already moved by a short read stay consumed.
  if (Count < 0 || Read(Buffer, Count) != Count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  if (Count == 0) return;
  if (Count < 0 || Write(Buffer, Count) != Count) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream* Source, int64_t Count) {
  // With Count <= 0 the source is rewound and its full size becomes the count, so an empty source
  // allocates nothing, skips the loop and returns 0.
  if (Count <= 0) {
    Source->SetPosition(0);
    Count = Source->Size();
  }
  // The buffer never exceeds the bytes to copy. For 2.5 MiB it holds 1 MiB and the loop moves 1, 1
  // and 0.5 MiB.
  std::vector<uint8_t> buf(static_cast<size_t>(std::min(Count, kCopyChunk)));
  for (int64_t left = Count; left > 0;) {
    const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(buf.size()));
    Source->ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    left -= n;
  }
  return Count;
}

// ---------------------------------------------------------------- TMemoryStream

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
  const auto size = static_cast<int64_t>(FData.size());
  // The position may lie past the end, so this test must come before size - FPosition, which would
  // otherwise be negative.
  if (Count <= 0 || FPosition >= size) return 0;
  const int64_t n = std::min(Count, size - FPosition);
  std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  int64_t end = 0;
  if (__builtin_add_overflow(FPosition, Count, &end)) RaiseOutOfMemory();
  // Growing goes through SetSize, which zero-fills from the old end. With 4 bytes held, position
  // 10 and Count 2, the size becomes 12 and bytes 4 to 9 stay zero.
  if (end > static_cast<int64_t>(FData.size())) SetSize(end);
  std::memcpy(FData.data() + FPosition, Buffer, static_cast<size_t>(Count));
  FPosition = end;
  return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  const int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : static_cast<int64_t>(FData.size());
  const int64_t t = SeekTarget(base, Offset);
  if (t >= 0) FPosition = t;
  return t;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  if (NewSize < 0) throw EStreamError("Invalid stream size (" + std::to_string(NewSize) + ")");
  // Checked before the cast to size_t, so that a size too large for the vector is reported as lack
  // of memory.
  if (static_cast<uint64_t>(NewSize) > FData.max_size()) RaiseOutOfMemory();
  try {
    FData.resize(static_cast<size_t>(NewSize));
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  } catch (const std::length_error&) {
    RaiseOutOfMemory();
  }
  // Only shrinking can move the position: at 10 with a new size of 6 it becomes 6. Growing leaves
  // it alone, which Write relies on.
  FPosition = std::min(FPosition, NewSize);
}

void TMemoryStream::Clear() {
  // Swapping with an empty vector frees the block; FData.clear() would keep the capacity.
  std::vector<uint8_t>().swap(FData);
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
  // Loading a stream from itself keeps the content and only rewinds.
  if (Stream != this) {
    Stream->SetPosition(0);
    const int64_t n = Stream->Size();
    // Read into a fresh block first, so a failing source leaves this stream as it was.
    TMemoryStream tmp;
    // A negative size reported by the source raises EStreamError here, before FData is touched.
    tmp.SetSize(n);
    Stream->ReadBuffer(tmp.FData.data(), n);
    FData.swap(tmp.FData);
  }
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
  TFileStream fs(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&fs);
}

void TMemoryStream::SaveToStream(TStream* Stream) const {
  Stream->WriteBuffer(FData.data(), static_cast<int64_t>(FData.size()));
}

void TMemoryStream::SaveToFile(const std::string& FileName) const {
  TFileStream fs(FileName, fmCreate);
  SaveToStream(&fs);
}

// ---------------------------------------------------------------- TStringStream

TStringStream::TStringStream(const std::string& AString) {
  // Writing leaves the position at the end, so it is set back to 0 for the first read to start at
  // the first byte.
  WriteString(AString);
  SetPosition(0);
}

std::string TStringStream::DataString() const {
  const auto& b = Bytes();
  return std::string(b.begin(), b.end());
}

std::string TStringStream::ReadString(int64_t Count) {
  const int64_t avail = std::max<int64_t>(0, Size() - Position());
  // Clamping to the bytes left keeps a huge Count from allocating a huge string. With 10 bytes,
  // position 7 and Count 100, the result has 3 bytes; past the end it is empty.
  std::string s(static_cast<size_t>(std::clamp<int64_t>(Count, 0, avail)), '\0');
  s.resize(static_cast<size_t>(Read(s.data(), static_cast<int64_t>(s.size()))));
  return s;
}

void TStringStream::WriteString(const std::string& S) { WriteBuffer(S.data(), static_cast<int64_t>(S.size())); }

// ---------------------------------------------------------------- THandleStream

void THandleStream::DropReadAhead() {
  // Bytes read ahead from a pipe cannot be given back: keep them for the next Read.
  if (FBufEnd == 0 || FBufStart < 0) return;
  // The descriptor stands at the end of the buffered block, so unread bytes mean it is too far
  // ahead. With a block from offset 1000, 100 bytes consumed, it goes back to 1100.
  if (FBufPos < FBufEnd) ::lseek(FHandle, FBufStart + static_cast<int64_t>(FBufPos), SEEK_SET);
  FBufPos = FBufEnd = 0;
}

// Serves buffered bytes first, then loops until Count is met or the descriptor yields nothing
// more. An error ends the loop just like end of data, so the caller sees only a smaller count.
int64_t THandleStream::Read(void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  auto* dst = static_cast<uint8_t*>(Buffer);
  int64_t done = 0;
  if (FBufPos < FBufEnd) {
    const auto n = static_cast<size_t>(std::min<int64_t>(Count, static_cast<int64_t>(FBufEnd - FBufPos)));
    std::memcpy(dst, FBuf.data() + FBufPos, n);
    FBufPos += n;
    done += static_cast<int64_t>(n);
  }
  while (done < Count) {
    // The buffer is used up here, so the descriptor sits at the logical position.
    const int64_t left = Count - done;
    // Large remainders go straight into the caller's memory, saving a copy. The old block is
    // forgotten first, since the descriptor is about to move away from it.
    if (left >= static_cast<int64_t>(kReadAhead)) {
      FBufPos = FBufEnd = 0;
      const ssize_t r = ::read(FHandle, dst + done, static_cast<size_t>(std::min(left, kIoChunk)));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      done += r;
    } else {
      if (FBuf.empty()) FBuf.resize(kReadAhead);
      // File offset of the bytes about to be read; -1 on a descriptor that cannot seek.
      int64_t here = -1;
      // Only an empty buffer costs an lseek; otherwise the offset follows from the block just used
      // up. A block of 65536 bytes from offset 0 puts the next one at 65536.
      if (FBufEnd == 0) {
        here = ::lseek(FHandle, 0, SEEK_CUR);
      } else if (FBufStart >= 0) {
        here = FBufStart + static_cast<int64_t>(FBufEnd);
      }
      const ssize_t r = ::read(FHandle, FBuf.data(), FBuf.size());
      if (r < 0 && errno == EINTR) continue;
      // Reset only after the EINTR retry, because the retry computes the offset again from the old
      // block's end.
      FBufPos = FBufEnd = 0;
      if (r <= 0) break;
      FBufStart = here;
      FBufEnd = static_cast<size_t>(r);
      const auto n = static_cast<size_t>(std::min<int64_t>(left, r));
      std::memcpy(dst + done, FBuf.data(), n);
      FBufPos = n;
      done += static_cast<int64_t>(n);
    }
  }
  return done;
}

int64_t THandleStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  // Without this, the bytes would land after the read-ahead block instead of at the position the
  // caller sees.
  DropReadAhead();
  const auto* src = static_cast<const uint8_t*>(Buffer);
  int64_t done = 0;
  while (done < Count) {
    const ssize_t r = ::write(FHandle, src + done, static_cast<size_t>(std::min(Count - done, kIoChunk)));
    // A signal that interrupts the call before any byte is written is no failure, so the same
    // request is repeated. Partial writes continue from src + done.
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += r;
  }
  return done;
}

int64_t THandleStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t target = -1;
  if (Origin == soEnd) {
    target = SeekTarget(Size(), Offset);
  } else if (Origin == soCurrent && FBufEnd > 0) {
    // Buffered bytes from a descriptor that can't seek have no file offset, so there is no
    // position to report.
    if (FBufStart < 0) return -1;
    target = SeekTarget(FBufStart + static_cast<int64_t>(FBufPos), Offset);
  } else if (Origin == soCurrent) {
    const off_t cur = ::lseek(FHandle, 0, SEEK_CUR);
    if (cur < 0) return -1;
    target = SeekTarget(cur, Offset);
  } else {
    target = Offset;
  }
  if (target < 0) return -1;
  // A target inside the block only moves FBufPos, with no system call. The block's end counts as
  // inside, because the descriptor already stands there.
  if (FBufEnd > 0 && FBufStart >= 0 && target >= FBufStart && target - FBufStart <= static_cast<int64_t>(FBufEnd)) {
    FBufPos = static_cast<size_t>(target - FBufStart);
    return target;
  }
  const off_t r = ::lseek(FHandle, target, SEEK_SET);
  if (r < 0) return -1;
  // The buffer is dropped only after lseek succeeds, so a failed seek keeps both the position and
  // the unread bytes.
  FBufPos = FBufEnd = 0;
  return r;
}

int64_t THandleStream::Size() {
  struct stat st {};
  if (::fstat(FHandle, &st) != 0) return -1;
  return st.st_size;
}

void THandleStream::SetSize(int64_t NewSize) {
  // The logical position must be taken while the buffer still exists. Dropping the buffer also
  // prevents later reads from returning bytes that the resize has cut off.
  const int64_t pos = Position();
  DropReadAhead();
  if (NewSize < 0 || ::ftruncate(FHandle, NewSize) != 0) {
    // A negative size never reaches ftruncate, so errno would hold an unrelated value.
    const int e = NewSize < 0 ? EINVAL : errno;
    throw EStreamError("Cannot change the stream size. " + ErrnoText(e));
  }
  if (pos > NewSize) ::lseek(FHandle, NewSize, SEEK_SET);
}

// ---------------------------------------------------------------- TFileStream

TFileStream::TFileStream(const std::string& AFileName, uint16_t Mode) : THandleStream(-1), FFileName(AFileName) {
  // All eight high bits must be set. The share modes use only bits 4 to 6, so they disturb neither
  // this test nor Mode & 3 below.
  const bool create = (Mode & fmCreate) == fmCreate;
  int flags = O_CLOEXEC;
  int err = 0;
  if (create) {
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else {
    switch (Mode & 3) {
      case fmOpenRead: flags |= O_RDONLY; break;
      case fmOpenWrite: flags |= O_WRONLY; break;
      case fmOpenReadWrite: flags |= O_RDWR; break;
      default: err = EINVAL; break;
    }
  }
  if (err == 0) {
    // A stream opened only to read takes nothing but a regular file.
    FHandle =
        !create && (Mode & 3) == fmOpenRead ? OpenRegularFileToRead(AFileName) : ::open(AFileName.c_str(), flags, 0666);
    if (FHandle < 0) {
      // Saved at once, since later library calls may overwrite errno.
      err = errno;
    } else {
      // A directory opens read-only on Linux, but it is no file to stream.
      struct stat st {};
      if (::fstat(FHandle, &st) == 0 && S_ISDIR(st.st_mode)) err = EISDIR;
      if (err != 0) {
        ::close(FHandle);
        // The destructor doesn't run when this constructor throws, so the descriptor has to be
        // closed here.
        FHandle = -1;
      }
    }
  }
  if (err != 0) {
    const std::string reason = ErrnoText(err);
    if (create) throw EFCreateError("Cannot create file \"" + AFileName + "\". " + reason);
    throw EFOpenError("Cannot open file \"" + AFileName + "\". " + reason);
  }
}

TFileStream::~TFileStream() {
  // The base class leaves its descriptor to the caller; this class opened its own and therefore
  // closes it.
  if (FHandle >= 0) ::close(FHandle);
}

}  // namespace qel
