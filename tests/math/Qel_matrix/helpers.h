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

namespace qeltest {

// Size nc x nr and the cells column by column, set before any handler is attached.
template <class M>
void SetCells(M& m, int nc, int nr, std::initializer_list<double> Cells) {
  m.Resize(nc, nr);
  auto it = Cells.begin();
  for (int c = 1; c <= nc; ++c)
    for (int r = 1; r <= nr; ++r) m.SetVal(c, r, static_cast<decltype(m.GetVal(1, 1))>(*it++));
}

// A 3 x 3 matrix with cell (c, r) = 10 * c + r.
inline void Grid(qel::TMatrix& m) { SetCells(m, 3, 3, {11, 12, 13, 21, 22, 23, 31, 32, 33}); }

// The cells column by column.
template <class M>
auto CellsOf(const M& m) {
  std::vector<decltype(m.GetVal(1, 1))> v;
  for (int c = 1; c <= m.NrOfColumns(); ++c)
    for (int r = 1; r <= m.NrOfRows(); ++r) v.push_back(m.GetVal(c, r));
  return v;
}

// nc x nr cells drawn uniformly from [-1, 1) by a seeded generator.
inline void FillRandom(qel::TMatrix& m, int nc, int nr, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> d(-1.0, 1.0);
  m.Resize(nc, nr);
  for (int c = 1; c <= nc; ++c)
    for (int r = 1; r <= nr; ++r) m.SetVal(c, r, d(gen));
}

inline std::vector<double> ValuesOf(const qel::TVector& v) {
  std::vector<double> x;
  for (int i = 1; i <= v.NrOfElem(); ++i) x.push_back(v.GetVal(i));
  return x;
}

inline bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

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
