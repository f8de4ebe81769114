#include "qel/math/Qel_statis/correlation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "qel/math/Qel_math1/moments.h"
#include "qel/math/Qel_math1/sort.h"
#include "qel/math/Qel_openarrays/distributions.h"
#include "qel/math/Qel_openarrays/search.h"
#include "qel/math/internal/probability.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/workbuffers.h"

namespace qel {

namespace {

#include "qel/math/Qel_statis/internal/dwtables.inc"

}  // namespace

int32_t PearsonCorrCoeff(const TDoubleArray& x, const TDoubleArray& y, double& r) {
  if (x.size() != y.size()) return -2;
  if (x.size() < 3) return -1;
  const double n = static_cast<double>(x.size());
  const TShiftedPairSums s = ShiftedPairSumsOf(x.data(), y.data(), x.size());
  const double sxx = s.X.SquaredDeviations(n), syy = s.Y.SquaredDeviations(n);
  r = 0;
  if (sxx != 0 && syy != 0) r = std::clamp(s.CrossDeviations(n) / std::sqrt(std::fabs(sxx * syy)), -1.0, 1.0);
  return 0;
}

int32_t CorrTest(const TDoubleArray& x, const TDoubleArray& y, double rho0, double& r, double& p) {
  int32_t result = PearsonCorrCoeff(x, y, r);
  if (!(rho0 >= -1 && rho0 <= 1)) result = -3;  // NaN too
  if (result != 0) return result;
  const double df = static_cast<double>(x.size()) - 2;
  if (r == rho0) {
    p = 1;
  } else if (r * r < 1 && rho0 * rho0 < 1) {
    const double t = (r - rho0) * std::sqrt(df) / std::sqrt((1 - r * r) * (1 - rho0 * rho0));
    p = std::min(1.0, 2 * numorix_internal::StudentTTails(std::fabs(t), df).Upper);
  } else {
    // A perfect correlation, seen or supposed, that differs from the other one.
    p = 0;
  }
  return 0;
}

int32_t TheilSenEstimator(const TDoubleArray& x, const TDoubleArray& y, double& slope, double& intercept,
                          double& slopeLow, double& slopeHigh, double& interceptLow, double& interceptHigh) {
  const size_t n = y.size();
  if (n < 3) return -1;
  if (x.size() != n) return -2;
  if (!IsMonotone(x)) return -3;
  const int32_t result = n < 10 ? -4 : 0;
  const size_t m = n * (n - 1) / 2;
  // The slopes in a work buffer kept between calls (n = 3000 needs 36 MB, whose pages would
  // otherwise be faulted in anew by every call); every one is written before the sort reads it.
  const TWorkBuffer work(m);
  double* const s = work.get();
  double* out = s;
  for (size_t i = 0; i + 1 < n; ++i) {
    const double xi = x[i], yi = y[i];
    for (size_t j = i + 1; j < n; ++j) *out++ = x[j] == xi ? 1e99 : (y[j] - yi) / (x[j] - xi);
  }
  SortArray(std::span<double>(s, m), true);
  auto at = [&](int64_t k) { return s[static_cast<size_t>(k - 1)]; };  // 1-based
  const auto mm = static_cast<int64_t>(m);
  slope = mm % 2 == 1 ? at((mm + 1) / 2) : (at(mm / 2) + at(mm / 2 + 1)) / 2;
  TDoubleArray resid;
  resid.reserve(n);
  auto interceptOf = [&](double b) {
    resid.clear();
    for (size_t i = 0; i < n; ++i) resid.push_back(y[i] - b * x[i]);
    return PercentileArray(50, resid);
  };
  intercept = interceptOf(slope);
  const double nd = static_cast<double>(n);
  const double c = 1.96 * std::sqrt(nd * (nd - 1) * (2 * nd + 5) / 18);
  const int64_t u = std::min(Round((static_cast<double>(mm) + c) / 2 + 1), mm);
  const int64_t l = std::max(Round((static_cast<double>(mm) - c) / 2), int64_t{1});
  slopeHigh = at(u);
  slopeLow = at(l);
  interceptLow = interceptOf(slopeLow);
  interceptHigh = interceptOf(slopeHigh);
  return result;
}

double DurbinWatson(const TDoubleArray& residuals) {
  const size_t n = residuals.size();
  if (n < 3) return 2.0;
  // The sums run on the residuals times 2^-k, 2^k just above the largest magnitude so far: exact,
  // so the quotient is that of the plain sums wherever those stay in the doubles, while no square
  // overflows (residuals from 1.3e154 on, or a difference beyond the doubles) nor underflows
  // (below 1.5e-154). A larger magnitude rescales the sums by a power of two.
  int k = -1074;
  double limit = std::numeric_limits<double>::denorm_min();  // 2^k
  double num = 0, den = 0, prev = 0;
  for (size_t i = 0; i < n; ++i) {
    const double e = residuals[i];
    const double m = std::fabs(e);
    if (m >= limit) {
      if (std::isinf(m)) return std::numeric_limits<double>::quiet_NaN();
      const int k2 = std::ilogb(m) + 1;
      num = std::ldexp(num, 2 * (k - k2));
      den = std::ldexp(den, 2 * (k - k2));
      prev = std::ldexp(prev, k - k2);
      k = k2;
      limit = std::ldexp(1.0, k);  // infinite for k = 1024
    }
    const double v = std::ldexp(e, -k);
    if (i > 0) {
      const double d = v - prev;
      num += d * d;
    }
    den += v * v;
    prev = v;
  }
  return den == 0 ? 0.0 : num / den;
}

bool DurbinWatsonCrit5pct(int32_t n, int32_t k, double& dL, double& dU) {
  if (k < 1 || k > 20 || n < 5 || n > 2000 || n - k < 5) return false;
  if (n <= 100) {
    dL = kDWLower[n - 6][k - 1];
    dU = kDWUpper[n - 6][k - 1];
    return true;
  }
  const double base = 2 + numorix_internal::NormalQuantile(0.05) * std::sqrt(4.0 / n);
  if (n > 500) {
    const double* c = kDWTail[k - 1];
    dL = base + 1 / (c[0] + c[1] * n);
    dU = base + 1 / (c[2] + c[3] * n);
    return true;
  }
  const double* c = n <= 200 ? kDWBand1[k - 1] : kDWBand2[k - 1];
  const double t = n <= 200 ? n - 150.0 : n - 350.0;
  double cl = 0, cu = 0;
  for (int j = 6; j >= 0; --j) {
    cl = cl * t + c[j];
    cu = cu * t + c[7 + j];
  }
  dL = base + cl;
  dU = base + cu;
  return true;
}

double AkaikeInfCrit(int32_t n, int32_t k, double rss) { return n * std::log(rss / n) + 2.0 * k; }

double GiniCoeff(const TDoubleArray& data) {
  const size_t n = data.size();
  if (n == 0) return 0.0;
  double sum = 0;
  for (double v : data) {
    if (std::isnan(v)) return v;
    sum += v;
  }
  if (sum == 0) return 0.0;
  // Sum over ordered pairs of |x(i) - x(j)| = 2 sum (2k - n - 1) x(k) over the sorted values;
  // the coefficients sum to 0, so the smallest value can be taken off first (no offset cancels).
  TDoubleArray s = data;
  std::sort(s.begin(), s.end());
  double pairs = 0;
  for (size_t k = 0; k < n; ++k) pairs += (2.0 * static_cast<double>(k) + 1 - static_cast<double>(n)) * (s[k] - s[0]);
  return 2 * pairs / (2 * static_cast<double>(n) * sum);
}

int32_t PercentileOfArray(const TDoubleArray& data, double perc, int32_t first, int32_t last, double& value) {
  value = 0;
  const auto len = static_cast<int64_t>(data.size());
  int32_t result = 0;
  if (first < 0 || first >= len || last < 0 || last >= len) result = -1;
  if (first > last) result = -3;
  if (perc < 0 || perc > 100) result = -2;
  if (result != 0) return result;
  TDoubleArray part(data.begin() + first, data.begin() + last + 1);
  const auto m = static_cast<int32_t>(part.size());
  const auto k = static_cast<int32_t>(std::min<int64_t>(Round(perc * m / 100), m - 1));
  value = QuickSelect(std::span<double>(part), std::max(k, 0), 0, m - 1);
  return 0;
}

}  // namespace qel
