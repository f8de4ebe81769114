// The float scanner and Val against std::from_chars and strtod on the same texts: 4096 printed
// doubles taken in turn, so no two calls in a row read the same text.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "qel/base/Qel_qelbase/scanners.h"
#include "qel/platform/rtl/numconv.h"

namespace {

std::vector<std::string> MakeTexts() {
  std::mt19937_64 g(12345);
  std::uniform_real_distribution<double> u(-0.5, 0.5), s(0.0, 1.0);
  std::vector<std::string> texts;
  for (int i = 0; i < 4096; ++i) {
    const double v = u(g) * 1e6 * s(g);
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
    benchmark::DoNotOptimize(pos);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScanFloatInString);

void BM_Val(benchmark::State& state) {
  const auto& texts = Texts();
  size_t i = 0;
  for (auto _ : state) {
    double v;
    int code;
    qel::Val(texts[i++ & 4095], v, code);
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(code);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Val);

void BM_from_chars(benchmark::State& state) {
  const auto& texts = Texts();
  size_t i = 0;
  for (auto _ : state) {
    const std::string& t = texts[i++ & 4095];
    double v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(r.ptr);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_from_chars);

void BM_strtod(benchmark::State& state) {
  const auto& texts = Texts();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(std::strtod(texts[i++ & 4095].c_str(), nullptr));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_strtod);

}  // namespace
