// The float scanner against strtod and std::from_chars on the same texts.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>
#include <string>
#include <vector>

#include "qel/base/Qel_qelbase/scanners.h"
#include "qel/platform/rtl/random.h"

namespace {

std::vector<std::string> MakeTexts() {
  qel::SetRandSeed(12345);
  std::vector<std::string> texts;
  for (int i = 0; i < 4096; ++i) {
    const double v = (qel::Random() - 0.5) * 1e6 * qel::Random();
    char buf[64];
    std::snprintf(buf, sizeof buf, (i % 3 == 0) ? "%.6e" : "%.9g", v);
    texts.emplace_back(buf);
  }
  return texts;
}

const std::vector<std::string>& Texts() {
  static const std::vector<std::string> t = MakeTexts();
  return t;
}

void BM_ScanFloatInString(benchmark::State& state) {
  const auto& texts = Texts();
  size_t i = 0;
  for (auto _ : state) {
    int pos = 1;
    benchmark::DoNotOptimize(qel::ScanFloatInString(texts[i++ & 4095], true, qel::dsDot, pos));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScanFloatInString);

void BM_strtod(benchmark::State& state) {
  const auto& texts = Texts();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(std::strtod(texts[i++ & 4095].c_str(), nullptr));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_strtod);

void BM_from_chars(benchmark::State& state) {
  const auto& texts = Texts();
  size_t i = 0;
  for (auto _ : state) {
    const std::string& t = texts[i++ & 4095];
    double v = 0;
    std::from_chars(t.data(), t.data() + t.size(), v);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_from_chars);

}  // namespace
