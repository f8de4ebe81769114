// Kolmogorov-Smirnov and Lilliefors p-values and critical values.
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "qel/math/Qel_math1/polynomials.h"
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/math/Qel_statis/distributions.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

// Critical values of the one-sample statistic, rows n = 1..20 by level; row 0 holds the levels.
constexpr std::array<std::array<double, 5>, 21> kKSCriticalTable = {{
    {0.2, 0.15, 0.1, 0.05, 0.01},         // levels
    {0.9, 0.925, 0.95, 0.975, 0.995},     // n = 1
    {0.684, 0.726, 0.776, 0.842, 0.929},  // n = 2
    {0.565, 0.597, 0.642, 0.708, 0.828},  // n = 3
    {0.494, 0.525, 0.564, 0.624, 0.733},  // n = 4
    {0.446, 0.474, 0.51, 0.565, 0.669},   // n = 5
    {0.41, 0.436, 0.47, 0.521, 0.618},    // n = 6
    {0.381, 0.405, 0.438, 0.486, 0.577},  // n = 7
    {0.358, 0.381, 0.411, 0.457, 0.543},  // n = 8
    {0.339, 0.36, 0.388, 0.432, 0.514},   // n = 9
    {0.322, 0.342, 0.368, 0.41, 0.49},    // n = 10
    {0.307, 0.326, 0.352, 0.391, 0.468},  // n = 11
    {0.295, 0.313, 0.338, 0.375, 0.45},   // n = 12
    {0.284, 0.302, 0.325, 0.361, 0.433},  // n = 13
    {0.274, 0.292, 0.314, 0.349, 0.418},  // n = 14
    {0.266, 0.283, 0.304, 0.338, 0.404},  // n = 15
    {0.258, 0.274, 0.295, 0.328, 0.392},  // n = 16
    {0.25, 0.266, 0.286, 0.318, 0.381},   // n = 17
    {0.244, 0.259, 0.278, 0.309, 0.371},  // n = 18
    {0.237, 0.252, 0.272, 0.301, 0.363},  // n = 19
    {0.231, 0.246, 0.264, 0.294, 0.356},  // n = 20
}};

// c(alpha) of the asymptotic critical value c / sqrt(n).
constexpr std::array<double, 5> kKSAsymptoticFactor = {1.073, 1.138, 1.224, 1.358, 1.628};

constexpr std::array<double, 7> kLillieforsP1 = {6.32207539843126,   -17.1398870006148, 38.42812675101057,
                                                 -45.93241384693391, 7.88697700041829,  29.79317711037858,
                                                 -18.48090137098585};
constexpr std::array<double, 7> kLillieforsP2 = {12.940399038404,   -53.458334259532, 186.923866119699,
                                                 -410.582178349305, 517.377862566267, -343.581476222384,
                                                 92.123451358715};

// KSQuantile's correction converges linearly; it takes some ten to a hundred steps.
constexpr int kKSQuantileMaxSteps = 1000;

// Q = H^power with its decimal exponent e, by recursive squaring; entries beyond 1e140 are
// scaled down by 1e-140 after each squaring step.
void KSMatrixPower(TMatrix& H, int32_t power, TMatrix& Q, int64_t& e) {
  if (power == 1) {
    Q.Clone(&H);
    e = 0;
    return;
  }
  TMatrix B;
  int64_t eHalf = 0;
  {
    TMatrix half;  // released before the next product
    KSMatrixPower(H, power / 2, half, eHalf);
    half.Multiply(&half, &B);
  }
  if (power % 2 == 1)
    H.Multiply(&B, &Q);
  else
    Q.Clone(&B);
  e = 2 * eHalf;
  const int centre = H.NrOfColumns() / 2;
  if (Q.GetVal(centre, centre) > 1e140) {
    Q.SMult(1e-140);
    e += 140;
  }
}

}  // namespace

double LillieforsPValue(int32_t n, double D) {
  if (n < 6) return -1.0;
  double nn = n;
  if (n > 100) {
    D = D * std::pow(nn / 100, 0.49);
    nn = 100;
  }
  const double m = nn + 2.78019;
  const double q =
      -7.01256 * D * D * m + 2.99587 * D * std::sqrt(m) - 0.122119 + 0.97498 / std::sqrt(nn) + 1.67997 / nn;
  return std::exp(q < 0 ? q : 0);
}

double LillieforsQuantile(int32_t n, double alpha) {
  if (n < 1) return -1.0;
  const double x = 1 - alpha;
  const double a = Polynomial(kLillieforsP1, 6, x);
  const double b = Polynomial(kLillieforsP2, 6, x);
  return 1 / std::sqrt(a * n + b);
}

double KSPValue(int32_t n, double d) {
  if (n < 1) return -1.0;
  if (d <= 0) return 1.0;
  const double s = d * d * n;
  if (s > 7.24 || (s > 3.76 && n > 99))
    return 2 * std::exp(-(2.000071 + 0.331 / std::sqrt(static_cast<double>(n)) + 1.409 / n) * s);
  const int64_t k = Trunc(n * d) + 1;
  const int m = static_cast<int>(2 * k - 1);
  const double h = static_cast<double>(k) - n * d;
  TMatrix H;
  H.Resize(m, m);
  // H(i, j) is row i, column j: the cell (j, i)
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) H.SetVal(j, i, i - j + 1 >= 0 ? 1 : 0);
  for (int i = 1; i <= m; ++i) {
    H.SetVal(1, i, H.GetVal(1, i) - std::pow(h, i));
    H.SetVal(i, m, H.GetVal(i, m) - std::pow(h, m - i + 1));
  }
  if (2 * h - 1 > 0) H.SetVal(1, m, H.GetVal(1, m) + std::pow(2 * h - 1, m));
  std::vector<double> factorial(static_cast<size_t>(m) + 1, 1.0);
  for (int g = 1; g <= m; ++g) factorial[static_cast<size_t>(g)] = factorial[static_cast<size_t>(g) - 1] * g;
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j)
      if (i - j + 1 > 0) H.SetVal(j, i, H.GetVal(j, i) / factorial[static_cast<size_t>(i - j + 1)]);
  TMatrix Q;
  int64_t e = 0;
  KSMatrixPower(H, n, Q, e);
  double v = Q.GetVal(static_cast<int>(k), static_cast<int>(k));
  for (int32_t i = 1; i <= n; ++i) {
    v = v * i / n;
    if (v < 1e-140) {
      v *= 1e140;
      e -= 140;
    }
  }
  if (v != 0) v *= std::pow(10.0, static_cast<double>(e));
  return 1 - v;
}

double KolmogSmir1SampleTestStat(int32_t n, TSignifLevel alpha) {
  if (n < 1) return -1.0;
  if (n <= 20) return kKSCriticalTable[static_cast<size_t>(n)][alpha];
  return kKSAsymptoticFactor[alpha] / std::sqrt(static_cast<double>(n));
}

double KSQuantile(int32_t n, TSignifLevel alpha) {
  if (n < 1) return -1.0;
  const double level = kKSCriticalTable[0][alpha];
  double d = KolmogSmir1SampleTestStat(n, alpha);
  double delta = KSPValue(n, d) - level;
  for (int step = 0; std::fabs(delta) > 0.0001 && step < kKSQuantileMaxSteps; ++step) {
    d = d * (1 + delta);
    delta = KSPValue(n, d) - level;
  }
  return d;
}

}  // namespace qel
