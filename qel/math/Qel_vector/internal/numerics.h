// Arithmetic, fills, sorting, searching, pair operations and statistics that TVector and
// TIntVector share, as templates over the vector class. Sums of real values (and of integers
// where the result is real) are taken in double precision with independent partial sums;
// integer results wrap in 32 bits.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "qel/base/Qel_univconst/constants.h"
#include "qel/math/Qel_math1/moments.h"
#include "qel/math/Qel_math1/sort.h"
#include "qel/math/Qel_vector/internal/core.h"
#include "qel/math/Qel_vector/internal/sums.h"
#include "qel/platform/rtl/random.h"

namespace qel::vector_internal {

// Element-wise arithmetic and fills

template <class V, class Op>
void Elementwise(V& v, const V* Other, Op op) {
  // A null Other is a silent no-op that does not even call Changed(), while a size mismatch raises
  // before the first element is written. The equal sizes are what allow the loop to index b with
  // a's bounds.
  if (Other == nullptr) return;
  if (Other->NrOfElem() != v.NrOfElem()) Raise(v, "vectors have different dimensions");
  auto& a = Access::Vec(v);
  const auto& b = Access::Vec(*Other);
  // Passing v itself as Other works, because both operands are read before the single store to
  // a[i].
  for (size_t i = 0; i < a.size(); ++i) a[i] = op(a[i], b[i]);
  v.Changed();
}

// Like Elementwise, this leaves the empty flag as it was; Fill, FillSerial and Clear are the ones
// that set it.
template <class V, class Op>
void Transform(V& v, Op op) {
  for (auto& x : Access::Vec(v)) x = op(x);
  v.Changed();
}

template <class V, class T>
void Fill(V& v, T value) {
  std::fill(Access::Vec(v).begin(), Access::Vec(v).end(), value);
  // The flag drops even when value is 0, so a vector filled with zeros differs from a cleared one
  // only in this flag.
  Access::Empty(v) = false;
  v.Changed();
}

// Builds the series by repeated addition, not as Offset + i * Diff: Offset 5 and Diff 3 give 5, 8,
// 11. With doubles the rounding of each step carries into the next. With integers AddElem wraps,
// which also covers the one addition made after the last element, whose result is dropped.
template <class V, class T>
void FillSerial(V& v, T Offset, T Diff) {
  T x = Offset;
  for (auto& e : Access::Vec(v)) {
    e = x;
    x = AddElem(x, Diff);
  }
  Access::Empty(v) = false;
  v.Changed();
}

template <class V>
void Clear(V& v) {
  std::fill(Access::Vec(v).begin(), Access::Vec(v).end(), 0);
  Access::Empty(v) = true;
  v.Changed();
}

template <class V>
void Mirror(V& v) {
  std::reverse(Access::Vec(v).begin(), Access::Vec(v).end());
  v.Changed();
}

// Makes as many swaps as there are elements, each between two independently drawn positions. The
// draws may coincide, and that swap then changes nothing. Since elements are only swapped, the set
// of values is preserved.
template <class V>
void ShuffleElems(V& v) {
  auto& e = Access::Vec(v);
  const auto n = static_cast<int32_t>(e.size());
  Randomize();
  for (int32_t k = 0; k < n; ++k) {
    const int32_t a = Random(n);
    const int32_t b = Random(n);
    std::swap(e[static_cast<size_t>(a)], e[static_cast<size_t>(b)]);
  }
}

// Sorting

template <bool Asc, class T>
bool OutOfOrder(T a, T b) {
  // The comparison has to stay strict. If equal elements counted as out of order, a pass with gap
  // 1 would keep exchanging them and the sort would never end. A NaN compares false both ways, so
  // it is never exchanged.
  return Asc ? b < a : a < b;
}

// The element-by-element comb sort with an event per exchange. The handler runs foreign code
// between exchanges; should it resize the vector, the sort stops rather than index past it.
template <bool Asc, class V>
void SortWithEvents(V& v, int First, int Last) {
  // Taken once, before any handler runs, as the reference for the resize check after each
  // exchange.
  const size_t size = Access::Vec(v).size();
  // 64 bits keep gap * 10000 from overflowing on long ranges. The gap shrinks before the first
  // pass, so the range 1..10 starts from 9 and runs with gaps 6, 4, 3, 2, 1.
  int64_t gap = Last - First;
  bool swapped;
  do {
    gap = gap * 10000 / 13000;
    // 1 * 10000 / 13000 is 0, so without this the gap would fall to 0, compare each element with
    // itself and never meet the loop's end condition.
    if (gap == 0) gap = 1;
    swapped = false;
    for (int64_t i = First; i + gap <= Last; ++i) {
      // Fetched anew for every pair, because the handler may have made the vector reallocate. For
      // the same reason a and b must not be used after SortExchange.
      auto& e = Access::Vec(v);
      auto& a = e[static_cast<size_t>(i - 1)];
      auto& b = e[static_cast<size_t>(i + gap - 1)];
      if (OutOfOrder<Asc>(a, b)) {
        std::swap(a, b);
        swapped = true;
        // The exchange is already done when the event fires, and the positions passed are 1-based
        // elements of the whole vector, not offsets into the range.
        v.SortExchange(0, static_cast<int>(i), static_cast<int>(i + gap), 0, 0);
        if (Access::Vec(v).size() != size) return;
      }
    }
  } while (gap != 1 || swapped);
}

// Accepts 0, 0 as the whole vector, bounds in either order and bounds outside the vector: with 10
// elements, 12 and 3 become 3..10. An exchange handler selects the slower loop that reports every
// swap.
template <class V>
void SortElems(V& v, bool Ascending, int RangeFirst, int RangeLast) {
  const int n = v.NrOfElem();
  if (RangeFirst == 0 && RangeLast == 0) {
    RangeFirst = 1;
    RangeLast = n;
  }
  if (RangeFirst > RangeLast) std::swap(RangeFirst, RangeLast);
  RangeFirst = std::clamp(RangeFirst, 1, n);
  RangeLast = std::clamp(RangeLast, 1, n);
  // A single element needs no sorting, and this return also skips Changed().
  if (RangeLast - RangeFirst < 1) return;
  if (v.OnSortExchange) {
    if (Ascending)
      SortWithEvents<true>(v, RangeFirst, RangeLast);
    else
      SortWithEvents<false>(v, RangeFirst, RangeLast);
  } else {
    // The same passes as the loop above (first gap from the range's length - 1), no progress.
    const auto count = static_cast<size_t>(RangeLast - RangeFirst + 1);
    CombSortPasses(std::span(Access::Vec(v).data() + (RangeFirst - 1), count), Ascending, count - 1, false);
  }
  // Reached even if nothing moved or a resizing handler stopped the sort early.
  v.Changed();
}

// Searching

// |a - b| without overflow for integers.
inline double AbsDiff(double a, double b) { return std::fabs(a - b); }
// The widest difference, 2147483647 - (-2147483648) = 4294967295, does not fit in 32 bits but is
// exact in both int64_t and double.
inline double AbsDiff(int32_t a, int32_t b) {
  return std::fabs(static_cast<double>(static_cast<int64_t>(a) - static_cast<int64_t>(b)));
}

// Linear search for the nearest element, returned as a 1-based position. The strict comparison
// gives ties to the lowest position: in 1, 5, 9 the value 3 is 2 away from both 1 and 5, and the
// result is 1. NaN distances never win, so 0 comes back if all of them are NaN.
template <class V, class T>
int Find(const V& v, int LowElem, int HighElem, T value) {
  const auto r = ValidRange(v, LowElem, HighElem);
  const auto& e = Access::Vec(v);
  double best = uc_MaxDouble;
  int pos = 0;
  for (size_t i = r.first; i < r.last; ++i) {
    const double d = AbsDiff(e[i], value);
    if (d < best) {
      best = d;
      pos = static_cast<int>(i + 1);
    }
  }
  return pos;
}

// Returns the first match as a 1-based position, which leaves 0 free to mean not found. A NaN
// value never matches.
template <class V, class T>
int FindExact(const V& v, int LowElem, int HighElem, T value) {
  const auto r = ValidRange(v, LowElem, HighElem);
  const auto& e = Access::Vec(v);
  for (size_t i = r.first; i < r.last; ++i)
    if (e[i] == value) return static_cast<int>(i + 1);
  return 0;
}

// Binary search that needs the whole vector sorted in the direction given by Ascending. It closes
// in until lo and hi are neighbours, then picks the nearer. In 1, 4, 9, 16 the value 10 moves lo
// to 2 and then 3, and 9 is nearer than 16, so the result is 3. Among duplicates it returns
// whichever one it probes, not necessarily the first.
template <class V, class T>
int FindInSortedVector(const V& v, bool Ascending, T Value) {
  const auto& e = Access::Vec(v);
  const auto at = [&e](int i) { return e[static_cast<size_t>(i - 1)]; };
  int lo = 1, hi = v.NrOfElem();
  while (hi - lo >= 2) {
    const int mid = lo + (hi - lo) / 2;
    const T m = at(mid);
    if (m == Value) return mid;
    if (Ascending ? m > Value : !(m > Value))
      hi = mid;
    else
      lo = mid;
  }
  // The loop probes only positions strictly between lo and hi, so the first and last elements are
  // compared here alone. A tie goes to hi, unlike in Find: for 1, 3 and the value 2 the result is
  // 2. With one element lo equals hi and the result is 1.
  return AbsDiff(at(hi), Value) > AbsDiff(at(lo), Value) ? lo : hi;
}

// Statistics over a range

inline double RangeSum(const double* x, size_t n) { return SumOf(x, n); }
inline int32_t RangeSum(const int32_t* x, size_t n) { return WrappingSum(x, n); }

template <class V>
auto Sum(const V& v, int LowElem, int HighElem) {
  const auto r = ValidRange(v, LowElem, HighElem);
  return RangeSum(Access::Vec(v).data() + r.first, r.size());
}

// An element counts only if it lies strictly beyond the preset, and later equal elements do not
// displace an earlier one. With MinPreset 100 the elements 4, 2, 7, 2 give Minimum 2 and MinIx 2.
// With MinPreset 0 they leave Minimum at 0 and MinIx at 0, so index 0 means the preset was never
// beaten.
template <class V, class T>
void MinMax(const V& v, int LowElem, int HighElem, T& Minimum, T& Maximum, int& MinIx, int& MaxIx, T MinPreset,
            T MaxPreset) {
  const auto r = ValidRange(v, LowElem, HighElem);
  const auto& e = Access::Vec(v);
  Minimum = MinPreset;
  Maximum = MaxPreset;
  MinIx = 0;
  MaxIx = 0;
  for (size_t i = r.first; i < r.last; ++i) {
    const T x = e[i];
    if (x < Minimum) {
      Minimum = x;
      MinIx = static_cast<int>(i + 1);
    }
    if (x > Maximum) {
      Maximum = x;
      MaxIx = static_cast<int>(i + 1);
    }
  }
}

template <class V>
void MeanVar(const V& v, int LowElem, int HighElem, double& Mean, double& Variance) {
  const auto r = ValidRange(v, LowElem, HighElem);
  const TShiftedSums t = ShiftedSumsOf(Access::Vec(v).data() + r.first, r.size());
  const double n = static_cast<double>(r.size());
  Mean = t.Mean(n);
  // This preset is what ranges of fewer than three elements report.
  Variance = 1.0;
  if (r.size() >= 3) Variance = t.SquaredDeviations(n) / (n - 1);
  // A variance cannot be negative except through rounding, and a caller taking its root would then
  // get NaN.
  if (Variance < 0) Variance = 0;
}

// Population moments: Skewness and Kurtosis hold the plain sums of d^3 and d^4 when the
// standard deviation is 0.
template <class T>
void SkewKurtCore(const T* x, size_t count, double& Skewness, double& Kurtosis) {
  Skewness = 0;
  Kurtosis = 0;
  // Shorter ranges report 0 for both results.
  if (count < 4) return;
  const double n = static_cast<double>(count);
  const double mean = SumOf(x, count) / n;
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < count; ++i) {
    const double d = static_cast<double>(x[i]) - mean;
    const double d2 = d * d;
    s1 += d;
    s2 += d2;
    Skewness += d2 * d;
    Kurtosis += d2 * d2;
  }
  // s1 would be 0 in exact arithmetic; subtracting s1 * s1 / n removes the error left by the
  // rounded mean. The deviation divides by n - 1, whereas the moments below divide by n.
  const double sd = std::sqrt((s2 - s1 * s1 / n) / (n - 1));
  if (sd == 0) return;
  Skewness = Skewness / n / (sd * sd * sd);
  // Subtracting 3 makes a normal distribution score 0. For 1, 2, 3, 4 the fourth powers sum to
  // 10.25 and sd^4 is 25/9, giving about -2.0775.
  Kurtosis = Kurtosis / n / (sd * sd * sd * sd) - 3;
}

template <class V>
void SkewKurt(const V& v, int LowElem, int HighElem, double& Skewness, double& Kurtosis) {
  const auto r = ValidRange(v, LowElem, HighElem);
  SkewKurtCore(Access::Vec(v).data() + r.first, r.size(), Skewness, Kurtosis);
}

template <class V>
void SkewKurtSample(const V& v, int LowElem, int HighElem, double& Skewness, double& Kurtosis) {
  const auto r = ValidRange(v, LowElem, HighElem);
  double g1 = 0, g2 = 0;
  SkewKurtCore(Access::Vec(v).data() + r.first, r.size(), g1, g2);
  // Besides matching the core's own limit, this keeps n - 3 from being 0 in the divisors below.
  if (r.size() < 4) {
    Skewness = 0;
    Kurtosis = 0;
    return;
  }
  const double n = static_cast<double>(r.size());
  // g2 + 3 undoes the core's subtraction before the small-sample factors are applied. For 1, 2, 3,
  // 4 this is 0.9225 * 80 / 6 - 13.5 = -1.2.
  Kurtosis = (g2 + 3) * n * n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) - 3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3));
  Skewness = g1 * n * n / ((n - 1) * (n - 2));
}

template <class V>
double HarmonicMean(const V& v, int LowElem, int HighElem) {
  const auto r = ValidRange(v, LowElem, HighElem);
  const auto& e = Access::Vec(v);
  double s = 0;
  for (size_t i = r.first; i < r.last; ++i) {
    const double x = static_cast<double>(e[i]);
    if (x <= 0) Raise(v, "negative or zero argument passed to HarmonicMean");
    s += 1.0 / x;
  }
  return static_cast<double>(r.size()) / s;
}

// Averages logarithms instead of multiplying, so long ranges cannot overflow the product: 2 and 8
// give exp(ln(16) / 2) = 4.
template <class V>
double GeometricMean(const V& v, int LowElem, int HighElem) {
  const auto r = ValidRange(v, LowElem, HighElem);
  const auto& e = Access::Vec(v);
  double s = 0;
  bool zero = false;
  for (size_t i = r.first; i < r.last; ++i) {
    const double x = static_cast<double>(e[i]);
    if (x < 0) Raise(v, "negative argument passed to GeometricMean");
    // A zero is only noted, not returned at once, so that a negative element further on still
    // raises. It also keeps log(0) out of the sum.
    if (x == 0)
      zero = true;
    else
      s += std::log(x);
  }
  return zero ? 0.0 : std::exp(s / static_cast<double>(r.size()));
}

// Order statistics: a sorted copy of the range, sorted by the comb sort of the math unit (which
// steps the progress counter once per pass).
template <class V>
auto SortedCopy(const V& v, int LowElem, int HighElem) {
  const auto r = ValidRange(v, LowElem, HighElem);
  const auto& e = Access::Vec(v);
  std::vector<ElemOf<const V>> t;
  AllocOr(v, kNotEnoughMemory,
          [&] { t.assign(e.begin() + static_cast<ptrdiff_t>(r.first), e.begin() + static_cast<ptrdiff_t>(r.last)); });
  SortArray(std::span(t), true);
  return t;
}

// Sorting puts equal values side by side, and run counts the repeats after the first. Only a
// longer run replaces the best, so the smallest value wins a tie: 3, 1, 3, 1, 2 gives 1. Without
// any repeats the result is the smallest element.
template <class V>
auto Mode(const V& v, int LowElem, int HighElem) {
  const auto t = SortedCopy(v, LowElem, HighElem);
  size_t run = 0, best = 0, at = 0;
  for (size_t j = 1; j < t.size(); ++j) {
    if (t[j] == t[j - 1]) {
      if (++run > best) {
        best = run;
        at = j;
      }
    } else {
      run = 0;
    }
  }
  return t[at];
}

// Interpolates from t[i] towards t[i + 1]; the caller must make sure that i + 1 is still inside t.
template <class T>
double Between(const std::vector<T>& t, size_t i, double frac) {
  const double a = static_cast<double>(t[i]);
  return a + (static_cast<double>(t[i + 1]) - a) * frac;
}

template <class V>
bool Quartiles(const V& v, int LowElem, int HighElem, double& Q1, double& Q2, double& Q3) {
  const auto t = SortedCopy(v, LowElem, HighElem);
  const size_t n = t.size();
  if (n < 2) {
    Q1 = Q2 = Q3 = static_cast<double>(t[0]);
    return true;
  }
  const auto quartile = [&t, n](double p) {
    // A 1-based position whose fraction interpolates towards the next element. For 10, 20, 30, 40
    // the first quartile lies at 5 * 0.25 = 1.25, which gives 12.5.
    const double x = static_cast<double>(n + 1) * p;
    auto pos = static_cast<size_t>(Trunc(x));
    double frac = Frac(x);
    // With two elements the first quartile lies at 0.75, before the first element; pos - 1 would
    // wrap around, so the first element is used.
    if (pos == 0) {
      pos = 1;
      frac = 0;
    }
    if (pos > n - 1) {
      pos = n - 1;
      frac = 0;
    }
    return Between(t, pos - 1, frac);
  };
  Q1 = quartile(0.25);
  Q2 = quartile(0.5);
  Q3 = quartile(0.75);
  return true;
}

// Places prob on the 0-based scale 0..n - 1, unlike Quartiles: in 10, 20, 30, 40 a prob of 25 lies
// at 0.75 and gives 17.5, not 12.5. Values of prob outside 0..100 are pulled to the nearer end.
template <class V>
double Percentile(const V& v, double prob, int LowElem, int HighElem) {
  prob = std::clamp(prob, 0.0, 100.0);
  const auto t = SortedCopy(v, LowElem, HighElem);
  const size_t n = t.size();
  if (n == 1) return static_cast<double>(t[0]);
  if (prob == 100) return static_cast<double>(t[n - 1]);
  const double x = static_cast<double>(n - 1) * prob / 100;
  const int64_t pos = Trunc(x);
  // Just below 100 the product may round up to n - 1, which has no upper neighbour.
  if (pos >= static_cast<int64_t>(n - 1)) return static_cast<double>(t[n - 1]);
  return Between(t, static_cast<size_t>(pos), Frac(x));
}

// Pair operations

template <class V>
void CheckSameSize(const V& v, const V& Other) {
  if (Other.NrOfElem() != v.NrOfElem()) Raise(v, "vectors have different dimensions");
}

inline int32_t Dot(const int32_t* x, const int32_t* y, size_t n) { return WrappingDot(x, y, n); }
inline double Dot(const double* x, const double* y, size_t n) { return DotOf(x, y, n); }

// The return type is spelled out because the int 0 for a null Other and a double from Dot would
// not deduce to one type. A size mismatch raises instead of returning 0.
template <class V>
auto DotProduct(const V& v, const V* Other) -> decltype(Dot(Access::Vec(v).data(), Access::Vec(v).data(), 0)) {
  if (Other == nullptr) return 0;
  CheckSameSize(v, *Other);
  return Dot(Access::Vec(v).data(), Access::Vec(*Other).data(), Access::Vec(v).size());
}

template <class V>
double PearsonCorrCoeff(const V& v, const V* Other) {
  const auto& x = Access::Vec(v);
  const size_t n = x.size();
  // Unlike DotProduct, a size mismatch is answered with 0 and not with an error.
  if (Other == nullptr || Other->NrOfElem() != v.NrOfElem() || n < 2) return 0;
  const auto& y = Access::Vec(*Other);
  const TShiftedPairSums t = ShiftedPairSumsOf(x.data(), y.data(), n);
  // No spread (a constant vector, one of zeros included) gives 0.
  const double dn = static_cast<double>(n);
  const double a = t.X.SquaredDeviations(dn);
  const double b = t.Y.SquaredDeviations(dn);
  if (a == 0 || b == 0) return 0;
  return t.CrossDeviations(dn) / std::sqrt(std::fabs(a * b));
}

template <class V>
double EuclideanDistance(const V& v, const V* Other) {
  // A null Other is treated as a mismatch and throws, where DotProduct would return 0.
  if (Other == nullptr || Other->NrOfElem() != v.NrOfElem())
    throw EQELVectorError("EuclideanDistance: dimensions of vectors do not match");
  const auto& x = Access::Vec(v);
  const auto& y = Access::Vec(*Other);
  double s = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    // Both values become doubles before the subtraction, so integer elements far apart cannot
    // overflow.
    const double d = static_cast<double>(x[i]) - static_cast<double>(y[i]);
    s += d * d;
  }
  return std::sqrt(s);
}

// Histograms

// Counts Get(pos) for pos = FirstElem..LastElem into Histo (already sized and zeroed); Classify
// gives the bin of a value, -1 for underflow, nBins (or more) for overflow, -2 for none.
template <class V, class C>
void CountBins(const V& v, int FirstElem, int LastElem, TIntArray& Histo, int& Underflow, int& Overflow, int& MaxCnt,
               C&& Classify) {
  // Only the three counters are reset here; counts already in Histo would be added to. With four
  // bins, the classes 0, 2, 2, -1, 4, -2 give Histo 1, 0, 2, 0, Underflow 1, Overflow 1 and MaxCnt
  // 2, and the -2 is counted nowhere.
  Underflow = Overflow = MaxCnt = 0;
  const auto nBins = static_cast<int64_t>(Histo.size());
  // The range is used as given, so FirstElem above LastElem counts nothing. The 64-bit pos can
  // step past the largest int, so the loop ends for every LastElem.
  for (int64_t pos = FirstElem; pos <= LastElem; ++pos) {
    const int64_t bin = Classify(v.GetVal(static_cast<int>(pos)));
    if (bin == -1) {
      Underflow = WrapAdd(Underflow, 1);
    } else if (bin >= nBins) {
      Overflow = WrapAdd(Overflow, 1);
    } else if (bin >= 0) {
      int32_t& h = Histo[static_cast<size_t>(bin)];
      h = WrapAdd(h, 1);
      if (h > MaxCnt) MaxCnt = h;
    }
  }
}

}  // namespace qel::vector_internal
