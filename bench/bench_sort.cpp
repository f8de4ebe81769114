// The comb sort against std::sort and Highway's vqsort, the selection against
// std::nth_element, on uniform random doubles. Every iteration sorts input it has not seen:
// small sizes take the next array of a pool of random arrays (copied into the work array
// inside the timed region, the same for every peer), large sizes get a new array drawn with
// the timer paused.
#include <benchmark/benchmark.h>
#include <emmintrin.h>
#include <hwy/contrib/sort/vqsort.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "qel/math/Qel_math1.h"

namespace {

constexpr size_t kPoolElements = size_t{1} << 22;  // 32 MiB of doubles

uint64_t gState = 0x2545F4914F6CDD1Dull;

void Draw(std::vector<double>& d) {
  for (double& x : d) {
    gState ^= gState << 13, gState ^= gState >> 7, gState ^= gState << 17;
    x = static_cast<double>(gState >> 11) * 0x1p-53;
  }
}

// Fresh input for each iteration.
class TInput {
 public:
  explicit TInput(int64_t n) : FWork(static_cast<size_t>(n)) {
    const size_t count = kPoolElements / FWork.size();
    if (count >= 8) {
      FPool.resize(count, std::vector<double>(FWork.size()));
      for (auto& a : FPool) Draw(a);
    }
  }
  // Before the timed part (the timer runs).
  std::vector<double>& Next(benchmark::State& state) {
    if (!FPool.empty()) {
      const auto& src = FPool[FIndex++ % FPool.size()];
      std::memcpy(FWork.data(), src.data(), src.size() * sizeof(double));
    } else {
      state.PauseTiming();
      Draw(FWork);
      state.ResumeTiming();
    }
    return FWork;
  }

 private:
  std::vector<double> FWork;
  std::vector<std::vector<double>> FPool;
  size_t FIndex = 0;
};

// The comb sort as the library had it before its passes ran on vectors: the yardstick of the
// speed-up. Same passes, exchanges and progress steps.
double Lesser(double x, double y) { return _mm_cvtsd_f64(_mm_min_sd(_mm_set_sd(x), _mm_set_sd(y))); }
double Greater(double x, double y) { return _mm_cvtsd_f64(_mm_max_sd(_mm_set_sd(x), _mm_set_sd(y))); }

void ScalarCombSort(double* d, size_t n) {
  int64_t gap = static_cast<int64_t>(n);
  bool swapped;
  do {
    gap = gap * 10000 / 13000;
    if (gap == 0) gap = 1;
    const size_t g = static_cast<size_t>(gap);
    const size_t end = n - g;
    swapped = false;
    if (g == 1) {
      double carry = d[0];
      for (size_t i = 0; i < end; ++i) {
        const double b = d[i + 1];
        d[i] = Lesser(b, carry);
        swapped |= b < carry;
        carry = Greater(carry, b);
      }
      d[end] = carry;
    } else {
      for (size_t i = 0; i < end; ++i) {
        const double a = d[i];
        const double b = d[i + g];
        d[i] = Lesser(b, a);
        d[i + g] = Greater(a, b);
        swapped |= b < a;
      }
    }
    const double state = qel::ProcStat.fetch_add(1.0) + 1.0;
    if (const qel::FeedBackProcType feedback = qel::MathFeedBackProc) feedback(state);
  } while (gap != 1 || swapped);
}

void BM_SortArray(benchmark::State& state) {
  TInput input(state.range(0));
  for (auto _ : state) {
    auto& work = input.Next(state);
    qel::SortArray(work, true);
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ScalarCombSort(benchmark::State& state) {
  TInput input(state.range(0));
  for (auto _ : state) {
    auto& work = input.Next(state);
    ScalarCombSort(work.data(), work.size());
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_std_sort(benchmark::State& state) {
  TInput input(state.range(0));
  for (auto _ : state) {
    auto& work = input.Next(state);
    std::sort(work.begin(), work.end());
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Which of Highway's targets vqsort dispatches to (the best the machine supports), in the
// report's header.
const bool gHwyTargetNamed = [] {
  const int64_t targets = hwy::SupportedTargets();
  benchmark::AddCustomContext("hwy target", hwy::TargetName(targets & -targets));
  return true;
}();

void BM_hwy_VQSort(benchmark::State& state) {
  TInput input(state.range(0));
  const hwy::Sorter sorter;
  for (auto _ : state) {
    auto& work = input.Next(state);
    sorter(work.data(), work.size(), hwy::SortAscending());
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The median: the rank a percentile of 50 asks for.
void BM_QuickSelect(benchmark::State& state) {
  TInput input(state.range(0));
  const auto n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    auto& work = input.Next(state);
    benchmark::DoNotOptimize(qel::QuickSelect(work, n / 2, 0, n - 1));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_std_nth_element(benchmark::State& state) {
  TInput input(state.range(0));
  const auto n = state.range(0);
  for (auto _ : state) {
    auto& work = input.Next(state);
    std::nth_element(work.begin(), work.begin() + n / 2, work.end());
    benchmark::DoNotOptimize(work[static_cast<size_t>(n / 2)]);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// 10^3 .. 10^7; the large sizes run until the usual minimum time has passed.
#define QEL_SIZES(fn) \
  BENCHMARK(fn)->RangeMultiplier(10)->Range(1000, 10000000)->Unit(benchmark::kMicrosecond)->MinTime(1.0)
// The sorts also at doubled sizes: time(2n) / time(n) shows where the passes leave the caches,
// for doublings that cover 10^5 .. 10^7 and beyond.
#define QEL_SORT_SIZES(fn)            \
  BENCHMARK(fn)                       \
      ->Arg(1000)                     \
      ->Arg(10000)                    \
      ->Arg(100000)                   \
      ->Arg(200000)                   \
      ->Arg(400000)                   \
      ->Arg(500000)                   \
      ->Arg(1000000)                  \
      ->Arg(2000000)                  \
      ->Arg(4000000)                  \
      ->Arg(5000000)                  \
      ->Arg(10000000)                 \
      ->Arg(20000000)                 \
      ->Unit(benchmark::kMicrosecond) \
      ->MinTime(1.0)

QEL_SORT_SIZES(BM_SortArray);
QEL_SIZES(BM_ScalarCombSort);
QEL_SORT_SIZES(BM_std_sort);
QEL_SORT_SIZES(BM_hwy_VQSort);
QEL_SIZES(BM_QuickSelect);
QEL_SIZES(BM_std_nth_element);

}  // namespace
