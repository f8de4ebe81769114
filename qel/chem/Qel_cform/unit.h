// Types of the molecular formula control.
#pragma once

#include <array>
#include <cstdint>

#include "qel/base/Qel_qelbase.h"
#include "qel/chem/qelstoix_export.h"

namespace qel {

// Entries a formula holds at most.
inline constexpr int32_t kMaxFormulaEntries = 20;

// A formula of FLeng entries: element, mass number and count of entry i at [i - 1]. Mass
// numbers and counts are 16 bits wide: the nominal masses of Fm, Md and Lr and counts such as
// C300 do not fit a byte. Texts asking for more than 65535 are refused by the parsers.
struct TFormulaRec {
  int32_t FLeng = 0;
  std::array<uint8_t, kMaxFormulaEntries> AtNum{};
  std::array<uint16_t, kMaxFormulaEntries> AtWgt{};
  std::array<uint16_t, kMaxFormulaEntries> AtCnt{};
};

// When mass numbers are painted: never, where they differ from the element's nominal mass, always.
enum TIsotVisib : uint8_t { ivNone, ivSpecial, ivAlways };

}  // namespace qel
