// The curve fitter: entering pairs (33 running sums each), the line fit, the polynomial fit
// through the singular value decomposition beside LAPACK's dgelsd (SVD least squares, OpenBLAS,
// one thread) on the same Vandermonde system, and the rank statistics (Kendall's counts by
// sorting beside the former count over every pair of pairs; Spearman two sorts). Inputs are
// built outside the timed region.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "qel/math/Qel_math2.h"

extern "C" {
// Fortran entry point: every argument goes by pointer, matrices are column-major, and both a and b
// are overwritten, b with the solution. A caller that wants to solve the same system again must
// therefore restore both first.
void dgelsd_(const int* m, const int* n, const int* nrhs, double* a, const int* lda, double* b, const int* ldb,
             double* s, const double* rcond, int* rank, double* work, const int* lwork, int* iwork, int* info);
void openblas_set_num_threads(int);
}

namespace {

// Parallel arrays: x[i] and y[i] form one pair. Fill takes its count from x alone, so both must
// keep the same length, and any reordering must move both.
struct TPairs {
  std::vector<double> x, y;
};

// The fixed seed makes every call with the same n return the same pairs, so the fitter and its
// peers work on equal data.
TPairs NoisyCubic(int n) {
  std::mt19937_64 gen(20261217);
  std::normal_distribution<double> noise(0.0, 0.1);
  TPairs p;
  for (int i = 0; i < n; ++i) {
    // The 5.0 keeps the division in floating point. x rises evenly from -2 and stops short of 3:
    // with n = 1000 the step is 0.005 and the last x is 2.995.
    const double x = -2.0 + 5.0 * i / n;
    p.x.push_back(x);
    p.y.push_back(1.5 - 0.8 * x + 0.45 * x * x - 0.07 * x * x * x + noise(gen));
  }
  return p;
}

void Fill(qel::TCurveFit& f, const TPairs& p) {
  f.Init();
  for (size_t i = 0; i < p.x.size(); ++i) f.EnterStatValue(p.x[i], p.y[i]);
}

void BM_EnterStatValue(benchmark::State& state) {
  const TPairs p = NoisyCubic(static_cast<int>(state.range(0)));
  qel::TCurveFit f;
  for (auto _ : state) {
    state.PauseTiming();
    // Init runs off the clock, so each iteration enters its n pairs from the same starting state
    // instead of adding to those of the iteration before.
    f.Init();
    state.ResumeTiming();
    for (size_t i = 0; i < p.x.size(); ++i) f.EnterStatValue(p.x[i], p.y[i]);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CalcLinFit(benchmark::State& state) {
  qel::TCurveFit f;
  // The pairs are entered once, before the loop, so only the fit itself is timed.
  Fill(f, NoisyCubic(static_cast<int>(state.range(0))));
  double k = 0, d = 0, q = 0;
  for (auto _ : state) {
    f.CalcLinFit(k, d, q);
    benchmark::DoNotOptimize(k);
  }
}

void BM_CalcPolyFit(benchmark::State& state) {
  qel::TCurveFit f;
  Fill(f, NoisyCubic(static_cast<int>(state.range(0))));
  const int order = static_cast<int>(state.range(1));
  qel::TDoubleArray k, alpha;
  double q = 0;
  bool ns = false;
  for (auto _ : state) {
    f.CalcPolyFit(order, k, alpha, q, ns);
    benchmark::DoNotOptimize(k.data());
  }
}

void BM_dgelsd(benchmark::State& state) {
  openblas_set_num_threads(1);
  const TPairs p = NoisyCubic(static_cast<int>(state.range(0)));
  // A polynomial of order k has k + 1 coefficients, hence the + 1: order 3 gives four columns. m
  // also serves as the leading dimension of b, which needs m >= n; the registered sizes keep to
  // that.
  const int m = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1)) + 1, nrhs = 1;
  std::vector<double> a0(static_cast<size_t>(m) * n), a, b, s(static_cast<size_t>(n));
  for (int i = 0; i < m; ++i) {
    double pw = 1.0;
    // Row i holds the powers of x[i], stored by column: pw is x^j when column j is written, so x =
    // 2 with n = 4 gives 1, 2, 4, 8.
    for (int j = 0; j < n; ++j, pw *= p.x[static_cast<size_t>(i)]) a0[static_cast<size_t>(j) * m + i] = pw;
  }
  // Singular values below rcond times the largest count as zero when dgelsd determines the rank.
  const double rcond = 1e-14;
  int rank = 0, info = 0, lwork = -1;
  double wq = 0;
  int iwq = 0;
  a = a0;
  b = p.y;
  // With lwork = -1 this is only a workspace query: wq receives the best size of work and iwq the
  // smallest size of iwork, and nothing is solved.
  dgelsd_(&m, &n, &nrhs, a.data(), &m, b.data(), &m, s.data(), &rcond, &rank, &wq, &lwork, &iwq, &info);
  lwork = static_cast<int>(wq);
  std::vector<double> work(static_cast<size_t>(lwork));
  std::vector<int> iwork(static_cast<size_t>(std::max(iwq, 1)));
  for (auto _ : state) {
    state.PauseTiming();
    // The previous solve destroyed both arrays, so they are copied back with the timer paused.
    a = a0;
    b = p.y;
    state.ResumeTiming();
    dgelsd_(&m, &n, &nrhs, a.data(), &m, b.data(), &m, s.data(), &rcond, &rank, work.data(), &lwork, iwork.data(),
            &info);
    benchmark::DoNotOptimize(b.data());
  }
}

// Pairs in x order (the cubic) or shuffled (range(1) = 1). RemoveStatValue(0) removes nothing
// but drops the cached counts, so every iteration counts afresh.
void BM_KendallsTau(benchmark::State& state) {
  qel::TCurveFit f;
  TPairs p = NoisyCubic(static_cast<int>(state.range(0)));
  if (state.range(1) != 0) {
    std::mt19937_64 gen(7);
    // Fisher-Yates shuffle with a fixed seed. x and y swap together, so the pairs stay intact and
    // only their order of entry changes.
    for (size_t i = p.x.size(); i > 1; --i) {
      const size_t j = std::uniform_int_distribution<size_t>(0, i - 1)(gen);
      std::swap(p.x[i - 1], p.x[j]);
      std::swap(p.y[i - 1], p.y[j]);
    }
  }
  Fill(f, p);
  double pv = 0;
  for (auto _ : state) {
    f.RemoveStatValue(0);
    benchmark::DoNotOptimize(f.KendallsTau(pv));
  }
}

// The former counting over every pair of pairs (q = dx dy), for the speed-up.
void BM_KendallPairsOfPairs(benchmark::State& state) {
  const TPairs p = NoisyCubic(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    int64_t c = 0, d = 0, t1 = 0, t2 = 0;
    // Each unordered pair is visited once, n(n - 1)/2 in all: 199,990,000 for n = 20000. Writing i
    // + 1 < size avoids the unsigned wrap that size - 1 would give on empty input.
    for (size_t i = 0; i + 1 < p.x.size(); ++i)
      for (size_t j = i + 1; j < p.x.size(); ++j) {
        const double dx = p.x[i] - p.x[j], dy = p.y[i] - p.y[j], q = dx * dy;
        c += q > 0.0;
        d += q < 0.0;
        // A zero product means a tie: t1 counts ties in y alone, t2 ties in x alone, and a tie in
        // both adds to neither.
        if (q == 0.0) {
          t1 += dx != 0.0;
          t2 += dy != 0.0;
        }
      }
    benchmark::DoNotOptimize(c + d + t1 + t2);
  }
}

void BM_Spearman(benchmark::State& state) {
  qel::TCurveFit f;
  Fill(f, NoisyCubic(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(f.SpearmanRankCorr());
}

}  // namespace

BENCHMARK(BM_EnterStatValue)->Arg(100000);
BENCHMARK(BM_CalcLinFit)->Arg(100000);
// The first argument is the number of pairs, the second the polynomial order; the dgelsd runs use
// the same combinations so that rows can be compared directly.
BENCHMARK(BM_CalcPolyFit)->Args({1000, 3})->Args({100000, 3})->Args({100000, 8});
BENCHMARK(BM_dgelsd)->Args({1000, 3})->Args({100000, 3})->Args({100000, 8});
BENCHMARK(BM_KendallsTau)
    ->Args({2000, 0})
    ->Args({20000, 0})
    ->Args({40000, 0})
    ->Args({20000, 1})
    ->Args({40000, 1})
    ->Args({1000000, 1});
BENCHMARK(BM_KendallPairsOfPairs)->Arg(20000)->Arg(40000);
BENCHMARK(BM_Spearman)->Arg(100000);
