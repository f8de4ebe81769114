// TFastFourier's forward transform beside FFTW's in-place complex transform of the same sign
// (an FFTW_ESTIMATE plan, made outside the timed region) for N = 2^10 .. 2^20. Each iteration
// of both sides first copies the same fresh random samples into the transformed buffer (a
// memcpy of 16 N bytes, a few per cent of the time), so every transform sees the same input.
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

void FourierItems(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * state.range(0)); }

void BM_TFastFourier(benchmark::State& state) {
  const auto input = FourierSamples(state.range(0));
  qel::TFastFourier f;
  f.SetSpectrumSize(static_cast<int>(state.range(0)));
  f.FData = input;
  f.Transform();  // builds the twiddle table
  for (auto _ : state) {
    std::memcpy(f.FData.data(), input.data(), input.size() * sizeof(double));
    f.Transform();
    benchmark::DoNotOptimize(f.FData.data());
  }
  FourierItems(state);
}

void BM_fftw_estimate(benchmark::State& state) {
  const auto input = FourierSamples(state.range(0));
  const int n = static_cast<int>(state.range(0));
  auto* buf = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * static_cast<size_t>(n)));
  // FFTW_BACKWARD is the positive exponent, as TFastFourier's forward transform.
  fftw_plan p = fftw_plan_dft_1d(n, buf, buf, FFTW_BACKWARD, FFTW_ESTIMATE);
  for (auto _ : state) {
    std::memcpy(buf, input.data(), input.size() * sizeof(double));
    fftw_execute(p);
    benchmark::DoNotOptimize(buf);
  }
  fftw_destroy_plan(p);
  fftw_free(buf);
  FourierItems(state);
}

}  // namespace

BENCHMARK(BM_TFastFourier)->RangeMultiplier(2)->Range(1 << 10, 1 << 20);
BENCHMARK(BM_fftw_estimate)->RangeMultiplier(2)->Range(1 << 10, 1 << 20);
