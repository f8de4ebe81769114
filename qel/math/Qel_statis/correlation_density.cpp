// Adaptive Gaussian kernel density estimate.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "qel/base/Qel_univconst/constants.h"
#include "qel/math/Qel_statis/correlation.h"
#include "qel/math/Qel_vector/vector.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

int32_t EstimateProbDensity(TVector* data, TVector* density, double xLow, double xHigh, double width, double radius,
                            int32_t numPoints, int32_t& ixMin, int32_t& ixMax, const TOnPercentDoneEvent& onProgress) {
  int32_t result = 0;
  if (numPoints < 10 || numPoints > 10000) result = -1;
  if (width <= 0) result = -2;
  if (radius <= 0) result = -3;
  if (data == nullptr || density == nullptr) result = -4;
  if (result != 0) return result;

  data->SortElems(true, 0, 0);
  const int n = data->NrOfElem();
  std::vector<double> x(static_cast<size_t>(n) + 1);  // x[1..n]
  for (int i = 1; i <= n; ++i) x[static_cast<size_t>(i)] = data->GetVal(i);
  const double total = static_cast<double>(n) + numPoints;
  int64_t step = 0;
  auto progress = [&] {
    ++step;
    if (onProgress) onProgress(nullptr, static_cast<int>(Round(static_cast<double>(step) / total * 100)));
  };

  // Local scale: the mean of the gaps met walking down from i + 1 and up from i - 1 while the
  // values stay within radius of x(i). Only gaps between two values count, so the scale does not
  // depend on where the data sit.
  std::vector<double> L(static_cast<size_t>(n) + 1, radius);
  for (int i = 1; i <= n; ++i) {
    double sum = 0;
    int c = 0;
    for (int j = std::min(i + 1, n); j >= 2 && std::fabs(x[j] - x[i]) < radius; --j) {
      sum += x[j] - x[j - 1];
      ++c;
    }
    for (int j = std::max(i - 1, 1); j <= n - 1 && std::fabs(x[j] - x[i]) < radius; ++j) {
      sum += x[j + 1] - x[j];
      ++c;
    }
    if (c > 0) L[i] = sum != 0 ? sum / c : radius / c;
    progress();
  }

  density->Resize(numPoints + 1);
  ixMin = 0;
  ixMax = 0;
  double dmax = 0, dmin = uc_MaxDouble;
  for (int p = 0; p <= numPoints; ++p) {
    const double xp = xLow + p * (xHigh - xLow) / numPoints;
    double sum = 0;
    for (int i = 1; i <= n; ++i) {
      double w = width * L[i];
      if (w == 0) w = width;
      const double z = (xp - x[i]) / w;
      sum += std::exp(-z * z / 2) / w;
    }
    const double d = sum * uc_sqrt2pitom1 / n;
    density->SetVal(p + 1, d);
    if (d > dmax) {
      dmax = d;
      ixMax = p + 1;
    }
    if (d < dmin) {
      dmin = d;
      ixMin = p + 1;
    }
    progress();
  }
  return 0;
}

}  // namespace qel
