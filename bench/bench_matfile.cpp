// Reading a 64 MiB four-dimensional matrix file layer by layer: TMat4D::ReadLayer (into the
// matrix) and Read4DLayer (into a fresh array of columns), beside a plain fread of the same
// bytes of each layer into one buffer. The file is written once and stays in the page cache,
// so all three read it from memory; every iteration reads every layer of every time slot.
//
// Shapes (columns x rows x layers x time slots, 8 MiB of cells each way): 512 x 512 x 8 x 4
// (square layers), 4096 x 64 x 8 x 4 (wide rows) and 64 x 4096 x 8 x 4 (long columns).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "qel/math/Qel_matrix.h"

namespace {

constexpr int NZ = 8, NT = 4;

std::string NameOf(int nx, int ny) {
  return (std::filesystem::temp_directory_path() / ("qel_bench_matfile_" + std::to_string(::getpid()) + "_" +
                                                    std::to_string(nx) + "x" + std::to_string(ny) + ".mat"))
      .string();
}

// The file of the shape, written on first use; cell k holds k / 7.
std::string FileOf(int nx, int ny) {
  const std::string name = NameOf(nx, ny);
  if (std::filesystem::exists(name)) return name;
  std::vector<uint8_t> header(4096, 0);
  const int32_t ext[4] = {nx, ny, NZ, NT};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) header[4 * i + j] = static_cast<uint8_t>(static_cast<uint32_t>(ext[i]) >> (8 * j));
  header[272] = 1;
  std::FILE* f = std::fopen(name.c_str(), "wb");
  std::fwrite(header.data(), 1, header.size(), f);
  const size_t cells = size_t(nx) * ny * NZ * NT;
  std::vector<uint8_t> bytes(cells * 8);
  for (size_t k = 0; k < cells; ++k) {
    const auto u = std::bit_cast<uint64_t>(double(k) / 7);
    for (int j = 0; j < 8; ++j) bytes[8 * k + j] = static_cast<uint8_t>(u >> (8 * j));
  }
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return name;
}

struct Cleanup {
  ~Cleanup() {
    for (auto [nx, ny] : {std::pair{512, 512}, {4096, 64}, {64, 4096}}) std::filesystem::remove(NameOf(nx, ny));
  }
} cleanup;

void Bytes(benchmark::State& state, int nx, int ny) {
  state.SetBytesProcessed(state.iterations() * int64_t{nx} * ny * NZ * NT * 8);
}

void BM_ReadLayer(benchmark::State& state) {
  const int nx = int(state.range(0)), ny = int(state.range(1));
  const std::string name = FileOf(nx, ny);
  qel::TMat4D m;
  m.Resize(nx, ny, NZ, NT);
  for (auto _ : state)
    for (int t = 1; t <= NT; ++t)
      for (int z = 1; z <= NZ; ++z)
        if (m.ReadLayer(name, z, t) != 0) state.SkipWithError("ReadLayer failed");
  benchmark::DoNotOptimize(m.GetVal(nx, ny, NZ, NT));
  Bytes(state, nx, ny);
}

void BM_Read4DLayer(benchmark::State& state) {
  const int nx = int(state.range(0)), ny = int(state.range(1));
  const std::string name = FileOf(nx, ny);
  qel::TDouble2DArray data;
  for (auto _ : state)
    for (int t = 1; t <= NT; ++t)
      for (int z = 1; z <= NZ; ++z) {
        if (qel::Read4DLayer(name, z, t, data) != 0) state.SkipWithError("Read4DLayer failed");
        benchmark::DoNotOptimize(data[0][0]);
      }
  Bytes(state, nx, ny);
}

// The peer: open, then per layer a seek and one fread of its bytes into a buffer.
void BM_FreadLayers(benchmark::State& state) {
  const int nx = int(state.range(0)), ny = int(state.range(1));
  const std::string name = FileOf(nx, ny);
  const size_t layer = size_t(nx) * ny;
  std::vector<double> buf(layer);
  for (auto _ : state) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    for (int t = 1; t <= NT; ++t)
      for (int z = 1; z <= NZ; ++z) {
        std::fseek(f, long(4096 + ((t - 1) * NZ + (z - 1)) * layer * 8), SEEK_SET);
        if (std::fread(buf.data(), 8, layer, f) != layer) state.SkipWithError("fread failed");
        benchmark::DoNotOptimize(buf[0]);
      }
    std::fclose(f);
  }
  Bytes(state, nx, ny);
}

void Shapes(benchmark::internal::Benchmark* b) {
  b->Args({512, 512})->Args({4096, 64})->Args({64, 4096})->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_FreadLayers)->Apply(Shapes);
BENCHMARK(BM_ReadLayer)->Apply(Shapes);
BENCHMARK(BM_Read4DLayer)->Apply(Shapes);
