/*
 * Ties clearing the abort flag and releasing the eigen store to a lifecycle object that is
 * constant-initialized, hence ready before dynamic initializers run.
 */
#include "qel/math/Qel_math2/unit.h"

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/math/Qel_math2/internal/eigenstore.h"

namespace qel {

namespace {
void InitMath2Unit() { AbortMathProc = false; }
void FinalizeMath2Unit() { math2_internal::ReleaseEigenStore(); }
}  // namespace

constinit TUnitLifecycle Qel_math2_Unit{InitMath2Unit, FinalizeMath2Unit};

}  // namespace qel
