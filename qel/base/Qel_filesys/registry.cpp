/*
 * Offers registry access as single calls: each builds an object for the chosen root, works on one
 * key and drops the object on return, so no open key carries over to the next call. The integer,
 * floating-point and boolean readers work on the text that GetRegValue returns and therefore also
 * receive its empty string for missing data and its error text for other types.
 */
#include "qel/base/Qel_filesys/registry.h"

#include "qel/base/Qel_qelbase/scanners.h"
#include "qel/platform/rtl/stringlist.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

namespace {

// A registry object on Root (0: HKEY_CURRENT_USER).
class TRegAccess : public TRegistry {
 public:
  explicit TRegAccess(HKEY Root) { SetRootKey(Root == 0 ? HKEY_CURRENT_USER : Root); }
};

}  // namespace

std::string GetRegValue(HKEY Root, const std::string& Key, const std::string& Name) {
  TRegAccess reg(Root);
  if (!reg.OpenKeyReadOnly(Key)) return {};
  try {
    switch (reg.GetDataType(Name)) {
      case rdString:
      case rdExpandString: return reg.ReadString(Name);
      case rdInteger: return IntToStr(reg.ReadInteger(Name));
      case rdBinary: return "ERROR (unknown type)";
      case rdUnknown: break;
    }
  } catch (const ERegistryException&) {  // changed by another writer meanwhile
    return {};
  }
  // Reached for rdUnknown, which by itself does not tell a missing value from one of another type;
  // ValueExists separates the two.
  return reg.ValueExists(Name) ? "ERROR (unknown type)" : std::string();
}

int32_t GetRegValueAsInt(HKEY Root, const std::string& Key, const std::string& Name) {
  // Scanning positions are 1-based. The position after the scan is dropped, so the caller does not
  // learn how much of the text was used.
  int pos = 1;
  return ScanDecimalInString(GetRegValue(Root, Key, Name), pos);
}

double GetRegValueAsDouble(HKEY Root, const std::string& Key, const std::string& Name) {
  int pos = 1;
  return ScanFloatInString(GetRegValue(Root, Key, Name), true, dsBoth, pos);
}

bool GetRegValueAsBoolean(HKEY Root, const std::string& Key, const std::string& Name) {
  return SameText(GetRegValue(Root, Key, Name), "true");
}

void SetRegValue(HKEY Root, const std::string& Key, const std::string& Name, const std::string& Value) {
  TRegAccess reg(Root);
  if (!reg.OpenKey(Key, true)) throw ERegistryException("Failed to create key " + Key);
  reg.WriteString(Name, Value);
}

bool DeleteRegKey(HKEY Root, const std::string& Key) {
  TRegAccess reg(Root);
  return reg.DeleteKey(Key);
}

bool DeleteRegValue(HKEY Root, const std::string& Key, const std::string& Name) {
  TRegAccess reg(Root);
  // The key is opened without permission to create it, so deleting from a missing key returns
  // false and leaves no new key behind.
  return reg.OpenKey(Key, false) && reg.DeleteValue(Name);
}

bool RegKeyExists(HKEY Root, const std::string& Key) {
  TRegAccess reg(Root);
  return reg.KeyExists(Key);
}

bool RegValueExists(HKEY Root, const std::string& Key, const std::string& Name) {
  TRegAccess reg(Root);
  return reg.OpenKeyReadOnly(Key) && reg.ValueExists(Name);
}

int GetAllRegSubkeys(HKEY Root, const std::string& Key, TStringList* List) {
  if (List == nullptr) return 0;
  // Clearing comes before the key is opened, so a key that cannot be opened leaves an empty list
  // and a result of 0 rather than old names.
  List->Clear();
  TRegAccess reg(Root);
  if (reg.OpenKeyReadOnly(Key)) reg.GetKeyNames(*List);
  return List->Count();
}

int GetAllRegValueNames(HKEY Root, const std::string& Key, TStringList* List) {
  if (List == nullptr) return 0;
  List->Clear();
  TRegAccess reg(Root);
  if (reg.OpenKeyReadOnly(Key)) reg.GetValueNames(*List);
  return List->Count();
}

}  // namespace qel
