/*
 * Hooks the seeding of the scramble tables into the unit's start-up; no shut-down step is
 * registered.
 */
#include "qel/base/Qel_stringl/unit.h"

#include "qel/base/Qel_stringl/scramble.h"

namespace qel {

namespace {
void InitUnit() { InitScramble(ScrambleStartupSeed); }
}  // namespace

constinit TUnitLifecycle Qel_stringl_Unit{InitUnit, nullptr};

}  // namespace qel
