// The standard normal distribution and its confidence interval.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "qel/math/Qel_statis/distributions.h"

namespace qel {

double nDistriDensity(double x) { return 0.3989422804014327 * std::exp(-x * x / 2); }

double nDistriIntegral(double x) {
  if (x > 0) return (1 + IncompleteGamma(x * x / 2, 0.5)) / 2;
  return (1 - IncompleteGamma(x * x / 2, 0.5)) / 2;
}

double nDistriQuantile(double p) {
  if (!(p > 0 && p < 1)) return 0;
  const double q = std::min(p, 1 - p);
  const double t = std::sqrt(-2 * std::log(q));
  double z0 =
      t - (2.515517 + 0.802853 * t + 0.010328 * t * t) / (1 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
  if (p < 0.5) z0 = -z0;
  const double w = 0.1 * std::max(0.1, std::fabs(z0));
  double lo = z0 - w;
  double hi = z0 + w;
  // Below p of about 1e-8 the integral is not accurate enough for the tolerance; 200 halvings
  // collapse any bracket of doubles, so the loop ends with the best the integral allows.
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
  return nDistriQuantile(1 - alpha / 2) * StdDev / std::sqrt(static_cast<double>(n));
}

}  // namespace qel
