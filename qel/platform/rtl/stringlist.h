// A list of strings, each with an associated object pointer, optionally kept sorted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qel/platform/qelrtl_export.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

// Raised by the string list; an EListError, so "List index out of bounds (N)" can be caught as one.
QEL_EXCEPTION_CLASS(QELRTL_EXPORT, EStringListError, EListError);

class TStream;
class TStringList;

// What Add does with a string already in a sorted list. Unsorted lists accept every string.
enum TDuplicates : uint8_t { dupIgnore, dupAccept, dupError };

// Negative, zero or positive as the item at Index1 sorts before, with or after the one at Index2.
using TStringListSortCompare = int (*)(TStringList* List, int Index1, int Index2);

class QELRTL_EXPORT TStringList : public TPersistent {
 public:
  TStringList() = default;
  TStringList(const TStringList&) = delete;
  TStringList& operator=(const TStringList&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  // Raise EStringListError "List index out of bounds (N)" for an index outside 0 .. Count - 1.
  const std::string& Strings(int Index) const;
  TObject* Objects(int Index) const;
  // Raises "Operation not allowed on sorted list" when the list is sorted.
  void SetString(int Index, const std::string& S);
  void SetObject(int Index, TObject* AObject);

  // Index of the new string. A sorted list inserts in order: with dupIgnore an equal string is
  // not added again (its index is returned), with dupError it raises EStringListError.
  int Add(const std::string& S);
  int AddObject(const std::string& S, TObject* AObject);
  void AddStrings(const TStringList* Strings);
  // Index may be Count (append). Not allowed on a sorted list.
  void Insert(int Index, const std::string& S);
  void InsertObject(int Index, const std::string& S, TObject* AObject);
  void Delete(int Index);
  void Clear();
  void Exchange(int Index1, int Index2);
  // Moves an item to another place (not allowed on a sorted list).
  void Move(int CurIndex, int NewIndex);

  // First index of S (compared as CaseSensitive says), -1 when absent.
  int IndexOf(std::string_view S) const;
  int IndexOfObject(const TObject* AObject) const;
  // Binary search of a sorted list: true when S is present. Index is the first equal item or
  // the place where S would be inserted. On an unsorted list the result is meaningless.
  bool Find(std::string_view S, int& Index) const;

  // "name=value" items: Names(i) is the text before the first '=' (empty when there is none).
  std::string Names(int Index) const;
  std::string ValueFromIndex(int Index) const;
  int IndexOfName(std::string_view Name) const;
  // Value of the first item named Name, empty when there is none.
  std::string Values(std::string_view Name) const;
  // Replaces or adds "Name=Value"; an empty Value deletes the item.
  void SetValue(std::string_view Name, std::string_view Value);

  // Every item followed by CR LF.
  std::string Text() const;
  // Replaces the items with the lines of S; CR LF, LF and lone CR all end a line, and a line
  // end at the very end does not start another (empty) item.
  void SetText(std::string_view S);
  // The stream is read from its position to its end / written at its position.
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream) const;
  // Failures raise EFOpenError / EFCreateError.
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName) const;

  bool Sorted() const { return FSorted; }
  // Switching it on sorts the list.
  void SetSorted(bool Value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  // Case-insensitive (AnsiCompareText) by default; a sorted list is re-sorted on a change.
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  // Compares two strings as the list does (sorting, Find, IndexOf, names).
  int CompareStrings(std::string_view S1, std::string_view S2) const;

  // Both are stable merge sorts and do nothing on a list that is already Sorted. CustomSort
  // stays in bounds and terminates for any comparison function, consistent or not.
  void Sort();
  void CustomSort(TStringListSortCompare Compare);

  // Changes inside an update block fire one OnChanging at the start and one OnChange at the end.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // Copies items, objects, Sorted, Duplicates and CaseSensitive (not the events) from another
  // string list; other sources raise EConvertError.
  void Assign(const TPersistent* Source) override;

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 private:
  struct TItem {
    std::string S;
    TObject* O = nullptr;
  };
  template <class Less>
  void MergeSort(Less IsBefore);
  void Changing();
  void Changed();
  void CheckIndex(int Index) const;
  void InsertItem(int Index, const std::string& S, TObject* AObject);

  std::vector<TItem> FItems;
  bool FSorted = false;
  bool FCaseSensitive = false;
  TDuplicates FDuplicates = dupIgnore;
  int FUpdateCount = 0;
};

}  // namespace qel
