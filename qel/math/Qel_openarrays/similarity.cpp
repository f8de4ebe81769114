/*
 * Compares two columns, or two rows taken as objects, of a table stored column by column. The
 * correlation works on shifted sums of two columns, while DistanceOfObjects gathers the sums for
 * all its measures in one pass over a column range and lets the mode pick the formula.
 */
#include "qel/math/Qel_openarrays/similarity.h"

#include <algorithm>
#include <cmath>

#include "qel/math/Qel_math1/moments.h"
#include "qel/math/Qel_openarrays/internal/kernels.h"

namespace qel {

using namespace openarrays_internal;

double PearsonCorrCoeffColsOfArray(const TDouble2DArray& Data, int Col1, int Col2) {
  const Idx cols = static_cast<Idx>(Data.size());
  // A column outside the array has no values: too little data, like fewer than 3 rows.
  if (Col1 < 0 || Col1 >= cols || Col2 < 0 || Col2 >= cols) return 0.0;
  const TDoubleArray& X = Data[static_cast<size_t>(Col1)];
  const TDoubleArray& Y = Data[static_cast<size_t>(Col2)];
  // Ragged columns are cut to the shortest, the first column included.
  const size_t n = std::min({Data[0].size(), X.size(), Y.size()});
  if (n < 3) return 0.0;
  const TShiftedPairSums t = ShiftedPairSumsOf(X.data(), Y.data(), n);
  // No spread (a constant column, one of zeros included) gives 0.
  const double dn = static_cast<double>(n);
  const double Sxx = t.X.SquaredDeviations(dn);
  const double Syy = t.Y.SquaredDeviations(dn);
  if (Sxx == 0 || Syy == 0) return 0.0;
  // fabs keeps the argument of the root from being negative.
  return t.CrossDeviations(dn) / std::sqrt(std::fabs(Sxx * Syy));
}

int DistanceOfObjects(const TDouble2DArray& Data, TDistMode Mode, int Obj1, int Obj2, int LowCol, int HighCol,
                      double& Dist) {
  const auto s = Dims(Data);  // no columns: no rows either
  int res = 0;
  if (Mode == dmUserDef) res = -1;
  // Later checks overwrite earlier codes, so the last failing one is reported: columns 5 to 2 of 4
  // give -4, not -3.
  if (Obj1 < 0 || Obj1 >= s[1] || Obj2 < 0 || Obj2 >= s[1]) res = -2;
  if (LowCol < 0 || LowCol >= s[0] || HighCol < 0 || HighCol >= s[0]) res = -3;
  if (LowCol > HighCol) res = -4;
  Dist = 0;
  if (res != 0) return res;
  double sxy = 0, sxx = 0, syy = 0, sabs = 0, ssq = 0;
  for (Idx c = LowCol; c <= HighCol; ++c) {
    const TDoubleArray& col = Data[static_cast<size_t>(c)];
    if (static_cast<Idx>(col.size()) <= std::max(Obj1, Obj2)) continue;  // ragged: no cell to read
    const double x = col[static_cast<size_t>(Obj1)], y = col[static_cast<size_t>(Obj2)];
    sxy += x * y;
    sxx += x * x;
    syy += y * y;
    sabs += std::fabs(x - y);
    ssq += (x - y) * (x - y);
  }
  switch (Mode) {
    // A similarity, where 1 means alike. Rows {1, 2} and {2, 1} give 4 / (5 + 5 - 4) = 0.667. Two
    // all-zero rows make den 0 and count as alike.
    case dmJaccard: {
      const double den = sxx + syy - sxy;
      Dist = den == 0 ? 1.0 : sxy / den;
      break;
    }
    case dmManhattan: Dist = sabs; break;
    case dmEuclid: Dist = std::sqrt(ssq); break;
    case dmEuclidSqr: Dist = ssq; break;
    // The same rows give 2 * 4 / 10 = 0.8 here.
    case dmDice: {
      const double den = sxx + syy;
      Dist = den == 0 ? 1.0 : 2 * sxy / den;
      break;
    }
    default: break;
  }
  return 0;
}

}  // namespace qel
