// Streams the stream-unit tests read from.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/streams.h"

namespace qeltest {

// A stream that cannot seek (as a pipe): reads hand out Text in pieces of at most Chunk bytes.
class TPipeStream : public qel::TStream {
 public:
  explicit TPipeStream(std::string Text, int64_t Chunk = 3) : FText(std::move(Text)), FChunk(Chunk) {}
  int64_t Read(void* Buffer, int64_t Count) override {
    const auto n = static_cast<size_t>(std::min<int64_t>({Count, FChunk, static_cast<int64_t>(FText.size() - FPos)}));
    std::memcpy(Buffer, FText.data() + FPos, n);
    FPos += n;
    return static_cast<int64_t>(n);
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t, qel::TSeekOrigin) override { return -1; }
  // Bytes not yet read.
  std::string Rest() const { return FText.substr(FPos); }

 private:
  std::string FText;
  int64_t FChunk;
  size_t FPos = 0;
};

// A stream whose reads deliver Good bytes and then raise.
class TFailingStream : public qel::TMemoryStream {
 public:
  explicit TFailingStream(int64_t Good) : FGood(Good) {}
  int64_t Read(void* Buffer, int64_t Count) override {
    if (FGood <= 0) throw qel::EReadError("device gone");
    const int64_t n = std::min(Count, FGood);
    std::memset(Buffer, 0x11, static_cast<size_t>(n));
    FGood -= n;
    return n;
  }

 private:
  int64_t FGood;
};

}  // namespace qeltest
