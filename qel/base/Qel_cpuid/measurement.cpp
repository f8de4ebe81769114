#include "qel/base/Qel_cpuid/measurement.h"

#include <unistd.h>

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define QEL_CPUID_TSC 1
#endif

namespace qel {

int CPU_Count() {
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

float CPU_Speed(uint32_t Duration) {
#ifdef QEL_CPUID_TSC
  if (Duration == 0) return 0.0f;
  // Milliseconds of a monotonic 64-bit clock: no wrap-around, no steps. The thread keeps its
  // priority; raising the whole process to real time for a measurement could starve the system.
  const auto tick = [] {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  };
  const uint64_t t0 = tick();
  while (tick() == t0) {
  }
  const uint64_t start = __rdtsc();
  const uint64_t stop = t0 + Duration;
  while (tick() < stop) {
  }
  const uint64_t end = __rdtsc();
  return static_cast<float>(static_cast<double>(end - start) / (1000.0 * static_cast<double>(Duration)));
#else
  (void)Duration;
  return 0.0f;
#endif
}

bool CPU_FDIVBugPresent() {
  // Kept from the compiler, which would fold the constants and answer for itself.
  volatile double x = 4195835.0;
  volatile double y = 3145727.0;
  const double r = x / y * y - x;
  return r != 0.0;
}

}  // namespace qel
