// TFastFourier's forward transform beside FFTW's in-place complex transform of the same sign
// (an FFTW_ESTIMATE plan, made outside the timed region) for N = 2^10 .. 2^20, each on fresh
// input: both sides take the next of a pool of copies of the same random samples (8 MiB or at
// least two blocks) and refill the pool outside the timed region when it is used up.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstring>
#include <vector>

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

void BM_fftw_estimate(benchmark::State& state) {
  const auto input = FourierSamples(state.range(0));
  const int n = static_cast<int>(state.range(0));
  std::vector<fftw_complex*> pool(FourierPoolSize(n));
  for (auto& p : pool) {
    p = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * static_cast<size_t>(n)));
    std::memcpy(p, input.data(), input.size() * sizeof(double));
  }
  // FFTW_BACKWARD is the positive exponent, as TFastFourier's forward transform.
  fftw_plan plan = fftw_plan_dft_1d(n, pool[0], pool[0], FFTW_BACKWARD, FFTW_ESTIMATE);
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

}  // namespace

// Both sides of each size one after the other, so a change of the shared machine's load hits
// both alike.
[[maybe_unused]] const bool kFourierRegistered = [] {
  for (int64_t n = 1 << 10; n <= 1 << 20; n *= 2) {
    benchmark::RegisterBenchmark("BM_TFastFourier", BM_TFastFourier)->Arg(n);
    benchmark::RegisterBenchmark("BM_fftw_estimate", BM_fftw_estimate)->Arg(n);
  }
  return true;
}();
