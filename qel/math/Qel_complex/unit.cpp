/*
 * Sets CpxNearZero to 1e-15 at start-up, replacing any value stored earlier.
 */
#include "qel/math/Qel_complex/unit.h"

#include "qel/math/Qel_complex/complex.h"

namespace qel {

namespace {
void InitUnit() { CpxNearZero = 1e-15; }
}  // namespace

constinit TUnitLifecycle Qel_complex_Unit{InitUnit, nullptr};

}  // namespace qel
