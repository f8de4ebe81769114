// TVector: element-wise arithmetic, fills, sorting, searching and operations on two vectors.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "qel/math/Qel_math1/random.h"
#include "qel/math/Qel_vector/internal/numerics.h"
#include "qel/math/Qel_vector/vector.h"
#include "qel/platform/rtl/random.h"

namespace qel {

namespace vi = vector_internal;

void TVector::Add(const TVector* OtherVec) {
  vi::Elementwise(*this, OtherVec, [](double a, double b) { return a + b; });
}

void TVector::Subtract(const TVector* OtherVec) {
  vi::Elementwise(*this, OtherVec, [](double a, double b) { return a - b; });
}

void TVector::SMult(double scalar) {
  vi::Transform(*this, [scalar](double x) { return x * scalar; });
}

void TVector::AbsVal() {
  vi::Transform(*this, [](double x) { return std::fabs(x); });
}

void TVector::Fill(double value) { vi::Fill(*this, value); }

void TVector::FillSerial(double Offset, double Diff) { vi::FillSerial(*this, Offset, Diff); }

void TVector::Clear() { vi::Clear(*this); }

void TVector::FillRandomUniform(double RangeLow, double RangeHigh) {
  // Random() lies in [0, 1), so bounds 2 and 5 with a deviate of 0.5 give 2 + 3 * 0.5 = 3.5.
  // Reversed bounds make the span negative and still give values between the two.
  const double span = RangeHigh - RangeLow;
  for (double& x : FVec) x = RangeLow + span * Random();
  // The loop stores directly, so the flag and the event that SetVal would handle are dealt with
  // here, once for the whole fill.
  FIsEmpty = false;
  Changed();
}

void TVector::FillRandomGauss(double Mean, double StdDev) {
  // A StdDev of 0 gives Mean throughout but still draws one deviate per element, which advances
  // the generator.
  for (double& x : FVec) x = Mean + StdDev * GRandom();
  FIsEmpty = false;
  Changed();
}

void TVector::Mirror() { vi::Mirror(*this); }

void TVector::ShuffleElems() { vi::ShuffleElems(*this); }

double TVector::MeanCenter() {
  double mean = 0, variance = 0;
  // The mean must be complete before the first element changes. The elements 1, 2, 6 have the mean
  // 3 and become -2, -1, 3.
  MeanVar(0, 0, mean, variance);
  for (double& x : FVec) x -= mean;
  return mean;
}

// MeanVar gives a variance of 1.0 for fewer than three values, so such a vector is only centred: 4
// and 8 become -2 and 2 with stddev 1. When the spread is 0 the elements stay as they are, but
// mean and stddev are still returned.
void TVector::Standardize(double& mean, double& stddev) {
  double variance = 0;
  MeanVar(0, 0, mean, variance);
  stddev = std::sqrt(variance);
  if (stddev > 0)
    for (double& x : FVec) x = (x - mean) / stddev;
}

void TVector::QNormalize(double RefQuant, double& Median, double& QuantDiff) {
  // Both percentiles are read before any element is rewritten, since they depend on the original
  // values. With q = 6 and a median of 10, QuantDiff is 4 and an element 18 becomes 2. A RefQuant
  // of 50 gives the difference 0 and changes nothing.
  const double q = Percentile(RefQuant, 0, 0);
  Median = Percentile(50, 0, 0);
  QuantDiff = std::fabs(Median - q);
  if (QuantDiff > 0)
    for (double& x : FVec) x = (x - Median) / QuantDiff;
}

void TVector::SortElems(bool Ascending, int RangeFirst, int RangeLast) {
  vi::SortElems(*this, Ascending, RangeFirst, RangeLast);
}

int TVector::Find(int LowElem, int HighElem, double value) const { return vi::Find(*this, LowElem, HighElem, value); }

int TVector::FindExact(int LowElem, int HighElem, double value) const {
  return vi::FindExact(*this, LowElem, HighElem, value);
}

int TVector::FindInSortedVector(bool Ascending, double Value) const {
  return vi::FindInSortedVector(*this, Ascending, Value);
}

double TVector::DotProduct(const TVector* OtherVec) const { return vi::DotProduct(*this, OtherVec); }

double TVector::PearsonCorrCoeff(const TVector* OtherVec) const { return vi::PearsonCorrCoeff(*this, OtherVec); }

double TVector::Correlate(const TVector* OtherVec, int ElemShift) const {
  if (OtherVec == nullptr) return 0;
  // The overlap is the set of positions i for which i - ElemShift also exists in the other vector.
  // With 5 elements each, a shift of 2 gives 3..5, pairing 3 with 1; a shift of -2 gives 1..3,
  // pairing 1 with 3. The 64-bit arithmetic keeps extreme shifts from overflowing.
  const int64_t lo = std::max<int64_t>(1, int64_t{ElemShift} + 1);
  const int64_t hi = std::min<int64_t>(FNElem, int64_t{OtherVec->FNElem} + ElemShift);
  // A single shared position (hi equal to lo) also counts as no overlap. The sum below is not
  // divided by the number of pairs.
  if (hi <= lo) return 0;
  double s = 0;
  for (int64_t i = lo; i <= hi; ++i)
    s += FVec[static_cast<size_t>(i - 1)] * OtherVec->FVec[static_cast<size_t>(i - ElemShift - 1)];
  return s;
}

double TVector::EuclideanDistance(const TVector* OtherVec) const { return vi::EuclideanDistance(*this, OtherVec); }

}  // namespace qel
