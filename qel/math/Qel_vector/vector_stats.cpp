// TVector: statistics over a range, histograms and integration of the samples.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "qel/math/Qel_vector/internal/numerics.h"
#include "qel/math/Qel_vector/intvector.h"
#include "qel/math/Qel_vector/vector.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace vi = vector_internal;

double TVector::Sum(int LowElem, int HighElem) const { return vi::Sum(*this, LowElem, HighElem); }

void TVector::MinMax(int LowElem, int HighElem, double& Minimum, double& Maximum) const {
  // The positions found by the shared search are not part of this overload's result, so they end
  // in locals.
  int minIx = 0, maxIx = 0;
  vi::MinMax(*this, LowElem, HighElem, Minimum, Maximum, minIx, maxIx, 1.7e308, -1.7e308);
}

void TVector::MinMax(int LowElem, int HighElem, double& Minimum, double& Maximum, int& MinIx, int& MaxIx) const {
  vi::MinMax(*this, LowElem, HighElem, Minimum, Maximum, MinIx, MaxIx, 1.7e308, -1.7e308);
}

void TVector::MeanVar(int LowElem, int HighElem, double& Mean, double& Variance) const {
  vi::MeanVar(*this, LowElem, HighElem, Mean, Variance);
}

void TVector::SkewKurt(int LowElem, int HighElem, double& Skewness, double& Kurtosis) const {
  vi::SkewKurt(*this, LowElem, HighElem, Skewness, Kurtosis);
}

void TVector::SkewKurtSample(int LowElem, int HighElem, double& Skewness, double& Kurtosis) const {
  vi::SkewKurtSample(*this, LowElem, HighElem, Skewness, Kurtosis);
}

double TVector::HarmonicMean(int LowElem, int HighElem) const { return vi::HarmonicMean(*this, LowElem, HighElem); }

double TVector::GeometricMean(int LowElem, int HighElem) const { return vi::GeometricMean(*this, LowElem, HighElem); }

double TVector::Mode(int LowElem, int HighElem) const { return vi::Mode(*this, LowElem, HighElem); }

bool TVector::Quartiles(int LowElem, int HighElem, double& Q1, double& Q2, double& Q3) const {
  return vi::Quartiles(*this, LowElem, HighElem, Q1, Q2, Q3);
}

double TVector::Percentile(double prob, int LowElem, int HighElem) const {
  return vi::Percentile(*this, prob, LowElem, HighElem);
}

bool TVector::Histogram(int FirstElem, int LastElem, double FirstBin, double LastBin, double BinWidth, TIntArray& Histo,
                        int& Underflow, int& Overflow, int& MaxCnt) const {
  // A width of zero or below (or NaN) gives no bins at all: refused like too many bins.
  if (!(BinWidth > 0)) return false;
  const double q = std::fabs(LastBin - FirstBin) / BinWidth;
  // The quotient is bounded before it is rounded, so an infinite or huge value never reaches the
  // integer conversion; the negated form also stops NaN, which arises from NaN bin bounds.
  if (!(q <= 1000)) return false;
  // Rounding absorbs the error of the division: a quotient just below 10, as decimal widths such
  // as 0.1 can give, still yields 11 bins. A quotient of 499 gives 500 bins, the most that are
  // accepted.
  const int64_t nBins = Round(q) + 1;
  if (nBins > 500) return false;
  vi::AllocOr(*this, kNotEnoughMemory, [&] { Histo.assign(static_cast<size_t>(nBins), 0); });
  // LastBin is the start of the last bin, so the covered range ends one width later. From 0 to 10
  // in steps of 2.5 there are 5 bins and top is 12.5: 12.4 falls into bin 4, while 12.5 is
  // overflow.
  const double top = LastBin + BinWidth;
  vi::CountBins(*this, FirstElem, LastElem, Histo, Underflow, Overflow, MaxCnt, [=](double x) -> int64_t {
    if (x < FirstBin) return -1;
    if (x >= top) return nBins;
    // NaN fails both comparisons above and must be caught before Floor64. It gets -2, so that it
    // is not mistaken for the -1 of an underflow.
    if (std::isnan(x)) return -2;
    return Floor64((x - FirstBin) / BinWidth);
  });
  return true;
}

bool TVector::Histogram(int FirstElem, int LastElem, double FirstBin, double LastBin, double BinWidth,
                        TIntVector* Histo, int& Underflow, int& Overflow, int& MaxCnt) const {
  TIntArray bins;
  // The count runs before the nil test, so a nil Histo gives false although Underflow, Overflow
  // and MaxCnt have been passed through the count.
  if (!Histogram(FirstElem, LastElem, FirstBin, LastBin, BinWidth, bins, Underflow, Overflow, MaxCnt) ||
      Histo == nullptr)
    return false;
  Histo->SetIntVecSize(static_cast<int>(bins.size()));
  Histo->CopyFrom(bins, 0, 0, 1);
  return true;
}

double TVector::Integrate(double BoundLow, double BoundHigh, TIntegMethod Method) const {
  // A NaN bound names no sample; clamping would not make it one.
  if (std::isnan(BoundLow) || std::isnan(BoundHigh)) return std::numeric_limits<double>::quiet_NaN();
  const double n = FNElem;
  // Parts outside the samples add no area. Reversed bounds are exchanged, so the integral does not
  // change its sign with their order; with a single element both bounds become 1 and the width is
  // 0.
  double lo = std::clamp(BoundLow, 1.0, n), hi = std::clamp(BoundHigh, 1.0, n);
  if (lo > hi) std::swap(lo, hi);
  const double w = hi - lo;
  // il is the first sample at or after lo and ih the last at or before hi. Bounds 1.5 and 4.25
  // give il = 2 and ih = 4, leaving the pieces 1.5..2 and 4..4.25 for L and R.
  const int il = static_cast<int>(std::ceil(lo));
  const int ih = static_cast<int>(std::trunc(hi));
  const auto E = [this](int k) { return FVec[static_cast<size_t>(k - 1)]; };
  // The end pieces between a fractional bound and the next sample; an empty piece reads nothing.
  double L = 0, R = 0;
  if (il - lo > 0) {
    // A fractional lo lies above 1, so sample il - 1 exists. With samples 10 and 20 at 1 and 2 and
    // lo = 1.5, ylo is 15 and L = (15 + 20) / 2 * 0.5 = 8.75.
    const double ylo = E(il - 1) + (E(il) - E(il - 1)) * (lo - il + 1);
    L = (ylo + E(il)) / 2 * (il - lo);
  }
  if (hi - ih > 0) {
    // A fractional hi lies below the last sample, so ih + 1 is a valid position here.
    const double yhi = E(ih) + (E(ih + 1) - E(ih)) * (hi - ih);
    R = (E(ih) + yhi) / 2 * (hi - ih);
  }
  const int d = ih - il;
  const auto trapezoidal = [&] {
    // Both bounds lie between the same two samples, where L and R would reach beyond them, so one
    // trapezoid replaces both. For 2.25..2.75 with samples 10 and 20 at 2 and 3, the heights are
    // 12.5 and 17.5 and the area is 15 * 0.5 = 7.5.
    if (d < 0) {
      const double a = E(ih), b = E(il);
      return (a + (b - a) * (lo - ih) + a + (b - a) * (hi - ih)) / 2 * w;
    }
    double s = L + R;
    for (int k = il; k < ih; ++k) s += (E(k) + E(k + 1)) / 2;
    return s;
  };
  switch (Method) {
    // Takes the mean of the samples inside the bounds times the width, without L and R. When no
    // sample lies inside, the mean of the two neighbours is used, which also avoids a division by
    // zero.
    case imSimple: {
      if (ih < il) return (E(il - 1) + E(il)) / 2 * w;
      double s = 0;
      for (int k = il; k <= ih; ++k) s += E(k);
      return s / (ih - il + 1) * w;
    }
    case imTrapezoidal: return trapezoidal();
    case imSimpson:
      // The rule depends on the number of whole intervals d. Below 2 there are too few samples for
      // a parabola; 2, 3 and 4 each have a closed formula over their samples. The fractional end
      // pieces stay trapezoidal throughout.
      switch (d) {
        case -1:
        case 0:
        case 1: return trapezoidal();
        case 2: return L + R + (E(il) + 4 * E(il + 1) + E(il + 2)) / 3;
        case 3: return L + R + 3.0 / 8 * (E(il) + 3 * E(il + 1) + 3 * E(il + 2) + E(il + 3));
        case 4:
          return L + R + 2.0 / 45 * (7 * E(il) + 32 * E(il + 1) + 12 * E(il + 2) + 32 * E(il + 3) + 7 * E(il + 4));
        default: {
          // The three special weights at each end need six separate samples, hence d of at least
          // 5. They add up to 3/8 + 7/6 + 23/24 = 2.5 per end, which matches the width 5 when d =
          // 5 and the loop over the inner samples, weighted 1, is empty.
          double s = L + R + 3.0 / 8 * E(il) + 7.0 / 6 * E(il + 1) + 23.0 / 24 * E(il + 2);
          for (int k = il + 3; k <= ih - 3; ++k) s += E(k);
          return s + 23.0 / 24 * E(ih - 2) + 7.0 / 6 * E(ih - 1) + 3.0 / 8 * E(ih);
        }
      }
  }
  // Reached only when Method holds a value outside the three enumerators, since each case above
  // returns.
  return 0;
}

}  // namespace qel
