/*
 * Reads streams in blocks for byte-wise scanners and returns what they leave unread. Refill loads
 * the buffer that the inline scanning methods consume, and GiveBack moves the stream back over the
 * rest. ReadFully and ReadRest bypass that buffer and start at the stream's own position, which
 * may be ahead of a live source.
 */
#include "qel/base/Qel_streams/internal/bytesource.h"

#include <algorithm>
#include <exception>

namespace qel::streams_internal {

size_t ReadFully(TStream* Stream, void* Buffer, size_t Count) noexcept {
  auto* p = static_cast<char*>(Buffer);
  size_t done = 0;
  try {
    while (done < Count) {
      const int64_t n = Stream->Read(p + done, static_cast<int64_t>(Count - done));
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
  } catch (const std::exception&) {
    // A short read, as far as the caller is concerned.
  }
  return done;
}

std::string ReadRest(TStream* Stream) {
  std::string s;
  const int64_t pos = Stream->Position();
  const int64_t size = Stream->Size();
  // The reservation only saves reallocations; the loop still reads until the stream delivers
  // nothing.
  if (pos >= 0 && size > pos) s.reserve(static_cast<size_t>(size - pos));
  char buf[65536];
  for (;;) {
    const int64_t n = Stream->Read(buf, sizeof buf);
    if (n <= 0) break;
    s.append(buf, static_cast<size_t>(n));
  }
  return s;
}

TStreamByteSource::TStreamByteSource(TStream* Stream) : FStream(Stream), FSeekable(Stream->Seek(0, soCurrent) >= 0) {
  // Bytes read ahead could not be given back without seeking.
  if (!FSeekable) FBlock = 1;
}

bool TStreamByteSource::Refill() {
  FPos = FEnd = 0;
  const int64_t n = FStream->Read(FBuf, static_cast<int64_t>(FBlock));
  if (FSeekable) FBlock = std::min(FBlock * 2, kMaxBlock);
  if (n <= 0) return false;
  FEnd = static_cast<size_t>(n);
  return true;
}

void TStreamByteSource::GiveBack() noexcept {
  if (FPos < FEnd) {
    try {
      // With 100 bytes loaded and 30 handed out, this seeks back 70.
      FStream->Seek(-static_cast<int64_t>(FEnd - FPos), soCurrent);
    } catch (const std::exception&) {
      // Nothing more can be done here; the bytes are lost to the next reader.
    }
  }
  FPos = FEnd = 0;
}

}  // namespace qel::streams_internal
