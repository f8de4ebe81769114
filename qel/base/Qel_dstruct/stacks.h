// Bounded stacks of named two-dimensional double arrays and of strings. Entries are numbered
// from 1 (the bottom) to NumEntries() (the top).
#pragma once

#include <string>
#include <vector>

#include "qel/base/Qel_dstruct/unit.h"
#include "qel/base/Qel_qelbase.h"
#include "qel/base/qelfundix_export.h"

namespace qel {

class QELFUNDIX_EXPORT TD2DArrayStack : public TComponent {
 public:
  explicit TD2DArrayStack(TComponent* AOwner = nullptr);

  int MaxSize() const { return FMaxSize; }
  // Values outside 1 .. 999 are ignored; any other value empties the stack.
  void SetMaxSize(int n);
  int NumEntries() const { return FNumEntries; }

  // Stores a rectangular copy of Arr (the row count of its first column; missing cells of
  // shorter columns are 0). Returns the new number of entries, or -1 when the stack is full.
  int Push(const TDouble2DArray& Arr, const std::string& Name = std::string());
  // Takes the top entry; -1 with an empty Arr (and Name) when the stack is empty, else 0.
  int Pop(TDouble2DArray& Arr);
  int Pop(TDouble2DArray& Arr, std::string& Name);
  // Copy of entry ix, left on the stack; -1 with an empty Arr for ix outside 1 .. NumEntries.
  int CloneArray(int ix, TDouble2DArray& Arr) const;
  // Lowest entry whose name equals Name ignoring the case of A-Z, or 0.
  int FindByName(const std::string& Name) const;
  // Empty outside 1 .. NumEntries; the setter ignores such an index.
  std::string ArrayName(int idx) const;
  void SetArrayName(int idx, const std::string& Name);
  void Clear() { FNumEntries = 0; }

 private:
  int FMaxSize = 0;
  int FNumEntries = 0;
  std::vector<TDouble2DArray> FArrays;
  std::vector<std::string> FNames;
};

class QELFUNDIX_EXPORT TStringStack : public TComponent {
 public:
  explicit TStringStack(TComponent* AOwner = nullptr);

  int MaxSize() const { return FMaxSize; }
  // Values outside 1 .. 999 are ignored; any other value empties the stack.
  void SetMaxSize(int n);
  int NumEntries() const { return FNumEntries; }

  // The new number of entries, or -1 when the stack is full.
  int Push(const std::string& Str);
  // 0 with the top string removed into Str; -1 and an empty Str when the stack is empty.
  int Pop(std::string& Str);
  // 0 with a copy of entry ix; -1 and an empty Str outside 1 .. NumEntries.
  int CloneString(int ix, std::string& Str) const;
  // Lowest entry equal to Str (or, with SubString, containing it; an empty Str is contained in
  // nothing); IgnoreCase folds A-Z on both sides. 0 when none matches.
  int FindString(const std::string& Str, bool SubString, bool IgnoreCase) const;
  void Clear() { FNumEntries = 0; }

 private:
  int FMaxSize = 0;
  int FNumEntries = 0;
  std::vector<std::string> FStrings;
};

}  // namespace qel
