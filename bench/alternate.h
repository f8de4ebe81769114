// Two sides of a comparison timed in one process: each iteration runs both once, alternating
// which goes first, so both see the same state of a shared machine. Reports the median time of
// each side ("<name>_ms"), their ratio, and the median count of page faults of each side
// ("<name>_faults": a fault costs far more on some virtual machines than here).
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace qelbench {

inline double PageFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_minflt);
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t h = v.size() / 2;
  return v.size() % 2 != 0 ? v[h] : (v[h - 1] + v[h]) / 2;
}

struct TSides {
  std::string First = "routine", Second = "reference", Ratio = "ratio";
  bool SecondOverFirst = false;  // the ratio second / first instead of first / second
};

template <class F1, class F2>
void TimeAlternately(benchmark::State& state, F1&& First, F2&& Second, const TSides& Names = {}) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> t[2], faults[2];
  bool firstFirst = true;
  for (auto _ : state) {
    double total = 0;
    for (int pass = 0; pass < 2; ++pass) {
      const int side = (pass == 0) == firstFirst ? 0 : 1;
      const double f0 = PageFaults();
      const auto start = Clock::now();
      if (side == 0)
        First();
      else
        Second();
      const double d = std::chrono::duration<double>(Clock::now() - start).count();
      faults[side].push_back(PageFaults() - f0);
      t[side].push_back(d);
      total += d;
    }
    firstFirst = !firstFirst;
    state.SetIterationTime(total);
  }
  const double m1 = Median(t[0]), m2 = Median(t[1]);
  state.counters[Names.First + "_ms"] = m1 * 1e3;
  state.counters[Names.Second + "_ms"] = m2 * 1e3;
  state.counters[Names.Ratio] = Names.SecondOverFirst ? m2 / m1 : m1 / m2;
  state.counters[Names.First + "_faults"] = Median(faults[0]);
  state.counters[Names.Second + "_faults"] = Median(faults[1]);
}

}  // namespace qelbench
