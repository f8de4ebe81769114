// Worker threads shared by the whole process, for the few routines that spread one call over
// several processors. The pool starts on first use with one thread per processor the process may
// run on, and is joined at exit; its threads sleep while no call needs them.
#pragma once

#include <cstddef>
#include <functional>

#include "qel/platform/qelrtl_export.h"

namespace qel {

// The processors this process may run on (the calling thread's affinity), at least 1.
QELRTL_EXPORT int ProcessorCount();

// Runs Task(Index, Worker) once for every Index in 0 .. Count - 1, the indices handed out in
// ascending order to at most Workers threads of the pool (Worker 1 .. Workers) and, with
// CallerWorks, to the calling thread (Worker 0); a Worker number belongs to one thread for the
// whole call, so it can pick that thread's scratch.
//
// The calling thread runs Pass() after each task it ran itself; otherwise it sleeps until tasks
// end on pool threads and then runs it. Once Pass returns false no further index is handed out.
// The call returns only when every task that began has ended, whichever way it leaves: the first
// exception of a task stops the hand-out and is raised on the calling thread after that, as is an
// exception of Pass or of a task the caller ran.
//
// Without a pool thread to serve it (Workers 0, a call from inside a task, or the pool gone or
// without threads) the calling thread runs every task itself, Pass after each. Calls from several
// threads share the pool, first come first served.
QELRTL_EXPORT void RunOnWorkers(size_t Workers, size_t Count, bool CallerWorks,
                                const std::function<void(size_t Index, size_t Worker)>& Task,
                                const std::function<bool()>& Pass);

}  // namespace qel
