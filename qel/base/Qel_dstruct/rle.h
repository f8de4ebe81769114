// Byte-oriented run-length coder with the fixed lead-in byte 0xA5: the triple [0xA5, n, b]
// stands for n copies of b (n = 0 stands for nothing); any other byte stands for itself.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "qel/base/Qel_dstruct/unit.h"
#include "qel/base/qelfundix_export.h"

namespace qel {

enum TDecodeSt : uint8_t { rlData, rlLeadin, rlCnt };

// Output waits in a buffer and is taken out in blocks of BufLeng() bytes. The buffer grows as
// needed, so neither a small BufLeng nor a caller that drains late can overrun it.
class QELFUNDIX_EXPORT TRLEncoder : public TComponent {
 public:
  explicit TRLEncoder(TComponent* AOwner = nullptr);

  int BufLeng() const { return FBufLeng; }
  // Ignored for n < 1 or n == BufLeng(). Bytes waiting stay waiting.
  void SetBufLeng(int n);

  // Encodes the first NumBytes bytes of InBuf (cut to its size); true when at least BufLeng()
  // encoded bytes wait.
  bool Encode(std::span<const uint8_t> InBuf, int NumBytes);
  // Decodes one byte; true when at least BufLeng() decoded bytes wait.
  bool Decode(uint8_t InByte);
  // Moves one block of BufLeng() bytes to OutBuf. False, and nothing moved, when fewer wait or
  // OutBuf is shorter than a block.
  bool GetResult(std::span<uint8_t> OutBuf);
  // Ends an encoding: appends the pending run as a triple (whatever its length), then moves up
  // to one block (at most OutBuf's size) to OutBuf and returns the number of bytes moved. What
  // does not fit stays waiting; a further Finish appends the empty triple [0xA5, 0, last byte].
  int Finish(std::span<uint8_t> OutBuf);
  // Moves up to one block (at most OutBuf's size) of what waits, appending nothing; returns the
  // number moved, 0 when nothing waits. Ends a decoding: call until it returns 0.
  int Flush(std::span<uint8_t> OutBuf);
  // Drops what waits and the pending run; the decoder starts in rlData.
  void Reset();

 private:
  void Put(uint8_t B) { FBuffer.push_back(B); }
  void PutRun();
  int Deliver(std::span<uint8_t> OutBuf, size_t Count);
  size_t Waiting() const { return FBuffer.size() - FHead; }
  bool BlockWaiting() const { return Waiting() >= static_cast<size_t>(FBufLeng); }

  static constexpr uint8_t kLeadIn = 0xA5;

  int FBufLeng = 256;
  // The waiting bytes are FBuffer[FHead ..]; delivered bytes are dropped from the front only
  // once they outweigh the rest, so a caller that drains late does not pay a move per block.
  std::vector<uint8_t> FBuffer;
  size_t FHead = 0;
  TDecodeSt FDecodeState = rlData;
  uint8_t FCount = 0;
  uint8_t FLastByte = 0;
};

}  // namespace qel
