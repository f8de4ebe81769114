// The vector's sort, order statistics and sums beside their standard peers, on uniform random
// doubles: SortElems against std::sort, Percentile and Quartiles against std::nth_element, MeanVar
// and DotProduct against a plain loop. Sorts start from the unsorted data in every iteration:
// both sides copy it in the timed region (the order statistics sort a copy of their own).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "qel/math/Qel_vector.h"
#include "qel/platform/rtl/random.h"

namespace {

// Seeds the generator anew on every call, so equal n and seed give equal data: a routine and its
// peer run on the same numbers though each draws its own copy.
std::vector<double> RandomData(int64_t n, int32_t seed = 20240601) {
  qel::SetRandSeed(seed);
  std::vector<double> d(static_cast<size_t>(n));
  for (double& x : d) x = qel::Random();
  return d;
}

// The vector takes its size from d before the copy. The size goes through int, which the largest
// input here, 10^7 elements, fits.
void Load(qel::TVector& v, const std::vector<double>& d) {
  v.Resize(static_cast<int>(d.size()));
  v.CopyFrom(d, 0, 0, 1);
}

// Turns the iteration count into elements per second. Call it after the timing loop, when the
// count is complete; the dot products count a pair as one item.
void Items(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * state.range(0)); }

void BM_SortElems(benchmark::State& state) {
  const auto data = RandomData(state.range(0));
  qel::TVector v;
  Load(v, data);
  for (auto _ : state) {
    // The sort works in place, so without this reload every iteration after the first would sort
    // data already in order.
    v.CopyFrom(data, 0, 0, 1);
    v.SortElems(true, 0, 0);
    benchmark::DoNotOptimize(v.GetVal(1));
  }
  Items(state);
}

void BM_std_sort(benchmark::State& state) {
  const auto data = RandomData(state.range(0));
  std::vector<double> work;
  for (auto _ : state) {
    // Only the first assignment has to allocate; later ones reuse the capacity, so they cost a
    // plain copy.
    work = data;
    std::sort(work.begin(), work.end());
    benchmark::DoNotOptimize(work.data());
  }
  Items(state);
}

void BM_Percentile(benchmark::State& state) {
  qel::TVector v;
  Load(v, RandomData(state.range(0)));
  // Loading once is enough here, as the vector's own data stays unsorted between iterations.
  for (auto _ : state) benchmark::DoNotOptimize(v.Percentile(50, 0, 0));
  Items(state);
}

void BM_std_nth_element(benchmark::State& state) {
  const auto data = RandomData(state.range(0));
  // Zero-based rank: for n = 1000 it is 500, the 501st smallest value.
  const auto mid = static_cast<ptrdiff_t>(data.size() / 2);
  std::vector<double> work;
  for (auto _ : state) {
    work = data;
    std::nth_element(work.begin(), work.begin() + mid, work.end());
    benchmark::DoNotOptimize(work[static_cast<size_t>(mid)]);
  }
  Items(state);
}

void BM_Quartiles(benchmark::State& state) {
  qel::TVector v;
  Load(v, RandomData(state.range(0)));
  double q1 = 0, q2 = 0, q3 = 0;
  for (auto _ : state) {
    v.Quartiles(0, 0, q1, q2, q3);
    benchmark::DoNotOptimize(q1 + q2 + q3);
  }
  Items(state);
}

// Three ranks: the median first, then each quartile within its half.
void BM_std_nth_element_x3(benchmark::State& state) {
  const auto data = RandomData(state.range(0));
  const auto n = static_cast<ptrdiff_t>(data.size());
  std::vector<double> work;
  for (auto _ : state) {
    work = data;
    const auto b = work.begin();
    // This call must come first: it leaves nothing larger before n / 2 and nothing smaller after
    // it, so each quartile can be sought in one half. For n = 1000, rank 250 lies in 0..499 and
    // rank 750 in 501..999; the median at 500 is already in place.
    std::nth_element(b, b + n / 2, work.end());
    std::nth_element(b, b + n / 4, b + n / 2);
    std::nth_element(b + n / 2 + 1, b + 3 * n / 4, work.end());
    benchmark::DoNotOptimize(work[static_cast<size_t>(n / 4)] + work[static_cast<size_t>(3 * n / 4)]);
  }
  Items(state);
}

void BM_MeanVar(benchmark::State& state) {
  qel::TVector v;
  Load(v, RandomData(state.range(0)));
  double mean = 0, var = 0;
  for (auto _ : state) {
    v.MeanVar(0, 0, mean, var);
    benchmark::DoNotOptimize(mean + var);
  }
  Items(state);
}

void BM_loop_MeanVar(benchmark::State& state) {
  const auto data = RandomData(state.range(0));
  for (auto _ : state) {
    double s = 0, q = 0;
    for (const double x : data) {
      s += x;
      q += x * x;
    }
    const double n = static_cast<double>(data.size());
    // Mean plus sample variance, added so that one kept value needs both sums. For 1, 2, 3: s = 6
    // and q = 14, giving 2 + (14 - 12) / 2 = 3. The divisor n - 1 needs at least two elements.
    benchmark::DoNotOptimize(s / n + (q - s * s / n) / (n - 1));
  }
  Items(state);
}

void BM_DotProduct(benchmark::State& state) {
  qel::TVector a, b;
  // Two seeds keep the operands different; the plain loop uses the same pair.
  Load(a, RandomData(state.range(0), 1));
  Load(b, RandomData(state.range(0), 2));
  for (auto _ : state) benchmark::DoNotOptimize(a.DotProduct(&b));
  Items(state);
}

void BM_loop_DotProduct(benchmark::State& state) {
  const auto x = RandomData(state.range(0), 1), y = RandomData(state.range(0), 2);
  for (auto _ : state) {
    double s = 0;
    for (size_t i = 0; i < x.size(); ++i) s += x[i] * y[i];
    benchmark::DoNotOptimize(s);
  }
  Items(state);
}

// 10^3 .. 10^6 with the usual timing; 10^7 with a few iterations only.
#define QEL_SIZES(fn)                                                                      \
  BENCHMARK(fn)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond); \
  BENCHMARK(fn)->Arg(10000000)->Iterations(3)->Unit(benchmark::kMillisecond)

// Each use registers its function twice, for five sizes in all, with a routine next to its peer in
// the report.
QEL_SIZES(BM_SortElems);
QEL_SIZES(BM_std_sort);
QEL_SIZES(BM_Percentile);
QEL_SIZES(BM_std_nth_element);
QEL_SIZES(BM_Quartiles);
QEL_SIZES(BM_std_nth_element_x3);
QEL_SIZES(BM_MeanVar);
QEL_SIZES(BM_loop_MeanVar);
QEL_SIZES(BM_DotProduct);
QEL_SIZES(BM_loop_DotProduct);

}  // namespace
