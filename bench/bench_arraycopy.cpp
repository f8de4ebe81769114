// Array clones, block copies and fills against memcpy, std::fill and plain loops, from 10^3
// to 10^7 elements. Destinations already have their size, so no allocation is timed except in
// the transpositions; the real-to-integer conversions take a fresh source every iteration.
// Two-dimensional arrays have columns of 1000 rows (the transpositions work
// on squares).
#include <benchmark/benchmark.h>
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "qel/math/Qel_openarrays.h"
#include "qel/platform/rtl/numconv.h"

namespace {

using namespace qel;

// Column length of the two-dimensional arrays. The block copies derive their row range from it, so
// their sources must come from Grid with its default row count.
constexpr int kRows = 1000;

// Values rise from -1000 in steps of 0.37, the same on every run.
TDoubleArray Series(int64_t n) {
  TDoubleArray a(static_cast<size_t>(n));
  for (size_t i = 0; i < a.size(); ++i) a[i] = 0.37 * static_cast<double>(i) - 1e3;
  return a;
}

// Makes n / rows full columns, at least one. A remainder is dropped: 2500 elements would give 2
// columns, or 2000 values. The registered sizes are multiples of 1000, so there the count passed
// to SetBytes matches the array. The transpositions pass their own row count to get a square.
TDouble2DArray Grid(int64_t n, int rows = kRows) {
  const int cols = static_cast<int>(std::max<int64_t>(1, n / rows));
  TDouble2DArray a(cols, TDoubleArray(rows));
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r) a[c][r] = c * 0.5 + r;
  return a;
}

// elems is the number of elements handled per iteration and elemSize the bytes counted for each.
// The conversions to int pass the size of a double, so their byte rate measures the source that is
// read, not the smaller destination.
void SetBytes(benchmark::State& state, int64_t elems, size_t elemSize) {
  state.SetItemsProcessed(state.iterations() * elems);
  state.SetBytesProcessed(state.iterations() * elems * static_cast<int64_t>(elemSize));
}

// --- one dimension ---------------------------------------------------------------------------

void BM_CloneArray_1D(benchmark::State& state) {
  const TDoubleArray src = Series(state.range(0));
  TDoubleArray dst(src.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(CloneArray(src, dst));
    // Makes the compiler treat memory as read and changed here, so it cannot drop the stores or
    // merge the identical copies of successive iterations.
    benchmark::ClobberMemory();
  }
  SetBytes(state, state.range(0), sizeof(double));
}

void BM_Memcpy_1D(benchmark::State& state) {
  const TDoubleArray src = Series(state.range(0));
  TDoubleArray dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size() * sizeof(double));
    benchmark::ClobberMemory();
  }
  SetBytes(state, state.range(0), sizeof(double));
}

// Real-to-integer conversions read a fresh source each iteration: four arrays of random
// values (some beyond the 32-bit range) taken in turn.
std::vector<TDoubleArray> RealPool(int64_t n) {
  std::vector<TDoubleArray> pool(4, TDoubleArray(static_cast<size_t>(n)));
  // The seed is fixed and local, so each conversion benchmark of a given size reads the same four
  // arrays.
  uint64_t x = 88172645463325252ull;
  for (auto& a : pool)
    for (double& v : a) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      // The fraction lies in [-0.5, 0.5). About one value in 256 is scaled to within 5e9 of zero,
      // the rest to within 1e6, so just some of the rare large ones pass the 32-bit limit of about
      // 2.1e9. The low 8 bits that make the choice are not part of the fraction, which x >> 11
      // takes from above them.
      v = (static_cast<double>(x >> 11) * 0x1p-53 - 0.5) * ((x & 255) == 0 ? 1e10 : 2e6);
    }
  return pool;
}

void BM_CloneArray_DoubleToInt(benchmark::State& state) {
  const auto pool = RealPool(state.range(0));
  TIntArray dst(pool[0].size());
  size_t k = 0;
  for (auto _ : state) {
    // k walks through the pool, so the fifth iteration reads the first array again.
    benchmark::DoNotOptimize(CloneArray(pool[k++ % pool.size()], dst));
    benchmark::ClobberMemory();
  }
  SetBytes(state, state.range(0), sizeof(double));
}

void BM_CloneAndReverseArray_DoubleToInt(benchmark::State& state) {
  const auto pool = RealPool(state.range(0));
  TIntArray dst(pool[0].size());
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CloneAndReverseArray(pool[k++ % pool.size()], dst));
    benchmark::ClobberMemory();
  }
  SetBytes(state, state.range(0), sizeof(double));
}

// The library's scalar rounding helper in a plain loop.
void BM_RoundInt_Loop(benchmark::State& state) {
  const auto pool = RealPool(state.range(0));
  TIntArray dst(pool[0].size());
  size_t k = 0;
  for (auto _ : state) {
    const TDoubleArray& src = pool[k++ % pool.size()];
    for (size_t i = 0; i < src.size(); ++i) dst[i] = RoundInt(src[i]);
    benchmark::ClobberMemory();
  }
  SetBytes(state, state.range(0), sizeof(double));
}

// Peer: NaN to 0, clamped to the 32-bit range, then the processor's conversion (cvtsd2si).
void BM_ClampedCvtsd2si_Loop(benchmark::State& state) {
  const auto pool = RealPool(state.range(0));
  TIntArray dst(pool[0].size());
  size_t k = 0;
  for (auto _ : state) {
    const TDoubleArray& src = pool[k++ % pool.size()];
    for (size_t i = 0; i < src.size(); ++i) {
      double x = src[i];
      // x == x is false just for NaN, which becomes 0. The clamp has to come before the
      // conversion, because cvtsd2si returns -2147483648 for whatever does not fit: 4e9 would turn
      // negative, while here it gives 2147483647.
      x = x == x ? std::min(std::max(x, -2147483648.0), 2147483647.0) : 0.0;
      // Rounds by the processor's current mode, by default to the nearest integer with ties to
      // even: 2.5 gives 2 and 3.5 gives 4.
      dst[i] = _mm_cvtsd_si32(_mm_set_sd(x));
    }
    benchmark::ClobberMemory();
  }
  SetBytes(state, state.range(0), sizeof(double));
}

void BM_FillArray_1D(benchmark::State& state) {
  TDoubleArray a(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(FillArray(a, 1.5));
    benchmark::ClobberMemory();
  }
  SetBytes(state, state.range(0), sizeof(double));
}

void BM_StdFill_1D(benchmark::State& state) {
  TDoubleArray a(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    std::fill(a.begin(), a.end(), 1.5);
    benchmark::ClobberMemory();
  }
  SetBytes(state, state.range(0), sizeof(double));
}

void BM_FillArraySerial_1D(benchmark::State& state) {
  TIntArray a(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // Start 3 and step 7, the same series as the peer loop writes.
    benchmark::DoNotOptimize(FillArraySerial(a, 3, 7));
    benchmark::ClobberMemory();
  }
  SetBytes(state, state.range(0), sizeof(int));
}

void BM_Loop_Serial_1D(benchmark::State& state) {
  TIntArray a(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // The largest registered size ends at 3 + 9999999 * 7 = 69999996, which still fits an int.
    for (size_t i = 0; i < a.size(); ++i) a[i] = 3 + static_cast<int>(i) * 7;
    benchmark::ClobberMemory();
  }
  SetBytes(state, state.range(0), sizeof(int));
}

// --- two dimensions --------------------------------------------------------------------------

void BM_CloneArray_2D(benchmark::State& state) {
  const TDouble2DArray src = Grid(state.range(0));
  // Copying src gives each destination column its full length beforehand, so the clone writes into
  // existing storage.
  TDouble2DArray dst = src;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CloneArray(src, dst));
    benchmark::ClobberMemory();
  }
  SetBytes(state, state.range(0), sizeof(double));
}

void BM_Loop_Clone_2D(benchmark::State& state) {
  const TDouble2DArray src = Grid(state.range(0));
  TDouble2DArray dst = src;
  for (auto _ : state) {
    // Both resize calls find the size already right and allocate nothing; they leave the peer with
    // the size checks of a general clone. The first column's length serves for all, so the source
    // must be rectangular.
    dst.resize(src.size());
    for (size_t c = 0; c < src.size(); ++c) {
      dst[c].resize(src[0].size());
      for (size_t r = 0; r < src[0].size(); ++r) dst[c][r] = src[c][r];
    }
    benchmark::ClobberMemory();
  }
  SetBytes(state, state.range(0), sizeof(double));
}

// The middle half of every column, into a destination of the same size.
void BM_CopyArray_Block2D(benchmark::State& state) {
  const TDouble2DArray src = Grid(state.range(0));
  TDouble2DArray dst = src;
  const int cols = static_cast<int>(src.size());
  for (auto _ : state) {
    // Rows 250 to 749 inclusive of every column go to the top of the destination. That is 500 of
    // 1000 rows, hence the halved element count below.
    benchmark::DoNotOptimize(CopyArray(src, 0, kRows / 4, cols - 1, 3 * kRows / 4 - 1, 0, 0, dst));
    benchmark::ClobberMemory();
  }
  SetBytes(state, state.range(0) / 2, sizeof(double));
}

void BM_Loop_Block2D(benchmark::State& state) {
  const TDouble2DArray src = Grid(state.range(0));
  TDouble2DArray dst = src;
  for (auto _ : state) {
    for (size_t c = 0; c < src.size(); ++c)
      for (int r = kRows / 4; r < 3 * kRows / 4; ++r) dst[c][r - kRows / 4] = src[c][r];
    benchmark::ClobberMemory();
  }
  SetBytes(state, state.range(0) / 2, sizeof(double));
}

void BM_FillArray_2D(benchmark::State& state) {
  TDouble2DArray a = Grid(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(FillArray(a, 2.5));
    benchmark::ClobberMemory();
  }
  SetBytes(state, state.range(0), sizeof(double));
}

void BM_Loop_Fill_2D(benchmark::State& state) {
  TDouble2DArray a = Grid(state.range(0));
  for (auto _ : state) {
    for (auto& col : a)
      for (auto& x : col) x = 2.5;
    benchmark::ClobberMemory();
  }
  SetBytes(state, state.range(0), sizeof(double));
}

void BM_TransposeArray(benchmark::State& state) {
  // The side is the root rounded down, so the array can be smaller than the requested size: 1000
  // gives 31 x 31 = 961 elements and 10000000 gives 3162 x 3162 = 9998244. The rates are therefore
  // computed from side * side instead of the argument.
  const int side = static_cast<int>(std::sqrt(static_cast<double>(state.range(0))));
  TDouble2DArray a = Grid(int64_t{side} * side, side);
  for (auto _ : state) {
    // Works on a itself, so each iteration transposes the result of the one before; being square,
    // the array keeps its shape.
    benchmark::DoNotOptimize(TransposeArray(a));
    benchmark::ClobberMemory();
  }
  SetBytes(state, int64_t{side} * side, sizeof(double));
}

void BM_Loop_Transpose(benchmark::State& state) {
  const int side = static_cast<int>(std::sqrt(static_cast<double>(state.range(0))));
  TDouble2DArray a = Grid(int64_t{side} * side, side);
  for (auto _ : state) {
    // The new array is allocated and the old one freed within the timed loop. The inner loop reads
    // along one column but writes to a different column at each step, which costs cache misses
    // once the side is large.
    TDouble2DArray t(side, TDoubleArray(side));
    for (int c = 0; c < side; ++c)
      for (int r = 0; r < side; ++r) t[r][c] = a[c][r];
    a.swap(t);
    benchmark::ClobberMemory();
  }
  SetBytes(state, int64_t{side} * side, sizeof(double));
}

// Gives the sizes 1000, 10000 and so on up to 10000000.
#define QEL_SIZES RangeMultiplier(10)->Range(1000, 10000000)

BENCHMARK(BM_CloneArray_1D)->QEL_SIZES;
BENCHMARK(BM_Memcpy_1D)->QEL_SIZES;
// The conversions stop at 1000000 elements, where the four source arrays of the pool already take
// 32 MB.
BENCHMARK(BM_CloneArray_DoubleToInt)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_CloneAndReverseArray_DoubleToInt)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_RoundInt_Loop)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_ClampedCvtsd2si_Loop)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_FillArray_1D)->QEL_SIZES;
BENCHMARK(BM_StdFill_1D)->QEL_SIZES;
BENCHMARK(BM_FillArraySerial_1D)->QEL_SIZES;
BENCHMARK(BM_Loop_Serial_1D)->QEL_SIZES;
BENCHMARK(BM_CloneArray_2D)->QEL_SIZES;
BENCHMARK(BM_Loop_Clone_2D)->QEL_SIZES;
BENCHMARK(BM_CopyArray_Block2D)->QEL_SIZES;
BENCHMARK(BM_Loop_Block2D)->QEL_SIZES;
BENCHMARK(BM_FillArray_2D)->QEL_SIZES;
BENCHMARK(BM_Loop_Fill_2D)->QEL_SIZES;
BENCHMARK(BM_TransposeArray)->QEL_SIZES;
BENCHMARK(BM_Loop_Transpose)->QEL_SIZES;

}  // namespace
