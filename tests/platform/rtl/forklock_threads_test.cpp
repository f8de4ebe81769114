// Locks held across fork() (HoldAcrossFork).
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "qel/platform/rtl/forklock.h"
#include "qel/platform/rtl/workbuffers.h"
#include "qel/platform/rtl/workers.h"
#include "tests/support/child.h"
#include "tests/support/fork_host.h"
#include "tests/support/sanitizers.h"

namespace qel {
namespace {

constinit std::mutex gHeld;
constinit int gParentState = 0;
void DropParentState() { gParentState = 0; }

// A fork while another thread holds the lock waits until it is let go; the child finds it free,
// and the child's handler ran there (only there) before.
TEST(ForkLockThreads, AChildFindsTheLockFreeAndItsHandlerRun) {
  HoldAcrossFork<gHeld, DropParentState>();
  std::atomic<bool> holding{false}, forked{false};
  std::thread holder([&] {
    HoldAcrossFork<gHeld, DropParentState>();
    {
      std::lock_guard<std::mutex> lock(gHeld);
      gParentState = 7;
      holding = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Alive until the fork is done: a thread that ended unjoined before it would be one the child
    // never joins.
    while (!forked.load()) std::this_thread::yield();
  });
  while (!holding.load()) std::this_thread::yield();
  const auto r = qeltest::InChildWithin(
      [] {
        if (!gHeld.try_lock()) return 1;
        const int state = gParentState;
        gHeld.unlock();
        return state == 0 ? 0 : 2;
      },
      30);
  forked = true;
  holder.join();
  EXPECT_EQ(r, 0);
  std::lock_guard<std::mutex> lock(gHeld);
  EXPECT_EQ(gParentState, 7);  // the parent keeps its state
}

// The run-time layer's locks have their fork handlers from the libraries' load on, before the
// host's: a host whose own prepare handler takes its lock H, and whose thread holds H while it
// uses the layer, gets forks that return (at a fork the host's handler takes H first, then the
// layer's handlers their locks, the order of the host's own work).
TEST(ForkLockThreads, AForkReturnsWhileAThreadUsesTheLayerUnderTheHostsLock) {
  struct Case {
    std::string lock;
    std::function<void()> work;
  };
  const Case cases[] = {
      {"work-buffer cache",
       [] {
         TWorkBuffer b(size_t{1} << 15);
         b.get()[0] = 1.0;
       }},
      {"worker pool",
       [] {
         RunOnWorkers(
             2, 8, true, [](size_t, size_t) {}, [] { return true; });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lock);
    qeltest::ExpectZeroInFreshProcess([&c] { return qeltest::ForksWhileAThreadWorksUnderTheHostsLock(c.work); });
  }
}

// A host whose prepare handler is slow (the C library lets go of its own lock while it runs one),
// while three threads make their first work-buffer calls and then keep taking buffers and giving
// them back: every child still finds the cache's lock free and ends. Not under AddressSanitizer:
// the first calls allocate, and its allocator takes no fork handlers.
#ifndef QEL_TEST_ASAN
int ForksWhileThreadsMakeTheirFirstCalls() {
  pthread_atfork(
      [] {
        const timespec slow{0, 20'000'000};
        ::nanosleep(&slow, nullptr);
      },
      nullptr, nullptr);
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([&stop, t] {
      const size_t n = size_t{1} << (14 + t);
      while (!stop.load(std::memory_order_relaxed)) {
        TWorkBuffer b(n);
        b.get()[0] = 1.0;
      }
    });
  int failed = 0;
  for (int child = 0; child < 10; ++child) {
    const auto r = qeltest::InChildWithin(
        [] {
          TWorkBuffer b(size_t{1} << 14);
          b.get()[0] = 2.0;
          return 0;
        },
        20);
    if (r != 0) ++failed;
  }
  stop = true;
  for (std::thread& t : threads) t.join();
  return failed;
}

TEST(ForkLockThreads, AChildForkedWhileThreadsMakeTheirFirstWorkBufferCallsFinishes) {
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    qeltest::ExpectZeroInFreshProcess(ForksWhileThreadsMakeTheirFirstCalls);
  }
}
#endif

}  // namespace
}  // namespace qel
