// Counts distinct strings in the order of their first occurrence.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "qel/base/Qel_dstruct/unit.h"
#include "qel/base/qelfundix_export.h"

namespace qel {

class QELFUNDIX_EXPORT TStringAccu : public TComponent {
 public:
  explicit TStringAccu(TComponent* AOwner = nullptr);

  // Number of distinct strings.
  int Size() const { return static_cast<int>(FStrings.size()); }
  // Counts AString (case-sensitive), appending it when new.
  void Add(const std::string& AString);
  // The ix-th distinct string (from 1); empty outside 1 .. Size.
  std::string GetString(int ix) const;
  std::string Elem(int ix) const { return GetString(ix); }
  // Occurrences of the ix-th string; 0 outside 1 .. Size.
  int GetCount(int ix) const;
  int Count(int ix) const { return GetCount(ix); }
  void Clear();

 private:
  std::vector<std::string> FStrings;
  std::vector<int> FCounts;
  std::unordered_map<std::string, size_t> FIndex;  // string -> position, instead of a linear search
};

}  // namespace qel
