// The stores behind TRegistry: a tree of keys, its text form, and the file and memory stores.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qel/platform/sys/registry.h"

namespace qel::sys_internal {

// Orders names ignoring the case of A to Z, as the registry compares them.
struct TRegNameLess {
  bool operator()(const std::string& A, const std::string& B) const;
};

struct TRegValue {
  TRegDataType Type = rdUnknown;
  std::string Data;  // text; the 4 bytes (little endian) of an integer; raw bytes
};

struct TRegKey {
  std::map<std::string, std::unique_ptr<TRegKey>, TRegNameLess> SubKeys;
  std::map<std::string, TRegValue, TRegNameLess> Values;
};

inline constexpr size_t kMaxKeyPartLength = 255;
inline constexpr size_t kMaxValueNameLength = 16383;
inline constexpr size_t kMaxKeyDepth = 512;

// Splits a key path at "\" (one leading and one trailing "\" are dropped); false when a part is
// empty, "." or "..", longer than kMaxKeyPartLength or holds a control character, or the path
// is deeper than kMaxKeyDepth. The empty path is the root (no parts).
bool SplitKeyPath(std::string_view Path, std::vector<std::string>& Parts);

// The key at Parts below Root; null when missing. With Create, missing keys are made.
TRegKey* FindKey(TRegKey& Root, const std::vector<std::string>& Parts, bool Create);

// The text form of a tree, and back. Parsing skips every line it cannot read.
std::string SerializeRegistry(const TRegKey& Root);
void ParseRegistry(std::string_view Text, TRegKey& Root);

// Runs Fn on the tree of a root key: under the process lock for memory roots, and for the file
// store between loading and (when Write and Fn returns true) saving the file, under a file lock.
// False when the root key is unknown or the store cannot be read or written (Fn not run, or its
// changes lost); otherwise Fn's result.
bool AccessRegistry(HKEY Root, bool Write, const std::function<bool(TRegKey&)>& Fn);

}  // namespace qel::sys_internal
