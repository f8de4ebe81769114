/*
 * Registers a start-up hook that lowers the shared abort flag.
 */
#include "qel/math/Qel_membl/unit.h"

#include "qel/base/Qel_qelbase/progress.h"

namespace qel {

namespace {
void InitMemblUnit() { AbortMathProc = false; }
}  // namespace

// Constant-initialised, so it is ready before dynamic initialisers run.
constinit TUnitLifecycle Qel_membl_Unit{InitMemblUnit, nullptr};

}  // namespace qel
