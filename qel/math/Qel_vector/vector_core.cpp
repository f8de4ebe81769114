// TVector: construction, sizing, element access (also in place for the library's units), length,
// dichotomy and copies.
#include <cstdint>

#include "qel/math/Qel_vector/internal/core.h"
#include "qel/math/Qel_vector/vector.h"
#include "qel/math/internal/vectorstore.h"

namespace qel {

namespace vi = vector_internal;

// The member initialisers set FNElem to 1 but leave FVec empty. Construct has to bring the two
// into line, because GetVal and SetVal check positions against FNElem alone before they index
// FVec.
TVector::TVector(TComponent* AOwner) : TComponent(AOwner) { vi::Construct(*this); }

TVector::~TVector() = default;

void TVector::Assign(const TPersistent* Source) {
  // A false result means that Source is not a TVector, and only then does the inherited Assign get
  // its turn. For a matching source the lambda does the whole copy.
  if (!AssignSameClass<TVector>(*this, Source, [this](const TVector& src) { vi::CopyAll(*this, src); }))
    TComponent::Assign(Source);
}

void TVector::AssignTo(TPersistent* Dest) const {
  if (!AssignToSameClass<TVector>(*this, Dest)) TComponent::AssignTo(Dest);
}

void TVector::SetVecSize(int n) {
  if (n >= 1 && n != FNElem) Resize(n);
}

bool TVector::Resize(int NE) { return vi::Resize(*this, NE); }

int TVector::MakeValidElemRange(int& LowElem, int& HighElem) const {
  return vi::MakeValidElemRange(*this, LowElem, HighElem);
}

double TVector::CalcVecLeng() const { return vi::CalcVecLeng(*this); }

// Multiplies each element by x / len: (3, 4) has length 5, so x = 10 gives the factor 2 and (6,
// 8). A negative x also reverses the direction. With x = 0 the elements become zero, and a later
// call can no longer restore the direction.
void TVector::SetVecLeng(double x) {
  const double len = CalcVecLeng();
  // Written as a negated comparison so that a NaN length is turned away together with zero, before
  // the division.
  if (!(len > 0)) return;
  const double f = x / len;
  // The elements are written directly rather than through SetVal, which would fire OnChange for
  // each one. IsEmpty keeps its value.
  for (double& e : FVec) e *= f;
  Changed();
}

bool TVector::IsDichotomous(double& v1, double& v2) const { return vi::IsDichotomous(*this, v1, v2); }

void TVector::Clone(const TVector* VecSource) { vi::Clone(*this, VecSource); }

int TVector::CopyFrom(const TVector* Src, int SrcElemLo, int SrcElemHi, int DestElem) {
  return vi::CopyFromVector(*this, Src, SrcElemLo, SrcElemHi, DestElem);
}

int TVector::CopyFrom(const TDoubleArray& Src, int SrcElemLo, int SrcElemHi, int DestElem) {
  return vi::CopyFromArray(*this, Src, SrcElemLo, SrcElemHi, DestElem);
}

void TVector::CopyFrom2DArrayRow(const TDouble2DArray& SrcArray, int Row, int FirstCol, int LastCol, int DestElem) {
  vi::CopyFrom2DArrayRow(*this, SrcArray, Row, FirstCol, LastCol, DestElem);
}

void TVector::CopyFrom2DArrayColumn(const TDouble2DArray& SrcArray, int Col, int FirstRow, int LastRow, int DestElem) {
  vi::CopyFrom2DArrayColumn(*this, SrcArray, Col, FirstRow, LastRow, DestElem);
}

void TVector::CopyToArray(TDoubleArray& DestArray, int LowElem, int HighElem, int DestElem) const {
  vi::CopyToArray(*this, DestArray, LowElem, HighElem, DestElem);
}

void TVector::CopyToArray(TDouble2DArray& DestArray, int LowElem, int HighElem, int DestCol, int DestRow,
                          bool AsColumn) const {
  vi::CopyToArray(*this, DestArray, LowElem, HighElem, DestCol, DestRow, AsColumn);
}

// Position 1 of the vector is index 0 of the returned pointer. A resize may move the storage, so
// the pointer must not be kept across one.
const double* numorix_internal::ElementsOf(const TVector& v) { return vi::Access::Vec(v).data(); }
// Writes through this pointer bypass SetVal: they neither clear IsEmpty nor fire OnChange, which
// is left to the calling code.
double* numorix_internal::ElementsOf(TVector& v) { return vi::Access::Vec(v).data(); }

}  // namespace qel
