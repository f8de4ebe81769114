// The wavelet unit's exception class and enumerations.
#pragma once

#include <cstdint>

#include "qel/base/Qel_qelbase/unit.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// Raised by TWavelet1D with the component message.
QEL_EXCEPTION_CLASS(QELNUMORIX_EXPORT, EQELWaveletError, EQELError);

// How a step extends the signal beyond its left edge.
enum TWLSigExtMode : uint8_t { wseWrap, wseZeroPad, wseSymmetric };
enum TWaveletFamily : uint8_t { wlfDaubechies };

}  // namespace qel
