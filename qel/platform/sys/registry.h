// The registry on Linux: a stand-in for the platform's registry class. HKEY_CURRENT_USER is kept
// in a file of the user's configuration directory ($XDG_CONFIG_HOME/qel/registry, by default
// ~/.config/qel/registry), so its keys outlive the process; the other root keys live in memory
// for the life of the process. Key names are compared ignoring the case of A to Z, separated by
// "\", and checked before use: no empty, ".", ".." or over-long part and no control character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qel/platform/qelrtl_export.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

class TStringList;

using HKEY = uintptr_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_PERFORMANCE_DATA = 0x80000004u;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

QEL_EXCEPTION_CLASS(QELRTL_EXPORT, ERegistryException, Exception);

enum TRegDataType : uint8_t { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// The file that holds HKEY_CURRENT_USER; empty when no configuration directory is known (the
// key then lives in memory like the others).
QELRTL_EXPORT std::string RegistryFileName();

class QELRTL_EXPORT TRegistry : public TObject {
 public:
  TRegistry() = default;
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  HKEY RootKey() const { return FRootKey; }
  // Closes the open key.
  void SetRootKey(HKEY Value);
  // The open key's path below the root, without a leading "\"; empty when none is open.
  const std::string& CurrentPath() const { return FCurrentPath; }

  // A key beginning with "\" is taken from the root, any other from the open key. OpenKey
  // creates missing keys when CanCreate; false for a missing key or an invalid name.
  bool OpenKey(const std::string& Key, bool CanCreate);
  bool OpenKeyReadOnly(const std::string& Key);
  void CloseKey();
  bool KeyExists(const std::string& Key);
  // Deletes the key with its subkeys; the root itself cannot be deleted.
  bool DeleteKey(const std::string& Key);

  // Values of the open key (of the root when none is open).
  bool ValueExists(const std::string& Name);
  bool DeleteValue(const std::string& Name);
  void GetKeyNames(TStringList& List);
  void GetValueNames(TStringList& List);
  TRegDataType GetDataType(const std::string& Name);
  // Empty for a missing value; ERegistryException for a value of another type.
  std::string ReadString(const std::string& Name);
  // ERegistryException for a missing value or one of another type.
  int32_t ReadInteger(const std::string& Name);
  // ERegistryException when the key is open read-only or no longer exists.
  void WriteString(const std::string& Name, const std::string& Value);
  void WriteExpandString(const std::string& Name, const std::string& Value);
  void WriteInteger(const std::string& Name, int32_t Value);
  void WriteBinaryData(const std::string& Name, const void* Buffer, size_t BufSize);

 private:
  // The absolute path of Key below the root and its parts; false for an invalid name.
  bool Resolve(const std::string& Key, std::string& Path, std::vector<std::string>& Parts) const;
  void WriteValue(const std::string& Name, TRegDataType Type, std::string Data);

  HKEY FRootKey = HKEY_CURRENT_USER;
  std::string FCurrentPath;
  bool FKeyOpen = false;
  bool FReadOnly = false;
};

}  // namespace qel
