// Sorts of the cell matrix take the table's states (and, on request, names, attributes and
// type records) along.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel/math/Qel_datatable.h"
#include "qel/math/Qel_datatable/internal/access.h"
#include "tests/math/Qel_datatable/helpers.h"
#include "tests/support/event_recorder.h"

namespace qel {
namespace {

using datatable_internal::Access;
using Names = std::vector<std::string>;

// Rows keyed 3, 1, 2 in column 1; row r carries name "R-r", attribute r and state r.
void Prepare(TDataTable& t) {
  t.Resize(2, 3);
  const double keys[] = {3, 1, 2};
  for (int r = 1; r <= 3; ++r) {
    t.SetElem(1, r, keys[r - 1]);
    t.SetElem(2, r, 10 * r);
    t.SetRowAttrib(r, r);
    t.SetCellState(1, r, static_cast<uint8_t>(r));
    t.SetCellState(2, r, static_cast<uint8_t>(0x10 * r));
  }
}

TEST(DataTableSort, RowSortsOfTheMatrixMoveTheStates) {
  for (bool withHeaders : {false, true}) {
    TDataTable t;
    Prepare(t);
    Access::SortIncludeHd(t) = withHeaders;
    qeltest::EventRecorder rec;
    rec.Attach(t);
    t.NumericData->SortRows(1, true, 0, 0, 0, 0);
    EXPECT_EQ(qeltest::ValuesOf(t), (std::vector<double>{1, 2, 3, 20, 30, 10}));
    EXPECT_EQ(qeltest::StatesOf(t), (std::vector<int>{2, 3, 1, 0x20, 0x30, 0x10}));
    EXPECT_EQ(qeltest::RowNamesOf(t), withHeaders ? (Names{"R-2", "R-3", "R-1"}) : (Names{"R-1", "R-2", "R-3"}));
    EXPECT_EQ(t.GetRowAttrib(1), withHeaders ? 2 : 1);
    EXPECT_EQ(rec.Count("exchange 2 "), 2u);  // reported with the table as sender
    EXPECT_EQ(rec.Log().back(), "change");
  }
}

TEST(DataTableSort, ColumnSortsMoveTypeRecordsOnRequest) {
  TDataTable t;
  t.Resize(2, 1);
  t.SetElem(1, 1, 5);
  t.SetElem(2, 1, 4);
  t.SetMScaleType(1, stNominal);
  t.SetNominalID(1, 5, "five");
  t.SetCellState(1, 1, 0x40);
  Access::SortIncludeHd(t) = true;
  t.NumericData->SortCols(1, true, 0, 0, 0, 0);
  EXPECT_EQ(t.GetMScaleType(2), stNominal);
  EXPECT_EQ(t.GetElemNominal(2, 1).str(), "five");
  EXPECT_EQ(t.GetCellState(2, 1), 0x40);
  EXPECT_EQ(qeltest::ColNamesOf(t), (Names{"C-2", "C-1"}));
}

TEST(DataTableSort, MatrixCellsBeyondTheTableMoveNoState) {
  TDataTable t;
  qeltest::Grid(t, 2, 3);
  t.SetNrCols(0);  // the matrix keeps two columns
  t.NumericData->SortCols(1, false, 0, 0, 0, 0);
  EXPECT_TRUE(Access::CState(t).empty());
}

}  // namespace
}  // namespace qel
