// Figures of the machine and the process on Linux: physical memory from /proc/meminfo, the
// heap in use from the C library's allocator, and the network interfaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qel/platform/qelrtl_export.h"

namespace qel {

// Total and available physical memory in bytes (MemTotal and MemAvailable); false when
// /proc/meminfo cannot tell.
QELRTL_EXPORT bool PhysicalMemory(uint64_t& Total, uint64_t& Available);
// Bytes the allocator has handed out and not taken back (mallinfo2: blocks in use plus mapped
// blocks).
QELRTL_EXPORT int64_t HeapBytesInUse();

struct TNetInterface {
  std::string Name;
  std::vector<uint8_t> HardwareAddress;  // empty when the interface has none
  bool Loopback = false;
  bool Wireless = false;
};

// The network interfaces in the system's order. Returns 0, or the errno value when they cannot
// be listed.
QELRTL_EXPORT int ListNetInterfaces(std::vector<TNetInterface>& List);

}  // namespace qel
