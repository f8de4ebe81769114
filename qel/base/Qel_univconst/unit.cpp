#include "qel/base/Qel_univconst/unit.h"

namespace qel {

// Nothing to set up: the constants are static data. The counter still records the
// package loads that use the unit.
constinit TUnitLifecycle Qel_univconst_Unit{nullptr, nullptr};

}  // namespace qel
