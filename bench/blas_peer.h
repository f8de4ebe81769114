// The BLAS peer with the best kernels this machine runs. OpenBLAS chooses its kernels by the
// processor it recognises, and some processors with AVX-512 it takes for AVX2 ones (their
// kernels would flatter our ratios). Before the runs the program checks the core type OpenBLAS
// reports; when the machine has AVX-512 and the core type has no AVX-512 kernels, it starts
// itself again with OPENBLAS_CORETYPE=SkylakeX (OpenBLAS reads the variable when it is loaded).
// The configuration OpenBLAS reports goes into the benchmark context and onto the console.
#pragma once

#include <benchmark/benchmark.h>
#include <cblas.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>

#include "qel/platform/rtl/cpu.h"

namespace qelbench {

inline void UseBestBlasKernels(char** argv) {
  const std::string_view core = openblas_get_corename();
  const bool avx512Core = core == "SkylakeX" || core == "Cooperlake" || core == "SapphireRapids";
  if (qel::CpuLevelDetected() >= qel::cpuX86V4 && !avx512Core && std::getenv("OPENBLAS_CORETYPE") == nullptr) {
    std::printf("OpenBLAS chose %s on a processor with AVX-512: starting again with its SkylakeX kernels\n",
                std::string(core).c_str());
    std::fflush(stdout);
    ::setenv("OPENBLAS_CORETYPE", "SkylakeX", 1);
    ::execv("/proc/self/exe", argv);
    std::perror("execv");  // went on with the kernels chosen
  }
  const std::string config = openblas_get_config();
  std::printf("BLAS peer: %s (core %s)\n", config.c_str(), openblas_get_corename());
  benchmark::AddCustomContext("blas", config + ", core " + openblas_get_corename());
}

// The whole run of a benchmark program whose peer is the BLAS: Before (when given) runs once
// after the kernels are chosen and before the benchmarks.
template <class F = void (*)()>
int RunWithBestBlasKernels(int argc, char** argv, F Before = nullptr) {
  UseBestBlasKernels(argv);
  if constexpr (!std::is_pointer_v<F>) {
    Before();
  } else if (Before != nullptr) {
    Before();
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace qelbench
