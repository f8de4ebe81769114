#include "qel/math/Qel_matrix/internal/cells.h"

#include <cstdint>

#include "qel/platform/sys/machine.h"

namespace qel::matrix_internal {

namespace {
// Below this many bytes a buffer is not compared with the machine's memory (which costs a read
// of /proc/meminfo).
constexpr uint64_t kCheckMemoryFrom = uint64_t{1} << 30;
}  // namespace

size_t CheckedCount(const TComponent& Owner, std::initializer_list<int64_t> Dims, size_t ElemSize) {
  uint64_t count = 1;
  for (int64_t d : Dims) {
    if (d < 0 || __builtin_mul_overflow(count, static_cast<uint64_t>(d), &count)) Raise(Owner, kNotEnoughMemory);
  }
  uint64_t bytes = 0;
  if (__builtin_mul_overflow(count, static_cast<uint64_t>(ElemSize), &bytes) || bytes > uint64_t{PTRDIFF_MAX})
    Raise(Owner, kNotEnoughMemory);
  if (bytes >= kCheckMemoryFrom) {
    uint64_t total = 0, available = 0;
    if (PhysicalMemory(total, available) && bytes > total) Raise(Owner, kNotEnoughMemory);
  }
  return static_cast<size_t>(count);
}

}  // namespace qel::matrix_internal
