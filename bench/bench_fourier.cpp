// TFastFourier's forward transform beside FFTW's in-place complex transform of the same sign for
// N = 2^8 .. 2^22, each on fresh input: every side takes the next of a pool of copies of the
// same random samples (8 MiB or at least two blocks) and refills the pool outside the timed
// region when it is used up. FFTW runs with two plans, made outside the timed region: an
// FFTW_MEASURE plan (what a user who repeats transforms of one size makes) and an FFTW_ESTIMATE
// plan. Wisdom gathered by a measured plan would turn a later estimated plan of the same size
// into the measured one, so the estimated plan is made with the wisdom set aside (and restored
// afterwards, so the measured plans of later repetitions need not measure again).
//
// BM_ratio_* alternate the two sides in one loop, blocks of calls of at least 20 us each, and
// report the median block time of each side and their ratio (qel / FFTW), which a change of the
// shared machine's load distorts least.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/alternate.h"
#include "qel/math/Qel_fourier.h"
#include "qel/platform/rtl/random.h"

namespace {

std::vector<double> FourierSamples(int64_t n) {
  qel::SetRandSeed(20261217);
  std::vector<double> d(2 * static_cast<size_t>(n));
  for (double& x : d) x = qel::Random() - 0.5;
  return d;
}

size_t FourierPoolSize(int64_t n) {
  const size_t bytes = 16 * static_cast<size_t>(n);
  return bytes >= (size_t{4} << 20) ? 2 : (size_t{8} << 20) / bytes;
}

void FourierItems(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * state.range(0)); }

void BM_TFastFourier(benchmark::State& state) {
  const auto input = FourierSamples(state.range(0));
  qel::TFastFourier f;
  f.SetSpectrumSize(static_cast<int>(state.range(0)));
  f.FData = input;
  f.Transform();  // builds the twiddle table
  std::vector<std::vector<double>> pool(FourierPoolSize(state.range(0)), input);
  size_t next = 0;
  for (auto _ : state) {
    if (next == pool.size()) {
      state.PauseTiming();
      for (auto& p : pool) std::memcpy(p.data(), input.data(), input.size() * sizeof(double));
      next = 0;
      state.ResumeTiming();
    }
    f.FData.swap(pool[next]);
    f.Transform();
    f.FData.swap(pool[next]);
    benchmark::DoNotOptimize(pool[next].data());
    ++next;
  }
  FourierItems(state);
}

// A plan of the given flags, made with the wisdom of measured plans set aside for an estimate.
fftw_plan FftwPlan(int n, fftw_complex* scratch, unsigned flags) {
  char* wisdom = nullptr;
  if ((flags & FFTW_MEASURE) == 0) {
    wisdom = fftw_export_wisdom_to_string();
    fftw_forget_wisdom();
  }
  fftw_plan plan = fftw_plan_dft_1d(n, scratch, scratch, FFTW_BACKWARD, flags);
  if (wisdom != nullptr) {
    fftw_import_wisdom_from_string(wisdom);
    std::free(wisdom);
  }
  return plan;
}

void FftwRun(benchmark::State& state, unsigned flags) {
  const auto input = FourierSamples(state.range(0));
  const int n = static_cast<int>(state.range(0));
  std::vector<fftw_complex*> pool(FourierPoolSize(n));
  for (auto& p : pool) p = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * static_cast<size_t>(n)));
  // FFTW_BACKWARD is the positive exponent, as TFastFourier's forward transform. Measuring
  // overwrites the array, so the samples are copied in afterwards.
  fftw_plan plan = FftwPlan(n, pool[0], flags);
  for (auto& p : pool) std::memcpy(p, input.data(), input.size() * sizeof(double));
  size_t next = 0;
  for (auto _ : state) {
    if (next == pool.size()) {
      state.PauseTiming();
      for (auto& p : pool) std::memcpy(p, input.data(), input.size() * sizeof(double));
      next = 0;
      state.ResumeTiming();
    }
    fftw_execute_dft(plan, pool[next], pool[next]);
    benchmark::DoNotOptimize(pool[next]);
    ++next;
  }
  fftw_destroy_plan(plan);
  for (auto& p : pool) fftw_free(p);
  FourierItems(state);
}

void FftwRatio(benchmark::State& state, unsigned flags) {
  const auto input = FourierSamples(state.range(0));
  const int n = static_cast<int>(state.range(0));
  const size_t bytes = input.size() * sizeof(double);
  const size_t poolSize = FourierPoolSize(n);
  std::vector<fftw_complex*> fpool(poolSize);
  for (auto& p : fpool) p = static_cast<fftw_complex*>(fftw_malloc(bytes));
  fftw_plan plan = FftwPlan(n, fpool[0], flags);
  for (auto& p : fpool) std::memcpy(p, input.data(), bytes);
  qel::TFastFourier f;
  f.SetSpectrumSize(n);
  f.FData = input;
  f.Transform();
  std::vector<std::vector<double>> qpool(poolSize, input);
  // Calls per block: about 20 us of work (5 n log2 n flops at some 2.5 flops per ns).
  const size_t calls = std::max<size_t>(
      1, 8000 / (static_cast<size_t>(n) / 64 * static_cast<size_t>(std::bit_width(static_cast<unsigned>(n)) - 1)));
  std::vector<double> qt, ft;
  size_t qnext = 0, fnext = 0;
  using TClock = std::chrono::steady_clock;
  for (auto _ : state) {
    if (qnext + calls > poolSize || fnext + calls > poolSize) {
      for (auto& p : qpool) std::memcpy(p.data(), input.data(), bytes);
      for (auto& p : fpool) std::memcpy(p, input.data(), bytes);
      qnext = fnext = 0;
    }
    auto t0 = TClock::now();
    for (size_t i = 0; i < calls; ++i) {
      f.FData.swap(qpool[qnext]);
      f.Transform();
      f.FData.swap(qpool[qnext]);
      benchmark::DoNotOptimize(qpool[qnext].data());
      ++qnext;
    }
    auto t1 = TClock::now();
    for (size_t i = 0; i < calls; ++i) {
      fftw_execute_dft(plan, fpool[fnext], fpool[fnext]);
      benchmark::DoNotOptimize(fpool[fnext]);
      ++fnext;
    }
    auto t2 = TClock::now();
    qt.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / static_cast<double>(calls));
    ft.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count() / static_cast<double>(calls));
  }
  fftw_destroy_plan(plan);
  for (auto& p : fpool) fftw_free(p);
  const double q = qelbench::Median(qt), fw = qelbench::Median(ft);
  state.counters["qel_ns"] = q;
  state.counters["fftw_ns"] = fw;
  state.counters["ratio"] = q / fw;
}

void BM_fftw_measure(benchmark::State& state) { FftwRun(state, FFTW_MEASURE); }
void BM_ratio_measure(benchmark::State& state) { FftwRatio(state, FFTW_MEASURE); }
void BM_ratio_estimate(benchmark::State& state) { FftwRatio(state, FFTW_ESTIMATE); }
void BM_fftw_estimate(benchmark::State& state) { FftwRun(state, FFTW_ESTIMATE); }

}  // namespace

// The sides of each size one after the other, so a change of the shared machine's load hits
// them alike (--benchmark_enable_random_interleaving mixes them further).
[[maybe_unused]] const bool kFourierRegistered = [] {
  for (int64_t n = 1 << 8; n <= 1 << 22; n *= 2) {
    benchmark::RegisterBenchmark("BM_TFastFourier", BM_TFastFourier)->Arg(n);
    benchmark::RegisterBenchmark("BM_fftw_measure", BM_fftw_measure)->Arg(n);
    benchmark::RegisterBenchmark("BM_fftw_estimate", BM_fftw_estimate)->Arg(n);
    benchmark::RegisterBenchmark("BM_ratio_measure", BM_ratio_measure)->Arg(n);
    benchmark::RegisterBenchmark("BM_ratio_estimate", BM_ratio_estimate)->Arg(n);
  }
  return true;
}();
