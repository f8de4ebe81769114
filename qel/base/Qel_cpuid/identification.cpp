/*
 * Turns raw CPUID registers into numbers and text. Nothing is cached here: each reader goes
 * through Query, which repeats its support and leaf checks and throws on failure. The signature
 * fields are all cut from CPU_Signature by shift and mask.
 */
#include "qel/base/Qel_cpuid/identification.h"

#include "qel/base/Qel_cpuid/internal/query.h"
#include "qel/base/Qel_qelbase/scanners.h"

namespace qel {

using cpuid_internal::Query;

bool CPU_IDSupport() { return cpuid_internal::Supported(); }

std::string CPU_VendorString() {
  const auto r = Query(0);
  // EDX precedes ECX because CPUID spreads the vendor text over the registers in that order.
  return cpuid_internal::RegisterText({r.EBX, r.EDX, r.ECX});
}

uint32_t CPU_Signature() { return Query(1).EAX; }
uint32_t CPU_FeatureSet() { return Query(1).EDX; }
uint32_t CPU_ExtendedFeatureSet() { return Query(0x80000001u).EDX; }
int CPU_BrandID() { return static_cast<int>(Query(1).EBX & 0xFF); }

// A signature of 0x000306A9 gives type 0, family 6, model 10, extended model 3 and stepping 9.
int CPU_Type() { return static_cast<int>((CPU_Signature() >> 12) & 0x3); }
bool CPU_OverDrive() { return CPU_Type() == 1; }
int CPU_Family() { return static_cast<int>((CPU_Signature() >> 8) & 0xF); }
int CPU_ExFamily() { return static_cast<int>((CPU_Signature() >> 20) & 0xFF); }
int CPU_Model() { return static_cast<int>((CPU_Signature() >> 4) & 0xF); }
int CPU_ExModel() { return static_cast<int>((CPU_Signature() >> 16) & 0xF); }
int CPU_Stepping() { return static_cast<int>(CPU_Signature() & 0xF); }

std::string CPU_SerialNumber() {
  const auto r = Query(1);
  return FormatHexDigits(r.EAX, 8) + FormatHexDigits(r.EDX, 8) + FormatHexDigits(r.ECX, 8);
}

std::string CPU_MarketName() {
  const auto l2 = Query(0x80000002u);
  const auto l3 = Query(0x80000003u);
  const auto l4 = Query(0x80000004u);
  return cpuid_internal::MarketNameOf(l2, l3, l4);
}

}  // namespace qel
