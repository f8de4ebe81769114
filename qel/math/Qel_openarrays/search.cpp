// Linear and bisection search, value counts, monotony and dichotomy tests.
#include "qel/math/Qel_openarrays/search.h"

#include <cmath>
#include <utility>

#include "qel/math/Qel_openarrays/internal/kernels.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

namespace {

using namespace openarrays_internal;

// Lo and Hi hold the bound pairs dimension by dimension.
template <class A, class T>
int Count(const A& Data, const Shape<RankOf<A>>& Lo, const Shape<RankOf<A>>& Hi, T RangeLow, T RangeHigh) {
  // The empty check comes before the bounds, so an empty array gives -1 even when the box or the
  // range is wrong as well.
  const auto s = Dims(Data);
  if (AnyZero(s)) return -1;
  // A NaN range bound is not caught here, since comparisons with NaN are false; the count then
  // comes out as 0.
  if (!BoxInside(s, Lo, Hi) || RangeLow > RangeHigh) return -2;
  Shape<RankOf<A>> cnt;
  // Both bounds are inclusive, hence the + 1: low 2 and high 5 give 4 elements. Reversed pairs
  // have been refused above, so each count is at least 1.
  for (size_t d = 0; d < cnt.size(); ++d) cnt[d] = Hi[d] - Lo[d] + 1;
  int n = 0;
  // Captures n by reference, so the hits of all runs add up in one total. A NaN element fails both
  // comparisons and is not counted.
  auto op = [&n, RangeLow, RangeHigh](const T* p, Idx k) {
    for (Idx i = 0; i < k; ++i) n += (RangeLow <= p[i] && p[i] <= RangeHigh) ? 1 : 0;
  };
  ForEachRun(Data, Lo.data(), cnt.data(), op);
  return n;
}

// Finds the first differing pair, then holds all later pairs to its direction. In {3, 3, 5, 5, 4}
// the pair 3, 5 sets rising, the equal pair 5, 5 is passed over, and 5, 4 gives false.
template <class T>
bool Monotone(const std::vector<T>& Data) {
  const size_t n = Data.size();
  if (n <= 2) return true;
  size_t i = 0;
  while (i + 1 < n && Data[i] == Data[i + 1]) ++i;
  // No differing pair exists: a constant array is monotone.
  if (i + 1 >= n) return true;
  const bool rising = Data[i] < Data[i + 1];
  // The pair (i, i + 1) has set the direction, so testing starts one further on.
  for (size_t j = i + 1; j + 1 < n; ++j)
    if (Data[j] != Data[j + 1] && (Data[j] < Data[j + 1]) != rising) return false;
  return true;
}

// Unlike Monotone, any equal pair ends the test, so the first pair alone must set the direction.
// {1, 2, 2} gives false.
template <class T>
bool StrictlyMonotone(const std::vector<T>& Data) {
  const size_t n = Data.size();
  if (n <= 2) return true;
  if (Data[0] == Data[1]) return false;
  const bool rising = Data[0] < Data[1];
  for (size_t i = 1; i + 1 < n; ++i)
    if (Data[i] == Data[i + 1] || (Data[i] < Data[i + 1]) != rising) return false;
  return true;
}

// Takes the first value and the first one that differs from it, then looks for a third. {7, 7, 2,
// 5} gives false, with LowVal 2 and HighVal 7.
template <class T>
bool Dichotomous(const std::vector<T>& Data, T& LowVal, T& HighVal) {
  LowVal = HighVal = 0;
  const size_t n = Data.size();
  if (n < 2) return false;
  LowVal = HighVal = Data[0];
  // k stops at the first differing value, or at n when all are equal; HighVal then keeps the first
  // value and the loop below does not run.
  size_t k = 1;
  while (k < n && Data[k] == Data[0]) ++k;
  if (k < n) HighVal = Data[k];
  // The verdict is kept rather than returned at once, because the pair must still be put in order.
  bool result = true;
  for (size_t j = k + 1; j < n; ++j)
    if (Data[j] != LowVal && Data[j] != HighVal) {
      result = false;
      break;
    }
  if (LowVal == HighVal) return false;
  if (LowVal > HighVal) std::swap(LowVal, HighVal);
  return result;
}

}  // namespace

int FindInArray(int32_t Value, const TIntArray& Data) {
  if (Data.empty()) return -1;
  for (size_t i = 0; i < Data.size(); ++i)
    if (Data[i] == Value) return static_cast<int>(i);
  return -2;
}

int FindInArray(const std::string& FindStr, const TStrArray& Data, bool IgnoreCase, bool Partial) {
  if (Data.empty()) return -1;
  // find locates an empty text at position 0 of every string, so without this line the first
  // element would match.
  if (Partial && FindStr.empty()) return -2;
  // Only the search for a part needs folded copies; whole texts compare folded in place.
  const std::string key = IgnoreCase && Partial ? LowerCase(FindStr) : std::string();
  for (size_t i = 0; i < Data.size(); ++i) {
    const std::string& e = Data[i];
    bool hit;
    if (!Partial)
      hit = IgnoreCase ? SameText(e, FindStr) : e == FindStr;
    else
      hit = IgnoreCase ? LowerCase(e).find(key) != std::string::npos : e.find(FindStr) != std::string::npos;
    if (hit) return static_cast<int>(i);
  }
  return -2;
}

// Narrows lo and hi around Value, then picks the nearer end. In {1, 3, 6, 10} the value 5 leads to
// the neighbours 3 and 6 and returns 2, the index of 6.
int FindInSortedArray(double Value, const TDoubleArray& Data, bool Ascending) {
  if (Data.empty()) return -1;
  const size_t last = Data.size() - 1;
  if (Ascending ? (Value < Data[0] || Value > Data[last]) : (Value > Data[0] || Value < Data[last])) return -2;
  size_t lo = 0, hi = last;
  // Value stays between Data[lo] and Data[hi]. The loop ends with neighbours, or does not start
  // for one or two elements. A gap of at least 2 puts mid strictly between both ends, so each pass
  // shrinks the span.
  while (hi - lo >= 2) {
    const size_t mid = lo + (hi - lo) / 2;
    // Among duplicates this is whichever mid meets first, not necessarily the first of them.
    if (Data[mid] == Value) return static_cast<int>(mid);
    // Comparing with Ascending flips the test for a descending array.
    if ((Data[mid] > Value) == Ascending)
      hi = mid;
    else
      lo = mid;
  }
  return static_cast<int>(std::fabs(Data[hi] - Value) > std::fabs(Data[lo] - Value) ? lo : hi);
}

int CountValues(const TDoubleArray& Data, int LowElem, int HighElem, double RangeLow, double RangeHigh) {
  return Count(Data, {LowElem}, {HighElem}, RangeLow, RangeHigh);
}
int CountValues(const TIntArray& Data, int LowElem, int HighElem, int RangeLow, int RangeHigh) {
  return Count(Data, {LowElem}, {HighElem}, RangeLow, RangeHigh);
}
// The column is the outer index, so its bounds come first in both braces; swapping the order would
// count a different box.
int CountValues(const TDouble2DArray& Data, int LowCol, int HighCol, int LowRow, int HighRow, double RangeLow,
                double RangeHigh) {
  return Count(Data, {LowCol, LowRow}, {HighCol, HighRow}, RangeLow, RangeHigh);
}
int CountValues(const TInt2DArray& Data, int LowCol, int HighCol, int LowRow, int HighRow, int RangeLow,
                int RangeHigh) {
  return Count(Data, {LowCol, LowRow}, {HighCol, HighRow}, RangeLow, RangeHigh);
}
int CountValues(const TDouble3DArray& Data, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                int HighLayer, double RangeLow, double RangeHigh) {
  return Count(Data, {LowCol, LowRow, LowLayer}, {HighCol, HighRow, HighLayer}, RangeLow, RangeHigh);
}
int CountValues(const TInt3DArray& Data, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer,
                int RangeLow, int RangeHigh) {
  return Count(Data, {LowCol, LowRow, LowLayer}, {HighCol, HighRow, HighLayer}, RangeLow, RangeHigh);
}
int CountValues(const TDouble4DArray& Data, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer,
                int HighLayer, int LowTSlot, int HighTSlot, double RangeLow, double RangeHigh) {
  return Count(Data, {LowCol, LowRow, LowLayer, LowTSlot}, {HighCol, HighRow, HighLayer, HighTSlot}, RangeLow,
               RangeHigh);
}
int CountValues(const TInt4DArray& Data, int LowCol, int HighCol, int LowRow, int HighRow, int LowLayer, int HighLayer,
                int LowTSlot, int HighTSlot, int RangeLow, int RangeHigh) {
  return Count(Data, {LowCol, LowRow, LowLayer, LowTSlot}, {HighCol, HighRow, HighLayer, HighTSlot}, RangeLow,
               RangeHigh);
}

bool IsMonotone(const TDoubleArray& Data) { return Monotone(Data); }
bool IsMonotone(const TIntArray& Data) { return Monotone(Data); }
bool IsStrictlyMonotone(const TDoubleArray& Data) { return StrictlyMonotone(Data); }
bool IsStrictlyMonotone(const TIntArray& Data) { return StrictlyMonotone(Data); }
bool IsDichotomous(const TDoubleArray& Data, double& LowVal, double& HighVal) {
  return Dichotomous(Data, LowVal, HighVal);
}
bool IsDichotomous(const TIntArray& Data, int32_t& LowVal, int32_t& HighVal) {
  return Dichotomous(Data, LowVal, HighVal);
}

}  // namespace qel
