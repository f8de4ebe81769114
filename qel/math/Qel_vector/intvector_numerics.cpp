// TIntVector: element-wise arithmetic, fills, sorting, searching and operations on two vectors,
// wrapping in 32 bits.
#include <algorithm>
#include <cstdint>

#include "qel/math/Qel_vector/internal/numerics.h"
#include "qel/math/Qel_vector/intvector.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace vi = vector_internal;

// The helper applies WrapAdd to pairs of elements. A plain signed + would be undefined on
// overflow, whereas wrapping turns 2147483647 + 1 into -2147483648.
void TIntVector::Add(const TIntVector* OtherVec) { vi::Elementwise(*this, OtherVec, WrapAdd); }

void TIntVector::Subtract(const TIntVector* OtherVec) { vi::Elementwise(*this, OtherVec, WrapSub); }

// The product keeps its low 32 bits: 65536 times 65536 gives 0.
void TIntVector::SMult(int32_t scalar) {
  vi::Transform(*this, [scalar](int32_t x) { return WrapMul(x, scalar); });
}

void TIntVector::AbsVal() { vi::Transform(*this, WrapAbs); }

void TIntVector::Fill(int32_t value) { vi::Fill(*this, value); }

void TIntVector::FillSerial(int32_t Offset, int32_t Diff) { vi::FillSerial(*this, Offset, Diff); }

void TIntVector::Clear() { vi::Clear(*this); }

void TIntVector::Mirror() { vi::Mirror(*this); }

void TIntVector::ShuffleElems() { vi::ShuffleElems(*this); }

void TIntVector::SortElems(bool Ascending, int RangeFirst, int RangeLast) {
  vi::SortElems(*this, Ascending, RangeFirst, RangeLast);
}

int TIntVector::Find(int LowElem, int HighElem, int32_t value) const {
  return vi::Find(*this, LowElem, HighElem, value);
}

int TIntVector::FindExact(int LowElem, int HighElem, int32_t value) const {
  return vi::FindExact(*this, LowElem, HighElem, value);
}

int TIntVector::FindInSortedVector(bool Ascending, int32_t Value) const {
  return vi::FindInSortedVector(*this, Ascending, Value);
}

int32_t TIntVector::DotProduct(const TIntVector* OtherVec) const { return vi::DotProduct(*this, OtherVec); }

double TIntVector::PearsonCorrCoeff(const TIntVector* OtherVec) const { return vi::PearsonCorrCoeff(*this, OtherVec); }

// Element i is paired with element i + ElemShift of OtherVec. With 5 elements here, 4 there and a
// shift of 2, i runs from 1 to 2 (pairs 1-3 and 2-4); with -2 it runs from 3 to 5 (pairs 3-1, 4-2
// and 5-3).
int32_t TIntVector::Correlate(const TIntVector* OtherVec, int ElemShift) const {
  if (OtherVec == nullptr) return 0;
  // Only the positions i with i + ElemShift inside OtherVec contribute.
  const int64_t lo = std::max<int64_t>(1, 1 - int64_t{ElemShift});
  // Taken in 64 bits because subtracting a shift near the int limits would overflow an int.
  const int64_t hi = std::min<int64_t>(FNElem, int64_t{OtherVec->FNElem} - ElemShift);
  // Unsigned, since its overflow is defined as wrapping.
  uint32_t s = 0;
  // The bounds keep both indices inside their vectors, so FVec is read without the check in
  // GetVal. Without overlap lo exceeds hi and the sum stays 0.
  for (int64_t i = lo; i <= hi; ++i)
    s += static_cast<uint32_t>(FVec[static_cast<size_t>(i - 1)]) *
         static_cast<uint32_t>(OtherVec->FVec[static_cast<size_t>(i + ElemShift - 1)]);
  // Sums from 2147483648 up come back negative, that one as -2147483648.
  return static_cast<int32_t>(s);
}

double TIntVector::EuclideanDistance(const TIntVector* OtherVec) const {
  return vi::EuclideanDistance(*this, OtherVec);
}

}  // namespace qel
