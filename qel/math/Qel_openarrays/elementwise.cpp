// Element-wise arithmetic between two arrays of the same shape.
#include "qel/math/Qel_openarrays/elementwise.h"

#include <cstdint>

#include "qel/math/Qel_openarrays/internal/kernels.h"

namespace qel {

namespace {

using namespace openarrays_internal;

// Dest[i] := Op(Data1[i], Data2[i]) over the shape; Dest may be either input (each result uses
// only its own indices, read before the store).
template <class Op, class A>
void Combine(const A& Data1, const A& Data2, A& Dest, const Idx* S) {
  // Gives every level of Dest the size in S. If Dest is also an input, cells added to a short
  // column are zero, the same value a missing cell counts as, so the result does not depend on the
  // aliasing.
  Dest.resize(static_cast<size_t>(S[0]));
  for (size_t i = 0; i < Dest.size(); ++i) {
    if constexpr (RankOf<A> == 1) {
      // A ragged input lacks cells; they count as 0.
      const auto a = i < Data1.size() ? Data1[i] : ElemOf<A>{};
      const auto b = i < Data2.size() ? Data2[i] : ElemOf<A>{};
      Dest[i] = Op::Do(a, b);
    } else {
      // Both branches of the conditionals below are const lvalues, so the subarrays are passed by
      // reference without a copy. S + 1 hands the remaining sizes to the next level; S must hold
      // one size per dimension.
      static const typename A::value_type none{};
      Combine<Op>(i < Data1.size() ? Data1[i] : none, i < Data2.size() ? Data2[i] : none, Dest[i], S + 1);
    }
  }
}

// Checks both shapes before Combine may touch Dest, so a refused call leaves Dest as it was.
template <class Op, class A>
int Elementwise(const A& Data1, const A& Data2, A& Dest) {
  const auto s1 = Dims(Data1), s2 = Dims(Data2);
  // An empty input against a filled one is thus -1, not -2, although the shapes differ too.
  if (AnyZero(s1) || AnyZero(s2)) return -1;
  if (s1 != s2) return -2;
  // The sizes were taken before Dest is resized, so they stay valid when Dest is one of the
  // inputs.
  Combine<Op>(Data1, Data2, Dest, s1.data());
  return 0;
}

}  // namespace

// The overloads differ only in element type and rank, which the templates deduce from the array
// type. {1, 2} and {3, 4} give {4, 6}.
int AddArrays(const TDoubleArray& Data1, const TDoubleArray& Data2, TDoubleArray& Dest) {
  return Elementwise<OpAdd>(Data1, Data2, Dest);
}
int AddArrays(const TDouble2DArray& Data1, const TDouble2DArray& Data2, TDouble2DArray& Dest) {
  return Elementwise<OpAdd>(Data1, Data2, Dest);
}
int AddArrays(const TDouble3DArray& Data1, const TDouble3DArray& Data2, TDouble3DArray& Dest) {
  return Elementwise<OpAdd>(Data1, Data2, Dest);
}
int AddArrays(const TDouble4DArray& Data1, const TDouble4DArray& Data2, TDouble4DArray& Dest) {
  return Elementwise<OpAdd>(Data1, Data2, Dest);
}
int AddArrays(const TIntArray& Data1, const TIntArray& Data2, TIntArray& Dest) {
  return Elementwise<OpAdd>(Data1, Data2, Dest);
}
int AddArrays(const TInt2DArray& Data1, const TInt2DArray& Data2, TInt2DArray& Dest) {
  return Elementwise<OpAdd>(Data1, Data2, Dest);
}
int AddArrays(const TInt3DArray& Data1, const TInt3DArray& Data2, TInt3DArray& Dest) {
  return Elementwise<OpAdd>(Data1, Data2, Dest);
}
int AddArrays(const TInt4DArray& Data1, const TInt4DArray& Data2, TInt4DArray& Dest) {
  return Elementwise<OpAdd>(Data1, Data2, Dest);
}

// Operand order matters here: {5, 7} and {1, 2} give {4, 5}. Dest may still be Data2, because both
// operands are read before the store.
int SubtractArrays(const TDoubleArray& Data1, const TDoubleArray& Data2, TDoubleArray& Dest) {
  return Elementwise<OpSub>(Data1, Data2, Dest);
}
int SubtractArrays(const TDouble2DArray& Data1, const TDouble2DArray& Data2, TDouble2DArray& Dest) {
  return Elementwise<OpSub>(Data1, Data2, Dest);
}
int SubtractArrays(const TDouble3DArray& Data1, const TDouble3DArray& Data2, TDouble3DArray& Dest) {
  return Elementwise<OpSub>(Data1, Data2, Dest);
}
int SubtractArrays(const TDouble4DArray& Data1, const TDouble4DArray& Data2, TDouble4DArray& Dest) {
  return Elementwise<OpSub>(Data1, Data2, Dest);
}
int SubtractArrays(const TIntArray& Data1, const TIntArray& Data2, TIntArray& Dest) {
  return Elementwise<OpSub>(Data1, Data2, Dest);
}
int SubtractArrays(const TInt2DArray& Data1, const TInt2DArray& Data2, TInt2DArray& Dest) {
  return Elementwise<OpSub>(Data1, Data2, Dest);
}
int SubtractArrays(const TInt3DArray& Data1, const TInt3DArray& Data2, TInt3DArray& Dest) {
  return Elementwise<OpSub>(Data1, Data2, Dest);
}
int SubtractArrays(const TInt4DArray& Data1, const TInt4DArray& Data2, TInt4DArray& Dest) {
  return Elementwise<OpSub>(Data1, Data2, Dest);
}

// Offered for one and two dimensions only, while sums and differences go up to four. {2, 3} and
// {4, 5} give {8, 15}.
int MultiplyArraysElemw(const TDoubleArray& Data1, const TDoubleArray& Data2, TDoubleArray& Dest) {
  return Elementwise<OpMul>(Data1, Data2, Dest);
}
int MultiplyArraysElemw(const TDouble2DArray& Data1, const TDouble2DArray& Data2, TDouble2DArray& Dest) {
  return Elementwise<OpMul>(Data1, Data2, Dest);
}
int MultiplyArraysElemw(const TIntArray& Data1, const TIntArray& Data2, TIntArray& Dest) {
  return Elementwise<OpMul>(Data1, Data2, Dest);
}
int MultiplyArraysElemw(const TInt2DArray& Data1, const TInt2DArray& Data2, TInt2DArray& Dest) {
  return Elementwise<OpMul>(Data1, Data2, Dest);
}

}  // namespace qel
