// The standard normal distribution and its confidence interval.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "qel/math/Qel_statis/distributions.h"
#include "qel/math/internal/probability.h"

namespace qel {

double nDistriDensity(double x) { return 0.3989422804014327 * std::exp(-x * x / 2); }

double nDistriIntegral(double x) {
  const double P = IncompleteGamma(x * x / 2, 0.5);
  if (x > 0) return (1 + P) / 2;
  // 1 - P keeps P's relative 1e-8 only while P is at most 1/2 (x >= -0.6745); below, the
  // difference loses digits down to none at x = -8.3, and the distribution layer's lower tail
  // takes over.
  if (P <= 0.5) return (1 - P) / 2;
  return numorix_internal::NormalTails(x).Lower;
}

double nDistriQuantile(double p) {
  if (!(p > 0 && p < 1)) return 0;
  // Near 1 the stopping rule |P - p| / p < 1e-8 is an absolute 1e-8; the lower half meets it
  // relative to the tail, and 1 - p is exact above 1/2.
  if (p > 0.5) return -nDistriQuantile(1 - p);
  const double q = std::min(p, 1 - p);
  const double t = std::sqrt(-2 * std::log(q));
  double z0 =
      t - (2.515517 + 0.802853 * t + 0.010328 * t * t) / (1 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
  if (p < 0.5) z0 = -z0;
  const double w = 0.1 * std::max(0.1, std::fabs(z0));
  double lo = z0 - w;
  double hi = z0 + w;
  // 200 halvings collapse any bracket of doubles: for subnormal p, where the tolerance cannot
  // be met, the loop ends with the best the doubles allow.
  double mid = z0;
  for (int it = 0; it < 200; ++it) {
    mid = (lo + hi) / 2;
    const double P = nDistriIntegral(mid);
    if (P > p)
      hi = mid;
    else
      lo = mid;
    if (std::fabs(P - p) / p < 1e-8) break;
  }
  return mid;
}

double ConfidenceInterval(double alpha, double StdDev, int32_t n) {
  // The quantile at 1 - alpha / 2 by its symmetry: 1 - alpha / 2 itself would round alpha away.
  return -nDistriQuantile(alpha / 2) * StdDev / std::sqrt(static_cast<double>(n));
}

}  // namespace qel
