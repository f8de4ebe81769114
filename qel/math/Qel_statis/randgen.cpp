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
  return Position(ix - 1);
}

double TRandGen::Position(double t) const {
  double x = FLowBorder + t * (FHighBorder - FLowBorder) / FResolution;
  if (!std::isfinite(x)) {
    // The borders' difference, or its multiple, overflows: weighting the borders keeps each
    // term within their magnitude.
    const double s = t / FResolution;
    x = (1 - s) * FLowBorder + s * FHighBorder;
  }
  // Rounding may step past a border.
  const double lo = std::min(FLowBorder, FHighBorder);
  const double hi = std::max(FLowBorder, FHighBorder);
  if (x < lo) x = lo;
  if (x > hi) x = hi;
  return x;
}

double TRandGen::CellWidth() const {
  const double w = (FHighBorder - FLowBorder) / FResolution;
  return std::isfinite(w) ? w : FHighBorder / FResolution - FLowBorder / FResolution;
}

int32_t TRandGen::IndexOfLambda(double Value) const {
  if (Value < FLowBorder) return 0;
  if (Value > FHighBorder) return FResolution + 1;
  // Equal borders leave no width to divide by: the interval is the single point LowBorder.
  if (FHighBorder == FLowBorder) return Value <= FLowBorder ? 0 : FResolution + 1;
  double t = (Value - FLowBorder) * FResolution / (FHighBorder - FLowBorder);
  // Halves keep the differences of borders beyond half the doubles' range finite.
  if (!std::isfinite(t)) t = (Value / 2 - FLowBorder / 2) / (FHighBorder / 2 - FLowBorder / 2) * FResolution;
  return IntNeg(t) + 1;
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
  return Position(i - 1 + u);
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
  const double w = CellWidth();
  std::vector<double>& D = FDistVec;
  // Node k (0-based here) is the start of cell k; node n, the end of the last cell, is 0.
  const auto lam = [&](int32_t k) { return GetLambda(k + 1); };
  const auto node = [&](int32_t k) { return k >= 0 && k < n ? D[static_cast<size_t>(k)] : 0.0; };
  const bool pole = poleAtZero && w > 0 && std::isfinite(w) && FHighBorder > 0;
  // LowBorder at or above 0: node 0 when it lies less than a cell width above the pole.
  bool startNode = false;
  // LowBorder below 0: node z, the first at or above 0, starting at 0 or ending the cell holding
  // 0, and the node after it (z = -1: none).
  int32_t z = -1;
  if (pole && FLowBorder >= 0) {
    const double t = -FLowBorder / (FHighBorder - FLowBorder) * n;  // in cell widths from LowBorder
    startNode = t > -1 && lam(0) < w;
  } else if (pole) {
    z = static_cast<int32_t>(std::min(std::ceil(-FLowBorder / w), static_cast<double>(n)));
    while (z > 0 && lam(z - 1) >= 0) --z;  // the starts as the table has them decide
    while (z < n && lam(z) < 0) ++z;
  }
  for (int32_t k = 0; k < n; ++k) {
    double& v = D[static_cast<size_t>(k)];
    if ((startNode && k == 0) || (z >= 0 && (k == z || k == z + 1)) || std::isfinite(v)) continue;
    const double x = lam(k);
    v = RandGenOverflowCell(cdf(x + w) - cdf(x), w, f(x + w));
  }
  // The first cell gets its probability F(end) - F(start) from its start node.
  if (startNode) D[0] = std::max(RandGenNode(cdf(lam(1)) - cdf(lam(0)), w, node(1), 1), 0.0);
  // Node z holds 0, so nothing is drawn below 0, and node z + 1 gives the two cells after node z
  // together the probability from 0 to their end. One node cannot give each its own: the first
  // draws less, the second more. Where one cell or none remains after node z, the table holds
  // no probability.
  if (z >= 0 && z < n) {
    D[static_cast<size_t>(z)] = 0;
    if (z + 1 < n) D[static_cast<size_t>(z) + 1] = std::max(RandGenNode(cdf(lam(z + 2)), w, node(z + 2), 2), 0.0);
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
