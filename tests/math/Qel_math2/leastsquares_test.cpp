/*
 * Checks the least-squares solver and the pseudo-inverse, both built on singular values, with
 * small systems whose answers have a closed form. Matrices are written as rows, but cells are
 * addressed (column, row) from 1. SvdSolve returns success and reports rank trouble separately in
 * nearSingular, so the tests preset that flag to the opposite of what they expect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qel/math/Qel_math2.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "tests/math/Qel_math2/helpers.h"

namespace qel {
namespace {

using qeltest::SetRows;
using qeltest::SetVector;
using qeltest::ValuesOf;

TEST(SvdSolve, FullRankSolutionAndStandardErrors) {
  // y = 1 + 2 x exactly at five points: the fit is exact, the errors those of (A'A)^-1.
  TMatrix a;
  SetRows(a, {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}});
  TVector b, c, w;
  SetVector(b, {1, 3, 5, 7, 9});
  // The solution and error vectors are sized to the number of columns before the call.
  c.Resize(2);
  w.Resize(2);
  bool nearSingular = true;
  ASSERT_TRUE(SvdSolve(&a, &b, &c, &w, nearSingular));
  EXPECT_FALSE(nearSingular);
  EXPECT_NEAR(c.GetVal(1), 1.0, 1e-13);
  EXPECT_NEAR(c.GetVal(2), 2.0, 1e-13);
  // (A'A)^-1 of [[5, 10], [10, 30]] has the diagonal 30 / 50 and 5 / 50.
  EXPECT_NEAR(w.GetVal(1), std::sqrt(0.6), 1e-13);
  EXPECT_NEAR(w.GetVal(2), std::sqrt(0.1), 1e-13);
}

TEST(SvdSolve, EqualColumnsGiveTheMinimumNormSolution) {
  TMatrix a;
  SetRows(a, {{1, 1}, {2, 2}, {3, 3}});
  TVector b, c;
  SetVector(b, {2, 4, 6});
  c.Resize(2);
  bool nearSingular = false;
  ASSERT_TRUE(SvdSolve(&a, &b, &c, nullptr, nearSingular));
  EXPECT_TRUE(nearSingular);
  // Any c with c1 + c2 = 2 fits. (1, 1) has the smallest norm; (2, 0), for example, is longer.
  EXPECT_NEAR(c.GetVal(1), 1.0, 1e-12);
  EXPECT_NEAR(c.GetVal(2), 1.0, 1e-12);
}

TEST(SvdSolve, ZeroMatrixDiscardsNothing) {
  TMatrix a;
  a.Resize(2, 3);
  TVector b, c;
  SetVector(b, {1, 2, 3});
  SetVector(c, {7, 7});
  bool nearSingular = true;
  ASSERT_TRUE(SvdSolve(&a, &b, &c, nullptr, nearSingular));
  EXPECT_FALSE(nearSingular);
  // The solution is still written: zeros replace the sevens.
  EXPECT_EQ(ValuesOf(c), (std::vector<double>{0, 0}));
}

TEST(SvdSolve, AbortFlagLeftSetFailsAtOnce) {
  TMatrix a;
  SetRows(a, {{1, 0}, {0, 1}});
  TVector b, c;
  SetVector(b, {1, 2});
  SetVector(c, {7, 7});
  bool nearSingular = true;
  AbortMathProc = true;
  EXPECT_FALSE(SvdSolve(&a, &b, &c, nullptr, nearSingular));
  // The flag is global, so it has to be cleared here or it would stop later calculations too.
  AbortMathProc = false;
  EXPECT_FALSE(nearSingular);
  EXPECT_EQ(ValuesOf(c), (std::vector<double>{7, 7}));
  EXPECT_FALSE(SvdSolve(nullptr, &b, &c, nullptr, nearSingular));
}

// Largest |(A P A - A)(c, r)|.
double PenroseError(const TMatrix& A, const TMatrix& P) {
  TMatrix ap, apa;
  TMatrix a;
  a.Clone(&A);
  a.Multiply(&P, &ap);
  ap.Multiply(&A, &apa);
  double err = 0;
  for (int c = 1; c <= A.NrOfColumns(); ++c)
    for (int r = 1; r <= A.NrOfRows(); ++r) err = std::max(err, std::fabs(apa.GetVal(c, r) - A.GetVal(c, r)));
  return err;
}

TEST(PseudoInverse, FullAndDeficientRank) {
  TMatrix a, p;
  SetRows(a, {{1, 2}, {3, 4}, {5, 7}});  // 3 rows, 2 columns
  const std::vector<double> before = qeltest::CellsOf(a);
  ASSERT_TRUE(PseudoInverse(&a, &p, 0.0));
  EXPECT_EQ(p.NrOfColumns(), 3);
  EXPECT_EQ(p.NrOfRows(), 2);
  EXPECT_LT(PenroseError(a, p), 1e-12);
  // The decomposition must work on a copy, as the source matrix has to keep its cells.
  EXPECT_EQ(qeltest::CellsOf(a), before);

  // Rank 1: the pseudo-inverse of u v' is v u' / (|u|^2 |v|^2).
  SetRows(a, {{1, 2}, {2, 4}, {3, 6}});
  ASSERT_TRUE(PseudoInverse(&a, &p, 0.0));
  const double u[] = {1, 2, 3}, v[] = {1, 2};
  // The result has the transposed shape, so u runs along its columns and v along its rows: cell
  // (3, 2) is 2 * 3 / 70.
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 2; ++r) EXPECT_NEAR(p.GetVal(c, r), v[r - 1] * u[c - 1] / (14.0 * 5.0), 1e-14);
}

TEST(SvdBackSubstitute, NilArguments) {
  TMatrix u, v;
  TVector w, b, x;
  EXPECT_FALSE(SvdBackSubstitute(nullptr, &v, &w, &b, &x));
  EXPECT_FALSE(SvdBackSubstitute(&u, &v, &w, &b, nullptr));
}

}  // namespace
}  // namespace qel
