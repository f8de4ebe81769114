// A host that installs a fork handler of its own. The handler stays for the rest of the process,
// so the scenario runs in a process of its own (ExpectZeroInFreshProcess).
#pragma once

#include <pthread.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "tests/support/child.h"

namespace qeltest {

inline constinit std::mutex gHostLock;
// Forks waiting for H in the prepare handler. The worker below would take H again the moment it
// lets go, and a mutex is not fair: a fork could starve behind it, and the fault looked for here
// is a fork that never returns.
inline constinit std::atomic<int> gForksWaiting{0};

// At start-up the host installs a fork handler that takes its lock H, then calls Work (a call that
// takes a lock of the libraries) once. A thread loops "lock H; Work(); unlock H", standing back
// while a fork waits for H, and the calling thread forks Forks times, each child ending at once. 0
// when every fork returned and every child ended; a fork that does not return is left to the
// caller's watchdog.
inline int ForksWhileAThreadWorksUnderTheHostsLock(const std::function<void()>& Work, int Forks = 20) {
  pthread_atfork(
      [] {
        ++gForksWaiting;
        gHostLock.lock();
        --gForksWaiting;
      },
      [] { gHostLock.unlock(); }, [] { gHostLock.unlock(); });
  Work();
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    while (!stop.load()) {
      {
        std::lock_guard<std::mutex> lock(gHostLock);
        Work();
      }
      while (gForksWaiting.load() > 0) std::this_thread::yield();
    }
  });
  int ended = 0;
  for (int f = 0; f < Forks; ++f)
    if (InChildWithin([] { return 0; }, 20) == 0) ++ended;
  stop = true;
  worker.join();
  return ended == Forks ? 0 : 1;
}

}  // namespace qeltest
