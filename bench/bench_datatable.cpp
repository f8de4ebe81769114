// The data table beside its peers in the same run.
//
// CalcCovar on 10^5 rows x 50 columns, every cell a number, against what a user would write with
// OpenBLAS: the column means (dgemv), a centred copy of the block and dsyrk (A'A / (m - 1)),
// Pearson's r scaled by the diagonal after it (modes 2 and 3), dsyrk of the block itself for the
// plain product (mode 0); the squared distances of mode 4 are set beside the covariance. The
// table and its peer run one after the other in every iteration (which goes first alternates);
// each reports the median of its own times and "ratio" is the table's median over the peer's.
// The peer's centred copy and result live in buffers made once, as a user repeating the job
// would keep them. Both run on one thread.
//
// SortRows of 10^6 rows (a random key column and three more columns, states moving along)
// against std::sort doing the same job (the keys sorted with their row numbers, then every
// column and the states gathered in that order), and against std::sort of the keys alone. Each
// iteration sorts the unsorted table, restored with the timer paused. The table's sort with the
// names and attributes moving too, and with an exchange handler (each exchange made and
// reported), run for reference.
#include <benchmark/benchmark.h>
#include <cblas.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "bench/alternate.h"
#include "bench/blas_peer.h"
#include "qel/math/Qel_datatable.h"

namespace {

using qelbench::TimeAlternately;

constexpr int kCovarRows = 100000;
constexpr int kCovarCols = 50;

// Column-major cells of correlated columns.
std::vector<double> CovarCells() {
  std::mt19937_64 gen(20240611);
  std::normal_distribution<double> d(0.0, 1.0);
  std::vector<double> cells(size_t{kCovarRows} * kCovarCols);
  std::vector<double> common(kCovarRows);
  for (double& x : common) x = d(gen);
  for (int c = 0; c < kCovarCols; ++c)
    for (int r = 0; r < kCovarRows; ++r)
      cells[size_t(c) * kCovarRows + r] = 10.0 + c + 0.3 * c * common[size_t(r)] + d(gen);
  return cells;
}

void LoadTable(qel::TDataTable& t, const std::vector<double>& cells, int nc, int nr) {
  t.Resize(nc, nr);
  for (int c = 1; c <= nc; ++c)
    for (int r = 1; r <= nr; ++r) t.NumericData->SetVal(c, r, cells[size_t(c - 1) * nr + (r - 1)]);
}

// The peer: the plain product of the block with itself / (m - 1) (Mode 0), the covariance
// (1, 4) or Pearson's r (2, 3) through dgemv and dsyrk.
struct TCovarPeer {
  std::vector<double> Ones, Means, Centred, C;
  TCovarPeer()
      : Ones(kCovarRows, 1.0),
        Means(kCovarCols),
        Centred(size_t{kCovarRows} * kCovarCols, 0.0),  // its pages in before the timing
        C(size_t{kCovarCols} * kCovarCols) {}
  void Run(const double* a, int Mode) {
    const int m = kCovarRows, k = kCovarCols;
    const double scale = 1.0 / (m - 1);
    if (Mode == 0) {
      cblas_dsyrk(CblasColMajor, CblasLower, CblasTrans, k, m, scale, a, m, 0.0, C.data(), k);
      benchmark::DoNotOptimize(C.data());
      return;
    }
    cblas_dgemv(CblasColMajor, CblasTrans, m, k, 1.0 / m, a, m, Ones.data(), 1, 0.0, Means.data(), 1);
    for (int j = 0; j < k; ++j) {
      const double* src = a + size_t(j) * m;
      double* dst = Centred.data() + size_t(j) * m;
      const double mean = Means[size_t(j)];
      for (int r = 0; r < m; ++r) dst[r] = src[r] - mean;
    }
    cblas_dsyrk(CblasColMajor, CblasLower, CblasTrans, k, m, scale, Centred.data(), m, 0.0, C.data(), k);
    if (Mode == 2 || Mode == 3) {
      for (int j = 0; j < k; ++j) Means[size_t(j)] = std::sqrt(C[size_t(j) * k + j]);
      for (int j = 0; j < k; ++j)
        for (int i = j; i < k; ++i) {
          const double r = C[size_t(j) * k + i] / (Means[size_t(i)] * Means[size_t(j)]);
          C[size_t(j) * k + i] = Mode == 3 ? r * r : r;
        }
    }
    benchmark::DoNotOptimize(C.data());
  }
};

void BM_CalcCovarVsBlas(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  openblas_set_num_threads(1);
  const std::vector<double> cells = CovarCells();
  qel::TDataTable t;
  LoadTable(t, cells, kCovarCols, kCovarRows);
  qel::TMatrix res;
  res.Resize(kCovarCols, kCovarCols);
  TCovarPeer peer;
  TimeAlternately(
      state, [&] { benchmark::DoNotOptimize(t.CalcCovar(&res, 1, kCovarCols, 1, kCovarRows, mode)); },
      [&] { peer.Run(cells.data(), mode); }, {"table", "peer"});
}

constexpr int kSortRows = 1000000;
constexpr int kSortCols = 4;

struct TSortInput {
  std::vector<double> Cells;  // column-major, column 1 the key
  std::vector<uint8_t> States;
  TSortInput() : Cells(size_t{kSortRows} * kSortCols), States(Cells.size()) {
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (double& x : Cells) x = u(gen);
    for (uint8_t& s : States) s = static_cast<uint8_t>(gen() & 0xE0);
  }
};

void RestoreTable(qel::TDataTable& t, const TSortInput& in) {
  LoadTable(t, in.Cells, kSortCols, kSortRows);
  for (int c = 1; c <= kSortCols; ++c)
    for (int r = 1; r <= kSortRows; ++r) t.SetCellState(c, r, in.States[size_t(c - 1) * kSortRows + (r - 1)]);
}

void BM_SortRows(benchmark::State& state) {
  const bool withHandler = state.range(0) != 0;
  const bool headers = state.range(1) != 0;
  const TSortInput in;
  qel::TDataTable t;
  t.Resize(kSortCols, kSortRows);
  size_t exchanges = 0;
  if (withHandler) t.OnSortExchange = [&exchanges](qel::TObject*, uint8_t, int, int, int, int) { ++exchanges; };
  for (auto _ : state) {
    state.PauseTiming();
    RestoreTable(t, in);
    state.ResumeTiming();
    t.SortRows(1, true, 0, 0, 0, 0, headers);
  }
  if (withHandler) state.counters["exchanges"] = double(exchanges) / double(state.iterations());
}

// The same job by std::sort: the keys with their row numbers, then the columns and states.
void BM_std_sort_Rows(benchmark::State& state) {
  const TSortInput in;
  std::vector<double> cells(in.Cells.size()), line(kSortRows);
  std::vector<uint8_t> states(in.States.size()), stateLine(kSortRows);
  std::vector<std::pair<double, int32_t>> keys(kSortRows);
  for (auto _ : state) {
    state.PauseTiming();
    cells = in.Cells;
    states = in.States;
    state.ResumeTiming();
    for (int r = 0; r < kSortRows; ++r) keys[size_t(r)] = {cells[size_t(r)], r};
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int c = 0; c < kSortCols; ++c) {
      double* col = cells.data() + size_t(c) * kSortRows;
      uint8_t* st = states.data() + size_t(c) * kSortRows;
      for (int r = 0; r < kSortRows; ++r) {
        line[size_t(r)] = col[keys[size_t(r)].second];
        stateLine[size_t(r)] = st[keys[size_t(r)].second];
      }
      std::copy(line.begin(), line.end(), col);
      std::copy(stateLine.begin(), stateLine.end(), st);
    }
    benchmark::DoNotOptimize(cells.data());
  }
}

void BM_std_sort_Keys(benchmark::State& state) {
  const TSortInput in;
  std::vector<double> keys(kSortRows);
  for (auto _ : state) {
    state.PauseTiming();
    std::copy_n(in.Cells.begin(), kSortRows, keys.begin());
    state.ResumeTiming();
    std::sort(keys.begin(), keys.end());
    benchmark::DoNotOptimize(keys.data());
  }
}

// Repetitions with medians: the machine is shared.
BENCHMARK(BM_CalcCovarVsBlas)
    ->ArgName("mode")
    ->DenseRange(0, 4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SortRows)
    ->ArgNames({"handler", "headers"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SortRows)
    ->ArgNames({"handler", "headers"})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_std_sort_Rows)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_std_sort_Keys)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return qelbench::RunWithBestBlasKernels(argc, argv); }
