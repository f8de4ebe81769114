// The data fingerprint behind CRCofData of the vector and matrix components: for an element type
// of w bytes, w CRC-32 lanes (IEEE 802.3: start 0xFFFFFFFF, reflected step, final inversion);
// lane j runs over byte j of every cell, the cells in the order the class fixes, the bytes of a
// cell in little-endian order on any machine. The text is the w lanes as 8 upper-case hex digits
// each. Fingerprints are stored and compared, so this is a format of its own.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "qel/base/Qel_dstruct/checksums.h"
#include "qel/base/Qel_qelbase/scanners.h"

namespace qel {

template <class T>
requires(std::is_same_v<T, double> || std::is_same_v<T, int32_t>) class TCellFingerprint {
 public:
  static constexpr size_t Width = sizeof(T);

  void Add(T Cell) {
    using U = std::conditional_t<Width == 8, uint64_t, uint32_t>;
    const U u = std::bit_cast<U>(Cell);
    for (size_t j = 0; j < Width; ++j) FLane[j] = CalcNextCRC32(static_cast<uint8_t>(u >> (8 * j)), FLane[j]);
  }
  // Count cells stored one after the other.
  void Add(const T* Cells, size_t Count) {
    for (size_t i = 0; i < Count; ++i) Add(Cells[i]);
  }

  std::string Text() const {
    std::string s;
    s.reserve(8 * Width);
    for (uint32_t lane : FLane) s += FormatHexDigits(~lane, 8);
    return s;
  }

 private:
  std::array<uint32_t, Width> FLane = [] {
    std::array<uint32_t, Width> a{};
    a.fill(0xFFFFFFFFu);
    return a;
  }();
};

}  // namespace qel
