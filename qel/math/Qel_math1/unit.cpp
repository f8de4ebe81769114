/*
 * Ties the random state's start-up and the callback reset to one lifecycle record.
 */
#include "qel/math/Qel_math1/unit.h"

#include "qel/math/Qel_math1/internal/random_state.h"

namespace qel {

namespace {
void InitUnit() {
  math1_internal::StartRandomState();
  MathFeedBackProc = nullptr;
}
}  // namespace

// Constant-initialized, so it is complete before any dynamic initializer runs.
constinit TUnitLifecycle Qel_math1_Unit{InitUnit, nullptr};

}  // namespace qel
