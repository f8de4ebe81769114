#include "qel/base/Qel_qelbase/unit.h"

#include "qel/base/Qel_qelbase/progress.h"

namespace qel {

namespace {
void InitUnit() { ProcStat.store(0.0); }
}  // namespace

// The name tables are static data: nothing to release at shut-down.
constinit TUnitLifecycle Qel_qelbase_Unit{InitUnit, nullptr};

}  // namespace qel
