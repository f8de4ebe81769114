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
  const double mx = *std::max_element(FDistVec.begin(), FDistVec.end());
  if (mx == 0) return false;
  for (double& v : FDistVec) v /= mx;
  return true;
}

template <class F>
void TRandGen::FillShape(F f) {
  for (int32_t i = 1; i <= FResolution; ++i) FDistVec[static_cast<size_t>(i) - 1] = f(GetLambda(i));
}

void TRandGen::NormalDistri(double m, double s) {
  FillShape([&](double x) { return std::exp(-(x - m) * (x - m) / 2 / (s * s)); });
}

void TRandGen::tDistri(int32_t df) {
  FillShape([&](double x) { return df < 1 ? 0.0 : numorix_internal::StudentTDensity(x, df); });
}

void TRandGen::Chi2Distri(int32_t df) {
  FillShape([&](double x) { return df < 1 || x < 0 ? 0.0 : numorix_internal::ChiSquareDensity(x, df); });
}

void TRandGen::FDistri(int32_t df1, int32_t df2) {
  FillShape([&](double x) { return df1 < 1 || df2 < 1 || x <= 0 ? 0.0 : numorix_internal::FDensity(x, df1, df2); });
}

void TRandGen::WeibullDistri(double beta, double eta) {
  FillShape([&](double x) { return WeibullDensity(x, beta, eta); });
}

void TRandGen::UniformDistri() { std::fill(FDistVec.begin(), FDistVec.end(), 1.0); }

}  // namespace qel
