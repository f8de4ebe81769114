/*
 * Ties the package's start-up and shut-down to the loading and unloading of the library. Loading
 * hands over the required package's start-up together with the unit list; unloading hands over the
 * same list with the matching shut-down.
 */
#include "qel/base/qelfundix.h"

#include "qel/base/Qel_qelbase.h"
#include "qel/base/Qel_qelcolors.h"
#include "qel/base/Qel_stringl.h"
#include "qel/base/Qel_univconst.h"
#include "qel/platform/rtl/unitinit.h"

namespace qel {

namespace {
// The load hook's priority runs it before the library's ordinary dynamic initialisers, so this
// object has to be constant-initialised.
constinit TUnitLifecycle gPackage{nullptr, nullptr};

// The package's own count, then its units with start-up work, in dependency order.
TUnitLifecycle* const kUnits[] = {&gPackage, &Qel_univconst_Unit, &Qel_qelbase_Unit, &Qel_qelcolors_Unit,
                                  &Qel_stringl_Unit};
}  // namespace

void qelfundix_Initialize() { InitializePackage(qelrtl_Initialize, kUnits); }
void qelfundix_Finalize() { FinalizePackage(kUnits, qelrtl_Finalize); }

}  // namespace qel

__attribute__((constructor(1000))) static void qelfundix_Load() { qel::qelfundix_Initialize(); }
__attribute__((destructor(1000))) static void qelfundix_Unload() { qel::qelfundix_Finalize(); }
