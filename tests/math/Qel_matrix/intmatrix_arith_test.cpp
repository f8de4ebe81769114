/*
 * Checks the arithmetic of TIntMatrix: matrix and vector products, elementwise and scalar
 * operations, and the calls that must be refused. Products of random 32-bit cells are compared
 * with the plain triple loop of ModelProduct, while small fixed inputs cover wrapping, results
 * written over operands, and sparse storage. Handlers write change and resize events into logs, so
 * their number and order are tested along with the cells. Cell lists run column by column, and a
 * column index comes before a row index.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "qel/platform/rtl/random.h"
#include "tests/math/Qel_matrix/helpers.h"
#include "tests/math/Qel_matrix/intmatrix_helpers.h"
#include "tests/support/cpu_levels.h"
#include "tests/support/event_recorder.h"

namespace qel {
namespace {

using qeltest::CellsOf;
using qeltest::EventRecorder;
using qeltest::Log;
using qeltest::SetCells;
using qeltest::SparseWith;

// Any 32-bit value, so that products overflow.
int32_t RandomInt() {
  // The halves are joined as unsigned values, because shifting a bit into the sign of a signed
  // integer was undefined before C++20. The order of the two Random calls is unspecified, so which
  // draw becomes the high half may differ between compilers; the tests compare against a model of
  // the same data and do not depend on it.
  return static_cast<int32_t>(static_cast<uint32_t>(Random(65536)) << 16 | static_cast<uint32_t>(Random(65536)));
}

// Takes the column count first, like Resize. Cells are drawn column by column, so the data depend
// on the seed and on the order of earlier calls.
void Randomise(TIntMatrix& m, int nc, int nr) {
  m.Resize(nc, nr);
  for (int c = 1; c <= nc; ++c)
    for (int r = 1; r <= nr; ++r) m.SetVal(c, r, RandomInt());
}

// Cell (c, r) of a product as the definitions state it, summed modulo 2^32.
enum TProduct { pAB, pABt, pAtB };
// Returns the cells column by column, the order in which CellsOf lists a result, and reports the
// result size through nc and nr. The operand sizes are not checked, so the caller must pass a
// fitting pair. For AB with A of 2 columns and 3 rows and B of 1 column and 2 rows, nc is 1, nr is
// 3 and n is 2.
std::vector<int> ModelProduct(TProduct p, const TIntMatrix& a, const TIntMatrix& b, int& nc, int& nr) {
  // The length of the shared dimension: the rows of A when A is transposed, otherwise its columns.
  const int n = p == pAtB ? a.NrOfRows() : a.NrOfColumns();
  nc = p == pAB ? b.NrOfColumns() : (p == pABt ? b.NrOfRows() : b.NrOfColumns());
  nr = p == pAtB ? a.NrOfColumns() : a.NrOfRows();
  std::vector<int> res;
  for (int j = 1; j <= nc; ++j)
    for (int i = 1; i <= nr; ++i) {
      uint32_t s = 0;
      for (int k = 1; k <= n; ++k) {
        // Row i of A is GetVal(k, i) with k running over the columns; transposing A swaps the two
        // indices. The same swap turns column j of B into row j for pABt.
        const int x = p == pAtB ? a.GetVal(i, k) : a.GetVal(k, i);
        const int y = p == pAB ? b.GetVal(j, k) : (p == pABt ? b.GetVal(k, j) : b.GetVal(j, k));
        // Unsigned arithmetic wraps modulo 2^32 by definition, while an overflowing signed product
        // or sum would be undefined behaviour.
        s += static_cast<uint32_t>(x) * static_cast<uint32_t>(y);
      }
      res.push_back(static_cast<int>(s));
    }
  return res;
}

// Maps the enumerator to the method under test, so one loop can drive all three products. The
// default branch serves pAtB; a further enumerator would silently run as that product too.
bool RunProduct(TProduct p, TIntMatrix& a, const TIntMatrix* b, TIntMatrix* res) {
  switch (p) {
    case pAB: return a.Multiply(b, res);
    case pABt: return a.MultiplyTransposed(b, res);
    default: return a.TransposeAndMultiply(b, res);
  }
}

TEST(IntMatrixArith, ProductsAgainstTheDefinitionOnEveryCpuLevel) {
  SetRandSeed(4711);
  struct Shape {
    int ar, ac, bOther;  // rows and columns of A; the free size of B
  };
  qeltest::ForEachCpuLevel([](TCpuLevel) {
    // The row counts include 7, 17 and 33 beside 64, so a kernel that works in blocks of a power
    // of two meets full blocks as well as remainders.
    for (const Shape s : {Shape{1, 1, 1}, {3, 2, 5}, {7, 9, 4}, {17, 5, 11}, {33, 13, 9}, {64, 40, 8}}) {
      for (TProduct p : {pAB, pABt, pAtB}) {
        TIntMatrix a, b, res;
        Randomise(a, s.ac, s.ar);
        // B gets the one dimension that the product fixes, and bOther for the free one. With the
        // shape {3, 2, 5}, AB needs B with 5 columns and 2 rows, ABt needs 2 columns and 5 rows,
        // and AtB needs 5 columns and 3 rows.
        if (p == pAB) Randomise(b, s.bOther, s.ac);
        if (p == pABt) Randomise(b, s.ac, s.bOther);
        if (p == pAtB) Randomise(b, s.bOther, s.ar);
        int nc = 0, nr = 0;
        const std::vector<int> want = ModelProduct(p, a, b, nc, nr);
        ASSERT_TRUE(RunProduct(p, a, &b, &res));
        EXPECT_EQ(res.NrOfColumns(), nc);
        EXPECT_EQ(res.NrOfRows(), nr);
        EXPECT_EQ(CellsOf(res), want) << "product " << p << " of " << s.ac << " x " << s.ar;
      }
    }
  });
}

TEST(IntMatrixArith, ProductsIntoAnOperandUseTheOperandsAsTheyWere) {
  SetRandSeed(99);
  for (TProduct p : {pAB, pABt, pAtB}) {
    TIntMatrix a, copy;
    // A square matrix fits all three products as left operand, right operand and result at once.
    // The expected cells are computed before the call, since the call overwrites its input.
    Randomise(a, 6, 6);
    copy.Clone(&a);
    int nc = 0, nr = 0;
    const std::vector<int> want = ModelProduct(p, copy, copy, nc, nr);
    ASSERT_TRUE(RunProduct(p, a, &a, &a));
    EXPECT_EQ(CellsOf(a), want) << p;
  }
  // A non-square result written over the left operand.
  TIntMatrix a, b;
  SetCells(a, 2, 3, {1, 2, 3, 4, 5, 6});  // rows (1, 4), (2, 5), (3, 6)
  SetCells(b, 1, 2, {10, 100});
  // The result has one column where A had two, so A must not be resized or overwritten while its
  // cells are still needed. Row (1, 4) times (10, 100) gives 10 + 400 = 410.
  ASSERT_TRUE(a.Multiply(&b, &a));
  EXPECT_EQ(a.NrOfColumns(), 1);
  EXPECT_EQ(CellsOf(a), (std::vector<int>{410, 520, 630}));
}

TEST(IntMatrixArith, ProductEvents) {
  TIntMatrix a, b, res;
  SetCells(a, 2, 2, {1, 2, 3, 4});
  SetCells(b, 2, 2, {5, 6, 7, 8});
  Log log;
  a.OnChange = [&](TObject*) { log.push_back("self change"); };
  res.OnChange = [&](TObject*) { log.push_back("res change"); };
  res.OnResize = [&](TObject*) { log.push_back("res resize"); };
  struct Case {
    std::function<bool()> run;
    Log want;
  };
  const Log cells(4, "res change");
  // Builds the expected log: the events of resizing first, then one change per result cell, here
  // four, then the change of the left operand where the method fires one.
  auto with = [&](Log head, bool self) {
    Log l = head;
    l.insert(l.end(), cells.begin(), cells.end());
    if (self) l.push_back("self change");
    return l;
  };
  // The order of the cases matters. The first call brings res to 2 x 2 and so fires the resize;
  // the later ones find the size already right. TransposeAndMultiply is the one product here that
  // does not fire the change of its left operand.
  for (const Case& k : {
           Case{[&] { return a.Multiply(&b, &res); }, with({"res resize", "res change"}, true)},
           Case{[&] { return a.MultiplyTransposed(&b, &res); }, with({}, true)},  // the size fits already
           Case{[&] { return a.TransposeAndMultiply(&b, &res); }, with({}, false)},
           Case{[&] { return a.EMult(&b, &res); }, with({}, true)},
       }) {
    log.clear();
    EXPECT_TRUE(k.run());
    EXPECT_EQ(log, k.want);
  }
  // The cells left by the last case, EMult: 1 * 5, 2 * 6, 3 * 7 and 4 * 8.
  EXPECT_EQ(CellsOf(res), (std::vector<int>{5, 12, 21, 32}));

  TIntVector vb, vres;
  vb.SetIntVecSize(2);
  vb.SetVal(1, 10);
  vb.SetVal(2, 1);
  log.clear();
  // Row (1, 3) times (10, 1) gives 13 and row (2, 4) gives 24. No handler is attached to vres, so
  // the log can show the matrix's own event alone.
  EXPECT_TRUE(a.Multiply(&vb, &vres));  // rows (1, 3), (2, 4)
  EXPECT_EQ(std::vector<int>({vres.GetVal(1), vres.GetVal(2)}), (std::vector<int>{13, 24}));
  EXPECT_EQ(log, (Log{"self change"}));
  log.clear();
  EXPECT_TRUE(a.TransposeAndMultiply(&vb, &vres));  // columns (1, 2), (3, 4)
  EXPECT_EQ(std::vector<int>({vres.GetVal(1), vres.GetVal(2)}), (std::vector<int>{12, 34}));
  EXPECT_TRUE(log.empty());
}

TEST(IntMatrixArith, ProductIntoASparseResult) {
  TIntMatrix a, b;
  SetCells(a, 2, 1, {2, 0});
  SetCells(b, 2, 2, {1, 0, 0, 1});
  // The occupied cell (5, 5) must vanish with the old content. The computed zero at (2, 1) is
  // stored as an occupied cell, not left out.
  auto res = SparseWith({{5, 5, 1}});
  ASSERT_TRUE(a.Multiply(&b, res.get()));
  EXPECT_EQ(qeltest::Store(*res), (std::vector<std::tuple<int, int, int>>{{1, 1, 2}, {2, 1, 0}}));
  EXPECT_EQ(res->NrOfColumns(), 2);
}

TEST(IntMatrixArith, VectorProductsAgainstTheDefinition) {
  SetRandSeed(5);
  qeltest::ForEachCpuLevel([](TCpuLevel) {
    TIntMatrix a;
    Randomise(a, 11, 13);
    TIntVector x, y, res;
    x.SetIntVecSize(11);
    y.SetIntVecSize(13);
    for (int i = 1; i <= 13; ++i) {
      x.SetVal(i, RandomInt());
      y.SetVal(i, RandomInt());
    }
    // A times x takes one element of x per column and yields one sum per row, hence 13 elements.
    // The transposed product below swaps the roles and yields 11.
    ASSERT_TRUE(a.Multiply(&x, &res));
    ASSERT_EQ(res.NrOfElem(), 13);
    for (int i = 1; i <= 13; ++i) {
      uint32_t s = 0;
      for (int k = 1; k <= 11; ++k) s += static_cast<uint32_t>(a.GetVal(k, i)) * static_cast<uint32_t>(x.GetVal(k));
      EXPECT_EQ(res.GetVal(i), static_cast<int>(s));
    }
    ASSERT_TRUE(a.TransposeAndMultiply(&y, &res));
    ASSERT_EQ(res.NrOfElem(), 11);
    for (int c = 1; c <= 11; ++c) {
      uint32_t s = 0;
      for (int k = 1; k <= 13; ++k) s += static_cast<uint32_t>(a.GetVal(c, k)) * static_cast<uint32_t>(y.GetVal(k));
      EXPECT_EQ(res.GetVal(c), static_cast<int>(s));
    }
    // The result may be the operand.
    TIntVector sq;
    sq.SetIntVecSize(11);
    sq.Fill(1);
    TIntMatrix ones;
    ones.Resize(11, 11);
    ones.Fill(2);
    // Each sum is 11 * 2 * 1 = 22. If finished elements were written into sq while later rows
    // still read it, the last element would come out larger.
    ASSERT_TRUE(ones.Multiply(&sq, &sq));
    EXPECT_EQ(sq.GetVal(11), 22);
  });
}

TEST(IntMatrixArith, ElementwiseAndScalarArithmeticWraps) {
  TIntMatrix a, b;
  SetCells(a, 2, 2, {INT_MAX, INT_MIN, 3, -4});
  SetCells(b, 2, 2, {1, 1, 5, 2});
  EventRecorder rec;
  rec.Attach(a);
  // INT_MAX + 1 wraps to INT_MIN, and the subtraction below wraps back to the starting cells, so
  // both directions are covered.
  EXPECT_TRUE(a.Add(&b));
  EXPECT_EQ(CellsOf(a), (std::vector<int>{INT_MIN, INT_MIN + 1, 8, -2}));
  EXPECT_TRUE(a.Subtract(&b));
  EXPECT_EQ(CellsOf(a), (std::vector<int>{INT_MAX, INT_MIN, 3, -4}));
  a.SMult(2);
  EXPECT_EQ(CellsOf(a), (std::vector<int>{-2, 0, 6, -8}));
  // Adding INT_MIN flips the top bit: -2 becomes INT_MAX - 1, and -8 becomes INT_MAX - 7.
  a.SAdd(INT_MIN);
  EXPECT_EQ(CellsOf(a), (std::vector<int>{INT_MAX - 1, INT_MIN, INT_MIN + 6, INT_MAX - 7}));
  // These operations fire one change per call, unlike the products above, which fire one per
  // result cell.
  EXPECT_EQ(rec.Log(), (Log{"change", "change", "change", "change"}));

  TIntMatrix res;
  SetCells(a, 2, 1, {65536, -3});
  SetCells(b, 2, 1, {65536, 7});
  // 65536 * 65536 is 2^32, which wraps to 0.
  EXPECT_TRUE(a.EMult(&b, &res));
  EXPECT_EQ(CellsOf(res), (std::vector<int>{0, -21}));
}

TEST(IntMatrixArith, AddOfASparseMatrix) {
  TIntMatrix a;
  SetCells(a, 3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1});
  auto sp = SparseWith({{1, 1, 10}, {3, 2, INT_MAX}});
  // The absent cells add nothing. At (3, 2) the sum 1 + INT_MAX wraps to INT_MIN.
  EXPECT_TRUE(a.Add(sp.get()));
  EXPECT_EQ(CellsOf(a), (std::vector<int>{11, 1, 1, 1, 1, 1, 1, INT_MIN, 1}));
  auto empty = SparseWith({});
  EXPECT_TRUE(a.Add(empty.get()));  // its (empty) extent fits

  // The sparse matrix must not reach beyond this one; its size set by Resize does not count.
  auto beyond = SparseWith({{4, 1, 1}});
  EventRecorder rec;
  rec.Attach(a);
  EXPECT_FALSE(a.Add(beyond.get()));
  auto small = SparseWith({{2, 2, 5}});
  small->Resize(8, 8);
  // The one occupied cell lies at (2, 2), inside the 3 x 3 target, so the addition succeeds
  // although the sparse matrix is sized 8 x 8. The log therefore holds one change, from this call
  // and not from the refused one.
  EXPECT_TRUE(a.Add(small.get()));
  EXPECT_EQ(a.GetVal(2, 2), 6);
  EXPECT_EQ(rec.Log(), (Log{"change"}));
}

TEST(IntMatrixArith, RefusedArithmeticChangesNothing) {
  TIntMatrix a, b, wrong, res;
  // a and b have 2 columns and 3 rows, wrong has 3 columns and 2 rows. The product of a and wrong
  // would fit, which makes the nil result the sole reason for that refusal; likewise v has the 3
  // elements that the transposed vector product needs.
  SetCells(a, 2, 3, {1, 2, 3, 4, 5, 6});
  SetCells(b, 2, 3, {1, 1, 1, 1, 1, 1});
  SetCells(wrong, 3, 2, {1, 1, 1, 1, 1, 1});
  SetCells(res, 1, 1, {9});
  auto sp = SparseWith({{1, 1, 1}});
  TIntVector v, vres;
  v.SetIntVecSize(3);
  // The recorders are attached after the setup, so an entry could come from a refused call alone.
  EventRecorder ra, rr, rv;
  ra.Attach(a);
  rr.Attach(res);
  rv.Attach(vres);
  struct Case {
    const char* what;
    std::function<bool()> run;
  };
  for (const Case& k : {
           Case{"add nil", [&] { return a.Add(nullptr); }},
           Case{"add size", [&] { return a.Add(&wrong); }},
           Case{"subtract size", [&] { return a.Subtract(&wrong); }},
           Case{"subtract sparse", [&] { return a.Subtract(sp.get()); }},
           Case{"subtract nil", [&] { return a.Subtract(nullptr); }},
           Case{"multiply size", [&] { return a.Multiply(&b, &res); }},
           Case{"multiply sparse", [&] { return a.Multiply(sp.get(), &res); }},
           Case{"multiply nil result", [&] { return a.Multiply(&wrong, nullptr); }},
           Case{"multiply transposed size", [&] { return a.MultiplyTransposed(&wrong, &res); }},
           Case{"transpose and multiply size", [&] { return a.TransposeAndMultiply(&wrong, &res); }},
           Case{"emult size", [&] { return a.EMult(&wrong, &res); }},
           Case{"emult nil", [&] { return a.EMult(nullptr, &res); }},
           Case{"vector size", [&] { return a.Multiply(&v, &vres); }},
           Case{"vector nil", [&] { return a.Multiply(nullptr, &vres); }},
           Case{"transposed vector nil result", [&] { return a.TransposeAndMultiply(&v, nullptr); }},
       })
    EXPECT_FALSE(k.run()) << k.what;
  EXPECT_TRUE(ra.Log().empty());
  EXPECT_TRUE(rr.Log().empty());
  EXPECT_TRUE(rv.Log().empty());
  EXPECT_EQ(CellsOf(a), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(CellsOf(res), (std::vector<int>{9}));
}

// Every operation that needs dense storage leaves a sparse matrix alone, fires nothing and gives
// its neutral result.
TEST(IntMatrixArith, DenseOperationsLeaveSparseStorageAlone) {
  auto sp = SparseWith({{1, 1, 3}, {2, 3, -5}, {3, 2, 7}});
  const auto before = qeltest::Store(*sp);
  EventRecorder rec;
  rec.Attach(*sp);
  TIntMatrix dense, res;
  SetCells(dense, 3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1});
  SetCells(res, 1, 1, {9});
  EventRecorder rr;
  rr.Attach(res);
  TIntVector v, vres;
  v.SetIntVecSize(3);
  vres.SetIntVecSize(2);
  vres.Fill(4);
  TVector means;
  // The outputs start with values other than the neutral ones, so the checks can tell an output
  // that was left alone, such as dich, from one that was reset, such as c and r going from -1 to
  // 0.
  TBool2DArray dich{{true}};
  TInt2DArray ia{{8, 8}, {8, 8}};
  TDouble2DArray da{{8}};
  int c = -1, r = -1;
  double q1 = 1, q2 = 1, q3 = 1;

  EXPECT_EQ(sp->CountValues(0, 0, 0, 0, -100, 100), 0);
  EXPECT_EQ(sp->CountMaskedZeros(0, 0, 0, 0, 0), 0);
  EXPECT_EQ(sp->Dichotomize(0, dich), 0);
  EXPECT_EQ(dich, (TBool2DArray{{true}}));
  sp->Find(0, 0, 0, 0, 3, c, r);
  EXPECT_EQ(std::pair(c, r), std::pair(0, 0));
  EXPECT_EQ(sp->FindInSortedColumn(1, true, 3), 0);
  EXPECT_EQ(sp->GeometricMean(0, 0, 0, 0), 0.0);
  EXPECT_EQ(sp->HarmonicMean(0, 0, 0, 0), 0.0);
  EXPECT_FALSE(sp->Quartiles(0, 0, 0, 0, q1, q2, q3));
  EXPECT_EQ(std::vector<double>({q1, q2, q3}), std::vector<double>(3, 0.0));
  EXPECT_EQ(sp->Percentile(50, 0, 0, 0, 0), 0.0);
  EXPECT_EQ(sp->Percentile(50, 0, 0, 0, 0, 2), 0.0);
  sp->MeanVec(dimX, &means);
  // Still the single element of a new vector; a mean per column would have made it three.
  EXPECT_EQ(means.NrOfElem(), 1);
  // Many of the calls from here on return nothing, so their proof is the comparison of the store
  // with the snapshot at the end.
  sp->Fill(1, 2, 1, 2, 9);
  sp->FillDiag(9);
  sp->FillSerial(1, 1);
  EXPECT_FALSE(sp->Add(&dense));
  EXPECT_FALSE(sp->Subtract(&dense));
  sp->SMult(3);
  sp->SAdd(3);
  EXPECT_FALSE(sp->Multiply(&dense, &res));
  EXPECT_FALSE(sp->MultiplyTransposed(&dense, &res));
  EXPECT_FALSE(sp->TransposeAndMultiply(&dense, &res));
  EXPECT_FALSE(sp->EMult(&dense, &res));
  EXPECT_FALSE(sp->Multiply(&v, &vres));
  EXPECT_FALSE(sp->TransposeAndMultiply(&v, &vres));
  sp->MirrorColumns();
  sp->MirrorRows();
  sp->ExchangeColumns(1, 2);
  sp->ExchangeRows(1, 2);
  sp->SortRows(1, true, 0, 0, 0, 0);
  sp->SortCols(1, true, 0, 0, 0, 0);
  TIntVector row;
  row.SetIntVecSize(3);
  row.Fill(4);
  // The form with a destination element needs dense storage, whereas the form without one also
  // reads sparse matrices.
  sp->CopyRowToVec(&row, 1, 0, 0, 1);
  EXPECT_EQ(row.GetVal(1), 4);
  EXPECT_EQ(sp->CopyToArray(ia, 0, 0, 0, 0, 0, 0), -1);
  EXPECT_EQ(sp->CopyToArray(da, 0, 0, 0, 0, 0, 0), -1);
  EXPECT_EQ(sp->DuplicateDataAsArray(ia), -1);
  EXPECT_EQ(ia, (TInt2DArray{{8, 8}, {8, 8}}));
  EXPECT_EQ(sp->EdgeVector(orVert, eopSum, TIntArray{}, &means), -1);

  EXPECT_EQ(qeltest::Store(*sp), before);
  EXPECT_TRUE(rec.Log().empty());
  EXPECT_TRUE(rr.Log().empty());
  EXPECT_EQ(vres.GetVal(2), 4);
}

}  // namespace
}  // namespace qel
