// The leaf query every identification routine goes through, and the source of the registers:
// the processor's instruction, or a stand-in that the tests install to play another processor.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace qel::cpuid_internal {

struct TCpuRegs {
  uint32_t EAX = 0;
  uint32_t EBX = 0;
  uint32_t ECX = 0;
  uint32_t EDX = 0;
};

struct TCpuIdSource {
  bool (*Supported)();
  TCpuRegs (*Execute)(uint32_t Leaf);
};

// The processor itself.
const TCpuIdSource& ProcessorSource();
// Replaces the source for the whole process (nullptr: the processor); returns the one before.
const TCpuIdSource* SetSource(const TCpuIdSource* Source);

// The instruction exists (by the source in use).
bool Supported();
// Leaf through the source in use, after the checks: EQELCpuIdError when the instruction is
// missing or Leaf (unsigned) lies above the highest basic leaf and above the highest extended
// leaf.
TCpuRegs Query(uint32_t Leaf);

// The bytes of the registers in the order given, each from its lowest byte.
std::string RegisterText(std::initializer_list<uint32_t> Regs);
// The 48 bytes of the three name leaves, trimmed of codes 0..32 at both ends; "unknown" when a
// code below 32 remains.
std::string MarketNameOf(const TCpuRegs& Leaf2, const TCpuRegs& Leaf3, const TCpuRegs& Leaf4);

}  // namespace qel::cpuid_internal
