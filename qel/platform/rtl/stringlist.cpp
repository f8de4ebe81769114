/*
 * Keeps an ordered list of strings, each with an object pointer, and optionally holds it sorted.
 * Changes are bracketed by Changing and Changed, which fire the events only while no update is
 * open, so BeginUpdate and EndUpdate fold a batch into one pair. Find's bisection serves adding
 * and lookup in sorted lists, and CompareStrings supplies the one ordering used for searching,
 * default sorting and matching names. Items of the form name=value can be addressed by name, and
 * the whole list converts to and from line-separated text, which the stream and file methods use.
 */
#include "qel/platform/rtl/stringlist.h"

#include <algorithm>

#include "qel/platform/rtl/streams.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

namespace {

// Raised by operations that would let the caller choose a place or a text that the sort order may
// contradict.
[[noreturn]] void RaiseSortedListError() { throw EStringListError("Operation not allowed on sorted list"); }

}  // namespace

void TStringList::Changing() {
  if (FUpdateCount == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
  if (FUpdateCount == 0 && OnChange) OnChange(this);
}

void TStringList::BeginUpdate() {
  // Must precede the increment, because Changing stays silent once the count is above 0. Nested
  // calls only count.
  if (FUpdateCount == 0) Changing();
  ++FUpdateCount;
}

void TStringList::EndUpdate() {
  // An unmatched call is ignored, so the count can't go negative and silence later events.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) Changed();
}

// Accepts 0 to Count() - 1, so an empty list rejects every index. Methods call it before Changing,
// so a bad index fires no event.
void TStringList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) throw EStringListError("List index out of bounds (" + std::to_string(Index) + ")");
}

const std::string& TStringList::Strings(int Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)].S;
}

TObject* TStringList::Objects(int Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)].O;
}

void TStringList::SetString(int Index, const std::string& S) {
  // Replacing text in place could break the order that Find depends on. SetObject has no such
  // test, since objects take no part in the ordering.
  if (FSorted) RaiseSortedListError();
  CheckIndex(Index);
  Changing();
  FItems[static_cast<size_t>(Index)].S = S;
  Changed();
}

void TStringList::SetObject(int Index, TObject* AObject) {
  CheckIndex(Index);
  Changing();
  FItems[static_cast<size_t>(Index)].O = AObject;
  Changed();
}

int TStringList::CompareStrings(std::string_view S1, std::string_view S2) const {
  return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

// Bisection for the first item not less than S; the items must already be ordered by
// CompareStrings. Index is the first match, or the place to insert S when false is returned.
bool TStringList::Find(std::string_view S, int& Index) const {
  int lo = 0;
  int hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = CompareStrings(FItems[static_cast<size_t>(mid)].S, S);
    if (c < 0) {
      lo = mid + 1;
    } else {
      // The search goes on to the left after a match, to reach the first of several equal items.
      // In a, b, b, c a search for b hits index 1, then rules out index 0 and ends with Index 1.
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  Index = lo;
  return found;
}

// Index must already be valid, from 0 to Count() inclusive; the callers see to that.
void TStringList::InsertItem(int Index, const std::string& S, TObject* AObject) {
  Changing();
  FItems.insert(FItems.begin() + Index, TItem{S, AObject});
  Changed();
}

int TStringList::Add(const std::string& S) { return AddObject(S, nullptr); }

int TStringList::AddObject(const std::string& S, TObject* AObject) {
  // An unsorted list appends, and the duplicate setting isn't consulted. In a sorted list Find
  // replaces this index with the insertion place.
  int index = Count();
  if (FSorted && Find(S, index)) {
    switch (FDuplicates) {
      // The existing item stays as it is: AObject is not stored, and the index returned is that of
      // the first equal item.
      case dupIgnore: return index;
      case dupError: throw EStringListError("String list does not allow duplicates");
      case dupAccept: {
        // After the equal items, so that equal strings keep the order they were added in: the
        // end of their run by bisection (Find gave its start).
        int hi = Count();
        // For a, b, b, c and a new b, index starts at 1 and hi at 4. Index 2 is equal, so index
        // becomes 3; index 3 is c, so hi becomes 3 and the new item goes there.
        while (index < hi) {
          const int mid = index + (hi - index) / 2;
          if (CompareStrings(FItems[static_cast<size_t>(mid)].S, S) == 0)
            index = mid + 1;
          else
            hi = mid;
        }
        break;
      }
    }
  }
  InsertItem(index, S, AObject);
  return index;
}

void TStringList::AddStrings(const TStringList* Strings) {
  const std::vector<TItem> items = Strings->FItems;  // a copy: Strings may be this list
  BeginUpdate();
  try {
    for (const TItem& it : items) AddObject(it.S, it.O);
  } catch (...) {
    // The update is closed on failure too, otherwise the events would stay off for good. Items
    // added before the exception remain.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStringList::Insert(int Index, const std::string& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(int Index, const std::string& S, TObject* AObject) {
  if (FSorted) RaiseSortedListError();
  // Count() itself is allowed here and means append.
  if (Index != Count()) CheckIndex(Index);
  InsertItem(Index, S, AObject);
}

void TStringList::Delete(int Index) {
  CheckIndex(Index);
  Changing();
  // Drops the string and the object pointer; the object itself is not destroyed here.
  FItems.erase(FItems.begin() + Index);
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list fires no events.
  if (FItems.empty()) return;
  Changing();
  FItems.clear();
  Changed();
}

void TStringList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
  Changed();
}

void TStringList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  if (FSorted) RaiseSortedListError();
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  Changing();
  const auto b = FItems.begin();
  // Rotating shifts only the items between the two places. In a, b, c, d a move from 0 to 2 gives
  // b, c, a, d, and from 3 to 1 gives a, d, b, c.
  if (CurIndex < NewIndex) {
    std::rotate(b + CurIndex, b + CurIndex + 1, b + NewIndex + 1);
  } else {
    std::rotate(b + NewIndex, b + CurIndex, b + CurIndex + 1);
  }
  Changed();
}

// Both paths return the lowest matching index, or -1.
int TStringList::IndexOf(std::string_view S) const {
  if (FSorted) {
    int index = 0;
    return Find(S, index) ? index : -1;
  }
  for (size_t i = 0; i < FItems.size(); ++i)
    if (CompareStrings(FItems[i].S, S) == 0) return static_cast<int>(i);
  return -1;
}

// Compares addresses; a null argument finds the first item without an object.
int TStringList::IndexOfObject(const TObject* AObject) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].O == AObject) return static_cast<int>(i);
  return -1;
}

// Splits at the first '=': for a=b=c the name is a and the value b=c. An item without '=' has
// neither, and both methods return an empty string.
std::string TStringList::Names(int Index) const {
  const std::string& s = Strings(Index);
  const size_t p = s.find('=');
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStringList::ValueFromIndex(int Index) const {
  const std::string& s = Strings(Index);
  const size_t p = s.find('=');
  return p == std::string::npos ? std::string() : s.substr(p + 1);
}

// A linear scan even in a sorted list, whose order covers whole items rather than names alone.
// Items without '=' are skipped, and case counts as it does in the sort.
int TStringList::IndexOfName(std::string_view Name) const {
  for (size_t i = 0; i < FItems.size(); ++i) {
    const std::string_view s = FItems[i].S;
    const size_t p = s.find('=');
    if (p != std::string_view::npos && CompareStrings(s.substr(0, p), Name) == 0) return static_cast<int>(i);
  }
  return -1;
}

std::string TStringList::Values(std::string_view Name) const {
  const int i = IndexOfName(Name);
  // An absent name and a name with nothing after '=' give the same empty result; IndexOfName tells
  // them apart.
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValue(std::string_view Name, std::string_view Value) {
  const int i = IndexOfName(Name);
  // An empty value removes the first item of that name instead of storing "Name=".
  if (Value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  // Built before anything is deleted, so Name and Value may be views into this list's own strings.
  std::string item(Name);
  item += '=';
  item += Value;
  if (i < 0) {
    Add(item);
  } else if (!FSorted) {
    SetString(i, item);
  } else {
    // The new text may sort elsewhere.
    BeginUpdate();
    try {
      Delete(i);
      Add(item);
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
  }
}

std::string TStringList::Text() const {
  size_t total = 0;
  // The 2 is for the line break after each item, the last one included, so the string is allocated
  // once.
  for (const TItem& it : FItems) total += it.S.size() + 2;
  std::string r;
  r.reserve(total);
  for (const TItem& it : FItems) {
    r += it.S;
    r += "\r\n";
  }
  return r;
}

// Accepts CR, LF and CR LF as line ends. S must not view this list's own strings, since Clear
// drops them before they are read.
void TStringList::SetText(std::string_view S) {
  BeginUpdate();
  try {
    Clear();
    size_t i = 0;
    const size_t n = S.size();
    while (i < n) {
      size_t j = i;
      while (j < n && S[j] != '\r' && S[j] != '\n') ++j;
      Add(std::string(S.substr(i, j - i)));
      // Steps over one CR and then one LF, so the pair ends a single line. "a\n\nb" gives a, an
      // empty item and b, while a final line break adds no empty item.
      if (j < n && S[j] == '\r') ++j;
      if (j < n && S[j] == '\n') ++j;
      i = j;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStringList::LoadFromStream(TStream* Stream) {
  // Loading starts at the stream's current position, not at its beginning. The later resize trims
  // the buffer if fewer bytes arrive.
  const int64_t avail = std::max<int64_t>(0, Stream->Size() - Stream->Position());
  std::string buf(static_cast<size_t>(avail), '\0');
  buf.resize(static_cast<size_t>(Stream->Read(buf.data(), avail)));
  SetText(buf);
}

void TStringList::SaveToStream(TStream* Stream) const {
  const std::string t = Text();
  Stream->WriteBuffer(t.data(), static_cast<int64_t>(t.size()));
}

void TStringList::LoadFromFile(const std::string& FileName) {
  TFileStream fs(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&fs);
}

void TStringList::SaveToFile(const std::string& FileName) const {
  TFileStream fs(FileName, fmCreate);
  SaveToStream(&fs);
}

void TStringList::SetSorted(bool Value) {
  if (Value == FSorted) return;
  // The flag is set afterwards, because Sort returns at once for a list already marked sorted.
  if (Value) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (Value == FCaseSensitive) return;
  FCaseSensitive = Value;
  if (FSorted) {
    // The list is ordered by the old rule at this point, and Sort would skip it while the flag is
    // on.
    FSorted = false;
    try {
      Sort();
    } catch (...) {
      FSorted = true;
      throw;
    }
    FSorted = true;
  }
}

// Bottom-up merge sort. IsBefore(a, b) compares the items at list indices a and b. Each merge
// first decides the order of its two runs, reading the list only inside them, and then moves
// the items; so the comparison always sees a permutation of the original items, every index it
// gets lies inside the list, and a comparison that throws leaves a permutation behind.
template <class Less>
void TStringList::MergeSort(Less IsBefore) {
  const auto n = static_cast<int64_t>(FItems.size());
  std::vector<int> order;
  std::vector<TItem> tmp;
  // Full capacity up front means no allocation can fail while items are moved out to tmp and back.
  order.reserve(static_cast<size_t>(n));
  tmp.reserve(static_cast<size_t>(n));
  for (int64_t width = 1; width < n; width *= 2) {
    // A run without a right-hand partner waits for a wider pass. With 5 items, item 4 is left out
    // at widths 1 and 2, then merged at width 4, where hi is cut from 8 to 5.
    for (int64_t lo = 0; lo < n - width; lo += 2 * width) {
      const auto mid = static_cast<int>(lo + width);
      const auto hi = static_cast<int>(std::min(lo + 2 * width, n));
      // Compares the right run's first item with the left run's last. Equal items count as in
      // order, and the merge below takes the left one on a tie, so the sort is stable.
      if (!IsBefore(mid, mid - 1)) continue;  // the runs are already in order
      order.clear();
      int i = static_cast<int>(lo);
      int j = mid;
      while (i < mid && j < hi) order.push_back(IsBefore(j, i) ? j++ : i++);
      while (i < mid) order.push_back(i++);
      while (j < hi) order.push_back(j++);
      tmp.clear();
      for (const int k : order) tmp.push_back(std::move(FItems[static_cast<size_t>(k)]));
      std::move(tmp.begin(), tmp.end(), FItems.begin() + lo);
    }
  }
}

void TStringList::Sort() {
  if (FSorted || FItems.size() < 2) return;
  Changing();
  MergeSort([this](int a, int b) {
    return CompareStrings(FItems[static_cast<size_t>(a)].S, FItems[static_cast<size_t>(b)].S) < 0;
  });
  Changed();
}

void TStringList::CustomSort(TStringListSortCompare Compare) {
  if (Compare == nullptr) {
    Sort();
    return;
  }
  if (FSorted || FItems.size() < 2) return;
  Changing();
  const int n = Count();
  MergeSort([this, Compare, n](int a, int b) {
    // Compare gets the list and two indices, so it can order by objects as well as by strings.
    // Only a negative result places a before b.
    const int c = Compare(this, a, b);
    // A comparison that adds or deletes items would leave the sort's indices dangling.
    if (Count() != n) throw EStringListError("List changed during sort");
    return c < 0;
  });
  Changed();
}

void TStringList::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TStringList*>(Source);
  if (src == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  if (src == this) return;
  // Copied before the update opens, so a failed copy leaves this list unchanged and fires no
  // event.
  std::vector<TItem> items = src->FItems;
  BeginUpdate();
  // The items are taken over in the source's order along with its settings, so no sorting is
  // needed. The event handlers of this list stay its own.
  FItems.swap(items);
  FSorted = src->FSorted;
  FDuplicates = src->FDuplicates;
  FCaseSensitive = src->FCaseSensitive;
  EndUpdate();
}

}  // namespace qel
