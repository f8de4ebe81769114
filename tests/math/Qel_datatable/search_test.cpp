// Finding columns and rows by name and cells by a condition; the long form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "qel/math/Qel_datatable.h"
#include "tests/math/Qel_datatable/helpers.h"
#include "tests/support/event_recorder.h"

namespace qel {
namespace {

using qeltest::ColNamesOf;
using qeltest::Grid;
using qeltest::RowNamesOf;
using qeltest::StatesOf;
using qeltest::ValuesOf;
using Names = std::vector<std::string>;
using Values = std::vector<double>;

TEST(DataTableSearch, ColumnsAndRowsByName) {
  TDataTable t;
  t.Resize(4, 2);
  t.SetColName(1, "pressure");
  t.SetColName(2, " TEMP");
  t.SetColName(3, "Temp ");
  t.SetRowName(2, "Probe-7b");
  EXPECT_EQ(t.FindColIndex("  temp "), 2);  // the lower of two matches
  EXPECT_EQ(t.FindColIndex("Pressure"), 1);
  EXPECT_EQ(t.FindColIndex("temperature"), 0);
  EXPECT_EQ(t.FindColIndex("C-4"), 4);
  EXPECT_EQ(t.FindRowIndex("PROBE-7B"), 2);
  EXPECT_EQ(t.FindRowIndex("probe"), 0);
}

TEST(DataTableSearch, CellsMeetingACondition) {
  TDataTable t;
  t.Resize(2, 5);
  for (int r = 1; r <= 5; ++r) {
    t.SetElem(1, r, r);
    t.SetElem(2, r, 10 - r);
  }
  t.SetElem(2, 3, std::numeric_limits<double>::quiet_NaN());
  t.SetCellState(1, 2, 0x03);  // states play no part
  struct Case {
    double Limit, Limit2;
    TCompareMode Op;
    int LowCol, HighCol;
    int Result;
    TIntArray Cols, Rows;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {2, 4, cmInRange, 1, 1, 3, {1, 1, 1}, {2, 3, 4}},
      {2, 8, cmOutOfRange, 0, 0, 2, {1, 2}, {1, 1}},  // NaN is out of no range
      {8, 0, cmGE, 0, 0, 2, {2, 2}, {1, 2}},
      {6, 0, cmLT, 2, 2, 1, {2}, {5}},
      {6, 0, cmLE, 2, 2, 2, {2, 2}, {4, 5}},
      {4, 0, cmGT, 1, 1, 1, {1}, {5}},
      {4, 0, cmEQ, 1, 2, 1, {1}, {4}},
      {9, 0, cmNE, 2, 2, 4, {2, 2, 2, 2}, {2, 3, 4, 5}},  // the NaN cell differs from 9
      {nan, 0, cmEQ, 2, 2, 0, {}, {}},                    // and equals nothing, itself neither
      {0, 0, static_cast<TCompareMode>(8), 0, 0, -1, {}, {}},
  };
  for (const auto& k : cases) {
    TInt2DArray list;
    EXPECT_EQ(t.FindCells(k.Limit, k.Limit2, k.Op, k.LowCol, 0, k.HighCol, 0, list), k.Result) << int(k.Op);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], k.Cols);
    EXPECT_EQ(list[1], k.Rows);
  }
}

TEST(DataTableSearch, AtMostTenThousandCells) {
  TDataTable t;
  t.Resize(3, 5000);  // 15000 cells of 0.0
  TInt2DArray list;
  EXPECT_EQ(t.FindCells(0, 0, cmEQ, 0, 0, 0, 0, list), -2);
  ASSERT_EQ(list[0].size(), 10000u);
  EXPECT_EQ(list[0].back(), 2);  // column by column
  EXPECT_EQ(list[1].back(), 5000);
  EXPECT_EQ(t.FindCells(0, 0, cmEQ, 1, 0, 2, 0, list), 10000);
}

// A 2 x 3 table: column 1 interval, column 2 nominal with 7.4 in row 1; row r has name "row r",
// attribute 100 r; cell (c, r) state c * 16 + r.
void PrepareLong(TDataTable& t) {
  Grid(t, 2, 3);
  t.SetMScaleType(2, stRatio);
  t.SetElem(2, 1, 7.4);
  t.SetMScaleType(1, stNominal);
  t.SetColName(1, "first column");
  t.SetColName(2, "b");
  for (int r = 1; r <= 3; ++r) {
    t.SetRowName(r, "row " + std::to_string(r));
    t.SetRowAttrib(r, 100 * r);
    for (int c = 1; c <= 2; ++c) t.SetCellState(c, r, static_cast<uint8_t>(c * 16 + r));
  }
}

TEST(DataTableSearch, LongFormWithEveryIndexColumn) {
  TDataTable t;
  PrepareLong(t);
  qeltest::EventRecorder rec;
  rec.Attach(t);
  t.Serialize(true, true);
  EXPECT_EQ(ColNamesOf(t), (Names{"(column)", "(col. index)", "(row index)", "(data)"}));
  EXPECT_EQ(t.NrOfRows(), 6);
  // Column 1 holds c - 1, the slot of source column c's identifier.
  EXPECT_EQ(t.GetMScaleType(1), stNominal);
  EXPECT_EQ(t.GetNominalID(1, 0).str(), "1:first co");
  EXPECT_EQ(t.GetNominalID(1, 1).str(), "2:b");
  EXPECT_EQ(t.GetElemNominal(1, 4).str(), "2:b");
  EXPECT_EQ(t.GetMScaleType(4), stRatio);
  const Values expected = {0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 2, 3, 1, 2, 3, 11, 12, 13, 7.4, 22, 23};
  EXPECT_EQ(ValuesOf(t), expected);
  EXPECT_EQ(RowNamesOf(t), (Names{"row 1", "row 2", "row 3", "row 1", "row 2", "row 3"}));
  EXPECT_EQ(t.GetRowAttrib(4), 100);
  // The data column has the cells' states; the others keep what their places held.
  const std::vector<int> states = StatesOf(t);
  EXPECT_EQ(std::vector<int>(states.begin() + 18, states.end()), (std::vector<int>{17, 18, 19, 33, 34, 35}));
  EXPECT_EQ(std::vector<int>(states.begin(), states.begin() + 6), (std::vector<int>{17, 18, 19, 0, 0, 0}));
  EXPECT_EQ(rec.Count("change"), 0u);
  EXPECT_EQ(rec.Log().front(), "resize 2 3 4 6");
  EXPECT_EQ(rec.Log().back(), "setup");
  // The hook is bound again.
  rec.Clear();
  t.NumericData->SetVal(1, 1, 5);
  EXPECT_EQ(rec.Log(), (std::vector<std::string>{"change"}));
}

TEST(DataTableSearch, LongFormOfTheValuesAlone) {
  TDataTable t;
  PrepareLong(t);
  t.Serialize(false, false);
  EXPECT_EQ(ColNamesOf(t), (Names{"(data)"}));
  EXPECT_EQ(ValuesOf(t), (Values{11, 12, 13, 7.4, 22, 23}));
  EXPECT_EQ(t.GetMScaleType(1), stRatio);
  t.Serialize(true, false);
  EXPECT_EQ(ColNamesOf(t), (Names{"(column)", "(data)"}));
}

TEST(DataTableSearch, LongFormIdentifiesTheFirst151Columns) {
  TDataTable t;
  t.Resize(152, 1);
  t.Serialize(true, false);
  EXPECT_EQ(t.CountNominalIDs(1), 151);
  EXPECT_EQ(t.GetNominalID(1, 150).str(), "151:C-151");
  EXPECT_EQ(t.GetElem(1, 152), 151);
  EXPECT_EQ(t.GetElemNominal(1, 152).str(), "151");
}

}  // namespace
}  // namespace qel
