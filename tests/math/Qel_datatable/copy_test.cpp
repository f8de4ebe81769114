// Copies between the table and arrays, vectors, matrices and other tables.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "qel/math/Qel_datatable.h"
#include "qel/math/Qel_vector.h"
#include "tests/math/Qel_datatable/helpers.h"
#include "tests/support/event_recorder.h"

namespace qel {
namespace {

using qeltest::ColNamesOf;
using qeltest::EventRecorder;
using qeltest::Grid;
using qeltest::RowNamesOf;
using qeltest::StatesOf;
using qeltest::ValuesOf;
using Log = std::vector<std::string>;
using Values = std::vector<double>;

// Three columns of five rows, cell (c, r) = 10 c + r; column 3 is nominal and holds 30.6 in
// row 1 (stored), so reads through GetElem give 31.
void Prepare(TDataTable& t) {
  Grid(t, 3, 5);
  t.SetElem(3, 1, 30.6);
  t.SetMScaleType(3, stNominal);
}

struct RangedCase {
  int Line, First, Last, Dest;
  int Result;
  Values Expected;  // the destination of three places, all -1 before
};

// The ranged copies out of a column into each kind of destination, with the same cases.
TEST(DataTableCopy, RangedCopiesOutOfAColumn) {
  TDataTable t;
  Prepare(t);
  const RangedCase cases[] = {
      {2, 0, 0, 0, 0, {21, 22, 23}},   // all rows, cut to the three places
      {2, 4, 2, 0, 0, {22, 23, 24}},   // reversed bounds
      {2, 1, 5, 1, 0, {-1, 21, 22}},   // cut from the second place on
      {3, 1, 1, 2, 0, {-1, -1, 31}},   // through GetElem: the nominal cell rounded
      {2, 0, 0, 3, -3, {-1, -1, -1}},  // place outside
      {4, 0, 0, 0, -1, {-1, -1, -1}},  // column outside
      {4, 0, 9, 7, -1, {-1, -1, -1}},  // the column is tested first
      {2, 0, 6, 0, -2, {-1, -1, -1}},  // row outside
      {2, 6, 0, 9, -2, {-1, -1, -1}},  // rows before the place
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.Line << " " << k.First << " " << k.Last << " " << k.Dest);
    TDoubleArray d(3, -1);
    EXPECT_EQ(t.CopyDataColumnToArray(d, k.Line, k.First, k.Last, k.Dest), k.Result);
    EXPECT_EQ(d, k.Expected);
    TIntArray di(3, -1);
    EXPECT_EQ(t.CopyDataColumnToArray(di, k.Line, k.First, k.Last, k.Dest), k.Result);
    EXPECT_EQ(std::vector<double>(di.begin(), di.end()), k.Expected);
    // Vectors count from 1.
    TVector v;
    v.Resize(3);
    v.Fill(-1);
    EXPECT_EQ(t.CopyDataColumnToVector(&v, k.Line, k.First, k.Last, k.Dest + 1), k.Result);
    EXPECT_EQ((Values{v.GetVal(1), v.GetVal(2), v.GetVal(3)}), k.Expected);
    TIntVector iv;
    iv.Resize(3);
    iv.Fill(-1);
    EXPECT_EQ(t.CopyDataColumnToVector(&iv, k.Line, k.First, k.Last, k.Dest + 1), k.Result);
    EXPECT_EQ((Values{double(iv.GetVal(1)), double(iv.GetVal(2)), double(iv.GetVal(3))}), k.Expected);
  }
  TDoubleArray empty;
  EXPECT_EQ(t.CopyDataColumnToArray(empty, 9, 0, 0, 0), -4);
  EXPECT_EQ(t.CopyDataColumnToVector(static_cast<TVector*>(nullptr), 9, 0, 0, 1), -4);
  EXPECT_EQ(t.CopyDataColumnToVector(static_cast<TIntVector*>(nullptr), 2, 0, 0, 1), -4);
}

TEST(DataTableCopy, RangedCopiesOutOfARow) {
  TDataTable t;
  Prepare(t);
  TDoubleArray d(2, -1);
  EXPECT_EQ(t.CopyDataRowToArray(d, 1, 3, 2, 0), 0);
  EXPECT_EQ(d, (Values{21, 31}));
  TIntArray di(4, -1);
  EXPECT_EQ(t.CopyDataRowToArray(di, 1, 0, 0, 1), 0);
  EXPECT_EQ(di, (TIntArray{-1, 11, 21, 31}));
  for (const auto& [row, first, last, dest, result] :
       std::vector<std::array<int, 5>>{{6, 0, 0, 0, -1}, {1, 0, 4, 0, -2}, {1, 0, 0, 4, -3}}) {
    EXPECT_EQ(t.CopyDataRowToArray(di, row, first, last, dest), result);
  }
  TVector v;
  v.Resize(2);
  EXPECT_EQ(t.CopyDataRowToVector(&v, 2, 2, 3, 1), 0);
  EXPECT_EQ((Values{v.GetVal(1), v.GetVal(2)}), (Values{22, 32}));
  TIntVector iv;
  EXPECT_EQ(t.CopyDataRowToVector(&iv, 1, 3, 3, 1), 0);
  EXPECT_EQ(iv.GetVal(1), 31);
}

TEST(DataTableCopy, WholeCopiesOutReadStoredValues) {
  TDataTable t;
  Prepare(t);
  TDoubleArray d(1, -1);
  EXPECT_EQ(t.CopyDataColumnToArray(3, d), 0);
  EXPECT_EQ(d, (Values{30.6, 32, 33, 34, 35}));
  EXPECT_EQ(t.CopyDataRowToArray(1, d), 0);
  EXPECT_EQ(d, (Values{11, 21, 30.6}));
  TVector v;
  EXPECT_EQ(t.CopyDataColumnToVector(3, &v), 0);
  EXPECT_EQ(v.NrOfElem(), 5);
  EXPECT_EQ(v.GetVal(1), 30.6);
  EXPECT_EQ(t.CopyDataRowToVector(5, &v), 0);
  EXPECT_EQ(v.NrOfElem(), 3);
  EXPECT_EQ(v.GetVal(3), 35);
  EXPECT_EQ(t.CopyDataColumnToArray(0, d), -1);
  EXPECT_EQ(t.CopyDataRowToVector(6, &v), -1);
  EXPECT_EQ(d, (Values{11, 21, 30.6}));
  EXPECT_EQ(t.CopyDataColumnToVector(1, nullptr), 0);
  // A table without rows leaves a vector its size (a vector cannot be empty).
  t.SetNrRows(0);
  EXPECT_EQ(t.CopyDataColumnToVector(1, &v), 0);
  EXPECT_EQ(v.NrOfElem(), 3);
  EXPECT_EQ(t.CopyDataColumnToArray(1, d), 0);
  EXPECT_TRUE(d.empty());
}

TEST(DataTableCopy, Slices) {
  TDataTable t;
  Grid(t, 10, 10);
  TDoubleArray d;
  EXPECT_EQ(t.SliceCol(1, 1, 10, 3, d), 4);
  EXPECT_EQ(d, (Values{11, 14, 17, 20}));
  EXPECT_EQ(t.SliceCol(1, 10, 1, 3, d), 4);
  EXPECT_EQ(d, (Values{11, 14, 17, 20}));
  EXPECT_EQ(t.SliceRow(2, 3, 3, 1, d), 1);
  EXPECT_EQ(d, (Values{32}));
  for (const auto& [step, first, line, result] :
       std::vector<std::array<int, 4>>{{0, 1, 1, -3}, {0, 0, 11, -3}, {1, 0, 11, -2}, {1, 1, 11, -1}}) {
    EXPECT_EQ(t.SliceCol(line, first, 10, step, d), result);
    EXPECT_EQ(t.SliceRow(line, first, 10, step, d), result);
  }
  EXPECT_EQ(d, (Values{32}));
  t.SetNrRows(2);
  EXPECT_EQ(t.SliceRow(2, 1, 10, 1, d), 10);
}

TEST(DataTableCopy, WholeCopiesInStoreEachValueThroughTheMatrix) {
  TDataTable t;
  Grid(t, 2, 3);
  EventRecorder rec;
  rec.Attach(t);
  EXPECT_EQ(t.CopyDataColumnFromArray(2, {7, 8}), 0);
  EXPECT_EQ(t.CopyDataRowFromArray(3, {1, 2, 3, 4}), 0);
  EXPECT_EQ(ValuesOf(t), (Values{11, 12, 1, 7, 8, 2}));
  EXPECT_EQ(rec.Log(), Log(4, "change"));
  TVector v;
  v.Resize(5);
  v.FillSerial(100, 1);
  EXPECT_EQ(t.CopyDataColumnFromVector(1, &v), 0);
  EXPECT_EQ(t.CopyDataRowFromVector(1, &v), 0);
  EXPECT_EQ(ValuesOf(t), (Values{100, 101, 102, 101, 8, 2}));
  EXPECT_EQ(t.CopyDataColumnFromArray(3, {1}), -1);
  EXPECT_EQ(t.CopyDataRowFromVector(0, &v), -1);
  EXPECT_EQ(t.CopyDataColumnFromVector(1, nullptr), 0);
}

TEST(DataTableCopy, ElementRangesIn) {
  TDataTable t;
  Grid(t, 3, 4);
  EventRecorder rec;
  rec.Attach(t);
  TVector v;
  v.Resize(3);
  v.FillSerial(1, 1);
  EXPECT_EQ(t.CopyDataFromVector(&v, 0, 0, 2, 3, true), 0);
  EXPECT_EQ(ValuesOf(t), (Values{11, 12, 13, 14, 21, 22, 1, 2, 31, 32, 33, 34}));
  EXPECT_EQ(rec.Log(), (Log{"change"}));
  TIntVector iv;
  iv.Resize(3);
  iv.Fill(5);
  iv.SetVal(1, 7);
  EXPECT_EQ(t.CopyDataFromVector(&iv, 2, 1, 2, 1, false), 0);  // reversed bounds
  EXPECT_EQ(t.CopyDataFromArray(TDoubleArray{-1, -2, -3}, 1, 2, 1, 4, true), 0);
  EXPECT_EQ(t.CopyDataFromArray(TIntArray{-4, -5}, 0, 0, 3, 1, false), 0);
  EXPECT_EQ(ValuesOf(t), (Values{11, 12, 13, -2, 7, 22, 1, 2, -4, 32, 33, 34}));
  for (const auto& [first, last, col, row, result] :
       std::vector<std::array<int, 5>>{{0, 4, 1, 1, -4}, {-1, 1, 1, 1, -4}, {1, 1, 4, 1, -5}, {1, 1, 1, 0, -5}}) {
    EXPECT_EQ(t.CopyDataFromVector(&v, first + 1, last + 1, col, row, true), result);
    EXPECT_EQ(t.CopyDataFromArray(TDoubleArray{1, 2, 3, 4}, first, last, col, row, true), result);
  }
  EXPECT_EQ(t.CopyDataFromVector(static_cast<TVector*>(nullptr), 0, 0, 1, 1, true), -1);
  EXPECT_EQ(t.CopyDataFromArray(TIntArray{}, 0, 0, 1, 1, true), -1);
  EXPECT_EQ(rec.Count("change"), 4u);
}

TEST(DataTableCopy, ArrayBlocksIn) {
  TDataTable t;
  Grid(t, 4, 3);
  EventRecorder rec;
  rec.Attach(t);
  const TDouble2DArray a = {{1, 2}, {3, 4}, {5, 6}};
  EXPECT_EQ(t.CopyDataFromArray(a, 0, 0, 0, 0, 1, 1), 0);
  EXPECT_EQ(ValuesOf(t), (Values{1, 2, 13, 3, 4, 23, 5, 6, 33, 41, 42, 43}));
  // Reversed bounds: an empty block, still reported.
  EXPECT_EQ(t.CopyDataFromArray(a, 2, 0, 1, 0, 1, 1), 0);
  EXPECT_EQ(rec.Log(), (Log{"change", "change"}));
  // Cells beyond the table and elements a ragged array lacks are skipped.
  const TInt2DArray ragged = {{7, 8, 9}, {10}};
  EXPECT_EQ(t.CopyDataFromArray(ragged, 0, 0, 0, 0, 4, 2), 0);
  EXPECT_EQ(ValuesOf(t), (Values{1, 2, 13, 3, 4, 23, 5, 6, 33, 41, 7, 8}));
  for (const auto& [cl, rl, ch, rh, col, row, result] : std::vector<std::array<int, 7>>{
           {0, 0, 3, 0, 1, 1, -2}, {0, 2, 1, 0, 1, 1, -3}, {1, 0, 1, 1, 5, 1, -5}, {0, 0, 0, 0, 1, 0, -5}}) {
    EXPECT_EQ(t.CopyDataFromArray(a, cl, rl, ch, rh, col, row), result);
  }
  EXPECT_EQ(t.CopyDataFromArray(TDouble2DArray{}, 0, 0, 0, 0, 1, 1), -1);
  EXPECT_EQ(t.CopyDataFromArray(TInt2DArray{{}, {1}}, 0, 0, 0, 0, 1, 1), -1);
}

TEST(DataTableCopy, MatrixBlocksIn) {
  TDataTable t;
  Grid(t, 3, 3);
  TMatrix m;
  m.Resize(5, 5);
  m.FillSerial(100, 1);
  EventRecorder rec;
  rec.Attach(t);
  // The source's own range rule; the block is cut to the table.
  EXPECT_EQ(t.CopyDataFromMatrix(&m, 4, 2, 2, 9, 2, 2), 0);
  EXPECT_EQ(ValuesOf(t), (Values{11, 12, 13, 21, m.GetVal(2, 2), m.GetVal(2, 3), 31, m.GetVal(3, 2), m.GetVal(3, 3)}));
  EXPECT_EQ(rec.Log(), (Log{"change"}));
  EXPECT_EQ(t.CopyDataFromMatrix(&m, 0, 0, 0, 0, 4, 1), -1);
  EXPECT_EQ(t.CopyDataFromMatrix(nullptr, 0, 0, 0, 0, 1, 1), 0);
  // From the cell matrix itself the block is read as it was.
  Grid(t, 3, 3);
  EXPECT_EQ(t.CopyDataFromMatrix(t.NumericData, 1, 1, 2, 2, 2, 2), 0);
  EXPECT_EQ(ValuesOf(t), (Values{11, 12, 13, 21, 11, 12, 31, 21, 22}));
}

TEST(DataTableCopy, BlocksOutToAMatrix) {
  TDataTable t;
  Grid(t, 3, 4);
  struct Case {
    int ColLo, RowLo, ColHi, RowHi, DestCol, DestRow, Result;
  };
  const Case cases[] = {
      {3, 1, 1, 2, 1, 1, 0},   // reversed columns are accepted
      {3, 2, 1, 1, 1, 1, -3},  // reversed rows are not
      {0, 1, 4, 2, 1, 1, -2},  // a column clamped
      {1, 0, 1, 5, 1, 1, -3},  // a row clamped
      {1, 1, 1, 1, 4, 1, -4},  // outside the destination
      {1, 1, 1, 1, 1, 0, -4},
  };
  for (const auto& k : cases) {
    TMatrix m;
    m.Resize(3, 2);
    m.Fill(-1);
    EXPECT_EQ(t.CopyDataToMatrix(&m, k.ColLo, k.RowLo, k.ColHi, k.RowHi, k.DestCol, k.DestRow), k.Result);
    EXPECT_EQ(m.GetVal(1, 1), k.Result == 0 ? 11 : -1);
  }
  TMatrix m;
  m.Resize(2, 3);
  int changes = 0;
  m.OnChange = [&changes](TObject*) { ++changes; };
  EXPECT_EQ(t.CopyDataToMatrix(&m, 0, 0, 0, 0, 2, 2), 0);  // cut to the one column and two rows left
  EXPECT_EQ(changes, 2);
  EXPECT_EQ((Values{m.GetVal(2, 2), m.GetVal(2, 3), m.GetVal(1, 1)}), (Values{11, 12, 0}));
  EXPECT_EQ(t.CopyDataToMatrix(nullptr, 0, 0, 0, 0, 1, 1), -1);
  // Into the cell matrix itself: the block as it was.
  EXPECT_EQ(t.CopyDataToMatrix(t.NumericData, 1, 1, 2, 2, 2, 2), 0);
  EXPECT_EQ(ValuesOf(t), (Values{11, 12, 13, 14, 21, 11, 12, 24, 31, 21, 22, 34}));
}

TEST(DataTableCopy, BlocksOutToArrays) {
  TDataTable t;
  Grid(t, 3, 3);
  t.SetElem(1, 1, 2.5);
  TDouble2DArray d(2, TDoubleArray(2, -1));
  EXPECT_EQ(t.CopyDataToArray(d, 2, 2, 3, 3, 1, 0), 0);  // cut to the last column of d
  EXPECT_EQ(d, (TDouble2DArray{{-1, -1}, {22, 23}}));
  TInt2DArray di = {{-1, -1, -1}, {-1}};
  EXPECT_EQ(t.CopyDataToArray(di, 0, 0, 0, 0, 0, 0), 0);  // only where the ragged array has places
  EXPECT_EQ(di, (TInt2DArray{{2, 12, 13}, {21}}));
  EXPECT_EQ(t.CopyDataToArray(d, 0, 0, 0, 0, 2, 0), -4);
  EXPECT_EQ(t.CopyDataToArray(d, 0, 0, 4, 0, 0, 0), -2);
  EXPECT_EQ(t.CopyDataToArray(d, 0, 2, 0, 1, 0, 0), -3);
  TDouble2DArray empty;
  EXPECT_EQ(t.CopyDataToArray(empty, 0, 0, 0, 0, 0, 0), -1);
  EXPECT_EQ(t.DuplicateDataAsArray(empty), -1);
  EXPECT_TRUE(empty.empty());
  TDouble2DArray all(1, TDoubleArray(1));
  EXPECT_EQ(t.DuplicateDataAsArray(all), 0);
  EXPECT_EQ(all, (TDouble2DArray{{2.5, 12, 13}, {21, 22, 23}, {31, 32, 33}}));
}

// A source table: 3 x 2 with a nominal column 2 (identifier "two" in slot 2, value 1.5 in row
// 1), an interval column 3 whose identifier table is not empty, names, attributes and states.
void PrepareSource(TDataTable& s) {
  Grid(s, 3, 2);
  s.SetFComment("source");
  s.SetMScaleType(2, stNominal);
  s.SetNominalID(2, 2, "two");
  s.SetElem(2, 1, 1.5);
  s.SetMScaleType(3, stNominal);
  s.SetNominalID(3, 0, "gone");
  s.SetMScaleType(3, stInterval);
  s.SetColName(2, "second");
  s.SetRowName(2, "last");
  s.SetColAttrib(3, 33);
  s.SetRowAttrib(1, 7);
  s.SetCellState(3, 2, 0x41);
}

TEST(DataTableCopy, CloneCopiesTheContentAndReportsTwice) {
  TDataTable s;
  PrepareSource(s);
  s.OnChange = [](TObject*) {};
  for (int cols : {3, 2}) {
    TDataTable t;
    t.Resize(cols, 2);
    EventRecorder rec;
    rec.Attach(t);
    t.Clone(&s);
    const Log expected =
        cols == 3 ? Log{"change", "cellstate", "setup", "names", "attrib", "resize 3 2 3 2"}
                  : Log{"resize 2 2 3 2", "change", "cellstate", "setup", "names", "attrib", "resize 2 2 3 2"};
    EXPECT_EQ(rec.Log(), expected);
    EXPECT_EQ(t.Comment(), "source");
    EXPECT_EQ(ValuesOf(t), (Values{11, 12, 2, 22, 31, 32}));  // through GetElem: 1.5 rounds to 2
    EXPECT_EQ(StatesOf(t), (std::vector<int>{0, 0, 0, 0, 0, 0x41}));
    EXPECT_EQ(ColNamesOf(t), (std::vector<std::string>{"C-1", "second", "C-3"}));
    EXPECT_EQ(RowNamesOf(t), (std::vector<std::string>{"R-1", "last"}));
    EXPECT_EQ(qeltest::ColAttribsOf(t), (std::vector<int>{0, 0, 33}));
    EXPECT_EQ(qeltest::RowAttribsOf(t), (std::vector<int>{7, 0}));
    EXPECT_EQ(t.GetNominalID(2, 2).str(), "two");
    EXPECT_EQ(t.CountNominalIDs(3), 0);  // as the getter reads an interval column
  }
  TDataTable t;
  Grid(t, 2, 2);
  t.CopyContentsFrom(&s);
  EXPECT_EQ(t.NrOfColumns(), 3);
  t.Clone(nullptr);
  t.Clone(&t);
  EXPECT_EQ(ValuesOf(t), (Values{11, 12, 2, 22, 31, 32}));
}

TEST(DataTableCopy, OneColumnFromAnotherTable) {
  TDataTable s;
  PrepareSource(s);
  TDataTable t;
  Grid(t, 2, 3);
  EventRecorder rec;
  rec.Attach(t);
  EXPECT_EQ(t.CopyColumnFrom(&s, 2, 1), -3);  // the copy is made all the same
  EXPECT_EQ(rec.Log(), (Log{"change", "cellstate", "setup", "names", "attrib"}));
  EXPECT_EQ(ValuesOf(t), (Values{2, 22, 13, 21, 22, 23}));
  EXPECT_EQ(t.GetColName(1).str(), "second");
  EXPECT_EQ(t.GetMScaleType(1), stNominal);
  EXPECT_EQ(t.GetNominalID(1, 2).str(), "two");
  EXPECT_EQ(t.CopyColumnFrom(&s, 3, 2), -3);
  EXPECT_EQ(t.GetColAttrib(2), 33);
  EXPECT_EQ(t.GetCellState(2, 2), 0x41);
  EXPECT_EQ(t.CopyColumnFrom(nullptr, 1, 1), -4);
  EXPECT_EQ(t.CopyColumnFrom(&s, 9, 3), -2);  // the destination is tested first
  EXPECT_EQ(t.CopyColumnFrom(&s, 4, 1), -1);
  s.SetNrRows(3);
  EXPECT_EQ(t.CopyColumnFrom(&s, 1, 1), 0);
}

TEST(DataTableCopy, BlocksAndStatesFromAnotherTable) {
  TDataTable s;
  PrepareSource(s);
  TDataTable t;
  Grid(t, 3, 3);
  EventRecorder rec;
  rec.Attach(t);
  t.CopyFrom(&s, 0, 0, 0, 0, 2, 2);  // zeros are the first cell, not the whole table
  EXPECT_EQ(ValuesOf(t), (Values{11, 12, 13, 21, 11, 23, 31, 32, 33}));
  EXPECT_EQ(rec.Log(), (Log{"change", "cellstate"}));
  t.CopyFrom(&s, 9, 2, 2, 1, 2, 2);  // clamped to 3, exchanged: columns 2..3, rows 1..2
  EXPECT_EQ(ValuesOf(t), (Values{11, 12, 13, 21, 2, 22, 31, 31, 32}));
  EXPECT_EQ(t.GetCellState(3, 3), 0x41);
  EXPECT_EQ(ColNamesOf(t), (std::vector<std::string>{"C-1", "C-2", "C-3"}));
  // Within one table the block is read as it was.
  t.CopyFrom(&t, 1, 1, 2, 2, 2, 2);
  EXPECT_EQ(ValuesOf(t), (Values{11, 12, 13, 21, 11, 12, 31, 21, 2}));
  t.CopyFrom(nullptr, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(rec.Count("change"), 3u);

  rec.Clear();
  EXPECT_FALSE(t.CopyCellStatesFrom(&s));
  EXPECT_FALSE(t.CopyCellStatesFrom(nullptr));
  EXPECT_TRUE(rec.Log().empty());
  t.Resize(3, 2);
  EXPECT_TRUE(t.CopyCellStatesFrom(&s));
  EXPECT_EQ(StatesOf(t), StatesOf(s));
  EXPECT_EQ(rec.Log(), (Log{"resize 3 3 3 2", "cellstate"}));
}

}  // namespace
}  // namespace qel
