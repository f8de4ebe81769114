// A byte ring buffer of adjustable capacity.
#pragma once

#include <cstdint>
#include <vector>

#include "qel/base/Qel_dstruct/unit.h"
#include "qel/base/qelfundix_export.h"

namespace qel {

// Empty when both indices are equal, full when the write index is one behind the read index,
// so a FIFO of Size n holds at most n - 1 bytes (a FIFO of Size 1 never holds one).
class QELFUNDIX_EXPORT TFifo : public TComponent {
 public:
  explicit TFifo(TComponent* AOwner = nullptr);

  int Size() const { return static_cast<int>(FData.size()); }
  // Ignored unless n > 0 and n != Size(); otherwise the FIFO is emptied.
  void SetSize(int n);

  // False (nothing stored) when full.
  bool PutByte(uint8_t InByte);
  // Stores in any case; true exactly when the oldest byte had to be dropped.
  bool ForceByte(uint8_t InByte);
  // Puts a byte back at the read end, to be read next; false (nothing stored) when full.
  bool LoadBack(uint8_t InByte);
  // False (OutByte untouched) when empty.
  bool GetByte(uint8_t& OutByte);
  // The byte at ix from the read end (0 = next to read), not removed; false outside.
  bool SenseByte(int ix, uint8_t& OutByte) const;
  int CountBytes() const;
  void Clear();

 private:
  bool Full() const { return Next(FWrite) == FRead; }
  size_t Next(size_t i) const { return i + 1 == FData.size() ? 0 : i + 1; }

  std::vector<uint8_t> FData;
  size_t FWrite = 0;
  size_t FRead = 0;
};

}  // namespace qel
