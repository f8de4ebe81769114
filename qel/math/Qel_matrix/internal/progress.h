// One step of the process-wide progress protocol.
#pragma once

#include "qel/base/Qel_qelbase/progress.h"

namespace qel::matrix_internal {

inline void StepProgress() {
  const double state = ProcStat.fetch_add(1.0) + 1.0;
  if (const FeedBackProcType feedback = MathFeedBackProc) feedback(state);
}

}  // namespace qel::matrix_internal
