// TCurveFit: the linearised models, fitting by model, evaluation, residuals, prediction and
// the regression ANOVA.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "qel/base/Qel_univconst/constants.h"
#include "qel/math/Qel_math2/curvefit.h"
#include "qel/math/Qel_math2/unit.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_openarrays/statistics.h"
#include "qel/math/internal/probability.h"

namespace qel {

namespace {

// What a linearised model needs of every pair, and how it transforms it: v = a + b1 u1 (+ b2 u2).
struct TLinearisation {
  // Name of the public routine, put before the reason in the error text so the message points at
  // the call that failed.
  std::string_view Routine;
  // Domain flags that FitLinearised checks for each pair before it takes a logarithm or a
  // reciprocal.
  bool PosX, PosY, NonZeroX, NonZeroY;
  int Predictors;
};

// The default branch serves rmHoerl, so a new linearised model needs its own case here, in both
// switches of FitLinearised and in EvaluateIntern.
TLinearisation LinearisationOf(TRegModel Model) {
  switch (Model) {
    case rmGaussian: return {"CalcGaussFit", false, true, false, false, 2};
    case rmReciLin: return {"CalcReciLinFit", false, false, false, true, 1};
    case rmHyperbolic: return {"CalcHyperbolicFit", false, false, true, false, 1};
    case rmReciHyperbolic: return {"CalcReciHyperbolicFit", false, false, true, true, 1};
    case rmLog: return {"CalcLogFit", true, false, false, false, 1};
    case rmReciLog: return {"CalcReciLogFit", true, false, false, true, 1};
    case rmPower: return {"CalcPowerFit", true, true, false, false, 1};
    case rmExpo: return {"CalcExpoFit", false, true, false, false, 1};
    default: return {"CalcHoerlFit", true, true, false, false, 2};
  }
}

[[noreturn]] void RaiseLinearised(std::string_view Routine, std::string_view Reason) {
  throw EQELMath2Error(std::string(Routine) + ": " + std::string(Reason));
}

}  // namespace

// Least squares of the transformed pairs, centred on the means of the transformed values (one
// pass for the means, one for the cross products), so large offsets cost no digits.
void TCurveFit::FitLinearised(TRegModel Model, double& k0, double& k1, double& k2, double& FitQual) {
  const TLinearisation L = LinearisationOf(Model);
  k0 = k1 = k2 = FitQual = 0.0;
  const int n = FNumData;
  // FRegMod is reset before the throw, so a failed fit cannot leave the previous model looking
  // valid to GetModelPar or Evaluate.
  auto fail = [&](std::string_view Reason) {
    FRegMod = rmNone;
    RaiseLinearised(L.Routine, Reason);
  };
  if (n < 3) fail("not enough data points");
  constexpr double tiny = 1e-30;  // the running sums' zero
  double mx = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double x = FData->GetVal(1, i), y = FData->GetVal(2, i);
    // The negated comparisons also reject NaN, which a plain x <= 0 would let through.
    if (L.PosX && !(x > 0.0)) fail("x values must be positive");
    if (L.PosY && !(y > 0.0)) fail("y values must be positive");
    if (L.NonZeroX && !(std::fabs(x) > tiny)) fail("x values must not be zero");
    if (L.NonZeroY && !(std::fabs(y) > tiny)) fail("y values must not be zero");
    mx += x;
  }
  // Only the Gaussian uses this mean of x; the other models transform x as it stands.
  mx /= n;

  std::vector<double> u1(static_cast<size_t>(n)), u2(static_cast<size_t>(n)), v(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) {
    const double x = FData->GetVal(1, i), y = FData->GetVal(2, i);
    double a = 0.0, b = 0.0, w = 0.0;
    switch (Model) {
      // Shifting x by its mean before squaring keeps t and t^2 from being nearly proportional. For
      // x = 1001, 1002, 1003, t is -1, 0, 1 and t^2 is 1, 0, 1, so S12 is 0, while the raw x and
      // x^2 would be almost collinear.
      case rmGaussian: a = x - mx, b = a * a, w = std::log(y); break;
      case rmReciLin: a = x, w = 1.0 / y; break;
      case rmHyperbolic: a = 1.0 / x, w = y; break;
      case rmReciHyperbolic: a = 1.0 / x, w = 1.0 / y; break;
      case rmLog: a = std::log(x), w = y; break;
      case rmReciLog: a = std::log(x), w = 1.0 / y; break;
      case rmPower: a = std::log(x), w = std::log(y); break;
      case rmExpo: a = x, w = std::log(y); break;
      default: a = x, b = std::log(x), w = std::log(y); break;
    }
    u1[static_cast<size_t>(i - 1)] = a;
    // Models with one predictor store 0 here, so m2, S12, S22 and S2v stay 0 and the shared
    // formulas below hold for them too.
    u2[static_cast<size_t>(i - 1)] = b;
    v[static_cast<size_t>(i - 1)] = w;
  }
  double m1 = 0.0, m2 = 0.0, mv = 0.0;
  for (size_t i = 0; i < v.size(); ++i) {
    m1 += u1[i];
    m2 += u2[i];
    mv += v[i];
  }
  m1 /= n;
  m2 /= n;
  mv /= n;
  double S11 = 0.0, S12 = 0.0, S22 = 0.0, S1v = 0.0, S2v = 0.0, Svv = 0.0;
  for (size_t i = 0; i < v.size(); ++i) {
    const double d1 = u1[i] - m1, d2 = u2[i] - m2, dv = v[i] - mv;
    S11 += d1 * d1;
    S12 += d1 * d2;
    S22 += d2 * d2;
    S1v += d1 * dv;
    S2v += d2 * dv;
    Svv += dv * dv;
  }
  double b1 = 0.0, b2 = 0.0;
  if (L.Predictors == 1) {
    if (S11 == 0.0) fail("not enough distinct x values");
    b1 = S1v / S11;
  } else {
    // Predictors that rounding alone keeps apart (two distinct x for three parameters) count
    // as dependent.
    const double det = S11 * S22 - S12 * S12;
    // The test is relative: det / (S11 S22) is 1 minus the squared correlation of the two
    // predictors, so the scale of x does not matter. For a Gaussian with x = 0, 0, 2, the
    // deviations of t^2 are 2/3 of those of t, and det is 0 apart from rounding.
    if (!(det > 1e-13 * S11 * S22)) fail("not enough distinct x values");
    // Cramer's rule on the two centred normal equations; the intercept drops out of them and is
    // recovered from the means afterwards.
    b1 = (S1v * S22 - S2v * S12) / det;
    b2 = (S2v * S11 - S1v * S12) / det;
  }
  const double a = mv - b1 * m1 - b2 * m2;
  // Share of the variation of the transformed v that the fit explains, not of y itself. When all v
  // are equal there is nothing to explain, and the quality is set to 1 instead of dividing by 0.
  FitQual = Svv != 0.0 ? (b1 * S1v + b2 * S2v) / Svv : 1.0;

  switch (Model) {
    case rmGaussian:
      // ln y = a + b1 t + b2 t^2 with t = x - mx.
      if (b2 == 0.0) fail("width is infinite");
      // Completing the square turns a + b1 t + b2 t^2 into ln k0 - (x - k1)^2 / k2. With a = 0, b1
      // = 2, b2 = -1 and mx = 5, k0 = exp(1), k1 = 6 and k2 = 1. A positive b2 gives a negative
      // k2, and the curve then has a minimum at k1 rather than a peak.
      k0 = std::exp(a - b1 * b1 / (4.0 * b2));
      k1 = mx - b1 / (2.0 * b2);
      k2 = -1.0 / b2;
      break;
    case rmPower:
    case rmExpo:
      k0 = std::exp(a);
      k1 = b1;
      break;
    case rmHoerl:
      k0 = std::exp(a);
      // The fitted slope is ln k1, as ln y = ln k0 + x ln k1 + k2 ln x; EvaluateIntern takes the
      // logarithm again.
      k1 = std::exp(b1);
      k2 = b2;
      break;
    default:
      k0 = a;
      k1 = b1;
      break;
  }
  ClearModelParams();
  FModR2 = FitQual;
  FModPars[0][0] = k0;
  FModPars[0][1] = k1;
  FModPars[0][2] = k2;
  // Set after the parameters, because readers take any value but rmNone as a sign that FModPars
  // can be used.
  FRegMod = Model;
}

void TCurveFit::CalcGaussFit(double& k0, double& k1, double& k2, double& FitQual) {
  FitLinearised(rmGaussian, k0, k1, k2, FitQual);
}
void TCurveFit::CalcHoerlFit(double& k0, double& k1, double& k2, double& FitQual) {
  FitLinearised(rmHoerl, k0, k1, k2, FitQual);
}
void TCurveFit::CalcReciLinFit(double& k0, double& k1, double& FitQual) {
  // A placeholder for the shared signature; it comes back 0 for the models with one predictor.
  double k2 = 0.0;
  FitLinearised(rmReciLin, k0, k1, k2, FitQual);
}
void TCurveFit::CalcHyperbolicFit(double& k0, double& k1, double& FitQual) {
  double k2 = 0.0;
  FitLinearised(rmHyperbolic, k0, k1, k2, FitQual);
}
void TCurveFit::CalcReciHyperbolicFit(double& k0, double& k1, double& FitQual) {
  double k2 = 0.0;
  FitLinearised(rmReciHyperbolic, k0, k1, k2, FitQual);
}
void TCurveFit::CalcLogFit(double& k0, double& k1, double& FitQual) {
  double k2 = 0.0;
  FitLinearised(rmLog, k0, k1, k2, FitQual);
}
void TCurveFit::CalcReciLogFit(double& k0, double& k1, double& FitQual) {
  double k2 = 0.0;
  FitLinearised(rmReciLog, k0, k1, k2, FitQual);
}
void TCurveFit::CalcPowerFit(double& k0, double& k1, double& FitQual) {
  double k2 = 0.0;
  FitLinearised(rmPower, k0, k1, k2, FitQual);
}
void TCurveFit::CalcExpoFit(double& k0, double& k1, double& FitQual) {
  double k2 = 0.0;
  FitLinearised(rmExpo, k0, k1, k2, FitQual);
}

// ---- Fitting by model ----

void TCurveFit::FitModel(TRegModel Model, int Order) {
  // The results in these locals are discarded: the fit routines store the model in the members
  // themselves.
  double k0 = 0.0, k1 = 0.0, k2 = 0.0, q = 0.0;
  TDoubleArray coeffs;
  bool nearSingular = false;
  switch (Model) {
    // CalcLinFit returns the slope first, so k1 and k0 are passed in that order to keep k0 the
    // intercept.
    case rmLinear: CalcLinFit(k1, k0, q); break;
    case rmParabolic: CalcParabolFit(k0, k1, k2, q); break;
    case rmPolynomial: CalcPolyFit(Order, coeffs, q, nearSingular); break;
    // k0 serves as XShift and enters as 0, which asks for centring on the mean of x.
    case rmCenteredPoly: CalcCenteredPolyFit(Order, coeffs, k0, q, nearSingular); break;
    case rmLinearOrigin: CalcLinFitThroughOrigin(k1, q); break;
    // The locals receive radius, centre x, centre y, whereas FModPars holds centre x, centre y,
    // radius, the order FillResiduals reads.
    case rmCircle: CalcCircleFit(k0, k1, k2); break;
    case rmGaussian:
    case rmHoerl:
    case rmReciLin:
    case rmHyperbolic:
    case rmReciHyperbolic:
    case rmLog:
    case rmReciLog:
    case rmPower:
    case rmExpo: FitLinearised(Model, k0, k1, k2, q); break;
    case rmNone: ClearModelParams(); break;
  }
}

// A circle has no y(x): its residuals are the radial distances from the fitted circle.
void TCurveFit::FillResiduals() {
  FResids.assign(static_cast<size_t>(FNumData), 0.0);
  for (int i = 1; i <= FNumData; ++i) {
    const double x = FData->GetVal(1, i), y = FData->GetVal(2, i);
    double e = 0.0;
    // Positive outside the circle, negative inside: for centre (0, 0) and radius 5, the pair (6,
    // 8) gives 10 - 5 = 5.
    if (FRegMod == rmCircle)
      e = std::hypot(x - FModPars[0][0], y - FModPars[0][1]) - FModPars[0][2];
    else
      e = y - EvaluateIntern(FRegMod, x);
    FResids[static_cast<size_t>(i - 1)] = e;
  }
}

int TCurveFit::CalcRegModel(TRegModel RegModel, int PolyOrder) {
  // Must come before the REG_MINDP lookup, which a value outside the enumeration would index past
  // its end.
  if (RegModel >= kRegModelCount) return -2;
  int result = 0;
  if (FNumData < REG_MINDP[RegModel]) result = -1;
  if (RegModel == rmNone) result = -2;
  if (result != 0) return result;
  const bool polynomial = RegModel == rmPolynomial || RegModel == rmCenteredPoly;
  // A polynomial counts as held only with the same order, and a model whose pairs changed since
  // its fit is fitted again.
  const bool held = RegModel == FRegMod && (!polynomial || PolyOrder == FPolyOrder) && !FModelStale;
  if (!held) FitModel(RegModel, PolyOrder);
  // An aborted polynomial fit leaves no model to describe.
  if (FRegMod == rmNone) return -2;
  // Filled even when the model was already held, since a direct call such as CalcLogFit stores a
  // model without residuals.
  FillResiduals();
  return 0;
}

void TCurveFit::RefitIfStale() {
  // Empty residuals mean nobody has asked for them yet, so the refit is left to CalcRegModel,
  // which sees the stale flag itself.
  if (!FModelStale || FRegMod == rmNone || FResids.empty()) return;
  try {
    // Model and order are passed by value, so the fit may reset the members while it still works
    // with the old choice.
    FitModel(FRegMod, FPolyOrder);
  } catch (const EQELMath2Error&) {
    // The remaining pairs may be too few or unsuitable for the model; the residual getters then
    // report 0 instead of raising.
    ClearModelParams();
    return;
  }
  if (FRegMod == rmNone)
    ClearModelParams();
  else
    FillResiduals();
}

// ---- Evaluation ----

double TCurveFit::EvaluateIntern(TRegModel Model, double x) const {
  const double k0 = FModPars[0][0], k1 = FModPars[0][1], k2 = FModPars[0][2];
  switch (Model) {
    case rmLinear: return k0 + k1 * x;
    case rmParabolic: return k0 + k1 * x + k2 * x * x;
    case rmGaussian: return k0 * std::exp(-(x - k1) * (x - k1) / k2);
    case rmReciLin: {
      const double den = k0 + k1 * x;
      // At a pole the largest double stands in for the value; Predict recognises such results by
      // their size and skips the pair.
      return den == 0.0 ? uc_MaxDouble : 1.0 / den;
    }
    case rmHyperbolic: return x == 0.0 ? uc_MaxDouble : k0 + k1 / x;
    case rmReciHyperbolic: {
      // Written as x / (k0 x + k1) so that x = 0 gives 0 for a nonzero k1, without forming 1 / x.
      const double den = k0 * x + k1;
      return den == 0.0 ? uc_MaxDouble : x / den;
    }
    case rmLog: return x > 0.0 ? k0 + k1 * std::log(x) : -uc_MaxDouble;
    case rmReciLog: {
      if (!(x > 0.0)) return -uc_MaxDouble;
      const double den = k0 + k1 * std::log(x);
      return den == 0.0 ? uc_MaxDouble : 1.0 / den;
    }
    case rmPower: return k0 * std::pow(x, k1);
    case rmExpo: return k0 * std::exp(k1 * x);
    case rmHoerl: return k0 * std::exp(x * std::log(k1)) * std::exp(k2 * std::log(x));
    case rmPolynomial:
    case rmCenteredPoly: {
      const double u = Model == rmCenteredPoly ? x - FXShift : x;
      // Keeps the index inside FModPars whatever order is stored.
      const int p = std::clamp(FPolyOrder, 0, kMaxPolyOrder);
      double y = FModPars[0][p];
      // Horner's scheme from the highest power down: coefficients 1, 2, 3 at u = 2 give 3, then 3
      // * 2 + 2 = 8, then 8 * 2 + 1 = 17.
      for (int j = p - 1; j >= 0; --j) y = y * u + FModPars[0][j];
      return y;
    }
    case rmLinearOrigin: return k1 * x;
    case rmNone:
    case rmCircle: break;
  }
  return 0.0;
}

int TCurveFit::Predict(TRegModel RegModel, double XVal, double p, int PolyOrder, double& PredVal, double& PredIv,
                       double& ConfIv) {
  int result = 0;
  // The later checks overwrite the earlier ones, so rmNone wins over too few pairs, and that over
  // a bad p. The output arguments stay untouched on these returns.
  if (!(p >= 0.5 && p < 1.0)) result = -1;
  if (RegModel >= kRegModelCount || FNumData < REG_MINDP[RegModel]) result = -2;
  if (RegModel == rmNone) result = -3;
  if (result != 0) return result;
  result = CalcRegModel(RegModel, PolyOrder);
  if (result != 0) return result;
  PredVal = EvaluateIntern(RegModel, XVal);
  const int n = FNumData;
  const double mx = FS.sumx / n;
  double Sxx = 0.0, SSE = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double x = FData->GetVal(1, i);
    const double yh = EvaluateIntern(RegModel, x);
    // Leaves out pairs where the model has a pole or lies outside its domain; one such value
    // squared would overflow SSE. NaN fails the comparison as well.
    if (std::fabs(yh) < uc_MaxDouble / 2) {
      Sxx += (x - mx) * (x - mx);
      SSE += (FData->GetVal(2, i) - yh) * (FData->GetVal(2, i) - yh);
    }
  }
  // No degrees of freedom, no spread of x, or no y(x) at all: the intervals are undefined.
  if (n - 2 <= 0 || Sxx == 0.0 || RegModel == rmCircle) {
    // PredVal is already set here, so this -2 comes with a value, unlike the -2 for too few pairs.
    PredIv = ConfIv = 0.0;
    return -2;
  }
  // The straight-line formulas with n - 2 degrees of freedom are applied whichever model was
  // fitted.
  const double s = std::sqrt(SSE / (n - 2));
  // p is the two-sided level, so 0.95 leaves 0.025 in each tail; the absolute value makes the sign
  // of the quantile irrelevant.
  const double q = std::fabs(numorix_internal::StudentTQuantile((1.0 - p) / 2.0, n - 2));
  // Grows with the distance from the mean of x. For x = 1, 2, 3, 4 and XVal = 4.5, it is 1/4 + 4/5
  // = 1.05; the prediction interval adds 1 for the scatter of a single new value.
  const double lever = 1.0 / n + (XVal - mx) * (XVal - mx) / Sxx;
  PredIv = s * std::sqrt(lever + 1.0) * q;
  ConfIv = s * std::sqrt(lever) * q;
  return 0;
}

// ---- Model parameters and residuals ----

double TCurveFit::GetModelPar(int ix, int iy) const {
  if (ix != 1 && ix != 2) return -1.0;
  // Row 0 holds the parameters and row 1 their p-values. Nothing is refitted here, so after
  // RemoveStatValue or FlipXY the values are those of the earlier fit.
  if (iy >= 0 && iy <= kMaxPolyOrder && FRegMod != rmNone) return FModPars[ix - 1][iy];
  return ix == 1 ? 0.0 : -1.0;
}

double TCurveFit::GetResidual(int ix) {
  RefitIfStale();
  // Bounded by the residuals rather than by FNumData, as a directly fitted model may have none.
  if (FRegMod == rmNone || ix < 1 || ix > static_cast<int>(FResids.size())) return 0.0;
  return FResids[static_cast<size_t>(ix - 1)];
}

double TCurveFit::GetStdDevResidual() {
  RefitIfStale();
  double sd = 0.0;
  if (StdDevArray(FResids, 0, static_cast<int>(FResids.size()) - 1, sd) != 0) return 0.0;
  return sd;
}

// ---- ANOVA ----

void TCurveFit::CalcAnovaReg(int NumVars, bool IncludeConst, int& dfreg, int& dfres, int& dftotal, double& SSE,
                             double& SSR, double& SST, double& MSE, double& MSR, double& F) const {
  const int n = FNumData;
  dfreg = NumVars;
  double m = 0.0;
  if (IncludeConst) {
    dftotal = n - 1;
    // The mean of the observed values serves both SSR and SST; without a constant m stays 0 and
    // both become plain sums of squares.
    m = n > 0 ? FS.sumx / n : 0.0;
  } else {
    dftotal = n;
  }
  dfres = dftotal - dfreg;
  SSE = FS.SumDiffq;
  // Sum of (y - m)^2 expanded into running sums. Observed 1, 3 and estimated 1.5, 2.5 give m = 2
  // and SSR = 8.5 - 16 + 8 = 0.5; SST is 10 - 16 + 8 = 2.
  SSR = FS.sumyq - 2.0 * m * FS.sumy + n * m * m;
  SST = FS.sumxq - 2.0 * m * FS.sumx + n * m * m;
  // A mean square without degrees of freedom is undefined; 0 stands for it and F is then 0.
  MSE = dfres > 0 ? SSE / dfres : 0.0;
  MSR = dfreg > 0 ? SSR / dfreg : 0.0;
  // Tested before MSE, so a zero MSR gives 0 even when MSE is 0 too; otherwise a zero MSE yields
  // 1e10 in place of an infinite F.
  if (MSR == 0.0 || dfres <= 0)
    F = 0.0;
  else if (MSE == 0.0)
    F = 1e10;
  else
    F = MSR / MSE;
}

}  // namespace qel
