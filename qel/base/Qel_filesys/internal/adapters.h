// Which network interface stands for the Windows adapter kinds of GetMacAddress.
#pragma once

#include <string>
#include <vector>

#include "qel/platform/sys/machine.h"

namespace qel::filesys_internal {

// The first interface with a physical address (not all zeros, not loopback) that is, for kind 1
// (Ethernet), named as a wired adapter ("eth...", "en...") and not wireless, for kind 2 (WiFi),
// wireless or named as a wireless adapter ("wl..."); null when none.
const TNetInterface* SelectAdapter(const std::vector<TNetInterface>& List, int Kind);
// Two upper-case hexadecimal digits per byte, joined by "-".
std::string FormatHardwareAddress(const std::vector<uint8_t>& Address);

}  // namespace qel::filesys_internal
