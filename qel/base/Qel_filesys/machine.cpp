/*
 * Reports on the process environment, the temporary directory, memory and network adapters.
 * GetMacAddress fetches the interface list, lets SelectAdapter choose one entry and has
 * FormatHardwareAddress write its bytes as text. The memory figures are passed on directly from
 * the platform layer.
 */
#include "qel/base/Qel_filesys/machine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <system_error>
#include <vector>

#include "qel/base/Qel_filesys/internal/adapters.h"
#include "qel/base/Qel_qelbase/scanners.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/strutils.h"
#include "qel/platform/sys/machine.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace qel {

namespace filesys_internal {

namespace {

// An empty address counts as none, just like one of zeros only.
bool HasAddress(const TNetInterface& N) {
  for (uint8_t b : N.HardwareAddress)
    if (b != 0) return true;
  return false;
}

}  // namespace

// The result points into List, so it must not be used after the list is changed or destroyed.
const TNetInterface* SelectAdapter(const std::vector<TNetInterface>& List, int Kind) {
  for (const auto& n : List) {
    if (n.Loopback || !HasAddress(n)) continue;
    if (Kind == 1 && !n.Wireless && (n.Name.starts_with("eth") || n.Name.starts_with("en"))) return &n;
    if (Kind == 2 && (n.Wireless || n.Name.starts_with("wl"))) return &n;
  }
  return nullptr;
}

std::string FormatHardwareAddress(const std::vector<uint8_t>& Address) {
  std::string r;
  for (size_t i = 0; i < Address.size(); ++i) {
    if (i > 0) r += '-';
    // The bytes 0, 26 and 255 give "00-1A-FF".
    r += FormatHexDigits(Address[i], 2);
  }
  return r;
}

}  // namespace filesys_internal

std::string GetEnviroVar(const std::string& Name) {
  std::string value;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view entry(*e);
    // The search starts at index 1, so an entry that itself begins with "=" keeps that character
    // as part of its name. The loop runs on after a hit, which lets the last match win.
    const size_t eq = entry.find('=', 1);
    if (eq != std::string_view::npos && SameText(entry.substr(0, eq), Name)) value = std::string(entry.substr(eq + 1));
  }
  return value;
}

std::string GetSystemDir() { return {}; }
std::string GetWindowsDir() { return {}; }

std::string GetTempDir() {
  auto isDir = [](const char* P) {
    struct stat st {};
    // A relative path is refused, as its meaning would change with the working directory.
    return P != nullptr && P[0] == '/' && ::stat(P, &st) == 0 && S_ISDIR(st.st_mode);
  };
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = isDir(tmp) ? tmp : (isDir("/tmp") ? "/tmp" : "");
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

bool GetMemoryStatus(uint64_t& Total, uint64_t& Available) { return PhysicalMemory(Total, Available); }

int64_t GetMemoryUsed() { return HeapBytesInUse(); }

int GetMacAddress(int AdapterKind, std::string& Address) {
  // Set first, so the caller finds this text after each error return as well.
  Address = "00-00-00-00-00-00";
  if (AdapterKind != 1 && AdapterKind != 2) return -1;
  std::vector<TNetInterface> list;
  int err = 0;
  try {
    err = ListNetInterfaces(list);
  } catch (const std::bad_alloc&) {
    // Running out of memory here gives the same code as an ENOMEM reported by the call.
    return -2;
  }
  if (err == ENOMEM) return -2;
  if (err != 0) throw Exception("GetMacAddress: " + std::system_category().message(err));
  if (list.empty()) return -3;
  if (const auto* a = filesys_internal::SelectAdapter(list, AdapterKind))
    Address = filesys_internal::FormatHardwareAddress(a->HardwareAddress);
  return 0;
}

}  // namespace qel
