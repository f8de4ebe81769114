#include "qel/geo/qelterrix.h"

#include "qel/math/qelnumorix.h"
#include "qel/platform/rtl/unitinit.h"

namespace qel {

namespace {
constinit TUnitLifecycle gPackage{nullptr, nullptr};

// The package's own count, then its units with start-up work, in dependency order.
TUnitLifecycle* const kUnits[] = {&gPackage};
}  // namespace

void qelterrix_Initialize() { InitializePackage(qelnumorix_Initialize, kUnits); }
void qelterrix_Finalize() { FinalizePackage(kUnits, qelnumorix_Finalize); }

}  // namespace qel

__attribute__((constructor(1000))) static void qelterrix_Load() { qel::qelterrix_Initialize(); }
__attribute__((destructor(1000))) static void qelterrix_Unload() { qel::qelterrix_Finalize(); }
