/*
 * Answers three independent queries about the host: memory sizes parsed from the text of
 * /proc/meminfo, heap use from the allocator's counters, and interfaces from getifaddrs with a
 * sysfs lookup for wireless ones. They share no state and cache nothing, so they can be called in
 * any order. Each call gives a fresh reading.
 */
#include "qel/platform/sys/machine.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <malloc.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace qel {

namespace {

// The name becomes part of a path, so one that would lead out of its own directory counts as not
// wireless.
bool IsWireless(const std::string& Name) {
  if (Name.empty() || Name.find('/') != std::string::npos || Name == "." || Name == "..") return false;
  struct stat st {};
  const std::string base = "/sys/class/net/" + Name;
  return ::stat((base + "/wireless").c_str(), &st) == 0 || ::stat((base + "/phy80211").c_str(), &st) == 0;
}

}  // namespace

bool PhysicalMemory(uint64_t& Total, uint64_t& Available) {
  Total = Available = 0;
  std::ifstream f("/proc/meminfo");
  std::string line;
  bool haveTotal = false, haveAvail = false;
  while (std::getline(f, line)) {
    std::istringstream in(line);
    std::string key, unit;
    uint64_t value = 0;
    if (!(in >> key >> value)) continue;
    in >> unit;
    // A line of 16 kB counts as 16384 bytes; a value without that unit is taken as it is.
    const uint64_t scale = unit == "kB" ? 1024 : 1;
    if (key == "MemTotal:") {
      Total = value * scale;
      haveTotal = true;
    } else if (key == "MemAvailable:") {
      Available = value * scale;
      haveAvail = true;
    }
  }
  if (!haveTotal || !haveAvail) {
    Total = Available = 0;
    return false;
  }
  return true;
}

int64_t HeapBytesInUse() {
  const struct mallinfo2 mi = ::mallinfo2();
  return static_cast<int64_t>(mi.uordblks + mi.hblkhd);
}

int ListNetInterfaces(std::vector<TNetInterface>& List) {
  List.clear();
  struct ifaddrs* head = nullptr;
  if (::getifaddrs(&head) != 0) return errno;
  for (auto* a = head; a != nullptr; a = a->ifa_next) {
    // getifaddrs gives one entry per address; the AF_PACKET entry carries the hardware address, so
    // IPv4 and IPv6 entries are passed over.
    if (a->ifa_name == nullptr || a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_PACKET) continue;
    TNetInterface n;
    n.Name = a->ifa_name;
    const auto* ll = reinterpret_cast<const struct sockaddr_ll*>(a->ifa_addr);
    // The length is capped at the array's size so that the copy stays inside sll_addr.
    const size_t len = ll->sll_halen <= sizeof ll->sll_addr ? ll->sll_halen : sizeof ll->sll_addr;
    n.HardwareAddress.assign(ll->sll_addr, ll->sll_addr + len);
    n.Loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
    n.Wireless = IsWireless(n.Name);
    List.push_back(std::move(n));
  }
  ::freeifaddrs(head);
  return 0;
}

}  // namespace qel
