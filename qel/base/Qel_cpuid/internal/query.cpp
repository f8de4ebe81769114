#include "qel/base/Qel_cpuid/internal/query.h"

#include <atomic>

#include "qel/base/Qel_cpuid/unit.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define QEL_CPUID_X86 1
#endif

namespace qel::cpuid_internal {

namespace {

#ifdef QEL_CPUID_X86
// The published presence test: the instruction exists when software can flip the ID flag.
// The compiler's flag intrinsics keep the stack red zone intact, which pushf/popf in inline
// assembly would not.
bool ProcessorSupported() {
  constexpr uint64_t kIdFlag = uint64_t{1} << 21;
  const uint64_t before = __readeflags();
  __writeeflags(before ^ kIdFlag);
  const uint64_t after = __readeflags();
  __writeeflags(before);
  return ((before ^ after) & kIdFlag) != 0;
}

TCpuRegs ProcessorExecute(uint32_t Leaf) {
  TCpuRegs r;
  // None of the leaves read here takes a sub-leaf; ECX is cleared so every call is alike.
  __cpuid_count(Leaf, 0, r.EAX, r.EBX, r.ECX, r.EDX);
  return r;
}
#else
bool ProcessorSupported() { return false; }
TCpuRegs ProcessorExecute(uint32_t) { return {}; }
#endif

constinit const TCpuIdSource kProcessor{&ProcessorSupported, &ProcessorExecute};
std::atomic<const TCpuIdSource*> gSource{nullptr};

const TCpuIdSource& Source() {
  const TCpuIdSource* s = gSource.load(std::memory_order_acquire);
  return s != nullptr ? *s : kProcessor;
}

}  // namespace

const TCpuIdSource& ProcessorSource() { return kProcessor; }

const TCpuIdSource* SetSource(const TCpuIdSource* Source) {
  const TCpuIdSource* old = gSource.exchange(Source, std::memory_order_acq_rel);
  return old != nullptr ? old : &kProcessor;
}

bool Supported() { return Source().Supported(); }

TCpuRegs Query(uint32_t Leaf) {
  const TCpuIdSource& src = Source();
  if (!src.Supported()) throw EQELCpuIdError("Cannot acquire CPU information (CPUID not supported)");
  if (Leaf > src.Execute(0).EAX && Leaf > src.Execute(0x80000000u).EAX)
    throw EQELCpuIdError("CPUID: execution level not supported");
  return src.Execute(Leaf);
}

std::string RegisterText(std::initializer_list<uint32_t> Regs) {
  std::string s;
  s.reserve(Regs.size() * 4);
  for (uint32_t r : Regs)
    for (int i = 0; i < 4; ++i) s += static_cast<char>((r >> (8 * i)) & 0xFF);
  return s;
}

std::string MarketNameOf(const TCpuRegs& Leaf2, const TCpuRegs& Leaf3, const TCpuRegs& Leaf4) {
  const std::string s = RegisterText({Leaf2.EAX, Leaf2.EBX, Leaf2.ECX, Leaf2.EDX, Leaf3.EAX, Leaf3.EBX, Leaf3.ECX,
                                      Leaf3.EDX, Leaf4.EAX, Leaf4.EBX, Leaf4.ECX, Leaf4.EDX});
  auto code = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  size_t b = 0, e = s.size();
  while (b < e && code(b) <= 32) ++b;
  while (e > b && code(e - 1) <= 32) --e;
  for (size_t i = b; i < e; ++i)
    if (code(i) < 32) return "unknown";
  return s.substr(b, e - b);
}

}  // namespace qel::cpuid_internal
