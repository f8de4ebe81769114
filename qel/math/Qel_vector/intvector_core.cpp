// TIntVector: construction, sizing, element access, length, dichotomy and copies.
#include <cstdint>

#include "qel/math/Qel_vector/internal/core.h"
#include "qel/math/Qel_vector/intvector.h"

namespace qel {

namespace vi = vector_internal;

// The member initialisers leave FNElem at 1 while FVec has no storage yet, so no element may be
// read or set before vi::Construct has run.
TIntVector::TIntVector(TComponent* AOwner) : TComponent(AOwner) { vi::Construct(*this); }

TIntVector::~TIntVector() = default;

void TIntVector::Assign(const TPersistent* Source) {
  // The lambda copies the data when the helper accepts Source as a TIntVector; a false result
  // passes Source on to the base class.
  if (!AssignSameClass<TIntVector>(*this, Source, [this](const TIntVector& src) { vi::CopyAll(*this, src); }))
    TComponent::Assign(Source);
}

// The opposite direction to Assign: here this object is the source and Dest is written.
void TIntVector::AssignTo(TPersistent* Dest) const {
  if (!AssignToSameClass<TIntVector>(*this, Dest)) TComponent::AssignTo(Dest);
}

// Sizes below 1 and the present size are ignored, so with 5 elements 0 and 5 do nothing and 8
// calls Resize(8). The result of Resize is dropped; callers who need it call Resize directly.
void TIntVector::SetIntVecSize(int n) {
  if (n >= 1 && n != FNElem) Resize(n);
}

bool TIntVector::Resize(int NE) { return vi::Resize(*this, NE); }

// Both bounds are corrected in place in the caller's variables. SaveToStream depends on this, as
// it takes LowElem - 1 as its first index straight after the call.
int TIntVector::MakeValidElemRange(int& LowElem, int& HighElem) const {
  return vi::MakeValidElemRange(*this, LowElem, HighElem);
}

double TIntVector::CalcVecLeng() const { return vi::CalcVecLeng(*this); }

bool TIntVector::IsDichotomous(int32_t& v1, int32_t& v2) const { return vi::IsDichotomous(*this, v1, v2); }

void TIntVector::Clone(const TIntVector* VecSource) { vi::Clone(*this, VecSource); }

int TIntVector::CopyFrom(const TIntVector* Src, int SrcElemLo, int SrcElemHi, int DestElem) {
  return vi::CopyFromVector(*this, Src, SrcElemLo, SrcElemHi, DestElem);
}

int TIntVector::CopyFrom(const TIntArray& Src, int SrcElemLo, int SrcElemHi, int DestElem) {
  return vi::CopyFromArray(*this, Src, SrcElemLo, SrcElemHi, DestElem);
}

void TIntVector::CopyFrom2DArrayRow(const TInt2DArray& SrcArray, int Row, int FirstCol, int LastCol, int DestElem) {
  vi::CopyFrom2DArrayRow(*this, SrcArray, Row, FirstCol, LastCol, DestElem);
}

void TIntVector::CopyFrom2DArrayColumn(const TInt2DArray& SrcArray, int Col, int FirstRow, int LastRow, int DestElem) {
  vi::CopyFrom2DArrayColumn(*this, SrcArray, Col, FirstRow, LastRow, DestElem);
}

void TIntVector::CopyToArray(TIntArray& DestArray, int LowElem, int HighElem, int DestElem) const {
  vi::CopyToArray(*this, DestArray, LowElem, HighElem, DestElem);
}

// DestCol comes before DestRow; both are int, so the compiler will not notice a swapped pair.
void TIntVector::CopyToArray(TInt2DArray& DestArray, int LowElem, int HighElem, int DestCol, int DestRow,
                             bool AsColumn) const {
  vi::CopyToArray(*this, DestArray, LowElem, HighElem, DestCol, DestRow, AsColumn);
}

}  // namespace qel
