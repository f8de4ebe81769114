// The modelling unit beside OpenBLAS (and its LAPACK) in the same run: CalcEigVec (cyclic
// Jacobi) against dsyev with eigenvectors on random symmetric n x n matrices; CalcCovar against
// what a user would write with the BLAS: the column means (dgemv), a centred copy of the block
// and dsyrk (A'A / (n - 1), one triangle), the raw cross products (mode 0) as dsyrk on the block
// itself, Pearson's r (mode 2) with the scaling after dsyrk. CalcCovar and its peer run one
// after the other in every iteration (which goes first alternates); each reports the median of
// its own times and "ratio" is CalcCovar's median over the peer's. The peer's centred copy and
// result live in buffers made once, outside the timed region, as a user repeating the job would
// keep them. AgglomClustering (Ward) and k-means run on random objects of four variables; no peer
// follows the same rules: AgglomClustering is timed at n and 2n objects in turn and "growth" is
// the ratio of the two medians. OpenBLAS runs on one thread.
#include <benchmark/benchmark.h>
#include <cblas.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/alternate.h"
#include "bench/blas_peer.h"
#include "qel/math/Qel_math2.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"

extern "C" {
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w, double* work,
            const int* lwork, int* info);
}

namespace {

using qelbench::TimeAlternately;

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

// The peer of CalcCovar on a column-major block a of rows x cols: mode 0 dsyrk of the block, mode
// 1 the covariance (means by dgemv, a centred copy, dsyrk), mode 2 Pearson's r (the same, then
// scaled by the diagonal). The lower triangle of c receives the result.
struct TCovarPeer {
  int Rows, Cols;
  std::vector<double> Ones, Means, Centred, C;
  TCovarPeer(int rows, int cols)
      : Rows(rows),
        Cols(cols),
        Ones(static_cast<size_t>(rows), 1.0),
        Means(static_cast<size_t>(cols)),
        Centred(static_cast<size_t>(rows) * cols),
        C(static_cast<size_t>(cols) * cols) {
    std::fill(Centred.begin(), Centred.end(), 0.0);  // its pages in before the timing
  }
  void Run(const double* a, int Mode) {
    const double scale = 1.0 / (Rows - 1);
    if (Mode == 0) {
      cblas_dsyrk(CblasColMajor, CblasLower, CblasTrans, Cols, Rows, scale, a, Rows, 0.0, C.data(), Cols);
      return;
    }
    cblas_dgemv(CblasColMajor, CblasTrans, Rows, Cols, 1.0 / Rows, a, Rows, Ones.data(), 1, 0.0, Means.data(), 1);
    for (int j = 0; j < Cols; ++j) {
      const double* src = a + static_cast<size_t>(j) * Rows;
      double* dst = Centred.data() + static_cast<size_t>(j) * Rows;
      const double m = Means[static_cast<size_t>(j)];
      for (int r = 0; r < Rows; ++r) dst[r] = src[r] - m;
    }
    cblas_dsyrk(CblasColMajor, CblasLower, CblasTrans, Cols, Rows, scale, Centred.data(), Rows, 0.0, C.data(), Cols);
    if (Mode == 2) {
      for (int j = 0; j < Cols; ++j) Means[static_cast<size_t>(j)] = std::sqrt(C[static_cast<size_t>(j) * Cols + j]);
      for (int j = 0; j < Cols; ++j)
        for (int i = j; i < Cols; ++i)
          C[static_cast<size_t>(j) * Cols + i] /= Means[static_cast<size_t>(i)] * Means[static_cast<size_t>(j)];
    }
    benchmark::DoNotOptimize(C.data());
  }
};

// range(0) rows (observations), range(1) columns (variables), range(2) the mode. "ratio" is
// CalcCovar's median time over the peer's.
void BM_CalcCovarVsBlas(benchmark::State& state) {
  openblas_set_num_threads(1);
  const int rows = static_cast<int>(state.range(0)), cols = static_cast<int>(state.range(1));
  const int mode = static_cast<int>(state.range(2));
  const std::vector<double> cells = RandomValues(static_cast<size_t>(rows) * cols);
  qel::TMatrix data, cov;
  Load(data, cols, rows, cells);
  cov.Resize(cols, cols);
  TCovarPeer peer(rows, cols);
  TimeAlternately(
      state, [&] { benchmark::DoNotOptimize(qel::CalcCovar(&data, &cov, 0, 0, 0, 0, mode)); },
      [&] { peer.Run(cells.data(), mode); }, {"routine", "peer"});
}

// AgglomClustering (Ward, Euclidean) at range(0) and twice as many objects in turn; "growth" is
// the ratio of the two medians.
void BM_AgglomClusteringGrowth(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  qel::TMatrix small, large;
  Load(small, 4, n, RandomValues(static_cast<size_t>(n) * 4, 1));
  Load(large, 4, 2 * n, RandomValues(static_cast<size_t>(n) * 8, 2));
  qel::TIntMatrix dendro;
  qel::TVector merge, pos;
  const auto run = [&](qel::TMatrix& m) {
    benchmark::DoNotOptimize(
        qel::AgglomClustering(nullptr, &m, qel::dmEuclid, qel::cmWard, 0.5, &dendro, &merge, &pos, nullptr, nullptr));
  };
  TimeAlternately(
      state, [&] { run(small); }, [&] { run(large); }, {"n", "2n", "growth", true});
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
// Repetitions with medians: the machine is shared.
BENCHMARK(BM_CalcCovarVsBlas)
    ->ArgNames({"rows", "cols", "mode"})
    ->ArgsProduct({{100000}, {50}, {0, 1, 2}})
    ->ArgsProduct({{10000}, {200}, {0, 1, 2}})
    ->Args({2000, 500, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_AgglomClusteringGrowth)
    ->ArgName("n")
    ->Arg(1000)
    ->Arg(2000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_kMeansClustering)->Args({1000, 10})->Args({10000, 10})->Args({10000, 50})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return qelbench::RunWithBestBlasKernels(argc, argv); }
