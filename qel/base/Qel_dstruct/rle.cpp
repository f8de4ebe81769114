/*
 * Packs runs of equal bytes into triples of lead-in, count and value, and unpacks them again. Both
 * directions append to FBuffer, which GetResult and Flush empty by at most one block per call. The
 * pending run and the decoder state outlive a call, so input may be split anywhere. Both
 * directions also share FCount, so call Reset before changing over.
 */
#include "qel/base/Qel_dstruct/rle.h"

#include <algorithm>

#include "qel/platform/rtl/objects.h"

namespace qel {

TRLEncoder::TRLEncoder(TComponent* AOwner) : TComponent(AOwner) {
  AllocOrRaise<EQELDStructError>(*this, [&] { FBuffer.reserve(4 * static_cast<size_t>(FBufLeng)); });
}

void TRLEncoder::SetBufLeng(int n) {
  if (n < 1 || n == FBufLeng) return;
  // Room for the usual working set up front, so running out of memory shows here.
  AllocOrRaise<EQELDStructError>(*this, [&] { FBuffer.reserve(4 * static_cast<size_t>(n)); });
  FBufLeng = n;
}

// Five bytes of 7 become lead-in, 5, 7; one or two stay plain, as a triple would be longer. A
// lead-in byte in the data always needs a triple, because Decode takes it for the start of one.
void TRLEncoder::PutRun() {
  if (FCount <= 2 && FCount > 0 && FLastByte != kLeadIn) {
    for (int i = 0; i < FCount; ++i) Put(FLastByte);
  } else {
    Put(kLeadIn);
    Put(FCount);
    Put(FLastByte);
  }
}

bool TRLEncoder::Encode(std::span<const uint8_t> InBuf, int NumBytes) {
  const size_t n = NumBytes <= 0 ? 0 : std::min(InBuf.size(), static_cast<size_t>(NumBytes));
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = InBuf[i];
    if (FCount == 0) {
      FCount = 1;
      FLastByte = b;
    } else if (b == FLastByte) {
      // The count must fit in one byte: 300 equal bytes give runs of 255 and 45.
      if (++FCount == 255) {
        PutRun();
        FCount = 0;
      }
    } else {
      PutRun();
      FCount = 1;
      FLastByte = b;
    }
  }
  return BlockWaiting();
}

bool TRLEncoder::Decode(uint8_t InByte) {
  switch (FDecodeState) {
    case rlData:
      if (InByte == kLeadIn)
        FDecodeState = rlLeadin;
      else
        Put(InByte);
      break;
    case rlLeadin:
      FCount = InByte;
      FDecodeState = rlCnt;
      break;
    case rlCnt:
      FBuffer.insert(FBuffer.end(), FCount, InByte);
      FCount = 0;
      FDecodeState = rlData;
      break;
  }
  return BlockWaiting();
}

int TRLEncoder::Deliver(std::span<uint8_t> OutBuf, size_t Count) {
  Count = std::min(Count, OutBuf.size());
  const auto head = FBuffer.begin() + static_cast<std::ptrdiff_t>(FHead);
  std::copy_n(head, Count, OutBuf.begin());
  FHead += Count;
  if (FHead == FBuffer.size()) {
    FBuffer.clear();
    FHead = 0;
  } else if (FHead >= Waiting()) {
    // Waits until the delivered part is at least as long as the rest, so shifting never moves more
    // bytes than were delivered.
    FBuffer.erase(FBuffer.begin(), FBuffer.begin() + static_cast<std::ptrdiff_t>(FHead));
    FHead = 0;
  }
  return static_cast<int>(Count);
}

bool TRLEncoder::GetResult(std::span<uint8_t> OutBuf) {
  const auto block = static_cast<size_t>(FBufLeng);
  if (!BlockWaiting() || OutBuf.size() < block) return false;
  Deliver(OutBuf, block);
  return true;
}

int TRLEncoder::Finish(std::span<uint8_t> OutBuf) {
  // Written even when no run is pending: a count of 0 decodes to nothing.
  Put(kLeadIn);
  Put(FCount);
  Put(FLastByte);
  FCount = 0;
  return Flush(OutBuf);
}

int TRLEncoder::Flush(std::span<uint8_t> OutBuf) {
  return Deliver(OutBuf, std::min(Waiting(), static_cast<size_t>(FBufLeng)));
}

void TRLEncoder::Reset() {
  FBuffer.clear();
  FHead = 0;
  FCount = 0;
  FLastByte = 0;
  FDecodeState = rlData;
}

}  // namespace qel
