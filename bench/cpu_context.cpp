// Linked into every benchmark program: prints the CPU level the library's dispatched kernels run
// at (the detected level under the QEL_CPU_LEVEL ceiling) and adds it to the benchmark context,
// so every figure says which kernels produced it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "qel/platform/rtl/cpu.h"

namespace {

const bool gCpuContext = [] {
  const qel::TCpuLevel detected = qel::CpuLevelDetected();
  const qel::TCpuLevel used = std::min(detected, qel::CpuLevelCeiling());
  const std::string text =
      std::string(qel::CpuLevelNames[used]) + " (machine: " + std::string(qel::CpuLevelNames[detected]) + ")";
  std::printf("qel CPU level: %s\n", text.c_str());
  std::fflush(stdout);
  benchmark::AddCustomContext("qel_cpu_level", text);
  return true;
}();

}  // namespace
