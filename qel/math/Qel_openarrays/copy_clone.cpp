// Clones with element conversion, reversed clones, boolean-to-number arrays, comparison.
#include <algorithm>
#include <type_traits>

#include "qel/math/Qel_openarrays/copy.h"
#include "qel/math/Qel_openarrays/internal/kernels.h"

namespace qel {

namespace {

using namespace openarrays_internal;

// Shared body of the CloneArray overloads for every rank and element pair. The sizes of Src are
// read first, so an empty source is refused before Dest is resized.
template <class S, class D>
int Clone(const S& Src, D& Dest) {
  const auto dims = Dims(Src);
  if (AnyZero(dims)) return -1;
  // Addresses are compared only if both types are equal; for different types the comparison would
  // not compile, and the two cannot be the same array.
  if constexpr (std::is_same_v<S, D>) {
    // An array is already its own clone, so this counts as success and nothing is resized or
    // copied.
    if (&Src == &Dest) return 0;
  }
  // Element conversion is left to this operation, which is why one template serves both plain and
  // converting clones.
  ConvertRun op;
  CloneInto(Src, Dest, dims.data(), op);
  return 0;
}

// One-dimensional only. The length is taken before Dest is touched, and an empty Src leaves Dest
// as it was.
template <class S, class D>
int CloneReversed(const S& Src, D& Dest) {
  const size_t n = Src.size();
  if (n == 0) return -1;
  if constexpr (std::is_same_v<S, D>) {
    if (&Src == &Dest) {
      // The element loop below would read values it has already replaced: 1, 2, 3 would become 3,
      // 2, 3 instead of 3, 2, 1. Reversing in place swaps pairs and avoids this.
      std::reverse(Dest.begin(), Dest.end());
      return 0;
    }
  }
  // Done only after the same-array case has returned, so resizing Dest cannot disturb Src.
  Dest.resize(n);
  if constexpr (std::is_same_v<typename S::value_type, double> && std::is_same_v<typename D::value_type, int32_t>) {
    // The vector conversion, then the reversal in place (Src and Dest differ in type).
    RoundIntArray(Src.data(), Dest.data(), n);
    // Rounding treats each element on its own, so reversing afterwards gives the same result as
    // reversing first: 0.5, 1.5 round half to even to 0, 2 and end as 2, 0.
    std::reverse(Dest.begin(), Dest.end());
  } else {
    // With n = 3 the source index runs 2, 1, 0. It cannot wrap below zero, because i stays below
    // n.
    for (size_t i = 0; i < n; ++i) Dest[i] = Convert<typename D::value_type>(Src[n - 1 - i]);
  }
  return 0;
}

// Both values share the type T, which is also the element type of Dest, so the numbers are stored
// without conversion. Source and destination differ in type, so no same-array case is needed.
template <class S, class T, class D>
int BoolToNum(const S& Src, T FalseValue, T TrueValue, D& Dest) {
  const auto dims = Dims(Src);
  if (AnyZero(dims)) return -1;
  // Works on one contiguous run of n elements and knows nothing about dimensions; CloneInto
  // supplies the runs, so vectors and two-dimensional arrays use the same code.
  auto op = [FalseValue, TrueValue](const Boolean* s, T* d, Idx n) {
    for (Idx i = 0; i < n; ++i) d[i] = s[i] ? TrueValue : FalseValue;
  };
  CloneInto(Src, Dest, dims.data(), op);
  return 0;
}

}  // namespace

// For these same-type pairs, up to the four-dimensional integers, Clone includes the test for
// cloning an array onto itself.
int CloneArray(const TBoolArray& Src, TBoolArray& Dest) { return Clone(Src, Dest); }
int CloneArray(const TBool2DArray& Src, TBool2DArray& Dest) { return Clone(Src, Dest); }
int CloneArray(const TDoubleArray& Src, TDoubleArray& Dest) { return Clone(Src, Dest); }
int CloneArray(const TDouble2DArray& Src, TDouble2DArray& Dest) { return Clone(Src, Dest); }
int CloneArray(const TDouble3DArray& Src, TDouble3DArray& Dest) { return Clone(Src, Dest); }
int CloneArray(const TDouble4DArray& Src, TDouble4DArray& Dest) { return Clone(Src, Dest); }
int CloneArray(const TIntArray& Src, TIntArray& Dest) { return Clone(Src, Dest); }
int CloneArray(const TInt2DArray& Src, TInt2DArray& Dest) { return Clone(Src, Dest); }
int CloneArray(const TInt3DArray& Src, TInt3DArray& Dest) { return Clone(Src, Dest); }
int CloneArray(const TInt4DArray& Src, TInt4DArray& Dest) { return Clone(Src, Dest); }
// From here on the element types differ, so the overload, and with it the conversion, is chosen by
// the type of Dest.
int CloneArray(const TSingleArray& Src, TDoubleArray& Dest) { return Clone(Src, Dest); }
int CloneArray(const TDoubleArray& Src, TSingleArray& Dest) { return Clone(Src, Dest); }
// Narrowing to integers can lose information: fractions are rounded and values beyond 32 bits are
// clamped, so cloning back need not restore Src.
int CloneArray(const TDoubleArray& Src, TIntArray& Dest) { return Clone(Src, Dest); }
int CloneArray(const TDouble2DArray& Src, TInt2DArray& Dest) { return Clone(Src, Dest); }
int CloneArray(const TDouble3DArray& Src, TInt3DArray& Dest) { return Clone(Src, Dest); }
int CloneArray(const TDouble4DArray& Src, TInt4DArray& Dest) { return Clone(Src, Dest); }
// Every 32-bit integer has an exact double, so this direction loses nothing.
int CloneArray(const TIntArray& Src, TDoubleArray& Dest) { return Clone(Src, Dest); }
int CloneArray(const TInt2DArray& Src, TDouble2DArray& Dest) { return Clone(Src, Dest); }
int CloneArray(const TInt3DArray& Src, TDouble3DArray& Dest) { return Clone(Src, Dest); }
int CloneArray(const TInt4DArray& Src, TDouble4DArray& Dest) { return Clone(Src, Dest); }

// The same-type pairs may be reversed onto themselves; the mixed pairs further down always write
// to a separate array.
int CloneAndReverseArray(const TBoolArray& Src, TBoolArray& Dest) { return CloneReversed(Src, Dest); }
int CloneAndReverseArray(const TIntArray& Src, TIntArray& Dest) { return CloneReversed(Src, Dest); }
int CloneAndReverseArray(const TDoubleArray& Src, TDoubleArray& Dest) { return CloneReversed(Src, Dest); }
int CloneAndReverseArray(const TSingleArray& Src, TDoubleArray& Dest) { return CloneReversed(Src, Dest); }
int CloneAndReverseArray(const TDoubleArray& Src, TSingleArray& Dest) { return CloneReversed(Src, Dest); }
// The one pair that takes the rounding branch of CloneReversed; the others convert element by
// element.
int CloneAndReverseArray(const TDoubleArray& Src, TIntArray& Dest) { return CloneReversed(Src, Dest); }
int CloneAndReverseArray(const TIntArray& Src, TDoubleArray& Dest) { return CloneReversed(Src, Dest); }

// The types of the two values and of Dest must agree on int or on double, which selects the
// overload.
int BoolToNumArray(const TBoolArray& Src, int FalseValue, int TrueValue, TIntArray& Dest) {
  return BoolToNum(Src, FalseValue, TrueValue, Dest);
}
int BoolToNumArray(const TBoolArray& Src, double FalseValue, double TrueValue, TDoubleArray& Dest) {
  return BoolToNum(Src, FalseValue, TrueValue, Dest);
}
// The value for false comes first here too; exchanging the two arguments compiles and inverts the
// result.
int BoolToNumArray(const TBool2DArray& Src, int FalseValue, int TrueValue, TInt2DArray& Dest) {
  return BoolToNum(Src, FalseValue, TrueValue, Dest);
}
int BoolToNumArray(const TBool2DArray& Src, double FalseValue, double TrueValue, TDouble2DArray& Dest) {
  return BoolToNum(Src, FalseValue, TrueValue, Dest);
}

// For rectangular arrays, comparing the vectors is exactly the level-by-level comparison of
// sizes followed by the elements in index order; it also stays inside ragged arrays.
bool EqualArrays(const TIntArray& Data1, const TIntArray& Data2) { return Data1 == Data2; }
// Vector equality compares the number of columns first, then each column with its length. An array
// with one empty column therefore differs from an array with no columns, although neither holds an
// element.
bool EqualArrays(const TInt2DArray& Data1, const TInt2DArray& Data2) { return Data1 == Data2; }
bool EqualArrays(const TInt3DArray& Data1, const TInt3DArray& Data2) { return Data1 == Data2; }
bool EqualArrays(const TInt4DArray& Data1, const TInt4DArray& Data2) { return Data1 == Data2; }

}  // namespace qel
