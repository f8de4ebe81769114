// TDataTable: copies between the table and arrays, vectors and matrices.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "qel/math/Qel_datatable/datatable.h"
#include "qel/math/Qel_datatable/internal/access.h"
#include "qel/math/Qel_vector/intvector.h"
#include "qel/math/Qel_vector/vector.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace di = datatable_internal;

namespace {

// A column (Column) or a row of the table, addressed by its index and a position along it.
struct TTableLine {
  // Held by reference, so a line is valid only as long as its table. The methods below build one
  // as a temporary for a single call.
  const TDataTable& Table;
  bool Column;
  int Index;

  int Length() const { return Column ? Table.NrOfRows() : Table.NrOfColumns(); }
  // The index is checked against the other dimension than Length uses: a column's index against
  // the number of columns, its positions against the number of rows.
  bool Exists() const { return Index >= 1 && Index <= (Column ? Table.NrOfColumns() : Table.NrOfRows()); }
  int Col(int Pos) const { return Column ? Index : Pos; }
  int Row(int Pos) const { return Column ? Pos : Index; }
  // Goes through GetElem, so values of categorical columns arrive rounded. The ranged copies use
  // this.
  double Elem(int Pos) const { return Table.GetElem(Col(Pos), Row(Pos)); }
  // Reads the cell matrix directly, without rounding or a range check, so the caller must have
  // checked the index and position. Whole-line copies and slices use this.
  double Stored(int Pos) const { return Table.NumericData->GetVal(Col(Pos), Row(Pos)); }
};

// The ranged copy out of a line: positions First..Last (0, 0: all) through GetElem to the
// destination places DestElem.. of DestLow .. DestLow + DestCount - 1, cut to fit.
template <class Store>
int CopyLineRangeOut(const TTableLine& Line, int First, int Last, int DestElem, int DestLow, int DestCount,
                     Store&& StoreAt) {
  // The checks run in a fixed order, so with several bad arguments the first one tested decides
  // the code: destination size, line, source positions, then DestElem.
  if (DestCount < 1) return -4;
  const int length = Line.Length();
  // Expanded before the range test, which would reject 0. On a line of length 0 this gives 1..0,
  // and the test below returns -2.
  if (First == 0 && Last == 0) {
    First = 1;
    Last = length;
  }
  if (!Line.Exists()) return -1;
  if (First < 1 || First > length || Last < 1 || Last > length) return -2;
  if (DestElem < DestLow || DestElem > DestLow + DestCount - 1) return -3;
  // Reversed bounds name the same range; values are still copied in ascending order.
  if (First > Last) std::swap(First, Last);
  const int places = DestLow + DestCount - DestElem;
  // Source positions 2..9 going to DestElem 3 of a vector with elements 1..5 find 1 + 5 - 3 = 3
  // places, so Last becomes 2 + 3 - 1 = 4. The cut is silent and the result is still 0.
  if (Last - First + 1 > places) Last = First + places - 1;
  for (int p = First; p <= Last; ++p) StoreAt(DestElem + (p - First), Line.Elem(p));
  return 0;
}

// Every Step-th stored value of positions First..Last of a line.
int SliceTableLine(const TTableLine& Line, int First, int Last, int Step, TDoubleArray& DstVec) {
  if (Step < 1) return -3;
  const int length = Line.Length();
  if (First < 1 || First > length || Last < 1 || Last > length) return -2;
  if (!Line.Exists()) return -1;
  if (First > Last) std::swap(First, Last);
  // Positions 2..9 with Step 3 give 7 / 3 + 1 = 3 values, from positions 2, 5 and 8. The integer
  // division keeps First + k * Step at or below Last.
  const int count = (Last - First) / Step + 1;
  // The destination is sized to exactly count, and its earlier length doesn't matter.
  AllocOrRaise<EQELDataTableError>(Line.Table, [&] { DstVec.resize(static_cast<size_t>(count)); });
  for (int k = 0; k < count; ++k) DstVec[static_cast<size_t>(k)] = Line.Stored(First + k * Step);
  return count;
}

// Whole line as stored into an array.
int CopyTableLineToArray(const TTableLine& Line, TDoubleArray& Dest) {
  if (!Line.Exists()) return -1;
  const int length = Line.Length();
  // Sized to the whole line, so the caller need not prepare Dest, in contrast to the ranged
  // copies, which fill an array of given size.
  AllocOrRaise<EQELDataTableError>(Line.Table, [&] { Dest.resize(static_cast<size_t>(length)); });
  for (int p = 1; p <= length; ++p) Dest[static_cast<size_t>(p - 1)] = Line.Stored(p);
  return 0;
}

int CopyTableLineToVector(const TTableLine& Line, TVector* Dest) {
  if (!Line.Exists()) return -1;
  // A missing destination counts as nothing to do, but only after the line is checked: a bad index
  // gives -1 even with a null Dest.
  if (Dest == nullptr) return 0;
  const int length = Line.Length();
  // The vector must have its new size before the loop stores into positions 1..length.
  Dest->SetVecSize(length);
  for (int p = 1; p <= length; ++p) Dest->SetVal(p, Line.Stored(p));
  return 0;
}

// The element range of a one-dimensional source of Count elements numbered from Low: 0, 0 is
// all; -4 for a bound outside; reversed bounds exchanged.
int SourceElemRange(int Low, int Count, int& First, int& Last) {
  // With Low = 0 the pair 0, 0 also means all elements, so element 0 alone can't be requested this
  // way. With Low = 1 and Count = 5 it becomes 1..5.
  if (First == 0 && Last == 0) {
    First = Low;
    Last = Low + Count - 1;
  }
  if (First < Low || First > Low + Count - 1 || Last < Low || Last > Low + Count - 1) return -4;
  if (First > Last) std::swap(First, Last);
  return 0;
}

// The block bounds of one dimension of a two-dimensional array of Count entries (0-based): a
// pair of zeros is the whole dimension; false for a bound outside. Reversed bounds stay.
bool ArrayBlockBounds(size_t Count, int& Lo, int& Hi) {
  if (Lo == 0 && Hi == 0) {
    // Lo is 0 already, so only Hi needs a value. An empty dimension gives Hi = -1 and the result
    // false. The limit keeps the conversion to int in range.
    Hi = static_cast<int>(std::min<size_t>(Count, 0x7FFFFFFF)) - 1;
    return Count > 0;
  }
  // The sign is tested first, because a negative bound cast to size_t would become a huge number.
  const auto inside = [Count](int b) { return b >= 0 && static_cast<size_t>(b) < Count; };
  return inside(Lo) && inside(Hi);
}

}  // namespace

// Whole lines out

int TDataTable::CopyDataColumnToArray(int Col, TDoubleArray& Dest) const {
  return CopyTableLineToArray({*this, true, Col}, Dest);
}

int TDataTable::CopyDataColumnToVector(int Col, TVector* Dest) const {
  return CopyTableLineToVector({*this, true, Col}, Dest);
}

int TDataTable::CopyDataRowToArray(int Row, TDoubleArray& Dest) const {
  return CopyTableLineToArray({*this, false, Row}, Dest);
}

int TDataTable::CopyDataRowToVector(int Row, TVector* Dest) const {
  return CopyTableLineToVector({*this, false, Row}, Dest);
}

// Ranges of lines out

int TDataTable::CopyDataColumnToArray(TDoubleArray& Dest, int Col, int FirstRow, int LastRow, int DestElem) const {
  // Arrays are numbered from 0, hence the DestLow of 0. Dest keeps its size, and elements outside
  // the written range keep their values.
  return CopyLineRangeOut({*this, true, Col}, FirstRow, LastRow, DestElem, 0, static_cast<int>(Dest.size()),
                          [&](int i, double v) { Dest[static_cast<size_t>(i)] = v; });
}

int TDataTable::CopyDataColumnToArray(TIntArray& Dest, int Col, int FirstRow, int LastRow, int DestElem) const {
  // The same path as for doubles, with each value rounded to an integer as it is stored.
  return CopyLineRangeOut({*this, true, Col}, FirstRow, LastRow, DestElem, 0, static_cast<int>(Dest.size()),
                          [&](int i, double v) { Dest[static_cast<size_t>(i)] = RoundInt(v); });
}

int TDataTable::CopyDataColumnToVector(TVector* Dest, int Col, int FirstRow, int LastRow, int DestElem) const {
  // A null vector gets the same code as one without elements, which CopyLineRangeOut rejects with
  // -4.
  if (Dest == nullptr) return -4;
  // Vectors are numbered from 1, so DestLow is 1 and a DestElem of 0 gives -3.
  return CopyLineRangeOut({*this, true, Col}, FirstRow, LastRow, DestElem, 1, Dest->NrOfElem(),
                          [&](int i, double v) { Dest->SetVal(i, v); });
}

int TDataTable::CopyDataColumnToVector(TIntVector* Dest, int Col, int FirstRow, int LastRow, int DestElem) const {
  if (Dest == nullptr) return -4;
  return CopyLineRangeOut({*this, true, Col}, FirstRow, LastRow, DestElem, 1, Dest->NrOfElem(),
                          [&](int i, double v) { Dest->SetVal(i, RoundInt(v)); });
}

int TDataTable::CopyDataRowToArray(TDoubleArray& Dest, int Row, int FirstCol, int LastCol, int DestElem) const {
  return CopyLineRangeOut({*this, false, Row}, FirstCol, LastCol, DestElem, 0, static_cast<int>(Dest.size()),
                          [&](int i, double v) { Dest[static_cast<size_t>(i)] = v; });
}

int TDataTable::CopyDataRowToArray(TIntArray& Dest, int Row, int FirstCol, int LastCol, int DestElem) const {
  return CopyLineRangeOut({*this, false, Row}, FirstCol, LastCol, DestElem, 0, static_cast<int>(Dest.size()),
                          [&](int i, double v) { Dest[static_cast<size_t>(i)] = RoundInt(v); });
}

int TDataTable::CopyDataRowToVector(TVector* Dest, int Row, int FirstCol, int LastCol, int DestElem) const {
  if (Dest == nullptr) return -4;
  return CopyLineRangeOut({*this, false, Row}, FirstCol, LastCol, DestElem, 1, Dest->NrOfElem(),
                          [&](int i, double v) { Dest->SetVal(i, v); });
}

int TDataTable::CopyDataRowToVector(TIntVector* Dest, int Row, int FirstCol, int LastCol, int DestElem) const {
  if (Dest == nullptr) return -4;
  return CopyLineRangeOut({*this, false, Row}, FirstCol, LastCol, DestElem, 1, Dest->NrOfElem(),
                          [&](int i, double v) { Dest->SetVal(i, RoundInt(v)); });
}

int TDataTable::SliceCol(int Col, int FirstRow, int LastRow, int Step, TDoubleArray& DstVec) const {
  return SliceTableLine({*this, true, Col}, FirstRow, LastRow, Step, DstVec);
}

int TDataTable::SliceRow(int Row, int FirstCol, int LastCol, int Step, TDoubleArray& DstVec) const {
  return SliceTableLine({*this, false, Row}, FirstCol, LastCol, Step, DstVec);
}

// Whole lines in: every value through the cell matrix, so its hook reports each one. The
// table is asked for its size at every store, as a handler may change it.

int TDataTable::CopyDataColumnFromArray(int Col, const TDoubleArray& SrcArray) {
  if (!ColInside(Col)) return -1;
  const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(FNrOfRows), SrcArray.size()));
  // The limit n is taken once, but each store may run a handler that shrinks the table or the
  // array, so the column, the row and the source index are tested again before each access.
  for (int r = 1; r <= n && ColInside(Col) && RowInside(r) && static_cast<size_t>(r) <= SrcArray.size(); ++r)
    NumericData->SetVal(Col, r, SrcArray[static_cast<size_t>(r - 1)]);
  return 0;
}

int TDataTable::CopyDataColumnFromVector(int Col, const TVector* SrcVec) {
  if (!ColInside(Col)) return -1;
  // As in the whole-line copies out, a null vector is accepted and leaves the table unchanged,
  // once the column has proved valid.
  if (SrcVec == nullptr) return 0;
  const int n = std::min(FNrOfRows, SrcVec->NrOfElem());
  for (int r = 1; r <= n && ColInside(Col) && RowInside(r); ++r) NumericData->SetVal(Col, r, SrcVec->GetVal(r));
  return 0;
}

// Mirrors the column version: the row stays fixed while the column runs, and both are retested
// before each store.
int TDataTable::CopyDataRowFromArray(int Row, const TDoubleArray& SrcArray) {
  if (!RowInside(Row)) return -1;
  const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(FNrOfCols), SrcArray.size()));
  for (int c = 1; c <= n && RowInside(Row) && ColInside(c) && static_cast<size_t>(c) <= SrcArray.size(); ++c)
    NumericData->SetVal(c, Row, SrcArray[static_cast<size_t>(c - 1)]);
  return 0;
}

int TDataTable::CopyDataRowFromVector(int Row, const TVector* SrcVec) {
  if (!RowInside(Row)) return -1;
  if (SrcVec == nullptr) return 0;
  const int n = std::min(FNrOfCols, SrcVec->NrOfElem());
  for (int c = 1; c <= n && RowInside(Row) && ColInside(c); ++c) NumericData->SetVal(c, Row, SrcVec->GetVal(c));
  return 0;
}

// Element ranges in, with the change hook detached and one OnChange at the end.

namespace {

template <class Get>
int CopyElemRangeIn(TDataTable& t, int Low, int Count, int FirstElem, int LastElem, int Col, int Row, bool AsColumn,
                    Get&& ElemAt) {
  // Rejects an empty source before the range is expanded, as there would be no element to name.
  if (Count < 1) return -1;
  if (SourceElemRange(Low, Count, FirstElem, LastElem) != 0) return -4;
  if (Col < 1 || Col > t.NrOfColumns() || Row < 1 || Row > t.NrOfRows()) return -5;
  {
    // The inner block ends the pause before ChangedData is called, so the hook is back in place
    // when the single notification goes out.
    di::TPausedMatrixHook pause(t);
    for (int i = FirstElem; i <= LastElem; ++i) {
      // One coordinate stays fixed while the other advances with i. The sum is formed in 64 bits,
      // so a long source can't overflow int before the comparison with the table's size.
      const int64_t c = AsColumn ? Col : int64_t{Col} + (i - FirstElem);
      const int64_t r = AsColumn ? int64_t{Row} + (i - FirstElem) : Row;
      // The target only moves forward, so the first position beyond the table ends the copy. Five
      // elements starting at row 8 of 10 fill rows 8, 9 and 10, and the result is 0.
      if (c > t.NrOfColumns() || r > t.NrOfRows()) break;
      t.NumericData->SetVal(static_cast<int>(c), static_cast<int>(r), ElemAt(i));
    }
  }
  t.ChangedData();
  return 0;
}

}  // namespace

int TDataTable::CopyDataFromVector(const TVector* Src, int FirstElem, int LastElem, int Col, int Row, bool AsColumn) {
  // A null source gets the same code as an empty one.
  if (Src == nullptr) return -1;
  // ElemAt hides the source's type; Low = 1 tells the shared routine how that source is numbered.
  // The array versions pass 0.
  return CopyElemRangeIn(*this, 1, Src->NrOfElem(), FirstElem, LastElem, Col, Row, AsColumn,
                         [Src](int i) { return Src->GetVal(i); });
}

int TDataTable::CopyDataFromVector(const TIntVector* Src, int FirstElem, int LastElem, int Col, int Row,
                                   bool AsColumn) {
  if (Src == nullptr) return -1;
  return CopyElemRangeIn(*this, 1, Src->NrOfElem(), FirstElem, LastElem, Col, Row, AsColumn,
                         [Src](int i) { return static_cast<double>(Src->GetVal(i)); });
}

int TDataTable::CopyDataFromArray(const TDoubleArray& Src, int FirstElem, int LastElem, int Col, int Row,
                                  bool AsColumn) {
  // The shared routine counts in int, so the size is limited to the largest int before the cast.
  const int count = static_cast<int>(std::min<size_t>(Src.size(), 0x7FFFFFFF));
  return CopyElemRangeIn(*this, 0, count, FirstElem, LastElem, Col, Row, AsColumn,
                         [&Src](int i) { return Src[static_cast<size_t>(i)]; });
}

int TDataTable::CopyDataFromArray(const TIntArray& Src, int FirstElem, int LastElem, int Col, int Row, bool AsColumn) {
  const int count = static_cast<int>(std::min<size_t>(Src.size(), 0x7FFFFFFF));
  return CopyElemRangeIn(*this, 0, count, FirstElem, LastElem, Col, Row, AsColumn,
                         [&Src](int i) { return static_cast<double>(Src[static_cast<size_t>(i)]); });
}

// Blocks in

namespace {

template <class A>
int CopyArrayBlockIn(TDataTable& t, const A& Src, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int Col,
                     int Row) {
  // The first index of the array is the column and the second the row. Row bounds are checked
  // against the first column only, so that column has to exist.
  if (Src.empty() || Src[0].empty()) return -1;
  if (!ArrayBlockBounds(Src.size(), SrcColLo, SrcColHi)) return -2;
  if (!ArrayBlockBounds(Src[0].size(), SrcRowLo, SrcRowHi)) return -3;
  if (Col < 1 || Col > t.NrOfColumns() || Row < 1 || Row > t.NrOfRows()) return -5;
  {
    di::TPausedMatrixHook pause(t);
    // Reversed bounds are not exchanged, so this loop or the inner one then runs zero times. The
    // call still notifies and returns 0.
    for (int i = SrcColLo; i <= SrcColHi; ++i) {
      const int64_t c = int64_t{Col} + (i - SrcColLo);
      if (c > t.NrOfColumns()) break;
      const auto& column = Src[static_cast<size_t>(i)];
      // The size of each column is tested separately, because the inner arrays may differ in
      // length. A shorter column ends early and the table cells below it keep their values.
      for (int j = SrcRowLo; j <= SrcRowHi && static_cast<size_t>(j) < column.size(); ++j) {
        const int64_t r = int64_t{Row} + (j - SrcRowLo);
        if (r > t.NrOfRows()) break;
        t.NumericData->SetVal(static_cast<int>(c), static_cast<int>(r),
                              static_cast<double>(column[static_cast<size_t>(j)]));
      }
    }
  }
  t.ChangedData();
  return 0;
}

}  // namespace

int TDataTable::CopyDataFromArray(const TDouble2DArray& Src, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi,
                                  int Col, int Row) {
  return CopyArrayBlockIn(*this, Src, SrcColLo, SrcRowLo, SrcColHi, SrcRowHi, Col, Row);
}

int TDataTable::CopyDataFromArray(const TInt2DArray& Src, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi,
                                  int Col, int Row) {
  return CopyArrayBlockIn(*this, Src, SrcColLo, SrcRowLo, SrcColHi, SrcRowHi, Col, Row);
}

int TDataTable::CopyDataFromMatrix(const TMatrix* MatSrc, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi,
                                   int DstCol, int DstRow) {
  if (MatSrc == nullptr) return 0;
  // The bounds are fitted to the matrix and the outcome is not reported, whereas the array
  // versions reject a bound outside with -2 or -3.
  MatSrc->MakeValidColRange(SrcColLo, SrcColHi);
  MatSrc->MakeValidRowRange(SrcRowLo, SrcRowHi);
  if (!ColInside(DstCol) || !RowInside(DstRow)) return -1;
  // The block is cut at the table's edge: 5 source columns going to column 8 of 10 leave a width
  // of 10 - 8 + 1 = 3. The height follows the same rule.
  const int width = std::min({FNrOfCols, SrcColHi - SrcColLo + 1, FNrOfCols - DstCol + 1});
  const int height = std::min({FNrOfRows, SrcRowHi - SrcRowLo + 1, FNrOfRows - DstRow + 1});
  // From the cell matrix itself the block is read as it was before the first store.
  std::vector<double> saved;
  // Source and target may overlap here. Copying columns 1..3 to column 2 would overwrite column 2
  // before it is read, and column 1 would spread over all of them.
  if (MatSrc == NumericData && width > 0 && height > 0) {
    AllocOrRaise<EQELDataTableError>(*this,
                                     [&] { saved.resize(static_cast<size_t>(width) * static_cast<size_t>(height)); });
    for (int i = 0; i < width; ++i)
      for (int j = 0; j < height; ++j)
        saved[static_cast<size_t>(i) * static_cast<size_t>(height) + static_cast<size_t>(j)] =
            MatSrc->GetVal(SrcColLo + i, SrcRowLo + j);
  }
  {
    di::TPausedMatrixHook pause(*this);
    for (int i = 0; i < width; ++i)
      for (int j = 0; j < height; ++j) {
        // An empty buffer doubles as the sign that the source is another matrix. This holds
        // because the buffer is filled whenever the source is the cell matrix and there is at
        // least one cell to copy.
        const double v = saved.empty()
                             ? MatSrc->GetVal(SrcColLo + i, SrcRowLo + j)
                             : saved[static_cast<size_t>(i) * static_cast<size_t>(height) + static_cast<size_t>(j)];
        NumericData->SetVal(DstCol + i, DstRow + j, v);
      }
  }
  ChangedData();
  return 0;
}

// Blocks out

namespace {

// The table's block and its result code: -2 a column bound clamped, -3 a row bound clamped or
// the row bounds reversed.
int TableBlockOut(const TDataTable& t, int& ColLo, int& RowLo, int& ColHi, int& RowHi) {
  // Any adjustment of the bounds counts as an error for the copies out, so callers stop on a
  // nonzero result instead of copying the adjusted block. Columns come first, so -2 hides a
  // problem with the rows.
  if (di::Access::MakeValidColRange(t, ColLo, ColHi) != 0) return -2;
  if (di::Access::MakeValidRowRange(t, RowLo, RowHi) != 0) return -3;
  return 0;
}

template <class A, class Conv>
int TableBlockToArray(const TDataTable& t, A& Dest, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int DestCol,
                      int DestRow, Conv&& Convert) {
  if (Dest.empty() || Dest[0].empty()) return -1;
  if (const int res = TableBlockOut(t, SrcColLo, SrcRowLo, SrcColHi, SrcRowHi); res != 0) return res;
  const size_t cols = Dest.size(), rows = Dest[0].size();
  // The signs are tested before the casts. Passing this check also means that the subtractions
  // from cols and rows below can't wrap around.
  if (DestCol < 0 || static_cast<size_t>(DestCol) >= cols || DestRow < 0 || static_cast<size_t>(DestRow) >= rows)
    return -4;
  // The smaller of the block and the room left in Dest: 6 source columns going to index 2 of 5
  // give a width of 3.
  const int width = static_cast<int>(std::min<size_t>(static_cast<size_t>(SrcColHi - SrcColLo + 1), cols - DestCol));
  const int height = static_cast<int>(std::min<size_t>(static_cast<size_t>(SrcRowHi - SrcRowLo + 1), rows - DestRow));
  for (int i = 0; i < width; ++i) {
    auto& column = Dest[static_cast<size_t>(DestCol + i)];
    // Rows were measured on the first column of Dest, so a shorter column is cut at its own end.
    for (int j = 0; j < height && static_cast<size_t>(DestRow + j) < column.size(); ++j)
      column[static_cast<size_t>(DestRow + j)] = Convert(t.NumericData->GetVal(SrcColLo + i, SrcRowLo + j));
  }
  return 0;
}

}  // namespace

int TDataTable::CopyDataToMatrix(TMatrix* Dest, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int DestCol,
                                 int DestRow) const {
  if (Dest == nullptr) return -1;
  if (const int res = TableBlockOut(*this, SrcColLo, SrcRowLo, SrcColHi, SrcRowHi); res != 0) return res;
  // Tested here because the destination matrix is 1-based and is not resized; a block too large
  // for it is cut below.
  if (DestCol < 1 || DestCol > Dest->NrOfColumns() || DestRow < 1 || DestRow > Dest->NrOfRows()) return -4;
  const int width = std::min(SrcColHi - SrcColLo + 1, Dest->NrOfColumns() - DestCol + 1);
  const int height = std::min(SrcRowHi - SrcRowLo + 1, Dest->NrOfRows() - DestRow + 1);
  if (width < 1 || height < 1) return 0;
  // The block is taken before the first store: Dest may be the cell matrix itself, and its
  // handler may change the table.
  std::vector<double> block;
  AllocOrRaise<EQELDataTableError>(*this,
                                   [&] { block.resize(static_cast<size_t>(width) * static_cast<size_t>(height)); });
  for (int i = 0; i < width; ++i)
    for (int j = 0; j < height; ++j)
      block[static_cast<size_t>(i) * static_cast<size_t>(height) + static_cast<size_t>(j)] =
          NumericData->GetVal(SrcColLo + i, SrcRowLo + j);
  for (int i = 0; i < width; ++i)
    for (int j = 0; j < height; ++j)
      Dest->SetVal(DestCol + i, DestRow + j,
                   block[static_cast<size_t>(i) * static_cast<size_t>(height) + static_cast<size_t>(j)]);
  return 0;
}

int TDataTable::CopyDataToArray(TDouble2DArray& Dest, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi,
                                int DestCol, int DestRow) const {
  return TableBlockToArray(*this, Dest, SrcColLo, SrcRowLo, SrcColHi, SrcRowHi, DestCol, DestRow,
                           [](double v) { return v; });
}

int TDataTable::CopyDataToArray(TInt2DArray& Dest, int SrcColLo, int SrcRowLo, int SrcColHi, int SrcRowHi, int DestCol,
                                int DestRow) const {
  // Values are rounded to integers one by one; the double version passes them through unchanged.
  return TableBlockToArray(*this, Dest, SrcColLo, SrcRowLo, SrcColHi, SrcRowHi, DestCol, DestRow,
                           [](double v) { return RoundInt(v); });
}

int TDataTable::DuplicateDataAsArray(TDouble2DArray& Dest) const {
  // Dest must come with at least one column holding one element, although its size is then
  // replaced by that of the table.
  if (Dest.empty() || Dest[0].empty()) return -1;
  TDouble2DArray copy;
  AllocOrRaise<EQELDataTableError>(
      *this, [&] { copy.assign(static_cast<size_t>(FNrOfCols), TDoubleArray(static_cast<size_t>(FNrOfRows))); });
  // Table indices start at 1 and array indices at 0, so table cell (1, 1) goes to copy[0][0].
  // Values are taken as stored, without the rounding of GetElem.
  for (int c = 1; c <= FNrOfCols; ++c)
    for (int r = 1; r <= FNrOfRows; ++r)
      copy[static_cast<size_t>(c - 1)][static_cast<size_t>(r - 1)] = NumericData->GetVal(c, r);
  // Dest is replaced only after the copy is complete, so a failed allocation leaves its old
  // contents in place.
  Dest = std::move(copy);
  return 0;
}

}  // namespace qel
