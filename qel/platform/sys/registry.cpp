/*
 * Works as a cursor over the registry stores: an object holds a root key, a path and two flags,
 * but no pointer into a tree. Each operation splits its path anew and hands AccessRegistry a
 * lambda, which runs under the store's lock and walks to the key with FindKey. A key deleted
 * meanwhile through another object is therefore just not found. The lambdas must not call back
 * into the registry, since that lock is not recursive, and their result decides whether a change
 * to the file store is saved.
 */
#include "qel/platform/sys/registry.h"

#include <vector>

#include "qel/platform/rtl/stringlist.h"
#include "qel/platform/sys/fileops.h"
#include "qel/platform/sys/internal/regstore.h"

namespace qel {

using sys_internal::AccessRegistry;
using sys_internal::FindKey;
using sys_internal::SplitKeyPath;
using sys_internal::TRegKey;
using sys_internal::TRegValue;

namespace {

[[noreturn]] void RaiseSetDataFailed(const std::string& Name) {
  throw ERegistryException("Failed to set data for '" + Name + "'");
}

}  // namespace

std::string RegistryFileName() {
  const std::string cfg = XdgDirectory("XDG_CONFIG_HOME", ".config");
  return cfg.empty() ? std::string() : cfg + "/qel/registry";
}

// The path belongs to the old root key; kept, it would be looked up under the new one.
void TRegistry::SetRootKey(HKEY Value) {
  CloseKey();
  FRootKey = Value;
}

bool TRegistry::Resolve(const std::string& Key, std::string& Path, std::vector<std::string>& Parts) const {
  const bool absolute = !Key.empty() && Key[0] == '\\';
  // With A\B open, C gives A\B\C and \C gives C. An empty Key gives A\B\, whose trailing separator
  // is dropped later, so it names the open key itself.
  std::string full = (absolute || !FKeyOpen || FCurrentPath.empty()) ? Key : FCurrentPath + "\\" + Key;
  if (!SplitKeyPath(full, Parts)) return false;
  // Joining the checked parts gives a path without outer separators, which a later relative key
  // can be appended to.
  Path.clear();
  for (const auto& p : Parts) {
    if (!Path.empty()) Path += '\\';
    Path += p;
  }
  return true;
}

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
  std::string path;
  std::vector<std::string> parts;
  if (!Resolve(Key, path, parts)) return false;
  // CanCreate also asks for write access, so that new keys are saved. On failure the key opened
  // before stays open, because the fields are set only after success.
  const bool ok =
      AccessRegistry(FRootKey, CanCreate, [&](TRegKey& Root) { return FindKey(Root, parts, CanCreate) != nullptr; });
  if (!ok) return false;
  FCurrentPath = path;
  FKeyOpen = true;
  FReadOnly = false;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& Key) {
  std::string path;
  std::vector<std::string> parts;
  if (!Resolve(Key, path, parts)) return false;
  if (!AccessRegistry(FRootKey, false, [&](TRegKey& Root) { return FindKey(Root, parts, false) != nullptr; }))
    return false;
  FCurrentPath = path;
  FKeyOpen = true;
  // This flag makes WriteValue throw and DeleteValue return false.
  FReadOnly = true;
  return true;
}

void TRegistry::CloseKey() {
  FCurrentPath.clear();
  FKeyOpen = false;
  FReadOnly = false;
}

bool TRegistry::KeyExists(const std::string& Key) {
  std::string path;
  std::vector<std::string> parts;
  if (!Resolve(Key, path, parts)) return false;
  return AccessRegistry(FRootKey, false, [&](TRegKey& Root) { return FindKey(Root, parts, false) != nullptr; });
}

bool TRegistry::DeleteKey(const std::string& Key) {
  std::string path;
  std::vector<std::string> parts;
  // No parts means the root, which has no parent to be erased from.
  if (!Resolve(Key, path, parts) || parts.empty()) return false;
  const std::string last = parts.back();
  parts.pop_back();
  return AccessRegistry(FRootKey, true, [&](TRegKey& Root) {
    TRegKey* parent = FindKey(Root, parts, false);
    // The parent owns its subkeys, so erasing one entry frees the whole subtree. A missing key
    // gives false, and nothing is saved.
    return parent != nullptr && parent->SubKeys.erase(last) == 1;
  });
}

namespace {

// Runs Fn on the open key (the root when none is open).
bool OnKey(HKEY Root, const std::string& Path, bool Write, const std::function<bool(TRegKey&)>& Fn) {
  std::vector<std::string> parts;
  // An empty path splits into no parts, which makes FindKey return the root.
  if (!SplitKeyPath(Path, parts)) return false;
  return AccessRegistry(Root, Write, [&](TRegKey& R) {
    // The key is not created even for a write, so writing to a key deleted since it was opened
    // fails instead of bringing it back.
    TRegKey* k = FindKey(R, parts, false);
    return k != nullptr && Fn(*k);
  });
}

bool FindValue(HKEY Root, const std::string& Path, const std::string& Name, TRegValue& Value) {
  return OnKey(Root, Path, false, [&](TRegKey& K) {
    const auto it = K.Values.find(Name);
    if (it == K.Values.end()) return false;
    // The value is copied because a reference into the tree would not be protected once the lock
    // is released.
    Value = it->second;
    return true;
  });
}

}  // namespace

bool TRegistry::ValueExists(const std::string& Name) {
  TRegValue v;
  return FindValue(FRootKey, FCurrentPath, Name, v);
}

bool TRegistry::DeleteValue(const std::string& Name) {
  if (FReadOnly) return false;
  return OnKey(FRootKey, FCurrentPath, true, [&](TRegKey& K) { return K.Values.erase(Name) == 1; });
}

void TRegistry::GetKeyNames(TStringList& List) {
  List.Clear();
  // Names are collected under the lock and added to List after its release. They come in the map's
  // order, which ignores case, and a missing key leaves List empty.
  std::vector<std::string> names;
  OnKey(FRootKey, FCurrentPath, false, [&](TRegKey& K) {
    for (const auto& kv : K.SubKeys) names.push_back(kv.first);
    return true;
  });
  for (const auto& n : names) List.Add(n);
}

void TRegistry::GetValueNames(TStringList& List) {
  List.Clear();
  std::vector<std::string> names;
  OnKey(FRootKey, FCurrentPath, false, [&](TRegKey& K) {
    for (const auto& kv : K.Values) names.push_back(kv.first);
    return true;
  });
  for (const auto& n : names) List.Add(n);
}

TRegDataType TRegistry::GetDataType(const std::string& Name) {
  TRegValue v;
  return FindValue(FRootKey, FCurrentPath, Name, v) ? v.Type : rdUnknown;
}

std::string TRegistry::ReadString(const std::string& Name) {
  TRegValue v;
  if (!FindValue(FRootKey, FCurrentPath, Name, v)) return {};
  if (v.Type != rdString && v.Type != rdExpandString) throw ERegistryException("Invalid data type for '" + Name + "'");
  return v.Data;
}

int32_t TRegistry::ReadInteger(const std::string& Name) {
  TRegValue v;
  if (!FindValue(FRootKey, FCurrentPath, Name, v) || v.Type != rdInteger || v.Data.size() != 4)
    throw ERegistryException("Invalid data type for '" + Name + "'");
  uint32_t u = 0;
  // The lowest byte is stored first, so the loop starts at the last one: bytes 1, 2, 0, 0 give 2 *
  // 256 + 1 = 513.
  for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(v.Data[static_cast<size_t>(i)]);
  return static_cast<int32_t>(u);
}

void TRegistry::WriteValue(const std::string& Name, TRegDataType Type, std::string Data) {
  // ParseRegistry skips values with longer names, so such a value would be lost at the next load.
  if (FReadOnly || Name.size() > sys_internal::kMaxValueNameLength) RaiseSetDataFailed(Name);
  const bool ok = OnKey(FRootKey, FCurrentPath, true, [&](TRegKey& K) {
    // An existing value is replaced together with its type, but a name differing only in case
    // keeps its stored spelling.
    K.Values[Name] = TRegValue{Type, std::move(Data)};
    return true;
  });
  if (!ok) RaiseSetDataFailed(Name);
}

void TRegistry::WriteString(const std::string& Name, const std::string& Value) { WriteValue(Name, rdString, Value); }

void TRegistry::WriteExpandString(const std::string& Name, const std::string& Value) {
  WriteValue(Name, rdExpandString, Value);
}

void TRegistry::WriteInteger(const std::string& Name, int32_t Value) {
  const auto u = static_cast<uint32_t>(Value);
  std::string d(4, '\0');
  // Shifting fixes the byte order whatever the machine's own: 513 is stored as 1, 2, 0, 0.
  for (size_t i = 0; i < 4; ++i) d[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
  WriteValue(Name, rdInteger, std::move(d));
}

void TRegistry::WriteBinaryData(const std::string& Name, const void* Buffer, size_t BufSize) {
  // The explicit length keeps zero bytes inside the data.
  WriteValue(Name, rdBinary, std::string(static_cast<const char*>(Buffer), BufSize));
}

}  // namespace qel
