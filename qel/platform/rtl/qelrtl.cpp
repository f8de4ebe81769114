// Package of the run-time layer: loaded first, it has no units with start-up work yet.
#include "qel/platform/rtl/unitinit.h"

namespace qel {

namespace {
constinit TUnitLifecycle gPackage{nullptr, nullptr};
}

void qelrtl_Initialize() { gPackage.Initialize(); }
void qelrtl_Finalize() { gPackage.Finalize(); }

}  // namespace qel

__attribute__((constructor(1000))) static void qelrtl_Load() { qel::qelrtl_Initialize(); }
__attribute__((destructor(1000))) static void qelrtl_Unload() { qel::qelrtl_Finalize(); }
