// Array statistics: box means and deviations, extremes, traces, squared distances, masked sums.
#include "qel/math/Qel_openarrays/statistics.h"

#include <cmath>
#include <limits>
#include <utility>

#include "qel/base/Qel_univconst.h"
#include "qel/math/Qel_math1/moments.h"
#include "qel/math/Qel_openarrays/internal/kernels.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

using namespace openarrays_internal;

// Both corners are inclusive, hence the + 1: Lo 2 and Hi 5 give 4 indices. Callers run BoxInside
// first, which has refused a high index below its low one, so each count is at least 1.
template <size_t N>
Shape<N> Extents(const Shape<N>& Lo, const Shape<N>& Hi) {
  Shape<N> cnt;
  for (size_t d = 0; d < N; ++d) cnt[d] = Hi[d] - Lo[d] + 1;
  return cnt;
}

// Plain running sum of the box in index order; the box has been checked.
template <class A>
double BoxSum(const A& Data, const Shape<RankOf<A>>& Lo, const Shape<RankOf<A>>& Cnt) {
  double sum = 0.0;
  // ForEachRun hands over the box piece by piece as a pointer and a length. The sum is captured by
  // reference so that it carries on from one run to the next.
  auto op = [&sum](const ElemOf<A>* p, Idx n) {
    // Each element is widened before it is added, so integer arrays cannot overflow a 32-bit
    // total.
    for (Idx i = 0; i < n; ++i) sum += static_cast<double>(p[i]);
  };
  ForEachRun(Data, Lo.data(), Cnt.data(), op);
  return sum;
}

// Element [0]..[0] of a non-empty array.
template <class A>
ElemOf<A> First(const A& Data) {
  // Every recursion step strips one dimension by taking element 0, until a plain vector is left.
  // It reads Data[0] at each level without a test, so callers must have ruled out an empty array
  // with AnyZero first.
  if constexpr (RankOf<A> == 1)
    return Data[0];
  else
    return First(Data[0]);
}

// The product is formed in double, so a large box of four dimensions cannot overflow an integer,
// and the result serves directly as a divisor. Extents of 2, 3 and 4 give 24.0.
template <size_t N>
double CellCount(const Shape<N>& Cnt) {
  double n = 1;
  for (const Idx c : Cnt) n *= static_cast<double>(c);
  return n;
}

// Shared body of the MeanArray overloads. For {1, 2, 3, 4} with Lo 1 and Hi 3 the count is 3, the
// sum 9 and the mean 3.
template <class A>
int BoxMean(const A& Data, const Shape<RankOf<A>>& Lo, const Shape<RankOf<A>>& Hi, double& Result) {
  Result = 0;
  const auto s = Dims(Data);
  // Emptiness is tested before the box, so an empty array reports -1 whatever the indices are.
  if (AnyZero(s)) return -1;
  if (!BoxInside(s, Lo, Hi)) return -2;
  const auto cnt = Extents(Lo, Hi);
  Result = BoxSum(Data, Lo, cnt) / CellCount(cnt);
  return 0;
}

// Shared body of the StdDevArray overloads, with the same checks in the same order as BoxMean. For
// {2, 4, 4, 6} the mean is 4, the squared deviations add up to 8, and the result is sqrt(8 / 3),
// about 1.633.
template <class A>
int BoxStdDev(const A& Data, const Shape<RankOf<A>>& Lo, const Shape<RankOf<A>>& Hi, double& Result) {
  Result = 0;
  const auto s = Dims(Data);
  if (AnyZero(s)) return -1;
  if (!BoxInside(s, Lo, Hi)) return -2;
  const auto cnt = Extents(Lo, Hi);
  const double n = CellCount(cnt);
  // One element has no spread and would make the divisor n - 1 zero. This counts as success: the
  // code is 0 and Result keeps its preset 0.
  if (n == 1) return 0;
  // Two passes over the box: its mean, then the sums shifted by it, whose correction term takes
  // out what the rounded mean is off by (it grows with a large offset).
  TShiftedSums dev(BoxSum(Data, Lo, cnt) / n);
  // This second walk must cover the same box as BoxSum did, because the shift is the mean of
  // exactly these elements and n is their count.
  auto op = [&dev](const ElemOf<A>* p, Idx k) {
    for (Idx i = 0; i < k; ++i) dev.Add(static_cast<double>(p[i]));
  };
  ForEachRun(Data, Lo.data(), cnt.data(), op);
  const double ss = dev.SquaredDeviations(n);
  // Rounding in the correction can leave a sum that should be 0 slightly negative, and sqrt would
  // turn that into NaN, so it is cut off at 0.
  Result = std::sqrt((ss < 0 ? 0.0 : ss) / (n - 1));
  return 0;
}

// Strict comparison for the extremes: Better(x, y) when x replaces y.
template <bool Max, class T>
bool Better(T x, T y) {
  // Being strict, this keeps the earlier of two equal values, which fixes the reported position.
  // Comparisons with NaN are false: a NaN met later never replaces the best value, while a NaN in
  // first place is never replaced.
  return Max ? x > y : x < y;
}

// Finds the extreme of a vector and, when Pos is not null, its index. For {3, 7, 7} with Max the
// result is 7 at index 1, since the second 7 is not strictly greater.
template <bool Max, class T>
T Extreme1D(const std::vector<T>& Data, T Sentinel, int* Pos) {
  if (Data.empty()) return Sentinel;
  // The search starts from a real element and not from Sentinel, because doubles may lie beyond
  // the sentinel: the maximum of {-3e9} is -3e9, although the sentinel -2147483648.0 is greater.
  T best = Data[0];
  size_t at = 0;
  for (size_t i = 1; i < Data.size(); ++i)
    if (Better<Max>(Data[i], best)) {
      best = Data[i];
      at = i;
    }
  if (Pos) *Pos = static_cast<int>(at);
  return best;
}

// Two-dimensional counterpart of Extreme1D. Columns are the outer index and rows the inner one, so
// among equal values the lowest column wins, then the lowest row within it.
template <bool Max, class T>
T Extreme2D(const std::vector<std::vector<T>>& Data, T Sentinel, int* Col, int* Row) {
  const auto s = Dims(Data);
  if (AnyZero(s)) return Sentinel;
  T best = Data[0][0];
  size_t bc = 0, br = 0;
  for (size_t c = 0; c < Data.size(); ++c) {
    const std::vector<T>& col = Data[c];
    // The row count s[1] comes from the first column. In a ragged array a shorter column stops at
    // its own end, and a longer one is read only up to s[1].
    for (size_t r = 0, rows = std::min<size_t>(col.size(), static_cast<size_t>(s[1])); r < rows; ++r)
      if (Better<Max>(col[r], best)) {
        best = col[r];
        bc = c;
        br = r;
      }
  }
  // Positions are written only here, after the emptiness check, so a caller's variables keep their
  // old values when the array is empty.
  if (Col) *Col = static_cast<int>(bc);
  if (Row) *Row = static_cast<int>(br);
  return best;
}

// Three and four dimensions: no positions, so any visiting order gives the same value.
template <bool Max, class A>
ElemOf<A> ExtremeND(const A& Data, ElemOf<A> Sentinel) {
  const auto s = Dims(Data);
  if (AnyZero(s)) return Sentinel;
  // A zero-filled low corner together with the sizes as counts makes the box the whole array.
  const Shape<RankOf<A>> lo{};
  ElemOf<A> best = First(Data);
  auto op = [&best](const ElemOf<A>* p, Idx n) {
    for (Idx i = 0; i < n; ++i)
      if (Better<Max>(p[i], best)) best = p[i];
  };
  ForEachRun(Data, lo.data(), s.data(), op);
  return best;
}

// This is also what MaxArray returns for an empty integer array, so the value alone cannot tell an
// empty array from one whose largest element really is -2147483648.
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// Presets of Min and Max: the upper limit of the member and its negation; for integers the
// negation is the lower limit, -2147483648.
template <class T>
struct Limits {
  T Upper, Lower;
};
// The limits of singles are held as doubles because the MinMaxArray overload for singles returns
// its extremes in double variables.
constexpr Limits<double> kSingleLimits{uc_MaxSingle, -uc_MaxSingle};
constexpr Limits<double> kDoubleLimits{uc_MaxDouble, -uc_MaxDouble};
constexpr Limits<int32_t> kIntLimits{kIntMax, kIntMin};

// Whole-array extremes; Out is the type of Min and Max.
template <class A, class Out>
int MinMaxAll(const A& Data, Limits<Out> L, Out& Min, Out& Max) {
  // The presets are crossed on purpose: Min gets the upper limit and Max the lower one. After a
  // refused call Min is therefore greater than Max, which no successful call on ordinary numbers
  // produces.
  Min = L.Upper;
  Max = L.Lower;
  const auto s = Dims(Data);
  if (AnyZero(s)) return -1;
  const Shape<RankOf<A>> lo{};
  // From here on the presets no longer matter, so even an infinite element is reported as it is.
  // First may be called because AnyZero has already returned for an empty array.
  Min = Max = static_cast<Out>(First(Data));
  auto op = [&Min, &Max](const ElemOf<A>* p, Idx n) {
    for (Idx i = 0; i < n; ++i) {
      // The element is converted before it is compared, so both comparisons and both results use
      // the output type. Widening a single to double is exact.
      const Out x = static_cast<Out>(p[i]);
      if (x < Min) Min = x;
      if (x > Max) Max = x;
    }
  };
  ForEachRun(Data, lo.data(), s.data(), op);
  return 0;
}

// Same results as MinMaxAll for a sequence that is already contiguous, so a plain loop replaces
// ForEachRun. The first element is visited again, which changes nothing.
template <class T>
int MinMaxSpan(std::span<const T> Data, Limits<T> L, T& Min, T& Max) {
  Min = L.Upper;
  Max = L.Lower;
  if (Data.empty()) return -1;
  Min = Max = Data[0];
  for (const T x : Data) {
    if (x < Min) Min = x;
    if (x > Max) Max = x;
  }
  return 0;
}

// Extremes of the inclusive range LowElem .. HighElem; positions are indices into Data and not
// offsets from LowElem. For {5, 2, 8, 2} and 1 .. 3 it gives Min 2 at 1 and Max 8 at 2.
template <class T>
int MinMaxRange1D(const std::vector<T>& Data, int LowElem, int HighElem, Limits<T> L, T& Min, T& Max, int& MinPos,
                  int& MaxPos) {
  Min = L.Upper;
  Max = L.Lower;
  MinPos = MaxPos = 0;
  if (Data.empty()) return -1;
  const int last = static_cast<int>(Data.size()) - 1;
  // Each bound is tested on its own, and their order is left alone. With LowElem 3 and HighElem 1
  // the loop below does not run, and the call returns 0 with the presets in place.
  if (LowElem < 0 || LowElem > last || HighElem < 0 || HighElem > last) return -2;
  for (int i = LowElem; i <= HighElem; ++i) {
    const T x = Data[static_cast<size_t>(i)];
    // The two tests must stay independent. An element can be both the smallest and the largest so
    // far, as in a range of one, and an else would then leave Max at its preset. NaN fails both
    // tests and is passed over.
    if (x < Min) {
      Min = x;
      MinPos = i;
    }
    if (x > Max) {
      Max = x;
      MaxPos = i;
    }
  }
  return 0;
}

// Two-dimensional form of MinMaxRange1D: the same presets, codes and strict comparisons, walked
// column by column with the rows fastest, so the first of several equal extremes supplies the
// position.
template <class T>
int MinMaxRange2D(const std::vector<std::vector<T>>& Data, int LowCol, int LowRow, int HighCol, int HighRow,
                  Limits<T> L, T& Min, T& Max, int& MinCol, int& MinRow, int& MaxCol, int& MaxRow) {
  Min = L.Upper;
  Max = L.Lower;
  MinCol = MinRow = MaxCol = MaxRow = 0;
  const auto s = Dims(Data);
  if (AnyZero(s)) return -1;
  const auto outside = [](int v, Idx size) { return v < 0 || v >= size; };
  if (outside(LowCol, s[0]) || outside(HighCol, s[0]) || outside(LowRow, s[1]) || outside(HighRow, s[1])) return -2;
  for (int c = LowCol; c <= HighCol; ++c) {
    const std::vector<T>& col = Data[static_cast<size_t>(c)];
    // Last row index to visit, inclusive. The bounds were checked against the first column only,
    // so a shorter column is cut at its own end; an empty one gives -1 and is skipped.
    const int rows = std::min(HighRow, static_cast<int>(col.size()) - 1);
    for (int r = LowRow; r <= rows; ++r) {
      const T x = col[static_cast<size_t>(r)];
      if (x < Min) {
        Min = x;
        MinCol = c;
        MinRow = r;
      }
      if (x > Max) {
        Max = x;
        MaxCol = c;
        MaxRow = r;
      }
    }
  }
  return 0;
}

// Plus is passed in because the two callers add differently: doubles with the ordinary operator,
// integers with WrapAdd. For the columns {1, 2} and {3, 4} the result is 1 + 4 = 5.
template <class T, class Add>
int DiagonalSum(const std::vector<std::vector<T>>& Data, T& Result, Add Plus) {
  Result = 0;
  const auto s = Dims(Data);
  if (AnyZero(s)) return -1;
  if (s[0] != s[1]) return -2;
  // The square test saw only the size of the first column, so each column is checked again before
  // its diagonal cell is read. A cell absent from a short column adds nothing.
  for (size_t i = 0; i < Data.size(); ++i)
    if (i < Data[i].size()) Result = Plus(Result, Data[i][i]);
  return 0;
}

// Returns a count, so a result of 0 or more means success and a negative one is a code. With the
// columns {1, 2} and {3, 4} and only the first mask cell true, Sum is 2 + 3 + 4 = 9 and the result
// 3.
template <class T>
int MaskedSum(const std::vector<std::vector<T>>& Data, const TBool2DArray& Mask, double& Sum) {
  Sum = 0;
  const auto s = Dims(Data);
  if (AnyZero(s)) return -2;
  const size_t nc = static_cast<size_t>(s[0]), nr = static_cast<size_t>(s[1]);
  // An empty Mask is let through here and means that nothing is masked. Otherwise the column
  // counts must agree, which is what makes Mask[c] valid below; row counts are compared by the
  // first columns only.
  if (!Mask.empty() && (Mask.size() != nc || Mask[0].size() != nr)) return -1;
  int added = 0;
  for (size_t c = 0; c < nc; ++c) {
    const std::vector<T>& col = Data[c];
    const size_t rows = std::min(nr, col.size());
    // Without a mask each column is added whole, and the count grows by the rows actually present,
    // not by nr.
    if (Mask.empty()) {
      for (size_t r = 0; r < rows; ++r) Sum += static_cast<double>(col[r]);
      added += static_cast<int>(rows);
    } else {
      const TBoolArray& m = Mask[c];
      for (size_t r = 0; r < rows; ++r)
        if (r >= m.size() || !m[r]) {  // a short (ragged) mask column masks nothing
          Sum += static_cast<double>(col[r]);
          ++added;
        }
    }
  }
  return added;
}

// Counts the half-open range From .. To - 1. It also stops at the end of Col, so rows missing from
// a short column count as false.
int CountTrue(const TBoolArray& Col, size_t From, size_t To) {
  int n = 0;
  for (size_t r = From; r < To && r < Col.size(); ++r) n += Col[r] ? 1 : 0;
  return n;
}

}  // namespace

// --- MeanArray, StdDevArray ---

int MeanArray(const TDoubleArray& Data, int LowElem, int HighElem, double& Mean) {
  // The braces become the low and high corners, Shapes whose length follows from the rank of Data,
  // here one entry each.
  return BoxMean(Data, {LowElem}, {HighElem}, Mean);
}
int MeanArray(const TIntArray& Data, int LowElem, int HighElem, double& Mean) {
  return BoxMean(Data, {LowElem}, {HighElem}, Mean);
}
int MeanArray(const TDouble2DArray& Data, int LowCol, int LowRow, int HighCol, int HighRow, double& Mean) {
  // Corner entries must follow the nesting of the array, outermost index first. Swapping column
  // and row would still compile but would select another box.
  return BoxMean(Data, {LowCol, LowRow}, {HighCol, HighRow}, Mean);
}
int MeanArray(const TInt2DArray& Data, int LowCol, int LowRow, int HighCol, int HighRow, double& Mean) {
  return BoxMean(Data, {LowCol, LowRow}, {HighCol, HighRow}, Mean);
}
int MeanArray(const TDouble3DArray& Data, int LowCol, int LowRow, int LowLayer, int HighCol, int HighRow, int HighLayer,
              double& Mean) {
  return BoxMean(Data, {LowCol, LowRow, LowLayer}, {HighCol, HighRow, HighLayer}, Mean);
}
int MeanArray(const TInt3DArray& Data, int LowCol, int LowRow, int LowLayer, int HighCol, int HighRow, int HighLayer,
              double& Mean) {
  return BoxMean(Data, {LowCol, LowRow, LowLayer}, {HighCol, HighRow, HighLayer}, Mean);
}
int MeanArray(const TDouble4DArray& Data, int LowCol, int LowRow, int LowLayer, int LowTSlot, int HighCol, int HighRow,
              int HighLayer, int HighTSlot, double& Mean) {
  // Four dimensions keep the same order: column, row, layer, time slot index, with all low bounds
  // in the first corner and all high bounds in the second.
  return BoxMean(Data, {LowCol, LowRow, LowLayer, LowTSlot}, {HighCol, HighRow, HighLayer, HighTSlot}, Mean);
}
int MeanArray(const TInt4DArray& Data, int LowCol, int LowRow, int LowLayer, int LowTSlot, int HighCol, int HighRow,
              int HighLayer, int HighTSlot, double& Mean) {
  return BoxMean(Data, {LowCol, LowRow, LowLayer, LowTSlot}, {HighCol, HighRow, HighLayer, HighTSlot}, Mean);
}

int StdDevArray(const TDoubleArray& Data, int LowElem, int HighElem, double& StdDev) {
  return BoxStdDev(Data, {LowElem}, {HighElem}, StdDev);
}
int StdDevArray(const TIntArray& Data, int LowElem, int HighElem, double& StdDev) {
  return BoxStdDev(Data, {LowElem}, {HighElem}, StdDev);
}
int StdDevArray(const TDouble2DArray& Data, int LowCol, int LowRow, int HighCol, int HighRow, double& StdDev) {
  return BoxStdDev(Data, {LowCol, LowRow}, {HighCol, HighRow}, StdDev);
}
int StdDevArray(const TInt2DArray& Data, int LowCol, int LowRow, int HighCol, int HighRow, double& StdDev) {
  return BoxStdDev(Data, {LowCol, LowRow}, {HighCol, HighRow}, StdDev);
}
int StdDevArray(const TDouble3DArray& Data, int LowCol, int LowRow, int LowLayer, int HighCol, int HighRow,
                int HighLayer, double& StdDev) {
  return BoxStdDev(Data, {LowCol, LowRow, LowLayer}, {HighCol, HighRow, HighLayer}, StdDev);
}
int StdDevArray(const TInt3DArray& Data, int LowCol, int LowRow, int LowLayer, int HighCol, int HighRow, int HighLayer,
                double& StdDev) {
  return BoxStdDev(Data, {LowCol, LowRow, LowLayer}, {HighCol, HighRow, HighLayer}, StdDev);
}
int StdDevArray(const TDouble4DArray& Data, int LowCol, int LowRow, int LowLayer, int LowTSlot, int HighCol,
                int HighRow, int HighLayer, int HighTSlot, double& StdDev) {
  return BoxStdDev(Data, {LowCol, LowRow, LowLayer, LowTSlot}, {HighCol, HighRow, HighLayer, HighTSlot}, StdDev);
}
int StdDevArray(const TInt4DArray& Data, int LowCol, int LowRow, int LowLayer, int LowTSlot, int HighCol, int HighRow,
                int HighLayer, int HighTSlot, double& StdDev) {
  return BoxStdDev(Data, {LowCol, LowRow, LowLayer, LowTSlot}, {HighCol, HighRow, HighLayer, HighTSlot}, StdDev);
}

// --- MaxArray, MinArray ---

int32_t MaxArray(const TIntArray& Data, int& Pos) { return Extreme1D<true>(Data, kIntMin, &Pos); }
// Without position arguments the same search runs with a null pointer, so both forms return the
// same value.
int32_t MaxArray(const TIntArray& Data) { return Extreme1D<true>(Data, kIntMin, nullptr); }
double MaxArray(const TDoubleArray& Data, int& Pos) { return Extreme1D<true>(Data, -2147483648.0, &Pos); }
double MaxArray(const TDoubleArray& Data) { return Extreme1D<true>(Data, -2147483648.0, nullptr); }
int32_t MaxArray(const TInt2DArray& Data, int& Col, int& Row) { return Extreme2D<true>(Data, kIntMin, &Col, &Row); }
int32_t MaxArray(const TInt2DArray& Data) { return Extreme2D<true>(Data, kIntMin, nullptr, nullptr); }
double MaxArray(const TDouble2DArray& Data, int& Col, int& Row) {
  return Extreme2D<true>(Data, -2147483648.0, &Col, &Row);
}
double MaxArray(const TDouble2DArray& Data) { return Extreme2D<true>(Data, -2147483648.0, nullptr, nullptr); }
int32_t MaxArray(const TInt3DArray& Data) { return ExtremeND<true>(Data, kIntMin); }
int32_t MaxArray(const TInt4DArray& Data) { return ExtremeND<true>(Data, kIntMin); }
// The empty-array value of a double array depends on its rank: here it is -uc_MaxDouble, whereas
// one and two dimensions give -2147483648.0. A caller testing for it must use the one for its
// rank.
double MaxArray(const TDouble3DArray& Data) { return ExtremeND<true>(Data, -uc_MaxDouble); }
double MaxArray(const TDouble4DArray& Data) { return ExtremeND<true>(Data, -uc_MaxDouble); }

int32_t MinArray(const TIntArray& Data, int& Pos) { return Extreme1D<false>(Data, kIntMax, &Pos); }
int32_t MinArray(const TIntArray& Data) { return Extreme1D<false>(Data, kIntMax, nullptr); }
double MinArray(const TDoubleArray& Data, int& Pos) { return Extreme1D<false>(Data, 2147483647.0, &Pos); }
double MinArray(const TDoubleArray& Data) { return Extreme1D<false>(Data, 2147483647.0, nullptr); }
int32_t MinArray(const TInt2DArray& Data, int& Col, int& Row) { return Extreme2D<false>(Data, kIntMax, &Col, &Row); }
int32_t MinArray(const TInt2DArray& Data) { return Extreme2D<false>(Data, kIntMax, nullptr, nullptr); }
double MinArray(const TDouble2DArray& Data, int& Col, int& Row) {
  return Extreme2D<false>(Data, 2147483647.0, &Col, &Row);
}
double MinArray(const TDouble2DArray& Data) { return Extreme2D<false>(Data, 2147483647.0, nullptr, nullptr); }
int32_t MinArray(const TInt3DArray& Data) { return ExtremeND<false>(Data, kIntMax); }
int32_t MinArray(const TInt4DArray& Data) { return ExtremeND<false>(Data, kIntMax); }
double MinArray(const TDouble3DArray& Data) { return ExtremeND<false>(Data, uc_MaxDouble); }
double MinArray(const TDouble4DArray& Data) { return ExtremeND<false>(Data, uc_MaxDouble); }

// --- MinMaxArray ---

int MinMaxArray(const TSingleArray& Data, double& Min, double& Max) { return MinMaxAll(Data, kSingleLimits, Min, Max); }
int MinMaxArray(const TDoubleArray& Data, double& Min, double& Max) { return MinMaxAll(Data, kDoubleLimits, Min, Max); }
int MinMaxArray(std::span<const double> Data, double& Min, double& Max) {
  return MinMaxSpan(Data, kDoubleLimits, Min, Max);
}
int MinMaxArray(const TDouble2DArray& Data, double& Min, double& Max) {
  return MinMaxAll(Data, kDoubleLimits, Min, Max);
}
int MinMaxArray(const TDouble3DArray& Data, double& Min, double& Max) {
  return MinMaxAll(Data, kDoubleLimits, Min, Max);
}
int MinMaxArray(const TDouble4DArray& Data, double& Min, double& Max) {
  return MinMaxAll(Data, kDoubleLimits, Min, Max);
}
int MinMaxArray(const TIntArray& Data, int32_t& Min, int32_t& Max) { return MinMaxAll(Data, kIntLimits, Min, Max); }
int MinMaxArray(std::span<const int32_t> Data, int32_t& Min, int32_t& Max) {
  return MinMaxSpan(Data, kIntLimits, Min, Max);
}
int MinMaxArray(const TInt2DArray& Data, int32_t& Min, int32_t& Max) { return MinMaxAll(Data, kIntLimits, Min, Max); }
int MinMaxArray(const TInt3DArray& Data, int32_t& Min, int32_t& Max) { return MinMaxAll(Data, kIntLimits, Min, Max); }
int MinMaxArray(const TInt4DArray& Data, int32_t& Min, int32_t& Max) { return MinMaxAll(Data, kIntLimits, Min, Max); }

int MinMaxArray(const TDoubleArray& Data, int LowElem, int HighElem, double& Min, double& Max, int& MinPos,
                int& MaxPos) {
  // Only this ranged family reports positions. Its running values start from kDoubleLimits, so the
  // limits passed here take part in the search, unlike in the whole-array overloads.
  return MinMaxRange1D(Data, LowElem, HighElem, kDoubleLimits, Min, Max, MinPos, MaxPos);
}
int MinMaxArray(const TIntArray& Data, int LowElem, int HighElem, int32_t& Min, int32_t& Max, int& MinPos,
                int& MaxPos) {
  return MinMaxRange1D(Data, LowElem, HighElem, kIntLimits, Min, Max, MinPos, MaxPos);
}
int MinMaxArray(const TDouble2DArray& Data, int LowCol, int LowRow, int HighCol, int HighRow, double& Min, double& Max,
                int& MinCol, int& MinRow, int& MaxCol, int& MaxRow) {
  return MinMaxRange2D(Data, LowCol, LowRow, HighCol, HighRow, kDoubleLimits, Min, Max, MinCol, MinRow, MaxCol, MaxRow);
}
int MinMaxArray(const TInt2DArray& Data, int LowCol, int LowRow, int HighCol, int HighRow, int32_t& Min, int32_t& Max,
                int& MinCol, int& MinRow, int& MaxCol, int& MaxRow) {
  return MinMaxRange2D(Data, LowCol, LowRow, HighCol, HighRow, kIntLimits, Min, Max, MinCol, MinRow, MaxCol, MaxRow);
}

// --- TraceOfArray, SumOfSquaredDiffs, SumArrayMasked, CountTrueCellsOfArray ---

int TraceOfArray(const TDouble2DArray& Data, double& Trace) {
  return DiagonalSum(Data, Trace, [](double a, double b) { return a + b; });
}
int TraceOfArray(const TInt2DArray& Data, int32_t& Trace) {
  // Plain signed addition that overflows is undefined behaviour in C++, so WrapAdd does the
  // adding: 2147483647 and 1 give -2147483648.
  return DiagonalSum(Data, Trace, [](int32_t a, int32_t b) { return WrapAdd(a, b); });
}

// The error codes share the return value with the result. They cannot be mistaken for it, because
// a sum of squares is never negative. For {1, 2} and {3, 5} the sum is 4 + 9 = 13.
double SumOfSquaredDiffs(const TDoubleArray& Data1, const TDoubleArray& Data2) {
  if (Data1.empty() || Data2.empty()) return -1.0;
  if (Data1.size() != Data2.size()) return -2.0;
  double sum = 0.0;
  for (size_t i = 0; i < Data1.size(); ++i) {
    const double d = Data1[i] - Data2[i];
    sum += d * d;
  }
  return sum;
}

double SumOfSquaredDiffs(const TDoubleArray& Data1, const TDouble2DArray& Data2, int Col) {
  if (Data1.empty() || Data2.empty()) return -1.0;
  // Data2[0] may be read because Data2 has at least one column here. The length is tested before
  // Col, so a call wrong in both respects returns -2.0.
  if (Data1.size() != Data2[0].size()) return -2.0;
  if (Col < 0 || static_cast<size_t>(Col) >= Data2.size()) return -3.0;
  const TDoubleArray& col = Data2[static_cast<size_t>(Col)];
  double sum = 0.0;
  // The length test looked at the first column, while Col may name a shorter one; the loop then
  // ends with the shorter of the two.
  for (size_t i = 0, n = std::min(Data1.size(), col.size()); i < n; ++i) {
    const double d = Data1[i] - col[i];
    sum += d * d;
  }
  return sum;
}

int SumArrayMasked(const TDouble2DArray& Data, const TBool2DArray& Mask, double& Sum) {
  return MaskedSum(Data, Mask, Sum);
}
int SumArrayMasked(const TInt2DArray& Data, const TBool2DArray& Mask, double& Sum) {
  return MaskedSum(Data, Mask, Sum);
}

int CountTrueCellsOfArray(const TBoolArray& Data) {
  // -1 keeps an empty array apart from one that holds no true cell, which gives 0.
  if (Data.empty()) return -1;
  return CountTrue(Data, 0, Data.size());
}

int CountTrueCellsOfArray(const TBool2DArray& Data) {
  const auto s = Dims(Data);
  if (AnyZero(s)) return -1;
  int n = 0;
  // Every column is counted up to the row count of the first one, so surplus cells of a longer
  // column are left out.
  for (const TBoolArray& col : Data) n += CountTrue(col, 0, static_cast<size_t>(s[1]));
  return n;
}

int CountTrueCellsOfArray(const TBool2DArray& Data, int LowCol, int HighCol, int LowRow, int HighRow) {
  const auto s = Dims(Data);
  if (AnyZero(s)) return -1;
  // This must come before the bounds check and the swap, since it rewrites the bounds they work
  // on. With 3 columns and 4 rows, the arguments 0, 0, 1, 2 count rows 1 and 2 of the columns 0 to
  // 2. MeanArray, in contrast, reads a pair of zeros as index 0 alone.
  if (LowCol == 0 && HighCol == 0) HighCol = static_cast<int>(s[0] - 1);
  if (LowRow == 0 && HighRow == 0) HighRow = static_cast<int>(s[1] - 1);
  const auto outside = [](int v, Idx size) { return v < 0 || v >= size; };
  if (outside(LowCol, s[0]) || outside(HighCol, s[0]) || outside(LowRow, s[1]) || outside(HighRow, s[1])) return -2;
  // Swapping follows the bounds check, so both values are already known to be valid indices in
  // either order.
  if (LowCol > HighCol) std::swap(LowCol, HighCol);
  if (LowRow > HighRow) std::swap(LowRow, HighRow);
  int n = 0;
  // HighRow is inclusive while CountTrue excludes its upper end, hence the + 1 in the call.
  for (int c = LowCol; c <= HighCol; ++c)
    n += CountTrue(Data[static_cast<size_t>(c)], static_cast<size_t>(LowRow), static_cast<size_t>(HighRow) + 1);
  return n;
}

}  // namespace qel
