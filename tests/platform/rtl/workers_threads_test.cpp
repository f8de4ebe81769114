// The process-wide pool of worker threads and RunOnWorkers.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "qel/platform/rtl/workers.h"
#include "tests/support/child.h"
#include "tests/support/one_processor.h"
#include "tests/support/sanitizers.h"

namespace qel {
namespace {

// What one call saw: the runs of each index, the workers and threads that ran them.
struct Runs {
  explicit Runs(size_t Count) : each(Count) {}
  std::vector<std::atomic<int>> each;
  std::mutex lock;
  std::set<size_t> workers;
  std::set<std::thread::id> threads;
  void Add(size_t i, size_t worker) {
    ++each[i];
    std::lock_guard<std::mutex> guard(lock);
    workers.insert(worker);
    threads.insert(std::this_thread::get_id());
  }
};

TEST(WorkersThreads, EveryIndexRunsOnceOnTheWorkersAllowed) {
  struct Case {
    size_t workers, count;
    bool callerWorks;
  };
  for (const Case c : {Case{0, 10, false}, Case{0, 10, true}, Case{1, 50, false}, Case{3, 200, true},
                       Case{3, 200, false}, Case{64, 500, true}, Case{8, 1, false}, Case{4, 0, true}}) {
    SCOPED_TRACE(testing::Message() << c.workers << " workers, " << c.count << " tasks, caller " << c.callerWorks);
    Runs runs(c.count);
    size_t passes = 0;
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> passOffCaller{false};
    RunOnWorkers(
        c.workers, c.count, c.callerWorks,
        [&](size_t i, size_t worker) {
          std::this_thread::sleep_for(std::chrono::microseconds(20));
          runs.Add(i, worker);
        },
        [&] {
          ++passes;
          if (std::this_thread::get_id() != caller) passOffCaller = true;
          return true;
        });
    for (size_t i = 0; i < c.count; ++i) EXPECT_EQ(runs.each[i].load(), 1) << i;
    EXPECT_FALSE(passOffCaller.load());
    EXPECT_LE(passes, c.count + 1);
    EXPECT_GE(passes, c.count > 0 ? 1u : 0u);
    for (size_t w : runs.workers) EXPECT_LE(w, c.workers);
    // Worker 0 is the caller's: it runs tasks when it may, or when no pool thread serves the call.
    const bool callerRan = runs.threads.count(caller) > 0;
    if (c.workers > 0 && !c.callerWorks) {
      EXPECT_FALSE(callerRan);
    }
    if (c.workers == 0 && c.count > 0) {
      EXPECT_EQ(runs.threads, std::set<std::thread::id>{caller});
    }
    EXPECT_EQ(callerRan, runs.workers.count(0) > 0);
  }
}

// The call returns, whichever way it leaves, only when no task runs any more; after a stop, an
// exception of a task or of Pass, no further task begins.
TEST(WorkersThreads, EveryWayOutWaitsForTheTasksRunning) {
  enum Way { kPassFalse, kTaskThrows, kPassThrows, kCallerTaskThrows };
  for (Way way : {kPassFalse, kTaskThrows, kPassThrows, kCallerTaskThrows}) {
    SCOPED_TRACE(way);
    std::atomic<int> running{0}, begun{0};
    int passes = 0;
    const std::thread::id caller = std::this_thread::get_id();
    auto task = [&](size_t, size_t) {
      ++running;
      const int n = ++begun;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      --running;
      if (way == kTaskThrows && n == 3) throw std::runtime_error("task failed");
      if (way == kCallerTaskThrows && std::this_thread::get_id() == caller) throw std::runtime_error("task failed");
    };
    auto pass = [&] {
      ++passes;
      if (way == kPassThrows && passes == 2) throw std::runtime_error("pass failed");
      return !(way == kPassFalse && passes == 2);
    };
    try {
      RunOnWorkers(4, 1000, way == kCallerTaskThrows, task, pass);
      EXPECT_EQ(way, kPassFalse);
    } catch (const std::runtime_error& e) {
      EXPECT_NE(way, kPassFalse) << e.what();
    }
    EXPECT_EQ(running.load(), 0);
    const int atEnd = begun.load();
    EXPECT_LT(atEnd, 1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(begun.load(), atEnd);
  }
}

// A call from inside a task runs on that task's thread: the pool may be busy with the outer call.
TEST(WorkersThreads, ACallFromATaskRunsOnItsThread) {
  const size_t outer = static_cast<size_t>(ProcessorCount()) * 2;
  std::atomic<int> inner{0}, elsewhere{0};
  RunOnWorkers(
      outer, outer, false,
      [&](size_t, size_t) {
        const std::thread::id self = std::this_thread::get_id();
        RunOnWorkers(
            8, 16, false,
            [&](size_t, size_t worker) {
              ++inner;
              if (std::this_thread::get_id() != self || worker != 0) ++elsewhere;
            },
            [] { return true; });
      },
      [] { return true; });
  EXPECT_EQ(inner.load(), static_cast<int>(outer * 16));
  EXPECT_EQ(elsewhere.load(), 0);
}

TEST(WorkersThreads, CallsFromSeveralThreadsShareThePool) {
  constexpr int kHosts = 4;
  constexpr size_t kCount = 300;
  std::vector<std::thread> hosts;
  std::vector<size_t> sums(kHosts, 0);
  for (int h = 0; h < kHosts; ++h)
    hosts.emplace_back([&, h] {
      std::vector<size_t> value(kCount, 0);
      RunOnWorkers(
          8, kCount, h % 2 == 0, [&](size_t i, size_t) { value[i] = i * (h + 1); }, [] { return true; });
      for (size_t v : value) sums[h] += v;
    });
  for (std::thread& t : hosts) t.join();
  for (int h = 0; h < kHosts; ++h) EXPECT_EQ(sums[h], kCount * (kCount - 1) / 2 * (h + 1)) << h;
}

TEST(WorkersThreads, ProcessorCountIsTheCallersAffinity) {
  cpu_set_t set;
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  EXPECT_EQ(ProcessorCount(), CPU_COUNT(&set));
  int pinned = 0;
  ASSERT_TRUE(qeltest::OnOneProcessor([&] { pinned = ProcessorCount(); }));
  EXPECT_EQ(pinned, 1);
}

// The pool's threads do not live on in a forked child: it starts a pool of its own.
// ThreadSanitizer does not support threads started after a fork of a threaded process.
#ifndef QEL_TEST_TSAN
TEST(WorkersThreads, AForkedChildHasAPoolOfItsOwn) {
  // The parent's pool runs, every thread of it started and idle again at the fork: a thread just
  // starting may be inside AddressSanitizer's allocator, whose locks a child would inherit held.
  const size_t threads = static_cast<size_t>(ProcessorCount());
  std::atomic<size_t> arrived{0};
  RunOnWorkers(
      threads, threads, false,
      [&](size_t, size_t) {
        ++arrived;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (arrived.load() < threads && std::chrono::steady_clock::now() < until) std::this_thread::yield();
      },
      [] { return true; });
  const auto r = qeltest::InChildWithin(
      [] {
        std::atomic<int> ran{0};
        std::set<size_t> workers;
        std::mutex lock;
        RunOnWorkers(
            4, 200, false,
            [&](size_t, size_t worker) {
              ++ran;
              std::lock_guard<std::mutex> guard(lock);
              workers.insert(worker);
            },
            [] { return true; });
        return ran.load() == 200 && workers.count(0) == 0 ? 0 : 1;
      },
      30);
  EXPECT_EQ(r, 0);
}
#endif

}  // namespace
}  // namespace qel
