/*
 * Keeps keys and values in two parallel vectors, where a slot number names the same entry in both,
 * and finds a key through a hash index from its folded form to its first slot. Add, Remove and the
 * look-ups go through Find, which rebuilds the index once a change has marked it invalid. The
 * typed look-ups convert what Resolve returns. Positions taken from callers count from 1, slots
 * from 0.
 */
#include "qel/base/Qel_dstruct/assocarray.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "qel/base/Qel_qelbase/scanners.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

TAssocArray::TAssocArray(TComponent* AOwner) : TComponent(AOwner) { Reserve(static_cast<size_t>(FGranularity)); }

TAssocArray::~TAssocArray() = default;

void TAssocArray::Reserve(size_t Slots) {
  FKeys.reserve(Slots);
  FValues.reserve(Slots);
  FCapacity = Slots;
}

// Stored keys stay as they are; only matching changes. "Abc" added while folding is kept as "abc",
// so after switching folding off a look-up of "Abc" no longer finds it.
void TAssocArray::SetIgnoreCase(bool v) {
  if (v == FIgnoreCase) return;
  FIgnoreCase = v;
  FIndexValid = false;
}

std::string TAssocArray::Folded(const std::string& Key) const { return FIgnoreCase ? LowerCase(Key) : Key; }

// Although const, this may rewrite the mutable index, so simultaneous look-ups from several
// threads need a lock outside.
int TAssocArray::Find(const std::string& Key) const {
  if (!FIndexValid) {
    FIndex.clear();
    FHasDuplicates = false;
    // Ascending order matters: try_emplace keeps the slot already present, so the lowest one wins.
    // Keys "a", "b", "a" give a = 0, b = 1 and set FHasDuplicates. Stored keys are folded again
    // because SetKeys can leave upper case in them.
    for (size_t i = 0; i < FKeys.size(); ++i)
      if (!FIndex.try_emplace(Folded(FKeys[i]), static_cast<int>(i)).second) FHasDuplicates = true;
    FIndexValid = true;
  }
  const auto it = FIndex.find(Folded(Key));
  return it == FIndex.end() ? -1 : it->second;
}

void TAssocArray::Add(const std::string& Key, const Variant& Value) {
  const int slot = Find(Key);
  if (slot >= 0) {
    FValues[static_cast<size_t>(slot)] = Value;
    return;
  }
  std::string key = Folded(Key);
  // With 1024 entries in 1024 slots and a granularity of 1024, the next entry reserves 1024 + 1 +
  // 1024 = 2049 slots. The extra 1 leaves room for the new entry even when the granularity is zero
  // or negative.
  if (FKeys.size() >= FCapacity) Reserve(FKeys.size() + 1 + static_cast<size_t>(std::max(FGranularity, 0)));
  // Find has just made the index valid and reported no match, so this insertion keeps it exact
  // without a rebuild. The size is read before push_back, which makes it the new entry's slot.
  FIndex.emplace(key, static_cast<int>(FKeys.size()));
  FKeys.push_back(std::move(key));
  FValues.push_back(Value);
}

Variant TAssocArray::Resolve(const std::string& Key) const {
  const int slot = Find(Key);
  return slot < 0 ? Variant::Null() : FValues[static_cast<size_t>(slot)];
}

std::string TAssocArray::ResolveAsString(const std::string& Key) const {
  const Variant v = Resolve(Key);
  return v.IsNull() ? std::string() : v.AsString();
}

double TAssocArray::ResolveAsNumber(const std::string& Key) const {
  const Variant v = Resolve(Key);
  const TVarType t = v.VarType();
  if (VarTypeIsInteger(t)) return static_cast<double>(v.IntValue());
  switch (t) {
    case varSingle:
    case varDouble: return v.RealValue();
    case varCurrency: return static_cast<double>(v.IntValue()) / 10000.0;  // scaled by 10^4
    case varString:
    case varUString: {
      int pos = 1;
      return ScanFloatInString(v.AsString(), true, dsBoth, pos);
    }
    default: return 0.0;
  }
}

int TAssocArray::ResolveAsInt(const std::string& Key) const {
  const Variant v = Resolve(Key);
  const TVarType t = v.VarType();
  if (VarTypeIsInteger(t)) {
    const int64_t x = v.IntValue();
    // A varLongWord of 3000000000 lies above INT32_MAX (2147483647) and raises here instead of
    // wrapping to a negative number.
    if (x < INT32_MIN || x > INT32_MAX)
      throw EVariantError(std::string("Overflow while converting variant of type (") +
                          (t == varLongWord ? "Cardinal" : "Int64") + ") into type (Integer)");
    return static_cast<int>(x);
  }
  switch (t) {
    case varSingle:
    case varDouble: return RoundInt(v.RealValue());
    case varString:
    case varUString: {
      int pos = 1;
      return ScanDecimalInString(v.AsString(), pos);
    }
    // A missing key arrives as the null variant and ends here, so a result of 0 does not tell it
    // from a stored 0.
    default: return 0;
  }
}

bool TAssocArray::Remove(const std::string& Key) {
  const int found = Find(Key);
  if (found < 0) return false;
  const auto slot = static_cast<size_t>(found);
  const size_t last = FKeys.size() - 1;
  // With duplicates, the removed key may have a later entry that now becomes its first, so the
  // index is rebuilt on the next look-up. Otherwise two index changes suffice. They come before
  // the moves below, which empty the strings they read.
  if (FHasDuplicates) {
    FIndexValid = false;
  } else {
    FIndex.erase(Folded(FKeys[slot]));
    if (slot != last) FIndex[Folded(FKeys[last])] = found;
  }
  // Removing slot 0 of A, B, C leaves C, B. A caller that removes while walking forward must visit
  // the same position again, or it skips the moved entry.
  if (slot != last) {
    FKeys[slot] = std::move(FKeys[last]);
    FValues[slot] = std::move(FValues[last]);
  }
  FKeys.pop_back();
  FValues.pop_back();
  return true;
}

void TAssocArray::Clear() {
  FKeys = std::vector<std::string>();
  FValues = std::vector<Variant>();
  Reserve(static_cast<size_t>(std::max(FGranularity, 0)));
  FIndex.clear();
  FIndexValid = true;
  FHasDuplicates = false;
}

std::string TAssocArray::GetKeys(int ix) const {
  if (ix < 1 || ix > NumEntries()) return {};
  return FKeys[static_cast<size_t>(ix - 1)];
}

void TAssocArray::SetKeys(int ix, const std::string& v) {
  if (ix < 1 || ix > NumEntries()) return;
  std::string& key = FKeys[static_cast<size_t>(ix - 1)];
  if (FIndexValid && !FHasDuplicates) {
    // The old key must leave the index before it is overwritten at the end, since its text is what
    // locates the index entry.
    FIndex.erase(Folded(key));
    // A key that another entry already has makes "first slot" depend on order: rebuild then.
    if (!FIndex.try_emplace(Folded(v), ix - 1).second) FIndexValid = false;
  } else {
    FIndexValid = false;
  }
  key = v;
}

Variant TAssocArray::GetValues(int ix) const {
  if (ix < 1 || ix > NumEntries()) return Variant(std::string());
  return FValues[static_cast<size_t>(ix - 1)];
}

void TAssocArray::SetValues(int ix, const Variant& v) {
  if (ix < 1 || ix > NumEntries()) return;
  FValues[static_cast<size_t>(ix - 1)] = v;
}

void TAssocArray::Assign(const TPersistent* Source) {
  if (AssignSameClass(*this, Source, [&](const TAssocArray& src) {
        FKeys = src.FKeys;
        FValues = src.FValues;
        // Counting only the used slots as capacity makes the next appending Add reserve afresh
        // with the copied granularity.
        FCapacity = FKeys.size();
        FGranularity = src.FGranularity;
        FIgnoreCase = src.FIgnoreCase;
        FDataID = src.FDataID;
        FIndexValid = false;
      }))
    return;
  TComponent::Assign(Source);
}

void TAssocArray::AssignTo(TPersistent* Dest) const {
  if (AssignToSameClass(*this, Dest)) return;
  TComponent::AssignTo(Dest);
}

}  // namespace qel
