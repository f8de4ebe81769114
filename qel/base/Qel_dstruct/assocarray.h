// Maps string keys to variant values, with optional case folding and typed look-ups.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "qel/base/Qel_dstruct/unit.h"
#include "qel/base/qelfundix_export.h"
#include "qel/platform/rtl/objects.h"
#include "qel/platform/rtl/variant.h"

namespace qel {

namespace dstruct_internal {
struct TPeek;  // the unit's tests look at the storage through it
}

// Entries 1 .. NumEntries in the order they were added (Remove moves the last entry into the
// freed slot). A key matches the first entry whose key equals it, both folded to lower case
// (A-Z) when IgnoreCase is set. Storage grows by Granularity slots.
class QELFUNDIX_EXPORT TAssocArray : public TComponent {
 public:
  explicit TAssocArray(TComponent* AOwner = nullptr);
  ~TAssocArray() override;

  int NumEntries() const { return static_cast<int>(FKeys.size()); }
  int Granularity() const { return FGranularity; }
  void SetGranularity(int v) { FGranularity = v; }
  bool IgnoreCase() const { return FIgnoreCase; }
  void SetIgnoreCase(bool v);
  const std::string& DataID() const { return FDataID; }
  void SetDataID(const std::string& v) { FDataID = v; }

  // Replaces the value of a matching entry, or appends one (its key in lower case when
  // IgnoreCase is set).
  void Add(const std::string& Key, const Variant& Value);
  // A copy of the value; the null variant when no entry matches.
  Variant Resolve(const std::string& Key) const;
  // Empty for a null value or a missing key; otherwise the variant's text.
  std::string ResolveAsString(const std::string& Key) const;
  // Integer kinds, single, double and currency as their value; the two string kinds as the
  // number the float scanner reads at their start ('.' or ','); 0 for anything else.
  double ResolveAsNumber(const std::string& Key) const;
  // Integer kinds as a 32-bit integer (EVariantError when out of range); single and double
  // rounded half to even; string kinds as the number the decimal scanner reads at their start;
  // 0 for anything else.
  int ResolveAsInt(const std::string& Key) const;
  // Moves the last entry into the matching one's slot; false when none matches.
  bool Remove(const std::string& Key);
  // No entries; storage back to Granularity slots.
  void Clear();

  // Outside 1 .. NumEntries: an empty key, a variant holding an empty string; setters ignore it.
  // SetKeys stores the key as given (not folded).
  std::string GetKeys(int ix) const;
  void SetKeys(int ix, const std::string& v);
  Variant GetValues(int ix) const;
  void SetValues(int ix, const Variant& v);
  std::string Keys(int ix) const { return GetKeys(ix); }
  Variant Values(int ix) const { return GetValues(ix); }

  // From another TAssocArray: entries, Granularity, IgnoreCase and DataID; the storage then has
  // exactly NumEntries slots.
  void Assign(const TPersistent* Source) override;

 protected:
  void AssignTo(TPersistent* Dest) const override;

 private:
  friend struct dstruct_internal::TPeek;

  std::string Folded(const std::string& Key) const;
  // Slot (0-based) of the first entry matching Key, or -1.
  int Find(const std::string& Key) const;
  void Reserve(size_t Slots);

  int FGranularity = 1024;
  bool FIgnoreCase = true;
  std::string FDataID;
  size_t FCapacity = 0;  // slots
  std::vector<std::string> FKeys;
  std::vector<Variant> FValues;
  // Folded key -> its first slot, so that look-ups need no linear search. Rebuilt lazily after
  // changes that can break "first slot" (duplicate keys, IgnoreCase, Assign).
  mutable std::unordered_map<std::string, int> FIndex;
  mutable bool FIndexValid = true;
  mutable bool FHasDuplicates = false;
};

}  // namespace qel
