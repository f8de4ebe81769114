// The fork handlers of the run-time layer's locks (forklock.h), installed by its start-up.
#pragma once

namespace qel::rtl_internal {

// The work-buffer cache's lock (workbuffers.cpp).
void HoldWorkBufferCacheAcrossFork();
// The worker pool's lock; the child's handler drops the parent's pool (workers.cpp).
void HoldWorkerPoolAcrossFork();

}  // namespace qel::rtl_internal
