/*
 * Defines the colour unit's lifecycle object, constant-initialised and without start-up work.
 */
#include "qel/base/Qel_qelcolors/unit.h"

namespace qel {

constinit TUnitLifecycle Qel_qelcolors_Unit{nullptr, nullptr};

}  // namespace qel
