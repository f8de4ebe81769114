#include "qel/base/Qel_dstruct/fifo.h"

#include "qel/platform/rtl/objects.h"

namespace qel {

TFifo::TFifo(TComponent* AOwner) : TComponent(AOwner) {
  AllocOrRaise<EQELDStructError>(
      *this, [&] { FData.assign(256, 0); }, "FIFO structure too large");
}

void TFifo::SetSize(int n) {
  if (n <= 0 || n == Size()) return;
  FData.assign(static_cast<size_t>(n), 0);
  // Old indices would point at bytes of the old layout, or beyond the new storage.
  FWrite = FRead = 0;
}

bool TFifo::PutByte(uint8_t InByte) {
  if (Full()) return false;
  FData[FWrite] = InByte;
  FWrite = Next(FWrite);
  return true;
}

bool TFifo::ForceByte(uint8_t InByte) {
  const bool drop = Full();
  if (drop) FRead = Next(FRead);
  FData[FWrite] = InByte;
  FWrite = Next(FWrite);
  return drop;
}

bool TFifo::LoadBack(uint8_t InByte) {
  // Stepping back on a full FIFO would make it look empty and lose every byte.
  if (Full()) return false;
  FRead = FRead == 0 ? FData.size() - 1 : FRead - 1;
  FData[FRead] = InByte;
  return true;
}

bool TFifo::GetByte(uint8_t& OutByte) {
  if (FRead == FWrite) return false;
  OutByte = FData[FRead];
  FRead = Next(FRead);
  return true;
}

bool TFifo::SenseByte(int ix, uint8_t& OutByte) const {
  if (ix < 0 || ix >= CountBytes()) return false;
  OutByte = FData[(FRead + static_cast<size_t>(ix)) % FData.size()];
  return true;
}

int TFifo::CountBytes() const {
  const size_t n = FWrite >= FRead ? FWrite - FRead : FWrite + FData.size() - FRead;
  return static_cast<int>(n);
}

void TFifo::Clear() { FWrite = FRead = 0; }

}  // namespace qel
