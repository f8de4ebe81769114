// Inserting, removing, exchanging and mirroring rows and columns.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qel/math/Qel_datatable.h"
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
using Names = std::vector<std::string>;
using Values = std::vector<double>;

// A 3 x 3 grid whose rows and columns carry attributes 100 + n (rows) and 200 + n (columns) and
// whose cell (c, r) has state c * 16 + r.
void Prepare(TDataTable& t) {
  Grid(t, 3, 3);
  for (int i = 1; i <= 3; ++i) {
    t.SetRowAttrib(i, 100 + i);
    t.SetColAttrib(i, 200 + i);
    // The table is square, so i can serve as row and as column number. Cell (2, 1) gets 2 * 16 + 1
    // = 33, which lets the state lists below be read back to the cells they came from.
    for (int r = 1; r <= 3; ++r) t.SetCellState(i, r, static_cast<uint8_t>(i * 16 + r));
  }
}

std::vector<int> RowAttribsOf(const TDataTable& t) {
  std::vector<int> v;
  for (int r = 1; r <= t.NrOfRows(); ++r) v.push_back(t.GetRowAttrib(r));
  return v;
}

std::vector<int> ColAttribsOf(const TDataTable& t) {
  std::vector<int> v;
  for (int c = 1; c <= t.NrOfColumns(); ++c) v.push_back(t.GetColAttrib(c));
  return v;
}

TEST(DataTableStructure, InsertingAndRemovingRows) {
  TDataTable t;
  Prepare(t);
  // The new row goes in front of the old row 2 and is blank throughout: value 0, state 0, empty
  // name, attribute 0. Each column of the value list therefore gains a 0 in second place.
  t.InsertRow(2);
  EXPECT_EQ(ValuesOf(t), (Values{11, 0, 12, 13, 21, 0, 22, 23, 31, 0, 32, 33}));
  EXPECT_EQ(StatesOf(t), (std::vector<int>{17, 0, 18, 19, 33, 0, 34, 35, 49, 0, 50, 51}));
  EXPECT_EQ(RowNamesOf(t), (Names{"R-1", "", "R-2", "R-3"}));
  EXPECT_EQ(RowAttribsOf(t), (std::vector<int>{101, 0, 102, 103}));
  // This takes away the original first row, so the blank row moves up to the top with its empty
  // name and attribute.
  t.RemoveRow(1);
  EXPECT_EQ(ValuesOf(t), (Values{0, 12, 13, 0, 22, 23, 0, 32, 33}));
  EXPECT_EQ(RowNamesOf(t), (Names{"", "R-2", "R-3"}));
  EXPECT_EQ(RowAttribsOf(t), (std::vector<int>{0, 102, 103}));
  // With three rows, 1 to 4 are valid places to insert (4 appends) and 1 to 3 are valid rows to
  // remove. The values on either side must be ignored without an exception.
  for (int ix : {0, 5}) t.InsertRow(ix);
  for (int ix : {0, 4}) t.RemoveRow(ix);
  EXPECT_EQ(t.NrOfRows(), 3);
}

TEST(DataTableStructure, AppendingARowFiresResizeFirstAndSetupLast) {
  TDataTable t;
  Grid(t, 2, 2);
  EventRecorder rec;
  rec.Attach(t);
  // One past the last row appends, so no existing row has to move.
  t.InsertRow(3);
  EXPECT_EQ(RowNamesOf(t), (Names{"R-1", "R-2", ""}));
  EXPECT_EQ(ValuesOf(t), (Values{11, 12, 0, 21, 22, 0}));
  // The new row's attribute and name are set through their setters.
  EXPECT_EQ(rec.Log(), (Log{"resize 2 2 2 3", "attrib", "names", "setup"}));
  // The added zeros are announced by the "resize" entry and not as changed values.
  EXPECT_EQ(rec.Count("change"), 0u);
}

TEST(DataTableStructure, MovesThroughSettersFireTheirNotifications) {
  TDataTable t;
  Grid(t, 1, 3);
  // The state sits in the middle row so that both moves alter one: row 1 goes from 0 to 0x40, then
  // row 2 from 0x40 to 0. That gives the two "cellstate" entries in the log.
  t.SetCellState(1, 2, 0x40);
  EventRecorder rec;
  rec.Attach(t);
  t.RemoveRow(1);
  // Rows 2 and 3 move up: each brings its attribute, name and (when it differs) state.
  EXPECT_EQ(rec.Log(),
            (Log{"attrib", "names", "cellstate", "attrib", "names", "cellstate", "resize 1 3 1 2", "setup"}));
}

TEST(DataTableStructure, InsertingAndRemovingColumnsMoveWholeTypeRecords) {
  TDataTable t;
  Prepare(t);
  t.SetMScaleType(3, stNominal);
  t.SetNominalID(3, 2, "two");
  t.SetNominalID(2, 0, "");  // column 2 stays interval but keeps an identifier table
  t.SetMScaleType(2, stNominal);
  t.SetNominalID(2, 0, "kept");
  // Going back to interval does not drop the identifiers, so the column holds a table that its
  // scale does not use. A move that looked only at the scale would lose it.
  t.SetMScaleType(2, stInterval);
  // Stored in a nominal column, 2.4 is read as 2, and the move below writes back what it has read.
  t.SetElem(3, 1, 2.4);

  // The old columns 2 and 3 become 3 and 4. Column 2 must start with a fresh record, or it would
  // still show the identifier that has moved on.
  t.InsertColumn(2);
  EXPECT_EQ(ColNamesOf(t), (Names{"C-1", "", "C-2", "C-3"}));
  EXPECT_EQ(ColAttribsOf(t), (std::vector<int>{201, 0, 202, 203}));
  EXPECT_EQ(t.GetMScaleType(2), stInterval);
  EXPECT_EQ(t.CountNominalIDs(2), 0);
  EXPECT_EQ(t.CountNominalIDs(3), 1);  // the interval column's table moved with it
  EXPECT_EQ(t.GetMScaleType(4), stNominal);
  EXPECT_EQ(t.GetNominalID(4, 2).str(), "two");
  EXPECT_EQ(t.GetElem(4, 1), 2.0);  // moved as read: rounded
  EXPECT_EQ(StatesOf(t), (std::vector<int>{17, 18, 19, 0, 0, 0, 33, 34, 35, 49, 50, 51}));

  // Removing moves the records back; nothing stale stays behind.
  t.RemoveColumn(2);
  // The first call removed the blank column, this one removes the old C-2 along with its "kept"
  // identifier. The old C-3 ends up in column 2, so a count of 1 there means that only "two" is
  // left.
  t.RemoveColumn(2);
  EXPECT_EQ(ColNamesOf(t), (Names{"C-1", "C-3"}));
  EXPECT_EQ(t.GetMScaleType(2), stNominal);
  EXPECT_EQ(t.GetNominalID(2, 2).str(), "two");
  EXPECT_EQ(t.CountNominalIDs(2), 1);
  EXPECT_EQ(ValuesOf(t), (Values{11, 12, 13, 2, 32, 33}));
  EXPECT_EQ(ColAttribsOf(t), (std::vector<int>{201, 203}));
}

TEST(DataTableStructure, SingleLinesAreNeverRemoved) {
  TDataTable t;
  Grid(t, 1, 1);
  EventRecorder rec;
  rec.Attach(t);
  // RemoveRow and RemoveColumn keep the last line of a table, and the refusal is silent: no
  // exception and no notification.
  t.RemoveRow(1);
  t.RemoveColumn(1);
  // With one column, only 1 and 2 are valid places to insert.
  for (int ix : {0, 3}) t.InsertColumn(ix);
  EXPECT_EQ(t.NrOfColumns(), 1);
  EXPECT_EQ(t.NrOfRows(), 1);
  EXPECT_TRUE(rec.Log().empty());
}

TEST(DataTableStructure, RemoveRows) {
  struct Case {
    int first, last;
    // The number of rows removed, or -1 for a refused range. Zero for both bounds means all rows,
    // but a zero in just one of them is out of range, and reversed bounds are refused rather than
    // exchanged.
    int result;
    Names rows;
  } cases[] = {
      {2, 3, 2, {"R-1", "R-4"}},
      {1, 1, 1, {"R-2", "R-3", "R-4"}},
      {4, 4, 1, {"R-1", "R-2", "R-3"}},
      {3, 2, -1, {"R-1", "R-2", "R-3", "R-4"}},
      {0, 2, -1, {"R-1", "R-2", "R-3", "R-4"}},
      {2, 5, -1, {"R-1", "R-2", "R-3", "R-4"}},
      {0, 0, 4, {}},
  };
  for (const Case& c : cases) {
    TDataTable t;
    Grid(t, 2, 4);
    t.SetCellState(2, 4, 0x80);
    t.SetRowAttrib(4, 44);
    EventRecorder rec;
    rec.Attach(t);
    EXPECT_EQ(t.RemoveRows(c.first, c.last), c.result) << c.first << ", " << c.last;
    EXPECT_EQ(RowNamesOf(t), c.rows) << c.first << ", " << c.last;
    if (c.result < 0) {
      EXPECT_TRUE(rec.Log().empty());
      continue;
    }
    // However many rows go, the table is resized once and says so once, unlike RemoveRow, which
    // reports the attribute, name and state of each row it moves.
    EXPECT_EQ(rec.Log(), (Log{"resize 2 4 2 " + std::to_string(4 - c.result), "setup"}));
    // Of the ranges that start at 2, only 2 to 3 gets this far. Old row 4 is then row 2 and must
    // have brought its values, its state 0x80 and its attribute 44.
    if (c.first == 2) {
      EXPECT_EQ(ValuesOf(t), (Values{11, 14, 21, 24}));
      EXPECT_EQ(StatesOf(t), (std::vector<int>{0, 0, 0, 0x80}));
      EXPECT_EQ(t.GetRowAttrib(2), 44);
    }
  }
  TDataTable empty;
  empty.SetNrRows(0);
  // All rows of an empty table are 0 rows, which is a success; row 1 does not exist, which is an
  // error.
  EXPECT_EQ(empty.RemoveRows(0, 0), 0);
  EXPECT_EQ(empty.RemoveRows(1, 1), -1);
}

TEST(DataTableStructure, RemoveMarkedAndUnmarkedLines) {
  struct Case {
    const char* what;
    std::function<int(TDataTable&)> op;
    // The number of lines removed, with -1 for a bound outside the table. Reversed bounds count as
    // an empty range and give 0, whereas SetCellStates exchanges them.
    int result;
    Names cols;
    Names rows;
  } cases[] = {
      {"marked columns 2..4",
       [](TDataTable& t) { return t.RemoveMarkedColumns(2, 4, 0x40); },
       1,
       {"C-1", "C-2", "C-4"},
       {"R-1", "R-2", "R-3"}},
      {"marked columns, all",
       [](TDataTable& t) { return t.RemoveMarkedColumns(0, 0, 0x40); },
       2,
       {"C-2", "C-4"},
       {"R-1", "R-2", "R-3"}},
      {"no column matches",
       [](TDataTable& t) { return t.RemoveMarkedColumns(0, 0, 0x08); },
       0,
       {"C-1", "C-2", "C-3", "C-4"},
       {"R-1", "R-2", "R-3"}},
      {"reversed bounds",
       [](TDataTable& t) { return t.RemoveMarkedColumns(4, 2, 0x40); },
       0,
       {"C-1", "C-2", "C-3", "C-4"},
       {"R-1", "R-2", "R-3"}},
      {"bound outside",
       [](TDataTable& t) { return t.RemoveMarkedColumns(1, 5, 0x40); },
       -1,
       {"C-1", "C-2", "C-3", "C-4"},
       {"R-1", "R-2", "R-3"}},
      {"unmarked columns",
       [](TDataTable& t) { return t.RemoveUnmarkedColumns(0, 0, 0x40); },
       2,
       {"C-1", "C-3"},
       {"R-1", "R-2", "R-3"}},
      {"marked rows",
       [](TDataTable& t) { return t.RemoveMarkedRows(0, 0, 0x40); },
       2,
       {"C-1", "C-2", "C-3", "C-4"},
       {"R-2"}},
      {"unmarked rows 1..2",
       [](TDataTable& t) { return t.RemoveUnmarkedRows(1, 2, 0x40); },
       1,
       {"C-1", "C-2", "C-3", "C-4"},
       {"R-1", "R-3"}},
      {"rows, bound outside",
       [](TDataTable& t) { return t.RemoveMarkedRows(0, 4, 0x40); },
       -1,
       {"C-1", "C-2", "C-3", "C-4"},
       {"R-1", "R-2", "R-3"}},
  };
  for (const auto& c : cases) {
    TDataTable t;
    Grid(t, 4, 3);
    // One cell with a mask bit is enough to mark its whole line. For columns 2 to 4 only column 3
    // qualifies, so one is removed; for the unmarked rows 1 to 2 it is row 2 alone.
    t.SetCellState(1, 3, 0x40);  // column 1 and 3 marked; rows 1 and 3
    t.SetCellState(3, 1, 0x41);
    t.SetMScaleType(4, stOrdinal);
    EventRecorder rec;
    rec.Attach(t);
    EXPECT_EQ(c.op(t), c.result) << c.what;
    EXPECT_EQ(ColNamesOf(t), c.cols) << c.what;
    EXPECT_EQ(RowNamesOf(t), c.rows) << c.what;
    // Nothing removed and range refused look the same to a listener: neither sends a notification.
    if (c.result <= 0) {
      EXPECT_TRUE(rec.Log().empty()) << c.what;
    } else {
      EXPECT_EQ(rec.Count("resize"), 1u) << c.what;
      EXPECT_EQ(rec.Log().back(), "setup") << c.what;
      EXPECT_EQ(rec.Count("change"), 0u) << c.what;
    }
  }
  // What moves with a kept column: values, states, type.
  TDataTable t;
  Grid(t, 4, 3);
  t.SetCellState(1, 3, 0x40);
  t.SetCellState(4, 2, 0x02);
  t.SetMScaleType(4, stOrdinal);
  t.SetColAttrib(4, 4);
  // Only column 1 has the bit 0x40, so column 4 becomes column 3. Its state 0x02 in row 2 is then
  // the eighth entry of the list: two columns of three, plus two.
  t.RemoveMarkedColumns(0, 0, 0x40);
  EXPECT_EQ(ValuesOf(t), (Values{21, 22, 23, 31, 32, 33, 41, 42, 43}));
  EXPECT_EQ(StatesOf(t), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0x02, 0}));
  EXPECT_EQ(t.GetMScaleType(3), stOrdinal);
  EXPECT_EQ(t.GetColAttrib(3), 4);
  // Removing every column leaves a table without columns.
  EXPECT_EQ(t.RemoveUnmarkedColumns(0, 0, 0x40), 3);
  EXPECT_EQ(t.NrOfColumns(), 0);
  EXPECT_EQ(t.RemoveMarkedColumns(0, 0, 0xFF), 0);
}

TEST(DataTableStructure, ExchangeColumnsAndRows) {
  TDataTable t;
  Prepare(t);
  // 70000 needs more than 16 bits and must come through the exchange in full.
  t.SetColAttrib(1, 70000);
  t.SetColAttrib(3, 5);
  t.SetMScaleType(1, stNominal);
  t.SetNominalID(1, 1, "one");
  EventRecorder rec;
  rec.Attach(t);
  t.ExchangeColumns(1, 3);
  EXPECT_EQ(ColAttribsOf(t), (std::vector<int>{5, 202, 70000}));
  EXPECT_EQ(ColNamesOf(t), (Names{"C-3", "C-2", "C-1"}));
  EXPECT_EQ(t.GetMScaleType(1), stInterval);
  EXPECT_EQ(t.GetMScaleType(3), stNominal);
  EXPECT_EQ(t.GetNominalID(3, 1).str(), "one");
  EXPECT_EQ(t.CountNominalIDs(1), 0);
  EXPECT_EQ(ValuesOf(t), (Values{31, 32, 33, 21, 22, 23, 11, 12, 13}));
  EXPECT_EQ(StatesOf(t), (std::vector<int>{49, 50, 51, 33, 34, 35, 17, 18, 19}));
  // Attributes and names are set once for each of the two columns, and the states cell by cell:
  // two columns times three rows give six "cellstate" entries. The values follow as a single
  // "change", after which state, attribute, name and setup are each reported once more for the
  // whole exchange.
  EXPECT_EQ(rec.Log(), (Log{"attrib", "attrib", "names", "names", "cellstate", "cellstate", "cellstate", "cellstate",
                            "cellstate", "cellstate", "change", "cellstate", "attrib", "names", "setup"}));

  // Emptied so that the count of "change" below covers the row exchange alone.
  rec.Clear();
  t.ExchangeRows(1, 2);
  EXPECT_EQ(RowAttribsOf(t), (std::vector<int>{102, 101, 103}));
  EXPECT_EQ(RowNamesOf(t), (Names{"R-2", "R-1", "R-3"}));
  // The columns are still in the order 3, 2, 1 from the exchange before, so the list starts with
  // 32, 31, 33.
  EXPECT_EQ(ValuesOf(t), (Values{32, 31, 33, 22, 21, 23, 12, 11, 13}));
  EXPECT_EQ(StatesOf(t), (std::vector<int>{50, 49, 51, 34, 33, 35, 18, 17, 19}));
  EXPECT_EQ(rec.Log().back(), "setup");
  EXPECT_EQ(rec.Count("change"), 1u);
}

TEST(DataTableStructure, ExchangesOutsideTheTableDoNothing) {
  // One bad index is enough to stop the exchange, even next to a valid one. The pair 4, 4 is both
  // equal and outside.
  for (auto [a, b] : {std::pair{0, 1}, {1, 4}, {-1, 2}, {4, 4}}) {
    TDataTable t;
    Prepare(t);
    const auto values = ValuesOf(t);
    const auto states = StatesOf(t);
    EventRecorder rec;
    rec.Attach(t);
    t.ExchangeColumns(a, b);
    t.ExchangeRows(a, b);
    EXPECT_EQ(ValuesOf(t), values);
    EXPECT_EQ(StatesOf(t), states);
    EXPECT_EQ(ColAttribsOf(t), (std::vector<int>{201, 202, 203}));
    EXPECT_TRUE(rec.Log().empty()) << a << ", " << b;
  }
}

TEST(DataTableStructure, Mirroring) {
  TDataTable t;
  Grid(t, 2, 5);
  t.SetCellState(1, 1, 0x40);
  // Rows 1 and 5 and rows 2 and 4 change places, and row 3 stays in the middle. The state of cell
  // (1, 1) travels to (1, 5), and mirroring the columns then takes it on to (2, 5).
  t.MirrorRows();
  EXPECT_EQ(RowNamesOf(t), (Names{"R-5", "R-4", "R-3", "R-2", "R-1"}));
  EXPECT_EQ(ValuesOf(t), (Values{15, 14, 13, 12, 11, 25, 24, 23, 22, 21}));
  EXPECT_EQ(t.GetCellState(1, 5), 0x40);
  t.MirrorColumns();
  EXPECT_EQ(ColNamesOf(t), (Names{"C-2", "C-1"}));
  EXPECT_EQ(t.GetCellState(2, 5), 0x40);

  // A single column: no exchange, the five notifications still.
  TDataTable one;
  EventRecorder rec;
  rec.Attach(one);
  one.MirrorColumns();
  EXPECT_EQ(rec.Log(), (Log{"change", "cellstate", "attrib", "names", "setup"}));
}

TEST(DataTableStructure, TablesWithoutColumnsOrRows) {
  TDataTable t;
  t.Resize(0, 3);
  // With no columns, 1 is one past the last and so a valid place. The table has kept its three
  // rows, which is why the new column has three zeros.
  t.InsertColumn(1);
  EXPECT_EQ(t.NrOfColumns(), 1);
  EXPECT_EQ(ValuesOf(t), (Values{0, 0, 0}));
  t.Resize(2, 0);
  t.InsertRow(1);
  EXPECT_EQ(t.NrOfRows(), 1);
  EXPECT_EQ(ValuesOf(t), (Values{0, 0}));
  t.SetNrRows(0);
  // Mirroring still has two columns to exchange but no cells in them, and no rows at all; both
  // calls must simply return.
  t.MirrorColumns();
  t.MirrorRows();
  EXPECT_EQ(t.RemoveMarkedRows(0, 0, 0xFF), 0);
  EXPECT_EQ(t.RemoveUnmarkedColumns(0, 0, 0xFF), 2);  // no cell marked in a column without rows
}

}  // namespace
}  // namespace qel
