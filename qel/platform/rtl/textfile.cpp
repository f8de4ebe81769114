/*
 * Buffered reading and writing of text files over POSIX descriptors, with failures raised as
 * numeric codes through RaiseInOutError. AssignFile must supply a name before Reset, Rewrite or
 * Append opens it, and the mode set there decides which calls are allowed. One buffer serves both
 * directions: in input mode FPos .. FEnd holds the bytes not yet consumed, in output mode 0 ..
 * FPos holds those not yet written. Readers get data through Fill, or PeekLine's own read loop;
 * writers go through WriteRaw and FlushBuffer.
 */
#include "qel/platform/rtl/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/fileopen.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

bool IsLineEnd(char C) { return C == '\r' || C == '\n'; }
bool IsBlank(char C) { return static_cast<unsigned char>(C) <= ' '; }

bool DirectoryOf(const std::string& FileName) {
  const size_t slash = FileName.rfind('/');
  if (slash == std::string::npos) return true;  // the current directory
  // For a file directly under the root the part before the slash is empty, so "/" is tested
  // instead.
  const std::string dir = slash == 0 ? std::string("/") : FileName.substr(0, slash);
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Run-time code of a failed open.
int OpenErrorCode(int Err, const std::string& FileName, bool Creating) {
  // ENOENT is split in two: 2 when the directory exists and only the file is absent, 3 otherwise.
  // With O_CREAT an absent file is no error in itself, so the path is blamed.
  if (Err == ENOENT) return (!Creating && DirectoryOf(FileName)) ? 2 : 3;
  return InOutCodeOfErrno(Err);
}

// Integer token: [sign] (digits | '$' hexdigits | 0x hexdigits). Decimal values must fit the
// signed type of Bits; hex ones may use the unsigned width and wrap.
bool ParseInteger(const std::string& S, int Bits, int64_t& Value) {
  size_t i = 0;
  const size_t n = S.size();
  bool neg = false;
  if (i < n && (S[i] == '+' || S[i] == '-')) neg = S[i++] == '-';
  bool hex = false;
  if (i < n && S[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < n && S[i] == '0' && (S[i + 1] == 'x' || S[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i == n) return false;
  const uint64_t base = hex ? 16 : 10;
  // For 32 bits the decimal limit is 2147483647, or 2147483648 after a minus sign, so the lowest
  // value can be read.
  const uint64_t limit = hex ? (Bits == 32 ? 0xFFFFFFFFu : UINT64_MAX) : (uint64_t{1} << (Bits - 1)) - (neg ? 0 : 1);
  uint64_t v = 0;
  for (; i < n; ++i) {
    const char c = S[i];
    uint64_t d = 0;
    if (c >= '0' && c <= '9') {
      d = static_cast<uint64_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      d = static_cast<uint64_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      d = static_cast<uint64_t>(c - 'A' + 10);
    } else {
      return false;
    }
    // Tests v * base + d against the limit without computing it, which could overflow. With limit
    // 2147483647 and v = 214748364, a next digit 7 passes (2147483640 / 10 = 214748364) but 8
    // fails (2147483639 / 10 = 214748363).
    if (v > (limit - d) / base) return false;
    v = v * base + d;
  }
  // Sign-extends 32-bit hex, so $FFFFFFFF becomes -1 rather than 4294967295.
  if (hex && Bits == 32)
    v = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(v))));
  if (neg) v = 0 - v;
  Value = static_cast<int64_t>(v);
  return true;
}

}  // namespace

// Pending output is still written when the object goes away, but a failure is lost here; call
// CloseFile to learn of it.
TextFile::~TextFile() {
  if (FMode == TMode::Output) {
    try {
      FlushBuffer();
    } catch (...) {  // nothing sensible to do with it in a destructor
    }
  }
  CloseHandle();
}

// Forgets whatever is buffered, so output must be flushed first. Calling it with no open handle
// only resets the state.
void TextFile::CloseHandle() noexcept {
  if (FHandle >= 0) ::close(FHandle);
  FHandle = -1;
  FMode = TMode::Closed;
  FPos = FEnd = 0;
}

void TextFile::AssignFile(const std::string& FileName) {
  // If closing the previous file raises, the old name stays assigned.
  if (IsOpen()) CloseFile();
  FName = FileName;
  FAssigned = true;
}

void TextFile::Open(TMode Mode, int Flags) {
  if (!FAssigned) RaiseInOutError(102);
  if (IsOpen()) CloseFile();
  int fd = -1;
  if (Mode == TMode::Input) {
    fd = OpenRegularFileToRead(FName);
  } else {
    do {
      fd = ::open(FName.c_str(), Flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
  }
  // errno is copied into the argument before the stat in DirectoryOf can change it.
  if (fd < 0) RaiseInOutError(OpenErrorCode(errno, FName, (Flags & O_CREAT) != 0));
  struct stat st {};
  // A read-only open can succeed on a directory, so the type is checked on the descriptor itself.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    RaiseInOutError(5);
  }
  // The buffer is allocated at the first open and reused by later ones.
  if (FBuf.size() != BufferSize) FBuf.resize(BufferSize);
  FHandle = fd;
  FMode = Mode;
  FPos = FEnd = 0;
}

void TextFile::Reset() { Open(TMode::Input, O_RDONLY); }
void TextFile::Rewrite() { Open(TMode::Output, O_WRONLY | O_CREAT | O_TRUNC); }
// There is no O_CREAT, so the file must already exist; O_APPEND places each write at the current
// end of the file.
void TextFile::Append() { Open(TMode::Output, O_WRONLY | O_APPEND); }

void TextFile::CloseFile() {
  if (!IsOpen()) RaiseInOutError(FAssigned ? 103 : 102);
  if (FMode == TMode::Output) {
    try {
      FlushBuffer();
    } catch (...) {
      // The descriptor is released even when the last flush fails, and the error then goes on to
      // the caller.
      CloseHandle();
      throw;
    }
    // Some file systems report a failed write only when the file is closed.
    const int r = ::close(FHandle);
    const int err = errno;
    // Cleared first so that CloseHandle resets the state without closing the same descriptor
    // number twice.
    FHandle = -1;
    CloseHandle();
    if (r != 0 && err != EINTR) RaiseInOutError(101);
    return;
  }
  CloseHandle();
}

// Hands the bytes to the system with write; it does not force them to disk.
void TextFile::Flush() {
  CheckOutput();
  FlushBuffer();
}

// Raises 104 for a file open for output, 103 for one assigned but not open, and 102 when no name
// was assigned.
void TextFile::CheckInput() {
  if (FMode == TMode::Input) return;
  if (FMode == TMode::Output) RaiseInOutError(104);
  RaiseInOutError(FAssigned ? 103 : 102);
}

void TextFile::CheckOutput() {
  if (FMode == TMode::Output) return;
  if (FMode == TMode::Input) RaiseInOutError(105);
  RaiseInOutError(FAssigned ? 103 : 102);
}

// Ensures that FBuf[FPos] is an unread byte, or returns false at the end of the file. It reads
// only once the buffer is used up, so callers may invoke it before each byte.
bool TextFile::Fill() {
  if (FPos < FEnd) return true;
  ssize_t r = 0;
  do {
    r = ::read(FHandle, FBuf.data(), FBuf.size());
  } while (r < 0 && errno == EINTR);
  // Emptied before the error test, so a failed read leaves no stale range behind.
  FPos = FEnd = 0;
  if (r < 0) RaiseInOutError(100);
  FEnd = static_cast<size_t>(r);
  return r > 0;
}

bool TextFile::Eof() {
  CheckInput();
  return !Fill();
}

bool TextFile::Eoln() {
  CheckInput();
  // The end of the file counts as an end of line. Fill must come first, since it makes the index
  // valid.
  return !Fill() || IsLineEnd(FBuf[FPos]);
}

bool TextFile::SkipBlanks(bool SkipLineEnds) {
  for (;;) {
    if (!Fill()) return false;
    const char c = FBuf[FPos];
    // Line ends are themselves blanks by IsBlank, hence the separate test. The character that
    // stops the scan is not consumed.
    if (!IsBlank(c) || (!SkipLineEnds && IsLineEnd(c))) return true;
    ++FPos;
  }
}

bool TextFile::SeekEof() {
  CheckInput();
  return !SkipBlanks(true);
}

bool TextFile::SeekEoln() {
  CheckInput();
  return !SkipBlanks(false) || IsLineEnd(FBuf[FPos]);
}

// Stops in front of the line end and leaves it unread, so a second call returns an empty string
// until ReadLn steps over it. A line longer than the buffer is gathered over several fills.
void TextFile::Read(std::string& S) {
  CheckInput();
  S.clear();
  while (Fill()) {
    const char* b = FBuf.data() + FPos;
    const char* e = FBuf.data() + FEnd;
    const char* p = b;
    while (p < e && !IsLineEnd(*p)) ++p;
    S.append(b, p);
    FPos += static_cast<size_t>(p - b);
    if (p < e) return;
  }
}

// The delimiter is consumed and appended too. Dest is added to, not cleared, and may be null to
// skip. On false, everything up to the end of the file has been consumed.
bool TextFile::ReadThrough(char Delim, std::string* Dest) {
  CheckInput();
  while (Fill()) {
    const char* b = FBuf.data() + FPos;
    const size_t n = FEnd - FPos;
    const auto* hit = static_cast<const char*>(std::memchr(b, Delim, n));
    const size_t take = hit != nullptr ? static_cast<size_t>(hit - b) + 1 : n;
    if (Dest != nullptr) Dest->append(b, take);
    FPos += take;
    if (hit != nullptr) return true;
  }
  return false;
}

void TextFile::ReadLn(std::string& S) {
  Read(S);
  ReadLn();
}

void TextFile::ReadLn() {
  CheckInput();
  while (Fill()) {
    const char* b = FBuf.data() + FPos;
    const char* e = FBuf.data() + FEnd;
    const char* p = b;
    while (p < e && !IsLineEnd(*p)) ++p;
    FPos += static_cast<size_t>(p - b);
    if (p < e) {
      ++FPos;
      // CR LF is one line end, even when the buffer splits it.
      if (*p == '\r' && Fill() && FBuf[FPos] == '\n') ++FPos;
      return;
    }
  }
}

std::string TextFile::PeekLine(size_t Count) {
  CheckInput();
  // The text must fit in the buffer at once because nothing is consumed, so Count is capped at its
  // size.
  Count = std::min(Count, FBuf.size());
  if (FEnd - FPos < Count) {
    // The unread bytes move to the front so the rest of the buffer can take more.
    std::memmove(FBuf.data(), FBuf.data() + FPos, FEnd - FPos);
    FEnd -= FPos;
    FPos = 0;
    while (FEnd < Count) {
      ssize_t r = 0;
      do {
        r = ::read(FHandle, FBuf.data() + FEnd, FBuf.size() - FEnd);
      } while (r < 0 && errno == EINTR);
      if (r < 0) RaiseInOutError(100);
      // At the end of the file the result is simply shorter than Count.
      if (r == 0) break;
      FEnd += static_cast<size_t>(r);
    }
  }
  size_t e = FPos;
  while (e < FEnd && e - FPos < Count && !IsLineEnd(FBuf[e])) ++e;
  return std::string(FBuf.data() + FPos, e - FPos);
}

void TextFile::Read(char& Ch) {
  CheckInput();
  // The end of the file yields 0x1A without advancing, just as a real byte of that value would
  // look; use Eof to tell them apart.
  Ch = Fill() ? FBuf[FPos++] : '\x1A';
}

// The blank after the token stays unread, so a following ReadLn still finds its line end. Empty
// only at the end of the file.
std::string TextFile::ReadToken() {
  std::string t;
  if (!SkipBlanks(true)) return t;
  while (Fill() && !IsBlank(FBuf[FPos])) t += FBuf[FPos++];
  return t;
}

void TextFile::Read(int64_t& Value) {
  CheckInput();
  const std::string t = ReadToken();
  Value = 0;
  // No token before the end of the file gives 0 without an error. A malformed one raises 106 after
  // being consumed, with Value left at 0.
  if (!t.empty() && !ParseInteger(t, 64, Value)) RaiseInOutError(106);
}

void TextFile::Read(int32_t& Value) {
  CheckInput();
  const std::string t = ReadToken();
  int64_t v = 0;
  // Text outside 32 bits, such as 3000000000, raises 106 and leaves Value unchanged.
  if (!t.empty() && !ParseInteger(t, 32, v)) RaiseInOutError(106);
  Value = static_cast<int32_t>(v);
}

void TextFile::Read(double& Value) {
  CheckInput();
  const std::string t = ReadToken();
  Value = 0.0;
  if (t.empty()) return;
  int code = 0;
  double v = 0.0;
  // Parsed into a local, so Value stays 0.0 if code reports bad text.
  Val(t, v, code);
  if (code != 0) RaiseInOutError(106);
  Value = v;
}

void TextFile::FlushBuffer() {
  const char* p = FBuf.data();
  size_t left = FPos;
  FPos = 0;  // a failed write drops the buffer rather than retrying it later
  while (left > 0) {
    const ssize_t r = ::write(FHandle, p, left);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) RaiseInOutError(101);
    // write may accept only part of the data; the loop goes on with the rest.
    p += r;
    left -= static_cast<size_t>(r);
  }
}

void TextFile::WriteRaw(const char* P, size_t N) {
  if (N == 0) return;
  // Older bytes must leave first to keep the output in order. Data that exactly fills the buffer
  // stays until a later write or flush.
  if (FPos + N > FBuf.size()) FlushBuffer();
  // Blocks of at least the buffer's size are written directly. The buffer is empty by now: any
  // pending byte would have made the sum above exceed its size.
  if (N >= FBuf.size()) {
    while (N > 0) {
      const ssize_t r = ::write(FHandle, P, N);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) RaiseInOutError(101);
      P += r;
      N -= static_cast<size_t>(r);
    }
    return;
  }
  std::memcpy(FBuf.data() + FPos, P, N);
  FPos += N;
}

void TextFile::Write(std::string_view S) {
  CheckOutput();
  WriteRaw(S.data(), S.size());
}

void TextFile::Write(char Ch) {
  CheckOutput();
  WriteRaw(&Ch, 1);
}

void TextFile::WriteInteger(int64_t Value, int Width) {
  CheckOutput();
  const std::string s = StrInt(Value, Width);
  WriteRaw(s.data(), s.size());
}

void TextFile::Write(double Value, int Width, int Decimals) {
  CheckOutput();
  const std::string s = StrFixed(Value, Width, Decimals);
  WriteRaw(s.data(), s.size());
}

void TextFile::WriteLn(std::string_view S) {
  CheckOutput();
  WriteRaw(S.data(), S.size());
  // Always CR LF, whatever the platform; ReadLn takes the pair as one line end.
  WriteRaw("\r\n", 2);
}

}  // namespace qel
