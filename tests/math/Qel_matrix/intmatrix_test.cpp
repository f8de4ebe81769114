/*
 * Exercises the integer matrix in its two storage forms: a dense array that starts at 1 x 1, and a
 * sparse store of occupied cells that starts at 0 x 0. A typical test fills a matrix, attaches an
 * EventRecorder, runs an operation and compares cells, size and event log; attaching after the
 * fill keeps the set-up events out of the log. CellsOf gives the values as one flat list, column
 * by column, while Occupied looks into the store through Access, so that a stored 0 can be told
 * from an absent cell. Cell arguments are column first, then row, counted from 1.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_matrix/internal/access.h"
#include "qel/platform/rtl/random.h"
#include "tests/math/Qel_matrix/helpers.h"
#include "tests/support/event_recorder.h"

namespace qel {
namespace {

using matrix_internal::Access;
using qeltest::CellsOf;
using qeltest::EventRecorder;
using qeltest::Log;
using qeltest::SetCells;

// The matrix gets no owner component, so the unique_ptr alone is responsible for freeing it.
std::unique_ptr<TIntMatrix> Sparse(int AllocBy = 4) {
  return std::unique_ptr<TIntMatrix>(TIntMatrix::CreateSparse(nullptr, AllocBy));
}

// The occupied cells of a sparse store, in store order.
std::vector<std::pair<int, int>> Occupied(const TIntMatrix& m) {
  std::vector<std::pair<int, int>> v;
  for (const TSpMatElemInt& e : Access::SpMat(m)) v.emplace_back(e.colidx, e.rowidx);
  return v;
}

TEST(IntMatrix, NewDenseMatrix) {
  TIntMatrix m;
  EXPECT_EQ(m.NrOfColumns(), 1);
  EXPECT_EQ(m.NrOfRows(), 1);
  EXPECT_EQ(m.GetVal(1, 1), 0);
  EXPECT_EQ(m.DataID(), "");
  EXPECT_FALSE(m.OnChange || m.OnResize);
}

TEST(IntMatrix, NewSparseMatrixIsEmpty) {
  // Growth steps below 1 are raised to 1: 0 and -7 both read back as 1, while 100 is kept.
  for (int allocBy : {1, 0, -7, 100}) {
    auto m = Sparse(allocBy);
    EXPECT_EQ(m->NrOfColumns(), 0);
    EXPECT_EQ(m->NrOfRows(), 0);
    // With a size of 0 x 0 these reads all lie outside the matrix; they must give 0 instead of
    // failing, even at INT_MAX.
    for (auto [c, r] : {std::pair{1, 1}, {0, 0}, {5, 5}, {INT_MAX, INT_MAX}, {-1, 1}}) EXPECT_EQ(m->GetVal(c, r), 0);
    EXPECT_EQ(Access::AllocBy(*m), std::max(allocBy, 1));
  }
  TComponent owner;
  TIntMatrix* owned = TIntMatrix::CreateSparse(&owner, 3);
  EXPECT_EQ(owned->Owner(), &owner);  // freed with its owner
}

TEST(IntMatrix, SparseWritesOccupyAndGrow) {
  auto m = Sparse(1);
  EventRecorder rec;
  rec.Attach(*m);
  m->SetVal(0, 3, 5);  // never stored: no event
  m->SetVal(3, 0, 5);
  m->SetVal(-1, -1, 5);
  EXPECT_TRUE(rec.Log().empty());
  EXPECT_EQ(m->NrOfColumns(), 0);

  m->SetVal(3, 4, 0);  // a 0 occupies the cell as well
  EXPECT_EQ(Occupied(*m), (std::vector<std::pair<int, int>>{{3, 4}}));
  EXPECT_EQ(m->NrOfColumns(), 3);
  EXPECT_EQ(m->NrOfRows(), 4);
  // The two axes grow independently: column 100 raises the width from 3 to 100, while row 2 leaves
  // the height at 4.
  m->SetVal(100, 2, 9);  // far beyond the size
  EXPECT_EQ(m->NrOfColumns(), 100);
  EXPECT_EQ(m->NrOfRows(), 4);
  EXPECT_EQ(m->GetVal(100, 2), 9);
  m->SetVal(100, 2, 0);  // an occupied cell stays occupied
  EXPECT_EQ(Occupied(*m).size(), 2u);
  // Three stored writes give three events, including the one that only overwrites. Growth through
  // SetVal reports no resize.
  EXPECT_EQ(rec.Log(), (Log{"change", "change", "change"}));
}

TEST(IntMatrix, SparseStoreStaysSorted) {
  auto m = Sparse(2);
  // The cells arrive out of order, so the second insertion goes to the front and the third into
  // the middle of the store.
  for (auto [c, r, v] : {std::tuple{5, 5, 55}, {1, 1, 11}, {3, 2, 32}}) m->SetVal(c, r, v);
  EXPECT_EQ(Occupied(*m), (std::vector<std::pair<int, int>>{{1, 1}, {3, 2}, {5, 5}}));
  EXPECT_EQ(m->GetVal(1, 1), 11);
  EXPECT_EQ(m->GetVal(3, 2), 32);
  EXPECT_EQ(m->GetVal(5, 5), 55);
  EXPECT_EQ(m->GetVal(3, 3), 0);

  // Many writes in random order against a reference map.
  SetRandSeed(12345);
  // std::map orders its pairs by column and then row, the same order the store must keep, so the
  // keys can be compared directly. 2000 writes over at most 1600 cells make sure that overwriting
  // is covered too.
  std::map<std::pair<int, int>, int> ref;
  auto big = Sparse(3);
  for (int i = 0; i < 2000; ++i) {
    const int c = 1 + Random(40), r = 1 + Random(40), v = Random(1000) - 500;
    big->SetVal(c, r, v);
    ref[{c, r}] = v;
  }
  std::vector<std::pair<int, int>> keys;
  for (const auto& [k, v] : ref) keys.push_back(k);
  EXPECT_EQ(Occupied(*big), keys);
  // The loops go one step past the written range 1..40 on both sides, so reads outside it are
  // checked as well.
  for (int c = 0; c <= 41; ++c)
    for (int r = 0; r <= 41; ++r) {
      const auto it = ref.find({c, r});
      EXPECT_EQ(big->GetVal(c, r), it == ref.end() ? 0 : it->second) << c << ", " << r;
    }
}

TEST(IntMatrix, SizesThatChangeNothing) {
  TIntMatrix dense;
  SetCells(dense, 2, 2, {1, 2, 3, 4});
  auto sparse = Sparse();
  sparse->SetVal(2, 2, 7);
  for (TIntMatrix* m : {&dense, sparse.get()}) {
    EventRecorder rec;
    rec.Attach(*m);
    const auto before = CellsOf(*m);
    // {2, 2} is the current size; in the other pairs at least one axis is below 1, which refuses
    // the whole pair, so the 5 in {-1, 5} is not applied either.
    for (auto [nc, nr] : {std::pair{2, 2}, {0, 2}, {2, 0}, {-1, 5}, {INT_MIN, INT_MIN}}) {
      EXPECT_FALSE(m->Resize(nc, nr));
      // When the size does not change, nothing is cleared: the cells must still equal the copy
      // taken before.
      EXPECT_FALSE(m->ResizeAndClear(nc, nr));
    }
    for (int n : {0, -3}) {
      m->SetNCols(n);
      m->SetNRows(n);
    }
    EXPECT_EQ(CellsOf(*m), before);
    EXPECT_TRUE(rec.Log().empty());
  }
}

TEST(IntMatrix, DenseResizeFiresResizeThenChange) {
  TIntMatrix m;
  SetCells(m, 2, 2, {1, 2, 3, 4});
  EventRecorder rec;
  rec.Attach(m);
  EXPECT_TRUE(m.Resize(3, 3));
  // Read column by column: both old columns gain a 0 for the new row 3, then a new column of three
  // zeros follows.
  EXPECT_EQ(CellsOf(m), (std::vector<int>{1, 2, 0, 3, 4, 0, 0, 0, 0}));
  EXPECT_EQ(rec.Log(), (Log{"resize", "change"}));
  EXPECT_TRUE(m.Resize(1, 2));
  EXPECT_EQ(CellsOf(m), (std::vector<int>{1, 2}));

  rec.Clear();
  EXPECT_TRUE(m.ResizeAndClear(2, 2));
  EXPECT_EQ(CellsOf(m), (std::vector<int>{0, 0, 0, 0}));
  // The first two entries are the pair a plain Resize fires; two more changes and a second resize
  // follow, so handlers run five times for this one call.
  EXPECT_EQ(rec.Log(), (Log{"resize", "change", "change", "change", "resize"}));
}

TEST(IntMatrix, SparseResizeDropsCellsAndFiresNothing) {
  auto m = Sparse();
  // The value encodes the position, for instance 33 at column 3, row 3, so a cell that moved would
  // be noticed.
  for (auto [c, r] : {std::pair{1, 1}, {2, 5}, {4, 2}, {3, 3}}) m->SetVal(c, r, 10 * c + r);
  EventRecorder rec;
  rec.Attach(*m);
  // (2, 5) goes because of its row and (4, 2) because of its column; one coordinate outside the
  // new size is enough to drop a cell.
  EXPECT_TRUE(m->Resize(3, 4));
  EXPECT_TRUE(rec.Log().empty());
  EXPECT_EQ(Occupied(*m), (std::vector<std::pair<int, int>>{{1, 1}, {3, 3}}));
  EXPECT_EQ(m->NrOfColumns(), 3);
  EXPECT_EQ(m->NrOfRows(), 4);
  EXPECT_EQ(m->GetVal(3, 3), 33);
  EXPECT_EQ(m->GetVal(2, 5), 0);

  EXPECT_TRUE(m->Resize(10, 10));  // larger than the occupied extent
  EXPECT_EQ(m->NrOfColumns(), 10);
  // The occupied cells are now (1, 1), (3, 3) and (4, 4), so the size falls from 10 x 10 to 4 x 4.
  m->SetVal(4, 4, 44);  // an insertion sets the size to the extent again
  EXPECT_EQ(m->NrOfColumns(), 4);
  EXPECT_EQ(m->NrOfRows(), 4);

  rec.Clear();
  EXPECT_TRUE(m->ResizeAndClear(6, 5));
  EXPECT_TRUE(Occupied(*m).empty());
  EXPECT_EQ(m->NrOfColumns(), 6);
  EXPECT_EQ(m->NrOfRows(), 5);
  EXPECT_EQ(m->GetVal(1, 1), 0);
  EXPECT_EQ(rec.Log(), (Log{"change", "change", "resize"}));
}

TEST(IntMatrix, RangeValidators) {
  TIntMatrix m;
  m.Resize(6, 4);
  auto empty = Sparse();
  struct Case {
    const TIntMatrix* m;
    bool rows;
    int lo, hi, wantLo, wantHi, result;
  };
  // Two zeros ask for the whole range. A single 0 as lower bound becomes 1 and is reported as a
  // correction with -1. A reversed pair is swapped in both validators, but gives -1 for rows and 0
  // for columns. On the empty matrix the whole column range comes out as 1..0, over which an
  // ascending loop does not run at all.
  for (const Case c : {
           Case{&m, false, 5, 2, 2, 5, 0},
           Case{&m, true, 4, 2, 2, 4, -1},
           Case{&m, false, 0, 0, 1, 6, 0},
           Case{&m, true, 0, 3, 1, 3, -1},
           Case{&m, false, 0, 3, 1, 3, -1},
           Case{&m, true, 9, -2, 1, 4, -1},
           Case{empty.get(), false, 0, 0, 1, 0, 0},  // no columns yet
           Case{empty.get(), true, 2, 3, 0, 0, -1},
       }) {
    // The validators write the corrected bounds back into their arguments, so they get copies.
    int lo = c.lo, hi = c.hi;
    const int result = c.rows ? c.m->MakeValidRowRange(lo, hi) : c.m->MakeValidColRange(lo, hi);
    EXPECT_EQ(result, c.result) << c.rows << ": " << c.lo << ".." << c.hi;
    EXPECT_EQ(lo, c.wantLo) << c.rows << ": " << c.lo << ".." << c.hi;
    EXPECT_EQ(hi, c.wantHi) << c.rows << ": " << c.lo << ".." << c.hi;
  }
}

TEST(IntMatrix, RemoveColumnAndRow) {
  TIntMatrix m;
  // A dense matrix keeps at least one column and one row, so the last one cannot be removed.
  EXPECT_FALSE(m.RemoveColumn(1));
  SetCells(m, 3, 2, {11, 12, 21, 22, 31, 32});
  EventRecorder rec;
  rec.Attach(m);
  EXPECT_TRUE(m.RemoveColumn(3));  // the last column: only a shrink
  EXPECT_EQ(CellsOf(m), (std::vector<int>{11, 12, 21, 22}));
  EXPECT_EQ(rec.Log(), (Log{"resize", "change"}));
  // The first entry of both remaining columns goes: {11, 12}, {21, 22} becomes {12}, {22}.
  EXPECT_TRUE(m.RemoveRow(1));
  EXPECT_EQ(CellsOf(m), (std::vector<int>{12, 22}));
  EXPECT_FALSE(m.RemoveRow(1));
  EXPECT_FALSE(m.RemoveColumn(0));
  EXPECT_FALSE(m.RemoveColumn(3));

  auto s = Sparse();  // sparse storage is left alone
  s->SetVal(2, 2, 5);
  s->SetVal(1, 1, 4);
  EXPECT_FALSE(s->RemoveColumn(1));
  EXPECT_FALSE(s->RemoveRow(1));
  EXPECT_EQ(s->GetVal(1, 1), 4);
  EXPECT_EQ(s->NrOfColumns(), 2);
}

TEST(IntMatrix, ConversionsFireOnlyResize) {
  TIntMatrix m;
  SetCells(m, 3, 2, {0, 5, 0, 0, -7, 0});
  EventRecorder rec;
  rec.Attach(m);
  m.SparseToArray();  // already dense: nothing
  EXPECT_TRUE(rec.Log().empty());

  // The step 0 is raised to 1. The later call with 5 returns early on the sparse matrix, which is
  // why AllocBy still reads 1 there.
  m.ArrayToSparse(0);
  EXPECT_EQ(rec.Log(), (Log{"resize"}));
  EXPECT_TRUE(Access::IsSparse(m));
  EXPECT_EQ(Occupied(m), (std::vector<std::pair<int, int>>{{1, 2}, {3, 1}}));
  EXPECT_EQ(m.NrOfColumns(), 3);  // the dense size stays
  EXPECT_EQ(m.NrOfRows(), 2);
  EXPECT_EQ(CellsOf(m), (std::vector<int>{0, 5, 0, 0, -7, 0}));
  m.ArrayToSparse(5);  // already sparse: nothing
  EXPECT_EQ(Access::AllocBy(m), 1);

  rec.Clear();
  // The occupied cells (1, 2) and (3, 1) together span 3 x 2, so the way back restores the full
  // dense size.
  m.SparseToArray();
  EXPECT_EQ(rec.Log(), (Log{"resize"}));
  EXPECT_FALSE(Access::IsSparse(m));
  EXPECT_EQ(CellsOf(m), (std::vector<int>{0, 5, 0, 0, -7, 0}));
}

TEST(IntMatrix, ConversionEdgeShapes) {
  auto empty = Sparse();
  // An empty store has no extent, so the result is the smallest dense matrix, a single 0.
  empty->SparseToArray();
  EXPECT_EQ(empty->NrOfColumns(), 1);
  EXPECT_EQ(empty->NrOfRows(), 1);
  EXPECT_EQ(CellsOf(*empty), (std::vector<int>{0}));

  TIntMatrix zeros;
  zeros.Resize(4, 3);
  zeros.ArrayToSparse(2);
  EXPECT_TRUE(Occupied(zeros).empty());
  EXPECT_EQ(zeros.NrOfColumns(), 4);
  EXPECT_EQ(zeros.NrOfRows(), 3);

  auto larger = Sparse();
  larger->SetVal(2, 3, 23);
  larger->Resize(8, 9);
  larger->SparseToArray();  // the occupied extent, not the size set by Resize
  EXPECT_EQ(larger->NrOfColumns(), 2);
  EXPECT_EQ(larger->NrOfRows(), 3);
  EXPECT_EQ(CellsOf(*larger), (std::vector<int>{0, 0, 0, 0, 0, 23}));
}

// A sparse cell index may come from a file; turning the store into an array must compute its
// size in 64 bits (INT_MAX x INT_MAX wraps to 1 in 32 bits) and refuse what cannot be held.
TEST(IntMatrix, SparseToArrayRefusesAnExtentThatCannotBeHeld) {
  // The 32-bit products would be 1, -1048576 and -65536. The real counts start at about 2^47
  // cells, more than any heap can supply.
  for (auto [c, r] : {std::pair{INT_MAX, INT_MAX}, {INT_MAX, 1 << 20}, {INT_MAX, 65536}}) {
    auto m = Sparse();
    m->SetName("Counts");
    m->SetVal(c, r, 5);
    // The second cell lets the test see that the refused conversion kept the whole store, not just
    // the far cell.
    m->SetVal(1, 1, 1);
    EventRecorder rec;
    rec.Attach(*m);
    // A try block instead of EXPECT_THROW, because the message must carry the component name as
    // well.
    try {
      m->SparseToArray();
      ADD_FAILURE() << "no error for " << c << " x " << r;
    } catch (const EQELMatrixError& e) {
      EXPECT_STREQ(e.what(), "Component \"Counts\": not enough memory on heap");
    }
    EXPECT_TRUE(rec.Log().empty());
    EXPECT_TRUE(Access::IsSparse(*m));  // nothing changed
    EXPECT_EQ(m->GetVal(c, r), 5);
    EXPECT_EQ(m->GetVal(1, 1), 1);
    EXPECT_EQ(m->NrOfColumns(), c);
  }
}

TEST(IntMatrix, DenseResizeRefusesASizeThatCannotBeHeld) {
  TIntMatrix m;
  SetCells(m, 2, 1, {3, 4});
  // The refusal must come before the old cells are given up: they are still readable afterwards.
  EXPECT_THROW(m.Resize(INT_MAX, INT_MAX), EQELMatrixError);
  EXPECT_EQ(CellsOf(m), (std::vector<int>{3, 4}));
}

// Makes two inherited event firers callable from the test; it adds no behaviour of its own.
class ExposedIntMatrix : public TIntMatrix {
 public:
  using TIntMatrix::PercDone;
  using TIntMatrix::SortExchange;
};

TEST(IntMatrix, EventFirers) {
  ExposedIntMatrix m;
  EventRecorder rec;
  rec.Attach(m);
  m.SortExchange(1, 2, 4, 1, 9);
  m.Changed();
  m.Resized();
  EXPECT_EQ(rec.Log(), (Log{"exchange 1 2 4 1 9", "change", "resize"}));
  TObject* sender = nullptr;
  m.OnPercentDone = [&sender](TObject* s, int p) {
    sender = s;
    EXPECT_EQ(p, 70);
  };
  TIntMatrix other;
  // The handler must receive the matrix that fires the event, not the object passed as first
  // argument.
  m.PercDone(&other, 70);
  EXPECT_EQ(sender, &m);
}

}  // namespace
}  // namespace qel
