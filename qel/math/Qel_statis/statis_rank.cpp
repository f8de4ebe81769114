/*
 * Computes sign, signed-rank and runs tests from counts and ranks. The serial runs tests reduce
 * values to above or not above the median and pass them to RunsTest, which counts runs and leaves
 * the probability to RunsDecide; that picks ExactRunsTest or the normal approximation.
 * WilcoxonSignedRankTest takes its bounds from WilcoxonSRQuantile, using the number of pairs left
 * after equal ones are dropped.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

#include "qel/base/Qel_dstruct/bitfield.h"
#include "qel/math/Qel_math2/curvefit.h"
#include "qel/math/Qel_statis/correlation.h"
#include "qel/math/Qel_statis/distributions.h"
#include "qel/math/Qel_statis/ranktests.h"
#include "qel/math/Qel_vector/vector.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

// Critical values for n = 8..100 (rows) at the levels of WILCOXONSRLEVELS (columns).
constexpr int32_t kSignedRankTable[93][5] = {
#include "qel/math/Qel_statis/internal/signedranktable.inc"
};

// C(a, b) as a double, exact while it stays below 2^53; 0 outside 0 <= b <= a.
double RunsExactBinom(int32_t a, int32_t b) {
  // The zero lets ExactRunsTest add terms for impossible splits without checking bounds itself.
  if (b < 0 || b > a) return 0.0;
  double c = 1;
  // After step i, c is C(a - b + i, i), so each division comes out whole: C(5, 2) runs 4, then 4 *
  // 5 / 2 = 10.
  for (int32_t i = 1; i <= b; ++i) c = c * (a - b + i) / i;
  return c;
}

// ln C(a, b) as LnBinomCoeff forms it, for counts beyond 32 bits; -inf outside 0 <= b <= a.
double RunsLnBinom(int64_t a, int64_t b) {
  // Minus infinity turns into a zero term once ExactRunsTest applies exp.
  if (b < 0 || b > a) return -INFINITY;
  if (b == 0 || b == a) return 0.0;
  const auto lg = [](int64_t v) { return LnGamma(static_cast<double>(v)); };
  return lg(a + 1) - lg(b + 1) - lg(a - b + 1);
}

bool RunsDecide(int64_t n1, int64_t n0, int64_t runs, double& p) {
  if (n1 <= 25 && n0 <= 25) {
    p = ExactRunsTest(static_cast<int32_t>(n1), static_cast<int32_t>(n0), static_cast<int32_t>(runs));
    return p < 0.05;
  }
  const double a = static_cast<double>(n1), b = static_cast<double>(n0), n = a + b;
  const double mean = 2 * a * b / n + 1;
  const double sigma = std::sqrt(2 * a * b * (2 * a * b - a - b) / (n * n * (n - 1)));
  // One kind is absent, so there is a single run. The exact branch decides alike, since
  // ExactRunsTest returns 0 for fewer than two runs.
  if (sigma == 0) {
    p = 0;
    return true;
  }
  // With 30 of each kind the mean is 31 and sigma 3.84; 20 runs give z = -2.86 and p of about
  // 0.002.
  const double z = (static_cast<double>(runs) - mean) / sigma;
  p = nDistriIntegral(z);
  if (z > 0) p = 1 - p;
  return p < 0.05;
}

}  // namespace

double BinomSignTest(const TBoolArray& data, double p0) {
  double result = 0;
  const auto n = static_cast<int32_t>(data.size());
  if (n < 3) result = -1.0;
  if (p0 < 0 || p0 > 1) result = -2.0;
  if (result != 0) return result;
  const auto k = static_cast<int32_t>(std::count_if(data.begin(), data.end(), [](Boolean b) { return bool(b); }));
  // With p0 = 0 and no true value pow gives 1, so that case passes and the result is 1.
  const double a = std::pow(p0, k), b = std::pow(1 - p0, n - k);
  if (a == 0 || b == 0) return -3.0;
  // The coefficient is added as a logarithm because it can overflow for large n. Three true values
  // among 10 at p0 = 0.5 give 120 / 1024 = 0.117.
  return std::exp(RunsLnBinom(n, k) + std::log(a) + std::log(b));
}

int64_t WilcoxonSRQuantile(int32_t n, double alpha, bool twoSided) {
  // The limits have a little slack for rounding, and the negated form also refuses NaN.
  if (n < 8 || n > 1000000 || !(alpha >= 0.000499999 && alpha <= 0.20000001)) return -1;
  if (n > 100) {
    const double z = -nDistriQuantile(twoSided ? alpha / 2 : alpha);
    const double nn = n;
    // For n = 200 at a two-sided 0.05 this is 10050 - 1.96 * 819.56, rounded to 8444.
    return Round(nn * (nn + 1) / 4 - z * std::sqrt(nn * (nn + 1) * (2 * nn + 1) / 24));
  }
  // Small n use only the leading columns of their row; three points are the fewest that fix a
  // parabola.
  const int points = n == 8 ? 3 : n <= 10 ? 4 : 5;
  const auto fit = std::make_unique<TCurveFit>();
  for (int j = 0; j < points; ++j)
    fit->EnterStatValue(std::log(WILCOXONSRLEVELS[static_cast<size_t>(j)]), kSignedRankTable[n - 8][j]);
  double c0 = 0, c1 = 0, c2 = 0, quality = 0;
  fit->CalcParabolFit(c0, c1, c2, quality);
  // The tabulated levels are two-sided, so a one-sided 0.025 is looked up as 0.05.
  const double l = std::log(twoSided ? alpha : 2 * alpha);
  // The fit may dip below zero, and a negative result could be mistaken for the refusal code.
  return std::max<int64_t>(Round(c0 + c1 * l + c2 * l * l), 0);
}

int32_t WilcoxonSignedRankTest(const TDoubleArray& data1, const TDoubleArray& data2, double alpha, bool oneSided,
                               double& median, double& W, double& tLow, double& tHigh) {
  median = 0;
  W = 0;
  tLow = 0;
  tHigh = 0;
  int32_t result = 0;
  if (data1.size() < 8 || data2.size() < 8) result = -1;
  if (data1.size() != data2.size()) result = -2;
  if (alpha <= 0 || alpha > 1) result = -3;
  if (result != 0) return result;
  std::vector<double> d;
  for (size_t i = 0; i < data1.size(); ++i)
    if (data1[i] != data2[i]) d.push_back(data1[i] - data2[i]);
  const auto nz = static_cast<int32_t>(d.size());
  std::vector<size_t> order(d.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return std::fabs(d[a]) < std::fabs(d[b]); });
  // Equal absolute differences share the mean of their positions: differences 1, -1, 2 get ranks
  // 1.5, 1.5, 3, and W is 4.5.
  for (size_t i = 0; i < order.size();) {
    size_t j = i + 1;
    while (j < order.size() && std::fabs(d[order[j]]) == std::fabs(d[order[i]])) ++j;
    const double rank = (static_cast<double>(i + 1) + static_cast<double>(j)) / 2;  // mean of positions i+1..j
    for (size_t t = i; t < j; ++t)
      if (d[order[t]] > 0) W += rank;
    i = j;
  }
  if (nz > 0) {
    const auto v = std::make_unique<TVector>();
    v->Resize(nz);
    for (int32_t i = 0; i < nz; ++i) v->SetVal(i + 1, d[static_cast<size_t>(i)]);
    double q1 = 0, q3 = 0;
    v->Quartiles(1, nz, q1, median, q3);
  }
  const double maxSum = static_cast<double>(nz) * (nz + 1) / 2;
  tLow = static_cast<double>(WilcoxonSRQuantile(nz, alpha, !oneSided));
  // The positive and negative rank sums add up to maxSum, so the upper bound mirrors the lower:
  // with 10 pairs a tLow of 8 gives 55 - 8 = 47. Without a critical value both bounds lie where W
  // cannot reach.
  tHigh = tLow == -1 ? maxSum + 1 : maxSum - tLow;
  return 0;
}

double ExactRunsTest(int32_t n1, int32_t n2, int32_t runs) {
  // Counts in 64 bits: 2 m + 1 and n1 + n2 pass the 32-bit range from 2^30 on.
  const int64_t m = std::min(n1, n2), big = std::max(n1, n2);
  if (runs < 2 || m < 0) return 0.0;
  // The rarer kind can be split into at most m runs with m + 1 runs of the other around them.
  const int64_t last = std::min<int64_t>(runs, 2 * m + 1);
  double sum = 0;
  if (big <= 25) {
    const auto c = [](int64_t a, int64_t b) {
      return RunsExactBinom(static_cast<int32_t>(a), static_cast<int32_t>(b));
    };
    for (int64_t u = 2; u <= last; ++u) {
      const int64_t s = (u + 1) / 2;
      // An even u has s runs of each kind and either kind may start; an odd u has s of one and s -
      // 1 of the other. For 2 and 3 items and up to 3 runs the sum is 2 + 3 = 5 of C(5, 2) = 10,
      // so 0.5.
      sum += u % 2 == 0 ? 2 * c(m - 1, s - 1) * c(big - 1, s - 1)
                        : c(m - 1, s - 1) * c(big - 1, s - 2) + c(m - 1, s - 2) * c(big - 1, s - 1);
    }
    return sum / c(m + big, m);
  }
  // Beyond about a thousand objects the coefficients overflow: each term relative to the total.
  const double lnTotal = RunsLnBinom(m + big, m);
  for (int64_t u = 2; u <= last; ++u) {
    const int64_t s = (u + 1) / 2;
    if (u % 2 == 0) {
      sum += 2 * std::exp(RunsLnBinom(m - 1, s - 1) + RunsLnBinom(big - 1, s - 1) - lnTotal);
    } else {
      sum += std::exp(RunsLnBinom(m - 1, s - 1) + RunsLnBinom(big - 1, s - 2) - lnTotal) +
             std::exp(RunsLnBinom(m - 1, s - 2) + RunsLnBinom(big - 1, s - 1) - lnTotal);
    }
  }
  // Rounding in the logarithms can carry the sum slightly above 1.
  return std::min(sum, 1.0);
}

bool RunsTest(const TBitFld& bits, double& p) {
  // Size is the highest bit index, so there is one bit more than it says; RunsTestSerial sets n -
  // 1 for the same reason.
  const int n = bits.Size() + 1;
  int64_t ones = 0, runs = 1;
  bool prev = bits.GetBit(0);
  for (int i = 0; i < n; ++i) {
    const bool b = bits.GetBit(i);
    if (b) ++ones;
    if (i > 0 && b != prev) ++runs;
    prev = b;
  }
  return RunsDecide(ones, n - ones, runs, p);
}

bool RunsTest(const TBoolArray& data, double& p) {
  if (data.empty()) {
    p = -1.0;
    return false;
  }
  int64_t ones = 0, runs = 1;
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i]) ++ones;
    if (i > 0 && bool(data[i]) != bool(data[i - 1])) ++runs;
  }
  return RunsDecide(ones, static_cast<int64_t>(data.size()) - ones, runs, p);
}

bool RunsTestSerial(const TVector& data, double& p) {
  p = -1.0;
  const int n = data.NrOfElem();
  double q1 = 0, median = 0, q3 = 0;
  if (!data.Quartiles(1, n, q1, median, q3)) return false;
  const auto bits = std::make_unique<TBitFld>();
  bits->SetSize(n - 1);
  bits->Clear();
  for (int i = 1; i <= n; ++i) bits->SetBit(i - 1, data.Elem(i) > median);
  return RunsTest(*bits, p);
}

bool RunsTestSerial(const TDoubleArray& data, double& p) {
  p = -1.0;
  double median = 0;
  // The bounds are 0-based and inclusive.
  if (PercentileOfArray(data, 50, 0, static_cast<int32_t>(data.size()) - 1, median) != 0) return false;
  TBoolArray above(data.size());
  // Values 1, 5, 2, 6 with median 2 give false, true, false, true: 4 runs with two of each kind,
  // for which p is 1.
  for (size_t i = 0; i < data.size(); ++i) above[i] = data[i] > median;
  return RunsTest(above, p);
}

}  // namespace qel
