/*
 * Checks matrix arithmetic, products, norms, differences, decompositions, inversion, balancing and
 * row distances against values worked out by hand or by plain loops. Cells are addressed as
 * (column, row) counted from 1, while SetCells and CellsOf list them column by column, so {1, 2,
 * 3, 4} in a 2 x 2 matrix means the rows (1, 3) and (2, 4). An EventRecorder attached to a matrix
 * logs its change and resize events, and the expected log is as much a part of the contract as the
 * cells. Refusals are tested with known contents in place, to show that a failed call leaves them
 * alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "tests/math/Qel_matrix/helpers.h"
#include "tests/support/cpu_levels.h"
#include "tests/support/event_recorder.h"

namespace qel {
namespace {

using qeltest::CellsOf;
using qeltest::EventRecorder;
using qeltest::FillRandom;
using qeltest::Log;
using qeltest::SameBits;
using qeltest::SetCells;
using qeltest::ValuesOf;

void SetValues(TVector& v, const std::vector<double>& x) {
  v.Resize(static_cast<int>(x.size()));
  // The std::vector counts from 0 and TVector from 1, hence the + 1.
  for (size_t i = 0; i < x.size(); ++i) v.SetVal(static_cast<int>(i) + 1, x[i]);
}

// (A B)(c, r) in plain arithmetic, for comparisons within rounding.
double NaiveProduct(const TMatrix& A, const TMatrix& B, int c, int r) {
  double s = 0;
  // Row r of A runs along its columns and column c of B along its rows, so k is a column index in
  // A and a row index in B.
  for (int k = 1; k <= A.NrOfColumns(); ++k) s += A.GetVal(k, r) * B.GetVal(c, k);
  return s;
}

TEST(MatrixAlgebra, ScalarArithmeticAndSums) {
  TMatrix A, B;
  SetCells(A, 2, 2, {1, 2, 3, 4});
  SetCells(B, 2, 2, {10, 20, 30, 40});
  EventRecorder rec;
  rec.Attach(A);
  A.SMult(2);
  A.SAdd(1);
  // Cell by cell 2x + 1, so 1 becomes 3 and 4 becomes 9.
  EXPECT_EQ(CellsOf(A), (std::vector<double>{3, 5, 7, 9}));
  EXPECT_TRUE(A.Add(&B));
  EXPECT_EQ(CellsOf(A), (std::vector<double>{13, 25, 37, 49}));
  EXPECT_TRUE(A.Subtract(&B));
  EXPECT_EQ(CellsOf(A), (std::vector<double>{3, 5, 7, 9}));
  // One change per successful call, not one per cell.
  EXPECT_EQ(rec.Log(), (Log{"change", "change", "change", "change"}));
  TMatrix C;
  // Same number of columns as A but three rows instead of two, so a check of the columns alone
  // would let it through.
  SetCells(C, 2, 3, {1, 1, 1, 1, 1, 1});
  rec.Clear();
  EXPECT_FALSE(A.Add(&C));
  EXPECT_FALSE(A.Subtract(&C));
  EXPECT_FALSE(A.Add(nullptr));
  EXPECT_FALSE(A.Subtract(nullptr));
  EXPECT_EQ(CellsOf(A), (std::vector<double>{3, 5, 7, 9}));
  EXPECT_TRUE(rec.Log().empty());
}

TEST(MatrixAlgebra, ProductSizesEventsAndRefusals) {
  TMatrix A, B, R;
  SetCells(A, 2, 3, {1, 2, 3, 4, 5, 6});  // rows (1, 4), (2, 5), (3, 6)
  SetCells(B, 4, 2, {1, 0, 0, 1, 1, 1, 2, -1});
  EventRecorder ra, rr;
  ra.Attach(A);
  rr.Attach(R);
  ASSERT_TRUE(A.Multiply(&B, &R));
  EXPECT_EQ(R.NrOfColumns(), 4);
  EXPECT_EQ(R.NrOfRows(), 3);
  // Column 4 of B is (2, -1), so the last column of R is 2 * (1, 2, 3) - (4, 5, 6) = (-2, -1, 0).
  EXPECT_EQ(CellsOf(R), (std::vector<double>{1, 2, 3, 4, 5, 6, 5, 7, 9, -2, -1, 0}));
  // The left operand reports a change too, although its cells are only read.
  EXPECT_EQ(ra.Log(), (Log{"change"}));
  // The resize, then one change per cell.
  EXPECT_EQ(rr.Count("change"), 1u + 12u);
  EXPECT_EQ(rr.Count("resize"), 1u);

  // Operands that do not fit: false, nothing changed, no event.
  TMatrix B3;
  SetCells(B3, 4, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  ra.Clear();
  rr.Clear();
  const auto before = CellsOf(R);
  EXPECT_FALSE(A.Multiply(&B3, &R));
  EXPECT_FALSE(A.Multiply(&B, nullptr));
  // A bare nullptr would fit both the matrix and the vector overload; the cast picks the matrix
  // one.
  EXPECT_FALSE(A.Multiply(static_cast<const TMatrix*>(nullptr), &R));
  EXPECT_FALSE(A.MultiplyTransposed(&B, &R));    // 2 columns against 4
  EXPECT_FALSE(A.TransposeAndMultiply(&B, &R));  // 3 rows against 2
  EXPECT_FALSE(A.EMult(&B, &R));
  EXPECT_EQ(CellsOf(R), before);
  EXPECT_TRUE(ra.Log().empty());
  EXPECT_TRUE(rr.Log().empty());

  // A B' (3 x 3 here) and A' A (2 x 2), the latter without an event on A.
  ASSERT_TRUE(A.MultiplyTransposed(&A, &R));
  // Rows of A against rows of A: (1, 4) and (2, 5) give 2 + 20 = 22. The result is symmetric.
  EXPECT_EQ(CellsOf(R), (std::vector<double>{17, 22, 27, 22, 29, 36, 27, 36, 45}));
  ra.Clear();
  ASSERT_TRUE(A.TransposeAndMultiply(&A, &R));
  // Columns of A against columns of A: (1, 2, 3) and (4, 5, 6) give 4 + 10 + 18 = 32.
  EXPECT_EQ(CellsOf(R), (std::vector<double>{14, 32, 32, 77}));
  EXPECT_TRUE(ra.Log().empty());
  ASSERT_TRUE(A.EMult(&A, &R));
  EXPECT_EQ(CellsOf(R), (std::vector<double>{1, 4, 9, 16, 25, 36}));
  // This one change comes from EMult, since the log was still empty after TransposeAndMultiply.
  EXPECT_EQ(ra.Log(), (Log{"change"}));
}

TEST(MatrixAlgebra, ProductsOfLargerMatricesOnEveryLevel) {
  TMatrix A, B, C;
  FillRandom(A, 70, 45, 1);  // 45 x 70
  FillRandom(B, 33, 70, 2);  // 70 x 33
  FillRandom(C, 70, 33, 3);  // 33 x 70
  // Cells from the baseline level, kept outside the lambda for the later levels to compare with.
  // The baseline has to run first, or they would be compared with empty vectors.
  std::vector<double> p0, q0, t0;
  qeltest::ForEachCpuLevel([&](TCpuLevel level) {
    TMatrix P, Q, T;
    ASSERT_TRUE(A.Multiply(&B, &P));
    ASSERT_TRUE(A.MultiplyTransposed(&C, &Q));
    ASSERT_TRUE(B.TransposeAndMultiply(&B, &T));
    ASSERT_EQ(P.NrOfColumns(), 33);
    ASSERT_EQ(P.NrOfRows(), 45);
    for (int c = 1; c <= 33; ++c)
      for (int r = 1; r <= 45; ++r) {
        EXPECT_NEAR(P.GetVal(c, r), NaiveProduct(A, B, c, r), 1e-13);
        double s = 0;
        // For A C' both factors are read along a row: row r of A and row c of C.
        for (int k = 1; k <= 70; ++k) s += A.GetVal(k, r) * C.GetVal(k, c);
        EXPECT_NEAR(Q.GetVal(c, r), s, 1e-13);
      }
    for (int c = 1; c <= 33; ++c)
      for (int r = 1; r <= 33; ++r) {
        double s = 0;
        for (int k = 1; k <= 70; ++k) s += B.GetVal(r, k) * B.GetVal(c, k);
        EXPECT_NEAR(T.GetVal(c, r), s, 1e-13);
        // Exact equality on purpose: mirrored cells of B' B must agree to the last bit, not just
        // within rounding.
        EXPECT_EQ(T.GetVal(c, r), T.GetVal(r, c));
      }
    if (level == cpuBaseline) {
      p0 = CellsOf(P);
      q0 = CellsOf(Q);
      t0 = CellsOf(T);
    } else {
      // Closeness to the plain sum is not enough here: a result must not depend on the CPU level
      // it was computed on, so the bits are compared.
      EXPECT_TRUE(SameBits(CellsOf(P), p0));
      EXPECT_TRUE(SameBits(CellsOf(Q), q0));
      EXPECT_TRUE(SameBits(CellsOf(T), t0));
    }
  });
}

TEST(MatrixAlgebra, ResultThatIsAnOperandAndAResultHandlerThatResizes) {
  TMatrix A;
  SetCells(A, 2, 2, {1, 2, 3, 4});
  ASSERT_TRUE(A.Multiply(&A, &A));  // not allowed, but computed from the cells as they were
  // Rows (1, 3) and (2, 4) squared: the first cell is 1 * 1 + 3 * 2 = 7. Writing it into A before
  // the others were computed would spoil them.
  EXPECT_EQ(CellsOf(A), (std::vector<double>{7, 10, 15, 22}));
  TMatrix R;
  int stores = 0;
  R.OnChange = [&](TObject*) {
    // The resize of R counts as the first change, so the third falls among the cell stores.
    // Testing for equality keeps a change raised by this inner Resize from shrinking R again.
    if (++stores == 3) R.Resize(1, 1);
  };
  EXPECT_TRUE(A.Multiply(&A, &R));
  EXPECT_EQ(R.NrOfColumns(), 1);  // the stores after the shrink were dropped
}

TEST(MatrixAlgebra, VectorProducts) {
  TMatrix A;
  SetCells(A, 2, 3, {1, 2, 3, 4, 5, 6});
  TVector b, res;
  SetValues(b, {1, -1});
  EventRecorder ra;
  ra.Attach(A);
  ASSERT_TRUE(A.Multiply(&b, &res));
  // Each row gives its first cell minus its second: 1 - 4, 2 - 5 and 3 - 6.
  EXPECT_EQ(ValuesOf(res), (std::vector<double>{-3, -3, -3}));
  EXPECT_EQ(ra.Log(), (Log{"change"}));
  TVector c;
  SetValues(c, {1, 0, 2});
  ra.Clear();
  ASSERT_TRUE(A.TransposeAndMultiply(&c, &res));
  // Column 1 gives 1 * 1 + 3 * 2 = 7 and column 2 gives 4 * 1 + 6 * 2 = 16.
  EXPECT_EQ(ValuesOf(res), (std::vector<double>{7, 16}));
  EXPECT_TRUE(ra.Log().empty());
  // A has two columns and three rows, so Multiply needs two values and TransposeAndMultiply three;
  // here the vectors are swapped.
  EXPECT_FALSE(A.Multiply(&c, &res));
  EXPECT_FALSE(A.TransposeAndMultiply(&b, &res));
  EXPECT_FALSE(A.Multiply(&b, static_cast<TVector*>(nullptr)));
  EXPECT_FALSE(A.TransposeAndMultiply(static_cast<const TVector*>(nullptr), &res));
  EXPECT_EQ(ValuesOf(res), (std::vector<double>{7, 16}));
  // The result may be the operand vector.
  ASSERT_TRUE(A.TransposeAndMultiply(&c, &c));
  EXPECT_EQ(ValuesOf(c), (std::vector<double>{7, 16}));
}

TEST(MatrixAlgebra, Norms) {
  TMatrix A;
  SetCells(A, 2, 2, {1, 3, -2, 4});  // rows (1, -2) and (3, 4)
  // Largest sum of absolute values in a column: max(1 + 3, 2 + 4) = 6. By rows it is max(1 + 2, 3
  // + 4) = 7.
  EXPECT_EQ(A.Norm(ntColwise), 6);
  EXPECT_EQ(A.Norm(ntRowwise), 7);
  EXPECT_DOUBLE_EQ(A.Norm(ntFrobenius), std::sqrt(30.0));
  TMatrix Z;
  // A matrix that was never sized has norm 0, also for the spectral norm.
  EXPECT_EQ(Z.Norm(ntColwise), 0);
  EXPECT_EQ(Z.Norm(ntSpectral), 0);
}

// Diff replaces the matrix with its differences of the given order and shrinks it by that many
// rows (apColumns) or columns (apRows). It returns 0 on success, -1 for an order out of range (0
// and 11 here) and -2 when there are too few values: order 4 needs at least five. Order 11 on four
// values gives -1, so the range is checked first.
TEST(MatrixAlgebra, Differences) {
  struct Case {
    int order;
    TApplyColRow mode;
    int result;
    int nc, nr;
    std::vector<double> cells;
  };
  // One column 1, 4, 9, 16 (as rows) and the same as one row.
  for (const Case& c :
       {Case{1, apColumns, 0, 1, 3, {3, 5, 7}}, Case{2, apColumns, 0, 1, 2, {2, 2}}, Case{3, apColumns, 0, 1, 1, {0}},
        Case{4, apColumns, -2, 1, 4, {1, 4, 9, 16}}, Case{0, apColumns, -1, 1, 4, {1, 4, 9, 16}},
        Case{11, apColumns, -1, 1, 4, {1, 4, 9, 16}}, Case{1, apRows, -2, 1, 4, {1, 4, 9, 16}}}) {
    TMatrix m;
    SetCells(m, 1, 4, {1, 4, 9, 16});
    EventRecorder rec;
    rec.Attach(m);
    EXPECT_EQ(m.Diff(c.order, c.mode), c.result) << c.order;
    EXPECT_EQ(m.NrOfColumns(), c.nc);
    EXPECT_EQ(m.NrOfRows(), c.nr);
    EXPECT_EQ(CellsOf(m), c.cells) << c.order;
    // The two pairs of events are the same for orders 1, 2 and 3; a refusal logs nothing.
    EXPECT_EQ(rec.Log(), c.result == 0 ? (Log{"change", "resize", "change", "resize"}) : Log{});
  }
  TMatrix m;
  SetCells(m, 4, 2, {1, 10, 4, 20, 9, 40, 16, 80});  // rows (1, 4, 9, 16) and (10, 20, 40, 80)
  EXPECT_EQ(m.Diff(2, apRows), 0);
  EXPECT_EQ(m.NrOfColumns(), 2);
  // Row 2 goes from (10, 20, 40, 80) to (10, 20, 40) and then to (10, 20).
  EXPECT_EQ(CellsOf(m), (std::vector<double>{2, 10, 2, 20}));
  // Two columns are left, and a second difference needs three.
  EXPECT_EQ(m.Diff(2, apRows), -2);
}

TEST(MatrixAlgebra, Cholesky) {
  TMatrix A, L;
  SetCells(A, 2, 2, {4, 2, 2, 3});
  EventRecorder rl, ra;
  rl.Attach(L);
  ra.Attach(A);
  ASSERT_TRUE(A.CholeskyDecomp(&L));
  // L has the rows (2, 0) and (1, sqrt(2)): 2 is sqrt(4), 1 is 2 / 2, and the last pivot is 3 - 1
  // * 1 = 2.
  EXPECT_EQ(CellsOf(L), (std::vector<double>{2, 1, 0, std::sqrt(2.0)}));
  // The factor's entry is left in A's cell with column > row; no event on A.
  EXPECT_EQ(CellsOf(A), (std::vector<double>{4, 2, 1, 3}));
  EXPECT_TRUE(ra.Log().empty());
  // The resize, then three stores and the two diagonal stores.
  EXPECT_EQ(rl.Count("change"), 1u + 3u + 2u);

  // Random positive definite matrices: L L' = A.
  TMatrix X, S;
  FillRandom(X, 12, 30, 4);
  // X has 30 rows and 12 columns, so X' X is 12 x 12 and, for random cells, positive definite.
  X.TransposeAndMultiply(&X, &S);
  TMatrix S0;
  // The decomposition overwrites cells of S, so the comparison needs a copy.
  S0.Clone(&S);
  ASSERT_TRUE(S.CholeskyDecomp(&L));
  for (int c = 1; c <= 12; ++c)
    for (int r = 1; r <= 12; ++r) {
      double s = 0;
      for (int k = 1; k <= 12; ++k) s += L.GetVal(k, r) * L.GetVal(k, c);
      EXPECT_NEAR(s, S0.GetVal(c, r), 1e-12);
      if (c > r) {
        EXPECT_EQ(L.GetVal(c, r), 0.0);
        EXPECT_EQ(S.GetVal(c, r), L.GetVal(r, c));
      }
    }

  // Refused, with this matrix and MatL unchanged: not square, no MatL, a pivot that is zero or
  // negative (dividing by it would leave infinite and NaN cells).
  struct Case {
    int nc, nr;
    std::vector<double> cells;
  };
  // The pivots fail at different steps: {0, 0, 0, 1} at the first, {1, 2, 2, 1} at the second with
  // 1 - 4 = -3, and the matrix of ones at the second with 1 - 1 = 0.
  for (const Case& c : {Case{2, 3, {1, 2, 3, 4, 5, 6}}, Case{2, 2, {0, 0, 0, 1}}, Case{2, 2, {1, 2, 2, 1}},
                        Case{3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1}}}) {
    TMatrix M, Lm;
    M.Resize(c.nc, c.nr);
    // Turns the flat index into column and row: with three rows, i = 4 is column 2, row 2.
    for (int i = 0; i < c.nc * c.nr; ++i) M.SetVal(i / c.nr + 1, i % c.nr + 1, c.cells[static_cast<size_t>(i)]);
    SetCells(Lm, 1, 1, {7});
    EXPECT_FALSE(M.CholeskyDecomp(&Lm));
    EXPECT_EQ(CellsOf(M), c.cells);
    EXPECT_EQ(CellsOf(Lm), (std::vector<double>{7}));
  }
  EXPECT_FALSE(A.CholeskyDecomp(nullptr));
}

TEST(MatrixAlgebra, LUDecompositionAndDeterminant) {
  TMatrix A, L, U;
  SetCells(A, 3, 3, {2, 4, -2, 1, -6, 7, 1, 0, 2});  // rows (2, 1, 1), (4, -6, 0), (-2, 7, 2)
  ASSERT_TRUE(A.LUdecomposition(&L, &U));
  EXPECT_NEAR(A.Determinant(), -16.0, 1e-13);
  double det = 1;
  for (int i = 1; i <= 3; ++i) det *= U.GetVal(i, i);
  // Exact equality: for this matrix the diagonal of U multiplies to the determinant with no sign
  // to correct.
  EXPECT_EQ(det, A.Determinant());
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 3; ++r) {
      double s = 0;
      for (int k = 1; k <= 3; ++k) s += L.GetVal(k, r) * U.GetVal(c, k);
      // L U gives A itself, with no separate row order to apply. Only U is checked for its
      // triangular shape.
      EXPECT_NEAR(s, A.GetVal(c, r), 1e-14);
      if (r > c) {
        EXPECT_EQ(U.GetVal(c, r), 0.0);
      }
    }
  struct Case {
    int n;
    std::vector<double> cells;
    double det;
  };
  // {0, 1, 1, 0} starts with a zero pivot though it is regular, so rows must be exchanged, and the
  // exchange flips the sign to -1. The 3 x 3 case is a cyclic permutation, which takes two
  // exchanges and so keeps +1.
  for (const Case& c : {Case{2, {0, 1, 1, 0}, -1}, Case{2, {1, 2, 2, 4}, 0}, Case{1, {-3}, -3},
                        Case{3, {0, 1, 0, 0, 0, 1, 1, 0, 0}, 1}}) {
    TMatrix M;
    M.Resize(c.n, c.n);
    for (int i = 0; i < c.n * c.n; ++i) M.SetVal(i / c.n + 1, i % c.n + 1, c.cells[static_cast<size_t>(i)]);
    EXPECT_EQ(M.Determinant(), c.det);
    SetCells(L, 1, 1, {5});
    // Determinant and decomposition must agree on what is singular; on refusal L keeps its 5.
    EXPECT_EQ(M.LUdecomposition(&L, &U), c.det != 0);
    if (c.det == 0) {
      EXPECT_EQ(CellsOf(L), (std::vector<double>{5}));
    }
  }
  TMatrix N;
  SetCells(N, 2, 3, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(N.Determinant(), 0.0);
  EXPECT_FALSE(N.LUdecomposition(&L, &U));
  EXPECT_FALSE(A.LUdecomposition(nullptr, &U));

  // A larger matrix: the determinant equals the product of the singular values up to its sign.
  TMatrix R;
  FillRandom(R, 40, 40, 5);
  TMatrix Uv, V;
  TVector W;
  // The decomposition gets a copy, so that R still holds its own cells for Determinant below.
  Uv.Clone(&R);
  V.Resize(40, 40);
  W.Resize(40);
  ASSERT_TRUE(SvdDecompose(&Uv, &V, &W));
  double prod = 1;
  for (double w : ValuesOf(W)) prod *= w;
  // Dividing by the product makes the tolerance relative, whatever the size of the determinant.
  EXPECT_NEAR(std::fabs(R.Determinant()) / prod, 1.0, 1e-11);
}

TEST(MatrixAlgebra, Inverse) {
  TMatrix A;
  SetCells(A, 2, 2, {2, 0, 0, 4});
  EventRecorder rec;
  rec.Attach(A);
  // ProcStat is global and may not start at 0, so only its increase is checked.
  const double before = ProcStat.load();
  ASSERT_TRUE(A.Invert());
  EXPECT_EQ(ProcStat.load() - before, 4.0);  // two steps per column
  EXPECT_EQ(CellsOf(A), (std::vector<double>{0.5, 0, 0, 0.25}));
  EXPECT_TRUE(rec.Log().empty());
  // Refused: not square, singular (also when found in the decomposition), aborted; the cells
  // stay as they were.
  struct Case {
    int nc, nr;
    std::vector<double> cells;
  };
  // In {0, 0, 1, 1} the first column is zero; in the 3 x 3 case column 2 is twice column 1.
  for (const Case& c : {Case{2, 3, {1, 2, 3, 4, 5, 6}}, Case{2, 2, {1, 2, 2, 4}}, Case{2, 2, {0, 0, 1, 1}},
                        Case{3, 3, {1, 2, 3, 2, 4, 6, 1, 0, 1}}}) {
    TMatrix M;
    M.Resize(c.nc, c.nr);
    for (int i = 0; i < c.nc * c.nr; ++i) M.SetVal(i / c.nr + 1, i % c.nr + 1, c.cells[static_cast<size_t>(i)]);
    EXPECT_FALSE(M.Invert());
    EXPECT_EQ(CellsOf(M), c.cells);
  }
  TMatrix R, P;
  FillRandom(R, 30, 30, 6);
  TMatrix R0;
  R0.Clone(&R);
  ASSERT_TRUE(R.Invert());
  ASSERT_TRUE(R0.Multiply(&R, &P));
  for (int c = 1; c <= 30; ++c)
    for (int r = 1; r <= 30; ++r) EXPECT_NEAR(P.GetVal(c, r), c == r ? 1.0 : 0.0, 1e-10);
  // R was just inverted successfully, so the flag alone accounts for the refusal. It is global and
  // must be cleared again, or later tests would run with it set.
  AbortMathProc = true;
  EXPECT_FALSE(R.Invert());
  AbortMathProc = false;
}

TEST(MatrixAlgebra, Balancing) {
  TMatrix A;
  // Badly balanced at the start: off the diagonal, row 1 sums to 3.01 and column 1 to 100.5.
  SetCells(A, 3, 3, {1, 100, 0.5, 0.01, 2, 4, 3, 0.2, 3});
  TMatrix B1, B2;
  B1.Clone(&A);
  B2.Clone(&A);
  EventRecorder rec;
  rec.Attach(B1);
  ASSERT_TRUE(B1.Balance(2));  // acts as 1.05
  ASSERT_TRUE(B2.Balance(1.05));
  // Exact equality shows that the argument 2 was replaced by the limit before any work was done.
  EXPECT_EQ(CellsOf(B1), CellsOf(B2));
  EXPECT_TRUE(rec.Log().empty());
  // Off-diagonal row and column sums now agree within the tolerance; the diagonal is kept.
  for (int i = 1; i <= 3; ++i) {
    double rs = 0, cs = 0;
    for (int j = 1; j <= 3; ++j)
      if (j != i) {
        rs += std::fabs(B1.GetVal(j, i));
        cs += std::fabs(B1.GetVal(i, j));
      }
    EXPECT_NEAR(rs / cs, 1.0, 0.2) << i;
    EXPECT_EQ(B1.GetVal(i, i), A.GetVal(i, i));
  }
  B1.Clone(&A);
  B2.Clone(&A);
  ASSERT_TRUE(B1.Balance(1));  // acts as 1.000001
  ASSERT_TRUE(B2.Balance(1.000001));
  EXPECT_EQ(CellsOf(B1), CellsOf(B2));

  TMatrix N;
  SetCells(N, 2, 3, {1, 2, 3, 4, 5, 6});
  EXPECT_FALSE(N.Balance(1.01));
  // A zero row beside a non-zero column has no balancing factor: refused, cells as they were
  // (none infinite or NaN).
  TMatrix Z;
  SetCells(Z, 3, 3, {1, 0, 5, 0, 2, 0, 7, 0, 3});  // row 2 off-diagonal zero, column 2 too
  // With row and column 2 both zero off the diagonal there is nothing to balance at that index, so
  // it does not count as a failure.
  EXPECT_TRUE(Z.Balance(1.01));
  SetCells(Z, 3, 3, {1, 0, 5, 4, 2, 0, 7, 0, 3});  // row 2 zero, column 2 holds 4
  const auto before = CellsOf(Z);
  EXPECT_FALSE(Z.Balance(1.01));
  EXPECT_EQ(CellsOf(Z), before);
}

TEST(MatrixAlgebra, DistancesBetweenRows) {
  TMatrix A;
  SetCells(A, 2, 3, {0, 3, 0, 0, 4, 0});  // rows (0, 0), (3, 4), (0, 0)
  EXPECT_EQ(A.DistanceOfObjects(dmEuclid, 1, 2), 5);
  EXPECT_EQ(A.DistanceOfObjects(dmEuclidSqr, 1, 2), 25);
  EXPECT_EQ(A.DistanceOfObjects(dmManhattan, 1, 2), 7);
  // Without an OnCalcDistance handler a user-defined distance is 0.
  EXPECT_EQ(A.DistanceOfObjects(dmUserDef, 1, 2), 0);
  // Jaccard and Dice measure likeness: 1 for a row with itself, and 0 below for rows with nothing
  // in common.
  EXPECT_EQ(A.DistanceOfObjects(dmJaccard, 2, 2), 1);
  EXPECT_EQ(A.DistanceOfObjects(dmDice, 2, 2), 1);
  // Two zero rows are alike; a row outside the matrix reads zeros.
  EXPECT_EQ(A.DistanceOfObjects(dmJaccard, 1, 3), 1);
  EXPECT_EQ(A.DistanceOfObjects(dmDice, 1, 3), 1);
  EXPECT_EQ(A.DistanceOfObjects(dmEuclid, 2, 9), 5);
  EXPECT_EQ(A.DistanceOfObjects(dmJaccard, 1, 2), 0);
  A.OnCalcDistance = [&A](TObject* Sender, int r1, int r2, double& d) {
    EXPECT_EQ(Sender, &A);
    // The handler finds d set to 0, and what it stores there is the result: 2 * 10 + 3 = 23.
    EXPECT_EQ(d, 0.0);
    d = r1 * 10 + r2;
  };
  EXPECT_EQ(A.DistanceOfObjects(dmUserDef, 2, 3), 23);
}

TEST(MatrixAlgebra, DistanceMatrix) {
  TMatrix A, D;
  SetCells(A, 2, 4, {0, 3, 0, 1, 0, 4, 0, 1});  // rows (0, 0), (3, 4), (0, 0), (1, 1)
  SetCells(D, 3, 3, {9, 9, 9, 9, 9, 9, 9, 9, 9});
  // A has four rows, so D must be 4 x 4. A wrong number of columns or no matrix gives -2, a wrong
  // number of rows -1; with both wrong, as here, -2 wins.
  EXPECT_EQ(A.CalcDistMat(dmEuclid, &D), -2);
  EXPECT_EQ(CellsOf(D), std::vector<double>(9, 9.0));
  D.Resize(4, 3);
  EXPECT_EQ(A.CalcDistMat(dmEuclid, &D), -1);
  EXPECT_EQ(A.CalcDistMat(dmEuclid, nullptr), -2);
  D.Resize(4, 4);
  EventRecorder rec;
  rec.Attach(D);
  EXPECT_EQ(A.CalcDistMat(dmEuclidSqr, &D), 0);
  EXPECT_EQ(rec.Count("change"), 16u);
  // Rows 2 and 4 are (3, 4) and (1, 1): 4 + 9 = 13, stored on both sides of the diagonal.
  EXPECT_EQ(CellsOf(D), (std::vector<double>{0, 25, 0, 2, 25, 0, 25, 13, 0, 25, 0, 2, 2, 13, 2, 0}));
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(D.GetVal(i, j), A.DistanceOfObjects(dmEuclidSqr, i, j));
  std::vector<std::pair<int, int>> asked;
  A.OnCalcDistance = [&](TObject*, int r1, int r2, double& d) {
    asked.emplace_back(r1, r2);
    d = 1;
  };
  EXPECT_EQ(A.CalcDistMat(dmUserDef, &D), 0);
  // Four rows make 4 * 3 / 2 = 6 pairs. The handler is asked once per pair and not for the
  // diagonal, which stays 0 although it would answer 1.
  EXPECT_EQ(asked.size(), 6u);
  EXPECT_EQ(CellsOf(D), (std::vector<double>{0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0}));
}

}  // namespace
}  // namespace qel
