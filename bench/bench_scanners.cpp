// The float scanner and Val against std::from_chars (and strtod) on the same texts. Each row
// reads 4096 texts taken in turn, so no two calls in a row read the same text.
//   BM_*               mixed short texts ("%.6e" and "%.9g" of values below 1e6)
//   BM_*_Digits/d      d significant digits ("%.*e"), magnitudes spread evenly over
//                      1e-307 .. 1e308, signs mixed
//   BM_*_Plain/d       d significant digits ("%.*g") of values below 1e6, mostly without exponent
//   BM_Interleaved_*/d the same texts, the scanner, Val and from_chars taking turns a pass over
//                      all 4096 at a time; counters: the median ns per number of each and the
//                      ratios (steadier on a shared machine than rows timed one after another)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "qel/base/Qel_qelbase/scanners.h"
#include "qel/platform/rtl/numconv.h"

namespace {

constexpr size_t kTexts = 4096;

std::vector<std::string> MakeMixed() {
  std::mt19937_64 g(12345);
  std::uniform_real_distribution<double> u(-0.5, 0.5), s(0.0, 1.0);
  std::vector<std::string> texts;
  for (size_t i = 0; i < kTexts; ++i) {
    const double v = u(g) * 1e6 * s(g);
    char buf[64];
    std::snprintf(buf, sizeof buf, (i % 3 == 0) ? "%.6e" : "%.9g", v);
    texts.emplace_back(buf);
  }
  return texts;
}

// Family 0: d digits over the whole exponent range; family 1: d digits of ordinary values.
std::vector<std::string> MakeDigits(int Family, int Digits) {
  std::mt19937_64 g(777 + static_cast<unsigned>(Digits));
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<std::string> texts;
  for (size_t i = 0; i < kTexts; ++i) {
    const double sign = (g() & 1) ? -1.0 : 1.0;
    char buf[64];
    if (Family == 0) {
      const double v = sign * (1.0 + 9.0 * u(g)) * std::pow(10.0, std::floor(-307.0 + 615.0 * u(g)));
      std::snprintf(buf, sizeof buf, "%.*e", Digits - 1, v);
    } else {
      const double v = sign * 1e6 * u(g) * u(g);
      std::snprintf(buf, sizeof buf, "%.*g", Digits, v);
    }
    texts.emplace_back(buf);
  }
  return texts;
}

const std::vector<std::string>& Texts(int Family, int Digits) {
  static std::map<std::pair<int, int>, std::vector<std::string>> cache;
  auto& t = cache[{Family, Digits}];
  if (t.empty()) t = Family < 0 ? MakeMixed() : MakeDigits(Family, Digits);
  return t;
}

void RunScan(benchmark::State& state, const std::vector<std::string>& texts) {
  size_t i = 0;
  for (auto _ : state) {
    int pos = 1;
    benchmark::DoNotOptimize(qel::ScanFloatInString(texts[i++ & (kTexts - 1)], true, qel::dsDot, pos));
    benchmark::DoNotOptimize(pos);
  }
  state.SetItemsProcessed(state.iterations());
}

void RunVal(benchmark::State& state, const std::vector<std::string>& texts) {
  size_t i = 0;
  for (auto _ : state) {
    double v;
    int code;
    qel::Val(texts[i++ & (kTexts - 1)], v, code);
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(code);
  }
  state.SetItemsProcessed(state.iterations());
}

void RunFromChars(benchmark::State& state, const std::vector<std::string>& texts) {
  size_t i = 0;
  for (auto _ : state) {
    const std::string& t = texts[i++ & (kTexts - 1)];
    double v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(r.ptr);
  }
  state.SetItemsProcessed(state.iterations());
}

void RunStrtod(benchmark::State& state, const std::vector<std::string>& texts) {
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(std::strtod(texts[i++ & (kTexts - 1)].c_str(), nullptr));
  state.SetItemsProcessed(state.iterations());
}

void BM_ScanFloatInString(benchmark::State& state) { RunScan(state, Texts(-1, 0)); }
void BM_Val(benchmark::State& state) { RunVal(state, Texts(-1, 0)); }
void BM_from_chars(benchmark::State& state) { RunFromChars(state, Texts(-1, 0)); }
void BM_strtod(benchmark::State& state) { RunStrtod(state, Texts(-1, 0)); }
BENCHMARK(BM_ScanFloatInString);
BENCHMARK(BM_Val);
BENCHMARK(BM_from_chars);
BENCHMARK(BM_strtod);

int DigitsOf(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void BM_Scan_Digits(benchmark::State& state) { RunScan(state, Texts(0, DigitsOf(state))); }
void BM_Val_Digits(benchmark::State& state) { RunVal(state, Texts(0, DigitsOf(state))); }
void BM_from_chars_Digits(benchmark::State& state) { RunFromChars(state, Texts(0, DigitsOf(state))); }
void BM_Scan_Plain(benchmark::State& state) { RunScan(state, Texts(1, DigitsOf(state))); }
void BM_Val_Plain(benchmark::State& state) { RunVal(state, Texts(1, DigitsOf(state))); }
void BM_from_chars_Plain(benchmark::State& state) { RunFromChars(state, Texts(1, DigitsOf(state))); }
BENCHMARK(BM_Scan_Digits)->DenseRange(1, 17);
BENCHMARK(BM_Val_Digits)->DenseRange(1, 17);
BENCHMARK(BM_from_chars_Digits)->DenseRange(1, 17);
BENCHMARK(BM_Scan_Plain)->DenseRange(1, 17);
BENCHMARK(BM_Val_Plain)->DenseRange(1, 17);
BENCHMARK(BM_from_chars_Plain)->DenseRange(1, 17);

// One iteration: a pass of each function over all texts, each timed on its own.
void RunInterleaved(benchmark::State& state, const std::vector<std::string>& texts) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> ns[3];
  double sink = 0;
  for (auto _ : state) {
    for (int f = 0; f < 3; ++f) {
      const auto t0 = Clock::now();
      for (const std::string& t : texts) {
        double v = 0;
        if (f == 0) {
          int pos = 1;
          v = qel::ScanFloatInString(t, true, qel::dsDot, pos);
        } else if (f == 1) {
          int code;
          qel::Val(t, v, code);
        } else {
          std::from_chars(t.data(), t.data() + t.size(), v);
        }
        sink += v;
      }
      ns[f].push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / kTexts);
    }
  }
  benchmark::DoNotOptimize(sink);
  double median[3];
  for (int f = 0; f < 3; ++f) {
    std::sort(ns[f].begin(), ns[f].end());
    median[f] = ns[f][ns[f].size() / 2];
  }
  state.counters["scan_ns"] = median[0];
  state.counters["val_ns"] = median[1];
  state.counters["from_chars_ns"] = median[2];
  state.counters["scan/from_chars"] = median[0] / median[2];
  state.counters["val/from_chars"] = median[1] / median[2];
}

void BM_Interleaved_Digits(benchmark::State& state) { RunInterleaved(state, Texts(0, DigitsOf(state))); }
void BM_Interleaved_Plain(benchmark::State& state) { RunInterleaved(state, Texts(1, DigitsOf(state))); }
BENCHMARK(BM_Interleaved_Digits)->DenseRange(1, 17);
BENCHMARK(BM_Interleaved_Plain)->DenseRange(1, 17);

}  // namespace
