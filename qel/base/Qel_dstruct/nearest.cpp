/*
 * Scans the whole array once, keeping the smallest difference so far and its index, for doubles
 * and for integers.
 */
#include "qel/base/Qel_dstruct/nearest.h"

#include <cmath>
#include <cstdlib>

#include "qel/base/Qel_univconst.h"

namespace qel {

int IndexOfNearestArrayValue(double x, std::span<const double> Data) {
  int best = -1;
  double bestDiff = uc_MaxDouble;
  for (size_t i = 0; i < Data.size(); ++i) {
    const double d = std::fabs(Data[i] - x);
    // The strict comparison keeps the first of equal differences and is false for NaN.
    if (d < bestDiff) {
      bestDiff = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

int IndexOfNearestArrayValue(int x, std::span<const int> Data) {
  int best = -1;
  double bestDiff = uc_MaxDouble;
  for (size_t i = 0; i < Data.size(); ++i) {
    // Differences can reach 4294967295, beyond int but exact in a double.
    const auto d = static_cast<double>(std::llabs(int64_t{Data[i]} - x));
    if (d < bestDiff) {
      bestDiff = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

}  // namespace qel
