// The progress protocol of the unit's long routines.
#pragma once

#include "qel/base/Qel_qelbase/progress.h"

namespace qel::math2_internal {

// ProcStat grows by Amount and MathFeedBackProc, when set, is called with the new value.
inline void StepProgress(double Amount = 1.0) {
  const double state = ProcStat.fetch_add(Amount) + Amount;
  if (const FeedBackProcType feedback = MathFeedBackProc) feedback(state);
}

inline bool AbortRequested() { return AbortMathProc.load(); }

}  // namespace qel::math2_internal
