// The modelling unit beside OpenBLAS (and its LAPACK) in the same run: CalcEigVec (cyclic
// Jacobi) against dsyev with eigenvectors on random symmetric n x n matrices, CalcCovar (raw
// cross products and covariances) against dsyrk (A'A, one triangle) on rows x columns blocks.
// AgglomClustering (Ward) and k-means run on random objects of four variables; no peer follows
// the same rules. Every iteration starts from the same input, copied outside the timed region;
// OpenBLAS runs on one thread.
#include <benchmark/benchmark.h>
#include <cblas.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/blas_peer.h"
#include "qel/math/Qel_math2.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"

extern "C" {
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w, double* work,
            const int* lwork, int* info);
}

namespace {

std::vector<double> RandomValues(size_t count, uint64_t seed = 20240601) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> d(-1.0, 1.0);
  std::vector<double> v(count);
  for (double& x : v) x = d(gen);
  return v;
}

// A symmetric n x n matrix, column by column.
std::vector<double> RandomSymmetric(int n) {
  std::vector<double> v = RandomValues(static_cast<size_t>(n) * n);
  for (int c = 0; c < n; ++c)
    for (int r = 0; r < c; ++r) v[static_cast<size_t>(r) * n + c] = v[static_cast<size_t>(c) * n + r];
  return v;
}

void Load(qel::TMatrix& m, int cols, int rows, const std::vector<double>& cells) {
  m.Resize(cols, rows);
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r) m.SetVal(c, r, cells[static_cast<size_t>(c - 1) * rows + (r - 1)]);
}

void BM_CalcEigVec(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  qel::TMatrix source, m;
  Load(source, n, n, RandomSymmetric(n));
  for (auto _ : state) {
    state.PauseTiming();
    m.Clone(&source);
    state.ResumeTiming();
    benchmark::DoNotOptimize(qel::CalcEigVec(&m));
  }
}

void BM_dsyev(benchmark::State& state) {
  openblas_set_num_threads(1);
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> cells = RandomSymmetric(n);
  std::vector<double> a(cells), w(static_cast<size_t>(n));
  int lwork = -1, info = 0;
  double query = 0;
  dsyev_("V", "U", &n, a.data(), &n, w.data(), &query, &lwork, &info);
  lwork = static_cast<int>(query);
  std::vector<double> work(static_cast<size_t>(lwork));
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(cells.begin(), cells.end(), a.begin());
    state.ResumeTiming();
    dsyev_("V", "U", &n, a.data(), &n, w.data(), work.data(), &lwork, &info);
    benchmark::DoNotOptimize(w.data());
  }
}

// range(0) rows (observations), range(1) columns (variables), range(2) the mode.
void BM_CalcCovar(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0)), cols = static_cast<int>(state.range(1));
  const int mode = static_cast<int>(state.range(2));
  qel::TMatrix data, cov;
  Load(data, cols, rows, RandomValues(static_cast<size_t>(rows) * cols));
  cov.Resize(cols, cols);
  for (auto _ : state) benchmark::DoNotOptimize(qel::CalcCovar(&data, &cov, 0, 0, 0, 0, mode));
}

void BM_dsyrk(benchmark::State& state) {
  openblas_set_num_threads(1);
  const int rows = static_cast<int>(state.range(0)), cols = static_cast<int>(state.range(1));
  const std::vector<double> a = RandomValues(static_cast<size_t>(rows) * cols);
  std::vector<double> c(static_cast<size_t>(cols) * cols);
  for (auto _ : state) {
    cblas_dsyrk(CblasColMajor, CblasLower, CblasTrans, cols, rows, 1.0 / (rows - 1), a.data(), rows, 0.0, c.data(),
                cols);
    benchmark::DoNotOptimize(c.data());
  }
}

void BM_AgglomClustering(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  qel::TMatrix data;
  Load(data, 4, n, RandomValues(static_cast<size_t>(n) * 4));
  qel::TIntMatrix dendro;
  qel::TVector merge, pos;
  for (auto _ : state)
    benchmark::DoNotOptimize(qel::AgglomClustering(nullptr, &data, qel::dmEuclid, qel::cmWard, 0.5, &dendro, &merge,
                                                   &pos, nullptr, nullptr));
}

void BM_kMeansClustering(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), k = static_cast<int>(state.range(1));
  qel::TMatrix data, centers;
  Load(data, 4, n, RandomValues(static_cast<size_t>(n) * 4));
  qel::TIntVector ix, sizes;
  for (auto _ : state) {
    state.PauseTiming();
    ix.Resize(n);
    ix.Fill(0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(qel::kMeansClustering(&data, 0, 0, k, 1, &centers, &ix, &sizes));
  }
}

}  // namespace

// The eigen decomposition and its peer, calls alternated when run with
// --benchmark_enable_random_interleaving.
BENCHMARK(BM_CalcEigVec)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Arg(500)->Arg(800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dsyev)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Arg(500)->Arg(800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalcCovar)
    ->Args({1000, 100, 0})
    ->Args({10000, 200, 0})
    ->Args({2000, 500, 0})
    ->Args({10000, 200, 1})
    ->Args({2000, 500, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dsyrk)->Args({1000, 100})->Args({10000, 200})->Args({2000, 500})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgglomClustering)->Arg(1000)->Arg(3000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kMeansClustering)->Args({1000, 10})->Args({10000, 10})->Args({10000, 50})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return qelbench::RunWithBestBlasKernels(argc, argv); }
