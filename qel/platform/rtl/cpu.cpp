/*
 * Finds out once which instruction-set extensions can be used, and caches the answer in atomics
 * that start as constants. Detect asks the processor and gDetected keeps its result. Ceiling
 * supplies a limit, taken from the environment unless a caller has set one. gUsable holds the
 * detected set cut down by that limit, and is what CpuFeatures reads, so whatever changes the
 * ceiling must also refresh gUsable.
 */
#include "qel/platform/rtl/cpu.h"

#include <cstdlib>

#if QEL_CPU_X86
#include <cpuid.h>
#endif

namespace qel {

namespace {

// Not yet read from the environment.
constexpr uint8_t kCeilingUnset = 0xFF;
constinit std::atomic<uint8_t> gCeiling{kCeilingUnset};
constinit std::atomic<TCpuFeatures> gDetected{cpu_detail::kUnknown};

#if QEL_CPU_X86
TCpuFeatures Detect() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  const auto maxLeaf = static_cast<unsigned>(__get_cpuid_max(0, nullptr));
  if (maxLeaf < 1) return 0;
  __cpuid(1, a, b, c, d);
  const unsigned c1 = c;
  auto bit = [](unsigned reg, int n) { return ((reg >> n) & 1u) != 0; };
  TCpuFeatures f = 0;
  if (bit(c1, 0)) f |= cfSSE3;
  if (bit(c1, 1)) f |= cfPCLMUL;
  if (bit(c1, 9)) f |= cfSSSE3;
  if (bit(c1, 13)) f |= cfCX16;
  if (bit(c1, 19)) f |= cfSSE41;
  if (bit(c1, 20)) f |= cfSSE42;
  if (bit(c1, 22)) f |= cfMOVBE;
  if (bit(c1, 23)) f |= cfPOPCNT;
  if (bit(c1, 25)) f |= cfAES;

  // The wide registers count only when the system saves them: XCR0 bits 1-2 (SSE, AVX) and
  // 5-7 (opmask, upper halves of ZMM0-15, ZMM16-31).
  bool ymm = false, zmm = false;
  if (bit(c1, 27)) {  // OSXSAVE
    unsigned lo, hi;
    // Without the OSXSAVE bit this instruction faults, so the test above must come first. A low
    // half of 0x07 gives ymm but not zmm; 0xE7 gives both.
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    ymm = (lo & 0x6u) == 0x6u;
    zmm = ymm && (lo & 0xE0u) == 0xE0u;
  }
  if (ymm) {
    if (bit(c1, 28)) f |= cfAVX;
    if (bit(c1, 12)) f |= cfFMA;
    if (bit(c1, 29)) f |= cfF16C;
  }

  // A leaf above the maximum may return another leaf's data, whose bits would be misread as
  // features.
  if (maxLeaf >= 7) {
    __cpuid_count(7, 0, a, b, c, d);
    if (bit(b, 3)) f |= cfBMI1;
    if (bit(b, 8)) f |= cfBMI2;
    if (bit(b, 29)) f |= cfSHA;
    if (ymm) {
      if (bit(b, 5)) f |= cfAVX2;
      if (bit(c, 8)) f |= cfGFNI;
      if (bit(c, 9)) f |= cfVAES;
      if (bit(c, 10)) f |= cfVPCLMULQDQ;
    }
    if (zmm) {
      if (bit(b, 16)) f |= cfAVX512F;
      if (bit(b, 17)) f |= cfAVX512DQ;
      if (bit(b, 28)) f |= cfAVX512CD;
      if (bit(b, 30)) f |= cfAVX512BW;
      if (bit(b, 31)) f |= cfAVX512VL;
      if (bit(c, 1)) f |= cfAVX512VBMI;
      if (bit(c, 6)) f |= cfAVX512VBMI2;
      if (bit(c, 12)) f |= cfAVX512BITALG;
      if (bit(c, 14)) f |= cfAVX512VPOPCNTDQ;
    }
  }
  // Extended leaves have a maximum of their own. A processor without LZCNT runs the instruction as
  // BSR, with different results and no fault, so the bit must be checked.
  if (static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr)) >= 0x80000001u) {
    __cpuid(0x80000001u, a, b, c, d);
    if (bit(c, 5)) f |= cfLZCNT;
  }
  return f;
}
#else
TCpuFeatures Detect() { return 0; }
#endif

// The match is exact: "v3" limits to level 3, "V3" sets no limit. The index found becomes the
// level, so CpuLevelNames must keep the order of TCpuLevel.
TCpuLevel CeilingFromEnvironment() {
  const char* v = std::getenv("QEL_CPU_LEVEL");
  if (v != nullptr) {
    for (size_t i = 0; i < std::size(CpuLevelNames); ++i)
      if (CpuLevelNames[i] == v) return static_cast<TCpuLevel>(i);
  }
  return cpuX86V4;
}

TCpuLevel Ceiling() {
  uint8_t c = gCeiling.load(std::memory_order_relaxed);
  if (c == kCeilingUnset) {
    uint8_t expected = kCeilingUnset;
    // The exchange succeeds only while the value is still unset, so a level stored meanwhile by
    // another thread is kept; the reload then picks up whichever value won.
    gCeiling.compare_exchange_strong(expected, CeilingFromEnvironment(), std::memory_order_relaxed);
    c = gCeiling.load(std::memory_order_relaxed);
  }
  return static_cast<TCpuLevel>(c);
}

}  // namespace

namespace cpu_detail {

constinit std::atomic<TCpuFeatures> gUsable{kUnknown};

// Detection on first use, never at start-up: the package start-up may run before the
// library's static constructors. Concurrent first calls store the same value.
TCpuFeatures InitUsable() {
  // Zero is a valid result, as under a baseline ceiling; kUnknown is a bit no feature uses, so a
  // cached zero does not cause a new detection.
  const TCpuFeatures f = CpuFeaturesDetected() & CpuLevelAllows(Ceiling());
  gUsable.store(f, std::memory_order_relaxed);
  return f;
}

}  // namespace cpu_detail

TCpuFeatures CpuFeaturesDetected() {
  TCpuFeatures f = gDetected.load(std::memory_order_relaxed);
  if (f == cpu_detail::kUnknown) {
    f = Detect();
    gDetected.store(f, std::memory_order_relaxed);
  }
  return f;
}

TCpuLevel CpuLevelDetected() {
  const TCpuFeatures f = CpuFeaturesDetected();
  if ((f & kCpuV4) == kCpuV4) return cpuX86V4;
  if ((f & kCpuV3) == kCpuV3) return cpuX86V3;
  if ((f & kCpuV2) == kCpuV2) return cpuX86V2;
  return cpuBaseline;
}

TCpuLevel SetCpuLevelCeiling(TCpuLevel Level) {
  // Reading the old level first settles the environment value, so the caller gets a real level it
  // can restore later.
  const TCpuLevel old = Ceiling();
  gCeiling.store(Level, std::memory_order_relaxed);
  cpu_detail::gUsable.store(CpuFeaturesDetected() & CpuLevelAllows(Level), std::memory_order_relaxed);
  return old;
}

TCpuLevel CpuLevelCeiling() { return Ceiling(); }

}  // namespace qel
