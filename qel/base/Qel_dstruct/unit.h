// Types every data structure of the unit shares: its exception class and the bitwise
// combinations of the bit field and the byte matrix.
#pragma once

#include <cstdint>
#include <string_view>

#include "qel/base/Qel_qelbase.h"
#include "qel/base/qelfundix_export.h"

namespace qel {

QEL_EXCEPTION_CLASS(QELFUNDIX_EXPORT, EQELDStructError, EQELError);

// For bit values a (own) and b (other): a and b, a or b, a xor b, a and not b, a or not b,
// a xor not b.
enum TLogicOp : uint8_t { loAND, loOR, loXOR, loANDNot, loORNot, loXORNot };
// Files store the operation by these names.
inline constexpr std::string_view IDS_LOGICOP[] = {"AND", "OR", "XOR", "ANDNOT", "ORNOT", "XORNOT"};

// Combines two bytes bit by bit.
constexpr uint8_t ApplyLogicOp(uint8_t A, uint8_t B, TLogicOp Op) {
  switch (Op) {
    case loAND: return static_cast<uint8_t>(A & B);
    case loOR: return static_cast<uint8_t>(A | B);
    case loXOR: return static_cast<uint8_t>(A ^ B);
    case loANDNot: return static_cast<uint8_t>(A & ~B);
    case loORNot: return static_cast<uint8_t>(A | ~B);
    case loXORNot: return static_cast<uint8_t>(A ^ ~B);
  }
  return A;
}

}  // namespace qel
