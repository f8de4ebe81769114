// Progress and abort, shared by every package of the process.
//
// After each outer step a long computation adds 1 to ProcStat, calls MathFeedBackProc (when
// set) with the new value and, if it polls, stops when AbortMathProc is set. ProcStat only
// grows: it is never reset per computation. It is atomic because some computations add to it
// from worker threads.
#pragma once

#include <atomic>

#include "qel/base/Qel_qelbase/events.h"
#include "qel/base/qelfundix_export.h"

namespace qel {

extern QELFUNDIX_EXPORT std::atomic<double> ProcStat;
extern QELFUNDIX_EXPORT double LastProcStat;  // unused; kept beside ProcStat for hosts that read it
extern QELFUNDIX_EXPORT std::atomic<bool> AbortMathProc;
extern QELFUNDIX_EXPORT FeedBackProcType MathFeedBackProc;  // nullptr: none assigned

}  // namespace qel
