// TCurveFit: the pairs and their running sums, and the fits of lines, parabolas, polynomials and
// circles.

#include "qel/math/Qel_math2/curvefit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <utility>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/base/Qel_univconst/constants.h"
#include "qel/math/Qel_math1/moments.h"
#include "qel/math/Qel_math2/leastsquares.h"
#include "qel/math/Qel_math2/unit.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "qel/math/internal/probability.h"

namespace qel {

namespace {

// Below this magnitude an argument counts as zero for the reciprocal sums.
constexpr double kCurveFitTiny = 1e-30;
// Both the initial row count of the pair store and the step by which it grows.
constexpr int kCurveFitGrowRows = 1000;

[[noreturn]] void RaiseCurveFit(std::string_view Routine, std::string_view Reason) {
  throw EQELMath2Error(std::string(Routine) + ": " + std::string(Reason));
}

}  // namespace

// The matrix must exist before Init, which fills it with zeros.
TCurveFit::TCurveFit(TComponent* AOwner) : TComponent(AOwner) {
  FData = std::make_unique<TMatrix>();
  FData->Resize(2, kCurveFitGrowRows);
  Init();
}

TCurveFit::~TCurveFit() = default;

// Clears the shifts along with the sums; the next first pair chooses new ones.
void TCurveFit::ClearSums() {
  FS = {};
  FShiftXY = {};
  FShiftDiff = {};
}

void TCurveFit::Init() {
  ClearSums();
  FNumData = 0;
  FPSplineFQ = 0.0;
  FErrIndic = 0;
  FData->Fill(0.0);
  // The limits start inverted, so the first pair replaces all four.
  FMinX = FMinY = DBL_MAX;
  FMaxX = FMaxY = -DBL_MAX;
  ClearModelParams();
}

void TCurveFit::ClearModelParams() {
  FRegMod = rmNone;
  FPolyOrder = 0;
  FResids.clear();
  FModR2 = 0.0;
  FXShift = 0.0;
  FModelStale = false;
  for (int i = 0; i <= kMaxPolyOrder; ++i) {
    FModPars[0][i] = 0.0;
    // Row 0 holds coefficients and row 1 their p-values. As a p-value cannot be negative, -1 marks
    // one that was not computed.
    FModPars[1][i] = -1.0;
  }
}

// Sign is +1 to add the pair's terms and -1 to take them out again: the same guards and the
// same substitutes either way, so a removal undoes an entry up to rounding. Only an entry sets
// the error flags.
void TCurveFit::ApplyPairTerms(double x, double y, double Sign) {
  const bool adding = Sign > 0.0;
  auto flag = [&](TCurveFitError e) {
    // Flags accumulate as bits, so one pair can raise several and later valid pairs do not clear
    // them.
    if (adding) FErrIndic = static_cast<TCurveFitErrors>(FErrIndic | (1u << e));
  };
  auto add = [Sign](double& Sum, double Term) { Sum += Sign * Term; };
  const double t = kCurveFitTiny;
  const double M = uc_MaxReal;
  TSums& s = FS;

  // The first pair becomes the origin of the shifted sums. A removal must not move it, even when
  // that first pair is the one removed, because the remaining terms were formed with it.
  if (adding && FNumData == 0) {
    FShiftXY = TShiftedPairSums(x, y);
    FShiftDiff = TShiftedSums(x - y);
  }
  // Deviations from the first pair keep digits that raw sums lose: x values 1000001 and 1000003
  // give shifted squares adding to 4, where the raw squares add to about 2e12.
  const double sx = x - FShiftXY.X.Shift, sy = y - FShiftXY.Y.Shift, sd = (x - y) - FShiftDiff.Shift;
  add(FShiftXY.X.Sum, sx);
  add(FShiftXY.X.SumSq, sx * sx);
  add(FShiftXY.Y.Sum, sy);
  add(FShiftXY.Y.SumSq, sy * sy);
  add(FShiftXY.SumXY, sx * sy);
  add(FShiftDiff.Sum, sd);
  add(FShiftDiff.SumSq, sd * sd);

  // Raw power sums, kept beside the shifted ones; the circle fit works from these without reading
  // the pairs again.
  add(s.sumx, x);
  add(s.sumy, y);
  add(s.sumxq, x * x);
  add(s.sumyq, y * y);
  add(s.sumDiff, x - y);
  add(s.SumDiffq, (x - y) * (x - y));
  add(s.sumxy, x * y);
  add(s.sumx2y, x * x * y);
  add(s.sumxy2, y * y * x);
  add(s.sumx3, x * x * x);
  add(s.sumy3, y * y * y);
  add(s.sumx4, x * x * x * x);
  add(s.sumy4, y * y * y * y);

  // Reciprocals need a magnitude above 1e-30. Otherwise uc_MaxReal stands in for 1/x or 1/y, so
  // the reciprocal sums still take a term for such a pair, and the flag tells that they did.
  const bool xNonZero = std::fabs(x) > t;
  const bool yNonZero = std::fabs(y) > t;
  if (yNonZero) {
    add(s.sum1byy, 1.0 / y);
    add(s.sum1byyq, 1.0 / (y * y));
    add(s.sumxbyy, x / y);
    // Stands for 1/x in the term 1/(xy), so a zero x enters as uc_MaxReal / y.
    double a = M;
    if (xNonZero)
      a = 1.0 / x;
    else
      flag(cfeXEQ0);
    add(s.sum1byxy, a / y);
  } else {
    flag(cfeYEQ0);
    add(s.sum1byy, M);
    add(s.sum1byyq, M * M);
    add(s.sumxbyy, x * M);
    if (xNonZero) {
      add(s.sum1byxy, M / x);
    } else {
      add(s.sum1byxy, M);
      flag(cfeXEQ0);
    }
  }

  if (xNonZero) {
    add(s.sum1byx, 1.0 / x);
    add(s.sum1byxq, 1.0 / (x * x));
    add(s.sumybyx, y / x);
  } else {
    flag(cfeXEQ0);
    add(s.sum1byx, M);
    add(s.sum1byxq, M * M);
    add(s.sumybyx, y * M);
  }

  // Logarithms have no substitute: a pair with x at or below zero adds nothing to these sums. They
  // may therefore cover fewer pairs than FNumData, which cfeXLE0 signals.
  if (x > 0.0) {
    const double lx = std::log(x);
    add(s.sumlnx, lx);
    add(s.sumlnxq, lx * lx);
    add(s.sumylnx, y * lx);
    add(s.sumxlnx, x * lx);
    add(s.sumyqlnx, y * y * lx);
    if (yNonZero)
      add(s.sumlnxbyy, lx / y);
    else
      flag(cfeYEQ0);
    // The mixed term needs both logarithms, so y is tested here as well although the block is
    // about x.
    if (y > t)
      add(s.sumlnxlny, lx * std::log(y));
    else
      flag(cfeYLE0);
  } else {
    flag(cfeXLE0);
  }

  // Mirror image of the block for x. The product of both logarithms is not repeated here, since it
  // would then count twice.
  if (y > 0.0) {
    const double ly = std::log(y);
    add(s.sumlny, ly);
    add(s.sumylny, y * ly);
    add(s.sumlnyq, ly * ly);
    add(s.sumxlny, x * ly);
    add(s.sumxqlny, x * x * ly);
    if (xNonZero)
      add(s.sumlnybyx, ly / x);
    else
      flag(cfeXEQ0);
  } else {
    flag(cfeYLE0);
  }
}

void TCurveFit::AdjustSums(double x, double y) {
  FMinX = std::min(FMinX, x);
  FMinY = std::min(FMinY, y);
  FMaxX = std::max(FMaxX, x);
  FMaxY = std::max(FMaxY, y);
  ApplyPairTerms(x, y, 1.0);
}

int TCurveFit::EnterStatValue(double x, double y) {
  // Grown before the sums take the pair, so a refused allocation leaves them as they were.
  if (FNumData >= FData->NrOfRows()) FData->Resize(2, FData->NrOfRows() + kCurveFitGrowRows);
  // Must precede the increment of FNumData: ApplyPairTerms recognises the first pair by a count of
  // 0 and sets the shifts then.
  AdjustSums(x, y);
  ++FNumData;
  FData->SetVal(1, FNumData, x);
  FData->SetVal(2, FNumData, y);
  // The splines and rank counts were computed from the old pairs and must be formed again. The
  // fitted model is discarded outright, whereas a removal keeps it and marks it stale.
  FSplineValid = FKendallValid = FPenSplineValid = false;
  ClearModelParams();
  return FNumData;
}

void TCurveFit::RemoveStatValue(int ix) {
  if (ix >= 1 && ix <= FNumData) {
    // Reads the pair from its row, so it has to run before the later rows move up over it.
    ApplyPairTerms(FData->GetVal(1, ix), FData->GetVal(2, ix), -1.0);
    // Closes the gap to keep the pairs in entry order in rows 1 to FNumData. Pairs after ix get an
    // index one lower, so a caller removing several should go from the highest index down.
    for (int r = ix; r < FNumData; ++r) {
      FData->SetVal(1, r, FData->GetVal(1, r + 1));
      FData->SetVal(2, r, FData->GetVal(2, r + 1));
    }
    FData->SetVal(1, FNumData, 0.0);
    FData->SetVal(2, FNumData, 0.0);
    --FNumData;
    // With no pair left, this drops the old origin and any rounding residue in the shifted sums.
    if (FNumData == 0) {
      FShiftXY = {};
      FShiftDiff = {};
    }
    if (FRegMod != rmNone) FModelStale = true;
  }
  // Also reached for an index out of range, which changes no pair but still forces the cached
  // results to be computed again.
  FSplineValid = FKendallValid = FPenSplineValid = false;
}

// Exchanges the roles of x and y without a new pass over the pairs, by swapping each sum with its
// mirror image. Sums symmetric in x and y, such as sumxy, sum1byxy, sumlnxlny and SumDiffq, stay
// as they are. A new unsymmetric sum in TSums needs its own swap here.
void TCurveFit::FlipXY() {
  TSums& s = FS;
  std::swap(FMinX, FMinY);
  std::swap(FMaxX, FMaxY);
  std::swap(s.sumx, s.sumy);
  std::swap(s.sumxq, s.sumyq);
  std::swap(s.sumx2y, s.sumxy2);
  std::swap(s.sumx3, s.sumy3);
  std::swap(s.sumx4, s.sumy4);
  std::swap(s.sum1byy, s.sum1byx);
  std::swap(s.sum1byyq, s.sum1byxq);
  std::swap(s.sumxbyy, s.sumybyx);
  std::swap(s.sumlnx, s.sumlny);
  std::swap(s.sumlnxq, s.sumlnyq);
  std::swap(s.sumylnx, s.sumxlny);
  std::swap(s.sumxlnx, s.sumylny);
  std::swap(s.sumlnxbyy, s.sumlnybyx);
  std::swap(s.sumxqlny, s.sumyqlnx);
  s.sumDiff = -s.sumDiff;
  std::swap(FShiftXY.X, FShiftXY.Y);
  // x - y changes sign, so the shift and the sum do too, but not the squares. Differences 2 and 3
  // are held as shift 2, sum 1, squares 1, and become -2, -1 and 1.
  FShiftDiff = TShiftedSums(-FShiftDiff.Shift, -FShiftDiff.Sum, FShiftDiff.SumSq);
  FData->ExchangeColumns(1, 2);
  // The rank counts stay valid: ties in x only become ties in y only.
  std::swap(FKendallTies1, FKendallTies2);
  if (FRegMod != rmNone) FModelStale = true;
}

// Indices start at 1. Anything outside the entered pairs reads as 0.0, including the spare rows
// that the store has allocated.
double TCurveFit::GetDataX(int ix) const { return ix >= 1 && ix <= FNumData ? FData->GetVal(1, ix) : 0.0; }
double TCurveFit::GetDataY(int ix) const { return ix >= 1 && ix <= FNumData ? FData->GetVal(2, ix) : 0.0; }

// The smoothing affects just the penalised spline, so the other spline stays valid.
void TCurveFit::SetSplineSmoothing(double Value) {
  FPSplineSmooth = Value;
  FPenSplineValid = false;
}
// The end slopes and the natural-end switches below shape the interpolating spline; changing one
// invalidates it and leaves the penalised spline alone.
void TCurveFit::SetY1Dash(double Value) {
  FY1Dash = Value;
  FSplineValid = false;
}
void TCurveFit::SetYNDash(double Value) {
  FYNDash = Value;
  FSplineValid = false;
}
void TCurveFit::SetNatural1(bool Value) {
  FNatural1 = Value;
  FSplineValid = false;
}
void TCurveFit::SetNaturalN(bool Value) {
  FNaturalN = Value;
  FSplineValid = false;
}

// ---- Lines and parabola: one pass over deviations from the means ----

void TCurveFit::CalcLinFit(double& k, double& d, double& FitQual) {
  // Zeroed before the checks, so a caller that catches the exception finds zeros and not old
  // results.
  k = d = FitQual = 0.0;
  const int n = FNumData;
  if (n < 2) {
    FRegMod = rmNone;
    RaiseCurveFit("CalcLinFit", "not enough data points");
  }
  double mx = 0.0, my = 0.0, var = 0.0;
  FData->MeanVar(1, 1, 1, n, mx, var);
  FData->MeanVar(2, 1, 2, n, my, var);
  double Sx = 0.0, Sy = 0.0, Sxx = 0.0, Syy = 0.0, Sxy = 0.0;
  for (int i = 1; i <= n; ++i) {
    // Deviations from the means keep the products small. Sx and Sy would be zero in exact
    // arithmetic; they are summed anyway, and the formulas below use them to correct for rounding
    // in the means.
    const double dx = FData->GetVal(1, i) - mx;
    const double dy = FData->GetVal(2, i) - my;
    Sx += dx;
    Sy += dy;
    Sxx += dx * dx;
    Syy += dy * dy;
    Sxy += dx * dy;
  }
  const double D = n * Sxx - Sx * Sx;
  // Zero when all x are equal, where a vertical line would be needed.
  if (D == 0.0) {
    FRegMod = rmNone;
    RaiseCurveFit("CalcLinFit", "slope is infinite");
  }
  // Pairs (1,3), (2,5), (3,7) have means 2 and 5, Sxx = 2, Sxy = 4 and D = 6, so k = 12 / 6 = 2
  // and d = 0 - 2 * 2 + 5 = 1.
  k = (n * Sxy - Sx * Sy) / D;
  d = (Sxx * Sy - Sx * Sxy) / D - k * mx + my;
  const double T = Syy - Sy * Sy / n;
  // The intercept of the centred line, d - my + k mx, multiplies Sy there.
  const double dc = (Sxx * Sy - Sx * Sxy) / D;
  // Share of the spread of y that the line explains. A constant y has no spread, and its
  // horizontal line counts as a perfect fit.
  FitQual = T != 0.0 ? (dc * Sy + k * Sxy - Sy * Sy / n) / T : 1.0;
  // Has to come before the results are stored, since it zeroes the parameter array and the model
  // type.
  ClearModelParams();
  FModR2 = FitQual;
  FModPars[0][0] = d;
  FModPars[0][1] = k;
  FRegMod = rmLinear;
}

void TCurveFit::CalcLinFitThroughOrigin(double& k, double& FitQual) {
  k = FitQual = 0.0;
  const int n = FNumData;
  if (n < 2) {
    FRegMod = rmNone;
    RaiseCurveFit("CalcLinFitThroughOrigin", "not enough data points");
  }
  double Sxx = 0.0, Syy = 0.0, Sxy = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double x = FData->GetVal(1, i), y = FData->GetVal(2, i);
    Sxx += x * x;
    Syy += y * y;
    Sxy += x * y;
  }
  if (Sxx == 0.0) {
    FRegMod = rmNone;
    RaiseCurveFit("CalcLinFitThroughOrigin", "slope is infinite");
  }
  // Least squares slope without an intercept: pairs (1,2) and (2,3) give 8 / 5 = 1.6.
  k = Sxy / Sxx;
  double SSE = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double e = FData->GetVal(2, i) - k * FData->GetVal(1, i);
    SSE += e * e;
  }
  if (Syy == 0.0) {
    FRegMod = rmNone;
    RaiseCurveFit("CalcLinFitThroughOrigin", "slope is undefined");
  }
  // Measured against the raw squares of y, not its spread about the mean, so it is not comparable
  // with the value from CalcLinFit. In the example above, SSE = 0.2 and Syy = 13 give about 0.985.
  FitQual = 1.0 - SSE / Syy;
  ClearModelParams();
  FModR2 = FitQual;
  // Slot 0, the intercept, stays at the 0.0 that ClearModelParams left there.
  FModPars[0][1] = k;
  FRegMod = rmLinearOrigin;
}

void TCurveFit::CalcParabolFit(double& k0, double& k1, double& k2, double& FitQual) {
  k0 = k1 = k2 = FitQual = 0.0;
  const int n = FNumData;
  if (n < 3) {
    FRegMod = rmNone;
    RaiseCurveFit("CalcParabolFit", "not enough data points");
  }
  double mx = 0.0, my = 0.0, var = 0.0;
  FData->MeanVar(1, 1, 1, n, mx, var);
  FData->MeanVar(2, 1, 2, n, my, var);
  double Sx = 0.0, Sy = 0.0, Sxx = 0.0, Syy = 0.0, Sxy = 0.0, Sx2y = 0.0, Sx3 = 0.0, Sx4 = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double dx = FData->GetVal(1, i) - mx;
    const double dy = FData->GetVal(2, i) - my;
    const double dx2 = dx * dx;
    Sx += dx;
    Sy += dy;
    Sxx += dx2;
    Syy += dy * dy;
    Sxy += dx * dy;
    Sx2y += dx2 * dy;
    Sx3 += dx2 * dx;
    Sx4 += dx2 * dx2;
  }
  // The normal equations of the parabola in the deviations, with the constant eliminated; c2, c1
  // and c0 then follow by back substitution.
  const double A = n * Sx2y - Sxx * Sy;
  const double B = n * Sx3 - Sx * Sxx;
  const double C = n * Sxy - Sx * Sy;
  const double D = n * Sxx - Sx * Sx;
  const double E = D * (n * Sx4 - Sxx * Sxx);
  // With too few distinct x values the denominator vanishes. The quadratic term is then dropped,
  // leaving a line, or a constant if D is zero as well; unlike the line fits, this does not throw.
  const double c2 = E != B * B ? (D * A - B * C) / (E - B * B) : 0.0;
  const double c1 = D != 0.0 ? (C - B * c2) / D : 0.0;
  const double c0 = (Sy - c1 * Sx - c2 * Sxx) / n;
  k2 = c2;
  // Expands the parabola around mx into powers of x. For (0,0), (1,1), (2,4) the centred values
  // are c2 = 1, c1 = 2, c0 = -2/3, and they give k1 = 2 - 2 = 0 and k0 = -2/3 + 1 - 2 + 5/3 = 0.
  k1 = c1 - 2.0 * c2 * mx;
  k0 = c0 + c2 * mx * mx - c1 * mx + my;
  const double T = Syy - Sy * Sy / n;
  FitQual = T != 0.0 ? (c0 * Sy + c1 * Sxy + c2 * Sx2y - Sy * Sy / n) / T : 1.0;
  ClearModelParams();
  FModR2 = FitQual;
  FModPars[0][0] = k0;
  FModPars[0][1] = k1;
  FModPars[0][2] = k2;
  FRegMod = rmParabolic;
}

// ---- Polynomials through the singular value decomposition ----

bool TCurveFit::PolyFit(bool Centered, int nOrder, TDoubleArray& kArray, TDoubleArray& Alpha, double& XShift,
                        double& FitQual, bool& NearSingular) {
  const std::string_view routine = Centered ? "CalcCenteredPolyFit" : "CalcPolyFit";
  // Done before the checks, so a rejected call also leaves the object without a model.
  ClearModelParams();
  FitQual = 0.0;
  // The model keeps the coefficients of orders 0..10 only.
  if (nOrder < 0 || nOrder > kMaxPolyOrder) RaiseCurveFit(routine, "polynomial order out of range");
  const int n = FNumData;
  // An order of nOrder has nOrder + 1 coefficients and needs at least as many pairs.
  if (n <= nOrder) RaiseCurveFit(routine, "not enough data points");
  const int p = nOrder + 1;
  kArray.assign(static_cast<size_t>(p), 0.0);
  Alpha.assign(static_cast<size_t>(p), 0.0);
  FRegMod = Centered ? rmCenteredPoly : rmPolynomial;
  AbortMathProc = false;

  // These neutral values let the uncentred fit share the formulas below.
  double sx = 1.0, my = 0.0;
  if (Centered) {
    double mx = 0.0, var = 0.0, vy = 0.0;
    FData->MeanVar(1, 1, 1, n, mx, var);
    // XShift works both ways: 0.0 asks for the mean of x, which is passed back, and another value
    // is used as given. An intended shift of exactly 0 can therefore not be requested.
    if (XShift == 0.0) XShift = mx;
    FXShift = XShift;
    // Dividing by the standard deviation keeps the powers of u at comparable sizes, which helps
    // the decomposition at high orders. Equal x values have no spread, hence the fallback to 1.
    sx = std::sqrt(var);
    if (sx == 0.0) sx = 1.0;
    FData->MeanVar(2, 1, 2, n, my, vy);
  }

  TMatrix A;
  TVector b, c, w;
  A.Resize(p, n);
  b.Resize(n);
  c.Resize(p);
  w.Resize(p);
  for (int i = 1; i <= n; ++i) {
    const double u = Centered ? (FData->GetVal(1, i) - XShift) / sx : FData->GetVal(1, i);
    double pw = 1.0;
    for (int j = 1; j <= nOrder; ++j) {
      pw *= u;
      A.SetVal(j, i, pw);
    }
    // The constant term sits in the last column, so coefficient p is the intercept while
    // coefficients 1 to nOrder match their powers.
    A.SetVal(p, i, 1.0);
    b.SetVal(i, FData->GetVal(2, i) - my);
  }
  if (!SvdSolve(&A, &b, &c, &w, NearSingular)) {
    // Aborted: the coefficients were never computed.
    ClearModelParams();
    return false;
  }

  // The correlation of y and the fitted values from sums shifted by the first pair, so a
  // constant fit has no spread at all (raw sums would leave rounding noise there).
  double Syy = 0.0, Shh = 0.0, SSE = 0.0;
  TShiftedPairSums ps;
  for (int i = 1; i <= n; ++i) {
    const double u = Centered ? (FData->GetVal(1, i) - XShift) / sx : FData->GetVal(1, i);
    double yh = c.GetVal(p);
    double pw = 1.0;
    for (int j = 1; j <= nOrder; ++j) {
      pw *= u;
      yh += c.GetVal(j) * pw;
    }
    const double y = FData->GetVal(2, i) - my;
    if (i == 1) ps = TShiftedPairSums(y, yh);
    ps.Add(y, yh);
    Syy += y * y;
    Shh += yh * yh;
    SSE += (yh - y) * (yh - y);
  }
  // Residual degrees of freedom. With exactly nOrder + 1 pairs none are left, so s is 0 and the
  // p-values below become 0.
  const int df = n - nOrder - 1;
  const double s = df >= 1 ? std::sqrt(SSE / df) : 0.0;
  double r = 0.0;
  if (Syy > 0.0 && Shh > 0.0) {
    const double a = ps.X.SquaredDeviations(n);
    const double bb = ps.Y.SquaredDeviations(n);
    // The product is positive in theory; fabs protects the root if rounding makes one factor
    // slightly negative.
    if (a != 0.0 && bb != 0.0) r = ps.CrossDeviations(n) / std::sqrt(std::fabs(a * bb));
  }
  FitQual = r * r;
  FModR2 = FitQual;

  // Two-sided p-value of coefficient j from its t statistic.
  auto pValue = [&](double cj, double wj) {
    // A zero residual error or a zero factor in w would divide by zero. The coefficient is then
    // reported with a p-value of 0.
    if (s == 0.0 || wj == 0.0) return 0.0;
    return 2.0 * numorix_internal::StudentTTails(std::fabs(cj / s / wj), df).Upper;
  };
  double scale = 1.0;
  for (int j = 1; j <= nOrder; ++j) {
    // scale reaches sx to the power j, which turns coefficients of u into those of x - XShift.
    // With sx = 2, a second coefficient of 8 becomes 8 / 4 = 2.
    scale *= sx;
    kArray[static_cast<size_t>(j)] = c.GetVal(j) / scale;
    Alpha[static_cast<size_t>(j)] = pValue(c.GetVal(j), w.GetVal(j));
  }
  // Adds back the mean taken from y. The p-value beside it belongs to the constant before that
  // addition, so in the centred fit it tests the offset from the mean and not kArray[0] itself.
  kArray[0] = c.GetVal(p) + my;
  Alpha[0] = pValue(c.GetVal(p), w.GetVal(p));
  for (int j = 0; j <= nOrder; ++j) {
    FModPars[0][j] = kArray[static_cast<size_t>(j)];
    FModPars[1][j] = Alpha[static_cast<size_t>(j)];
  }
  // Set after success alone, so an aborted fit keeps the order 0 from ClearModelParams.
  FPolyOrder = nOrder;
  return true;
}

bool TCurveFit::CalcPolyFit(int nOrder, TDoubleArray& kArray, TDoubleArray& Alpha, double& FitQual,
                            bool& NearSingular) {
  // A placeholder for the shared signature; the uncentred path does not read or change it.
  double shift = 0.0;
  return PolyFit(false, nOrder, kArray, Alpha, shift, FitQual, NearSingular);
}

bool TCurveFit::CalcPolyFit(int nOrder, TDoubleArray& kArray, double& FitQual, bool& NearSingular) {
  TDoubleArray alpha;
  return CalcPolyFit(nOrder, kArray, alpha, FitQual, NearSingular);
}

bool TCurveFit::CalcCenteredPolyFit(int nOrder, TDoubleArray& kArray, TDoubleArray& Alpha, double& XShift,
                                    double& FitQual, bool& NearSingular) {
  return PolyFit(true, nOrder, kArray, Alpha, XShift, FitQual, NearSingular);
}

bool TCurveFit::CalcCenteredPolyFit(int nOrder, TDoubleArray& kArray, double& XShift, double& FitQual,
                                    bool& NearSingular) {
  TDoubleArray alpha;
  return CalcCenteredPolyFit(nOrder, kArray, alpha, XShift, FitQual, NearSingular);
}

// ---- Circle from the running sums ----

void TCurveFit::CalcCircleFit(double& r, double& dx, double& dy) {
  r = dx = dy = 0.0;
  const double n = FNumData;
  if (FNumData < 3) {
    FRegMod = rmNone;
    RaiseCurveFit("CalcCircleFit", "not enough data points");
  }
  const TSums& s = FS;
  const double Sx = s.sumx, Sy = s.sumy, Sxx = s.sumxq, Syy = s.sumyq;
  // Least squares on x² + y² = 2 dx x + 2 dy y + const, which is linear in the unknowns.
  // Eliminating the constant leaves two equations for dx and dy with determinant g. It uses the
  // running sums alone, so the cost does not depend on the number of pairs.
  const double a = n * s.sumxy - Sx * Sy;
  const double b = (Sxx + Syy) * Sy - (s.sumx2y + s.sumy3) * n;
  const double c = Sy * Sy - Syy * n;
  const double e = (Sxx + Syy) * Sx - (s.sumxy2 + s.sumx3) * n;
  const double f = Sx * Sx - Sxx * n;
  const double g = c * f - a * a;
  // Pairs on one straight line make the determinant vanish, as no finite circle fits them.
  if (g == 0.0) {
    FRegMod = rmNone;
    RaiseCurveFit("CalcCircleFit", "radius is infinite");
  }
  // For the corners (0,0), (2,0), (0,2), (2,2): a = 0, b = e = -32, c = f = -16 and g = 256, so dx
  // = dy = 512 / 2 / 256 = 1.
  dx = (a * b + c * e) / 2.0 / g;
  dy = (a * e + b * f) / 2.0 / g;
  // Root of the mean squared distance from the centre, expanded into the sums. The same corners
  // give sqrt((16 - 16 + 8) / 4) = sqrt(2).
  r = std::sqrt((Sxx + Syy - 2.0 * (dx * Sx + dy * Sy) + (dx * dx + dy * dy) * n) / n);
  ClearModelParams();
  // Stored as centre first and radius last, unlike the parameter order of the method. FModR2 stays
  // 0.0, because no fit quality is computed for a circle.
  FModPars[0][0] = dx;
  FModPars[0][1] = dy;
  FModPars[0][2] = r;
  FRegMod = rmCircle;
}

}  // namespace qel
