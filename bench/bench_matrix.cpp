// The matrix algebra beside OpenBLAS (and its LAPACK) in the same run, on n x n matrices of
// uniform random values: SvdDecompose against dgesvd (left vectors n x n, right vectors n x n),
// Square against dsyrk (A'A, one triangle) at 1 and 8 threads, Multiply against dgemm, Invert
// against dgetrf + dgetri and Determinant against dgetrf. Every iteration starts from the same
// input, copied outside the timed region; single-thread runs set OpenBLAS to one thread. The
// paired rows alternate Square with 8 threads with Square on 1 thread, or with dsyrk on 8, call
// by call. OpenBLAS runs the best kernels the machine has (blas_peer.h).
#include <benchmark/benchmark.h>
#include <cblas.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/blas_peer.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"

extern "C" {
// Fortran routines take every argument by address, sizes and flags included. Matrices lie column
// by column, and lda, ldu and ldvt give the distance between the starts of two columns, here n
// throughout.
void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a, const int* lda, double* s,
             double* u, const int* ldu, double* vt, const int* ldvt, double* work, const int* lwork, int* info);
// Overwrites a with its factors L and U and records the row exchanges in ipiv, counted from 1.
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
// Works on what dgetrf_ left in a and ipiv, so it can only follow that call; the inverse replaces
// the factors in a.
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work, const int* lwork, int* info);
}

namespace {

// n * n uniform values in [-1, 1). The default seed is fixed, so a routine and its peer that both
// leave it out get the same matrix; two different operands need two seeds.
std::vector<double> RandomCells(int64_t n, uint64_t seed = 20240601) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> d(-1.0, 1.0);
  std::vector<double> v(static_cast<size_t>(n * n));
  for (double& x : v) x = d(gen);
  return v;
}

// Copies column-major cells into a TMatrix, whose SetVal takes the column first and counts from 1.
// With n = 3, column 2, row 3 comes from cells[(2 - 1) * 3 + 2] = cells[5].
void Load(qel::TMatrix& m, int n, const std::vector<double>& cells) {
  m.Resize(n, n);
  for (int c = 1; c <= n; ++c)
    for (int r = 1; r <= n; ++r) m.SetVal(c, r, cells[static_cast<size_t>(c - 1) * n + (r - 1)]);
}

// The decomposition works in place: u goes in holding the matrix, so it is cloned afresh for each
// iteration, while v and w are sized once and reused.
void BM_SvdDecompose(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto cells = RandomCells(n);
  qel::TMatrix a, u, v;
  qel::TVector w;
  Load(a, n, cells);
  v.Resize(n, n);
  w.Resize(n);
  for (auto _ : state) {
    state.PauseTiming();
    u.Clone(&a);
    state.ResumeTiming();
    benchmark::DoNotOptimize(qel::SvdDecompose(&u, &v, &w));
  }
}

void BM_dgesvd(benchmark::State& state) {
  openblas_set_num_threads(1);
  const int n = static_cast<int>(state.range(0));
  const auto cells = RandomCells(n);
  // u and vt hold n * n values each, enough for "S" and "A" alike since the matrix is square.
  std::vector<double> a(cells), s(static_cast<size_t>(n)), u(cells.size()), vt(cells.size());
  int lwork = -1, info = 0;
  double query = 0;
  // With lwork = -1 this is only a workspace query: the best length comes back in query and
  // nothing is decomposed.
  dgesvd_("S", "A", &n, &n, a.data(), &n, s.data(), u.data(), &n, vt.data(), &n, &query, &lwork, &info);
  lwork = static_cast<int>(query);
  std::vector<double> work(static_cast<size_t>(lwork));
  for (auto _ : state) {
    state.PauseTiming();
    // dgesvd destroys its input, so without this copy the second iteration would decompose
    // leftovers.
    std::copy(cells.begin(), cells.end(), a.begin());
    state.ResumeTiming();
    dgesvd_("S", "A", &n, &n, a.data(), &n, s.data(), u.data(), &n, vt.data(), &n, work.data(), &lwork, &info);
    benchmark::DoNotOptimize(s.data());
  }
}

void BM_Square(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), threads = static_cast<int>(state.range(1));
  qel::TMatrix a, r;
  Load(a, n, RandomCells(n));
  for (auto _ : state) benchmark::DoNotOptimize(a.Square(&r, 1.0, threads));
}

void BM_dsyrk(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // The thread count is a setting of the whole process, not of this call, which is why it goes
  // back to 1 after the loop for the benchmarks that run later.
  openblas_set_num_threads(static_cast<int>(state.range(1)));
  const auto a = RandomCells(n);
  std::vector<double> c(a.size());
  for (auto _ : state) {
    // CblasTrans selects A'A rather than AA'. Beta = 0 makes each call overwrite the upper
    // triangle of c instead of adding to the previous result.
    cblas_dsyrk(CblasColMajor, CblasUpper, CblasTrans, n, n, 1.0, a.data(), n, 0.0, c.data(), n);
    benchmark::DoNotOptimize(c.data());
  }
  openblas_set_num_threads(1);
}

// Pairs of calls alternated in every iteration, so that the load of a shared machine falls on
// both alike: the time is that of the first call of the pair, the counter "ratio" the median of
// first / second over the iterations.
template <class First, class Second>
void Paired(benchmark::State& state, First first, Second second) {
  using clock = std::chrono::steady_clock;
  std::vector<double> ratios;
  for (auto _ : state) {
    const auto t0 = clock::now();
    first();
    const auto t1 = clock::now();
    second();
    const auto t2 = clock::now();
    const double a = std::chrono::duration<double>(t1 - t0).count();
    // Both times come from the same iteration: 2 ms for the first call and 8 ms for the second
    // give 0.25, so a value below 1 means the first was faster.
    ratios.push_back(a / std::chrono::duration<double>(t2 - t1).count());
    // Only the first call's time is reported, and the library uses it only for benchmarks
    // registered with UseManualTime. The iteration count follows from it too, so a slow second
    // call lengthens the run unseen.
    state.SetIterationTime(a);
  }
  // A partial sort is enough to place the middle element. With an even count it is the upper of
  // the two middle ones: of 4 ratios, index 2, the third smallest.
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  state.counters["ratio"] = ratios[ratios.size() / 2];
}

// Square with 8 threads against Square with 1 thread.
void BM_SquareEightOverOne(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // Each side of the pair has its own result matrix, so neither call writes into the other's
  // storage.
  qel::TMatrix a, r1, r8;
  Load(a, n, RandomCells(n));
  Paired(
      state, [&] { a.Square(&r8, 1.0, 8); }, [&] { a.Square(&r1, 1.0, 1); });
}

// Square against dsyrk, both with 8 threads.
void BM_SquareOverDsyrk(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // Square gets its thread count as an argument, dsyrk from this global setting; both must say 8
  // for the ratio to compare like with like.
  openblas_set_num_threads(8);
  const auto cells = RandomCells(n);
  std::vector<double> c(cells.size());
  qel::TMatrix a, r;
  Load(a, n, cells);
  Paired(
      state, [&] { a.Square(&r, 1.0, 8); },
      [&] { cblas_dsyrk(CblasColMajor, CblasUpper, CblasTrans, n, n, 1.0, cells.data(), n, 0.0, c.data(), n); });
  openblas_set_num_threads(1);
}

void BM_Multiply(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  qel::TMatrix a, b, r;
  // Seeds 1 and 2 are also those of BM_dgemm, so both multiply the same two matrices.
  Load(a, n, RandomCells(n, 1));
  Load(b, n, RandomCells(n, 2));
  for (auto _ : state) benchmark::DoNotOptimize(a.Multiply(&b, &r));
}

void BM_dgemm(benchmark::State& state) {
  openblas_set_num_threads(1);
  const int n = static_cast<int>(state.range(0));
  const auto a = RandomCells(n, 1), b = RandomCells(n, 2);
  std::vector<double> c(a.size());
  for (auto _ : state) {
    cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n, n, n, 1.0, a.data(), n, b.data(), n, 0.0, c.data(), n);
    benchmark::DoNotOptimize(c.data());
  }
}

void BM_Invert(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  qel::TMatrix a, work;
  Load(a, n, RandomCells(n));
  for (auto _ : state) {
    state.PauseTiming();
    // Invert replaces work by its inverse; without the fresh clone every second iteration would
    // invert the inverse.
    work.Clone(&a);
    state.ResumeTiming();
    benchmark::DoNotOptimize(work.Invert());
  }
}

void BM_Determinant(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  qel::TMatrix a;
  Load(a, n, RandomCells(n));
  for (auto _ : state) benchmark::DoNotOptimize(a.Determinant());
}

void BM_dgetrf(benchmark::State& state) {
  openblas_set_num_threads(1);
  const int n = static_cast<int>(state.range(0));
  const auto cells = RandomCells(n);
  std::vector<double> a(cells);
  std::vector<int> ipiv(static_cast<size_t>(n));
  int info = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(cells.begin(), cells.end(), a.begin());
    state.ResumeTiming();
    dgetrf_(&n, &n, a.data(), &n, ipiv.data(), &info);
    // L has a unit diagonal, so the determinant is the product of U's diagonal, negated once per
    // real row exchange; ipiv[i] == i + 1 means row i stayed. For rows (1, 2) and (3, 4), U's
    // diagonal is 3 and 2/3 and ipiv is {2, 2}: one exchange, so -2.
    double det = 1;
    for (int i = 0; i < n; ++i)
      det *= a[static_cast<size_t>(i) * n + i] * (ipiv[static_cast<size_t>(i)] != i + 1 ? -1 : 1);
    benchmark::DoNotOptimize(det);
  }
}

void BM_dgetrf_dgetri(benchmark::State& state) {
  openblas_set_num_threads(1);
  const int n = static_cast<int>(state.range(0));
  const auto cells = RandomCells(n);
  std::vector<double> a(cells);
  std::vector<int> ipiv(static_cast<size_t>(n));
  int info = 0, lwork = -1;
  double query = 0;
  dgetri_(&n, a.data(), &n, ipiv.data(), &query, &lwork, &info);
  // dgetri needs a workspace of at least n, whatever the query returned.
  lwork = std::max(n, static_cast<int>(query));
  std::vector<double> work(static_cast<size_t>(lwork));
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(cells.begin(), cells.end(), a.begin());
    state.ResumeTiming();
    dgetrf_(&n, &n, a.data(), &n, ipiv.data(), &info);
    dgetri_(&n, a.data(), &n, ipiv.data(), work.data(), &lwork, &info);
    benchmark::DoNotOptimize(a.data());
  }
}

// Five repetitions each, reported as mean, median and spread (the machine is shared).
#define QEL_MATRIX_BENCH(fn)          \
  BENCHMARK(fn)                       \
      ->Arg(100)                      \
      ->Arg(300)                      \
      ->Arg(1000)                     \
      ->Unit(benchmark::kMillisecond) \
      ->Repetitions(5)                \
      ->ReportAggregatesOnly(true)
// The argument order matters: range(0) is read as n and range(1) as the thread count. Real time is
// used because the main thread's CPU time would miss the work of the other threads.
#define QEL_SQUARE_BENCH(fn)                                        \
  BENCHMARK(fn)                                                     \
      ->ArgsProduct({{50, 100, 200, 300, 500, 1000, 2000}, {1, 8}}) \
      ->ArgNames({"n", "threads"})                                  \
      ->Unit(benchmark::kMillisecond)                               \
      ->UseRealTime()                                               \
      ->Repetitions(5)                                              \
      ->ReportAggregatesOnly(true)

QEL_MATRIX_BENCH(BM_SvdDecompose);
QEL_MATRIX_BENCH(BM_dgesvd);
QEL_SQUARE_BENCH(BM_Square);
QEL_SQUARE_BENCH(BM_dsyrk);
// UseManualTime is required by Paired; without it the reported time would cover both calls.
BENCHMARK(BM_SquareEightOverOne)
    ->ArgName("n")
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(300)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_SquareOverDsyrk)->ArgName("n")->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->UseManualTime();
QEL_MATRIX_BENCH(BM_Multiply);
QEL_MATRIX_BENCH(BM_dgemm);
QEL_MATRIX_BENCH(BM_Invert);
QEL_MATRIX_BENCH(BM_Determinant);
QEL_MATRIX_BENCH(BM_dgetrf);
QEL_MATRIX_BENCH(BM_dgetrf_dgetri);

}  // namespace

// Takes the place of BENCHMARK_MAIN: the helper receives the command line and its return value
// becomes the exit code.
int main(int argc, char** argv) { return qelbench::RunWithBestBlasKernels(argc, argv); }
