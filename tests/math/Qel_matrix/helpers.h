// Shared by the matrix tests: filling matrices from lists and reading their cells back, and the
// model of the moments.
#pragma once

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "tests/support/matrix_cells.h"

namespace qeltest {

// A 3 x 3 matrix with cell (c, r) = 10 * c + r.
inline void Grid(qel::TMatrix& m) { SetCells(m, 3, 3, {11, 12, 13, 21, 22, 23, 31, 32, 33}); }

// Moment skewness and excess kurtosis of the values against their sample deviation, term by
// term as the statistics define them.
inline void ModelSkewKurt(const std::vector<double>& x, double& Skew, double& Kurt) {
  const double n = static_cast<double>(x.size());
  double mean = 0;
  for (double v : x) mean += v;
  mean /= n;
  double s1 = 0, s2 = 0, s3 = 0, s4 = 0;
  for (double v : x) {
    const double d = v - mean;
    s1 += d;
    s2 += d * d;
    s3 += d * d * d;
    s4 += d * d * d * d;
  }
  const double sd = std::sqrt((s2 - s1 * s1 / n) / (n - 1));
  Skew = s3 / n / (sd * sd * sd);
  Kurt = s4 / n / (sd * sd * sd * sd) - 3;
}

using Log = std::vector<std::string>;

}  // namespace qeltest
