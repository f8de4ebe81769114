// Mask shapes, dichotomies, cell positions, masked fills and bounding rectangles.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "qel/math/Qel_openarrays/grids.h"
#include "qel/math/Qel_openarrays/internal/kernels.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

using namespace openarrays_internal;

// Rows of column C that exist in a grid of NR rows.
template <class T>
Idx RowsOf(const std::vector<T>& Col, Idx NR) {
  // A column longer than NR is cut to NR and a shorter one keeps its own length: with NR 5, sizes
  // 7 and 3 give 5 and 3.
  return std::min<Idx>(NR, static_cast<Idx>(Col.size()));
}

// The mask cells of a shape: a clipped box of candidate cells and a test per cell.
template <class In>
void SetCells(TBool2DArray& Mask, Idx X1, Idx Y1, Idx X2, Idx Y2, In&& Inside) {
  const auto s = Dims(Mask);
  const Idx nc = s[0], nr = s[1];
  // Clipping comes before the loop, so a shape far larger than the mask costs no more than the
  // mask's own cells. With no overlap xa exceeds xb and nothing is set.
  const Idx xa = std::max<Idx>(X1, 0), xb = std::min<Idx>(X2, nc - 1);
  const Idx ya = std::max<Idx>(Y1, 0), yb = std::min<Idx>(Y2, nr - 1);
  for (Idx x = xa; x <= xb; ++x) {
    TBoolArray& col = Mask[static_cast<size_t>(x)];
    // A ragged column may end before yb; an empty one gives ye = -1, so its loop does not run.
    const Idx ye = std::min<Idx>(yb, static_cast<Idx>(col.size()) - 1);
    for (Idx y = ya; y <= ye; ++y)
      if (Inside(x, y)) col[static_cast<size_t>(y)] = true;
  }
}

using U128 = unsigned __int128;

U128 Sq(Idx V) {
  // Squared in 128 bits because a box spanning the whole int range has side 2^32, whose square
  // 2^64 no longer fits 64 bits.
  const U128 a = static_cast<uint64_t>(V < 0 ? -V : V);
  return a * a;
}

}  // namespace

int CreateMaskShape(TBool2DArray& Mask, TShapeKind Shape, const TIntArray& Params) {
  // Looked up by the value of Shape, so the entries must stand in the order of TShapeKind's
  // values.
  static constexpr size_t kParamCount[] = {4, 4, 3, 4};
  if (Shape > skRing) return -1;
  // A negative radius that is present wins over a wrong parameter count.
  const bool hasRadius = Shape == skCircle || Shape == skRing;
  // Radii start at index 2: one for a circle, two for a ring. A ring given {5, 5, -1} therefore
  // returns -2, while a circle given {5, 5, 2, -1} returns -1, as its fourth number is no radius.
  const size_t radiiEnd = Shape == skCircle ? 3 : 4;
  for (size_t i = 2; hasRadius && i < std::min(radiiEnd, Params.size()); ++i)
    if (Params[i] < 0) return -2;
  if (Params.size() != kParamCount[Shape]) return -1;
  const Idx p0 = Params[0], p1 = Params[1], p2 = Params[2];
  switch (Shape) {
    case skRectangle: SetCells(Mask, p0, p1, p2, Params[3], [](Idx, Idx) { return true; }); break;
    case skEllipse: {
      const Idx x1 = p0, y1 = p1, x2 = p2, y2 = Params[3];
      // A reversed box draws nothing but still ends in result 0.
      if (x1 > x2 || y1 > y2) break;
      // The ellipse inscribed in the box the cells cover, semi-axes (w + 1) / 2 and
      // (h + 1) / 2: never zero, and every row and column of the box keeps a cell. In doubled
      // coordinates about the centre, X^2 / (w+1)^2 + Y^2 / (h+1)^2 <= 1 multiplied out; with
      // |X| <= w and |Y| <= h the left side fits 128 bits, and a right side that would not
      // is larger than any left side.
      const U128 w2 = Sq(x2 - x1 + 1), h2 = Sq(y2 - y1 + 1);
      const U128 kMax = ~U128(0);
      SetCells(Mask, x1, y1, x2, y2, [&](Idx x, Idx y) {
        // In a 4 by 4 box w2 = h2 = 16. The corner has X = Y = -3, so 9 * 16 = 144 against 16 *
        // (16 - 9) = 112: left out. Its neighbour with X = -1 gives 16 against 112: set.
        const U128 lhs = Sq(2 * x - x1 - x2) * h2;
        // This unsigned difference cannot wrap: SetCells passes only rows inside the box, where
        // |Y| <= h and so Y^2 < h2.
        const U128 k = h2 - Sq(2 * y - y1 - y2);
        // The division must come first: it detects a product w2 * k beyond 128 bits, which would
        // otherwise wrap and drop cells that belong to the ellipse.
        return k > kMax / w2 || lhs <= w2 * k;
      });
      break;
    }
    case skCircle: {
      const Idx r2 = p2 * p2;
      // Squares are compared, so no root is needed. With radius 2 the offset (1, 1) gives 2 <= 4
      // and is set, (2, 1) gives 5 and is not; radius 0 sets just the centre.
      SetCells(Mask, p0 - p2, p1 - p2, p0 + p2, p1 + p2,
               [&](Idx x, Idx y) { return (x - p0) * (x - p0) + (y - p1) * (y - p1) <= r2; });
      break;
    }
    case skRing: {
      Idx ra = p2, rb = Params[3];
      if (ra > rb) std::swap(ra, rb);
      // The outer radius bounds the box, hence the swap before it. Both edges belong to the ring:
      // radii 1 and 2 leave out the centre (d = 0) and keep d = 1 and d = 4; an inner radius of 0
      // gives a full disc.
      SetCells(Mask, p0 - rb, p1 - rb, p0 + rb, p1 + rb, [&](Idx x, Idx y) {
        const Idx d = (x - p0) * (x - p0) + (y - p1) * (y - p1);
        return d >= ra * ra && d <= rb * rb;
      });
      break;
    }
  }
  return 0;
}

namespace {

template <class T, class Test>
int Dichotomize2D(const std::vector<std::vector<T>>& Data, TBool2DArray& Mask, Test&& In) {
  const auto s = Dims(Data);
  if (AnyZero(s)) return -1;
  const Idx nc = s[0], nr = s[1];
  Mask.resize(static_cast<size_t>(nc));
  for (Idx c = 0; c < nc; ++c) {
    const auto& col = Data[static_cast<size_t>(c)];
    TBoolArray& m = Mask[static_cast<size_t>(c)];
    // Clears old mask values and makes each mask column nr long, so cells that a ragged data
    // column lacks come out false.
    m.assign(static_cast<size_t>(nr), false);
    const Idx n = RowsOf(col, nr);
    for (Idx r = 0; r < n; ++r) m[static_cast<size_t>(r)] = In(col[static_cast<size_t>(r)]);
  }
  return 0;
}

template <class Test>
int Dichotomize1D(const TIntArray& Data, TBoolArray& Mask, Test&& In) {
  if (Data.empty()) return -1;
  Mask.resize(Data.size());
  for (size_t i = 0; i < Data.size(); ++i) Mask[i] = In(Data[i]);
  return 0;
}

}  // namespace

int DichotomizeArray(const TDouble2DArray& Data, double Threshold, TBool2DArray& Mask) {
  // The comparison is strict: a value equal to Threshold gives false, and so does NaN.
  return Dichotomize2D(Data, Mask, [=](double v) { return v > Threshold; });
}

int DichotomizeArray(const TDouble2DArray& Data, double Lo, double Hi, TBool2DArray& Mask) {
  // Bounds 5 and 2 select 2 to 5, both ends included. The parameters are copies, so the caller's
  // values stay.
  if (Lo > Hi) std::swap(Lo, Hi);
  return Dichotomize2D(Data, Mask, [=](double v) { return Lo <= v && v <= Hi; });
}

int DichotomizeArray(const TInt2DArray& Data, int Threshold, TBool2DArray& Mask) {
  return Dichotomize2D(Data, Mask, [=](int v) { return v > Threshold; });
}

int DichotomizeArray(const TInt2DArray& Data, int Lo, int Hi, TBool2DArray& Mask) {
  if (Lo > Hi) std::swap(Lo, Hi);
  return Dichotomize2D(Data, Mask, [=](int v) { return Lo <= v && v <= Hi; });
}

int DichotomizeArray(const TIntArray& Data, int Threshold, TBoolArray& Mask) {
  return Dichotomize1D(Data, Mask, [=](int v) { return v > Threshold; });
}

int DichotomizeArray(const TIntArray& Data, int Lo, int Hi, TBoolArray& Mask) {
  if (Lo > Hi) std::swap(Lo, Hi);
  return Dichotomize1D(Data, Mask, [=](int v) { return Lo <= v && v <= Hi; });
}

int ListCellPositions(const TBoolArray& Data, bool State, int MaxCount, int Offset, TIntArray& Positions) {
  if (Data.empty()) return -1;
  const Idx n = static_cast<Idx>(Data.size());
  const Idx limit = MaxCount < 1 || MaxCount > n ? n : MaxCount;
  TIntArray found;
  // The limit is tested before each cell, so the scan stops at the last position wanted. {true,
  // false, true, true} with State true, MaxCount 2 and Offset 1 gives {1, 3}.
  for (Idx i = 0; i < n && static_cast<Idx>(found.size()) < limit; ++i)
    if (static_cast<bool>(Data[static_cast<size_t>(i)]) == State)
      found.push_back(WrapAdd(static_cast<int32_t>(i), Offset));
  Positions = std::move(found);
  return static_cast<int>(Positions.size());
}

int ListCellPositions(const TBool2DArray& Data, bool State, int MaxCount, int Offset, TInt2DArray& Positions) {
  const auto s = Dims(Data);
  if (AnyZero(s)) return -1;
  const Idx nc = s[0], nr = s[1];
  const Idx cells = nc * nr;
  const Idx limit = MaxCount < 1 || MaxCount > cells ? cells : MaxCount;
  // Both lists grow together, one entry per cell found, so the size of cols alone serves as the
  // count.
  TIntArray cols, rows;
  for (Idx c = 0; c < nc && static_cast<Idx>(cols.size()) < limit; ++c) {
    const TBoolArray& col = Data[static_cast<size_t>(c)];
    const Idx n = RowsOf(col, nr);
    for (Idx r = 0; r < n && static_cast<Idx>(cols.size()) < limit; ++r) {
      if (static_cast<bool>(col[static_cast<size_t>(r)]) != State) continue;
      cols.push_back(WrapAdd(static_cast<int32_t>(c), Offset));
      rows.push_back(WrapAdd(static_cast<int32_t>(r), Offset));
    }
  }
  // Taken before the moves below, after which cols no longer holds the list.
  const int count = static_cast<int>(cols.size());
  // Two columns result even when no cell matches; both are then empty and the count is 0.
  Positions.resize(2);
  Positions[0] = std::move(cols);
  Positions[1] = std::move(rows);
  return count;
}

namespace {

// Value into the cells of A whose mask cell is false (a missing mask cell protects nothing);
// the number of cells set.
template <class T>
Idx FillUnprotected(std::vector<std::vector<T>>& A, T Value, const TBool2DArray* Mask) {
  const auto s = Dims(A);
  const Idx nc = s[0], nr = s[1];
  Idx count = 0;
  for (Idx c = 0; c < nc; ++c) {
    auto& col = A[static_cast<size_t>(c)];
    const Idx n = RowsOf(col, nr);
    // The mask is indexed by A's column numbers, so callers must have checked that the sizes
    // agree; a null pointer means that nothing is protected.
    const TBoolArray* m = Mask != nullptr ? &(*Mask)[static_cast<size_t>(c)] : nullptr;
    for (Idx r = 0; r < n; ++r) {
      if (m != nullptr && r < static_cast<Idx>(m->size()) && (*m)[static_cast<size_t>(r)]) continue;
      col[static_cast<size_t>(r)] = Value;
      ++count;
    }
  }
  return count;
}

}  // namespace

int FillArrayMasked(TDouble2DArray& A, double Value, const TBool2DArray& Mask) {
  const auto s = Dims(A), m = Dims(Mask);
  if (AnyZero(s)) return -2;
  // The empty mask has to be handled before the size comparison, which would otherwise refuse it
  // with -1.
  if (AnyZero(m)) return static_cast<int>(FillUnprotected(A, Value, nullptr));
  if (s != m) return -1;
  return static_cast<int>(FillUnprotected(A, Value, &Mask));
}

int FillArrayMasked(TInt2DArray& A, int Value, const TBool2DArray& Mask) {
  const auto s = Dims(A), m = Dims(Mask);
  // Unlike the double form, an empty mask does not mean a full fill here.
  if (AnyZero(s) || AnyZero(m)) return -2;
  if (s != m) return -1;
  FillUnprotected(A, Value, &Mask);
  return 0;
}

namespace {

template <class T>
void Bounds(const std::vector<std::vector<T>>& Data, int& ColLow, int& ColHigh, int& RowLow, int& RowHigh) {
  // Set first, so that both early returns below leave all four at -1.
  ColLow = ColHigh = RowLow = RowHigh = -1;
  const auto s = Dims(Data);
  if (AnyZero(s)) return;
  const Idx nc = s[0], nr = s[1];
  // NaN != 0 holds, so a NaN cell counts as non-zero.
  auto firstRow = [&](Idx c) -> Idx {
    const auto& col = Data[static_cast<size_t>(c)];
    const Idx n = RowsOf(col, nr);
    for (Idx r = 0; r < n; ++r)
      if (col[static_cast<size_t>(r)] != T(0)) return r;
    return -1;
  };
  auto lastRow = [&](Idx c) -> Idx {
    const auto& col = Data[static_cast<size_t>(c)];
    for (Idx r = RowsOf(col, nr) - 1; r >= 0; --r)
      if (col[static_cast<size_t>(r)] != T(0)) return r;
    return -1;
  };
  Idx lo = 0;
  while (lo < nc && firstRow(lo) < 0) ++lo;
  if (lo == nc) return;
  // No lower limit is needed: column lo holds a non-zero cell, so the search stops there at the
  // latest.
  Idx hi = nc - 1;
  while (firstRow(hi) < 0) --hi;
  // Columns outside lo..hi hold only zeros, so the row bounds come from the columns between.
  Idx rlo = nr, rhi = -1;
  // Columns {0, 0, 0}, {0, 5, 0}, {7, 0, 0} give lo = 1 and hi = 2; the first and last rows are 1,
  // 1 and 0, 0, so the rows run from 0 to 1. All-zero columns in between are skipped, as their -1
  // would spoil the minimum.
  for (Idx c = lo; c <= hi; ++c) {
    const Idx f = firstRow(c);
    if (f < 0) continue;
    rlo = std::min(rlo, f);
    rhi = std::max(rhi, lastRow(c));
  }
  ColLow = static_cast<int>(lo);
  ColHigh = static_cast<int>(hi);
  RowLow = static_cast<int>(rlo);
  RowHigh = static_cast<int>(rhi);
}

}  // namespace

// The bounds are passed in another order than in FloodFillArray, which starts with RowHigh; all
// are int&, so the compiler does not catch a mix-up.
void BoundingRect(const TInt2DArray& Data, int& ColLow, int& ColHigh, int& RowLow, int& RowHigh) {
  Bounds(Data, ColLow, ColHigh, RowLow, RowHigh);
}

// The test against zero is exact: -0.0 counts as zero, while a tiny rounding residue such as
// 1e-300 widens the rectangle.
void BoundingRect(const TDouble2DArray& Data, int& ColLow, int& ColHigh, int& RowLow, int& RowHigh) {
  Bounds(Data, ColLow, ColHigh, RowLow, RowHigh);
}

}  // namespace qel
