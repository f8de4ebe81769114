// The comb sort against std::sort, and the selection against std::nth_element, on uniform
// random doubles. Every iteration copies the unsorted data first, for both peers alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "qel/math/Qel_math1.h"
#include "qel/platform/rtl/random.h"

namespace {

std::vector<double> RandomData(int64_t n) {
  qel::SetRandSeed(20240601);
  std::vector<double> d(static_cast<size_t>(n));
  for (double& x : d) x = qel::Random();
  return d;
}

void BM_SortArray(benchmark::State& state) {
  const auto data = RandomData(state.range(0));
  std::vector<double> work;
  for (auto _ : state) {
    work = data;
    qel::SortArray(work, true);
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_std_sort(benchmark::State& state) {
  const auto data = RandomData(state.range(0));
  std::vector<double> work;
  for (auto _ : state) {
    work = data;
    std::sort(work.begin(), work.end());
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The median: the rank a percentile of 50 asks for.
void BM_QuickSelect(benchmark::State& state) {
  const auto data = RandomData(state.range(0));
  const auto n = static_cast<int32_t>(state.range(0));
  std::vector<double> work;
  for (auto _ : state) {
    work = data;
    benchmark::DoNotOptimize(qel::QuickSelect(work, n / 2, 0, n - 1));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_std_nth_element(benchmark::State& state) {
  const auto data = RandomData(state.range(0));
  const auto n = state.range(0);
  std::vector<double> work;
  for (auto _ : state) {
    work = data;
    std::nth_element(work.begin(), work.begin() + n / 2, work.end());
    benchmark::DoNotOptimize(work[static_cast<size_t>(n / 2)]);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// 10^3 .. 10^6 with the usual timing; 10^7 with a few iterations only.
#define QEL_SIZES(fn)                                                                      \
  BENCHMARK(fn)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond); \
  BENCHMARK(fn)->Arg(10000000)->Iterations(2)->Unit(benchmark::kMillisecond)

QEL_SIZES(BM_SortArray);
QEL_SIZES(BM_std_sort);
QEL_SIZES(BM_QuickSelect);
QEL_SIZES(BM_std_nth_element);

}  // namespace
