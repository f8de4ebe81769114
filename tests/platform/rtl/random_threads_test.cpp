#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <latch>
#include <thread>
#include <vector>

#include "qel/platform/rtl/random.h"

namespace qel {
namespace {

uint32_t Step(uint32_t x) { return x * 134775813u + 1u; }

// Threads drawing at once must share out the generator's states: each draw takes exactly one
// step, no step is lost to a race and no state is handed out twice.
TEST(RandomThreads, ConcurrentDrawsTakeOneStepEach) {
  constexpr int kThreads = 8;
  constexpr int kDraws = 20000;
  constexpr uint32_t kSeed = 0x9E3779B9u;
  SetRandSeed(static_cast<int32_t>(kSeed));

  // Even threads record the states behind Random(); odd ones draw bounded values.
  std::vector<std::vector<uint32_t>> states(kThreads);
  std::vector<int> outOfRange(kThreads, 0);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      auto& mine = states[static_cast<size_t>(t)];
      if (t % 2 == 0) mine.reserve(kDraws);
      start.arrive_and_wait();
      for (int i = 0; i < kDraws; ++i) {
        if (t % 2 == 0) {
          mine.push_back(static_cast<uint32_t>(Random() * 4294967296.0));
        } else {
          const int32_t r = Random(1000);
          if (r < 0 || r >= 1000) ++outOfRange[static_cast<size_t>(t)];
        }
      }
    });
  }
  for (auto& th : threads) th.join();

  std::vector<uint32_t> serial;
  serial.reserve(kThreads * kDraws);
  uint32_t x = kSeed;
  for (int i = 0; i < kThreads * kDraws; ++i) serial.push_back(x = Step(x));
  EXPECT_EQ(static_cast<uint32_t>(RandSeed()), x);

  std::vector<uint32_t> drawn;
  for (const auto& s : states) drawn.insert(drawn.end(), s.begin(), s.end());
  ASSERT_EQ(drawn.size(), size_t{kThreads / 2} * kDraws);
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(std::adjacent_find(drawn.begin(), drawn.end()), drawn.end()) << "a state was drawn twice";
  std::sort(serial.begin(), serial.end());
  EXPECT_TRUE(std::includes(serial.begin(), serial.end(), drawn.begin(), drawn.end()))
      << "a drawn state is not on the serial sequence";
  for (int n : outOfRange) EXPECT_EQ(n, 0);
}

}  // namespace
}  // namespace qel
