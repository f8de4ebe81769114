// Package of the run-time layer, loaded first. Its start-up installs the fork handlers of the
// locks a forked child needs, at load, before any thread of the host exists (forklock.h).
#include "qel/platform/rtl/internal/forkhandlers.h"
#include "qel/platform/rtl/unitinit.h"

namespace qel {

namespace {

// Prepare handlers run in the reverse order of installation: the cache's lock, under which no
// other lock is taken, goes first, so that a fork takes it last.
void InstallForkHandlers() {
  rtl_internal::HoldWorkBufferCacheAcrossFork();
  rtl_internal::HoldWorkerPoolAcrossFork();
}

constinit TUnitLifecycle gPackage{InstallForkHandlers, nullptr};

}  // namespace

void qelrtl_Initialize() { gPackage.Initialize(); }
void qelrtl_Finalize() { gPackage.Finalize(); }

}  // namespace qel

__attribute__((constructor(1000))) static void qelrtl_Load() { qel::qelrtl_Initialize(); }
__attribute__((destructor(1000))) static void qelrtl_Unload() { qel::qelrtl_Finalize(); }
