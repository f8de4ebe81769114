// Compensated (Kahan) summation.
#pragma once

#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

class QELNUMORIX_EXPORT TKahanSum : public TComponent {
 public:
  explicit TKahanSum(TComponent* AOwner = nullptr);

  // Sum := 0 and the compensation := 0.
  void Reset();
  // One Kahan step. Built with strict IEEE evaluation (no contraction, no reassociation), so
  // the compensation is not optimised away.
  void Add(double ANumber);

  // The compensated running sum; users read it directly.
  double Sum = 0.0;

 private:
  double cps = 0.0;  // the low-order part lost so far
};

}  // namespace qel
