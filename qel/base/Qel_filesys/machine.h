// The environment and the machine: environment variables, system directories, memory figures
// and the physical address of a network adapter.
#pragma once

#include <cstdint>
#include <string>

#include "qel/base/qelfundix_export.h"

namespace qel {

// The value of the environment variable whose name equals Name ignoring the case of A to Z
// (the last one when several do); "" when none.
QELFUNDIX_EXPORT std::string GetEnviroVar(const std::string& Name);
// Linux has no system or Windows directory: both give "".
QELFUNDIX_EXPORT std::string GetSystemDir();
QELFUNDIX_EXPORT std::string GetWindowsDir();
// The temporary directory ($TMPDIR when it names a directory, else /tmp) with a trailing "/";
// "" when there is none.
QELFUNDIX_EXPORT std::string GetTempDir();
// Total and available physical memory in bytes; false with both 0 when the system cannot tell.
QELFUNDIX_EXPORT bool GetMemoryStatus(uint64_t& Total, uint64_t& Available);
// Bytes the program's allocator has handed out and not taken back.
QELFUNDIX_EXPORT int64_t GetMemoryUsed();
// Address of the first Ethernet (AdapterKind 1: an interface named eth... or en...) or WiFi
// (2: a wireless interface) adapter with a physical address, as "XX-XX-XX-XX-XX-XX". Address
// starts as "00-00-00-00-00-00" and stays so when no adapter matches. Returns 0; -1 for another
// kind; -2 out of memory; -3 no interfaces at all. Other system errors raise Exception.
QELFUNDIX_EXPORT int GetMacAddress(int AdapterKind, std::string& Address);

}  // namespace qel
