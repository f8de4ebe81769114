// Constant, serial and diagonal fills of arrays of one to four dimensions.
#include "qel/math/Qel_openarrays/fill.h"

#include <algorithm>
#include <type_traits>

#include "qel/math/Qel_openarrays/internal/kernels.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

using namespace openarrays_internal;

// Fills a box given by its first index and its element count in each dimension; Cnt holds counts,
// not upper bounds. Callers check the box beforehand.
template <class A, class T>
void FillRuns(A& Data, T Value, const Shape<RankOf<A>>& Lo, const Shape<RankOf<A>>& Cnt) {
  using E = ElemOf<A>;
  // Converted once to the stored element type, so each run is a plain std::fill_n.
  const E v(Value);
  auto op = [v](E* p, Idx n) { std::fill_n(p, n, v); };
  ForEachRun(Data, Lo.data(), Cnt.data(), op);
}

// The empty braces make a start of all zeros, and the sizes themselves serve as counts, so the box
// is the whole array.
template <class A, class T>
int FillAll(A& Data, T Value) {
  const auto s = Dims(Data);
  if (AnyZero(s)) return -1;
  FillRuns(Data, Value, {}, s);
  return 0;
}

// Both bounds are inclusive. A pair of zeros means index 0 only, not the whole array as in the
// histograms and CopyToAt.
template <class A, class T>
int FillBox(A& Data, T Value, const Shape<RankOf<A>>& Lo, const Shape<RankOf<A>>& Hi) {
  const auto s = Dims(Data);
  if (AnyZero(s)) return -1;
  if (!BoxInside(s, Lo, Hi)) return -2;
  Shape<RankOf<A>> cnt;
  // Low 2 and high 5 give a count of 4.
  for (size_t d = 0; d < cnt.size(); ++d) cnt[d] = Hi[d] - Lo[d] + 1;
  FillRuns(Data, Value, Lo, cnt);
  return 0;
}

// Levels: how many sizes take part in the emptiness test.
template <class A, class T>
int Serial(A& Data, T Offset, T Diff, size_t Levels = RankOf<A>) {
  const auto s = Dims(Data);
  // Only the first Levels sizes are tested; a zero in a later one is not an error and simply
  // leaves nothing to number.
  if (AnyZero(s, Levels)) return -1;
  if constexpr (RankOf<A> == 1) {
    const size_t n = Data.size();
    if constexpr (std::is_integral_v<T>) {
      // Offset + i * Diff modulo 2^32, as a running sum (which the compiler vectorises).
      uint32_t v = static_cast<uint32_t>(Offset);
      // Unsigned arithmetic wraps by definition, whereas signed overflow is undefined: Offset
      // 2147483647 with Diff 1 continues at -2147483648.
      const auto step = static_cast<uint32_t>(Diff);
      for (size_t i = 0; i < n; ++i, v += step) Data[i] = static_cast<int32_t>(v);
    } else {
      // Each value is computed from its index, so rounding errors do not build up: with Offset 0
      // and Diff 0.1, element 10 is exactly 1.0, where ten additions would give
      // 0.9999999999999999.
      for (size_t i = 0; i < n; ++i) Data[i] = Offset + static_cast<double>(i) * Diff;
    }
  } else {
    // A running sum, as the matrix components' serial fills expect (rounding accumulates).
    T v = Offset;
    // v is captured by reference so that the numbering carries on from one run to the next. With
    // the runs visited in index order, 2 columns of 3 rows from 0 by 1 become 0, 1, 2 and 3, 4, 5.
    auto op = [&v, Diff](T* p, Idx n) {
      for (Idx i = 0; i < n; ++i) {
        p[i] = v;
        // Integers go through WrapAdd because a plain += could overflow, which is undefined for
        // signed types.
        if constexpr (std::is_integral_v<T>)
          v = WrapAdd(v, Diff);
        else
          v += Diff;
      }
    };
    const Shape<RankOf<A>> lo{};
    ForEachRun(Data, lo.data(), s.data(), op);
  }
  return 0;
}

// Sets the cells whose indices are all equal to Value and the others to zero.
template <class A, class T>
int Diag(A& Data, T Value) {
  const auto s = Dims(Data);
  if (AnyZero(s)) return -1;
  // Every dimension must have the same size, otherwise -2 is returned before anything is written.
  if (!std::all_of(s.begin(), s.end(), [&](Idx n) { return n == s[0]; })) return -2;
  // The clearing has to come first, as it covers the diagonal too.
  FillRuns(Data, T{}, {}, s);
  Shape<RankOf<A>> at;
  for (Idx i = 0; i < s[0]; ++i) {
    at.fill(i);
    // For size 3 in three dimensions this visits [0][0][0], [1][1][1] and [2][2][2]; a null
    // pointer means there is no such cell to set.
    if (auto* p = CellPtr(Data, at.data())) *p = Value;
  }
  return 0;
}

}  // namespace

// These forms fill the whole array and return -1 if any of its sizes is zero.
int FillArray(TBoolArray& Data, bool Value) { return FillAll(Data, Value); }
int FillArray(TBool2DArray& Data, bool Value) { return FillAll(Data, Value); }
int FillArray(TIntArray& Data, int Value) { return FillAll(Data, Value); }
int FillArray(TInt2DArray& Data, int Value) { return FillAll(Data, Value); }
int FillArray(TInt3DArray& Data, int Value) { return FillAll(Data, Value); }
int FillArray(TInt4DArray& Data, int Value) { return FillAll(Data, Value); }
int FillArray(TDoubleArray& Data, double Value) { return FillAll(Data, Value); }
int FillArray(TDouble2DArray& Data, double Value) { return FillAll(Data, Value); }
int FillArray(TDouble3DArray& Data, double Value) { return FillAll(Data, Value); }
int FillArray(TDouble4DArray& Data, double Value) { return FillAll(Data, Value); }

// The ranged forms add -2 for a box that is not inside the array, in which case nothing is
// written.
int FillArray(TIntArray& Data, int Value, int LowElem, int HighElem) {
  return FillBox(Data, Value, {LowElem}, {HighElem});
}
int FillArray(TDoubleArray& Data, double Value, int LowElem, int HighElem) {
  return FillBox(Data, Value, {LowElem}, {HighElem});
}
// All low bounds come before the high ones in the argument list, and each group becomes one index
// tuple, outermost dimension first.
int FillArray(TInt2DArray& Data, int Value, int LowCol, int LowRow, int HighCol, int HighRow) {
  return FillBox(Data, Value, {LowCol, LowRow}, {HighCol, HighRow});
}
int FillArray(TDouble2DArray& Data, double Value, int LowCol, int LowRow, int HighCol, int HighRow) {
  return FillBox(Data, Value, {LowCol, LowRow}, {HighCol, HighRow});
}
int FillArray(TInt3DArray& Data, int Value, int LowCol, int LowRow, int LowLayer, int HighCol, int HighRow,
              int HighLayer) {
  return FillBox(Data, Value, {LowCol, LowRow, LowLayer}, {HighCol, HighRow, HighLayer});
}
int FillArray(TDouble3DArray& Data, double Value, int LowCol, int LowRow, int LowLayer, int HighCol, int HighRow,
              int HighLayer) {
  return FillBox(Data, Value, {LowCol, LowRow, LowLayer}, {HighCol, HighRow, HighLayer});
}
int FillArray(TInt4DArray& Data, int Value, int LowCol, int LowRow, int LowLayer, int LowTSlot, int HighCol,
              int HighRow, int HighLayer, int HighTSlot) {
  return FillBox(Data, Value, {LowCol, LowRow, LowLayer, LowTSlot}, {HighCol, HighRow, HighLayer, HighTSlot});
}
int FillArray(TDouble4DArray& Data, double Value, int LowCol, int LowRow, int LowLayer, int LowTSlot, int HighCol,
              int HighRow, int HighLayer, int HighTSlot) {
  return FillBox(Data, Value, {LowCol, LowRow, LowLayer, LowTSlot}, {HighCol, HighRow, HighLayer, HighTSlot});
}

// The forms without Offset and Diff count 0, 1, 2 and so on.
int FillArraySerial(TIntArray& Data, int Offset, int Diff) { return Serial(Data, Offset, Diff); }
int FillArraySerial(TIntArray& Data) { return Serial(Data, 0, 1); }
int FillArraySerial(TInt2DArray& Data, int Offset, int Diff) { return Serial(Data, Offset, Diff); }
int FillArraySerial(TInt2DArray& Data) { return Serial(Data, 0, 1); }
int FillArraySerial(TInt3DArray& Data, int Offset, int Diff) { return Serial(Data, Offset, Diff); }
int FillArraySerial(TInt3DArray& Data) { return Serial(Data, 0, 1); }
int FillArraySerial(TDoubleArray& Data, double Offset, double Diff) { return Serial(Data, Offset, Diff); }
int FillArraySerial(TDoubleArray& Data) { return Serial(Data, 0.0, 1.0); }
int FillArraySerial(TDouble2DArray& Data, double Offset, double Diff) { return Serial(Data, Offset, Diff); }
int FillArraySerial(TDouble2DArray& Data) { return Serial(Data, 0.0, 1.0); }
int FillArraySerial(TDouble3DArray& Data, double Offset, double Diff) { return Serial(Data, Offset, Diff); }
int FillArraySerial(TDouble3DArray& Data) { return Serial(Data, 0.0, 1.0); }
// Only columns, rows and layers decide emptiness here; without time slots there is nothing
// to fill and the result is still 0.
int FillArraySerial(TDouble4DArray& Data, double Offset, double Diff) { return Serial(Data, Offset, Diff, 3); }

// An existing array is needed: its sizes are kept, and all its former contents are replaced.
int FillDiagArray(TDouble2DArray& Data, double Value) { return Diag(Data, Value); }
int FillDiagArray(TDouble3DArray& Data, double Value) { return Diag(Data, Value); }
int FillDiagArray(TDouble4DArray& Data, double Value) { return Diag(Data, Value); }
int FillDiagArray(TInt2DArray& Data, int Value) { return Diag(Data, Value); }
int FillDiagArray(TInt3DArray& Data, int Value) { return Diag(Data, Value); }
int FillDiagArray(TInt4DArray& Data, int Value) { return Diag(Data, Value); }

}  // namespace qel
