// Process-wide locks that a forked child may need. fork() copies only the thread that calls it:
// a lock that another thread held at that moment stays held in the child for ever, and the
// child's first use of it blocks. A lock given to HoldAcrossFork is taken before every fork of
// the process and let go again on both sides (as the C library does with its allocator's locks),
// so the child finds it free and the data it guards consistent; a fork waits until no other
// thread is inside it. Data that another thread had taken out from under the lock stays with
// that thread, which does not exist in the child: the child never gets it back.
#pragma once

#include <pthread.h>

#include <mutex>

namespace qel {

// Installs the fork handlers of Lock (a lock of static storage) once per process. Call it
// before every use of Lock (it costs one atomic load once installed), so that no fork can find
// the lock held before its handlers exist. InChild, if given, runs in the child while the lock
// is still held, to drop what belonged to the parent's other threads.
template <std::mutex& Lock, void (*InChild)() = nullptr>
void HoldAcrossFork() {
  static pthread_once_t once = PTHREAD_ONCE_INIT;
  pthread_once(&once, [] {
    pthread_atfork([] { Lock.lock(); }, [] { Lock.unlock(); },
                   [] {
                     if constexpr (InChild != nullptr) InChild();
                     Lock.unlock();
                   });
  });
}

}  // namespace qel
