// The BLAS peer with the best kernels this machine runs. OpenBLAS chooses its kernels by the
// processor it recognises unless OPENBLAS_CORETYPE names a core, and OPENBLAS_L2_SIZE changes its
// blocking; some machines set both in the environment, which would quietly measure a narrower
// peer. The program therefore starts itself again without them (OpenBLAS reads them when it is
// loaded). Some processors with AVX-512 OpenBLAS takes for AVX2 ones: then it starts once more
// with OPENBLAS_CORETYPE=SkylakeX. The core OpenBLAS then runs goes into the benchmark context
// and onto the console.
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
  // Set by this program for its own second start: the core it chose itself stays.
  constexpr const char* kChosen = "QEL_BENCH_BLAS_CORE_CHOSEN";
  const auto restart = [argv] {
    std::fflush(stdout);
    ::execv("/proc/self/exe", argv);
    std::perror("execv");  // went on with the kernels chosen
  };
  if (std::getenv(kChosen) == nullptr &&
      (std::getenv("OPENBLAS_CORETYPE") != nullptr || std::getenv("OPENBLAS_L2_SIZE") != nullptr)) {
    std::printf("OPENBLAS_CORETYPE/OPENBLAS_L2_SIZE set in the environment: starting again without them\n");
    ::unsetenv("OPENBLAS_CORETYPE");
    ::unsetenv("OPENBLAS_L2_SIZE");
    ::setenv(kChosen, "detected", 1);
    restart();
  }
  const std::string_view core = openblas_get_corename();
  const bool avx512Core = core == "SkylakeX" || core == "Cooperlake" || core == "SapphireRapids";
  if (qel::CpuLevelDetected() >= qel::cpuX86V4 && !avx512Core && std::getenv("OPENBLAS_CORETYPE") == nullptr) {
    std::printf("OpenBLAS chose %s on a processor with AVX-512: starting again with its SkylakeX kernels\n",
                std::string(core).c_str());
    ::setenv("OPENBLAS_CORETYPE", "SkylakeX", 1);
    ::setenv(kChosen, "SkylakeX", 1);
    restart();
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
