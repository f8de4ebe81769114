/*
 * Picks out a single suspect value in a sample and measures how far a sample strays from the
 * standard normal curve. Most work runs on plain arrays: the vector forms copy their elements out
 * through one helper that turns null into an empty array, then shift any reported position from
 * 0-based to 1-based. Both outlier tests compute a statistic first and name a position only when
 * it exceeds a critical value. The normality distances need ascending data, so sorting comes
 * before any standardising and before the distance itself.
 */
#include "qel/math/Qel_statis/outliertests.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "qel/math/Qel_math1/moments.h"
#include "qel/math/Qel_openarrays/algorithms.h"
#include "qel/math/Qel_statis/distributions.h"
#include "qel/math/Qel_vector/vector.h"
#include "qel/math/internal/probability.h"

namespace qel {

namespace {

#include "qel/math/Qel_statis/internal/deandixontable.inc"

// Mean and sample variance (divisor n - 1, 0 for one value) of n >= 1 values, from sums shifted
// by the first value so that an offset costs no digits.
void OutlierMeanVar(std::span<const double> x, double& mean, double& variance) {
  TShiftedSums s(x[0]);
  for (double v : x) s.Add(v);
  const double n = static_cast<double>(x.size());
  mean = s.Mean(n);
  // Rounding can push the sum of squares slightly below 0; the clamp keeps the callers' square
  // root from becoming NaN.
  variance = x.size() > 1 ? std::max(0.0, s.SquaredDeviations(n)) / (n - 1) : 0.0;
}

// The Kolmogorov-Smirnov distance of sorted values from the standard normal distribution.
double KSDistanceOfSorted(std::span<const double> x) {
  const double n = static_cast<double>(x.size());
  double d = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double phi = nDistriIntegral(x[i]);
    // The empirical distribution jumps at x[i] from i/n to (i + 1)/n, so both sides of the step
    // are compared. A single value 0 has phi 0.5 and gives 0.5 from either side.
    d = std::max({d, std::fabs((static_cast<double>(i) + 1) / n - phi), std::fabs(static_cast<double>(i) / n - phi)});
  }
  return d;
}

// The array sort of the tests: clears AbortMathProc, may end early; its result does not matter.
void SortForOutlierTests(TDoubleArray& data) {
  TIntArray ix;
  SortArray(true, data, ix);
}

TDoubleArray OutlierTestElements(const TVector* v) {
  TDoubleArray a;
  if (v != nullptr) v->CopyToArray(a, 1, v->NrOfElem(), 0);
  return a;
}

}  // namespace

double DeanDixonCriticalValues(int32_t n, TSignifLevelEx alpha) {
  // The table's first row is for n = 3, so n - 3 runs from 0 to 97; the checks must come before
  // the indexing.
  if (n < 3 || n > 100 || alpha > Dot500) return -1.0;
  return kDeanDixonTable[n - 3][alpha];
}

int32_t DeanDixonTest(const TDoubleArray& data, TSignifLevelEx alpha, double& statistic) {
  statistic = 0;
  const int n = static_cast<int>(data.size());
  if (n < 3) throw EQELStatisError("DeanDixonTest: number of data points is too low");
  if (n > 100) throw EQELStatisError("DeanDixonTest: number of data points is too high");
  TDoubleArray s = data;
  SortForOutlierTests(s);
  auto x = [&](int i) { return s[static_cast<size_t>(i - 1)]; };  // 1-based
  // Tied values can make a range 0; the ratio then counts as 0 instead of dividing by zero.
  auto ratio = [](double num, double den) { return den == 0 ? 0.0 : num / den; };
  double low, high;
  // For 1, 2, 3, 10 the low ratio is 1/9 and the high one 7/9, so 10 is the suspect. Larger
  // samples leave values at the far end out of the range, so that a second extreme there masks the
  // suspect less.
  if (n <= 7) {
    low = ratio(x(2) - x(1), x(n) - x(1));
    high = ratio(x(n) - x(n - 1), x(n) - x(1));
  } else if (n <= 10) {
    low = ratio(x(2) - x(1), x(n - 1) - x(1));
    high = ratio(x(n) - x(n - 1), x(n) - x(2));
  } else if (n <= 13) {
    low = ratio(x(3) - x(1), x(n - 1) - x(1));
    high = ratio(x(n) - x(n - 2), x(n) - x(2));
  } else {
    low = ratio(x(3) - x(1), x(n - 2) - x(1));
    high = ratio(x(n) - x(n - 2), x(n) - x(3));
  }
  const bool atHigh = high > low;
  statistic = atHigh ? high : low;
  const double suspect = atHigh ? x(n) : x(1);
  if (!(statistic > DeanDixonCriticalValues(n, alpha))) return -1;
  // The sorted copy has lost the original positions, so the suspect is looked up in the caller's
  // order. Exact comparison works because sorting only moves the values.
  for (int i = 0; i < n; ++i)
    if (data[static_cast<size_t>(i)] == suspect) return i;
  return -1;
}

int32_t DeanDixonTest(const TVector* data, TSignifLevelEx alpha, double& statistic) {
  const int32_t ix = DeanDixonTest(OutlierTestElements(data), alpha, statistic);
  return ix >= 0 ? ix + 1 : -1;
}

double GrubbsCriticalValues(int32_t n, double alpha, bool twoSided) {
  if (!(alpha > 0 && alpha < 1) || n < 3) return -1.0;
  const double m = twoSided ? 2.0 : 1.0;
  const double df = n - 2.0;
  // the upper quantile as minus the lower one, so that small levels keep their digits
  const double t = -numorix_internal::StudentTQuantile(alpha / (m * n), df);
  // sqrt(t^2 / (n - 2 + t^2)) without t^2, which overflows for small levels
  return (n - 1.0) / std::sqrt(static_cast<double>(n)) / std::sqrt(1 + df / t / t);
}

namespace {

// G and outlier must be preset by the caller, since data without spread return before either is
// written.
int32_t GrubbsOnValues(std::span<const double> x, double mean, double variance, double alpha, double& G,
                       int32_t& outlier) {
  const double s = std::sqrt(variance);
  if (!(s > 0)) return 0;
  int32_t at = 0;
  // Starting below any possible distance lets the first value set g; the strict comparison then
  // keeps the earliest of equal distances.
  double g = -1;
  for (size_t i = 0; i < x.size(); ++i) {
    const double d = std::fabs(x[i] - mean) / s;
    if (d > g) {
      g = d;
      at = static_cast<int32_t>(i);
    }
  }
  G = g;
  if (G > GrubbsCriticalValues(static_cast<int32_t>(x.size()), alpha, true)) outlier = at;
  return 0;
}

}  // namespace

int32_t GrubbsTest(const TVector* data, double alpha, double& G, int32_t& outlier) {
  G = 0;
  outlier = -1;
  // Null becomes n = 0 and leaves with -2 before data is dereferenced.
  const int n = data != nullptr ? data->NrOfElem() : 0;
  if (n < 4) return -2;
  if (!(alpha > 0 && alpha < 1)) return -1;
  double mean, variance;
  data->MeanVar(1, n, mean, variance);
  const TDoubleArray x = OutlierTestElements(data);
  const int32_t r = GrubbsOnValues(x, mean, variance, alpha, G, outlier);
  if (outlier >= 0) ++outlier;
  return r;
}

int32_t GrubbsTest(const TDoubleArray& data, double alpha, double& G, int32_t& outlier) {
  G = 0;
  outlier = -1;
  if (data.size() < 4) return -2;
  if (!(alpha > 0 && alpha < 1)) return -1;
  double mean, variance;
  OutlierMeanVar(data, mean, variance);
  return GrubbsOnValues(data, mean, variance, alpha, G, outlier);
}

double PerformKSNormalityTest(TVector* data, bool sorted) {
  if (data == nullptr) return 0.0;
  // With sorted true the order is not checked; unordered data would pair values with the wrong
  // ranks.
  if (!sorted) data->SortElems(true, 0, 0);
  return KSDistanceOfSorted(OutlierTestElements(data));
}

double PerformKSNormalityTest(TDoubleArray& data, bool sorted) {
  if (data.empty()) return 0.0;
  if (!sorted) SortForOutlierTests(data);
  return KSDistanceOfSorted(data);
}

double PerformLillieforsTest(TVector* data, bool sorted) {
  if (data == nullptr) return 0.0;
  if (!sorted) data->SortElems(true, 0, 0);
  double mean, sd;
  // Subtracting the mean and dividing by a positive deviation keeps the ascending order, so no
  // second sort is needed.
  data->Standardize(mean, sd);
  return KSDistanceOfSorted(OutlierTestElements(data));
}

double PerformLillieforsTest(TDoubleArray& data, bool sorted) {
  if (data.empty()) return 0.0;
  if (!sorted) SortForOutlierTests(data);
  double mean, variance;
  OutlierMeanVar(data, mean, variance);
  double s = std::sqrt(variance);
  // Equal values such as 5, 5, 5 then all become 0, and the distance is 0.5 rather than NaN.
  if (s == 0) s = 1;
  for (double& v : data) v = (v - mean) / s;
  return KSDistanceOfSorted(data);
}

}  // namespace qel
