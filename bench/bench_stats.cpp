// Means, variances, standard deviations and correlations of the arrays and matrices beside a plain
// loop of the textbook one-pass sums in the same run. Every routine sees about 10^6 uniform random
// cells around 10^8 (an offset that the plain loop's sums cannot take without losing digits);
// every input is filled once, outside the timed region.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_openarrays.h"
#include "qel/math/Qel_vector.h"

namespace {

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
