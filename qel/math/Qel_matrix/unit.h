// The matrix unit's exception class and the types its components share.
#pragma once

#include <cstdint>
#include <functional>

#include "qel/base/Qel_qelbase/unit.h"
#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

// Raised by the matrix components as "Component \"Name\": reason".
QEL_EXCEPTION_CLASS(QELNUMORIX_EXPORT, EQELMatrixError, EQELError);

// A distance between two rows (1-based) that a host computes itself.
using TOnCalcDistanceEvent = std::function<void(TObject* Sender, int Row1, int Row2, double& Distance)>;

// The matrix norms of TMatrix::Norm.
enum TNormType : uint8_t { ntColwise, ntRowwise, ntSpectral, ntFrobenius };

// One occupied cell of the sparse integer matrix (1-based column and row).
struct TSpMatElemInt {
  int32_t colidx;
  int32_t rowidx;
  int32_t value;
};

}  // namespace qel
