// What the element-data topics share. The unit keeps no state and raises nothing: every lookup
// outside its table answers 0, 0.0 or an empty text.
#pragma once

#include <cstdint>

#include "qel/base/Qel_qelbase.h"
#include "qel/chem/qelstoix_export.h"

namespace qel {

// Highest atomic number of the element tables.
inline constexpr int32_t kMaxAtomicNumber = 103;

}  // namespace qel
