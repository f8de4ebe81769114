// The matrix inverse and the hat matrix against LAPACK (OpenBLAS on one thread: dgetrf + dgetri,
// dgemm), n = 50 .. 1000; the array statistics against plain loops over the same arrays.
//
// Every iteration inverts a fresh copy of a well-conditioned random matrix (copies made outside
// the timed region); the copy into LAPACK's column-major layout is not timed for the peer, while
// InvertArray includes its own copy in and out of the [column][row] array. Before the runs the
// program checks that InvertArray and LAPACK agree to 1e-10 and prints the largest difference.
// OpenBLAS runs the best kernels the machine has (blas_peer.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/blas_peer.h"
#include "qel/math/Qel_openarrays.h"

extern "C" {
// LAPACK and BLAS use the Fortran calling convention: arguments go by address, scalars included,
// and matrices are column-major. The lda arguments give the distance between the starts of two
// columns.
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work, const int* lwork, int* info);
void dgemm_(const char* ta, const char* tb, const int* m, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* b, const int* ldb, const double* beta, double* c,
            const int* ldc);
}

namespace {

using namespace qel;

// State of the xorshift generator below. It must never be 0, because the shifts and xors would
// then give 0 forever. All random data here draws on this one sequence, so the values a benchmark
// gets depend on what ran before it.
uint64_t gState = 88172645463325252ull;
// One xorshift step, then the top 53 bits as a fraction in [0, 1), stretched to [-1, 1). A double
// holds 53 bits exactly, so the conversion does not round: a shifted value of 2^52 gives 0.5 and
// then 0.0.
double Uniform() {
  gState ^= gState << 13, gState ^= gState >> 7, gState ^= gState << 17;
  return static_cast<double>(gState >> 11) * 0x1p-53 * 2.0 - 1.0;
}

// Random entries in [-1, 1) with n added on the diagonal: well conditioned.
TDouble2DArray WellConditioned(int n) {
  TDouble2DArray a(n, TDoubleArray(n));
  // The first index is the column. A diagonal entry is at least n - 1, while the other n - 1
  // entries of its column have magnitudes averaging about 0.5. For n = 50 that is 49 or more
  // against a sum near 25, which keeps the inversion away from singular matrices.
  for (int c = 0; c < n; ++c)
    for (int r = 0; r < n; ++r) a[c][r] = Uniform() + (r == c ? n : 0);
  return a;
}

// Joins the columns end to end, so that element [c][r] lands at c * m + r: with 50 rows, [2][3]
// goes to 103. The array must have at least one column, and all columns the length of the first.
std::vector<double> ColumnMajor(const TDouble2DArray& a) {
  const size_t n = a.size(), m = a[0].size();
  std::vector<double> v(n * m);
  for (size_t c = 0; c < n; ++c) std::copy(a[c].begin(), a[c].end(), v.begin() + c * m);
  return v;
}

// Inverts a in place. dgetrf replaces it by its LU factors and records the row swaps in ipiv, and
// dgetri turns both into the inverse, so the two calls belong together in this order. ipiv needs n
// entries and work at least n; the callers give 64 n, which leaves room for the blocked algorithm.
void LapackInverse(std::vector<double>& a, int n, std::vector<int>& ipiv, std::vector<double>& work) {
  int info = 0;
  const int lwork = static_cast<int>(work.size());
  dgetrf_(&n, &n, a.data(), &n, ipiv.data(), &info);
  dgetri_(&n, a.data(), &n, ipiv.data(), work.data(), &lwork, &info);
  // One test after both calls is enough for a singular matrix, since dgetri itself reports a zero
  // on the diagonal of U.
  if (info != 0) std::abort();
}

// C := op(A) * op(B), column-major.
void Dgemm(char ta, char tb, int m, int n, int k, const double* a, int lda, const double* b, int ldb, double* c,
           int ldc) {
  // With beta = 0 BLAS does not read C, so the output buffer needs no particular contents
  // beforehand.
  const double one = 1.0, zero = 0.0;
  dgemm_(&ta, &tb, &m, &n, &k, &one, a, &lda, b, &ldb, &zero, c, &ldc);
}

// X (X^T X)^-1 X^T by BLAS and LAPACK, X column-major with nr rows and nc columns.
void LapackHat(const std::vector<double>& x, int nr, int nc, std::vector<double>& h) {
  // m takes the nc x nc product X^T X and then its inverse, p the nr x nc product X m. h must
  // already have room for nr * nr values. These buffers are allocated on every call, so their cost
  // is part of the time measured for this side.
  std::vector<double> m(static_cast<size_t>(nc) * nc), p(static_cast<size_t>(nr) * nc);
  std::vector<int> ipiv(nc);
  std::vector<double> work(static_cast<size_t>(nc) * 64);
  Dgemm('T', 'N', nc, nc, nr, x.data(), nr, x.data(), nr, m.data(), nc);
  LapackInverse(m, nc, ipiv, work);
  // Multiplying from the left keeps the intermediate result at nr x nc. For n = 200 there are 50
  // variables: m is 50 x 50, p is 200 x 50, and only the last product has the full 200 x 200 size.
  Dgemm('N', 'N', nr, nc, nc, x.data(), nr, m.data(), nc, p.data(), nr);
  Dgemm('N', 'T', nr, nr, nc, p.data(), nr, x.data(), nr, h.data(), nr);
}

// Design matrix of n observations and n / 4 variables (at least 2).
TDouble2DArray Design(int n) {
  // Keeping the variables well below the observations lets X^T X have full rank; n = 50 gives 12
  // variables, n = 1000 gives 250.
  const int nc = std::max(2, n / 4);
  TDouble2DArray x(nc, TDoubleArray(n));
  // Column 0 is the constant term of a regression, the others are random. The array is
  // [variable][observation], so x.size() is the number of variables.
  for (int c = 0; c < nc; ++c)
    for (int r = 0; r < n; ++r) x[c][r] = c == 0 ? 1.0 : Uniform();
  return x;
}

// flops is the work of one iteration. The counter holds the total in units of 1e9 and kIsRate
// divides it by the measured time: 2e9 operations per iteration at 50 ms each show as 40.
void SetFlops(benchmark::State& state, double flops) {
  state.counters["GFLOPS"] =
      benchmark::Counter(flops * static_cast<double>(state.iterations()) * 1e-9, benchmark::Counter::kIsRate);
}

// --- the inverse -----------------------------------------------------------------------------

constexpr int kPool = 4;

// InvertArray overwrites its argument, so each iteration needs a new copy; without it the second
// pass would invert an inverse. The copies rotate through kPool matrices and are made while the
// clock is paused.
void BM_InvertArray(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<TDouble2DArray> pool;
  for (int i = 0; i < kPool; ++i) pool.push_back(WellConditioned(n));
  TDouble2DArray a;
  int k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    a = pool[k++ % kPool];
    state.ResumeTiming();
    if (InvertArray(a) != 0) state.SkipWithError("InvertArray failed");
    benchmark::DoNotOptimize(a.data());
  }
  // The usual count for an inverse by LU: 2/3 n^3 for the factors and 4/3 n^3 for the rest. Both
  // sides use the same figure, so their rates compare exactly as their times do.
  SetFlops(state, 2.0 * n * n * n);
}

// The conversion to column-major happens while the pool is filled, and ipiv and work are allocated
// once, so the timed part is just the two LAPACK calls. The matrices are drawn separately from
// those of BM_InvertArray but have the same distribution.
void BM_LapackInverse(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::vector<double>> pool;
  for (int i = 0; i < kPool; ++i) pool.push_back(ColumnMajor(WellConditioned(n)));
  std::vector<double> a;
  std::vector<int> ipiv(n);
  std::vector<double> work(static_cast<size_t>(n) * 64);
  int k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    a = pool[k++ % kPool];
    state.ResumeTiming();
    LapackInverse(a, n, ipiv, work);
    benchmark::DoNotOptimize(a.data());
  }
  SetFlops(state, 2.0 * n * n * n);
}

// --- the hat matrix --------------------------------------------------------------------------

void BM_CalcHatMatrix(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const TDouble2DArray x = Design(n);
  TDouble2DArray h;
  for (auto _ : state) {
    if (CalcHatMatrix(x, h) != 0) state.SkipWithError("CalcHatMatrix failed");
    benchmark::DoNotOptimize(h.data());
  }
}

// x is converted once before the loop. In the call n is the row count and nc the number of
// variables.
void BM_LapackHat(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const TDouble2DArray x = Design(n);
  const std::vector<double> xc = ColumnMajor(x);
  const int nc = static_cast<int>(x.size());
  std::vector<double> h(static_cast<size_t>(n) * n);
  for (auto _ : state) {
    LapackHat(xc, n, nc, h);
    benchmark::DoNotOptimize(h.data());
  }
}

// --- statistics against plain loops -----------------------------------------------------------
// A 1000 x 1000 array; the plain loops visit it in the same order (column by column).

const TDouble2DArray& StatGrid() {
  // Built on the first call and then shared, so each statistics benchmark reads the same million
  // values. Filling it advances gState.
  static const TDouble2DArray grid = [] {
    TDouble2DArray g(1000, TDoubleArray(1000));
    for (auto& col : g)
      for (double& v : col) v = Uniform();
    return g;
  }();
  return grid;
}

// iterations() is a 64-bit count and comes first in the product, so the multiplication by a
// million cells is not done in int.
void SetCells(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * 1000 * 1000); }

void BM_MeanArray(benchmark::State& state) {
  const TDouble2DArray& g = StatGrid();
  double m;
  for (auto _ : state) {
    // 999 is the last index in both dimensions, so the whole grid is covered, as in the plain
    // loop.
    MeanArray(g, 0, 0, 999, 999, m);
    benchmark::DoNotOptimize(m);
  }
  SetCells(state);
}

void BM_MeanLoop(benchmark::State& state) {
  const TDouble2DArray& g = StatGrid();
  for (auto _ : state) {
    double sum = 0;
    for (const auto& col : g)
      for (const double v : col) sum += v;
    benchmark::DoNotOptimize(sum / 1e6);
  }
  SetCells(state);
}

void BM_StdDevArray(benchmark::State& state) {
  const TDouble2DArray& g = StatGrid();
  double s;
  for (auto _ : state) {
    StdDevArray(g, 0, 0, 999, 999, s);
    benchmark::DoNotOptimize(s);
  }
  SetCells(state);
}

void BM_StdDevLoop(benchmark::State& state) {
  const TDouble2DArray& g = StatGrid();
  for (auto _ : state) {
    // Two passes, because the deviations need the finished mean. Dividing by 1e6 - 1 gives the
    // sample standard deviation.
    double sum = 0, ss = 0;
    for (const auto& col : g)
      for (const double v : col) sum += v;
    const double mean = sum / 1e6;
    for (const auto& col : g)
      for (const double v : col) ss += (v - mean) * (v - mean);
    benchmark::DoNotOptimize(std::sqrt(ss / (1e6 - 1)));
  }
  SetCells(state);
}

void BM_MinMaxArray(benchmark::State& state) {
  const TDouble2DArray& g = StatGrid();
  double lo, hi;
  for (auto _ : state) {
    MinMaxArray(g, lo, hi);
    benchmark::DoNotOptimize(lo + hi);
  }
  SetCells(state);
}

void BM_MinMaxLoop(benchmark::State& state) {
  const TDouble2DArray& g = StatGrid();
  for (auto _ : state) {
    // Starting from a real cell rather than 0 keeps the result right even if all values had the
    // same sign.
    double lo = g[0][0], hi = g[0][0];
    for (const auto& col : g)
      for (const double v : col) {
        if (v < lo) lo = v;
        if (v > hi) hi = v;
      }
    benchmark::DoNotOptimize(lo + hi);
  }
  SetCells(state);
}

void BM_MaxArrayPos(benchmark::State& state) {
  const TDouble2DArray& g = StatGrid();
  int c, r;
  for (auto _ : state) benchmark::DoNotOptimize(MaxArray(g, c, r));
  SetCells(state);
}

void BM_MaxPosLoop(benchmark::State& state) {
  const TDouble2DArray& g = StatGrid();
  for (auto _ : state) {
    // The strict comparison keeps the first of equal maxima in column order. Adding the position
    // to the result below stops the compiler from dropping the work of tracking it.
    double best = g[0][0];
    size_t bc = 0, br = 0;
    for (size_t c = 0; c < g.size(); ++c)
      for (size_t r = 0; r < g[c].size(); ++r)
        if (g[c][r] > best) best = g[c][r], bc = c, br = r;
    benchmark::DoNotOptimize(best + bc + br);
  }
  SetCells(state);
}

void BM_CountValues(benchmark::State& state) {
  const TDouble2DArray& g = StatGrid();
  for (auto _ : state) benchmark::DoNotOptimize(CountValues(g, 0, 999, 0, 999, -0.5, 0.5));
  SetCells(state);
}

void BM_CountLoop(benchmark::State& state) {
  const TDouble2DArray& g = StatGrid();
  for (auto _ : state) {
    int n = 0;
    // The comparison result is added as 0 or 1, with both limits included. About half of the
    // values in [-1, 1) fall inside.
    for (const auto& col : g)
      for (const double v : col) n += (-0.5 <= v && v <= 0.5);
    benchmark::DoNotOptimize(n);
  }
  SetCells(state);
}

BENCHMARK(BM_MeanArray);
BENCHMARK(BM_MeanLoop);
BENCHMARK(BM_StdDevArray);
BENCHMARK(BM_StdDevLoop);
BENCHMARK(BM_MinMaxArray);
BENCHMARK(BM_MinMaxLoop);
BENCHMARK(BM_MaxArrayPos);
BENCHMARK(BM_MaxPosLoop);
BENCHMARK(BM_CountValues);
BENCHMARK(BM_CountLoop);

// Expands to the tail of a registration; each Arg arrives in the benchmark as state.range(0), the
// matrix size n.
#define SIZES Arg(50)->Arg(100)->Arg(200)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_InvertArray)->SIZES;
BENCHMARK(BM_LapackInverse)->SIZES;
BENCHMARK(BM_CalcHatMatrix)->SIZES;
BENCHMARK(BM_LapackHat)->SIZES;

// --- agreement, checked once before the runs --------------------------------------------------

void CheckAgreement() {
  for (const int n : {50, 200, 1000}) {
    TDouble2DArray a = WellConditioned(n);
    // The copy for LAPACK must be taken before InvertArray replaces a by its inverse.
    std::vector<double> l = ColumnMajor(a);
    std::vector<int> ipiv(n);
    std::vector<double> work(static_cast<size_t>(n) * 64);
    LapackInverse(l, n, ipiv, work);
    if (InvertArray(a) != 0) std::abort();
    double worst = 0;
    for (int c = 0; c < n; ++c)
      for (int r = 0; r < n; ++r) worst = std::max(worst, std::fabs(a[c][r] - l[static_cast<size_t>(c) * n + r]));
    // A difference above the limit is only marked in the output and the program goes on, whereas a
    // failed inversion aborts it. The hat matrix below is printed without a limit.
    std::printf("InvertArray vs dgetrf+dgetri, n = %d: largest difference %.3g%s\n", n, worst,
                worst <= 1e-10 ? "" : "  ** above 1e-10 **");

    const TDouble2DArray x = Design(n);
    TDouble2DArray h;
    std::vector<double> hl(static_cast<size_t>(n) * n);
    if (CalcHatMatrix(x, h) != 0) std::abort();
    LapackHat(ColumnMajor(x), n, static_cast<int>(x.size()), hl);
    worst = 0;
    for (int c = 0; c < n; ++c)
      for (int r = 0; r < n; ++r) worst = std::max(worst, std::fabs(h[c][r] - hl[static_cast<size_t>(c) * n + r]));
    std::printf("CalcHatMatrix vs BLAS/LAPACK, n = %d: largest difference %.3g\n", n, worst);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The callback restricts OpenBLAS to one thread before the check, so the peer does not gain from
  // further cores.
  return qelbench::RunWithBestBlasKernels(argc, argv, [] {
    openblas_set_num_threads(1);
    CheckAgreement();
  });
}
