// How many threads the unit's threaded routines use.
#pragma once

#include <atomic>
#include <cstddef>

namespace qel::matrix_internal {

// Of Asked threads (at least 1), as many as Work units of work pay for at MinWork units a
// thread: a thread woken for less work costs more than it saves. Every count gives the same
// results, so the choice is only one of speed.
size_t ThreadsFor(size_t Asked, double Work, double MinWork);

// Tests set it to run small cases on every thread asked.
extern std::atomic<bool> gUseAllThreads;

}  // namespace qel::matrix_internal
