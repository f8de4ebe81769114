// A stream that cannot seek: the readers then take a byte per call, so comparing them with a
// memory stream checks their read-ahead and give-back against the plain byte-by-byte reading.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "qel/platform/rtl/streams.h"

namespace qelfuzz {

class TOneWayStream : public qel::TStream {
 public:
  explicit TOneWayStream(std::string Bytes) : FBytes(std::move(Bytes)) {}
  int64_t Read(void* Buffer, int64_t Count) override {
    if (Count <= 0) return 0;
    const auto n = std::min<int64_t>(Count, static_cast<int64_t>(FBytes.size()) - FPos);
    std::memcpy(Buffer, FBytes.data() + FPos, static_cast<size_t>(n));
    FPos += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t, qel::TSeekOrigin) override { return -1; }
  // How far the readers have taken it.
  int64_t Consumed() const { return FPos; }

 private:
  std::string FBytes;
  int64_t FPos = 0;
};

}  // namespace qelfuzz
