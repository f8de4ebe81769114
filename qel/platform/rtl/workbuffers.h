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
