#include "qel/math/Qel_statis/randgen.h"

#include <algorithm>
#include <cmath>

#include "qel/math/Qel_math1/rounding.h"
#include "qel/math/Qel_statis/distributions.h"
#include "qel/math/internal/probability.h"
#include "qel/platform/rtl/random.h"

namespace qel {

namespace {

constexpr int32_t kRandGenMinResolution = 10;
constexpr int32_t kRandGenMaxResolution = 4000;
constexpr int kRandGenMaxCandidates = 100001;

// The value v of a node that gives the cells it bounds (one or two, of width w) their
// probability mass under the draws' linear interpolation: (rest + cells v) w / 2 = mass, rest
// the sum of those cells' other nodes. Negative where the other nodes alone give more; the mean
// where the doubles overflow. Cells of no width hold 0.
double RandGenNode(double mass, double w, double rest, int cells) {
  if (w == 0) return 0;
  const double mean = mass / w;
  const double v = (2 * mean - rest) / cells;
  return std::isfinite(v) ? v : mean / cells;
}

// A cell whose start the density routine cannot give (it overflows or loses itself below the
// normal doubles): the same for the cell alone, with fNext the density at its end; near a pole
// the density falls, so this lies above the mean, and where rounding or overflow would have it
// otherwise, the mean.
double RandGenOverflowCell(double mass, double w, double fNext) {
  return w == 0 ? 0 : std::max(RandGenNode(mass, w, fNext, 1), mass / w);
}

}  // namespace

TRandGen::TRandGen(TComponent* AOwner) : TComponent(AOwner), FDistVec(static_cast<size_t>(FResolution), 1.0) {}

TRandGen::~TRandGen() = default;

void TRandGen::SetResolution(int32_t value) {
  value = std::clamp(value, kRandGenMinResolution, kRandGenMaxResolution);
  FDistVec.assign(static_cast<size_t>(value), 1.0);
  FResolution = value;
}

double TRandGen::GetProbability(int32_t Idx) const {
  return Idx >= 1 && Idx <= FResolution ? FDistVec[static_cast<size_t>(Idx) - 1] : 0;
}

void TRandGen::SetProbability(int32_t Idx, double Value) {
  if (Idx < 1 || Idx > FResolution) return;
  if (Value < 0) Value = 0;
  if (Value > 1) Value = 1;
  FDistVec[static_cast<size_t>(Idx) - 1] = Value;
}

double TRandGen::GetLambda(int32_t ix) const {
  if (ix < 1) return FLowBorder;
  if (ix > FResolution) return FHighBorder;
  return FLowBorder + (ix - 1) * (FHighBorder - FLowBorder) / FResolution;
}

int32_t TRandGen::IndexOfLambda(double Value) const {
  if (Value < FLowBorder) return 0;
  if (Value > FHighBorder) return FResolution + 1;
  // Equal borders leave no width to divide by: the interval is the single point LowBorder.
  if (FHighBorder == FLowBorder) return Value <= FLowBorder ? 0 : FResolution + 1;
  return IntNeg((Value - FLowBorder) * FResolution / (FHighBorder - FLowBorder)) + 1;
}

double TRandGen::GetRandNum() {
  int32_t i = 1;
  double u = 0;
  for (int count = 1;; ++count) {
    i = qel::Random(FResolution) + 1;
    u = qel::Random();
    const double Di = FDistVec[static_cast<size_t>(i) - 1];
    const double p = i < FResolution ? Di + u * (FDistVec[static_cast<size_t>(i)] - Di) : Di * (1 - u);
    const bool accepted = p >= 1 || p > qel::Random();
    if (accepted || count >= kRandGenMaxCandidates) break;
  }
  return FLowBorder + (i - 1 + u) * (FHighBorder - FLowBorder) / FResolution;
}

void TRandGen::Normalize() {
  const auto [lo, hi] = std::minmax_element(FDistVec.begin(), FDistVec.end());
  const double mn = *lo;
  const double mx = *hi;
  if (mx == mn) return;
  for (double& v : FDistVec) v = (v - mn) / (mx - mn);
}

bool TRandGen::Standardize() {
  // A value that is not finite leaves nothing to divide by (inf / inf, NaN).
  if (!std::all_of(FDistVec.begin(), FDistVec.end(), [](double v) { return std::isfinite(v); })) return false;
  const double mx = *std::max_element(FDistVec.begin(), FDistVec.end());
  if (mx == 0) return false;
  for (double& v : FDistVec) v /= mx;
  return true;
}

template <class F>
void TRandGen::FillShape(F f) {
  for (int32_t i = 1; i <= FResolution; ++i) FDistVec[static_cast<size_t>(i) - 1] = f(GetLambda(i));
}

template <class F, class CDF>
void TRandGen::FillShape(F f, CDF cdf, bool poleAtZero) {
  FillShape(f);
  const int32_t n = FResolution;
  const double w = (FHighBorder - FLowBorder) / n;
  std::vector<double>& D = FDistVec;
  // Cell k (0-based here) runs from lam(k) to lam(k + 1), the last one to HighBorder.
  const auto lam = [&](int32_t k) { return GetLambda(k + 1); };
  const auto node = [&](int32_t k) { return k >= 0 && k < n ? D[static_cast<size_t>(k)] : 0.0; };
  const auto mass = [&](int32_t from, int32_t to) { return cdf(lam(to + 1)) - cdf(lam(from)); };
  // The cells whose start lies less than a cell width from the pole: the one holding it (hold,
  // -1 when the pole lies below LowBorder) and, unless the pole is a cell start, the one after.
  int32_t hold = -2;
  int32_t after = -2;
  if (poleAtZero && w > 0 && std::isfinite(w)) {
    const double t = -FLowBorder / (FHighBorder - FLowBorder) * n;  // in cell widths from LowBorder
    if (t > -1 && t < n) {
      int32_t k = static_cast<int32_t>(std::floor(t));
      while (k >= 0 && lam(k) > 0) --k;  // the starts as the table has them decide
      while (k + 1 < n && lam(k + 1) <= 0) ++k;
      hold = k;
      if (k + 1 < n && (k < 0 ? lam(0) < w : lam(k) < 0)) after = k + 1;
    }
  }
  for (int32_t k = 0; k < n; ++k) {
    double& v = D[static_cast<size_t>(k)];
    if (k == hold || k == after || std::isfinite(v)) continue;
    const double x = lam(k);
    v = RandGenOverflowCell(cdf(x + w) - cdf(x), w, f(x + w));
  }
  if (after >= 0) D[static_cast<size_t>(after)] = std::max(RandGenNode(mass(after, after), w, node(after + 1), 1), 0.0);
  if (hold >= 0) {
    // With the cell before it, whose start lies left of the pole and holds 0: that cell's
    // interpolation rises to this node, and the two together have the probability of this one.
    const int32_t from = std::max(hold - 1, 0);
    const double before = hold > 0 ? node(hold - 1) : 0.0;
    double v = RandGenNode(mass(from, hold), w, before + node(hold + 1), hold - from + 1);
    if (v < 0 && after >= 0) {
      // The pole lies so close to the next start that its node alone gives these cells too
      // much: 0 here, and the cells up to the one after keep their probability together.
      v = 0;
      D[static_cast<size_t>(after)] = std::max(RandGenNode(mass(from, after), w, before + node(after + 1), 2), 0.0);
    }
    D[static_cast<size_t>(hold)] = std::max(v, 0.0);
  }
}

void TRandGen::NormalDistri(double m, double s) {
  FillShape([&](double x) { return std::exp(-(x - m) * (x - m) / 2 / (s * s)); });
}

void TRandGen::tDistri(int32_t df) {
  FillShape([&](double x) { return df < 1 ? 0.0 : numorix_internal::StudentTDensity(x, df); });
}

void TRandGen::Chi2Distri(int32_t df) {
  // Below two degrees of freedom the density is unbounded at 0.
  FillShape([&](double x) { return df < 1 || x < 0 ? 0.0 : numorix_internal::ChiSquareDensity(x, df); },
            [&](double x) { return x <= 0 ? 0.0 : numorix_internal::ChiSquareTails(x, df).Lower; }, df == 1);
}

void TRandGen::FDistri(int32_t df1, int32_t df2) {
  // Below two degrees of freedom in the numerator the density is unbounded at 0.
  FillShape([&](double x) { return df1 < 1 || df2 < 1 || x <= 0 ? 0.0 : numorix_internal::FDensity(x, df1, df2); },
            [&](double x) { return x <= 0 ? 0.0 : numorix_internal::FTails(x, df1, df2).Lower; }, df1 == 1 && df2 >= 1);
}

void TRandGen::WeibullDistri(double beta, double eta) {
  // Below shape 1 the density is unbounded at 0.
  FillShape([&](double x) { return WeibullDensity(x, beta, eta); },
            [&](double x) { return x <= 0 || !(eta > 0) ? 0.0 : -std::expm1(-std::pow(x / eta, beta)); },
            beta > 0 && beta < 1 && eta > 0 && std::isfinite(eta));
}

void TRandGen::UniformDistri() { std::fill(FDistVec.begin(), FDistVec.end(), 1.0); }

}  // namespace qel
