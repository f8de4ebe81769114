// Run-time CPU dispatch: what the processor offers, a ceiling that lowers it (for tests, or by
// the environment variable QEL_CPU_LEVEL), and the choice among versions of a routine compiled
// for different instruction sets.
//
// A routine with fast paths has one version per instruction set it uses, each a plain function
// compiled with the matching target attribute (QEL_TARGET_V2 ... QEL_TARGET_V4, optionally with
// more features), and a table of TCpuPath entries, best first, ending with the baseline version
// that needs nothing:
//
//   QEL_TARGET_V3 static void SumAvx2(const double* p, size_t n, double& s) { ... }
//   constexpr TCpuPath<void(const double*, size_t, double&)> kSum[] = {
//       {kCpuV3, &SumAvx2}, {kCpuBaseline, &SumPortable}};
//   SelectCpuPath(kSum)(p, n, s);
//
// Every version must give results identical to the baseline version. Never compile a whole file
// with -mavx2 and the like: inline functions of the standard library compiled there could be
// chosen by the linker for every caller.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "qel/platform/qelrtl_export.h"

namespace qel {

// Instruction-set extensions, one bit each (SSE2 is always there on x86-64).
using TCpuFeatures = uint64_t;
enum TCpuFeature : TCpuFeatures {
  cfSSE3 = TCpuFeatures{1} << 0,
  cfSSSE3 = TCpuFeatures{1} << 1,
  cfSSE41 = TCpuFeatures{1} << 2,
  cfSSE42 = TCpuFeatures{1} << 3,
  cfPOPCNT = TCpuFeatures{1} << 4,
  cfCX16 = TCpuFeatures{1} << 5,
  cfPCLMUL = TCpuFeatures{1} << 6,
  cfAES = TCpuFeatures{1} << 7,
  cfSHA = TCpuFeatures{1} << 8,
  cfAVX = TCpuFeatures{1} << 9,
  cfAVX2 = TCpuFeatures{1} << 10,
  cfBMI1 = TCpuFeatures{1} << 11,
  cfBMI2 = TCpuFeatures{1} << 12,
  cfFMA = TCpuFeatures{1} << 13,
  cfF16C = TCpuFeatures{1} << 14,
  cfLZCNT = TCpuFeatures{1} << 15,
  cfMOVBE = TCpuFeatures{1} << 16,
  cfVPCLMULQDQ = TCpuFeatures{1} << 17,
  cfVAES = TCpuFeatures{1} << 18,
  cfGFNI = TCpuFeatures{1} << 19,
  cfAVX512F = TCpuFeatures{1} << 20,
  cfAVX512BW = TCpuFeatures{1} << 21,
  cfAVX512DQ = TCpuFeatures{1} << 22,
  cfAVX512VL = TCpuFeatures{1} << 23,
  cfAVX512CD = TCpuFeatures{1} << 24,
  cfAVX512VBMI = TCpuFeatures{1} << 25,
  cfAVX512VBMI2 = TCpuFeatures{1} << 26,
  cfAVX512VPOPCNTDQ = TCpuFeatures{1} << 27,
  cfAVX512BITALG = TCpuFeatures{1} << 28,
};

// The x86-64 micro-architecture levels; each includes the one below.
enum TCpuLevel : uint8_t { cpuBaseline, cpuX86V2, cpuX86V3, cpuX86V4 };
inline constexpr std::string_view CpuLevelNames[] = {"baseline", "v2", "v3", "v4"};

// The features that make up each level.
inline constexpr TCpuFeatures kCpuBaseline = 0;
inline constexpr TCpuFeatures kCpuV2 = cfSSE3 | cfSSSE3 | cfSSE41 | cfSSE42 | cfPOPCNT | cfCX16;
inline constexpr TCpuFeatures kCpuV3 = kCpuV2 | cfAVX | cfAVX2 | cfBMI1 | cfBMI2 | cfFMA | cfF16C | cfLZCNT | cfMOVBE;
inline constexpr TCpuFeatures kCpuV4 = kCpuV3 | cfAVX512F | cfAVX512BW | cfAVX512DQ | cfAVX512VL | cfAVX512CD;

// What a ceiling of each level lets through: its own features and the extensions that come in
// the same encoding (the SSE-encoded carry-less multiplication, AES and SHA with level 2, their
// VEX forms with level 3, the further AVX-512 groups with level 4).
inline constexpr TCpuFeatures CpuLevelAllows(TCpuLevel Level) {
  switch (Level) {
    case cpuBaseline: return kCpuBaseline;
    case cpuX86V2: return kCpuV2 | cfPCLMUL | cfAES | cfSHA;
    case cpuX86V3: return CpuLevelAllows(cpuX86V2) | kCpuV3 | cfVPCLMULQDQ | cfVAES | cfGFNI;
    case cpuX86V4:
      return CpuLevelAllows(cpuX86V3) | kCpuV4 | cfAVX512VBMI | cfAVX512VBMI2 | cfAVX512VPOPCNTDQ | cfAVX512BITALG;
  }
  return kCpuBaseline;
}

// What the processor and the operating system offer (AVX state saved by the system included).
QELRTL_EXPORT TCpuFeatures CpuFeaturesDetected();
// The highest level whose features are all detected.
QELRTL_EXPORT TCpuLevel CpuLevelDetected();

// The ceiling: paths above it are not taken. It starts at the level named by QEL_CPU_LEVEL
// ("baseline", "v2", "v3", "v4"; anything else, or no variable, means no limit), read on first
// use. Setting it changes the paths taken from the next call on; tests use it to run every
// path the machine has. Returns the previous ceiling.
QELRTL_EXPORT TCpuLevel SetCpuLevelCeiling(TCpuLevel Level);
QELRTL_EXPORT TCpuLevel CpuLevelCeiling();

namespace cpu_detail {
// Detected features under the ceiling; kUnknown until first use.
inline constexpr TCpuFeatures kUnknown = TCpuFeatures{1} << 63;
extern QELRTL_EXPORT std::atomic<TCpuFeatures> gUsable;
QELRTL_EXPORT TCpuFeatures InitUsable();
}  // namespace cpu_detail

// The features the paths may use: detected and allowed by the ceiling. One relaxed load.
inline TCpuFeatures CpuFeatures() {
  const TCpuFeatures f = cpu_detail::gUsable.load(std::memory_order_relaxed);
  return f != cpu_detail::kUnknown ? f : cpu_detail::InitUsable();
}
inline bool HasCpuFeatures(TCpuFeatures Needs) { return (CpuFeatures() & Needs) == Needs; }

// One version of a routine and the features it needs.
template <class Fn>
struct TCpuPath {
  TCpuFeatures Needs;
  Fn* Proc;
};

// The first path whose features are usable; the last path of the table is taken when none is
// (it should need nothing).
template <class Fn, size_t N>
Fn* SelectCpuPath(const TCpuPath<Fn> (&Paths)[N]) {
  static_assert(N > 0);
  const TCpuFeatures have = CpuFeatures();
  for (size_t i = 0; i + 1 < N; ++i)
    if ((Paths[i].Needs & ~have) == 0) return Paths[i].Proc;
  return Paths[N - 1].Proc;
}

}  // namespace qel

// Target attributes of the versions: level 2, 3 and 4, and the same with further features
// (QEL_TARGET_V3_WITH(",vpclmulqdq")). Feature names are those gcc and clang share.
#if defined(__x86_64__) || defined(__i386__)
#define QEL_CPU_X86 1
#define QEL_TARGET_V2_FEATURES "sse3,ssse3,sse4.1,sse4.2,popcnt,cx16"
#define QEL_TARGET_V3_FEATURES QEL_TARGET_V2_FEATURES ",avx,avx2,bmi,bmi2,fma,f16c,lzcnt,movbe"
#define QEL_TARGET_V4_FEATURES QEL_TARGET_V3_FEATURES ",avx512f,avx512bw,avx512dq,avx512vl,avx512cd"
#define QEL_TARGET_V2 __attribute__((target(QEL_TARGET_V2_FEATURES)))
#define QEL_TARGET_V3 __attribute__((target(QEL_TARGET_V3_FEATURES)))
#define QEL_TARGET_V4 __attribute__((target(QEL_TARGET_V4_FEATURES)))
#define QEL_TARGET_V2_WITH(Extra) __attribute__((target(QEL_TARGET_V2_FEATURES Extra)))
#define QEL_TARGET_V3_WITH(Extra) __attribute__((target(QEL_TARGET_V3_FEATURES Extra)))
#define QEL_TARGET_V4_WITH(Extra) __attribute__((target(QEL_TARGET_V4_FEATURES Extra)))
#else
#define QEL_CPU_X86 0
#endif
