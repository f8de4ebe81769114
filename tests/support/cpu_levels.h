// Runs a test body once per CPU level the machine has, from the baseline up, with the dispatch
// ceiling at that level, so every path of a dispatched routine is exercised and compared.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "qel/platform/rtl/cpu.h"

namespace qeltest {

// Restores the ceiling it found, also when a test body throws.
class CpuCeilingGuard {
 public:
  CpuCeilingGuard() : FOld(qel::CpuLevelCeiling()) {}
  ~CpuCeilingGuard() { qel::SetCpuLevelCeiling(FOld); }
  CpuCeilingGuard(const CpuCeilingGuard&) = delete;
  CpuCeilingGuard& operator=(const CpuCeilingGuard&) = delete;

 private:
  qel::TCpuLevel FOld;
};

template <class F>
void ForEachCpuLevel(F&& Body) {
  CpuCeilingGuard guard;
  for (int l = qel::cpuBaseline; l <= qel::CpuLevelDetected(); ++l) {
    const auto level = static_cast<qel::TCpuLevel>(l);
    qel::SetCpuLevelCeiling(level);
    SCOPED_TRACE("CPU level " + std::string(qel::CpuLevelNames[l]));
    Body(level);
  }
}

}  // namespace qeltest
