#include "qel/platform/rtl/workbuffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "qel/platform/rtl/forklock.h"
#include "qel/platform/rtl/internal/forkhandlers.h"

namespace qel {

namespace {

// Up to kSlots buffers of kMaxCached doubles in all (128 MiB): room for the buffers of a product on
// every processor and those of the array inverse. Buffers below kMinCached come from
// the ordinary heap anyway and are not kept.
constexpr size_t kSlots = 32, kMaxCached = size_t{16} << 20, kMinCached = size_t{1} << 14;

struct TEntry {
  double* Data;
  size_t Size;
};

// Held across fork() (its handlers installed at load): a buffer out of the cache at a fork belongs
// to a thread that the child does not have, so the child's cache never hands it out.
constinit std::mutex gLock;
constinit TEntry gCache[kSlots] = {};
constinit size_t gCached = 0;  // doubles held

std::unique_lock<std::mutex> LockCache() { return std::unique_lock<std::mutex>(gLock); }

// New buffers of this many doubles (4 MiB) and more are offered huge pages.
constexpr size_t kMinHuge = size_t{1} << 19;

// Asks the system to back the whole pages of a new buffer with huge pages where it can: routines
// that walk a large buffer a row apart (the clustering's distance triangle) would otherwise miss
// the address translation cache on nearly every step, and a first touch faults 2 MiB at a time
// instead of 4 KiB. Where the system gives huge pages to every mapping, or to none, this changes
// nothing.
void OfferHugePages(double* Data, size_t n) {
  // Asked each time: a function-local static's first initialisation holds a guard that a fork
  // could catch, as it can a lock.
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t lo = (reinterpret_cast<uintptr_t>(Data) + page - 1) / page * page;
  const uintptr_t hi = reinterpret_cast<uintptr_t>(Data + n) / page * page;
  if (hi > lo) ::madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_HUGEPAGE);
}

}  // namespace

void rtl_internal::HoldWorkBufferCacheAcrossFork() { HoldAcrossFork<gLock>(); }

TWorkBuffer::TWorkBuffer(size_t n) {
  n = std::max<size_t>(n, 1);
  if (n >= kMinCached) {
    const auto lock = LockCache();
    // The smallest cached buffer that is large enough.
    TEntry* best = nullptr;
    for (TEntry& e : gCache)
      if (e.Data != nullptr && e.Size >= n && (best == nullptr || e.Size < best->Size)) best = &e;
    if (best != nullptr) {
      FData = best->Data;
      FSize = best->Size;
      gCached -= best->Size;
      *best = {nullptr, 0};
      return;
    }
  }
  FData = new double[n];
  FSize = n;
  if (n >= kMinHuge) OfferHugePages(FData, n);
}

TWorkBuffer::~TWorkBuffer() { reset(); }

void TWorkBuffer::reset() {
  if (FData == nullptr) return;
  double* data = std::exchange(FData, nullptr);
  const size_t size = std::exchange(FSize, 0);
  if (size >= kMinCached && size <= kMaxCached) {
    const auto lock = LockCache();
    // Room for it, after dropping smaller buffers when the total would exceed the bound.
    TEntry* free = nullptr;
    for (TEntry& e : gCache)
      if (e.Data == nullptr) free = &e;
    while (gCached + size > kMaxCached || free == nullptr) {
      TEntry* smallest = nullptr;
      for (TEntry& e : gCache)
        if (e.Data != nullptr && (smallest == nullptr || e.Size < smallest->Size)) smallest = &e;
      if (smallest == nullptr || smallest->Size > size) break;
      delete[] smallest->Data;
      gCached -= smallest->Size;
      *smallest = {nullptr, 0};
      free = smallest;
    }
    if (free != nullptr && gCached + size <= kMaxCached) {
      *free = {data, size};
      gCached += size;
      return;
    }
  }
  delete[] data;
}

}  // namespace qel
