// Runs a function on a thread of its own that may run on one processor only (the first of the
// caller's), as a host would pin a thread. False when the thread could not be pinned (the
// function did not run).
#pragma once

#include <sched.h>

#include <thread>

namespace qeltest {

template <class F>
bool OnOneProcessor(F&& f) {
  bool ran = false;
  std::thread t([&f, &ran] {
    cpu_set_t all, one;
    CPU_ZERO(&one);
    if (sched_getaffinity(0, sizeof all, &all) == 0)
      for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) {
          CPU_SET(c, &one);
          break;
        }
    if (sched_setaffinity(0, sizeof one, &one) != 0) return;
    f();
    ran = true;
  });
  t.join();
  return ran;
}

}  // namespace qeltest
