// The window smoothers and the kernel filter beside a plain loop computing the same formula from
// one array into another (edges filled alike), at window 7 and 25 on 10^4 samples (in the L2
// cache with the result), 10^5 (L3), 10^6 and 10^7 (past the L3 cache). The median's loop fills
// the window in the routine's order, sorts it with SortArray (the routine's progress steps) and
// takes the middle value; the kernel filter's holds its window at the range's ends. The plain
// loops take the window length at run time, as the routines do (<false>), and, at window 7, as a
// constant the compiler unrolls and vectorises across centres (<true>). Run with
// --benchmark_enable_random_interleaving=true and repetitions so that both sides share the
// machine's state; compare the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <span>
#include <type_traits>
#include <vector>

#include "qel/math/Qel_math1.h"
#include "qel/math/Qel_math2.h"
#include "qel/math/Qel_vector.h"
#include "qel/platform/rtl/random.h"

namespace {

std::vector<double> SmoothSamples(size_t n) {
  qel::SetRandSeed(20261217);
  std::vector<double> d(n);
  for (double& x : d) x = qel::Random();
  return d;
}

// Half the window: at run time, or 3 as a constant.
using TFixedHalf = std::integral_constant<size_t, 3>;

template <class H, class F>
void PlainWindowLoop(const std::vector<double>& x, std::vector<double>& out, H h, F&& Formula) {
  const size_t n = x.size();
  for (size_t i = h; i + h < n; ++i) out[i] = Formula(x.data() + i, h);
  std::fill(out.begin(), out.begin() + static_cast<ptrdiff_t>(h), out[h]);
  std::fill(out.end() - static_cast<ptrdiff_t>(h), out.end(), out[n - h - 1]);
}

using TSmoothFn = void (*)(const qel::TVector*, int, int, qel::TVector*, int);

// Arguments: window length, samples.
void RunSmoother(benchmark::State& state, TSmoothFn f) {
  const int win = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
  const auto data = SmoothSamples(static_cast<size_t>(n));
  qel::TVector src, dst;
  src.Resize(n);
  src.CopyFrom(data, 0, n - 1, 1);
  dst.Resize(n);
  for (auto _ : state) {
    f(&src, 1, n, &dst, win);
    benchmark::DoNotOptimize(dst.GetVal(1));
  }
  state.SetItemsProcessed(state.iterations() * n);
}

template <bool Fixed, class F>
void RunPlain(benchmark::State& state, F&& Formula) {
  const auto data = SmoothSamples(static_cast<size_t>(state.range(1)));
  std::vector<double> out(data.size());
  for (auto _ : state) {
    if constexpr (Fixed)
      PlainWindowLoop(data, out, TFixedHalf{}, Formula);
    else
      PlainWindowLoop(data, out, static_cast<size_t>(state.range(0) / 2), Formula);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(1));
}

void BM_MovingAverageSmooth(benchmark::State& state) { RunSmoother(state, &qel::MovingAverageSmooth); }
template <bool Fixed>
void BM_plain_moving_average(benchmark::State& state) {
  const double w = static_cast<double>(state.range(0));
  RunPlain<Fixed>(state, [w](const double* p, auto h) {
    const ptrdiff_t sh = static_cast<ptrdiff_t>(h);
    double s = 0.0;
    for (ptrdiff_t k = -sh; k <= sh; ++k) s += p[k];
    return s / w;
  });
}

void BM_WeightedAverageSmooth(benchmark::State& state) { RunSmoother(state, &qel::WeightedAverageSmooth); }
template <bool Fixed>
void BM_plain_weighted_average(benchmark::State& state) {
  const double w1 = static_cast<double>(state.range(0)) + 1.0, norm = w1 * w1;
  RunPlain<Fixed>(state, [norm](const double* p, auto h) {
    const double top = static_cast<double>(h + 1);
    double s = top * p[0];
    for (size_t k = 1; k <= h; ++k) s += (top - static_cast<double>(k)) * (p[k] + p[-static_cast<ptrdiff_t>(k)]);
    return s * 4.0 / norm;
  });
}

template <bool Fixed>
void PlainGolay(benchmark::State& state, const qel::TGolayTable& t) {
  const auto& r = t[static_cast<size_t>((state.range(0) - 3) / 2 - 1)];
  RunPlain<Fixed>(state, [&r](const double* p, auto h) {
    double s = static_cast<double>(r[1]) * p[0];
    for (size_t k = 1; k <= h; ++k) s += static_cast<double>(r[k + 1]) * (p[k] + p[-static_cast<ptrdiff_t>(k)]);
    return s / static_cast<double>(r[0]);
  });
}

void BM_PolynomialSmooth(benchmark::State& state) { RunSmoother(state, &qel::PolynomialSmooth); }
template <bool Fixed>
void BM_plain_polynomial(benchmark::State& state) {
  PlainGolay<Fixed>(state, qel::GolayPoly);
}

void BM_SecondDeriv(benchmark::State& state) { RunSmoother(state, &qel::SecondDeriv); }
template <bool Fixed>
void BM_plain_second_deriv(benchmark::State& state) {
  PlainGolay<Fixed>(state, qel::Golay2ndDeriv);
}

void BM_FirstDeriv(benchmark::State& state) { RunSmoother(state, &qel::FirstDeriv); }
template <bool Fixed>
void BM_plain_first_deriv(benchmark::State& state) {
  const double d = qel::GolayFirstDerivDiv[static_cast<size_t>(state.range(0) / 2 - 2)];
  RunPlain<Fixed>(state, [d](const double* p, auto h) {
    const ptrdiff_t sh = static_cast<ptrdiff_t>(h);
    double s = 0.0;
    for (ptrdiff_t k = -sh; k <= sh; ++k) s += static_cast<double>(k) * p[k];
    return s / d;
  });
}

void BM_MovingMedianSmooth(benchmark::State& state) { RunSmoother(state, &qel::MovingMedianSmooth); }
template <bool Fixed>
void BM_plain_moving_median(benchmark::State& state) {
  std::vector<double> fill(static_cast<size_t>(state.range(0)));
  const double frac = 0.0;  // the quartile's interpolation at an odd count
  RunPlain<Fixed>(state, [&fill, frac](const double* p, auto h) {
    fill[0] = p[0];
    for (size_t k = 1; k <= h; ++k) {
      fill[2 * k - 1] = p[k];
      fill[2 * k] = p[-static_cast<ptrdiff_t>(k)];
    }
    qel::SortArray(std::span(fill), true);
    return fill[h] + (fill[h + 1] - fill[h]) * frac;
  });
}

// Kernel of the window's length, all of the range.
void BM_MovingKernelFilter(benchmark::State& state) {
  const int win = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
  const auto data = SmoothSamples(static_cast<size_t>(n));
  qel::TVector src, dst, kernel;
  src.Resize(n);
  src.CopyFrom(data, 0, n - 1, 1);
  dst.Resize(n);
  kernel.Resize(win);
  kernel.FillSerial(0.5, 0.25);
  for (auto _ : state) {
    qel::MovingKernelFilter(&src, 1, n, &dst, &kernel);
    benchmark::DoNotOptimize(dst.GetVal(1));
  }
  state.SetItemsProcessed(state.iterations() * n);
}
template <bool Fixed>
void BM_plain_kernel_filter(benchmark::State& state) {
  const ptrdiff_t nk = Fixed ? 7 : state.range(0), n = state.range(1), h = nk / 2;
  const auto x = SmoothSamples(static_cast<size_t>(n));
  std::vector<double> kernel(static_cast<size_t>(nk)), out(x.size());
  for (ptrdiff_t k = 0; k < nk; ++k) kernel[static_cast<size_t>(k)] = 0.5 + 0.25 * static_cast<double>(k);
  for (auto _ : state) {
    for (ptrdiff_t i = 0; i < n; ++i) {
      double s = 0.0;
      const ptrdiff_t lo = i - h;
      if (lo >= 0 && lo + nk <= n) {
        for (ptrdiff_t k = 0; k < nk; ++k) s += x[static_cast<size_t>(lo + k)] * kernel[static_cast<size_t>(k)];
      } else {
        for (ptrdiff_t k = 0; k < nk; ++k)
          s += x[static_cast<size_t>(std::clamp<ptrdiff_t>(lo + k, 0, n - 1))] * kernel[static_cast<size_t>(k)];
      }
      out[static_cast<size_t>(i)] = s;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int64_t win : {7, 25})
    for (int64_t n : {10000, 100000, 1000000, 10000000}) b->Args({win, n});
}
void Window7Sizes(benchmark::internal::Benchmark* b) {
  for (int64_t n : {10000, 100000, 1000000, 10000000}) b->Args({7, n});
}
// The median takes about a hundred nanoseconds a sample whatever the size.
void MedianSizes(benchmark::internal::Benchmark* b) {
  for (int64_t n : {10000, 100000, 1000000}) b->Args({7, n});
}

}  // namespace

BENCHMARK(BM_MovingAverageSmooth)->Apply(Sizes);
BENCHMARK(BM_plain_moving_average<false>)->Apply(Sizes);
BENCHMARK(BM_plain_moving_average<true>)->Apply(Window7Sizes);
BENCHMARK(BM_WeightedAverageSmooth)->Apply(Sizes);
BENCHMARK(BM_plain_weighted_average<false>)->Apply(Sizes);
BENCHMARK(BM_plain_weighted_average<true>)->Apply(Window7Sizes);
BENCHMARK(BM_PolynomialSmooth)->Apply(Sizes);
BENCHMARK(BM_plain_polynomial<false>)->Apply(Sizes);
BENCHMARK(BM_plain_polynomial<true>)->Apply(Window7Sizes);
BENCHMARK(BM_SecondDeriv)->Apply(Sizes);
BENCHMARK(BM_plain_second_deriv<false>)->Apply(Sizes);
BENCHMARK(BM_plain_second_deriv<true>)->Apply(Window7Sizes);
BENCHMARK(BM_FirstDeriv)->Apply(Sizes);
BENCHMARK(BM_plain_first_deriv<false>)->Apply(Sizes);
BENCHMARK(BM_plain_first_deriv<true>)->Apply(Window7Sizes);
BENCHMARK(BM_MovingKernelFilter)->Apply(Sizes);
BENCHMARK(BM_plain_kernel_filter<false>)->Apply(Sizes);
BENCHMARK(BM_plain_kernel_filter<true>)->Apply(Window7Sizes);
BENCHMARK(BM_MovingMedianSmooth)->Apply(MedianSizes);
BENCHMARK(BM_plain_moving_median<false>)->Apply(MedianSizes);
BENCHMARK(BM_plain_moving_median<true>)->Apply(MedianSizes);
