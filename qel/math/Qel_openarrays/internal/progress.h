// One step of the progress protocol: ProcStat grows by 1 and MathFeedBackProc, when set, is
// called with the new value.
#pragma once

#include "qel/base/Qel_qelbase.h"

namespace qel::openarrays_internal {

inline void StepProgress() {
  const double state = ProcStat.fetch_add(1.0) + 1.0;
  if (const FeedBackProcType feedback = MathFeedBackProc) feedback(state);
}

// A step followed by the poll of the abort flag: true when the computation is to stop.
inline bool StepAndPollAbort() {
  StepProgress();
  return AbortMathProc.load();
}

}  // namespace qel::openarrays_internal
