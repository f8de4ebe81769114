// TIntVector: statistics over a range and histograms.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "qel/math/Qel_vector/internal/numerics.h"
#include "qel/math/Qel_vector/intvector.h"

namespace qel {

namespace vi = vector_internal;

int32_t TIntVector::Sum(int LowElem, int HighElem) const { return vi::Sum(*this, LowElem, HighElem); }

void TIntVector::MinMax(int LowElem, int HighElem, int32_t& Minimum, int32_t& Maximum) const {
  // The shared search also reports where the extremes are; this overload collects the positions in
  // locals and drops them.
  int minIx = 0, maxIx = 0;
  vi::MinMax(*this, LowElem, HighElem, Minimum, Maximum, minIx, maxIx, 2147483647, -2147483647);
}

void TIntVector::MinMax(int LowElem, int HighElem, int32_t& Minimum, int32_t& Maximum, int& MinIx, int& MaxIx) const {
  vi::MinMax(*this, LowElem, HighElem, Minimum, Maximum, MinIx, MaxIx, 2147483647, -2147483647);
}

void TIntVector::MeanVar(int LowElem, int HighElem, double& Mean, double& Variance) const {
  vi::MeanVar(*this, LowElem, HighElem, Mean, Variance);
}

void TIntVector::SkewKurt(int LowElem, int HighElem, double& Skewness, double& Kurtosis) const {
  vi::SkewKurt(*this, LowElem, HighElem, Skewness, Kurtosis);
}

void TIntVector::SkewKurtSample(int LowElem, int HighElem, double& Skewness, double& Kurtosis) const {
  vi::SkewKurtSample(*this, LowElem, HighElem, Skewness, Kurtosis);
}

double TIntVector::HarmonicMean(int LowElem, int HighElem) const { return vi::HarmonicMean(*this, LowElem, HighElem); }

double TIntVector::GeometricMean(int LowElem, int HighElem) const {
  return vi::GeometricMean(*this, LowElem, HighElem);
}

int32_t TIntVector::Mode(int LowElem, int HighElem) const { return vi::Mode(*this, LowElem, HighElem); }

bool TIntVector::Quartiles(int LowElem, int HighElem, double& Q1, double& Q2, double& Q3) const {
  return vi::Quartiles(*this, LowElem, HighElem, Q1, Q2, Q3);
}

double TIntVector::Percentile(double prob, int LowElem, int HighElem) const {
  return vi::Percentile(*this, prob, LowElem, HighElem);
}

// The count comes from the distance between the two bin starts. With FirstBin 0, LastBin 10 and
// BinWidth 5 there are 10 / 5 + 1 = 3 bins and top is 15: 12 goes to bin 2, 15 counts as overflow
// and -1 as underflow.
bool TIntVector::Histogram(int FirstElem, int LastElem, int32_t FirstBin, int32_t LastBin, int32_t BinWidth,
                           TIntArray& Histo, int& Underflow, int& Overflow, int& MaxCnt) const {
  // A width of zero or below becomes 1, which also keeps the divisions below from dividing by
  // zero.
  const int64_t width = BinWidth < 1 ? 1 : BinWidth;
  // In 64 bits, so that bins far apart cannot wrap into a small count.
  const int64_t nBins = std::llabs(int64_t{LastBin} - FirstBin) / width + 1;
  // The limit is tested before Histo is touched, so a call that raises here leaves the caller's
  // array as it was.
  if (nBins < 1 || nBins > 500) throw EQELVectorError("Component \"" + Name() + ".Histogram\": invalid number of bins");
  vi::AllocOr(*this, kNotEnoughMemory, [&] { Histo.assign(static_cast<size_t>(nBins), 0); });
  // The end of the last bin is formed in 64 bits, because a LastBin near 2147483647 plus the width
  // would overflow an int32_t.
  const int64_t top = int64_t{LastBin} + width;
  vi::CountBins(*this, FirstElem, LastElem, Histo, Underflow, Overflow, MaxCnt, [=](int32_t x) -> int64_t {
    if (x < FirstBin) return -1;
    if (x >= top) return nBins;
    // The difference needs 64 bits: 2000000000 minus a FirstBin of -2000000000 is 4000000000.
    // Values below FirstBin are gone by now, so the truncating division rounds down.
    return (int64_t{x} - FirstBin) / width;
  });
  return true;
}

// The bins are counted into a local array first, so an invalid bin count raises before the target
// vector is resized. With a nil Histo the result is false, yet Underflow, Overflow and MaxCnt have
// already been passed through the count.
bool TIntVector::Histogram(int FirstElem, int LastElem, int32_t FirstBin, int32_t LastBin, int32_t BinWidth,
                           TIntVector* Histo, int& Underflow, int& Overflow, int& MaxCnt) const {
  TIntArray bins;
  Histogram(FirstElem, LastElem, FirstBin, LastBin, BinWidth, bins, Underflow, Overflow, MaxCnt);
  if (Histo == nullptr) return false;
  // The size is set before the copy so that each bin has a position to go to; bin 0 lands in
  // element 1.
  Histo->SetIntVecSize(static_cast<int>(bins.size()));
  Histo->CopyFrom(bins, 0, 0, 1);
  return true;
}

}  // namespace qel
