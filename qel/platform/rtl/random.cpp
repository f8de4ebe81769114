#include "qel/platform/rtl/random.h"

#include <atomic>
#include <chrono>

namespace qel {

namespace {
// Fixed start value, so a process that never reseeds draws the same sequence every run.
constinit std::atomic<uint32_t> gSeed{0};

// Advances the state atomically, so threads drawing at once never lose or repeat a step.
uint32_t NextState() {
  uint32_t old = gSeed.load(std::memory_order_relaxed);
  uint32_t next;
  do {
    next = old * 134775813u + 1u;
  } while (!gSeed.compare_exchange_weak(old, next, std::memory_order_relaxed));
  return next;
}
}  // namespace

double Random() { return static_cast<double>(NextState()) * (1.0 / 4294967296.0); }

int32_t Random(int32_t Range) {
  const int64_t prod = static_cast<int64_t>(NextState()) * static_cast<int64_t>(Range);
  return static_cast<int32_t>(prod >> 32);  // arithmetic shift: (-Range, 0] for a negative Range
}

int32_t RandSeed() { return static_cast<int32_t>(gSeed.load(std::memory_order_relaxed)); }
void SetRandSeed(int32_t Seed) { gSeed.store(static_cast<uint32_t>(Seed), std::memory_order_relaxed); }

void Randomize() {
  const auto t = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  SetRandSeed(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(t) ^ (static_cast<uint64_t>(t) >> 32))));
}

}  // namespace qel
