// The window smoothers on 10^6 samples beside a plain loop computing the same formula from one
// array into another (edges filled alike). The smoothers read the vector's range into an array,
// compute there and store the result, so the two copies are the whole difference.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "qel/math/Qel_math2.h"
#include "qel/math/Qel_vector.h"
#include "qel/platform/rtl/random.h"

namespace {

constexpr int kSmoothN = 1000000;

std::vector<double> SmoothSamples() {
  qel::SetRandSeed(20261217);
  std::vector<double> d(kSmoothN);
  for (double& x : d) x = qel::Random();
  return d;
}

template <class F>
void PlainWindowLoop(const std::vector<double>& x, std::vector<double>& out, int WinLen, F&& Formula) {
  const size_t h = static_cast<size_t>(WinLen / 2), n = x.size();
  for (size_t i = h; i + h < n; ++i) out[i] = Formula(x.data() + i, h);
  std::fill(out.begin(), out.begin() + static_cast<ptrdiff_t>(h), out[h]);
  std::fill(out.end() - static_cast<ptrdiff_t>(h), out.end(), out[n - h - 1]);
}

using TSmoothFn = void (*)(const qel::TVector*, int, int, qel::TVector*, int);

void RunSmoother(benchmark::State& state, TSmoothFn f) {
  const auto data = SmoothSamples();
  qel::TVector src, dst;
  src.Resize(kSmoothN);
  src.CopyFrom(data, 0, kSmoothN - 1, 1);
  dst.Resize(kSmoothN);
  const int win = static_cast<int>(state.range(0));
  for (auto _ : state) {
    f(&src, 1, kSmoothN, &dst, win);
    benchmark::DoNotOptimize(dst.GetVal(1));
  }
  state.SetItemsProcessed(state.iterations() * kSmoothN);
}

template <class F>
void RunPlain(benchmark::State& state, F&& Formula) {
  const auto data = SmoothSamples();
  std::vector<double> out(kSmoothN);
  const int win = static_cast<int>(state.range(0));
  for (auto _ : state) {
    PlainWindowLoop(data, out, win, Formula);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kSmoothN);
}

void BM_MovingAverageSmooth(benchmark::State& state) { RunSmoother(state, &qel::MovingAverageSmooth); }
void BM_plain_moving_average(benchmark::State& state) {
  const double w = static_cast<double>(state.range(0));
  RunPlain(state, [w](const double* p, size_t h) {
    const ptrdiff_t sh = static_cast<ptrdiff_t>(h);
    double s = 0.0;
    for (ptrdiff_t k = -sh; k <= sh; ++k) s += p[k];
    return s / w;
  });
}

void BM_WeightedAverageSmooth(benchmark::State& state) { RunSmoother(state, &qel::WeightedAverageSmooth); }
void BM_plain_weighted_average(benchmark::State& state) {
  const double w1 = static_cast<double>(state.range(0)) + 1.0, norm = w1 * w1;
  RunPlain(state, [norm](const double* p, size_t h) {
    const double top = static_cast<double>(h + 1);
    double s = top * p[0];
    for (size_t k = 1; k <= h; ++k) s += (top - static_cast<double>(k)) * (p[k] + p[-static_cast<ptrdiff_t>(k)]);
    return s * 4.0 / norm;
  });
}

void BM_PolynomialSmooth(benchmark::State& state) { RunSmoother(state, &qel::PolynomialSmooth); }
void BM_plain_polynomial(benchmark::State& state) {
  const auto& r = qel::GolayPoly[static_cast<size_t>((state.range(0) - 3) / 2 - 1)];
  RunPlain(state, [&r](const double* p, size_t h) {
    double s = static_cast<double>(r[1]) * p[0];
    for (size_t k = 1; k <= h; ++k) s += static_cast<double>(r[k + 1]) * (p[k] + p[-static_cast<ptrdiff_t>(k)]);
    return s / static_cast<double>(r[0]);
  });
}

}  // namespace

BENCHMARK(BM_MovingAverageSmooth)->Arg(7)->Arg(25);
BENCHMARK(BM_plain_moving_average)->Arg(7)->Arg(25);
BENCHMARK(BM_WeightedAverageSmooth)->Arg(7)->Arg(25);
BENCHMARK(BM_plain_weighted_average)->Arg(7)->Arg(25);
BENCHMARK(BM_PolynomialSmooth)->Arg(7)->Arg(25);
BENCHMARK(BM_plain_polynomial)->Arg(7)->Arg(25);
