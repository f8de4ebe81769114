// Exact probabilities of 2 x 2 tables and association measures of contingency tables.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "qel/base/Qel_univconst/constants.h"
#include "qel/math/Qel_statis/distributions.h"

namespace qel {

namespace {

// Ties of the two-sided test are decided with this relative margin: the ln n! table holds 15
// digits, so equally probable tables differ in their last bits.
constexpr double kFisherTieTolerance = 1e-7;

// Hypergeometric probability of (a, b; c, d); every cell >= 0 and the sum <= 1000.
double Dist2x2Prob(int64_t a, int64_t b, int64_t c, int64_t d) {
  const auto lf = [](int64_t i) { return uc_LnFactorial[i]; };
  return std::exp(lf(a + b) + lf(c + d) + lf(a + c) + lf(b + d) - lf(a) - lf(b) - lf(c) - lf(d) - lf(a + b + c + d));
}

// Cell (c, r) of a table read as rectangular: a cell that a short column lacks counts 0.
int64_t DistTableCell(const TInt2DArray& Tab, size_t c, size_t r) { return r < Tab[c].size() ? Tab[c][r] : 0; }

int64_t DistPairCount(int64_t v) { return v * (v - 1) / 2; }

}  // namespace

int32_t Prob2x2Contingency(const TInt2DArray& Tab, double& Prob) {
  Prob = 0;
  if (Tab.size() != 2 || Tab[0].size() != 2 || Tab[1].size() < 2) return -1;
  const int64_t a = Tab[0][0];
  const int64_t b = Tab[1][0];
  const int64_t c = Tab[0][1];
  const int64_t d = Tab[1][1];
  int32_t code = 0;
  if (a + b + c + d > 1000) code = -2;
  if (a < 0 || b < 0 || c < 0 || d < 0) code = -3;
  if (code != 0) return code;
  Prob = Dist2x2Prob(a, b, c, d);
  return 0;
}

int32_t FisherExactTest(const TInt2DArray& Tab, double& PLower, double& PUpper, double& PTwo) {
  PLower = 0;
  PUpper = 0;
  PTwo = 0;
  double pObs = 0;
  const int32_t code = Prob2x2Contingency(Tab, pObs);
  if (code != 0) return code;
  const int64_t a = Tab[0][0];
  const int64_t b = Tab[1][0];
  const int64_t c = Tab[0][1];
  const int64_t d = Tab[1][1];
  const int64_t R0 = a + b;
  const int64_t R1 = c + d;
  const int64_t C0 = a + c;
  const int64_t C1 = b + d;
  // The smallest margin is enumerated (ties to the earlier of R0, R1, C0, C1); every table of
  // the enumeration then has cells >= 0.
  int which = 0;
  int64_t smallest = R0;
  const int64_t others[] = {R1, C0, C1};
  for (int i = 0; i < 3; ++i)
    if (others[i] < smallest) {
      smallest = others[i];
      which = i + 1;
    }
  double lower = 0;
  double upper = 0;
  double two = 0;
  for (int64_t i = 0; i <= smallest; ++i) {
    int64_t ta, tb, tc, td;
    switch (which) {
      case 0: ta = i, tb = R0 - i, tc = C0 - i, td = C1 - R0 + i; break;
      case 1: ta = C0 - i, tb = R0 - C0 + i, tc = i, td = R1 - i; break;
      case 2: ta = i, tb = R0 - i, tc = C0 - i, td = R1 - C0 + i; break;
      default: ta = R0 - i, tb = i, tc = R1 - C1 + i, td = C1 - i; break;
    }
    const double p = Dist2x2Prob(ta, tb, tc, td);
    // By cell a, whichever cell runs: with R1 or C1 enumerated a falls as i rises.
    if (ta <= a) lower += p;
    if (ta >= a) upper += p;
    if (p <= pObs * (1 + kFisherTieTolerance)) two += p;
  }
  PLower = lower;
  PUpper = upper;
  PTwo = two;
  return 0;
}

double AdjustedRandIx(const TInt2DArray& Tab) {
  if (Tab.size() < 2 || Tab[0].size() < 2) throw EQELStatisError("AdjustedRandIx: empty table");
  const size_t nc = Tab.size() - 1;
  const size_t nr = Tab[0].size() - 1;
  // Sums of pair counts can pass 2^63 (five cells near 2^31 do); they are exact in 128 bits.
  __int128 I = 0;
  for (size_t i = 0; i < nc; ++i)
    for (size_t j = 0; j < nr; ++j) I += DistPairCount(DistTableCell(Tab, i, j));
  __int128 A = 0;
  for (size_t j = 0; j < nr; ++j) A += DistPairCount(DistTableCell(Tab, nc, j));
  __int128 B = 0;
  for (size_t i = 0; i < nc; ++i) B += DistPairCount(DistTableCell(Tab, i, nr));
  const __int128 T = DistPairCount(DistTableCell(Tab, nc, nr));
  // At most one observation, or M = E (both partitions a single cluster, or both all
  // singletons): the partitions agree.
  if (T == 0) return 1.0;
  const __int128 limit = static_cast<__int128>(1) << 62;
  if (A < limit && B < limit && T < limit && (A + B) * T == 2 * A * B) return 1.0;
  const double dA = static_cast<double>(A);
  const double dB = static_cast<double>(B);
  const double E = dA * dB / static_cast<double>(T);
  const double M = (dA + dB) / 2;
  return (static_cast<double>(I) - E) / (M - E);
}

int32_t Lambda(const TInt2DArray& Tab, double& LambdaRow, double& LambdaCol) {
  LambdaRow = 0;
  LambdaCol = 0;
  if (Tab.size() < 2 || Tab[0].size() < 2) return -2;
  const size_t nc = Tab.size() - 1;     // data columns
  const size_t nr = Tab[0].size() - 1;  // data rows
  for (size_t i = 0; i < nc; ++i) {
    int64_t sum = 0;
    for (size_t j = 0; j < nr; ++j) sum += DistTableCell(Tab, i, j);
    if (sum != DistTableCell(Tab, i, nr)) return -1;
  }
  for (size_t j = 0; j < nr; ++j) {
    int64_t sum = 0;
    for (size_t i = 0; i < nc; ++i) sum += DistTableCell(Tab, i, j);
    if (sum != DistTableCell(Tab, nc, j)) return -1;
  }
  const int64_t N = DistTableCell(Tab, nc, nr);
  int64_t maxRowTotal = DistTableCell(Tab, nc, 0);
  for (size_t j = 1; j < nr; ++j) maxRowTotal = std::max(maxRowTotal, DistTableCell(Tab, nc, j));
  int64_t maxColTotal = DistTableCell(Tab, 0, nr);
  for (size_t i = 1; i < nc; ++i) maxColTotal = std::max(maxColTotal, DistTableCell(Tab, i, nr));
  int64_t sumColMax = 0;
  for (size_t i = 0; i < nc; ++i) {
    int64_t m = DistTableCell(Tab, i, 0);
    for (size_t j = 1; j < nr; ++j) m = std::max(m, DistTableCell(Tab, i, j));
    sumColMax += m;
  }
  int64_t sumRowMax = 0;
  for (size_t j = 0; j < nr; ++j) {
    int64_t m = DistTableCell(Tab, 0, j);
    for (size_t i = 1; i < nc; ++i) m = std::max(m, DistTableCell(Tab, i, j));
    sumRowMax += m;
  }
  // All observations in one row (column): no error to reduce, so no reduction.
  if (N != maxRowTotal) LambdaRow = static_cast<double>(sumColMax - maxRowTotal) / static_cast<double>(N - maxRowTotal);
  if (N != maxColTotal) LambdaCol = static_cast<double>(sumRowMax - maxColTotal) / static_cast<double>(N - maxColTotal);
  return 0;
}

}  // namespace qel
