// Process-wide locks that a forked child may need. fork() copies only the thread that calls it:
// a lock that another thread held at that moment stays held in the child for ever, and the
// child's first use of it blocks. A lock given to HoldAcrossFork is taken before every fork of
// the process and let go again on both sides (as the C library does with its allocator's locks),
// so the child finds it free and the data it guards consistent; a fork waits until no other
// thread is inside it. Data that another thread had taken out from under the lock stays with
// that thread, which does not exist in the child: the child never gets it back.
//
// The handlers are installed by the start-up of the library that owns the lock, which runs when
// the library is loaded, before any thread of the host can exist (as the C library's own locks
// are covered from the start). The C library runs the prepare handlers in the reverse order of
// their installation, and lets go of its own lock while it runs each one. So a host's prepare
// handlers, installed later, run before the libraries': a host that takes its lock H in a
// prepare handler, and holds H while it calls the libraries, gets H first at a fork too, the
// order of its own work. And no handler of the libraries is installed while a fork runs the
// prepare handlers, which would skip it for that fork and let the child inherit its lock held.
//
// A host that loads the libraries with dlopen after installing its own handlers gets the other
// order: their prepare handlers then run before the host's, so a fork deadlocks when another
// thread holds H and waits for a library's lock. Such a host loads the libraries before
// installing its handlers, or holds no lock that its prepare handler takes while it calls them.
//
// Among the libraries' own locks the same rule holds: a lock that may be taken while another is
// held is installed before that other one (its prepare handler then runs after the other's).
#pragma once

#include <pthread.h>

#include <mutex>

namespace qel {

// The once flag of a lock's handlers: one per lock, so that a lock is never installed twice (a
// second prepare handler would wait for the first).
template <std::mutex& Lock>
inline pthread_once_t ForkHandlersOnce = PTHREAD_ONCE_INIT;

// Installs the fork handlers of Lock (a lock of static storage), once per process: the first
// call counts. Called from the start-up of the library that owns Lock. InChild, if given, runs
// in the child while the lock is still held, to drop what belonged to the parent's other threads.
template <std::mutex& Lock, void (*InChild)() = nullptr>
void HoldAcrossFork() {
  pthread_once(&ForkHandlersOnce<Lock>, [] {
    pthread_atfork([] { Lock.lock(); }, [] { Lock.unlock(); },
                   [] {
                     if constexpr (InChild != nullptr) InChild();
                     Lock.unlock();
                   });
  });
}

}  // namespace qel
