/*
 * Caps a requested thread count by the work available, unless the flag is set.
 */
#include "qel/math/Qel_matrix/internal/threads.h"

#include <algorithm>

namespace qel::matrix_internal {

constinit std::atomic<bool> gUseAllThreads{false};

size_t ThreadsFor(size_t Asked, double Work, double MinWork) {
  Asked = std::max<size_t>(Asked, 1);
  if (gUseAllThreads.load(std::memory_order_relaxed)) return Asked;
  const double paid = Work / MinWork;
  // Work 250 at MinWork 100 gives 2.5, so 2 of 8 threads.
  return paid < static_cast<double>(Asked) ? std::max<size_t>(1, static_cast<size_t>(paid)) : Asked;
}

}  // namespace qel::matrix_internal
