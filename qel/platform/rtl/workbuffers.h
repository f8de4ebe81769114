// Large work buffers kept between calls. A buffer given back goes to a process-wide cache instead
// of to the system, so that routines called again and again (the matrix products, the array
// inverse) neither fault their pages in again nor make the system flush the address translations
// of every thread of the process, which returning large blocks to it does.
//
// The cache keeps buffers of 128 KiB (16,384 doubles) up to 128 MiB: at most 32 of them, 128 MiB
// in all, for the whole process; a buffer given back displaces smaller kept ones when the bound
// would be passed, and one that still does not fit goes to the system. What the cache keeps stays
// resident until the process ends: a host sees it as memory the process holds after the routines
// returned (up to 128 MiB; the headers of the routines that keep buffers give their figures).
//
// The 128 MiB are the cache's own. A host that calls the routines from several threads sees more:
// the C library gives each thread an arena of its own, and an arena keeps the blocks freed in it
// for later requests, up to its threshold for mapping a block on its own, which rises as large
// blocks are freed (up to 32 MiB); so blocks that the routines (buffers that did not fit in the
// cache) and the host free there stay with the process as well. After 8 threads had each formed a
// product of two 2000 x 2000 matrices (on copies of the factors of their own) and ended, the host's
// resident memory had grown by 306 to 340 MiB, 122 MiB of it in the cache. A host that sets
// MALLOC_MMAP_THRESHOLD_=131072 in its environment, or calls mallopt(M_MMAP_THRESHOLD, 131072)
// before its threads start, holds that threshold at 128 KiB: a larger block is mapped on its own
// and goes back to the system when it is freed, and the same run grew by 122 MiB.
#pragma once

#include <cstddef>
#include <utility>

#include "qel/platform/qelrtl_export.h"

namespace qel {

class QELRTL_EXPORT TWorkBuffer {
 public:
  TWorkBuffer() = default;
  // At least n doubles, their values undefined: a kept buffer holds what its last user left, a
  // new one is not cleared (its users write before they read, and clearing would cost a pass
  // over memory as large as the work). Raises std::bad_alloc.
  explicit TWorkBuffer(size_t n);
  ~TWorkBuffer();
  TWorkBuffer(TWorkBuffer&& o) noexcept : FData(std::exchange(o.FData, nullptr)), FSize(std::exchange(o.FSize, 0)) {}
  TWorkBuffer& operator=(TWorkBuffer&& o) noexcept {
    std::swap(FData, o.FData);
    std::swap(FSize, o.FSize);
    return *this;
  }
  TWorkBuffer(const TWorkBuffer&) = delete;
  TWorkBuffer& operator=(const TWorkBuffer&) = delete;

  double* get() const { return FData; }
  size_t size() const { return FSize; }
  explicit operator bool() const { return FData != nullptr; }
  // Gives the buffer back (to the cache or the system).
  void reset();

 private:
  double* FData = nullptr;
  size_t FSize = 0;
};

}  // namespace qel
