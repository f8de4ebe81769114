// The data table beside its peers in the same run.
//
// CalcCovar on 10^5 rows x 50 columns, every cell a number, against a covariance (and a
// correlation) built on OpenBLAS's dsyrk: column means, centring, the product of the centred
// block with itself, the scaling; the centring works on a fresh copy of the cells made with the
// timer paused. Mode 0 of either is the plain product of the block with itself over m - 1. CalcCovar runs on one
// thread, so OpenBLAS is measured on one thread and, for reference, on eight.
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
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "bench/blas_peer.h"
#include "qel/math/Qel_datatable.h"

namespace {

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

void BM_CalcCovar(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  qel::TDataTable t;
  LoadTable(t, CovarCells(), kCovarCols, kCovarRows);
  qel::TMatrix res;
  res.Resize(kCovarCols, kCovarCols);
  for (auto _ : state) benchmark::DoNotOptimize(t.CalcCovar(&res, 1, kCovarCols, 1, kCovarRows, mode));
}

// The product of the block with itself / (m - 1) (Mode 0), the covariance (1) or Pearson's r
// (2) through dsyrk.
void DsyrkCovariance(std::vector<double>& a, std::vector<double>& c, int Mode) {
  const int m = kCovarRows, k = kCovarCols;
  for (int j = 0; j < k && Mode > 0; ++j) {
    double* col = a.data() + size_t(j) * m;
    double s = 0;
    for (int r = 0; r < m; ++r) s += col[r];
    const double mean = s / m;
    for (int r = 0; r < m; ++r) col[r] -= mean;
  }
  cblas_dsyrk(CblasColMajor, CblasLower, CblasTrans, k, m, 1.0 / (m - 1), a.data(), m, 0.0, c.data(), k);
  if (Mode == 2) {
    std::vector<double> sd(static_cast<size_t>(k));
    for (int j = 0; j < k; ++j) sd[size_t(j)] = std::sqrt(c[size_t(j) * k + j]);
    for (int j = 0; j < k; ++j)
      for (int i = j; i < k; ++i) c[size_t(j) * k + i] /= sd[size_t(i)] * sd[size_t(j)];
  }
}

void BM_dsyrk(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  openblas_set_num_threads(static_cast<int>(state.range(1)));
  const std::vector<double> cells = CovarCells();
  std::vector<double> a(cells.size()), c(size_t{kCovarCols} * kCovarCols);
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(cells.begin(), cells.end(), a.begin());
    state.ResumeTiming();
    DsyrkCovariance(a, c, mode);
    benchmark::DoNotOptimize(c.data());
  }
  openblas_set_num_threads(1);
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
BENCHMARK(BM_CalcCovar)
    ->ArgName("mode")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_dsyrk)
    ->ArgsProduct({{0, 1, 2}, {1, 8}})
    ->ArgNames({"mode", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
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
