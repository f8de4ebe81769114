/*
 * Runs the operations that rewrite whole parts of an integer matrix: fills, transposition,
 * cloning, copying, mirroring, exchanging and sorting. Dense results are compared as flat lists,
 * column by column; sparse ones as (column, row, value) triples in store order, which also show
 * whether a cell is occupied at all. Recorders are attached once the input is ready and cleared
 * between steps, so the logs show which events an operation fires and in what order. The larger
 * random cases are seeded and checked against a map or a second matrix.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_matrix/internal/access.h"
#include "qel/platform/rtl/random.h"
#include "tests/math/Qel_matrix/helpers.h"
#include "tests/math/Qel_matrix/intmatrix_helpers.h"
#include "tests/support/event_recorder.h"

namespace qel {
namespace {

using matrix_internal::Access;
using qeltest::CellsOf;
using qeltest::EventRecorder;
using qeltest::Log;
using qeltest::SetCells;
using qeltest::SparseWith;
using qeltest::Store;
using StoreList = std::vector<std::tuple<int, int, int>>;

TEST(IntMatrixTransform, Fills) {
  TIntMatrix m;
  SetCells(m, 3, 2, {1, 2, 3, 4, 5, 6});
  EventRecorder rec;
  rec.Attach(m);
  // The row bounds 2 and 0 come out as 1..2, so columns 2 and 3 are overwritten in full.
  m.Fill(2, 3, 2, 0, 9);  // order A: columns 2..3, rows 1..2
  EXPECT_EQ(CellsOf(m), (std::vector<int>{1, 2, 9, 9, 9, 9}));
  // A 3 x 2 matrix has two diagonal cells, (1, 1) and (2, 2), which are entries 1 and 4 of the
  // list.
  m.FillDiag(-1);
  EXPECT_EQ(CellsOf(m), (std::vector<int>{-1, 2, 9, -1, 9, 9}));
  m.Fill(7);
  EXPECT_EQ(CellsOf(m), std::vector<int>(6, 7));
  EXPECT_EQ(rec.Log(), (Log{"change", "change", "change"}));
  rec.Clear();
  // The series runs down the columns, so the step from INT_MAX to INT_MIN falls between (2, 1) and
  // (2, 2).
  m.FillSerial(INT_MAX - 2, 1);  // a running sum that wraps; no event
  EXPECT_EQ(CellsOf(m), (std::vector<int>{INT_MAX - 2, INT_MAX - 1, INT_MAX, INT_MIN, INT_MIN + 1, INT_MIN + 2}));
  m.FillSerial(5, -3);
  EXPECT_EQ(CellsOf(m), (std::vector<int>{5, 2, -1, -4, -7, -10}));
  EXPECT_TRUE(rec.Log().empty());
}

TEST(IntMatrixTransform, SparseFillTouchesOccupiedCellsOrEmptiesTheStore) {
  auto m = SparseWith({{2, 1, 5}, {1, 3, 6}}, 3);
  for (int i = 0; i < 5; ++i) m->SetVal(4, 4 + i, 1);  // the store grows past its first step
  m->Resize(4, 8);
  EventRecorder rec;
  rec.Attach(*m);
  m->Fill(7);
  EXPECT_EQ(m->GetVal(2, 1), 7);
  EXPECT_EQ(m->GetVal(1, 3), 7);
  EXPECT_EQ(m->GetVal(2, 2), 0);  // unoccupied cells stay 0
  EXPECT_EQ(Store(*m).size(), 7u);
  // Filling with 0 removes the cells instead of storing zeros. The size stays, the allocation
  // returns to one step of 3, and the bounds go back to their starting values; a low column of
  // INT_MAX cannot lie below any column inserted later.
  m->Fill(0);
  EXPECT_TRUE(Store(*m).empty());
  EXPECT_EQ(std::pair(m->NrOfColumns(), m->NrOfRows()), std::pair(4, 8));
  EXPECT_EQ(Access::NumAllocated(*m), 3u);
  EXPECT_EQ(Access::SparseLowCol(*m), INT_MAX);
  EXPECT_EQ(Access::SparseHighRow(*m), 1);
  EXPECT_EQ(rec.Log(), (Log{"change", "change"}));
  // The insertion sets the size from the occupied extent again, so 4 x 8 becomes 3 x 2.
  m->SetVal(3, 2, 4);  // a fresh start
  EXPECT_EQ(Store(*m), (StoreList{{3, 2, 4}}));
  EXPECT_EQ(std::pair(m->NrOfColumns(), m->NrOfRows()), std::pair(3, 2));
}

TEST(IntMatrixTransform, TransposeDense) {
  TIntMatrix m;
  SetCells(m, 3, 2, {1, 2, 3, 4, 5, 6});  // rows (1, 3, 5), (2, 4, 6)
  EventRecorder rec;
  rec.Attach(m);
  EXPECT_TRUE(m.Transpose());
  EXPECT_EQ(std::pair(m.NrOfColumns(), m.NrOfRows()), std::pair(2, 3));
  EXPECT_EQ(CellsOf(m), (std::vector<int>{1, 3, 5, 2, 4, 6}));
  // The order is the reverse of a dense Resize, which fires resize before change.
  EXPECT_EQ(rec.Log(), (Log{"change", "resize"}));
  // Larger than one tile of the blocked transposition.
  TIntMatrix big;
  big.Resize(45, 70);
  big.FillSerial(0, 1);
  big.Transpose();
  // The series counted down columns of 70, so the cell now at (c, r) comes from column r, row c.
  // For example (2, 1) must read 1, the second value of the old first column.
  for (int c = 1; c <= 70; ++c)
    for (int r = 1; r <= 45; ++r) ASSERT_EQ(big.GetVal(c, r), (r - 1) * 70 + (c - 1));
}

TEST(IntMatrixTransform, TransposeSparseSwapsAndResorts) {
  // Swapping the coordinates alone would leave (3, 1) ahead of (1, 2), which breaks the store
  // order, so the cells have to be sorted again.
  auto m = SparseWith({{1, 3, 13}, {2, 1, 21}});
  EventRecorder rec;
  rec.Attach(*m);
  EXPECT_TRUE(m->Transpose());
  EXPECT_EQ(Store(*m), (StoreList{{1, 2, 21}, {3, 1, 13}}));
  EXPECT_EQ(std::pair(m->NrOfColumns(), m->NrOfRows()), std::pair(3, 2));
  EXPECT_EQ(rec.Log(), (Log{"change", "resize"}));
  // The bounds moved with the cells: reads outside them are rejected, inside found.
  EXPECT_EQ(m->GetVal(3, 1), 13);
  EXPECT_EQ(m->GetVal(1, 3), 0);

  // Many cells, against a map.
  SetRandSeed(77);
  auto big = SparseWith({}, 5);
  std::map<std::pair<int, int>, int> ref;
  for (int i = 0; i < 500; ++i) {
    // The reference is keyed by the swapped pair, so walking the map gives the transposed cells in
    // the order the store must have.
    const int c = 1 + Random(60), r = 1 + Random(25), v = Random(1000);
    big->SetVal(c, r, v);
    ref[{r, c}] = v;
  }
  big->Resize(70, 30);  // a size beyond the occupied extent is swapped too
  big->Transpose();
  StoreList want;
  for (const auto& [k, v] : ref) want.emplace_back(k.first, k.second, v);
  EXPECT_EQ(Store(*big), want);
  EXPECT_EQ(std::pair(big->NrOfColumns(), big->NrOfRows()), std::pair(30, 70));
  for (const auto& [k, v] : ref) ASSERT_EQ(big->GetVal(k.first, k.second), v);

  auto empty = SparseWith({});
  EXPECT_TRUE(empty->Transpose());
  EXPECT_EQ(empty->GetVal(1, 1), 0);
}

TEST(IntMatrixTransform, Clone) {
  TIntMatrix src, dst;
  SetCells(src, 2, 2, {1, 2, 3, 4});
  src.SetDataID("source");
  EventRecorder rec;
  rec.Attach(dst);
  dst.Clone(&src);
  EXPECT_EQ(CellsOf(dst), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(dst.DataID(), "");
  // The resize from 1 x 1 to 2 x 2 accounts for the first two entries; the other five changes fit
  // four written cells and a closing one.
  EXPECT_EQ(rec.Log(), (Log{"resize", "change", "change", "change", "change", "change", "change"}));

  // Between storage kinds nothing happens.
  auto sp = SparseWith({{3, 1, 8}, {1, 2, 5}}, 2);
  rec.Clear();
  dst.Clone(sp.get());
  sp->Clone(&dst);
  // A null source is ignored without an event.
  dst.Clone(nullptr);
  EXPECT_EQ(CellsOf(dst), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(Store(*sp), (StoreList{{1, 2, 5}, {3, 1, 8}}));
  EXPECT_TRUE(rec.Log().empty());

  // The occupied extent is 3 x 2; the larger size shows that a clone takes over the size as set
  // and does not derive it from the cells.
  sp->Resize(5, 6);
  // The target starts with a foreign cell and another step; Clone must replace both, so the step
  // ends as 2.
  auto copy = SparseWith({{9, 9, 9}}, 7);
  EventRecorder rs;
  rs.Attach(*copy);
  copy->Clone(sp.get());
  EXPECT_EQ(Store(*copy), Store(*sp));
  EXPECT_EQ(std::pair(copy->NrOfColumns(), copy->NrOfRows()), std::pair(5, 6));
  EXPECT_EQ(Access::AllocBy(*copy), 2);
  EXPECT_EQ(Access::NumAllocated(*copy), Access::NumAllocated(*sp));
  EXPECT_EQ(Access::SparseLowCol(*copy), 1);
  EXPECT_EQ(Access::SparseHighCol(*copy), 3);
  EXPECT_EQ(rs.Log(), (Log{"change", "resize"}));
  copy->SetVal(4, 4, 1);  // the clone has a store of its own
  EXPECT_EQ(sp->GetVal(4, 4), 0);
}

TEST(IntMatrixTransform, CopyFromAnotherIntegerMatrix) {
  TIntMatrix src, dst;
  SetCells(src, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  dst.Resize(3, 3);
  EventRecorder rec;
  rec.Attach(dst);
  // Source columns 3..2 and rows 3..2 (both swapped) to (2, 2).
  dst.CopyFrom(&src, 3, 3, 2, 2, 2, 2);
  EXPECT_EQ(CellsOf(dst), (std::vector<int>{0, 0, 0, 0, 5, 6, 0, 8, 9}));
  // The four copied cells report a change apiece, and the copy as a whole one more.
  EXPECT_EQ(rec.Count("change"), 4u + 1u);
  // To (3, 3): three of the four cells fall outside and are dropped.
  rec.Clear();
  dst.Fill(0);
  dst.CopyFrom(&src, 2, 2, 3, 3, 3, 3);
  EXPECT_EQ(CellsOf(dst), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 5}));
  // In order: the Fill, the single cell that landed inside, and the end of the copy. Dropped cells
  // report nothing.
  EXPECT_EQ(rec.Count("change"), 1u + 1u + 1u);

  // Into a sparse matrix, which grows; out of a sparse one, whose absent cells read 0.
  auto sp = SparseWith({{1, 1, 1}});
  // The bounds 0 and 9 are narrowed to 1..3. The block starts at (3, 4), so its last cell lands at
  // (3 + 2, 4 + 2) = (5, 6); the nine new cells join the one already there.
  sp->CopyFrom(&src, 0, 0, 9, 9, 3, 4);
  EXPECT_EQ(std::pair(sp->NrOfColumns(), sp->NrOfRows()), std::pair(5, 6));
  EXPECT_EQ(sp->GetVal(5, 6), 9);
  EXPECT_EQ(Store(*sp).size(), 10u);
  TIntMatrix back;
  back.Resize(2, 2);
  // The -1 background shows that absent source cells are written as 0 and not skipped.
  back.Fill(-1);
  auto holes = SparseWith({{2, 2, 4}});
  back.CopyFrom(holes.get(), 1, 1, 2, 2, 1, 1);
  EXPECT_EQ(CellsOf(back), (std::vector<int>{0, 0, 0, 4}));

  // Within one matrix the cells are read as they were.
  TIntMatrix self;
  SetCells(self, 4, 1, {1, 2, 3, 4});
  // The target overlaps the source by two cells. A plain forward copy would read its own output
  // and end with 1, 1, 1, 1.
  self.CopyFrom(&self, 1, 1, 3, 1, 2, 1);
  EXPECT_EQ(CellsOf(self), (std::vector<int>{1, 1, 2, 3}));
  auto sps = SparseWith({{1, 1, 1}, {2, 1, 2}});
  // Here the copy also inserts (3, 1) into the very store it reads from, and must still deliver
  // the old value 2.
  sps->CopyFrom(sps.get(), 1, 1, 2, 1, 2, 1);
  EXPECT_EQ(Store(*sps), (StoreList{{1, 1, 1}, {2, 1, 1}, {3, 1, 2}}));

  rec.Clear();
  dst.CopyFrom(nullptr, 1, 1, 1, 1, 1, 1);
  EXPECT_TRUE(rec.Log().empty());
}

TEST(IntMatrixTransform, MirrorsAndExchanges) {
  TIntMatrix m;
  SetCells(m, 2, 3, {1, 2, 3, 4, 5, 6});
  EventRecorder rec;
  rec.Attach(m);
  // Reverses the cells within each column; MirrorColumns below reverses the order of the columns
  // instead.
  m.MirrorRows();
  EXPECT_EQ(CellsOf(m), (std::vector<int>{3, 2, 1, 6, 5, 4}));
  m.MirrorColumns();
  EXPECT_EQ(CellsOf(m), (std::vector<int>{6, 5, 4, 3, 2, 1}));
  m.ExchangeRows(1, 3);
  EXPECT_EQ(CellsOf(m), (std::vector<int>{4, 5, 6, 1, 2, 3}));
  m.ExchangeColumns(2, 1);
  EXPECT_EQ(CellsOf(m), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(rec.Count("change"), 4u);
  rec.Clear();
  m.ExchangeRows(0, 2);  // outside: nothing, no event
  m.ExchangeColumns(1, 3);
  EXPECT_TRUE(rec.Log().empty());
  TIntMatrix one;
  SetCells(one, 3, 1, {7, 8, 9});
  rec.Attach(one);
  one.MirrorRows();  // a single row: only the event
  EXPECT_EQ(CellsOf(one), (std::vector<int>{7, 8, 9}));
  EXPECT_EQ(rec.Log(), (Log{"change"}));
}

TEST(IntMatrixTransform, SortsWithAndWithoutTheExchangeEvent) {
  SetRandSeed(3);
  for (bool rows : {true, false})
    for (bool asc : {true, false}) {
      TIntMatrix quiet, loud;
      quiet.Resize(9, 9);
      for (int c = 1; c <= 9; ++c)
        for (int r = 1; r <= 9; ++r) quiet.SetVal(c, r, c == 2 && r == 9 ? INT_MIN : Random(7) - 3);
      loud.Clone(&quiet);
      EventRecorder rec;
      rec.Attach(loud);
      // Key line 2, outside the sorted block 3..8 x 1..9 (rows) or 1..9 x 3..8 (columns).
      if (rows) {
        quiet.SortRows(2, asc, 3, 1, 8, 9);
        loud.SortRows(2, asc, 3, 1, 8, 9);
      } else {
        quiet.SortCols(2, asc, 1, 3, 9, 8);
        loud.SortCols(2, asc, 1, 3, 9, 8);
      }
      // Equal keys leave more than one valid order, so this demands that both runs make the same
      // exchanges, with a handler set or not.
      EXPECT_EQ(CellsOf(quiet), CellsOf(loud));
      EXPECT_GT(rec.Count("exchange"), 0u);
      EXPECT_EQ(rec.Log().back(), "change");
      // The key line lies outside the sorted block, yet it has to come out ordered: it must be
      // moved along with the block.
      for (int i = 1; i < 9; ++i) {
        const int a = rows ? quiet.GetVal(2, i) : quiet.GetVal(i, 2);
        const int b = rows ? quiet.GetVal(2, i + 1) : quiet.GetVal(i + 1, 2);
        EXPECT_TRUE(asc ? a <= b : a >= b) << rows << asc << i;
      }
    }
  TIntMatrix m;
  SetCells(m, 2, 3, {3, 1, 2, 30, 10, 20});
  EventRecorder rec;
  rec.Attach(m);
  // The bounds 2..2 hold a single row, so there is nothing to order.
  m.SortRows(1, true, 0, 2, 0, 2);  // one row: nothing, no event
  m.SortRows(5, true, 0, 0, 0, 0);  // key column outside: nothing
  EXPECT_TRUE(rec.Log().empty());
  m.SortRows(1, true, 0, 0, 0, 0);
  EXPECT_EQ(CellsOf(m), (std::vector<int>{1, 2, 3, 10, 20, 30}));
  // Keys 3, 1, 2 become 1, 3, 2 by exchanging rows 1 and 2, then 1, 2, 3 by exchanging rows 2 and
  // 3. The second column follows, and change comes once at the end.
  EXPECT_EQ(rec.Log(), (Log{"exchange 2 1 2 1 2", "exchange 2 2 3 1 2", "change"}));
}

}  // namespace
}  // namespace qel
