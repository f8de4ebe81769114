// Registry routines. Each call opens and closes its own registry object; a root of 0 means
// HKEY_CURRENT_USER. On Linux the registry is the stand-in of qel/platform/sys/registry.h.
#pragma once

#include <cstdint>
#include <string>

#include "qel/base/qelfundix_export.h"
#include "qel/platform/sys/registry.h"

namespace qel {

class TStringList;

// The value as text: strings as they are, integers in decimal, other types
// "ERROR (unknown type)"; "" when the key or the value is missing.
QELFUNDIX_EXPORT std::string GetRegValue(HKEY Root, const std::string& Key, const std::string& Name);
// GetRegValue read by the decimal scanner from its first character.
QELFUNDIX_EXPORT int32_t GetRegValueAsInt(HKEY Root, const std::string& Key, const std::string& Name);
// GetRegValue read by the floating-point scanner from its first character ("." or ",").
QELFUNDIX_EXPORT double GetRegValueAsDouble(HKEY Root, const std::string& Key, const std::string& Name);
// GetRegValue equals "true" ignoring the case of A to Z.
QELFUNDIX_EXPORT bool GetRegValueAsBoolean(HKEY Root, const std::string& Key, const std::string& Name);
// Writes the value as a string, creating the key when missing; ERegistryException when the key
// cannot be opened or created.
QELFUNDIX_EXPORT void SetRegValue(HKEY Root, const std::string& Key, const std::string& Name, const std::string& Value);
// Deletes the key with its subkeys; true on success.
QELFUNDIX_EXPORT bool DeleteRegKey(HKEY Root, const std::string& Key);
QELFUNDIX_EXPORT bool DeleteRegValue(HKEY Root, const std::string& Key, const std::string& Name);
QELFUNDIX_EXPORT bool RegKeyExists(HKEY Root, const std::string& Key);
QELFUNDIX_EXPORT bool RegValueExists(HKEY Root, const std::string& Key, const std::string& Name);
// Clear the list, fill it with the names of the subkeys (values) and return their number.
QELFUNDIX_EXPORT int GetAllRegSubkeys(HKEY Root, const std::string& Key, TStringList* List);
QELFUNDIX_EXPORT int GetAllRegValueNames(HKEY Root, const std::string& Key, TStringList* List);

}  // namespace qel
