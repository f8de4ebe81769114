/*
 * Bundles random seeding and the callback reset into a constant-initialized start-up record.
 */
#include "math/Qel_math1/unit.h"

namespace qel {

namespace {
void InitUnit() {
  math1_detail::StartRandomState();
  MathFeedBackProc = nullptr;
}
}  // namespace

constinit TUnitLifecycle Qel_math1_Unit{InitUnit, nullptr};

}  // namespace qel
