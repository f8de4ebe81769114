// Means, variances, standard deviations and correlations of the arrays and matrices beside a plain
// loop of the textbook one-pass sums in the same run. Every routine sees about 10^6 uniform random
// cells around 10^8 (an offset that the plain loop's sums cannot take without losing digits);
// every input is filled once, outside the timed region.
//
// Two superlinear statistics beside the work they cannot avoid, calls alternated in every
// iteration (which goes first alternates), each side's median reported and "ratio" the routine's
// median over its reference's:
// - KSPValue's exact branch (s = d^2 n just below 3.76) beside the products it needs done by
//   TMatrix::Multiply: floor(log2 n) squarings and popcount(n) - 1 products of the m x m matrix
//   H (m = 2 trunc(n d) + 1), into matrices made once outside the timed region, with the
//   routine's rescaling by 1e-140 between them.
// - TheilSenEstimator at n points beside forming its n(n - 1)/2 slopes into a buffer made once
//   and sorting them with SortArray.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "bench/alternate.h"
#include "qel/math/Qel_math1.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_openarrays.h"
#include "qel/math/Qel_statis.h"
#include "qel/math/Qel_vector.h"

namespace {

using qelbench::TimeAlternately;

constexpr int kSide = 1000;  // columns and rows of the two-dimensional inputs
constexpr int64_t kCells = int64_t{kSide} * kSide;

std::vector<double> RandomCells(size_t n, uint64_t seed = 20240601) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> d(1e8, 1e8 + 1000.0);
  std::vector<double> v(n);
  for (double& x : v) x = d(gen);
  return v;
}

void SetCells(benchmark::State& state, int64_t cells) { state.SetItemsProcessed(state.iterations() * cells); }

const qel::TMatrix& Matrix(uint64_t seed = 20240601) {
  static qel::TMatrix m[2];
  qel::TMatrix& r = m[seed == 20240601 ? 0 : 1];
  if (r.NrOfColumns() != kSide) {
    const auto cells = RandomCells(kCells, seed);
    r.Resize(kSide, kSide);
    for (int c = 1; c <= kSide; ++c)
      for (int row = 1; row <= kSide; ++row) r.SetVal(c, row, cells[size_t(c - 1) * kSide + size_t(row - 1)]);
  }
  return r;
}

const qel::TDouble2DArray& Grid() {
  static const qel::TDouble2DArray g = [] {
    const auto cells = RandomCells(kCells);
    qel::TDouble2DArray a(kSide, qel::TDoubleArray(kSide));
    for (size_t c = 0; c < a.size(); ++c)
      for (size_t r = 0; r < a[c].size(); ++r) a[c][r] = cells[c * kSide + r];
    return a;
  }();
  return g;
}

void BM_MatrixMeanVar(benchmark::State& state) {
  const qel::TMatrix& m = Matrix();
  double mean = 0, var = 0;
  for (auto _ : state) {
    m.MeanVar(0, 0, 0, 0, mean, var);
    benchmark::DoNotOptimize(mean + var);
  }
  SetCells(state, kCells);
}

void BM_IntMatrixMeanVar(benchmark::State& state) {
  static qel::TIntMatrix m;
  if (m.NrOfColumns() != kSide) {
    const auto cells = RandomCells(kCells);
    m.Resize(kSide, kSide);
    for (int c = 1; c <= kSide; ++c)
      for (int r = 1; r <= kSide; ++r) m.SetVal(c, r, static_cast<int>(cells[size_t(c - 1) * kSide + size_t(r - 1)]));
  }
  double mean = 0, var = 0;
  for (auto _ : state) {
    m.MeanVar(0, 0, 0, 0, mean, var);
    benchmark::DoNotOptimize(mean + var);
  }
  SetCells(state, kCells);
}

void BM_Mat3DMeanVar(benchmark::State& state) {
  static qel::TMat3D m;
  if (m.NrOfColumns() != 100) {
    m.Resize(100, 100, 100);
    m.FillRandomUniform(1e8, 1e8 + 1000.0);
  }
  double mean = 0, var = 0;
  for (auto _ : state) {
    m.MeanVar(0, 0, 0, 0, 0, 0, mean, var);
    benchmark::DoNotOptimize(mean + var);
  }
  SetCells(state, 100 * 100 * 100);
}

void BM_Mat4DMeanVar(benchmark::State& state) {
  static qel::TMat4D m;
  if (m.NrOfColumns() != 125) {
    m.Resize(125, 125, 8, 8);
    m.FillRandomUniform(1e8, 1e8 + 1000.0);
  }
  double mean = 0, var = 0;
  for (auto _ : state) {
    m.MeanVar(0, 0, 0, 0, 0, 0, 0, 0, mean, var);
    benchmark::DoNotOptimize(mean + var);
  }
  SetCells(state, 125 * 125 * 8 * 8);
}

void BM_StandardizeColumns(benchmark::State& state) {
  qel::TMatrix m;
  qel::TVector means, sds;
  for (auto _ : state) {
    state.PauseTiming();
    m.Clone(&Matrix());
    state.ResumeTiming();
    m.StandardizeColumns(&means, &sds);
    benchmark::DoNotOptimize(sds.GetVal(1));
  }
  SetCells(state, kCells);
}

void BM_StandardizeRows(benchmark::State& state) {
  qel::TMatrix m;
  qel::TVector means, sds;
  for (auto _ : state) {
    state.PauseTiming();
    m.Clone(&Matrix());
    state.ResumeTiming();
    m.StandardizeRows(&means, &sds);
    benchmark::DoNotOptimize(sds.GetVal(1));
  }
  SetCells(state, kCells);
}

// EdgeVector with eopStdDev; the argument is the orientation.
void BM_EdgeVectorStdDev(benchmark::State& state) {
  const qel::TDouble2DArray& g = Grid();
  const auto orient = static_cast<qel::TOrientation>(state.range(0));
  qel::TDoubleArray dest;
  for (auto _ : state) {
    qel::EdgeVector(g, orient, qel::eopStdDev, dest);
    benchmark::DoNotOptimize(dest.data());
  }
  SetCells(state, kCells);
}

void BM_PearsonCorrCoeffCols(benchmark::State& state) {
  static const qel::TDouble2DArray g = [] {
    return qel::TDouble2DArray{RandomCells(kCells, 1), RandomCells(kCells, 2)};
  }();
  for (auto _ : state) benchmark::DoNotOptimize(qel::PearsonCorrCoeffColsOfArray(g, 0, 1));
  SetCells(state, kCells);
}

void BM_MatrixCorrelate(benchmark::State& state) {
  const qel::TMatrix& a = Matrix();
  const qel::TMatrix& b = Matrix(7);
  for (auto _ : state) benchmark::DoNotOptimize(a.Correlate(&b));
  SetCells(state, kCells);
}

void BM_VectorPearson(benchmark::State& state) {
  static qel::TVector a, b;
  if (a.NrOfElem() != kCells) {
    a.Resize(static_cast<int>(kCells));
    b.Resize(static_cast<int>(kCells));
    a.CopyFrom(RandomCells(kCells, 1), 0, 0, 1);
    b.CopyFrom(RandomCells(kCells, 2), 0, 0, 1);
  }
  for (auto _ : state) benchmark::DoNotOptimize(a.PearsonCorrCoeff(&b));
  SetCells(state, kCells);
}

// The peer: sum and sum of squares in one plain loop over 10^6 contiguous doubles.
void BM_PlainLoopMeanVar(benchmark::State& state) {
  static const std::vector<double> x = RandomCells(kCells);
  for (auto _ : state) {
    double s = 0, q = 0;
    for (const double v : x) {
      s += v;
      q += v * v;
    }
    const double n = static_cast<double>(x.size());
    benchmark::DoNotOptimize(s / n + (q - s * s / n) / (n - 1));
  }
  SetCells(state, kCells);
}

// Minor page faults of the process so far (every thread's).

// The d of s = d^2 n just below 3.76, the largest s of the exact branch for n > 99.
double KSExactEdge(int32_t n) { return std::sqrt(3.76 / n) * (1 - 1e-9); }

// H of the exact branch for (n, d): cell (j, i) holds H(i, j).
void KSMatrix(int32_t n, double d, qel::TMatrix& H) {
  const int64_t k = static_cast<int64_t>(n * d) + 1;
  const int m = static_cast<int>(2 * k - 1);
  const double h = static_cast<double>(k) - n * d;
  H.Resize(m, m);
  std::vector<double> factorial(static_cast<size_t>(m) + 1, 1.0);
  for (int g = 1; g <= m; ++g) factorial[static_cast<size_t>(g)] = factorial[static_cast<size_t>(g) - 1] * g;
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) {
      double v = i - j + 1 >= 0 ? 1 : 0;
      if (j == 1) v -= std::pow(h, i);
      if (i == m) v -= std::pow(h, m - j + 1);
      if (i == m && j == 1 && 2 * h - 1 > 0) v += std::pow(2 * h - 1, m);
      if (i - j + 1 > 0) v /= factorial[static_cast<size_t>(i - j + 1)];
      H.SetVal(j, i, v);
    }
}

// range(0): n.
void BM_KSPValueExact(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const double d = KSExactEdge(n);
  qel::TMatrix H, Q, T;
  KSMatrix(n, d, H);
  const int m = H.NrOfColumns();
  Q.Resize(m, m);
  T.Resize(m, m);
  const auto products = [&] {
    Q.Clone(&H);
    qel::TMatrix *q = &Q, *t = &T;
    for (int bit = std::bit_width(static_cast<uint32_t>(n)) - 2; bit >= 0; --bit) {
      q->Multiply(q, t);
      if ((n >> bit) & 1) {
        H.Multiply(t, q);
      } else {
        std::swap(q, t);
      }
      if (q->GetVal(m / 2, m / 2) > 1e140) q->SMult(1e-140);
    }
    benchmark::DoNotOptimize(q->GetVal(1, 1));
  };
  TimeAlternately(
      state, [&] { benchmark::DoNotOptimize(qel::KSPValue(n, d)); }, products);
  state.counters["m"] = m;
}

// range(0): n, the number of points (x = 1..n, y a noisy line).
void BM_TheilSenEstimator(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  qel::TDoubleArray x(n), y(n);
  std::mt19937_64 gen(7);
  std::normal_distribution<double> noise(0, 5);
  for (size_t i = 0; i < n; ++i) {
    x[i] = static_cast<double>(i + 1);
    y[i] = 2 * x[i] + 1 + noise(gen);
  }
  std::vector<double> slopes(n * (n - 1) / 2);
  const auto reference = [&] {
    size_t p = 0;
    for (size_t i = 0; i + 1 < n; ++i)
      for (size_t j = i + 1; j < n; ++j) slopes[p++] = x[j] == x[i] ? 1e99 : (y[j] - y[i]) / (x[j] - x[i]);
    qel::SortArray(std::span<double>(slopes), true);
    benchmark::DoNotOptimize(slopes.data());
  };
  double s = 0, i0 = 0, sl = 0, sh = 0, il = 0, ih = 0;
  TimeAlternately(
      state, [&] { benchmark::DoNotOptimize(qel::TheilSenEstimator(x, y, s, i0, sl, sh, il, ih)); }, reference);
}

}  // namespace

BENCHMARK(BM_MatrixMeanVar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IntMatrixMeanVar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mat3DMeanVar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mat4DMeanVar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StandardizeColumns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StandardizeRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EdgeVectorStdDev)->ArgName("orient")->Arg(qel::orVert)->Arg(qel::orHoriz)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PearsonCorrCoeffCols)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatrixCorrelate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VectorPearson)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoopMeanVar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KSPValueExact)
    ->ArgName("n")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// n = 10^6 (m = 3,879): one call of each side, some minutes in all.
BENCHMARK(BM_KSPValueExact)->ArgName("n")->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_TheilSenEstimator)->ArgName("n")->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond);
