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

// The value of a cell of width w whose start is a pole of the density: the one that gives the
// cell its probability mass under the draws' linear interpolation towards the next start,
// (value + fNext) w / 2 = mass. Near a pole the density falls, so this lies above the mean
// mass / w; where rounding would have it otherwise, the mean. A cell of no width holds 0.
double RandGenPoleCell(double mass, double w, double fNext) {
  if (w == 0) return 0;
  const double mean = mass / w;
  const double v = 2 * mean - fNext;
  return std::isfinite(v) && v >= mean ? v : mean;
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
void TRandGen::FillShape(F f, CDF cdf) {
  FillShape(f);
  const double w = (FHighBorder - FLowBorder) / FResolution;
  for (int32_t i = 1; i <= FResolution; ++i) {
    double& v = FDistVec[static_cast<size_t>(i) - 1];
    if (std::isfinite(v)) continue;
    const double lambda = GetLambda(i);
    v = RandGenPoleCell(cdf(lambda + w) - cdf(lambda), w, f(lambda + w));
  }
}

void TRandGen::NormalDistri(double m, double s) {
  FillShape([&](double x) { return std::exp(-(x - m) * (x - m) / 2 / (s * s)); });
}

void TRandGen::tDistri(int32_t df) {
  FillShape([&](double x) { return df < 1 ? 0.0 : numorix_internal::StudentTDensity(x, df); });
}

void TRandGen::Chi2Distri(int32_t df) {
  // One degree of freedom has a pole at 0.
  FillShape([&](double x) { return df < 1 || x < 0 ? 0.0 : numorix_internal::ChiSquareDensity(x, df); },
            [&](double x) { return x <= 0 ? 0.0 : numorix_internal::ChiSquareTails(x, df).Lower; });
}

void TRandGen::FDistri(int32_t df1, int32_t df2) {
  FillShape([&](double x) { return df1 < 1 || df2 < 1 || x <= 0 ? 0.0 : numorix_internal::FDensity(x, df1, df2); });
}

void TRandGen::WeibullDistri(double beta, double eta) {
  // A shape below 1 overflows the density at starts just above 0, e.g. 1e-320.
  FillShape([&](double x) { return WeibullDensity(x, beta, eta); },
            [&](double x) { return x <= 0 || !(eta > 0) ? 0.0 : -std::expm1(-std::pow(x / eta, beta)); });
}

void TRandGen::UniformDistri() { std::fill(FDistVec.begin(), FDistVec.end(), 1.0); }

}  // namespace qel
