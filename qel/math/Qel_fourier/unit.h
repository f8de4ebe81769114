// The Fourier unit's exception class and window enumeration.
#pragma once

#include <cstdint>
#include <string_view>

#include "qel/base/Qel_qelbase/unit.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// Raised by TFastFourier with the component message.
QEL_EXCEPTION_CLASS(QELNUMORIX_EXPORT, EQELFourierError, EQELError);

// The weighting window Transform applies before the transform.
enum TFastFourierWgtWin : uint8_t {
  fwRectangle,
  fwTriangle,
  fwCos2,
  fwGauss,
  fwHamming,
  fwBlackman,
  fwBlkmHarris,
  fwBlkmNuttall,
  fwTukey,
  fwUserDef
};

}  // namespace qel
