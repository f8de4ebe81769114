#include "qel/math/Qel_statis/grouptests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "qel/base/Qel_univconst/constants.h"
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/math/Qel_vector/intvector.h"
#include "qel/math/Qel_vector/vector.h"
#include "qel/math/internal/probability.h"

namespace qel {
namespace {

double Chi2Upper(double x, double df) { return numorix_internal::ChiSquareTails(x, df).Upper; }

// Columns (a, b, col total) ...; the last column holds the row totals.
TInt2DArray TwoByTwo(int a, int b, int c, int d) {
  return {{a, b, a + b}, {c, d, c + d}, {a + c, b + d, a + b + c + d}};
}

TEST(ContingencyChiSquare, ChiSquarePlainAndYates) {
  const TInt2DArray t = {{10, 20, 30}, {20, 10, 30}, {30, 30, 60}};
  double chi2 = -1, p = -1;
  ASSERT_EQ(Chi2OfContTab(t, chi2, p), 0);
  EXPECT_NEAR(chi2, 4 * 25.0 / 15, 1e-12);
  EXPECT_NEAR(p, Chi2Upper(20.0 / 3, 1), 1e-15);
  ASSERT_EQ(Chi2OfContTabYates(t, chi2, p), 0);
  EXPECT_NEAR(chi2, 5.4, 1e-12);
  EXPECT_NEAR(p, Chi2Upper(5.4, 1), 1e-15);

  // |ad - bc| = 0 < N/2: the correction stops at 0 instead of overshooting.
  ASSERT_EQ(Chi2OfContTabYates(TwoByTwo(5, 5, 5, 5), chi2, p), 0);
  EXPECT_EQ(chi2, 0.0);
  EXPECT_DOUBLE_EQ(p, 1.0);

  // Margins in the tens of thousands: products in floating point.
  const int a = 30000, b = 20000, c = 25000, d = 35000;
  ASSERT_EQ(Chi2OfContTabYates(TwoByTwo(a, b, c, d), chi2, p), 0);
  const double n = a + b + c + d, ad_bc = std::fabs(double(a) * d - double(b) * c) - n / 2;
  EXPECT_NEAR(chi2, ad_bc * ad_bc * n / (double(a + b) * (c + d) * (a + c) * (b + d)), 1e-9);
}

TEST(ContingencyChiSquare, Refusals) {
  double chi2 = 7, p = 7;
  EXPECT_EQ(Chi2OfContTab({}, chi2, p), -1);
  EXPECT_EQ(chi2, 0.0);
  EXPECT_EQ(p, 0.0);
  EXPECT_EQ(Chi2OfContTab({{1, 1}, {1, 1}, {2, 2}}, chi2, p), -1);
  EXPECT_EQ(Chi2OfContTab({{1, 1, 2}, {1, 2}, {2, 2, 4}}, chi2, p), -1);  // ragged
  // Grand total 0: no expected count, chi2 0 and p 1.
  EXPECT_EQ(Chi2OfContTab(TwoByTwo(0, 0, 0, 0), chi2, p), 0);
  EXPECT_EQ(chi2, 0.0);
  EXPECT_DOUBLE_EQ(p, 1.0);

  chi2 = 7, p = 7;
  EXPECT_EQ(Chi2OfContTabYates({}, chi2, p), -1);
  EXPECT_EQ(chi2, 7.0);  // untouched for an empty table
  EXPECT_EQ(Chi2OfContTabYates({{1, 1, 1, 3}, {1, 1, 1, 3}, {2, 2, 2, 6}}, chi2, p), -1);
  EXPECT_EQ(chi2, 0.0);
  chi2 = 7;
  EXPECT_EQ(Chi2OfContTabYates(TwoByTwo(0, 4, 0, 6), chi2, p), -2);
  EXPECT_EQ(chi2, 0.0);
  EXPECT_EQ(p, 0.0);
}

TEST(DistributionComparison, GroupsAndCodes) {
  double chi2 = 0, p = 0;
  int32_t df = 0, n1 = 0, n2 = 0;
  const TIntArray bins = {3, 8, 12, 9, 4, 2};
  ASSERT_EQ(PerformChi2DistComp(bins, bins, chi2, p, df, n1, n2), 0);
  EXPECT_NEAR(chi2, 0.0, 1e-12);
  EXPECT_EQ(n1, 38);
  EXPECT_EQ(n2, 38);
  // Groups close after 8 (s2 = 11), 12, 9 and the rest (4 + 2): four groups, df 3.
  EXPECT_EQ(df, 3);

  // Reference (0, 0, 10): everything up to the last bin is one group, df 0.
  ASSERT_EQ(PerformChi2DistComp({4, 3, 3}, {0, 0, 10}, chi2, p, df, n1, n2), 0);
  EXPECT_EQ(df, 0);
  EXPECT_NEAR(chi2, 0.0, 1e-12);
  EXPECT_EQ(p, 1.0);

  // A doubled reference scales out: K1 = sqrt(2), K2 = sqrt(1/2).
  ASSERT_EQ(PerformChi2DistComp({10, 2}, {10, 14}, chi2, p, df, n1, n2), 0);
  const double k1 = std::sqrt(2.0), k2 = std::sqrt(0.5);
  const double expect = (k1 * 10 - k2 * 10) * (k1 * 10 - k2 * 10) / 10 + (k1 * 2 - k2 * 14) * (k1 * 2 - k2 * 14) / 14;
  EXPECT_NEAR(chi2, expect, 1e-12);
  EXPECT_EQ(df, 1);
  EXPECT_NEAR(p, Chi2Upper(expect, 1), 1e-15);

  struct Case {
    TIntArray b1, b2;
    int32_t code, n1, n2;
  };
  const Case cases[] = {{{1, 2}, {1, 2, 3}, -1, 0, 0},
                        {{}, {}, -2, 0, 0},
                        {{}, {1}, -2, 0, 0},
                        {{0, 0}, {1, 2}, -3, 0, 3},
                        {{1, 2}, {0, 0}, -3, 3, 0}};
  for (const auto& c : cases) {
    chi2 = 9, p = 9, df = 9;
    EXPECT_EQ(PerformChi2DistComp(c.b1, c.b2, chi2, p, df, n1, n2), c.code);
    EXPECT_EQ(n1, c.n1);
    EXPECT_EQ(n2, c.n2);
    EXPECT_EQ(chi2, 9.0);
    EXPECT_EQ(df, 9);
  }
}

TEST(MedianTest, TableAndFisher) {
  // Median of all ten values is 5.5: data1 has 1 above, data2 has 4 above.
  const TDoubleArray d1 = {1, 2, 3, 4, 6}, d2 = {5, 7, 8, 9, 10};
  double chi2 = 0, p = 0, chi2Y = 0, pY = 0, pF = 0;
  ASSERT_EQ(MedianTest(d1, d2, chi2, p, chi2Y, pY, pF), 0);
  // Table: group 1 (1 above, 4 not), group 2 (4 above, 1 not).
  double c = 0, pc = 0;
  Chi2OfContTab(TwoByTwo(1, 4, 4, 1), c, pc);
  EXPECT_NEAR(chi2, c, 1e-12);
  EXPECT_NEAR(chi2, 3.6, 1e-12);
  Chi2OfContTabYates(TwoByTwo(1, 4, 4, 1), c, pc);
  EXPECT_NEAR(chi2Y, c, 1e-12);
  EXPECT_NEAR(pY, pc, 1e-15);
  // Fisher two-sided of (1, 4; 4, 1): (1 + 25 + 25 + 1) / 252.
  EXPECT_NEAR(pF, 52.0 / 252, 1e-9);

  // All values equal: every side 2, the Yates step meets a zero margin.
  ASSERT_EQ(MedianTest({3, 3, 3}, {3, 3}, chi2, p, chi2Y, pY, pF), -2);
  EXPECT_EQ(chi2Y, 0.0);
  EXPECT_EQ(pY, 0.0);

  pF = 0;
  EXPECT_EQ(MedianTest({}, {1}, chi2, p, chi2Y, pY, pF), -1);
  EXPECT_EQ(pF, -1.0);
}

// PlantGrowth (Dobson 1983): dried weights of plants under a control and two treatments.
const TDoubleArray kCtrl = {4.17, 5.58, 5.18, 6.11, 4.50, 4.61, 5.17, 4.53, 5.33, 5.14};
const TDoubleArray kTrt1 = {4.81, 4.17, 4.41, 3.59, 5.87, 3.83, 6.03, 4.89, 4.32, 4.69};
const TDoubleArray kTrt2 = {6.31, 5.12, 5.54, 5.50, 5.37, 5.29, 4.92, 6.15, 5.80, 5.26};

void FillGroups(const std::vector<double>& values, const std::vector<int32_t>& labels, TVector& v, TIntVector& g) {
  v.Resize(static_cast<int>(values.size()));
  g.Resize(static_cast<int>(labels.size()));
  for (size_t i = 0; i < values.size(); ++i) v.SetVal(static_cast<int>(i + 1), values[i]);
  for (size_t i = 0; i < labels.size(); ++i) g.SetVal(static_cast<int>(i + 1), labels[i]);
}

void FillPlantGrowth(double shift, TVector& v, TIntVector& g) {
  std::vector<double> values;
  std::vector<int32_t> labels;
  int32_t label = 7;  // labels need not be 1..k
  for (const auto* grp : {&kCtrl, &kTrt1, &kTrt2}) {
    for (const double x : *grp) {
      values.push_back(x + shift);
      labels.push_back(label);
    }
    label -= 3;
  }
  FillGroups(values, labels, v, g);
}

// Reference values from exact rational arithmetic of the textbook formulas.
TEST(GroupTests, AnovaAndLeveneOnPlantGrowth) {
  for (const double shift : {0.0, 1e6}) {
    SCOPED_TRACE(shift);
    TVector v;
    TIntVector g;
    FillPlantGrowth(shift, v, g);
    double ssb = 0, ssw = 0, sst = 0, F = 0;
    int32_t dfb = 0, dfw = 0, dft = 0;
    const double p = Anova1F(v, g, ssb, ssw, sst, dfb, dfw, dft, F);
    EXPECT_NEAR(ssb, 3.76634, 1e-6);
    EXPECT_NEAR(ssw, 10.49209, 1e-6);
    EXPECT_NEAR(sst, 3.76634 + 10.49209, 1e-6);
    EXPECT_EQ(dfb, 2);
    EXPECT_EQ(dfw, 27);
    EXPECT_EQ(dft, 29);
    EXPECT_NEAR(F, 4.846087862380136, 1e-6);
    EXPECT_NEAR(p, 0.0159099583256229, 1e-8);

    const double pl = LeveneTest(v, g, F);
    EXPECT_NEAR(F, 1.2369629544697844, 1e-6);
    EXPECT_NEAR(pl, 0.306194922991447, 1e-7);
  }
}

TEST(GroupTests, BartlettOnPlantGrowth) {
  double chi2 = 0;
  const double p = BartlettTest({kCtrl, kTrt1, kTrt2}, {10, 10, 10}, chi2);
  EXPECT_NEAR(chi2, 2.87857378723609, 1e-8);
  EXPECT_NEAR(p, 0.237096773634558, 1e-8);
  // Only the first n[i] values count; shifted data gives the same statistic.
  TDoubleArray longer = kTrt2, shifted = kCtrl;
  longer.push_back(100.0);
  for (double& x : shifted) x += 1e6;
  EXPECT_NEAR(BartlettTest({shifted, kTrt1, longer}, {10, 10, 10}, chi2), p, 1e-7);
  EXPECT_NEAR(chi2, 2.87857378723609, 1e-6);
}

TEST(GroupTests, BartlettRefusalsAndDegenerateGroups) {
  const TDoubleArray six = {1, 2, 3, 4, 5, 6}, five = {1, 2, 3, 4, 5};
  struct Case {
    TDouble2DArray data;
    TIntArray n;
    double result;
  };
  const Case cases[] = {
      {{six, five}, {6, 5}, -2.0},
      {{six, six, five}, {6, 5}, -2.0},  // lengths differ and a group of 5
      {{six, six, six}, {6, 6}, -1.0},
      {{six, six}, {6, 7}, -1.0},  // n[i] beyond its data
  };
  for (const auto& c : cases) {
    double chi2 = 42;
    EXPECT_EQ(BartlettTest(c.data, c.n, chi2), c.result);
    EXPECT_EQ(chi2, 42.0);
  }
  double chi2 = 42;
  EXPECT_EQ(BartlettTest({six}, {6}, chi2), 1.0);  // one group: nothing to compare
  EXPECT_EQ(chi2, 0.0);
  // A constant group stands in with ln s^2 = -9999999: a huge statistic, p 0.
  EXPECT_EQ(BartlettTest({six, {2, 2, 2, 2, 2, 2}}, {6, 6}, chi2), 0.0);
  EXPECT_GT(chi2, 1e6);
}

TEST(GroupTests, LeveneAndAnovaCodes) {
  struct Case {
    std::vector<double> x;
    std::vector<int32_t> g;
    double result;
    double F;  // after the call (42 = untouched)
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, {1, 1, 1, 1}, -1.0, 42},
      {{1, 2, 3}, {1, 2, 3}, -2.0, 42},
      {{1, 2, 3}, {1, 1}, -4.0, 42},
      {{5, 5, 5, 5}, {1, 1, 2, 2}, -3.0, 0},
  };
  for (const auto& c : cases) {
    TVector v;
    TIntVector g;
    FillGroups(c.x, c.g, v, g);
    double F = 42, ssb = 42, ssw = 42, sst = 42;
    int32_t dfb = 42, dfw = 42, dft = 42;
    EXPECT_EQ(LeveneTest(v, g, F), c.result);
    EXPECT_EQ(F, c.F);
    F = 42;
    EXPECT_EQ(Anova1F(v, g, ssb, ssw, sst, dfb, dfw, dft, F), c.result);
    EXPECT_EQ(F, c.F);
  }
  // No variation within the groups, but between them: F at its ceiling, p 0.
  TVector v;
  TIntVector g;
  FillGroups({1, 1, 3, 3}, {1, 1, 2, 2}, v, g);
  double F = 0, ssb = 0, ssw = 0, sst = 0;
  int32_t dfb = 0, dfw = 0, dft = 0;
  EXPECT_EQ(Anova1F(v, g, ssb, ssw, sst, dfb, dfw, dft, F), 0.0);
  EXPECT_EQ(F, double(uc_MaxReal));
  EXPECT_EQ(ssb, 4.0);
  EXPECT_EQ(ssw, 0.0);
  // Levene: deviations all 1 apart from group means of 0 and 2: both mean squares 0.
  FillGroups({0, 2, 1, 3}, {1, 1, 2, 2}, v, g);
  EXPECT_EQ(LeveneTest(v, g, F), -3.0);
}

TEST(GroupTests, Friedman) {
  TMatrix m;
  double chi2 = 42;
  m.Resize(3, 4);
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 3; ++c) m.SetVal(c, r, c);
  EXPECT_NEAR(FriedmanTest(m, chi2), Chi2Upper(8, 2), 1e-15);
  EXPECT_NEAR(chi2, 8.0, 1e-12);

  // Every row fully tied: no information, chi2 0 and p 1.
  m.Fill(2.5);
  EXPECT_EQ(FriedmanTest(m, chi2), 1.0);
  EXPECT_EQ(chi2, 0.0);

  m.Resize(2, 4);
  chi2 = 42;
  EXPECT_EQ(FriedmanTest(m, chi2), -1.0);
  EXPECT_EQ(chi2, 42.0);

  // Rounding times (Hollander and Wolfe): 22 players, three methods, with ties.
  const double rt[22][3] = {{5.40, 5.50, 5.55}, {5.85, 5.70, 5.75}, {5.20, 5.60, 5.50}, {5.55, 5.50, 5.40},
                            {5.90, 5.85, 5.70}, {5.45, 5.55, 5.60}, {5.40, 5.40, 5.35}, {5.45, 5.50, 5.35},
                            {5.25, 5.15, 5.00}, {5.85, 5.80, 5.70}, {5.25, 5.20, 5.10}, {5.65, 5.55, 5.45},
                            {5.60, 5.35, 5.45}, {5.05, 5.00, 4.95}, {5.50, 5.50, 5.40}, {5.45, 5.55, 5.50},
                            {5.55, 5.55, 5.35}, {5.45, 5.50, 5.55}, {5.50, 5.45, 5.25}, {5.65, 5.60, 5.40},
                            {5.70, 5.65, 5.55}, {6.30, 6.30, 6.25}};
  m.Resize(3, 22);
  for (int r = 0; r < 22; ++r)
    for (int c = 0; c < 3; ++c) m.SetVal(c + 1, r + 1, rt[r][c]);
  EXPECT_NEAR(FriedmanTest(m, chi2), 0.00380504077551136, 1e-10);
  EXPECT_NEAR(chi2, 11.142857142857142, 1e-9);
}

}  // namespace
}  // namespace qel
