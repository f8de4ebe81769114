// A resizable field of Boolean flags with counting, search, random selection and filling, and
// bitwise combination.
#pragma once

#include <cstdint>
#include <vector>

#include "qel/base/Qel_dstruct/checksums.h"
#include "qel/base/Qel_dstruct/unit.h"
#include "qel/base/Qel_qelbase.h"
#include "qel/base/qelfundix_export.h"

namespace qel {

// Bits 0 .. Size() inclusive, so both 0- and 1-based numbering fit. Storage is Size/8 + 2 bytes,
// bit i in bit i%8 of byte i/8. The bits above Size are never read, counted or listed, but the
// whole-byte operations (Invert, CombineWith, the random fills) change those of byte Size/8, a
// resize keeps existing bytes, and Hash digests whole bytes: growing the field may therefore show
// bits those operations left set. Stored hashes rely on this layout.
class QELFUNDIX_EXPORT TBitFld : public TComponent {
 public:
  explicit TBitFld(TComponent* AOwner = nullptr);

  int Size() const { return FSize; }
  // Ignored for n < 0 or n == Size(); keeps existing bytes, new bytes are zero.
  void SetSize(int n);

  // False / ignored for ix outside 0 .. Size().
  bool GetBit(int ix) const;
  void SetBit(int ix, bool value);
  void ToggleBit(int ix);

  void Clear();
  // Inverts the bytes 0 .. Size/8.
  void Invert();
  int CountTrueBits() const;
  // Lowest set index, or -1.
  int FirstTrueBit() const;
  // Index of a bit chosen uniformly among those equal to PreCondition, or -1 when none is.
  int SelectRandomBit(bool PreCondition) const;
  // Sets exactly Round(Percent/100 * Size) bits (Percent clamped to 0..100) at random.
  void RandomFill(double Percent);
  // Sets exactly NBits bits (clamped to 0 .. Size+1) at random.
  void RandomFill(int NBits);
  // Ascending indices of the bits equal to State.
  void MakeListOfBits(TIntArray& BitList, bool State) const;
  // Combines bytes 0 .. Size/8 with those of SecondBArray; nothing unless the sizes are equal.
  void CombineWith(const TBitFld* SecondBArray, TLogicOp Operation);
  // SHA-1 of the storage bytes 0 .. Size/8 as they stand.
  TSHACode Hash() const;
  // Size and all storage bytes of Source; nothing for nullptr.
  void Clone(const TBitFld* Source);

  void Assign(const TPersistent* Source) override;

 protected:
  void AssignTo(TPersistent* Dest) const override;

 private:
  int FSize = 1000;
  std::vector<uint8_t> FBits;
};

}  // namespace qel
