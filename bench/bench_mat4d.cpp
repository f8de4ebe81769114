// The four layer reductions of TMat4D on a 512 x 512 x 16 x 8 block (256 MiB) at 1, 2, 4, 8 and all
// processors, beside a plain single-threaded loop over a contiguous buffer of the same cells that
// computes the same results (column fastest, as one would write it by hand: every (layer, time
// slot) slab is added onto a row-major accumulator, which the compiler vectorises).
//
// BM_LayoutMean_* repeat the measurement that chose the cell layout: the mean of every pixel,
// one destination column per task as the reductions hand them out, on one buffer with the time
// slot fastest (the layout in use) and one with the column fastest.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <thread>
#include <vector>

#include "qel/base/Qel_univconst/constants.h"
#include "qel/math/Qel_matrix.h"
#include "qel/platform/rtl/random.h"

namespace {

constexpr int NX = 512, NY = 512, NZ = 16, NT = 8;
constexpr size_t kCells = size_t{NX} * NY * NZ * NT;
constexpr size_t kPixels = size_t{NX} * NY;

enum Op { kMean, kMax, kMin, kStdDev };

// The cells, the same in the component and in the plain buffer (column fastest there).
struct Block {
  qel::TMat4D m;
  std::vector<double> flat = std::vector<double>(kCells);
  Block() {
    m.Resize(NX, NY, NZ, NT);
    qel::SetRandSeed(314159);
    m.FillRandomUniform(-1000, 1000);
    for (int t = 1; t <= NT; ++t)
      for (int z = 1; z <= NZ; ++z)
        for (int y = 1; y <= NY; ++y)
          for (int x = 1; x <= NX; ++x)
            flat[((size_t(t - 1) * NZ + size_t(z - 1)) * NY + size_t(y - 1)) * NX + size_t(x - 1)] =
                m.GetVal(x, y, z, t);
  }
};

Block& TheBlock() {
  static Block b;
  return b;
}

int AllThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}

void Cells(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kCells)); }

void BM_Reduction(benchmark::State& state) {
  const Op op = static_cast<Op>(state.range(0));
  const int threads = state.range(1) > 0 ? static_cast<int>(state.range(1)) : AllThreads();
  const qel::TMat4D& m = TheBlock().m;
  qel::TMatrix dest;
  for (auto _ : state) {
    switch (op) {
      case kMean: m.MeanOfLayersToMatrix(&dest, 0, 0, 0, 0, 0, 0, 0, 0, threads); break;
      case kMax: m.MaximumOfLayersToMatrix(&dest, 0, 0, 0, 0, 0, 0, 0, 0, threads); break;
      case kMin: m.MinimumOfLayersToMatrix(&dest, 0, 0, 0, 0, 0, 0, 0, 0, threads); break;
      case kStdDev: m.StdDevOfLayersToMatrix(&dest, 0, 0, 0, 0, 0, 0, 0, 0, threads); break;
    }
    benchmark::DoNotOptimize(dest.GetVal(1, 1));
  }
  state.counters["threads"] = threads;
  Cells(state);
}

void BM_PlainLoop(benchmark::State& state) {
  const Op op = static_cast<Op>(state.range(0));
  const std::vector<double>& flat = TheBlock().flat;
  std::vector<double> a(kPixels), a2(kPixels);
  const double n = double{NZ} * NT;
  for (auto _ : state) {
    const double start = op == kMax ? -qel::uc_MaxReal : op == kMin ? qel::uc_MaxReal : 0.0;
    std::fill(a.begin(), a.end(), start);
    std::fill(a2.begin(), a2.end(), 0.0);
    for (size_t slab = 0; slab < size_t{NZ} * NT; ++slab) {
      const double* p = flat.data() + slab * kPixels;
      switch (op) {
        case kMean:
          for (size_t i = 0; i < kPixels; ++i) a[i] += p[i];
          break;
        case kStdDev:
          for (size_t i = 0; i < kPixels; ++i) {
            a[i] += p[i];
            a2[i] += p[i] * p[i];
          }
          break;
        case kMax:
          for (size_t i = 0; i < kPixels; ++i) a[i] = p[i] > a[i] ? p[i] : a[i];
          break;
        case kMin:
          for (size_t i = 0; i < kPixels; ++i) a[i] = p[i] < a[i] ? p[i] : a[i];
          break;
      }
    }
    if (op == kMean)
      for (double& v : a) v /= n;
    if (op == kStdDev)
      for (size_t i = 0; i < kPixels; ++i) {
        const double mean = a[i] / n, var = a2[i] / n - mean * mean;
        a[i] = std::sqrt(var < 0 ? 0 : var);
      }
    benchmark::DoNotOptimize(a.data());
  }
  Cells(state);
}

// Mean of every pixel, one column per step, on a buffer whose cell (x, y, z, t) lies at At.
template <class At>
void LayoutMean(benchmark::State& state, const std::vector<double>& buf, At at) {
  std::vector<double> dest(kPixels);
  for (auto _ : state) {
    for (int x = 0; x < NX; ++x)
      for (int y = 0; y < NY; ++y) {
        double s = 0;
        for (int z = 0; z < NZ; ++z)
          for (int t = 0; t < NT; ++t) s += buf[at(x, y, z, t)];
        dest[size_t(x) * NY + size_t(y)] = s / (NZ * NT);
      }
    benchmark::DoNotOptimize(dest.data());
  }
  Cells(state);
}

void BM_LayoutMean_TimeSlotFastest(benchmark::State& state) {
  static const std::vector<double> buf(kCells, 1.0);
  LayoutMean(state, buf, [](int x, int y, int z, int t) {
    return ((size_t(x) * NY + size_t(y)) * NZ + size_t(z)) * NT + size_t(t);
  });
}

void BM_LayoutMean_ColumnFastest(benchmark::State& state) {
  LayoutMean(state, TheBlock().flat, [](int x, int y, int z, int t) {
    return ((size_t(t) * NZ + size_t(z)) * NY + size_t(y)) * NX + size_t(x);
  });
}

}  // namespace

BENCHMARK(BM_Reduction)
    ->ArgNames({"op", "threads"})
    ->ArgsProduct({{kMean, kMax, kMin, kStdDev}, {1, 2, 4, 8, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PlainLoop)->ArgName("op")->DenseRange(kMean, kStdDev)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LayoutMean_TimeSlotFastest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LayoutMean_ColumnFastest)->Unit(benchmark::kMillisecond)->UseRealTime();
