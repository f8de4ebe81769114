/*
 * Tests counts and grouped values for independence, equal distribution, equal spread and equal
 * location, and turns the statistics into upper-tail probabilities. Contingency tables come with
 * their sums: the last column and the last row hold the margins, the corner the total. MedianTest
 * builds such a table around the common median and hands it to both chi-square routines and,
 * without the sums, to FisherExactTest. LeveneTest and Anova1F number their groups through
 * GroupTestNumber and finish in GroupTestFRatio. Refusals are negative return values, in the place
 * of the status or the probability.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "qel/base/Qel_univconst/constants.h"
#include "qel/math/Qel_datatable/datatable.h"
#include "qel/math/Qel_math2/multivariate.h"
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/math/Qel_statis/distributions.h"
#include "qel/math/Qel_statis/grouptests.h"
#include "qel/math/Qel_vector/intvector.h"
#include "qel/math/Qel_vector/vector.h"
#include "qel/math/internal/probability.h"

namespace qel {

namespace {

// P(X >= x) of a chi-square variable; with no degrees of freedom the variable is 0 itself.
double GroupTestChi2Upper(double x, double df) {
  if (df <= 0) return x > 0 ? 0.0 : 1.0;
  return numorix_internal::ChiSquareTails(x, df).Upper;
}

// An empty table passes, since table[0] is read only inside the loop; the callers check the size
// first.
bool ContTabIsRectangular(const TInt2DArray& table) {
  for (const auto& col : table)
    if (col.size() != table[0].size()) return false;
  return true;
}

// The groups numbered 1..k in the order of their first appearance, with their counts, sums and
// means; each value's group by a linear search over the groups met so far.
struct GroupTestLayout {
  std::vector<int32_t> label;
  std::vector<int32_t> count;
  std::vector<int32_t> of;  // 0-based group of each value
  std::vector<double> mean;
  double grandMean = 0;
};

// The caller makes sure that groups is as long as data. Labels 7, 3, 7 give label {7, 3}, count
// {2, 1} and of {0, 1, 0}, so labels need be neither sorted nor contiguous.
GroupTestLayout GroupTestNumber(const TVector& data, const TIntVector& groups) {
  GroupTestLayout g;
  const int n = data.NrOfElem();
  g.of.resize(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) {
    const int32_t lab = groups.Elem(i);
    size_t j = 0;
    while (j < g.label.size() && g.label[j] != lab) ++j;
    if (j == g.label.size()) {
      g.label.push_back(lab);
      g.count.push_back(0);
    }
    ++g.count[j];
    g.of[static_cast<size_t>(i - 1)] = static_cast<int32_t>(j);
  }
  // Means with one correction pass, so that an offset common to all values cancels cleanly.
  const size_t k = g.label.size();
  std::vector<double> sum(k, 0.0), fix(k, 0.0);
  double total = 0;
  for (int i = 1; i <= n; ++i) {
    sum[static_cast<size_t>(g.of[static_cast<size_t>(i - 1)])] += data.Elem(i);
    total += data.Elem(i);
  }
  g.mean.resize(k);
  for (size_t j = 0; j < k; ++j) g.mean[j] = sum[j] / g.count[j];
  g.grandMean = n > 0 ? total / n : 0.0;
  double gfix = 0;
  for (int i = 1; i <= n; ++i) {
    const auto j = static_cast<size_t>(g.of[static_cast<size_t>(i - 1)]);
    // In exact arithmetic these residuals sum to zero; what remains is the rounding error of the
    // first mean.
    fix[j] += data.Elem(i) - g.mean[j];
    gfix += data.Elem(i) - g.grandMean;
  }
  for (size_t j = 0; j < k; ++j) g.mean[j] += fix[j] / g.count[j];
  if (n > 0) g.grandMean += gfix / n;
  return g;
}

// F and p from the two mean squares; false (F 0) when both are 0.
bool GroupTestFRatio(double msb, double msw, int32_t df1, int32_t df2, double& F, double& p) {
  if (msw != 0) {
    F = msb / msw;
    p = numorix_internal::FTails(F, df1, df2).Upper;
    return true;
  }
  if (msb != 0) {
    // Groups that differ without scatter inside them would give an infinite ratio, so the largest
    // real takes its place.
    F = uc_MaxReal;
    p = 0.0;
    return true;
  }
  F = 0;
  // LeveneTest and Anova1F ignore the returned flag and pass p on, so -3.0 becomes their result
  // for this case.
  p = -3.0;
  return false;
}

}  // namespace

int32_t Chi2OfContTab(const TInt2DArray& table, double& chi2, double& p) {
  chi2 = 0;
  p = 0;
  // Two categories each way plus the sums make 3 the smallest size. The size test stands first
  // because an empty table has no table[0].
  if (table.size() < 3 || table[0].size() < 3 || !ContTabIsRectangular(table)) return -1;
  const size_t c = table.size(), r = table[0].size();
  const double total = table[c - 1][r - 1];
  for (size_t i = 0; i + 1 < c; ++i)
    for (size_t j = 0; j + 1 < r; ++j) {
      if (total == 0) continue;
      // Expected count under independence: margins of 30 and 40 in a total of 100 give 12, and an
      // observed 15 then adds 9 / 12 = 0.75. The cast keeps the division out of integer
      // arithmetic.
      const double e = static_cast<double>(table[i][r - 1]) / total * table[c - 1][j];
      // A category with a zero margin expects 0 in its cells, which would divide by zero.
      if (e > 0) {
        const double d = table[i][j] - e;
        chi2 += d * d / e;
      }
    }
  // The sums are not categories: a 3 by 4 array is a 2 by 3 table with 1 * 2 = 2 degrees of
  // freedom.
  p = GroupTestChi2Upper(chi2, static_cast<double>(c - 2) * static_cast<double>(r - 2));
  return 0;
}

int32_t Chi2OfContTabYates(const TInt2DArray& table, double& chi2, double& p) {
  // This return precedes the clearing, so chi2 and p keep the caller's values; the later refusals
  // leave both at 0.
  if (table.empty()) return -1;
  chi2 = 0;
  p = 0;
  if (table.size() != 3 || table[0].size() != 3 || !ContTabIsRectangular(table)) return -1;
  const double a = table[0][0], b = table[0][1], c = table[1][0], d = table[1][1], n = table[2][2];
  // The cast makes the whole product a double, as four margins multiplied soon pass 32 bits.
  const double margins = static_cast<double>(table[0][2]) * table[1][2] * table[2][0] * table[2][1];
  if (margins == 0) return -2;
  // The correction stops at 0, or a small difference would grow again when squared. Counts 10, 5,
  // 4, 11 give 110 - 20 = 90, less 15 is 75, and chi2 = 75 * 75 * 30 / 50400 = 3.35.
  const double excess = std::max(std::fabs(a * d - b * c) - n / 2, 0.0);
  chi2 = excess * excess * n / margins;
  p = GroupTestChi2Upper(chi2, 1);
  return 0;
}

int32_t PerformChi2DistComp(const TIntArray& bins1, const TIntArray& bins2, double& chi2, double& p, int32_t& df,
                            int32_t& n1, int32_t& n2) {
  n1 = 0;
  n2 = 0;
  int32_t result = 0;
  if (bins1.size() != bins2.size()) result = -1;
  // The later check wins, so one empty array gives -2 and not -1. No refusal writes chi2, p or df;
  // -3 still reports the two sums.
  if (bins1.empty() || bins2.empty()) result = -2;
  if (result != 0) return result;
  int64_t sum1 = 0, sum2 = 0;
  for (size_t i = 0; i < bins1.size(); ++i) {
    sum1 += bins1[i];
    sum2 += bins2[i];
  }
  n1 = static_cast<int32_t>(sum1);
  n2 = static_cast<int32_t>(sum2);
  if (sum1 == 0 || sum2 == 0) return -3;
  // The factors bring samples of different size to a common scale: with sums 100 and 400 they are
  // 2 and 0.5, so bins of 10 and 40 give 20 - 20 = 0.
  const double k1 = std::sqrt(static_cast<double>(sum2) / static_cast<double>(sum1));
  const double k2 = std::sqrt(static_cast<double>(sum1) / static_cast<double>(sum2));
  chi2 = 0;
  // Starts at -1 so that it ends as the number of pooled groups less one.
  df = -1;
  double s1 = 0, s2 = 0;
  auto close = [&] {
    const double d = k1 * s1 - k2 * s2;
    chi2 += d * d / s2;
    ++df;
    s1 = 0;
    s2 = 0;
  };
  for (size_t i = 0; i < bins1.size(); ++i) {
    s1 += bins1[i];
    s2 += bins2[i];
    // Bins are pooled until the second sample has more than 5, and a group never ends before a bin
    // that is empty there. Counts 3, 4, 0, 6 form the groups 3 + 4 + 0 and 6. With non-negative
    // counts each group thus has s2 > 0, which close divides by.
    if (s2 > 5 && i + 1 < bins1.size() && bins2[i + 1] != 0) close();
  }
  // The loop never closes a group at the last bin, so the final group is closed here.
  if (s1 + s2 > 0) close();
  p = GroupTestChi2Upper(chi2, df);
  return 0;
}

int32_t MedianTest(const TDoubleArray& data1, const TDoubleArray& data2, double& chi2, double& p, double& chi2Yates,
                   double& pYates, double& pFisher) {
  chi2 = 0;
  p = 0;
  pFisher = -1.0;
  if (data1.empty() || data2.empty()) return -1;
  const int rows = static_cast<int>(data1.size() + data2.size());
  const auto work = std::make_unique<TDataTable>();
  // Column 1 holds the value, column 2 its sample (1 or 2) and column 3 its side of the median;
  // the last two span the table.
  work->Resize(3, rows);
  work->SetMScaleType(2, stOrdinal);
  work->SetMScaleType(3, stOrdinal);
  int row = 1;
  for (const double v : data1) {
    work->SetElem(1, row, v);
    work->SetElem(2, row++, 1.0);
  }
  for (const double v : data2) {
    work->SetElem(1, row, v);
    work->SetElem(2, row++, 2.0);
  }
  double q1 = 0, median = 0, q3 = 0;
  int numData = 0;
  work->QuartilesOfNumCells(1, 1, 1, rows, q1, median, q3, numData);
  // The median is that of both samples together, and a value equal to it counts as not above.
  for (row = 1; row <= rows; ++row) work->SetElem(3, row, work->Elem(1, row) > median ? 1.0 : 2.0);
  TInt2DArray table;
  work->CreateContingencyTable(2, 3, 1, rows, table);
  Chi2OfContTab(table, chi2, p);
  int32_t result = 0;
  // A refusal here costs only the corrected values: chi2 and p of the uncorrected test are still
  // delivered along with -2.
  if (Chi2OfContTabYates(table, chi2Yates, pYates) != 0) {
    chi2Yates = 0;
    pYates = 0;
    result = -2;
  }
  if (table.size() >= 3 && table[0].size() >= 3) {
    const TInt2DArray inner = {{table[0][0], table[0][1]}, {table[1][0], table[1][1]}};
    double lower = 0, upper = 0, two = 0;
    if (FisherExactTest(inner, lower, upper, two) == 0) pFisher = two;
  }
  return result;
}

double BartlettTest(const TDouble2DArray& data, const TIntArray& n, double& chi2) {
  double result = 0;
  // Later checks replace earlier ones, so a group size below 6 gives -2.0 even when the lengths
  // differ. A refusal leaves chi2 unwritten.
  if (data.size() != n.size()) result = -1.0;
  // A row may be longer than its n[i]; only the first n[i] values are used.
  for (size_t i = 0; i < std::min(data.size(), n.size()); ++i)
    if (n[i] > 0 && static_cast<size_t>(n[i]) > data[i].size()) result = -1.0;
  for (const int32_t ni : n)
    if (ni < 6) result = -2.0;
  if (result != 0) return result;
  const size_t k = n.size();
  if (k < 2) {
    chi2 = 0;
    return 1.0;
  }
  double bigN = 0, pooled = 0, logSum = 0, invSum = 0;
  for (size_t i = 0; i < k; ++i) {
    const auto ni = static_cast<size_t>(n[i]);
    double mean = 0;
    for (size_t j = 0; j < ni; ++j) mean += data[i][j];
    mean /= static_cast<double>(ni);
    double ss = 0, fix = 0;
    for (size_t j = 0; j < ni; ++j) {
      const double d = data[i][j] - mean;
      ss += d * d;
      fix += d;
    }
    // The sum of the deviations, zero but for rounding in the mean, corrects the sum of squares.
    const double var = (ss - fix * fix / static_cast<double>(ni)) / static_cast<double>(ni - 1);
    bigN += static_cast<double>(ni);
    pooled += static_cast<double>(ni - 1) * var;
    // A constant group has no logarithm of its variance, so a large negative number replaces it.
    // If all groups are constant, the same number in the pooled term cancels it and chi2 is 0; if
    // only some are, chi2 becomes huge.
    logSum += static_cast<double>(ni - 1) * (var > 0 ? std::log(var) : -9999999.0);
    invSum += 1.0 / static_cast<double>(ni - 1);
  }
  const double dfw = bigN - static_cast<double>(k);
  pooled /= dfw;
  chi2 = (pooled > 0 ? dfw * std::log(pooled) : dfw * -9999999.0) - logSum;
  // Three groups of 11 give 1 + (0.3 - 1 / 30) / 6 = 1.044.
  const double corr = 1 + (invSum - 1 / dfw) / (3.0 * static_cast<double>(k - 1));
  chi2 /= corr;
  return GroupTestChi2Upper(chi2, static_cast<double>(k - 1));
}

double LeveneTest(const TVector& data, const TIntVector& groups, double& F) {
  if (data.NrOfElem() != groups.NrOfElem()) return -4.0;
  const GroupTestLayout g = GroupTestNumber(data, groups);
  const int n = data.NrOfElem();
  const auto k = static_cast<int32_t>(g.label.size());
  if (k <= 1) return -1.0;
  // With each value a group of its own, n - k is 0 and the mean square within could not be formed.
  if (k >= n) return -2.0;
  std::vector<double> z(static_cast<size_t>(n)), zMean(static_cast<size_t>(k), 0.0);
  double zGrand = 0;
  for (int i = 0; i < n; ++i) {
    const auto j = static_cast<size_t>(g.of[static_cast<size_t>(i)]);
    // From here on this is a one-way analysis of variance of the distances from the group mean.
    // Groups {1, 3} and {0, 6} give distances 1, 1, 3, 3: between is 4, within 0, so F is
    // uc_MaxReal and p 0.
    z[static_cast<size_t>(i)] = std::fabs(data.Elem(i + 1) - g.mean[j]);
    zMean[j] += z[static_cast<size_t>(i)];
    zGrand += z[static_cast<size_t>(i)];
  }
  for (int32_t j = 0; j < k; ++j) zMean[static_cast<size_t>(j)] /= g.count[static_cast<size_t>(j)];
  zGrand /= n;
  // S3 - S1 and S2 - S3 as sums of squared deviations.
  double between = 0, within = 0;
  for (int32_t j = 0; j < k; ++j) {
    const double d = zMean[static_cast<size_t>(j)] - zGrand;
    between += g.count[static_cast<size_t>(j)] * d * d;
  }
  for (int i = 0; i < n; ++i) {
    const double d = z[static_cast<size_t>(i)] - zMean[static_cast<size_t>(g.of[static_cast<size_t>(i)])];
    within += d * d;
  }
  double p = 0;
  GroupTestFRatio(between / (k - 1), within / (n - k), k - 1, n - k, F, p);
  return p;
}

double Anova1F(const TVector& data, const TIntVector& groups, double& ssBetween, double& ssWithin, double& ssTotal,
               int32_t& dfBetween, int32_t& dfWithin, int32_t& dfTotal, double& F) {
  if (data.NrOfElem() != groups.NrOfElem()) return -4.0;
  const GroupTestLayout g = GroupTestNumber(data, groups);
  const int n = data.NrOfElem();
  const auto k = static_cast<int32_t>(g.label.size());
  if (k <= 1) return -1.0;
  if (k >= n) return -2.0;
  double total = 0, within = 0, between = 0;
  for (int i = 0; i < n; ++i) {
    const double x = data.Elem(i + 1);
    const double dt = x - g.grandMean;
    const double dw = x - g.mean[static_cast<size_t>(g.of[static_cast<size_t>(i)])];
    total += dt * dt;
    within += dw * dw;
  }
  for (int32_t j = 0; j < k; ++j) {
    const double d = g.mean[static_cast<size_t>(j)] - g.grandMean;
    between += g.count[static_cast<size_t>(j)] * d * d;
  }
  // The outputs are written only after all checks have passed. Groups {1, 2, 3} and {4, 5, 6} give
  // 13.5 between, 4 within and 17.5 in total, hence F = 13.5 / (4 / 4) = 13.5.
  ssTotal = total;
  ssBetween = between;
  ssWithin = within;
  dfBetween = k - 1;
  dfWithin = n - k;
  dfTotal = n - 1;
  double p = 0;
  GroupTestFRatio(between / dfBetween, within / dfWithin, dfBetween, dfWithin, F, p);
  return p;
}

double FriedmanTest(const TMatrix& data, double& chi2) {
  const int k = data.NrOfColumns(), b = data.NrOfRows();
  if (k < 3) return -1.0;
  const auto row = std::make_unique<TVector>();
  const auto ranks = std::make_unique<TVector>();
  row->Resize(k);
  std::vector<double> rankSum(static_cast<size_t>(k), 0.0);
  double ties = 0;
  for (int r = 1; r <= b; ++r) {
    // Each row is ranked by itself, so differences in level between rows have no effect.
    for (int c = 1; c <= k; ++c) row->SetVal(c, data.Elem(c, r));
    ties += CalcRanks(row.get(), ranks.get());
    for (int c = 1; c <= k; ++c) rankSum[static_cast<size_t>(c - 1)] += ranks->Elem(c);
  }
  // 12 sum R^2 / (b k (k + 1)) - 3 b (k + 1), written as squared deviations from b (k + 1) / 2.
  const double kk = k, bb = b;
  double dev = 0;
  for (const double rs : rankSum) {
    // Four rows of three columns with rank sums 4, 8, 12 are compared with 4 * 4 / 2 = 8: dev is
    // 32 and chi2 = 12 * 32 / 48 = 8.
    const double d = rs - bb * (kk + 1) / 2;
    dev += d * d;
  }
  chi2 = 12 * dev / (bb * kk * (kk + 1));
  if (ties > 0) {
    const double denom = bb - ties / (kk * (kk * kk - 1));
    // Every row fully tied: no ranking information at all.
    chi2 = denom > 0 ? chi2 * bb / denom : 0.0;
  }
  return GroupTestChi2Upper(chi2, kk - 1);
}

}  // namespace qel
