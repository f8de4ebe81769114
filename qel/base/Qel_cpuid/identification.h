// What the processor says about itself through its identification instruction (CPUID). Every
// routine but CPU_IDSupport raises EQELCpuIdError when the instruction does not exist ("Cannot
// acquire CPU information (CPUID not supported)", so on every processor but x86) or when the
// leaf it reads lies above both the highest basic and the highest extended leaf ("CPUID:
// execution level not supported"). The raw fields are returned, never combined.
#pragma once

#include <cstdint>
#include <string>

#include "qel/base/Qel_cpuid/unit.h"
#include "qel/base/qelfundix_export.h"

namespace qel {

// The instruction exists: the ID flag (bit 21) of the flags register can be changed.
QELFUNDIX_EXPORT bool CPU_IDSupport();
// The 12 bytes of EBX, EDX and ECX of leaf 0 ("GenuineIntel", "AuthenticAMD"), each register
// from its lowest byte; zero bytes stay characters.
QELFUNDIX_EXPORT std::string CPU_VendorString();
// EAX of leaf 1.
QELFUNDIX_EXPORT uint32_t CPU_Signature();
// EDX of leaf 1, its bits named by TCPUFeatures.
QELFUNDIX_EXPORT uint32_t CPU_FeatureSet();
// EDX of leaf 0x80000001.
QELFUNDIX_EXPORT uint32_t CPU_ExtendedFeatureSet();
// The lowest byte of EBX of leaf 1.
QELFUNDIX_EXPORT int CPU_BrandID();
// Fields of the signature: type bits 12-13, family 8-11, extended family 20-27, model 4-7,
// extended model 16-19, stepping 0-3.
QELFUNDIX_EXPORT int CPU_Type();
// CPU_Type is 1.
QELFUNDIX_EXPORT bool CPU_OverDrive();
QELFUNDIX_EXPORT int CPU_Family();
QELFUNDIX_EXPORT int CPU_ExFamily();
QELFUNDIX_EXPORT int CPU_Model();
QELFUNDIX_EXPORT int CPU_ExModel();
QELFUNDIX_EXPORT int CPU_Stepping();
// 24 upper-case hexadecimal digits: EAX, EDX and ECX of leaf 1, 8 digits each.
QELFUNDIX_EXPORT std::string CPU_SerialNumber();
// The marketing name of leaves 0x80000002 to 0x80000004 without the characters of code 32 or
// less at either end; "unknown" when a control character remains inside.
QELFUNDIX_EXPORT std::string CPU_MarketName();

}  // namespace qel
