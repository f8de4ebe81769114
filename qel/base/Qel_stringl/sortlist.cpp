#include "qel/base/Qel_stringl/sortlist.h"

#include <algorithm>
#include <climits>

#include "qel/base/Qel_qelbase/scanners.h"
#include "qel/base/Qel_stringl/strings.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

namespace {

// Parameters of the running sort: the list's comparison function takes no user data.
struct TSortParams {
  std::string_view Key;  // points into SortStringList's own copy while it runs
  int Occurrence = 0;
  int Offset = 0;
  bool IgnoreCase = false;
  bool Numeric = false;
  int Error = 0;
};
constinit TSortParams gSort{};

// The sort field of a line, or the error code (-1 key missing or empty, -2 field outside).
int SortField(std::string_view Line, std::string& Field) {
  const TSortParams& p = gSort;
  if (p.Key.empty()) return -1;
  int pos;
  if (p.Occurrence > 0) {
    pos = NumberedPos(p.Key, Line, 1, p.Occurrence, p.IgnoreCase);
  } else {
    const int n = static_cast<int>(std::min<int64_t>(-int64_t{p.Occurrence}, INT_MAX));
    pos = NumberedPosBw(p.Key, Line, static_cast<int>(std::min<size_t>(Line.size(), INT_MAX)), n, p.IgnoreCase);
  }
  if (pos == 0) return -1;
  const int64_t start = int64_t{pos} + static_cast<int64_t>(p.Key.size()) + p.Offset - 1;
  if (start < 1 || start > static_cast<int64_t>(Line.size())) return -2;
  Field.assign(Line.substr(static_cast<size_t>(start - 1)));
  if (p.Numeric && Field[0] >= '0' && Field[0] <= '9') {
    int after = 1;
    const int32_t v = ScanDecimalInString(Field, after);
    Field = ZeroPaddedIntStr(v, 15) + Field.substr(static_cast<size_t>(after - 1));
  }
  return 0;
}

int CompareLines(TStringList* List, int Index1, int Index2) {
  if (gSort.Error != 0) return 0;
  std::string f1, f2;
  int e = SortField(List->Strings(Index1), f1);
  if (e == 0) e = SortField(List->Strings(Index2), f2);
  if (e != 0) {
    gSort.Error = e;
    return 0;
  }
  return f1 == f2 ? 0 : (f1 > f2 ? 1 : -1);
}

}  // namespace

int SortStringList(TStringList* List, std::string_view Key, int Occurrence, int Offset, bool IgnoreCase, bool Numeric) {
  if (Occurrence == 0) return -3;
  if (List == nullptr) return 0;
  const std::string key = IgnoreCase ? AnsiLowerCase(Key) : std::string(Key);
  gSort = TSortParams{key, Occurrence, Offset, IgnoreCase, Numeric, 0};
  struct TReset {
    ~TReset() { gSort.Key = {}; }
  } reset;
  // Every field is checked before sorting: a comparison that failed halfway would leave the
  // ordering inconsistent and the list half sorted. A list of one line is never compared.
  if (List->Count() >= 2) {
    std::string field;
    for (int i = 0; i < List->Count(); ++i) {
      const int e = SortField(List->Strings(i), field);
      if (e != 0) return e;
    }
  }
  List->CustomSort(CompareLines);
  return gSort.Error;
}

}  // namespace qel
