// The cell states in bulk and the queries on them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qel/math/Qel_datatable.h"
#include "tests/math/Qel_datatable/helpers.h"
#include "tests/support/event_recorder.h"

namespace qel {
namespace {

using qeltest::EventRecorder;
using qeltest::StatesOf;
using States = std::vector<int>;

// A 3 x 2 table with the states 0x00, 0x41, 0x80, 0xC0, 0xE3, 0x01 column by column.
void Prepare(TDataTable& t) {
  t.Resize(3, 2);
  // The list runs column by column with two rows each: column 2, row 1 has index (2 - 1) * 2 + 1 -
  // 1 = 2 and gets 0x80.
  const int s[] = {0x00, 0x41, 0x80, 0xC0, 0xE3, 0x01};
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 2; ++r) t.SetCellState(c, r, static_cast<uint8_t>(s[(c - 1) * 2 + r - 1]));
}

// Each operation must report once, whether it changes six cells or, like the unknown operator,
// none. UnmarkAllCells clears the bits 0x80 and 0x40 (0xE3 becomes 0x23), InvertCellStates flips
// the mask bits (0x41 with 0x81 gives 0xC0), and ExchangeMarkings swaps 0x40 and 0x80, so 0x41
// becomes 0x81 while 0xC0 stays.
TEST(DataTableStates, BulkOperationsFireOnceEach) {
  struct Case {
    const char* what;
    // The Not operators complement the mask first: loORNot with 0xFE sets bit 0x01, so 0x80
    // becomes 0x81. Ranges may be reversed or too wide: columns -4 to 1 and rows 9 to 9 shrink to
    // column 1, row 2, where 0x41 becomes 0x51.
    std::function<void(TDataTable&)> op;
    States want;
  } cases[] = {
      {"SetAllCellStates", [](TDataTable& t) { t.SetAllCellStates(0x20); }, {0x20, 0x20, 0x20, 0x20, 0x20, 0x20}},
      {"UnmarkAllCells", [](TDataTable& t) { t.UnmarkAllCells(); }, {0x00, 0x01, 0x00, 0x00, 0x23, 0x01}},
      {"InvertCellStates", [](TDataTable& t) { t.InvertCellStates(0x81); }, {0x81, 0xC0, 0x01, 0x41, 0x62, 0x80}},
      {"ExchangeMarkings", [](TDataTable& t) { t.ExchangeMarkings(); }, {0x00, 0x81, 0x40, 0xC0, 0xE3, 0x01}},
      {"SetCellStates loANDNot",
       [](TDataTable& t) { t.SetCellStates(1, 2, 2, 1, 0x40, loANDNot); },
       {0x00, 0x01, 0x80, 0x80, 0xE3, 0x01}},
      {"SetCellStates loORNot",
       [](TDataTable& t) { t.SetCellStates(2, 1, 3, 2, 0xFE, loORNot); },
       {0x00, 0x41, 0x81, 0xC1, 0xE3, 0x01}},
      {"SetCellStates loAND all",
       [](TDataTable& t) { t.SetCellStates(0, 0, 0, 0, 0x0F, loAND); },
       {0x00, 0x01, 0x00, 0x00, 0x03, 0x01}},
      {"SetCellStates loOR",
       [](TDataTable& t) { t.SetCellStates(3, 1, 3, 1, 0x04, loOR); },
       {0x00, 0x41, 0x80, 0xC0, 0xE7, 0x01}},
      {"SetCellStates loXOR",
       [](TDataTable& t) { t.SetCellStates(1, 1, 1, 2, 0x41, loXOR); },
       {0x41, 0x00, 0x80, 0xC0, 0xE3, 0x01}},
      {"SetCellStates loXORNot",
       [](TDataTable& t) { t.SetCellStates(1, 1, 1, 1, 0xF0, loXORNot); },
       {0x0F, 0x41, 0x80, 0xC0, 0xE3, 0x01}},
      {"SetCellStates unknown op",
       [](TDataTable& t) { t.SetCellStates(0, 0, 0, 0, 0xFF, static_cast<TLogicOp>(9)); },
       {0x00, 0x41, 0x80, 0xC0, 0xE3, 0x01}},
      {"SetCellStates clamped range",
       [](TDataTable& t) { t.SetCellStates(-4, 9, 1, 9, 0x10, loOR); },
       {0x00, 0x51, 0x80, 0xC0, 0xE3, 0x01}},
  };
  for (const auto& c : cases) {
    TDataTable t;
    Prepare(t);
    EventRecorder rec;
    // Attached only after Prepare, whose own calls to SetCellState would otherwise be in the log.
    rec.Attach(t);
    c.op(t);
    EXPECT_EQ(StatesOf(t), c.want) << c.what;
    EXPECT_EQ(rec.Log(), std::vector<std::string>{"cellstate"}) << c.what;
  }
}

TEST(DataTableStates, EmptyTablesStillReportOnce) {
  // No columns, no rows, and neither: in each shape even cell (1, 1) lies outside the table.
  for (auto [nc, nr] : {std::pair{0, 3}, {3, 0}, {0, 0}}) {
    TDataTable t;
    t.Resize(nc, nr);
    EventRecorder rec;
    rec.Attach(t);
    t.SetCellStates(1, 1, 1, 1, 0xFF, loOR);
    t.SetAllCellStates(1);
    t.ExchangeMarkings();
    // One entry for each of the three calls above, though there was no cell to change.
    EXPECT_EQ(rec.Log().size(), 3u);
    EXPECT_FALSE(t.IfAnyCellHasCellState(0, 0, 0, 0, 0xFF));
    EXPECT_FALSE(t.IfAnyCellHasCellState(1, 1, 1, 1, 0xFF));
    EXPECT_FALSE(t.IfRowHasCellState(1, 0xFF));
    EXPECT_FALSE(t.IfColHasCellState(1, 0xFF));
    EXPECT_EQ(t.CountMarkedCellsInRow(1, 0xFF), 0);
    EXPECT_EQ(t.CountMarkedCellsInColumn(1, 0xFF), 0);
  }
}

TEST(DataTableStates, Queries) {
  TDataTable t;
  Prepare(t);  // rows: (0x00, 0x80, 0xE3) and (0x41, 0xC0, 0x01)
  struct Case {
    // The same index is tried as a row and as a column. Index 2 with mask 0x80 finds only 0xC0 in
    // row 2 but 0x80 and 0xC0 in column 2, hence the counts 1 and 2. Index 3 is a column but no
    // row. Index 0 matches nothing here, whereas four zeros in the range query mean the whole
    // table.
    int index;
    uint8_t mask;
    bool row, col;
    int rowCount, colCount;
  } cases[] = {
      {1, 0x80, true, false, 2, 0},  {2, 0x80, true, true, 1, 2},   {1, 0x01, true, true, 1, 1},
      {3, 0x20, false, true, 0, 1},  {2, 0x0C, false, false, 0, 0}, {0, 0xFF, false, false, 0, 0},
      {4, 0xFF, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.IfRowHasCellState(c.index, c.mask), c.row) << c.index << " " << int(c.mask);
    EXPECT_EQ(t.IfColHasCellState(c.index, c.mask), c.col) << c.index << " " << int(c.mask);
    EXPECT_EQ(t.CountMarkedCellsInRow(c.index, c.mask), c.rowCount) << c.index << " " << int(c.mask);
    EXPECT_EQ(t.CountMarkedCellsInColumn(c.index, c.mask), c.colCount) << c.index << " " << int(c.mask);
  }
  // Only 0xE3 in column 3, row 1 has the bit 0x20, so the answer depends on whether the range
  // reaches that cell.
  EXPECT_TRUE(t.IfAnyCellHasCellState(2, 1, 3, 1, 0x20));
  EXPECT_FALSE(t.IfAnyCellHasCellState(1, 1, 2, 2, 0x20));
  EXPECT_TRUE(t.IfAnyCellHasCellState(0, 0, 0, 0, 0x20));
  EXPECT_TRUE(t.IfAnyCellHasCellState(3, 5, 3, 5, 0x01));  // clamped to row 2
}

}  // namespace
}  // namespace qel
