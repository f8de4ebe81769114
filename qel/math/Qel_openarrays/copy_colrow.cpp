// Copies between one column or row of a two-dimensional array and a one-dimensional array.
//
// The one-dimensional array may be a column of the two-dimensional one. Along a column the
// copy is one overlapping-safe move; along a row the elements are gathered first whenever
// writing could change what is still to be read.
#include <algorithm>
#include <vector>

#include "qel/base/Qel_qelbase.h"
#include "qel/math/Qel_openarrays/copy.h"
#include "qel/math/Qel_openarrays/internal/kernels.h"

namespace qel {

namespace {

using namespace openarrays_internal;

// Element [Col][Row], or zero where a ragged array has none.
template <class T>
T At(const std::vector<std::vector<T>>& A, Idx Col, Idx Row) {
  // Only Row is tested against the column's own length; Col must already be a valid column index,
  // which the range checks made before GatherRow runs ensure.
  const auto& c = A[static_cast<size_t>(Col)];
  return Row < static_cast<Idx>(c.size()) ? c[static_cast<size_t>(Row)] : T{};
}

// Range and index checks shared by the column and row extractions: -1 empty, -2 range (along
// the extent Along), -3 index (across the extent Across).
inline int CheckColRow(Idx Cols, Idx Rows, bool AlongRows, Idx Index, Idx Low, Idx High) {
  // The order of the tests decides the code when several apply: an empty array gives -1 whatever
  // the bounds, and a bad range hides a bad index.
  if (Cols == 0 || Rows == 0) return -1;
  // With 3 columns of 5 rows, a column extraction has along = 5 and across = 3, so High = 5 gives
  // -2 and Index = 3 gives -3.
  const Idx along = AlongRows ? Rows : Cols;
  const Idx across = AlongRows ? Cols : Rows;
  if (Low > High || Low < 0 || High >= along) return -2;
  if (Index < 0 || Index >= across) return -3;
  return 0;
}

// Dest ends with exactly HighRow - LowRow + 1 elements, and a refused call leaves it untouched. A
// pair of zeros means row 0 alone here, unlike in CopyToAt.
template <class T>
int ColumnOut(const std::vector<std::vector<T>>& Src, int Col, int LowRow, int HighRow, std::vector<T>& Dest) {
  const auto s = Dims(Src);
  if (const int r = CheckColRow(s[0], s[1], true, Col, LowRow, HighRow)) return r;
  const auto& col = Src[static_cast<size_t>(Col)];
  const Idx n = Idx{HighRow} - LowRow + 1;
  const Idx have = Avail(col.size(), LowRow, n);
  // When Dest is the source column itself, the wanted run must move to the front before the
  // resize. For rows 6 to 8 of a column of 10, elements 6..8 go to 0..2 and the length then
  // becomes 3; shrinking first would destroy them. A different column of Src needs no such care,
  // as resizing it leaves col alone.
  if (&Dest == &col) {
    if (have > 0) ConvertRun{}(Dest.data() + LowRow, Dest.data(), have);
    Dest.resize(static_cast<size_t>(n));
  } else {
    Dest.resize(static_cast<size_t>(n));
    if (have > 0) ConvertRun{}(col.data() + LowRow, Dest.data(), have);
  }
  // A resize keeps old values in cells that already existed, so the part a short column could not
  // supply has to be zeroed explicitly.
  std::fill(Dest.begin() + have, Dest.end(), T{});
  return 0;
}

// Each element lies in a different column vector, so there is no contiguous run to move. Out needs
// room for N elements and must not overlap cells of the row that are still to be read.
template <class T>
void GatherRow(const std::vector<std::vector<T>>& Src, Idx Row, Idx LowCol, Idx N, T* Out) {
  for (Idx k = 0; k < N; ++k) Out[k] = At(Src, LowCol + k, Row);
}

template <class T>
int RowOut(const std::vector<std::vector<T>>& Src, int Row, int LowCol, int HighCol, std::vector<T>& Dest) {
  const auto s = Dims(Src);
  if (const int r = CheckColRow(s[0], s[1], false, Row, LowCol, HighCol)) return r;
  const Idx n = Idx{HighCol} - LowCol + 1;
  if (IsElementOf(Dest, Src)) {  // resizing Dest would change Src
    std::vector<T> row(static_cast<size_t>(n));
    GatherRow(Src, Row, LowCol, n, row.data());
    // Dest is itself a column of Src here, so that column takes the length n, whatever the length
    // of its neighbours.
    Dest = std::move(row);
  } else {
    Dest.resize(static_cast<size_t>(n));
    GatherRow(Src, Row, LowCol, n, Dest.data());
  }
  return 0;
}

// Checks of the copies into an existing one-dimensional array; N is cut to fit into Dest.
inline int CheckInto(Idx Cols, Idx Rows, bool AlongRows, Idx Index, Idx Low, Idx High, Idx DestLen, Idx DestElem,
                     Idx& N) {
  // N is set only on success, and it is then at least 1.
  if (const int r = CheckColRow(Cols, Rows, AlongRows, Index, Low, High)) return r;
  // An empty Dest ends here for every DestElem, since no index is below a length of 0.
  if (DestElem < 0 || DestElem >= DestLen) return -4;
  // For Low = 2, High = 9, DestLen = 10 and DestElem = 6, the 8 requested elements are cut to the
  // 4 that fit.
  N = std::min(High - Low + 1, DestLen - DestElem);
  return 0;
}

// Copies Src[LowElem..HighElem] into Dest starting at [DestCol][DestRow], downwards or across the
// columns. Dest is never resized; whatever does not fit is dropped and the result is still 0.
template <class T>
int CopyToAt(const std::vector<T>& Src, int LowElem, int HighElem, int DestCol, int DestRow,
             std::vector<std::vector<T>>& Dest, bool AlongColumn) {
  const Idx n = static_cast<Idx>(Src.size());
  Idx lo = LowElem;
  Idx hi = HighElem;
  int result = 0;
  // A pair of zeros selects the whole of Src. For an empty Src this makes hi = -1, which the lo >
  // hi test below turns into a copy of nothing.
  if (lo == 0 && hi == 0)
    hi = n - 1;
  else if (lo < 0 || lo >= n || hi < 0 || hi >= n)
    result = -1;
  const Idx cols = static_cast<Idx>(Dest.size());
  const Idx rows = cols > 0 ? static_cast<Idx>(Dest[0].size()) : 0;
  // This test comes last and overwrites a -1, so a bad destination wins over a bad source range.
  if (DestCol < 0 || DestRow < 0 || DestCol >= cols || DestRow >= rows) result = -2;
  // Each bound was checked only on its own; a reversed pair inside Src, such as 3 and 1, returns 0
  // without copying.
  if (result != 0 || lo > hi) return result;
  if (AlongColumn) {
    // Src may be this very column: the move is overlap-safe.
    auto& col = Dest[static_cast<size_t>(DestCol)];
    // The first column's length limits every column: with rows = 5 and DestRow = 3, at most 2
    // elements are written even if this column is longer.
    const Idx cnt = Avail(std::min(col.size(), static_cast<size_t>(rows)), DestRow, hi - lo + 1);
    if (cnt > 0) ConvertRun{}(Src.data() + lo, col.data() + DestRow, cnt);
    return 0;
  }
  const Idx cnt = std::min(cols - DestCol, hi - lo + 1);
  std::vector<T> snapshot;
  const T* from = Src.data() + lo;
  // If Src is a column of Dest, writing the row changes one of its elements. With Src as column 1,
  // DestCol = 0, DestRow = 3 and lo = 0, step k = 1 stores into Src[3], which step k = 3 would
  // then read.
  if (IsElementOf(Src, Dest)) {
    snapshot.assign(from, from + cnt);
    from = snapshot.data();
  }
  for (Idx k = 0; k < cnt; ++k) {
    auto& col = Dest[static_cast<size_t>(DestCol + k)];
    // A column too short to have this row is skipped, not lengthened; later elements still go to
    // their own columns.
    if (DestRow < static_cast<Idx>(col.size())) col[static_cast<size_t>(DestRow)] = from[k];
  }
  return 0;
}

// The noreturn attribute lets the int functions below call this without a return statement.
[[noreturn]] void Withdrawn() { throw EQELError("deprecated function, see help for details"); }

}  // namespace

int CopyArrayColumn(const TDouble2DArray& Src, int Col, int LowRow, int HighRow, TDoubleArray& Dest) {
  return ColumnOut(Src, Col, LowRow, HighRow, Dest);
}
int CopyArrayColumn(const TInt2DArray& Src, int Col, int LowRow, int HighRow, TIntArray& Dest) {
  return ColumnOut(Src, Col, LowRow, HighRow, Dest);
}
int CopyArrayColumn(const TBool2DArray& Src, int Col, int LowRow, int HighRow, TBoolArray& Dest) {
  return ColumnOut(Src, Col, LowRow, HighRow, Dest);
}

int CopyArrayRow(const TDouble2DArray& Src, int Row, int LowCol, int HighCol, TDoubleArray& Dest) {
  return RowOut(Src, Row, LowCol, HighCol, Dest);
}
int CopyArrayRow(const TInt2DArray& Src, int Row, int LowCol, int HighCol, TIntArray& Dest) {
  return RowOut(Src, Row, LowCol, HighCol, Dest);
}
int CopyArrayRow(const TBool2DArray& Src, int Row, int LowCol, int HighCol, TBoolArray& Dest) {
  return RowOut(Src, Row, LowCol, HighCol, Dest);
}

// Dest keeps its length, unlike in CopyArrayColumn. Where the source column is too short, the
// matching Dest cells keep their old values.
int Copy2DColTo1DArray(const TDouble2DArray& Src, int Col, int LowRow, int HighRow, TDoubleArray& Dest, int DestElem) {
  const auto s = Dims(Src);
  Idx n = 0;
  if (const int r = CheckInto(s[0], s[1], true, Col, LowRow, HighRow, static_cast<Idx>(Dest.size()), DestElem, n))
    return r;
  const auto& col = Src[static_cast<size_t>(Col)];
  const Idx have = Avail(col.size(), LowRow, n);  // Dest may be this column: overlap-safe move
  if (have > 0) ConvertRun{}(col.data() + LowRow, Dest.data() + DestElem, have);
  return 0;
}

int Copy2DRowTo1DArray(const TDouble2DArray& Src, int Row, int LowCol, int HighCol, TDoubleArray& Dest, int DestElem) {
  const auto s = Dims(Src);
  Idx n = 0;
  if (const int r = CheckInto(s[0], s[1], false, Row, LowCol, HighCol, static_cast<Idx>(Dest.size()), DestElem, n))
    return r;
  // If Dest is column 2 of Src, Row = 4, LowCol = 0 and DestElem = 4, the first store would
  // overwrite Src[2][4] before it is read, hence the temporary row. Cells missing from Src arrive
  // as zeros here.
  if (IsElementOf(Dest, Src)) {
    TDoubleArray row(static_cast<size_t>(n));
    GatherRow(Src, Row, LowCol, n, row.data());
    std::copy(row.begin(), row.end(), Dest.begin() + DestElem);
  } else {
    GatherRow(Src, Row, LowCol, n, Dest.data() + DestElem);
  }
  return 0;
}

// The final argument picks the direction: true steps through the rows of DestCol, false through
// the columns at DestRow.
int CopyToArrayColumn(const TDoubleArray& Src, int LowElem, int HighElem, int DestCol, int DestRow,
                      TDouble2DArray& Dest) {
  return CopyToAt(Src, LowElem, HighElem, DestCol, DestRow, Dest, true);
}
int CopyToArrayColumn(const TIntArray& Src, int LowElem, int HighElem, int DestCol, int DestRow, TInt2DArray& Dest) {
  return CopyToAt(Src, LowElem, HighElem, DestCol, DestRow, Dest, true);
}
int CopyToArrayColumn(const TBoolArray& Src, int LowElem, int HighElem, int DestCol, int DestRow, TBool2DArray& Dest) {
  return CopyToAt(Src, LowElem, HighElem, DestCol, DestRow, Dest, true);
}

int CopyToArrayRow(const TDoubleArray& Src, int LowElem, int HighElem, int DestCol, int DestRow, TDouble2DArray& Dest) {
  return CopyToAt(Src, LowElem, HighElem, DestCol, DestRow, Dest, false);
}
int CopyToArrayRow(const TIntArray& Src, int LowElem, int HighElem, int DestCol, int DestRow, TInt2DArray& Dest) {
  return CopyToAt(Src, LowElem, HighElem, DestCol, DestRow, Dest, false);
}
int CopyToArrayRow(const TBoolArray& Src, int LowElem, int HighElem, int DestCol, int DestRow, TBool2DArray& Dest) {
  return CopyToAt(Src, LowElem, HighElem, DestCol, DestRow, Dest, false);
}

int CopyVectorToArrayColumn(const TDoubleArray&, int, int, int, int, TDouble2DArray&) { Withdrawn(); }
int CopyVectorToArrayColumn(const TIntArray&, int, int, int, int, TInt2DArray&) { Withdrawn(); }
int CopyVectorToArrayColumn(const TBoolArray&, int, int, int, int, TBool2DArray&) { Withdrawn(); }
int CopyVectorToArrayRow(const TDoubleArray&, int, int, int, int, TDouble2DArray&) { Withdrawn(); }
int CopyVectorToArrayRow(const TIntArray&, int, int, int, int, TInt2DArray&) { Withdrawn(); }
int CopyVectorToArrayRow(const TBoolArray&, int, int, int, int, TBool2DArray&) { Withdrawn(); }

}  // namespace qel
