// Byte-wise reading of a stream without a virtual call per byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "qel/platform/rtl/streams.h"

namespace qel::streams_internal {

// Reads up to Count bytes, retrying short reads; a read that raises ends it. Returns the bytes
// delivered.
size_t ReadFully(TStream* Stream, void* Buffer, size_t Count) noexcept;
// Everything from the position to the end.
std::string ReadRest(TStream* Stream);

// Hands out the bytes of a stream from its position on. It reads blocks (growing from a few
// bytes, so that short reads stay cheap) and, when it goes, sets the stream back onto the first
// byte it did not hand out, so callers see the stream exactly as if it had been read byte by
// byte. A stream that cannot seek is read one byte at a time.
class TStreamByteSource {
 public:
  explicit TStreamByteSource(TStream* Stream);
  ~TStreamByteSource() { GiveBack(); }
  TStreamByteSource(const TStreamByteSource&) = delete;
  TStreamByteSource& operator=(const TStreamByteSource&) = delete;

  // The next byte; false at the end of the stream.
  bool Next(char& C) {
    if (FPos == FEnd && !Refill()) return false;
    C = FBuf[FPos++];
    return true;
  }
  // Consumes the bytes through the next Delim; false when the stream ends first.
  bool SkipThrough(char Delim) {
    for (;;) {
      if (FPos == FEnd && !Refill()) return false;
      const void* hit = std::memchr(FBuf + FPos, Delim, FEnd - FPos);
      if (hit != nullptr) {
        FPos = static_cast<size_t>(static_cast<const char*>(hit) - FBuf) + 1;
        return true;
      }
      FPos = FEnd;
    }
  }
  // Appends the bytes through the next Delim (Delim included) to Dest; false when the stream
  // ends first (everything read is appended).
  bool AppendThrough(char Delim, std::string& Dest) {
    for (;;) {
      if (FPos == FEnd && !Refill()) return false;
      const void* hit = std::memchr(FBuf + FPos, Delim, FEnd - FPos);
      const size_t stop = hit != nullptr ? static_cast<size_t>(static_cast<const char*>(hit) - FBuf) + 1 : FEnd;
      Dest.append(FBuf + FPos, stop - FPos);
      FPos = stop;
      if (hit != nullptr) return true;
    }
  }
  // Sets the stream back onto the first byte not handed out (also done on destruction).
  void GiveBack() noexcept;

 private:
  bool Refill();

  static constexpr size_t kFirstBlock = 64;
  static constexpr size_t kMaxBlock = 8192;

  TStream* FStream;
  bool FSeekable;
  size_t FBlock = kFirstBlock;
  size_t FPos = 0;
  size_t FEnd = 0;
  char FBuf[kMaxBlock];
};

}  // namespace qel::streams_internal
