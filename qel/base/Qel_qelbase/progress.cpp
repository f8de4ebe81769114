/*
 * Defines the shared progress state, constant-initialised so that even early start-up code can use
 * it.
 */
#include "qel/base/Qel_qelbase/progress.h"

namespace qel {

constinit std::atomic<double> ProcStat{0.0};
constinit double LastProcStat = 0.0;
constinit std::atomic<bool> AbortMathProc{false};
constinit FeedBackProcType MathFeedBackProc = nullptr;

}  // namespace qel
