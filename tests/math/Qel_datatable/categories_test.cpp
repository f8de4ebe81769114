// Cross-tabulation and the category counts of nominal and ordinal columns.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "qel/math/Qel_datatable.h"

namespace qel {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Two nominal columns holding the given values, row by row.
void Columns(TDataTable& t, const std::vector<double>& a, const std::vector<double>& b) {
  t.Resize(2, static_cast<int>(a.size()));
  t.SetMScaleType(1, stNominal);
  t.SetMScaleType(2, stOrdinal);
  for (size_t i = 0; i < a.size(); ++i) {
    t.SetElem(1, static_cast<int>(i) + 1, a[i]);
    t.SetElem(2, static_cast<int>(i) + 1, b[i]);
  }
}

TEST(DataTableCategories, ContingencyTableWithMargins) {
  const TInt2DArray want = {{1, 0, 1}, {1, 1, 2}, {2, 1, 3}};
  struct Case {
    const char* what;
    double a, b;  // a fourth row
    int result;
  } cases[] = {
      {"a further row of 0", 0, 1, -3},
      {"a further row of 151", 2, 151, -3},
      {"a further NaN", kNaN, 1, -3},
      {"a further value beyond 32 bits", 1, 1e10, -3},
      {"a further value of -2^31 - 1", -2147483649.0, 1, -3},
  };
  TDataTable t;
  Columns(t, {1, 2, 2}, {1, 1, 2});
  TInt2DArray tab;
  EXPECT_EQ(t.CreateContingencyTable(1, 2, 0, 0, tab), 0);
  EXPECT_EQ(tab, want);
  for (const Case& c : cases) {
    TDataTable u;
    Columns(u, {1, 2, 2, c.a}, {1, 1, 2, c.b});
    u.SetCellState(1, 4, 0x02);  // out of range whatever the states
    tab.clear();
    EXPECT_EQ(u.CreateContingencyTable(1, 2, 0, 0, tab), c.result) << c.what;
    EXPECT_EQ(tab, want) << c.what;
  }
}

TEST(DataTableCategories, RowsThatAreNoNumbersTakeNoPart) {
  TDataTable t;
  Columns(t, {1, 2, 3, 1}, {1, 2, 4, 1});
  t.SetCellState(1, 3, 0x02);  // the only row of categories 3 and 4
  t.SetCellState(2, 4, 0x01);
  t.SetCellState(1, 2, 0xFC);  // other bits do not matter
  TInt2DArray tab;
  EXPECT_EQ(t.CreateContingencyTable(1, 2, 0, 0, tab), 0);
  EXPECT_EQ(tab, (TInt2DArray{{1, 0, 1}, {0, 1, 1}, {1, 1, 2}}));
  // A range of rows, reversed; values rounded half to even.
  t.SetElem(1, 2, 2.5);
  t.SetElem(2, 2, 3.5);
  EXPECT_EQ(t.CreateContingencyTable(1, 2, 2, 1, tab), 0);
  EXPECT_EQ(tab, (TInt2DArray{{1, 0, 0, 0, 1}, {0, 0, 0, 1, 1}, {1, 0, 0, 1, 2}}));
  // Nothing counted: a single cell holding 0.
  EXPECT_EQ(t.CreateContingencyTable(1, 2, 3, 3, tab), 0);
  EXPECT_EQ(tab, (TInt2DArray{{0}}));
  t.SetNrRows(0);
  EXPECT_EQ(t.CreateContingencyTable(1, 2, 1, 1, tab), 0);
  EXPECT_EQ(tab, (TInt2DArray{{0}}));
}

TEST(DataTableCategories, RefusalsLeaveTheTableAlone) {
  TDataTable t;
  Columns(t, {1}, {1});
  t.Resize(3, 1);  // column 3 interval
  const TInt2DArray before = {{7}};
  struct Case {
    int col1, col2, result;
  };
  for (const Case c : {Case{0, 1, -1}, Case{1, 4, -1}, Case{1, 3, -2}, Case{3, 2, -2}}) {
    TInt2DArray tab = before;
    EXPECT_EQ(t.CreateContingencyTable(c.col1, c.col2, 0, 0, tab), c.result) << c.col1 << ", " << c.col2;
    EXPECT_EQ(tab, before);
  }
  TIntArray list = {5};
  EXPECT_EQ(t.ScanForCatValues(3, 0, 0, list), -1);
  EXPECT_EQ(t.ScanForCatValues(4, 0, 0, list), -1);
  EXPECT_EQ(list, TIntArray{5});
}

TEST(DataTableCategories, ScanForCatValues) {
  TDataTable t;
  t.Resize(1, 8);
  t.SetMScaleType(1, stNominal);
  const double v[] = {0, 0, 3, 200, -0.4, 150.5, kNaN, -1e12};
  for (int r = 1; r <= 8; ++r) t.SetElem(1, r, v[r - 1]);
  t.SetCellState(1, 3, 0x03);  // states play no part
  TIntArray list;
  EXPECT_EQ(t.ScanForCatValues(1, 1, 4, list), 1);
  ASSERT_EQ(list.size(), 151u);
  EXPECT_EQ(list[0], 2);
  EXPECT_EQ(list[3], 1);
  EXPECT_EQ(t.ScanForCatValues(1, 0, 0, list), 3);  // 200, NaN and -1e12; -0.4 is 0, 150.5 is 150
  EXPECT_EQ(list[0], 3);
  EXPECT_EQ(list[150], 1);
}

}  // namespace
}  // namespace qel
