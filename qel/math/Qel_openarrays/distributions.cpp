/*
 * Computes percentiles and histograms without changing the input arrays. A percentile gathers the
 * chosen elements into a scratch copy, because the selection reorders what it works on, and then
 * picks one rank from it. A histogram first checks bounds, bin parameters and mask, then derives a
 * bin layout and feeds the values one by one to a counter. The counter keeps its results to itself
 * until the scan is over, so a refused call never touches the caller's variables.
 */
#include "qel/math/Qel_openarrays/distributions.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "qel/math/Qel_math1/sort.h"
#include "qel/math/Qel_openarrays/internal/kernels.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

using namespace openarrays_internal;

// Selects rank Round(prob * n / 100) of the copy (which it reorders).
double SelectPercentile(double prob, TDoubleArray& Copy) {
  const Idx n = static_cast<Idx>(Copy.size());
  if (n == 0) return 0.0;
  prob = std::clamp(prob, 0.0, 100.0);
  // For n = 10, prob = 50 gives rank 5, the sixth smallest value; prob = 100 gives 10, which is
  // cut to 9, the largest.
  const Idx k = std::clamp<Idx>(Round(prob * static_cast<double>(n) / 100), 0, n - 1);
  return QuickSelect(Copy, static_cast<int32_t>(k), 0, static_cast<int32_t>(n - 1));
}

// Requires n >= 1, as std::clamp is undefined when the upper limit is below the lower; callers
// return early for empty data.
Idx ClampIndex(Idx i, Idx n) { return std::clamp<Idx>(i, 0, n - 1); }

// Bin layout shared by the histogram members.
struct TBins {
  // Last is the start of the final bin, not its end: First = 0, Last = 10 and Width = 2 give 6
  // bins, the last one starting at 10.
  double First, Last, Width;
  Idx Count;
};

// -3 or -4 when the bin parameters are refused (NaN included), else 0.
int CheckBinRange(double FirstBin, double LastBin, double BinWidth) {
  // Comparisons with NaN are false, so the negated form refuses NaN where FirstBin >= LastBin
  // would let it through.
  if (!(FirstBin < LastBin)) return -3;
  if (!(BinWidth > 0)) return -4;
  return 0;
}

// -5 for more than 1000 bins, else 0 with the layout in Bins.
int CountBins(double FirstBin, double LastBin, double BinWidth, TBins& Bins) {
  const double q = std::fabs(LastBin - FirstBin) / BinWidth;
  // Tested before rounding so that a huge, infinite or NaN quotient never reaches the conversion
  // to an integer.
  if (!(q <= 1000)) return -5;
  Bins = {FirstBin, LastBin, BinWidth, Round(q) + 1};
  // The extra bin can still exceed the limit: a quotient of 999 gives 1000 bins and passes, while
  // 1000 gives 1001 and is refused.
  return Bins.Count > 1000 ? -5 : 0;
}

// Tallies values into one bin layout. It holds the layout by reference, so the TBins object must
// outlive the counter.
struct TCounter {
  const TBins& B;
  TIntArray Histo;
  int Underflow = 0, Overflow = 0, MaxCnt = 0;

  explicit TCounter(const TBins& Bins) : B(Bins), Histo(static_cast<size_t>(Bins.Count), 0) {}

  void Add(double v) {
    if (v < B.First) {
      ++Underflow;
    } else if (v >= B.Last + B.Width) {
      ++Overflow;
    } else if (!std::isnan(v)) {
      // When (LastBin - FirstBin) / BinWidth is not whole, the overflow limit lies beyond the
      // last bin: such values count as overflow rather than land outside the histogram.
      const double i = std::floor((v - B.First) / B.Width);
      // With First = 0, Last = 10 and Width = 4, the quotient 2.5 rounds to 2 and gives 3 bins
      // ending at 12, while the limit above is 14; a value of 13 gets i = 3 and is counted here.
      // Comparing as double comes before the cast to an index.
      if (i >= static_cast<double>(B.Count)) {
        ++Overflow;
      } else {
        int& cnt = Histo[static_cast<size_t>(i)];
        if (++cnt > MaxCnt) MaxCnt = cnt;
      }
    }
  }

  // Moves the histogram out, so the counter is spent afterwards and this is called once, at the
  // end.
  void Deliver(TIntArray& H, int& U, int& O, int& M) {
    H = std::move(Histo);
    U = Underflow;
    O = Overflow;
    M = MaxCnt;
  }
};

// Checks run in the order -1, -2, -3 or -4, -6, -5, and the first failure is returned. A null Mask
// means that no cell is masked.
int FrequDist2D(const TDouble2DArray& Data, const TBool2DArray* Mask, int LowCol, int LowRow, int HighCol, int HighRow,
                double FirstBin, double LastBin, double BinWidth, TIntArray& Histo, int& Underflow, int& Overflow,
                int& MaxCnt) {
  const auto s = Dims(Data);
  Shape<2> lo{LowCol, LowRow}, hi{HighCol, HighRow};
  for (size_t d = 0; d < 2; ++d)
    if (lo[d] < 0 || lo[d] >= s[d] || hi[d] < 0 || hi[d] >= s[d]) return -1;
  if (lo[0] > hi[0] || lo[1] > hi[1]) return -2;
  if (const int r = CheckBinRange(FirstBin, LastBin, BinWidth); r != 0) return r;
  if (Mask != nullptr && Dims(*Mask) != s) return -6;
  TBins bins;
  if (const int r = CountBins(FirstBin, LastBin, BinWidth, bins); r != 0) return r;
  // Four zeros therefore cannot select cell [0][0] alone. The sizes are known to be nonzero here,
  // since the bounds passed the test above.
  if (LowCol == 0 && LowRow == 0 && HighCol == 0 && HighRow == 0) hi = {s[0] - 1, s[1] - 1};
  TCounter cnt(bins);
  for (Idx c = lo[0]; c <= hi[0]; ++c) {
    const TDoubleArray& col = Data[static_cast<size_t>(c)];
    const TBoolArray* mcol = Mask != nullptr ? &(*Mask)[static_cast<size_t>(c)] : nullptr;
    // A column shorter than the range ends the scan early; an empty one gives last = -1 and is
    // skipped.
    const Idx last = std::min<Idx>(hi[1], static_cast<Idx>(col.size()) - 1);
    for (Idx r = lo[1]; r <= last; ++r) {
      // Cells that a short mask column lacks are treated as masked out.
      if (mcol != nullptr && (r >= static_cast<Idx>(mcol->size()) || (*mcol)[static_cast<size_t>(r)])) continue;
      cnt.Add(col[static_cast<size_t>(r)]);
    }
  }
  cnt.Deliver(Histo, Underflow, Overflow, MaxCnt);
  return 0;
}

}  // namespace

double PercentileArray(double prob, const TDoubleArray& Data) {
  TDoubleArray copy(Data);
  return SelectPercentile(prob, copy);
}

double PercentileArray(double prob, const TIntArray& Data) {
  TDoubleArray copy(Data.begin(), Data.end());
  return SelectPercentile(prob, copy);
}

double PercentileArray(double prob, const TDoubleArray& Data, int LowElem, int HighElem) {
  const Idx n = static_cast<Idx>(Data.size());
  if (n == 0) return 0.0;
  Idx lo = ClampIndex(LowElem, n), hi = ClampIndex(HighElem, n);
  // Swapping after clamping guarantees lo <= hi, so at least one element is copied.
  if (lo > hi) std::swap(lo, hi);
  TDoubleArray copy(Data.begin() + lo, Data.begin() + hi + 1);
  return SelectPercentile(prob, copy);
}

double PercentileArray(double prob, const TDouble2DArray& Data, int LowCol, int LowRow, int HighCol, int HighRow) {
  const auto s = Dims(Data);
  // Must come before ClampIndex, which needs nonzero sizes.
  if (AnyZero(s)) return 0.0;
  Idx c0 = ClampIndex(LowCol, s[0]), c1 = ClampIndex(HighCol, s[0]);
  Idx r0 = ClampIndex(LowRow, s[1]), r1 = ClampIndex(HighRow, s[1]);
  if (c0 > c1) std::swap(c0, c1);
  if (r0 > r1) std::swap(r0, r1);
  TDoubleArray copy;
  copy.reserve(static_cast<size_t>((c1 - c0 + 1) * (r1 - r0 + 1)));
  for (Idx c = c0; c <= c1; ++c) {
    const TDoubleArray& col = Data[static_cast<size_t>(c)];
    const Idx n = Avail(col.size(), r0, r1 - r0 + 1);
    copy.insert(copy.end(), col.begin() + r0, col.begin() + r0 + n);
  }
  // The rank is based on the number of values actually gathered, which short columns can make
  // smaller than the box.
  return SelectPercentile(prob, copy);
}

int FrequDistOfArray(const TDouble2DArray& Data, int LowCol, int LowRow, int HighCol, int HighRow, double FirstBin,
                     double LastBin, double BinWidth, TIntArray& Histo, int& Underflow, int& Overflow, int& MaxCnt) {
  return FrequDist2D(Data, nullptr, LowCol, LowRow, HighCol, HighRow, FirstBin, LastBin, BinWidth, Histo, Underflow,
                     Overflow, MaxCnt);
}

int FrequDistOfArray(const TDouble2DArray& Data, const TBool2DArray& Mask, int LowCol, int LowRow, int HighCol,
                     int HighRow, double FirstBin, double LastBin, double BinWidth, TIntArray& Histo, int& Underflow,
                     int& Overflow, int& MaxCnt) {
  return FrequDist2D(Data, &Mask, LowCol, LowRow, HighCol, HighRow, FirstBin, LastBin, BinWidth, Histo, Underflow,
                     Overflow, MaxCnt);
}

int FrequDistOfArray(const TDoubleArray& Data, int LowElem, int HighElem, double FirstBin, double LastBin,
                     double BinWidth, TIntArray& Histo, int& Underflow, int& Overflow, int& MaxCnt) {
  const Idx n = static_cast<Idx>(Data.size());
  if (LowElem < 0 || LowElem >= n || HighElem < 0 || HighElem >= n) return -1;
  if (LowElem > HighElem) return -2;
  if (const int r = CheckBinRange(FirstBin, LastBin, BinWidth); r != 0) return r;
  TBins bins;
  if (const int r = CountBins(FirstBin, LastBin, BinWidth, bins); r != 0) return r;
  Idx lo = LowElem, hi = HighElem;
  // Two zeros mean the whole array, so element 0 alone can only be counted when it is the sole
  // element.
  if (lo == 0 && hi == 0) hi = n - 1;
  TCounter cnt(bins);
  for (Idx i = lo; i <= hi; ++i) cnt.Add(Data[static_cast<size_t>(i)]);
  cnt.Deliver(Histo, Underflow, Overflow, MaxCnt);
  return 0;
}

}  // namespace qel
