// Locks held across fork() (HoldAcrossFork).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "qel/platform/rtl/forklock.h"
#include "tests/support/child.h"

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

}  // namespace
}  // namespace qel
