// Scalar arithmetic on arrays of one to four dimensions.
#include "qel/math/Qel_openarrays/scalararith.h"

#include <cmath>
#include <type_traits>

#include "qel/math/Qel_openarrays/internal/kernels.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

using namespace openarrays_internal;

// Dest := Op(Src element, Arg); Dest may be Src.
template <class Op, class A, class T>
int ToDest(const A& Src, T Arg, A& Dest) {
  // All sizes are taken before anything is written, so a source with a zero size returns -1 while
  // Dest still has its old contents.
  const auto s = Dims(Src);
  if (AnyZero(s)) return -1;
  using E = ElemOf<A>;
  // Works on one run of n neighbouring elements. Each src[i] is read before dst[i] is stored, so
  // the two pointers may be equal, which is what makes Dest = Src possible.
  auto op = [Arg](const E* src, E* dst, Idx n) {
    // The callers pair double arrays with a double and integer arrays with an int32_t, so the cast
    // keeps the value of Arg and selects the arithmetic of the element type.
    for (Idx i = 0; i < n; ++i) dst[i] = Op::Do(src[i], static_cast<E>(Arg));
  };
  CloneInto(Src, Dest, s.data(), op);
  return 0;
}

// Every element x := F(x); Levels: how many sizes decide emptiness.
template <class A, class F>
int InPlace(A& Data, F Fn, size_t Levels = RankOf<A>) {
  // Levels defaults to the full rank, so a zero in any dimension counts as empty. A smaller value
  // leaves the later dimensions untested.
  const auto s = Dims(Data);
  if (AnyZero(s, Levels)) return -1;
  using E = ElemOf<A>;
  // Fn is captured by reference, which is enough because op is used only during this call.
  auto op = [&Fn](E* p, Idx n) {
    for (Idx i = 0; i < n; ++i) p[i] = Fn(p[i]);
  };
  // Value-initialised, so the start corner is zero in every dimension; with the sizes in s as
  // counts the runs cover the whole array.
  const Shape<RankOf<A>> lo{};
  ForEachRun(Data, lo.data(), s.data(), op);
  return 0;
}

// The absolute value for either element type, chosen at compile time. Integers take WrapAbs
// because negating -2147483648 does not fit into 32 bits, and signed overflow is undefined in C++.
// Doubles take fabs, which clears the sign bit, so -0.0 becomes 0.0.
template <class T>
T Abs(T x) {
  if constexpr (std::is_integral_v<T>)
    return WrapAbs(x);
  else
    return std::fabs(x);
}

}  // namespace

// Only the operation is named; the array type is deduced from Src and Dest, which must therefore
// have the same rank and element type. {1.5, -2} times 2 gives {3, -4}.
int MultiplyArrayByScalar(const TDoubleArray& Src, double Factor, TDoubleArray& Dest) {
  return ToDest<OpMul>(Src, Factor, Dest);
}
int MultiplyArrayByScalar(const TDouble2DArray& Src, double Factor, TDouble2DArray& Dest) {
  return ToDest<OpMul>(Src, Factor, Dest);
}
int MultiplyArrayByScalar(const TDouble3DArray& Src, double Factor, TDouble3DArray& Dest) {
  return ToDest<OpMul>(Src, Factor, Dest);
}
int MultiplyArrayByScalar(const TDouble4DArray& Src, double Factor, TDouble4DArray& Dest) {
  return ToDest<OpMul>(Src, Factor, Dest);
}
// The product stays in 32 bits: 65536 * 65536 gives 0, and 2147483647 * 2 gives -2.
int MultiplyArrayByScalar(const TIntArray& Src, int32_t Factor, TIntArray& Dest) {
  return ToDest<OpMul>(Src, Factor, Dest);
}
int MultiplyArrayByScalar(const TInt2DArray& Src, int32_t Factor, TInt2DArray& Dest) {
  return ToDest<OpMul>(Src, Factor, Dest);
}
int MultiplyArrayByScalar(const TInt3DArray& Src, int32_t Factor, TInt3DArray& Dest) {
  return ToDest<OpMul>(Src, Factor, Dest);
}
int MultiplyArrayByScalar(const TInt4DArray& Src, int32_t Factor, TInt4DArray& Dest) {
  return ToDest<OpMul>(Src, Factor, Dest);
}
// The form without a destination goes through InPlace, so no second array is filled. It shares
// OpMul::Do with the copying form, which keeps the results of both alike.
int MultiplyArrayByScalar(TDoubleArray& Data, double Factor) {
  return InPlace(Data, [Factor](double x) { return OpMul::Do(x, Factor); });
}
int MultiplyArrayByScalar(TDouble2DArray& Data, double Factor) {
  return InPlace(Data, [Factor](double x) { return OpMul::Do(x, Factor); });
}
int MultiplyArrayByScalar(TDouble3DArray& Data, double Factor) {
  return InPlace(Data, [Factor](double x) { return OpMul::Do(x, Factor); });
}
int MultiplyArrayByScalar(TDouble4DArray& Data, double Factor) {
  return InPlace(Data, [Factor](double x) { return OpMul::Do(x, Factor); });
}
// The lambda takes and returns int32_t, so OpMul::Do sees two integers and no element passes
// through a double.
int MultiplyArrayByScalar(TIntArray& Data, int32_t Factor) {
  return InPlace(Data, [Factor](int32_t x) { return OpMul::Do(x, Factor); });
}
int MultiplyArrayByScalar(TInt2DArray& Data, int32_t Factor) {
  return InPlace(Data, [Factor](int32_t x) { return OpMul::Do(x, Factor); });
}
int MultiplyArrayByScalar(TInt3DArray& Data, int32_t Factor) {
  return InPlace(Data, [Factor](int32_t x) { return OpMul::Do(x, Factor); });
}
int MultiplyArrayByScalar(TInt4DArray& Data, int32_t Factor) {
  return InPlace(Data, [Factor](int32_t x) { return OpMul::Do(x, Factor); });
}
// Built like the scaling overloads with OpAdd in place of OpMul, so the empty check and the
// aliasing rule are those of ToDest.
int AddScalarToArray(const TDoubleArray& Src, double Scalar, TDoubleArray& Dest) {
  return ToDest<OpAdd>(Src, Scalar, Dest);
}
int AddScalarToArray(const TDouble2DArray& Src, double Scalar, TDouble2DArray& Dest) {
  return ToDest<OpAdd>(Src, Scalar, Dest);
}
int AddScalarToArray(const TDouble3DArray& Src, double Scalar, TDouble3DArray& Dest) {
  return ToDest<OpAdd>(Src, Scalar, Dest);
}
int AddScalarToArray(const TDouble4DArray& Src, double Scalar, TDouble4DArray& Dest) {
  return ToDest<OpAdd>(Src, Scalar, Dest);
}
// The sum wraps at the ends of the range: 2147483647 + 1 gives -2147483648.
int AddScalarToArray(const TIntArray& Src, int32_t Scalar, TIntArray& Dest) { return ToDest<OpAdd>(Src, Scalar, Dest); }
int AddScalarToArray(const TInt2DArray& Src, int32_t Scalar, TInt2DArray& Dest) {
  return ToDest<OpAdd>(Src, Scalar, Dest);
}
int AddScalarToArray(const TInt3DArray& Src, int32_t Scalar, TInt3DArray& Dest) {
  return ToDest<OpAdd>(Src, Scalar, Dest);
}
int AddScalarToArray(const TInt4DArray& Src, int32_t Scalar, TInt4DArray& Dest) {
  return ToDest<OpAdd>(Src, Scalar, Dest);
}
// The in-place counterpart of AddScalarToArray, with the same OpAdd::Do. A negative Increment
// subtracts: {5, 1} with -2 becomes {3, -1}.
int IncArray(TDoubleArray& Data, double Increment) {
  return InPlace(Data, [Increment](double x) { return OpAdd::Do(x, Increment); });
}
int IncArray(TDouble2DArray& Data, double Increment) {
  return InPlace(Data, [Increment](double x) { return OpAdd::Do(x, Increment); });
}
int IncArray(TDouble3DArray& Data, double Increment) {
  return InPlace(Data, [Increment](double x) { return OpAdd::Do(x, Increment); });
}
int IncArray(TDouble4DArray& Data, double Increment) {
  return InPlace(Data, [Increment](double x) { return OpAdd::Do(x, Increment); });
}
int IncArray(TIntArray& Data, int32_t Increment) {
  return InPlace(Data, [Increment](int32_t x) { return OpAdd::Do(x, Increment); });
}
int IncArray(TInt2DArray& Data, int32_t Increment) {
  return InPlace(Data, [Increment](int32_t x) { return OpAdd::Do(x, Increment); });
}
int IncArray(TInt3DArray& Data, int32_t Increment) {
  return InPlace(Data, [Increment](int32_t x) { return OpAdd::Do(x, Increment); });
}
int IncArray(TInt4DArray& Data, int32_t Increment) {
  return InPlace(Data, [Increment](int32_t x) { return OpAdd::Do(x, Increment); });
}
// ElemOf takes the parameter type from the array, so the matching branch of Abs is compiled and no
// element is converted on the way.
int AbsValArray(TDoubleArray& Data) {
  return InPlace(Data, [](ElemOf<TDoubleArray> x) { return Abs(x); });
}
int AbsValArray(TDouble2DArray& Data) {
  return InPlace(Data, [](ElemOf<TDouble2DArray> x) { return Abs(x); });
}
int AbsValArray(TDouble3DArray& Data) {
  return InPlace(Data, [](ElemOf<TDouble3DArray> x) { return Abs(x); });
}
int AbsValArray(TDouble4DArray& Data) {
  return InPlace(Data, [](ElemOf<TDouble4DArray> x) { return Abs(x); });
}
int AbsValArray(TIntArray& Data) {
  return InPlace(Data, [](ElemOf<TIntArray> x) { return Abs(x); });
}
int AbsValArray(TInt2DArray& Data) {
  return InPlace(Data, [](ElemOf<TInt2DArray> x) { return Abs(x); });
}
int AbsValArray(TInt3DArray& Data) {
  return InPlace(Data, [](ElemOf<TInt3DArray> x) { return Abs(x); });
}
int AbsValArray(TInt4DArray& Data) {
  return InPlace(Data, [](ElemOf<TInt4DArray> x) { return Abs(x); });
}
// Only an exact zero is replaced: {4, 0, -0.5} with ValueForZero 9 becomes {0.25, 9, -2}. A tiny x
// such as 1e-310 is still divided and gives infinity. NaN passes the != test and so reaches the
// division.
int ReciprocalArray(TDoubleArray& Data, double ValueForZero) {
  return InPlace(Data, [ValueForZero](double x) { return x != 0.0 ? 1.0 / x : ValueForZero; });
}
int ReciprocalArray(TDouble2DArray& Data, double ValueForZero) {
  return InPlace(Data, [ValueForZero](double x) { return x != 0.0 ? 1.0 / x : ValueForZero; });
}
int ReciprocalArray(TDouble3DArray& Data, double ValueForZero) {
  return InPlace(Data, [ValueForZero](double x) { return x != 0.0 ? 1.0 / x : ValueForZero; });
}
// The 3 is the Levels argument of InPlace. Sizes 2, 3, 4, 0 therefore pass the empty check and
// give 0, where the other four-dimensional routines here return -1. Dropping the argument would
// change that result.
int ReciprocalArray(TDouble4DArray& Data, double ValueForZero) {
  return InPlace(
      Data, [ValueForZero](double x) { return x != 0.0 ? 1.0 / x : ValueForZero; }, 3);
}

// The operator ! yields a plain bool, which is converted back to the element type, so whatever an
// element held, the stored result is one of the two truth values.
int InvertArray(TBoolArray& Data) {
  return InPlace(Data, [](Boolean x) { return Boolean(!x); });
}
int InvertArray(TBool2DArray& Data) {
  return InPlace(Data, [](Boolean x) { return Boolean(!x); });
}

}  // namespace qel
