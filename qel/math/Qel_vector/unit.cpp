/*
 * Defines the unit's start-up record, constant-initialised so that it is ready before dynamic
 * initialisers run.
 */
#include "qel/math/Qel_vector/unit.h"

namespace qel {

constinit TUnitLifecycle Qel_vector_Unit{nullptr, nullptr};

}  // namespace qel
