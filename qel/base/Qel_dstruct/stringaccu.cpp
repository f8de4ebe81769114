/*
 * Counts strings in two parallel vectors, texts and counts, while a hash map gives each text's
 * position so that Add need not search.
 */
#include "qel/base/Qel_dstruct/stringaccu.h"

#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

TStringAccu::TStringAccu(TComponent* AOwner) : TComponent(AOwner) {
  AllocOrRaise<EQELDStructError>(*this, [&] {
    FStrings.reserve(16);
    FCounts.reserve(16);
  });
}

void TStringAccu::Add(const std::string& AString) {
  const auto [it, added] = FIndex.try_emplace(AString, FStrings.size());
  if (!added) {
    FCounts[it->second] = WrapAdd(FCounts[it->second], 1);
    return;
  }
  try {
    FStrings.push_back(AString);
    FCounts.push_back(1);
  } catch (...) {
    // The text may already be stored when adding its count fails; removing it and the index entry
    // keeps the map and both vectors in step.
    if (FStrings.size() > FCounts.size()) FStrings.pop_back();
    FIndex.erase(it);
    throw;
  }
}

std::string TStringAccu::GetString(int ix) const {
  return ix >= 1 && ix <= Size() ? FStrings[static_cast<size_t>(ix - 1)] : std::string();
}

int TStringAccu::GetCount(int ix) const { return ix >= 1 && ix <= Size() ? FCounts[static_cast<size_t>(ix - 1)] : 0; }

void TStringAccu::Clear() {
  FStrings.clear();
  FCounts.clear();
  FIndex.clear();
}

}  // namespace qel
