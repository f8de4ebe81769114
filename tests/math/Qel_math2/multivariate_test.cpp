/*
 * Checks the Mahalanobis distance, the class scatter matrices and the ranking with ties on small
 * hand-computed data. Data for the scatter matrices is indexed [variable][object], class labels
 * start at 1, and the moments come back as [variable][class]. The distance reports bad input by
 * throwing EQELVectorError, the scatter matrices by a negative code, and the tests also pin which
 * outputs a failure leaves alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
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

TEST(MahalanobisDistance, IdentityGivesTheEuclideanDistance) {
  TVector a, b;
  SetVector(a, {1, 2, 3});
  SetVector(b, {4, 6, 3});
  TMatrix m;
  m.Resize(3, 3);
  m.FillDiag(1.0);
  EXPECT_DOUBLE_EQ(MahalanobisDistance(&a, &b, &m), 5.0);
  m.SetVal(2, 2, 4.0);
  // The matrix is used as the inverse covariance and is not inverted again: 9 * 1 + 16 * 4 = 73.
  EXPECT_DOUBLE_EQ(MahalanobisDistance(&a, &b, &m), std::sqrt(9.0 + 64.0));
}

TEST(MahalanobisDistance, ErrorsInTheirOrder) {
  struct Case {
    int n1, n2, cols, rows;
    double diag;
    const char* message;
  };
  // The early cases break later rules too, which fixes the order of the checks: the first has
  // unequal vectors and also a 4 x 5 matrix.
  const Case cases[] = {
      {2, 3, 4, 5, 1, "MahalanobisDistance: dimensions of vectors do not match"},
      {2, 2, 3, 2, 1, "MahalanobisDistance: inverse covariance matrix is not quadratric"},
      {2, 2, 3, 3, 1, "MahalanobisDistance: dimension of vectors and inverse covariance matrix do not match"},
      {2, 2, 2, 2, -1, "MahalanobisDistance: the inverse covariance matrix must be symmetric and positive definite"},
  };
  for (const Case& c : cases) {
    TVector a, b;
    a.Resize(c.n1);
    b.Resize(c.n2);
    // Makes the difference (1, 0), so the last case has the quadratic form 1 * -1 * 1 = -1, which
    // has no real root.
    a.SetVal(1, 1.0);
    TMatrix m;
    m.Resize(c.cols, c.rows);
    m.FillDiag(c.diag);
    try {
      MahalanobisDistance(&a, &b, &m);
      ADD_FAILURE() << "no exception: " << c.message;
    } catch (const EQELVectorError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(ClassScatterMatrices, ResultCodes) {
  struct Case {
    std::vector<int32_t> labels;
    int result, numClasses;
    std::vector<int32_t> counts;
  };
  // On a gap, numClasses is the number of classes before it: labels 1, 3, 3 give 1. The failing
  // cases keep one count slot per object, while success trims the counts to the classes, 5 objects
  // to 3 slots.
  const Case cases[] = {
      {{1, 1, 2, 2, 3}, 0, 3, {2, 2, 1}},
      {{1, 3, 3}, -3, 1, {1, 0, 2}},
      {{1, 1, 4, 4}, -3, 1, {2, 0, 0, 2}},  // the gap test reaches the last slot
      {{1, 1, 0}, -2, 0, {2, 0, 0}},
  };
  for (const Case& c : cases) {
    const size_t n = c.labels.size();
    TDouble2DArray data(2, TDoubleArray(n));
    for (size_t o = 0; o < n; ++o) {
      data[0][o] = static_cast<double>(o);
      data[1][o] = static_cast<double>(o * o);
    }
    // The values -7 and 42 are markers that show which outputs a failing call has touched.
    int num = -7;
    TIntArray counts;
    TDouble2DArray means{{42}}, vars{{42}}, between{{42}}, within{{42}};
    EXPECT_EQ(ClassScatterMatrices(data, c.labels, num, counts, means, vars, between, within), c.result);
    EXPECT_EQ(num, c.numClasses);
    EXPECT_EQ(counts, c.counts);
    if (c.result != 0) {
      EXPECT_EQ(means, (TDouble2DArray{{42}}));
    }
  }
  // A label count that differs from the objects touches nothing.
  int num = -7;
  TIntArray counts{9};
  TDouble2DArray data{{1, 2, 3}}, means, vars, between, within;
  EXPECT_EQ(ClassScatterMatrices(data, {1, 1}, num, counts, means, vars, between, within), -1);
  EXPECT_EQ(num, -7);
  EXPECT_EQ(counts, (TIntArray{9}));
}

TEST(ClassScatterMatrices, MomentsAndScatter) {
  // Two variables, objects 1..5 in classes 1, 1, 2, 2, 3; the second variable sits on a large
  // offset, which the variances must not lose.
  const double off = 1e8;
  // Squares of 1e8 are near 1e16, where doubles lie 2 apart, so a variance of 0.5 would vanish in
  // a sum of squares. Deviations from the mean keep it.
  TDouble2DArray data{{1, 3, 2, 6, 5}, {off + 1, off + 2, off + 4, off + 4, off + 9}};
  int num = 0;
  TIntArray counts;
  TDouble2DArray means, vars, between, within;
  ASSERT_EQ(ClassScatterMatrices(data, {1, 1, 2, 2, 3}, num, counts, means, vars, between, within), 0);
  EXPECT_EQ(means, (TDouble2DArray{{2, 4, 5}, {off + 1.5, off + 4, off + 9}}));
  // The divisor is n - 1: values 1 and 3 around their mean 2 give (1 + 1) / 1 = 2.
  EXPECT_EQ(vars, (TDouble2DArray{{2, 8, 0}, {0.5, 0, 0}}));  // one member: 0
  // Grand means 3.4 and off + 4; between [a][b] = sum n_k (m_ak - g_a)(m_bk - g_b).
  const double d0[] = {2 - 3.4, 4 - 3.4, 5 - 3.4}, d1[] = {-2.5, 0, 5}, nk[] = {2, 2, 1};
  double b00 = 0, b01 = 0, b11 = 0;
  for (int k = 0; k < 3; ++k) {
    b00 += nk[k] * d0[k] * d0[k];
    b01 += nk[k] * d0[k] * d1[k];
    b11 += nk[k] * d1[k] * d1[k];
  }
  // The expected sums are 7.2, 15 and 37.5. Entries involving the second variable get a wider
  // tolerance because its means carry the rounding of the offset.
  EXPECT_NEAR(between[0][0], b00, 1e-12);
  EXPECT_NEAR(between[0][1], b01, 1e-7);
  EXPECT_NEAR(between[1][0], b01, 1e-7);
  EXPECT_NEAR(between[1][1], b11, 1e-7);
  // within [a][b] = sum over objects of the products of their deviations from the class mean.
  EXPECT_EQ(within[0][0], 1.0 + 1.0 + 4.0 + 4.0 + 0.0);
  EXPECT_EQ(within[0][1], (-1.0) * (-0.5) + 1.0 * 0.5);
  EXPECT_EQ(within[1][1], 0.5);
}

TEST(CalcRanks, TiesShareTheirMeanRank) {
  TVector data, ranks;
  SetVector(data, {10, 20, 20, 30});
  // The return value is the tie sum of t^3 - t over groups of t equal values; one pair gives 8 - 2
  // = 6.
  EXPECT_EQ(CalcRanks(&data, &ranks), 6.0);
  EXPECT_EQ(ValuesOf(ranks), (std::vector<double>{1, 2.5, 2.5, 4}));
  SetVector(data, {3, 1, 3, 3, 2, 1});
  // The three 3s add 27 - 3 = 24 and the two 1s add 6. The 3s occupy places 4 to 6 and share rank
  // 5.
  EXPECT_EQ(CalcRanks(&data, &ranks), 6.0 + 24.0);
  EXPECT_EQ(ValuesOf(ranks), (std::vector<double>{5, 1.5, 5, 5, 3, 1.5}));
}

}  // namespace
}  // namespace qel
