/*
 * Checks the row and column sorts against hand-worked grids and against a plain model of the same
 * comb sort. The model works on its own copy of the cells and returns the log that a recorder
 * should show, so the order of the exchanges is compared as well as the result. That matters
 * because the sort does not keep equal keys in order: a different sequence of exchanges can leave
 * a different grid. Handlers are attached after the cells are set, so the logs hold events of the
 * sort alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "qel/math/Qel_matrix.h"
#include "tests/math/Qel_matrix/helpers.h"
#include "tests/support/event_recorder.h"

namespace qel {
namespace {

using qeltest::CellsOf;
using qeltest::EventRecorder;
using qeltest::Log;
using qeltest::SetCells;

// The row sort as the algorithm states it, exchanging whole rows of a plain grid g[c][r]
// (0-based) and noting every exchange as the event recorder would.
struct Grid {
  // Both indices of at count from 1, as in the matrix: with nr = 3, at(2, 1) is cells[3].
  int nc, nr;
  std::vector<double> cells;  // column by column
  double& at(int c, int r) { return cells[static_cast<size_t>((c - 1) * nr + (r - 1))]; }
};

// lo and hi bound the lines being sorted, olo and ohi the part of each line that moves. The
// comparison is strict, so equal keys stay put and the loop can end; a NaN key compares false both
// ways and does not start an exchange.
Log ModelSort(Grid& g, bool Rows, int Key, bool Asc, int lc, int lr, int hc, int hr) {
  Log log;
  const int lo = Rows ? lr : lc, hi = Rows ? hr : hc;
  const int olo = Rows ? lc : lr, ohi = Rows ? hc : hr;
  // The key line may lie outside the moved part. It must then be exchanged separately, or the keys
  // would stop matching their lines.
  const bool keyOutside = Key < olo || Key > ohi;
  auto cell = [&](int line, int other) -> double& { return Rows ? g.at(other, line) : g.at(line, other); };
  int gap = hi - lo;
  if (gap < 1) return log;
  bool swapped;
  do {
    // The gap shrinks before each pass: for 40 lines it starts at 39 and runs 30, 23, 17, 13, 10,
    // 7, 5, 3, 2, 1. The lower limit is needed because 1 * 10 / 13 is 0, and a line would be
    // compared with itself.
    gap = std::max(gap * 10 / 13, 1);
    swapped = false;
    for (int i = lo; i + gap <= hi; ++i) {
      const double a = cell(i, Key), b = cell(i + gap, Key);
      if (Asc ? a > b : a < b) {
        for (int o = olo; o <= ohi; ++o) std::swap(cell(i, o), cell(i + gap, o));
        if (keyOutside) std::swap(cell(i, Key), cell(i + gap, Key));
        swapped = true;
        // The first number is 2 for rows and 1 for columns. The extra exchange of an outside key
        // is not part of the logged range.
        log.push_back("exchange " + std::to_string(Rows ? 2 : 1) + " " + std::to_string(i) + " " +
                      std::to_string(i + gap) + " " + std::to_string(olo) + " " + std::to_string(ohi));
      }
    }
  } while (gap > 1 || swapped);
  // Reached once per sort of two or more lines, whether or not they moved.
  log.push_back("change");
  return log;
}

TEST(MatrixSort, SortRowsFiresEveryExchangeWithTheColumnRange) {
  TMatrix m;
  // Key column 1 holds 1, 3, 2.
  SetCells(m, 2, 3, {1, 3, 2, 10, 30, 20});
  EventRecorder rec;
  rec.Attach(m);
  // The gap of 2 becomes 1 at once. Rows 1 and 2 (1, 3) are in order, rows 2 and 3 (3, 2) are
  // exchanged, and the next pass finds nothing to do.
  m.SortRows(1, true, 1, 1, 2, 3);
  EXPECT_EQ(CellsOf(m), (std::vector<double>{1, 2, 3, 10, 20, 30}));
  EXPECT_EQ(rec.Log(), (Log{"exchange 2 2 3 1 2", "change"}));

  rec.Clear();
  m.SortCols(2, false, 0, 0, 0, 0);  // by row 2 (2, 20), descending
  EXPECT_EQ(CellsOf(m), (std::vector<double>{10, 20, 30, 1, 2, 3}));
  EXPECT_EQ(rec.Log(), (Log{"exchange 1 1 2 1 3", "change"}));
}

// A refused call fires nothing at all, which tells it apart from a sort that finds its lines in
// order and still notifies.
TEST(MatrixSort, NothingToSort) {
  TMatrix m;
  SetCells(m, 3, 3, {3, 2, 1, 6, 5, 4, 9, 8, 7});
  EventRecorder rec;
  rec.Attach(m);
  // A range of one row (column), and key indices outside the matrix.
  m.SortRows(1, true, 0, 2, 0, 2);
  m.SortCols(1, false, 3, 0, 3, 0);
  for (int key : {0, -1, 4, 2147483647}) {
    m.SortRows(key, true, 0, 0, 0, 0);
    m.SortCols(key, false, 0, 0, 0, 0);
  }
  EXPECT_EQ(CellsOf(m), (std::vector<double>{3, 2, 1, 6, 5, 4, 9, 8, 7}));
  EXPECT_TRUE(rec.Log().empty());
  // A sorted range still fires OnChange.
  m.SortRows(1, false, 0, 0, 0, 0);
  EXPECT_EQ(rec.Log(), (Log{"change"}));
}

TEST(MatrixSort, KeyOutsideTheRangeMovesWithItsLine) {
  TMatrix m;
  // Sort rows 1..3 of column 2 only, by column 3.
  SetCells(m, 3, 3, {1, 2, 3, 4, 5, 6, 9, 8, 7});
  // The keys 9, 8, 7 become 7, 8, 9 and column 2 follows them, while column 1, neither key nor in
  // range, stays as it was.
  m.SortRows(3, true, 2, 1, 2, 3);
  EXPECT_EQ(CellsOf(m), (std::vector<double>{1, 2, 3, 6, 5, 4, 7, 8, 9}));
  SetCells(m, 3, 3, {3, 2, 1, 9, 9, 9, 4, 5, 6});
  m.SortCols(1, true, 1, 2, 3, 3);  // rows 2..3 of every column, by row 1
  EXPECT_EQ(CellsOf(m), (std::vector<double>{3, 2, 1, 4, 5, 6, 9, 9, 9}));
}

// Against the model, with and without an exchange handler (two different code paths), on
// random grids with many equal keys and a few NaN.
TEST(MatrixSort, MatchesTheModelWithAndWithoutHandler) {
  // A fixed seed gives the same grids on each run, so a reported round can be repeated.
  std::mt19937 gen(7);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int round = 0; round < 300; ++round) {
    const int nc = 1 + static_cast<int>(gen() % 9), nr = 1 + static_cast<int>(gen() % 40);
    Grid g{nc, nr, std::vector<double>(static_cast<size_t>(nc * nr))};
    // Six distinct values over up to 40 lines make ties common, and about one cell in 23 is NaN.
    for (double& x : g.cells) x = (gen() % 23 == 0) ? nan : static_cast<double>(gen() % 6);
    const bool rows = gen() % 2 == 0, asc = gen() % 2 == 0;
    const int n = rows ? nr : nc, o = rows ? nc : nr;
    int lo = 1 + static_cast<int>(gen() % n), hi = 1 + static_cast<int>(gen() % n);
    int olo = 1 + static_cast<int>(gen() % o), ohi = 1 + static_cast<int>(gen() % o);
    // The model does not swap reversed bounds, so they are put in order first.
    if (lo > hi) std::swap(lo, hi);
    if (olo > ohi) std::swap(olo, ohi);
    const int key = 1 + static_cast<int>(gen() % o);
    const int lc = rows ? olo : lo, hc = rows ? ohi : hi, lr = rows ? lo : olo, hr = rows ? hi : ohi;

    Grid want = g;
    const Log wantLog = ModelSort(want, rows, key, asc, lc, lr, hc, hr);
    for (const bool handler : {false, true}) {
      TMatrix m;
      m.Resize(nc, nr);
      for (int c = 1; c <= nc; ++c)
        for (int r = 1; r <= nr; ++r) m.SetVal(c, r, g.at(c, r));
      EventRecorder rec;
      Log changes;
      if (handler)
        rec.Attach(m);
      else
        m.OnChange = [&changes](TObject*) { changes.push_back("change"); };
      if (rows)
        m.SortRows(key, asc, lc, lr, hc, hr);
      else
        m.SortCols(key, asc, lc, lr, hc, hr);
      const std::vector<double> got = CellsOf(m);
      ASSERT_EQ(got.size(), want.cells.size());
      // NaN is not equal to itself, so a pair of NaN has to be accepted explicitly.
      for (size_t i = 0; i < got.size(); ++i)
        ASSERT_TRUE(got[i] == want.cells[i] || (std::isnan(got[i]) && std::isnan(want.cells[i])))
            << "round " << round << " handler " << handler << " cell " << i;
      if (handler)
        EXPECT_EQ(rec.Log(), wantLog) << "round " << round;
      else
        EXPECT_EQ(changes, lo < hi ? Log{"change"} : Log{}) << "round " << round;
    }
  }
}

TEST(MatrixSort, AHandlerThatShrinksTheMatrixCannotMakeTheSortLeaveIt) {
  for (const bool rows : {false, true}) {
    TMatrix m;
    m.Resize(6, 6);
    // The values fall along both dimensions, so an ascending sort has to exchange lines from the
    // start. The first gap for six lines is 5 * 10 / 13 = 3, and the second exchange (2 with 5)
    // comes before the pair 3 and 6.
    for (int c = 1; c <= 6; ++c)
      for (int r = 1; r <= 6; ++r) m.SetVal(c, r, 100 - c * 7 - r * 3);
    int calls = 0;
    m.OnSortExchange = [&](TObject*, uint8_t, int, int, int, int) {
      if (++calls == 2) m.Resize(2, 2);
    };
    if (rows)
      m.SortRows(5, true, 0, 0, 0, 0);
    else
      m.SortCols(5, true, 0, 0, 0, 0);
    EXPECT_EQ(m.NrOfColumns(), 2);
    EXPECT_GE(calls, 2);
  }
}

}  // namespace
}  // namespace qel
