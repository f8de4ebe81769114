/*
 * Keeps two bounded stacks, one of named two-dimensional double arrays and one of strings, in
 * vectors sized to the maximum in advance. The entry count doubles as the index of the next free
 * slot, so Push fills that slot and then raises the count, while Pop lowers it and then empties
 * the slot. Public positions start at 1 and become slots by subtracting 1. The constructors go
 * through SetMaxSize, which must have run before a Push can succeed.
 */
#include "qel/base/Qel_dstruct/stacks.h"

#include <algorithm>

#include "qel/platform/rtl/strutils.h"

namespace qel {

namespace {
constexpr int kDefaultMaxSize = 20;
bool ValidMaxSize(int n) { return n >= 1 && n <= 999; }
}  // namespace

// ---------------------------------------------------------------------------------------------
// TD2DArrayStack

TD2DArrayStack::TD2DArrayStack(TComponent* AOwner) : TComponent(AOwner) { SetMaxSize(kDefaultMaxSize); }

// The count is reset after both resizes. Slots at or above the count are treated as free, so
// arrays and names left in them are simply overwritten by later pushes.
void TD2DArrayStack::SetMaxSize(int n) {
  if (!ValidMaxSize(n)) return;
  FArrays.resize(static_cast<size_t>(n));
  FNames.resize(static_cast<size_t>(n));
  FMaxSize = n;
  FNumEntries = 0;
}

int TD2DArrayStack::Push(const TDouble2DArray& Arr, const std::string& Name) {
  if (FNumEntries >= FMaxSize) return -1;
  // The first column sets the row count: columns of 3, 1 and 5 cells are stored as three columns
  // of 3, the second padded with zeros and the third cut.
  const size_t rows = Arr.empty() ? 0 : Arr[0].size();
  TDouble2DArray copy(Arr.size(), TDoubleArray(rows, 0.0));
  for (size_t c = 0; c < Arr.size(); ++c) std::copy_n(Arr[c].begin(), std::min(rows, Arr[c].size()), copy[c].begin());
  const auto slot = static_cast<size_t>(FNumEntries);
  FArrays[slot] = std::move(copy);
  FNames[slot] = Name;
  return ++FNumEntries;
}

int TD2DArrayStack::Pop(TDouble2DArray& Arr) {
  std::string name;
  return Pop(Arr, name);
}

int TD2DArrayStack::Pop(TDouble2DArray& Arr, std::string& Name) {
  if (FNumEntries <= 0) {
    Arr.clear();
    Name.clear();
    return -1;
  }
  --FNumEntries;
  const auto slot = static_cast<size_t>(FNumEntries);
  Arr = std::move(FArrays[slot]);
  Name = std::move(FNames[slot]);
  // Moving from a string leaves its contents unspecified, so the vacated slot is cleared
  // explicitly.
  FArrays[slot].clear();
  FNames[slot].clear();
  return 0;
}

int TD2DArrayStack::CloneArray(int ix, TDouble2DArray& Arr) const {
  if (ix < 1 || ix > FNumEntries) {
    Arr.clear();
    return -1;
  }
  Arr = FArrays[static_cast<size_t>(ix - 1)];
  return 0;
}

int TD2DArrayStack::FindByName(const std::string& Name) const {
  for (int i = 0; i < FNumEntries; ++i)
    if (SameText(FNames[static_cast<size_t>(i)], Name)) return i + 1;
  return 0;
}

std::string TD2DArrayStack::ArrayName(int idx) const {
  return idx >= 1 && idx <= FNumEntries ? FNames[static_cast<size_t>(idx - 1)] : std::string();
}

void TD2DArrayStack::SetArrayName(int idx, const std::string& Name) {
  if (idx >= 1 && idx <= FNumEntries) FNames[static_cast<size_t>(idx - 1)] = Name;
}

// ---------------------------------------------------------------------------------------------
// TStringStack

TStringStack::TStringStack(TComponent* AOwner) : TComponent(AOwner) { SetMaxSize(kDefaultMaxSize); }

void TStringStack::SetMaxSize(int n) {
  if (!ValidMaxSize(n)) return;
  FStrings.resize(static_cast<size_t>(n));
  FMaxSize = n;
  FNumEntries = 0;
}

int TStringStack::Push(const std::string& Str) {
  if (FNumEntries >= FMaxSize) return -1;
  FStrings[static_cast<size_t>(FNumEntries)] = Str;
  return ++FNumEntries;
}

int TStringStack::Pop(std::string& Str) {
  if (FNumEntries <= 0) {
    Str.clear();
    return -1;
  }
  --FNumEntries;
  Str = std::move(FStrings[static_cast<size_t>(FNumEntries)]);
  FStrings[static_cast<size_t>(FNumEntries)].clear();
  return 0;
}

int TStringStack::CloneString(int ix, std::string& Str) const {
  if (ix < 1 || ix > FNumEntries) {
    Str.clear();
    return -1;
  }
  Str = FStrings[static_cast<size_t>(ix - 1)];
  return 0;
}

int TStringStack::FindString(const std::string& Str, bool SubString, bool IgnoreCase) const {
  const std::string key = IgnoreCase ? LowerCase(Str) : Str;
  for (int i = 0; i < FNumEntries; ++i) {
    const std::string& s = FStrings[static_cast<size_t>(i)];
    const std::string entry = IgnoreCase ? LowerCase(s) : s;
    // Pos counts from 1, so 0 means absent; an empty key can still match an empty entry through
    // the equality test.
    if (entry == key || (SubString && Pos(key, entry) > 0)) return i + 1;
  }
  return 0;
}

}  // namespace qel
