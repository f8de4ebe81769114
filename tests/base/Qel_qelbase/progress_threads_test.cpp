#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "qel/base/Qel_qelbase.h"

namespace qel {
namespace {

constexpr int kThreads = 8;

// Runs Body(thread index) on kThreads threads that start together.
template <class F>
void RunTogether(F Body) {
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      Body(t);
    });
  }
  for (auto& th : threads) th.join();
}

// Workers step the shared progress counter as a long computation does; no step may be lost.
TEST(ProgressThreads, EveryStepIsCounted) {
  constexpr int kSteps = 20000;
  AbortMathProc = false;
  const double before = ProcStat.load();
  RunTogether([](int) {
    for (int i = 0; i < kSteps && !AbortMathProc.load(); ++i) ProcStat.fetch_add(1.0);
  });
  EXPECT_EQ(ProcStat.load() - before, double(kThreads) * kSteps);
}

// An abort raised on one thread stops every other worker at its next poll; the counter still
// holds exactly the steps the workers made.
TEST(ProgressThreads, AbortStopsWorkersAndKeepsTheCountExact) {
  constexpr int kAbortAfter = 1000;
  constexpr int kLimit = 50'000'000;  // only reached if the abort is never seen
  AbortMathProc = false;
  const double before = ProcStat.load();
  std::vector<int> steps(kThreads, 0);
  RunTogether([&](int t) {
    int n = 0;
    while (n < kLimit && !AbortMathProc.load()) {
      ProcStat.fetch_add(1.0);
      ++n;
      if (t == 0 && n == kAbortAfter) AbortMathProc = true;
    }
    steps[static_cast<size_t>(t)] = n;
  });
  AbortMathProc = false;

  double total = 0;
  for (int n : steps) {
    EXPECT_LT(n, kLimit);
    total += n;
  }
  EXPECT_EQ(steps[0], kAbortAfter);
  EXPECT_EQ(ProcStat.load() - before, total);
}

}  // namespace
}  // namespace qel
