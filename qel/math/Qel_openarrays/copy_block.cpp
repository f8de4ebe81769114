// Whole and block copies into an existing array of one to four dimensions.
#include "qel/math/Qel_openarrays/copy.h"
#include "qel/math/Qel_openarrays/internal/kernels.h"

namespace qel {

namespace {

using namespace openarrays_internal;

// Lo..Hi of Src to At in Dest; Whole copies all of Src (Lo and Hi are then ignored).
template <class A, size_t N = RankOf<A>>
int CopyBox(const A& Src, Shape<N> Lo, Shape<N> Hi, const Shape<N>& At, A& Dest, bool Whole) {
  // Src is measured and tested before Dest. Every refusal below comes before the first write,
  // which is what keeps Dest unchanged when a negative code is returned.
  const auto ss = Dims(Src);
  if (AnyZero(ss)) return -1;
  const auto ds = Dims(Dest);
  if (AnyZero(ds)) return -1;
  // Turns the whole-source request into an ordinary box from corner 0 to the last index of each
  // dimension, so both forms share the checks and the copying below.
  if (Whole) {
    Lo = {};
    for (size_t d = 0; d < N; ++d) Hi[d] = ss[d] - 1;
  }
  // Must come before the counts are formed: nothing later would notice a high coordinate below its
  // low one.
  if (!BoxInside(ss, Lo, Hi)) return -2;
  Shape<N> cnt;
  for (size_t d = 0; d < N; ++d) {
    // Both corners are inclusive, hence the + 1.
    cnt[d] = Hi[d] - Lo[d] + 1;
    // The box has to fit completely, as nothing is cut off. In a dimension of size 10, position 7
    // accepts a count of 3 (7 + 3 = 10) and refuses 4.
    if (At[d] < 0 || At[d] >= ds[d] || At[d] + cnt[d] > ds[d]) return -2;
  }
  ConvertRun op;  // memmove: overlapping runs of one vector are safe
  if constexpr (N > 1) {
    // Within one array the boxes may overlap across columns: copy from a snapshot so that
    // no element is read after it was overwritten.
    if (&Src == &Dest) {
      // The snapshot has the size of the box, not of the array, so its own low corner is at zero
      // in both copies: first out of Src at Lo, then into Dest at At.
      A box;
      ResizeTo(box, cnt.data());
      const Shape<N> zero{};
      ForEachRun2(Src, Lo.data(), box, zero.data(), cnt.data(), op);
      ForEachRun2(box, zero.data(), Dest, At.data(), cnt.data(), op);
      return 0;
    }
  }
  // Reached by one-dimensional arrays, including a copy within one vector, and by higher ranks
  // when Src and Dest are different objects.
  ForEachRun2(Src, Lo.data(), Dest, At.data(), cnt.data(), op);
  return 0;
}

// Whole-source form. The rank, and with it the number of coordinates in At, follows from the array
// type.
template <class A>
int CopyAll(const A& Src, const Shape<RankOf<A>>& At, A& Dest) {
  // The two empty corners are only placeholders; CopyBox replaces them once it knows the sizes of
  // Src.
  return CopyBox(Src, {}, {}, At, Dest, true);
}

// Block form: the corners are passed on unchanged and are checked in CopyBox against the sizes of
// Src.
template <class A>
int CopyPart(const A& Src, const Shape<RankOf<A>>& Lo, const Shape<RankOf<A>>& Hi, const Shape<RankOf<A>>& At,
             A& Dest) {
  return CopyBox(Src, Lo, Hi, At, Dest, false);
}

}  // namespace

// The braces build a one-coordinate shape from the position. The overloads from here on only pack
// their arguments into shapes and return the code of CopyBox.
int CopyArray(const TBoolArray& Src, int DestElem, TBoolArray& Dest) { return CopyAll(Src, {DestElem}, Dest); }
int CopyArray(const TDoubleArray& Src, int DestElem, TDoubleArray& Dest) { return CopyAll(Src, {DestElem}, Dest); }
int CopyArray(const TIntArray& Src, int DestElem, TIntArray& Dest) { return CopyAll(Src, {DestElem}, Dest); }

// A single element is copied by giving LowElem and HighElem the same value, since the range
// includes both ends.
int CopyArray(const TDoubleArray& Src, int LowElem, int HighElem, int DestElem, TDoubleArray& Dest) {
  return CopyPart(Src, {LowElem}, {HighElem}, {DestElem}, Dest);
}
int CopyArray(const TIntArray& Src, int LowElem, int HighElem, int DestElem, TIntArray& Dest) {
  return CopyPart(Src, {LowElem}, {HighElem}, {DestElem}, Dest);
}

// Coordinates are packed with the outermost index first, column before row, to match the nesting
// of the arrays; swapping them would still compile.
int CopyArray(const TBool2DArray& Src, int DestCol, int DestRow, TBool2DArray& Dest) {
  return CopyAll(Src, {DestCol, DestRow}, Dest);
}
int CopyArray(const TDouble2DArray& Src, int DestCol, int DestRow, TDouble2DArray& Dest) {
  return CopyAll(Src, {DestCol, DestRow}, Dest);
}
int CopyArray(const TInt2DArray& Src, int DestCol, int DestRow, TInt2DArray& Dest) {
  return CopyAll(Src, {DestCol, DestRow}, Dest);
}

// The box from column 1, row 0 to column 2, row 3 has counts {2, 4}. Placed at column 3, row 1 it
// needs a Dest of at least 5 columns and 5 rows.
int CopyArray(const TDouble2DArray& Src, int LowCol, int LowRow, int HighCol, int HighRow, int DestCol, int DestRow,
              TDouble2DArray& Dest) {
  return CopyPart(Src, {LowCol, LowRow}, {HighCol, HighRow}, {DestCol, DestRow}, Dest);
}
int CopyArray(const TInt2DArray& Src, int LowCol, int LowRow, int HighCol, int HighRow, int DestCol, int DestRow,
              TInt2DArray& Dest) {
  return CopyPart(Src, {LowCol, LowRow}, {HighCol, HighRow}, {DestCol, DestRow}, Dest);
}

// The layer is the third coordinate, after column and row.
int CopyArray(const TDouble3DArray& Src, int DestCol, int DestRow, int DestLayer, TDouble3DArray& Dest) {
  return CopyAll(Src, {DestCol, DestRow, DestLayer}, Dest);
}
int CopyArray(const TInt3DArray& Src, int DestCol, int DestRow, int DestLayer, TInt3DArray& Dest) {
  return CopyAll(Src, {DestCol, DestRow, DestLayer}, Dest);
}

// All arguments are plain ints, so the compiler cannot detect a mixed-up order: the complete low
// corner comes first, then the high corner, then the position.
int CopyArray(const TDouble3DArray& Src, int LowCol, int LowRow, int LowLayer, int HighCol, int HighRow, int HighLayer,
              int DestCol, int DestRow, int DestLayer, TDouble3DArray& Dest) {
  return CopyPart(Src, {LowCol, LowRow, LowLayer}, {HighCol, HighRow, HighLayer}, {DestCol, DestRow, DestLayer}, Dest);
}
int CopyArray(const TInt3DArray& Src, int LowCol, int LowRow, int LowLayer, int HighCol, int HighRow, int HighLayer,
              int DestCol, int DestRow, int DestLayer, TInt3DArray& Dest) {
  return CopyPart(Src, {LowCol, LowRow, LowLayer}, {HighCol, HighRow, HighLayer}, {DestCol, DestRow, DestLayer}, Dest);
}

// The time slot is the innermost index and therefore the last coordinate.
int CopyArray(const TDouble4DArray& Src, int DestCol, int DestRow, int DestLayer, int DestTSlot, TDouble4DArray& Dest) {
  return CopyAll(Src, {DestCol, DestRow, DestLayer, DestTSlot}, Dest);
}
int CopyArray(const TInt4DArray& Src, int DestCol, int DestRow, int DestLayer, int DestTSlot, TInt4DArray& Dest) {
  return CopyAll(Src, {DestCol, DestRow, DestLayer, DestTSlot}, Dest);
}

// Twelve coordinates form three shapes of four; each group must keep the order column, row, layer,
// time slot.
int CopyArray(const TDouble4DArray& Src, int LowCol, int LowRow, int LowLayer, int LowTSlot, int HighCol, int HighRow,
              int HighLayer, int HighTSlot, int DestCol, int DestRow, int DestLayer, int DestTSlot,
              TDouble4DArray& Dest) {
  return CopyPart(Src, {LowCol, LowRow, LowLayer, LowTSlot}, {HighCol, HighRow, HighLayer, HighTSlot},
                  {DestCol, DestRow, DestLayer, DestTSlot}, Dest);
}
// Same grouping as the double version, so a change to the argument order has to be made in both.
int CopyArray(const TInt4DArray& Src, int LowCol, int LowRow, int LowLayer, int LowTSlot, int HighCol, int HighRow,
              int HighLayer, int HighTSlot, int DestCol, int DestRow, int DestLayer, int DestTSlot, TInt4DArray& Dest) {
  return CopyPart(Src, {LowCol, LowRow, LowLayer, LowTSlot}, {HighCol, HighRow, HighLayer, HighTSlot},
                  {DestCol, DestRow, DestLayer, DestTSlot}, Dest);
}

}  // namespace qel
