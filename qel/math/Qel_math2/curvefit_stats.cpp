// TCurveFit: descriptive, correlation and rank statistics of the pairs.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <vector>

#include "qel/base/Qel_univconst/constants.h"
#include "qel/math/Qel_math1/kahan.h"
#include "qel/math/Qel_math2/curvefit.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_statis/distributions.h"
#include "qel/platform/rtl/workbuffers.h"

namespace qel {

namespace {

// sqrt(|(Sqq - S^2 / n) / (n - 1)|) of shifted sums; 0 below three values.
double CurveFitStdDev(const TShiftedSums& s, int n) {
  if (n < 3) return 0.0;
  return std::sqrt(std::fabs(s.SquaredDeviations(n) / (n - 1)));
}

// NaN sorts last, so the order stays a strict weak one whatever the data.
bool CurveFitRankLess(double a, double b) { return !std::isnan(a) && (std::isnan(b) || a < b); }

// Ranks of Values (1-based positions in ascending order, tied runs given their mean position);
// Ties += t (t^2 - 1) / 12 for every run of t equal values.
std::vector<double> CurveFitRanks(const std::vector<double>& Values, double& Ties) {
  const size_t n = Values.size();
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return CurveFitRankLess(Values[a], Values[b]); });
  std::vector<double> rank(n);
  Ties = 0.0;
  size_t i = 0;
  while (i < n) {
    size_t j = i + 1;
    while (j < n && Values[order[j]] == Values[order[i]]) ++j;
    const double t = static_cast<double>(j - i);
    const double mean = (static_cast<double>(i + 1) + static_cast<double>(j)) / 2.0;
    for (size_t k = i; k < j; ++k) rank[order[k]] = t >= 2.0 ? mean : static_cast<double>(k + 1);
    if (t >= 2.0) Ties += t * (t * t - 1.0) / 12.0;
    i = j;
  }
  return rank;
}

// ---- Sorting for the rank counts (no NaN reaches them) ----

constexpr size_t kCurveFitSortRun = 32;  // runs put in order by insertion before merging

int64_t CurveFitPairsOf(size_t n) { return static_cast<int64_t>(n) * (static_cast<int64_t>(n) - 1) / 2; }

// Stable merge sort of the n values x (Pairs false) or of the pairs (x[i], y[i]) by x, then y
// (Pairs true); sx and sy are scratch of n values (sy with pairs only). Runs of kCurveFitSortRun
// are put in order by insertion, then merged bottom up. Returns the inversions: places i < j
// whose keys are in descending order (equal keys are none).
template <bool Pairs>
int64_t CurveFitSort(double* x, double* y, double* sx, double* sy, size_t n) {
  const auto less = [](double xa, double ya, double xb, double yb) {
    return xa < xb || (Pairs && xa == xb && ya < yb);
  };
  int64_t inv = 0;
  for (size_t lo = 0; lo < n; lo += kCurveFitSortRun) {
    const size_t hi = std::min(n, lo + kCurveFitSortRun);
    for (size_t i = lo + 1; i < hi; ++i) {
      const double xv = x[i], yv = Pairs ? y[i] : 0.0;
      size_t j = i;
      for (; j > lo && less(xv, yv, x[j - 1], Pairs ? y[j - 1] : 0.0); --j) {
        x[j] = x[j - 1];
        if constexpr (Pairs) y[j] = y[j - 1];
      }
      x[j] = xv;
      if constexpr (Pairs) y[j] = yv;
      inv += static_cast<int64_t>(i - j);
    }
  }
  double *fx = x, *fy = y, *tx = sx, *ty = sy;
  for (size_t w = kCurveFitSortRun; w < n; w *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * w) {
      const size_t mid = std::min(n, lo + w), hi = std::min(n, lo + 2 * w);
      size_t i = lo, j = mid, k = lo;
      // Without branches: which run gives the next value is as good as random for noisy data.
      // The left one first when equal: the merge stays stable.
      while (i < mid && j < hi) {
        const size_t right = less(fx[j], Pairs ? fy[j] : 0.0, fx[i], Pairs ? fy[i] : 0.0);
        const size_t mask = 0 - right;
        const size_t from = i + ((j - i) & mask);
        tx[k] = fx[from];
        if constexpr (Pairs) ty[k] = fy[from];
        ++k;
        inv += static_cast<int64_t>((mid - i) & mask);  // it passes every value left in the left run
        j += right;
        i += 1 - right;
      }
      std::copy(fx + i, fx + mid, tx + k);
      std::copy(fx + j, fx + hi, tx + k + (mid - i));
      if constexpr (Pairs) {
        std::copy(fy + i, fy + mid, ty + k);
        std::copy(fy + j, fy + hi, ty + k + (mid - i));
      }
    }
    std::swap(fx, tx);
    if constexpr (Pairs) std::swap(fy, ty);
  }
  if (fx != x) {
    std::copy(fx, fx + n, x);
    if constexpr (Pairs) std::copy(fy, fy + n, y);
  }
  return inv;
}

}  // namespace

void TCurveFit::CalcStatistics(int& NumData, double& MeanX, double& MeanY, double& StdevX, double& StdevY,
                               double& MeanDiff, double& StdevDiff, double& rxy) const {
  const int n = FNumData;
  MeanX = MeanY = StdevX = StdevY = MeanDiff = StdevDiff = rxy = 0.0;
  NumData = n;
  if (n > 0) {
    MeanX = FS.sumx / n;
    MeanY = FS.sumy / n;
    MeanDiff = FS.sumDiff / n;
  }
  if (n >= 3) {
    StdevX = CurveFitStdDev(FShiftXY.X, n);
    StdevY = CurveFitStdDev(FShiftXY.Y, n);
    StdevDiff = CurveFitStdDev(FShiftDiff, n);
    rxy = GetRxy();
  }
}

double TCurveFit::GetMeanX() const { return FNumData < 1 ? 0.0 : FS.sumx / FNumData; }
double TCurveFit::GetMeanY() const { return FNumData < 1 ? 0.0 : FS.sumy / FNumData; }
double TCurveFit::GetMeanDiff() const { return FNumData < 1 ? 0.0 : FS.sumDiff / FNumData; }
double TCurveFit::GetRMSDiff() const { return FNumData < 1 ? 0.0 : std::sqrt(FS.SumDiffq / FNumData); }
double TCurveFit::GetStdDevX() const { return CurveFitStdDev(FShiftXY.X, FNumData); }
double TCurveFit::GetStdDevY() const { return CurveFitStdDev(FShiftXY.Y, FNumData); }
double TCurveFit::GetStdDevDiff() const { return CurveFitStdDev(FShiftDiff, FNumData); }

double TCurveFit::GetRxy() const {
  const int n = FNumData;
  if (n < 3 || !(FS.sumxq > 0.0) || !(FS.sumyq > 0.0)) return 0.0;
  const double a = FShiftXY.X.SquaredDeviations(n);
  const double b = FShiftXY.Y.SquaredDeviations(n);
  if (a == 0.0 || b == 0.0) return 0.0;
  return FShiftXY.CrossDeviations(n) / std::sqrt(std::fabs(a * b));
}

double TCurveFit::PercentileX(double prob) const {
  return FNumData < 1 ? 0.0 : FData->Percentile(prob, 1, 1, 1, FNumData);
}
double TCurveFit::PercentileY(double prob) const {
  return FNumData < 1 ? 0.0 : FData->Percentile(prob, 2, 1, 2, FNumData);
}

bool TCurveFit::QuartilesX(double& q1, double& q2, double& q3) const {
  return FNumData >= 1 && FData->Quartiles(1, 1, 1, FNumData, q1, q2, q3);
}
bool TCurveFit::QuartilesY(double& q1, double& q2, double& q3) const {
  return FNumData >= 1 && FData->Quartiles(2, 1, 2, FNumData, q1, q2, q3);
}

double TCurveFit::GetSkewnessX() const {
  double s = 0.0, k = 0.0;
  if (FNumData >= 4) FData->SkewKurtSample(1, 1, 1, FNumData, s, k);
  return s;
}
double TCurveFit::GetSkewnessY() const {
  double s = 0.0, k = 0.0;
  if (FNumData >= 4) FData->SkewKurtSample(2, 1, 2, FNumData, s, k);
  return s;
}
double TCurveFit::GetKurtosisX() const {
  double s = 0.0, k = 0.0;
  if (FNumData >= 4) FData->SkewKurtSample(1, 1, 1, FNumData, s, k);
  return k;
}
double TCurveFit::GetKurtosisY() const {
  double s = 0.0, k = 0.0;
  if (FNumData >= 4) FData->SkewKurtSample(2, 1, 2, FNumData, s, k);
  return k;
}

// ---- Rank statistics ----

// Knight's counting: with the pairs in (x, y) order, the discordant pairs of pairs are the
// inversions of y (counted while merge-sorting y), and the ties come from the runs of equal
// values; the concordant ones are what is left. O(n log n) instead of visiting every pair of
// pairs. A pair of pairs is classified by the signs of dx and dy, which is the classification
// by q = dx dy wherever that product means what it should: a product that underflows to 0
// would make two non-zero differences a tie in x and in y, and inf * 0 = NaN would drop a pair
// of pairs tied in one variable. A difference that is NaN (a NaN value, or equal infinities)
// leaves the pair of pairs out, as it leaves out q.
void TCurveFit::BasicRankCounts() {
  int64_t C = 0, D = 0, T1 = 0, T2 = 0;
  const int n = FNumData;
  if (n >= 3) {
    const size_t un = static_cast<size_t>(n);
    const TWorkBuffer work(4 * un);
    double* x = work.get();
    double* y = x + un;
    double* sx = y + un;
    double* sy = sx + un;
    size_t m = 0;
    for (int i = 1; i <= n; ++i) {
      const double xv = FData->GetVal(1, i), yv = FData->GetVal(2, i);
      if (std::isnan(xv) || std::isnan(yv)) continue;  // every difference with it is NaN
      x[m] = xv;
      y[m] = yv;
      ++m;
    }
    CurveFitSort<true>(x, y, sx, sy, m);
    // Runs of equal x, and within them of equal y: pairs of pairs tied in x (n1) and in both
    // (n3). Equal infinite values give NaN differences: those ties count for neither tie count.
    int64_t n1 = 0, n1Finite = 0, n3 = 0, n3FiniteX = 0, n3FiniteY = 0;
    for (size_t i = 0; i < m;) {
      size_t j = i + 1;
      while (j < m && x[j] == x[i]) ++j;
      const int64_t g = CurveFitPairsOf(j - i);
      const bool finiteX = std::isfinite(x[i]);
      n1 += g;
      if (finiteX) n1Finite += g;
      for (size_t k = i; k < j;) {
        size_t l = k + 1;
        while (l < j && y[l] == y[k]) ++l;
        const int64_t t = CurveFitPairsOf(l - k);
        n3 += t;
        if (finiteX) n3FiniteX += t;
        if (std::isfinite(y[k])) n3FiniteY += t;
        k = l;
      }
      i = j;
    }
    D = CurveFitSort<false>(y, nullptr, sy, nullptr, m);
    int64_t n2 = 0, n2Finite = 0;
    for (size_t i = 0; i < m;) {
      size_t j = i + 1;
      while (j < m && y[j] == y[i]) ++j;
      const int64_t g = CurveFitPairsOf(j - i);
      n2 += g;
      if (std::isfinite(y[i])) n2Finite += g;
      i = j;
    }
    C = CurveFitPairsOf(m) - n1 - n2 + n3 - D;
    T1 = n2Finite - n3FiniteY;
    T2 = n1Finite - n3FiniteX;
  }
  FKendallConcord = C;
  FKendallDiscord = D;
  FKendallTies1 = T1;
  FKendallTies2 = T2;
  FKendallValid = true;
}

double TCurveFit::KendallsTau(double& p) {
  if (!FKendallValid) BasicRankCounts();
  const double C = static_cast<double>(FKendallConcord), D = static_cast<double>(FKendallDiscord);
  const double den =
      std::sqrt((C + D + static_cast<double>(FKendallTies1)) * (C + D + static_cast<double>(FKendallTies2)));
  if (den == 0.0) {
    p = 0.0;
    return 0.0;
  }
  const double tau = (C - D) / den;
  const double n = FNumData;
  const double sigma = std::sqrt((4.0 * n + 10.0) / (9.0 * n * (n - 1.0)));
  p = 1.0 - ErfApprox(std::fabs(tau / sigma) / uc_sqrt2);
  return tau;
}

double TCurveFit::GetKruskalGamma() {
  if (!FKendallValid) BasicRankCounts();
  const double C = static_cast<double>(FKendallConcord), D = static_cast<double>(FKendallDiscord);
  return C + D != 0.0 ? (C - D) / (C + D) : 0.0;
}

double TCurveFit::GetSpearman() const {
  const int n = FNumData;
  if (n < 3) return 0.0;
  std::vector<double> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) {
    xs[static_cast<size_t>(i - 1)] = FData->GetVal(1, i);
    ys[static_cast<size_t>(i - 1)] = FData->GetVal(2, i);
  }
  double Tx = 0.0, Ty = 0.0;
  const std::vector<double> rx = CurveFitRanks(xs, Tx);
  const std::vector<double> ry = CurveFitRanks(ys, Ty);
  TKahanSum d2;
  for (size_t i = 0; i < rx.size(); ++i) d2.Add((rx[i] - ry[i]) * (rx[i] - ry[i]));
  const double N3 = static_cast<double>(n) * (static_cast<double>(n) * n - 1.0);
  if (Tx == 0.0 && Ty == 0.0) return 1.0 - 6.0 * d2.Sum / N3;
  if (N3 == 12.0 * Tx || N3 == 12.0 * Ty) return 0.0;
  return (N3 - 6.0 * (d2.Sum + Tx + Ty)) / std::sqrt((N3 - 12.0 * Tx) * (N3 - 12.0 * Ty));
}

// Circular mean in [0, 360). With a cosine sum of exactly 0 the direction is straight up or
// down (90, 270), or undefined when the sine sum is 0 too (0).
double TCurveFit::CalcMeanDegrees(int col) const {
  double S = 0.0, C = 0.0;
  for (int i = 1; i <= FNumData; ++i) {
    const double v = FData->GetVal(col, i) * std::numbers::pi / 180.0;
    S += std::sin(v);
    C += std::cos(v);
  }
  if (C == 0.0) return S > 0.0 ? 90.0 : (S < 0.0 ? 270.0 : 0.0);
  double a = std::atan(S / C) * 180.0 / std::numbers::pi;
  if (C < 0.0)
    a += 180.0;
  else if (S < 0.0)
    a += 360.0;
  // A tiny negative angle plus 360 can round to 360 itself.
  return a >= 360.0 ? 0.0 : a;
}

}  // namespace qel
