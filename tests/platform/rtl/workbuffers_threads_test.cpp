// The work-buffer cache in a process that forks while other threads use it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "qel/platform/rtl/workbuffers.h"
#include "tests/support/child.h"

namespace qel {
namespace {

// Threads that take a buffer from the cache and give it back, again and again until stopped, so
// that one of them is nearly always inside the cache's lock. Once each has made its buffer they
// allocate nothing more, so a fork finds none of them inside the allocator (AddressSanitizer's
// takes no fork handlers).
class Churn {
 public:
  explicit Churn(int Threads) {
    for (int t = 0; t < Threads; ++t)
      FThreads.emplace_back([this, t] {
        const size_t n = size_t{1} << (14 + t);
        bool first = true;
        while (!FStop.load(std::memory_order_relaxed)) {
          TWorkBuffer a(n);
          a.get()[0] = 1.0;
          if (std::exchange(first, false)) ++FRunning;
        }
      });
    while (FRunning.load() < Threads) std::this_thread::yield();
  }
  ~Churn() {
    FStop = true;
    for (std::thread& t : FThreads) t.join();
  }

 private:
  std::atomic<bool> FStop{false};
  std::atomic<int> FRunning{0};
  std::vector<std::thread> FThreads;
};

// A child forked while other threads are inside the cache takes and gives back large buffers
// and ends; a child that blocks is killed after 30 s and counts as failed.
TEST(WorkBufferThreads, AChildForkedWhileThreadsUseTheCacheFinishes) {
  Churn churn(3);
  int failed = 0;
  for (int child = 0; child < 20; ++child) {
    const auto r = qeltest::InChildWithin(
        [] {
          for (size_t n : {size_t{1} << 14, size_t{1} << 16, size_t{1} << 14}) {
            TWorkBuffer b(n);
            std::fill_n(b.get(), n, 2.0);
          }
          return 0;
        },
        30);
    if (r != 0) ++failed;
  }
  EXPECT_EQ(failed, 0);
}

// A buffer another thread holds at the fork is never given back in the child (that thread does
// not exist there), so the child's cache never hands it out, also after the child's own buffers
// came back to it.
TEST(WorkBufferThreads, ABufferHeldByAnotherThreadAtTheForkIsNotHandedOutInTheChild) {
  static constexpr size_t kSize = size_t{1} << 15;
  std::mutex lock;
  std::condition_variable changed;
  double* held = nullptr;
  bool release = false;
  std::thread holder([&] {
    TWorkBuffer b(kSize);
    std::unique_lock<std::mutex> guard(lock);
    held = b.get();
    changed.notify_all();
    changed.wait(guard, [&] { return release; });
  });
  {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return held != nullptr; });
  }
  const double* const other = held;
  const auto r = qeltest::InChildWithin(
      [other] {
        for (int round = 0; round < 2; ++round) {
          std::vector<TWorkBuffer> taken;
          for (int i = 0; i < 4; ++i) {
            taken.emplace_back(kSize);
            if (taken.back().get() == other) return 1;
          }
        }
        return 0;
      },
      30);
  {
    std::lock_guard<std::mutex> guard(lock);
    release = true;
  }
  changed.notify_all();
  holder.join();
  EXPECT_EQ(r, 0);
}

}  // namespace
}  // namespace qel
