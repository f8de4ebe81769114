/*
 * Ties the package's start-up and shut-down to the loading and unloading of the library: the two
 * hooks at the end call the exported pair, and both directions walk the one table kUnits.
 */
#include "qel/math/qelnumorix.h"

#include "qel/base/qelfundix.h"
#include "qel/math/Qel_complex.h"
#include "qel/math/Qel_math1.h"
#include "qel/math/Qel_math2/unit.h"
#include "qel/math/Qel_membl/unit.h"
#include "qel/math/Qel_statis/unit.h"
#include "qel/math/Qel_vector.h"
#include "qel/platform/rtl/unitinit.h"

namespace qel {

namespace {
// Constant-initialised because the load hook, at priority 1000, runs ahead of ordinary dynamic
// initialisers.
constinit TUnitLifecycle gPackage{nullptr, nullptr};

// The package's own count, then its units with start-up work, in dependency order.
TUnitLifecycle* const kUnits[] = {&gPackage,        &Qel_math1_Unit, &Qel_complex_Unit, &Qel_vector_Unit,
                                  &Qel_statis_Unit, &Qel_math2_Unit, &Qel_membl_Unit};
}  // namespace

void qelnumorix_Initialize() { InitializePackage(qelfundix_Initialize, kUnits); }
void qelnumorix_Finalize() { FinalizePackage(kUnits, qelfundix_Finalize); }

}  // namespace qel

__attribute__((constructor(1000))) static void qelnumorix_Load() { qel::qelnumorix_Initialize(); }
__attribute__((destructor(1000))) static void qelnumorix_Unload() { qel::qelnumorix_Finalize(); }
