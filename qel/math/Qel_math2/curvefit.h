// TCurveFit: collects pairs (x, y), keeps running sums of their transformed terms, fits
// regression models to them and evaluates the fitted model (prediction and confidence
// intervals, residuals, a regression ANOVA); descriptive and rank statistics of the pairs; the
// pairs as an ASC table file.
//
// The pairs live in a two-column matrix (x in column 1, y in column 2, row i pair i) that grows
// by 1000 rows at a time and never shrinks. Fits raise EQELMath2Error "Routine: reason" and
// leave no model (rmNone) when they fail.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "qel/base/Qel_qelbase/types.h"
#include "qel/base/Qel_stringl/unit.h"
#include "qel/math/Qel_math1/moments.h"
#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

class TMatrix;

namespace math2_internal {
struct TCurveFitPeek;  // the unit's tests look at the private state through it (internal/)
}

// The models of the curve fitter, with the minimum number of pairs each needs (-1: the
// polynomial fits check the count themselves) and the member names.
enum TRegModel : uint8_t {
  rmNone,
  rmLinear,
  rmParabolic,
  rmGaussian,
  rmReciLin,
  rmHyperbolic,
  rmReciHyperbolic,
  rmLog,
  rmReciLog,
  rmPower,
  rmExpo,
  rmHoerl,
  rmCircle,
  rmPolynomial,
  rmCenteredPoly,
  rmLinearOrigin
};
inline constexpr int kRegModelCount = 16;
inline constexpr std::array<int32_t, kRegModelCount> REG_MINDP = {0, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, -1, -1, 2};
inline constexpr std::array<std::string_view, kRegModelCount> IDS_REGMODEL = {
    "rmNone",           "rmLinear",     "rmParabolic",    "rmGaussian",    "rmReciLin", "rmHyperbolic",
    "rmReciHyperbolic", "rmLog",        "rmReciLog",      "rmPower",       "rmExpo",    "rmHoerl",
    "rmCircle",         "rmPolynomial", "rmCenteredPoly", "rmLinearOrigin"};

// Arguments the running sums could not transform: x <= 0, y <= 0, |x| <= 1e-30, |y| <= 1e-30.
enum TCurveFitError : uint8_t { cfeXLE0, cfeYLE0, cfeXEQ0, cfeYEQ0 };
// A set of TCurveFitError: bit e for member e.
using TCurveFitErrors = uint8_t;

class QELNUMORIX_EXPORT TCurveFit : public TComponent {
 public:
  // The highest polynomial order a model holds.
  static constexpr int kMaxPolyOrder = 10;

  explicit TCurveFit(TComponent* AOwner = nullptr);
  ~TCurveFit() override;

  // ---- Pairs and running sums (curvefit.cpp) ----

  // Clears the sums, the pairs (cells 0, capacity kept), the extremes (MinX := DBL_MAX,
  // MaxX := -DBL_MAX), the error indicator and the model.
  void Init();
  // Adds a pair; drops the model and the cached rank counts. The new number of pairs.
  int EnterStatValue(double x, double y);
  // Removes pair ix (1-based), subtracting its terms from the sums and moving the later pairs
  // down; the extremes and the error indicator stay. The cached rank counts are dropped in
  // any case. A model held is refitted to the remaining pairs when residuals or a prediction
  // next use it.
  void RemoveStatValue(int ix);
  // Exchanges the roles of x and y (sums, extremes, the stored pairs); the rank counts stay
  // valid, a model held is refitted when next used.
  void FlipXY();

  int NumData() const { return FNumData; }
  double MinX() const { return FMinX; }
  double MaxX() const { return FMaxX; }
  double MinY() const { return FMinY; }
  double MaxY() const { return FMaxY; }
  // x or y of pair ix; 0 outside 1..NumData.
  double GetDataX(int ix) const;
  double GetDataY(int ix) const;
  double DataX(int ix) const { return GetDataX(ix); }
  double DataY(int ix) const { return GetDataY(ix); }

  // ---- Model fits (curvefit.cpp, curvefit_models.cpp); each replaces the model held ----

  // y = d + k x. Raises "CalcLinFit: not enough data points" (n < 2), "... slope is infinite"
  // (all x equal).
  void CalcLinFit(double& k, double& d, double& FitQual);
  // y = k x. Raises "not enough data points", "slope is infinite" (all x zero), "slope is
  // undefined" (all y zero).
  void CalcLinFitThroughOrigin(double& k, double& FitQual);
  // y = k0 + k1 x + k2 x^2. Raises "CalcParabolFit: not enough data points" (n < 3).
  void CalcParabolFit(double& k0, double& k1, double& k2, double& FitQual);
  // Least-squares polynomial of order nOrder (0..10) through the singular value decomposition:
  // kArray[j] the coefficient of x^j, Alpha[j] its two-sided p-value (0 where undefined),
  // FitQual the squared correlation of y and the fitted values. Clears AbortMathProc first.
  // Raises "CalcPolyFit: not enough data points" (n <= nOrder) and "CalcPolyFit: polynomial
  // order out of range". False, no model held, when the decomposition was aborted.
  bool CalcPolyFit(int nOrder, TDoubleArray& kArray, TDoubleArray& Alpha, double& FitQual, bool& NearSingular);
  bool CalcPolyFit(int nOrder, TDoubleArray& kArray, double& FitQual, bool& NearSingular);
  // The same on u = (x - XShift) / sd(x) (XShift 0 on entry: the mean of x, returned), y
  // centred on its mean; kArray holds the coefficients of powers of (x - XShift).
  bool CalcCenteredPolyFit(int nOrder, TDoubleArray& kArray, TDoubleArray& Alpha, double& XShift, double& FitQual,
                           bool& NearSingular);
  bool CalcCenteredPolyFit(int nOrder, TDoubleArray& kArray, double& XShift, double& FitQual, bool& NearSingular);
  // Algebraic least-squares circle of radius r around (dx, dy) from the running sums. Raises
  // "CalcCircleFit: not enough data points" (n < 3), "... radius is infinite" (collinear).
  void CalcCircleFit(double& r, double& dx, double& dy);

  // The linearised fits (least squares of the transformed model over the stored pairs;
  // FitQual is the squared correlation of the transformed fit). Each raises "Routine: not
  // enough data points" below three pairs and "Routine: ..." when a pair lies outside the
  // transform's domain (the names of the messages are the routines').
  // rmGaussian: y = k0 exp(-(x - k1)^2 / k2), from ln y = a + b x + c x^2 (y > 0; c = 0 raises
  // "CalcGaussFit: width is infinite").
  void CalcGaussFit(double& k0, double& k1, double& k2, double& FitQual);
  // rmReciLin: y = 1 / (k0 + k1 x), from 1/y on x.
  void CalcReciLinFit(double& k0, double& k1, double& FitQual);
  // rmHyperbolic: y = k0 + k1 / x, from y on 1/x.
  void CalcHyperbolicFit(double& k0, double& k1, double& FitQual);
  // rmReciHyperbolic: y = x / (k0 x + k1), from 1/y on 1/x.
  void CalcReciHyperbolicFit(double& k0, double& k1, double& FitQual);
  // rmLog: y = k0 + k1 ln x (x > 0).
  void CalcLogFit(double& k0, double& k1, double& FitQual);
  // rmReciLog: y = 1 / (k0 + k1 ln x), from 1/y on ln x (x > 0).
  void CalcReciLogFit(double& k0, double& k1, double& FitQual);
  // rmPower: y = k0 x^k1, from ln y on ln x (x > 0, y > 0).
  void CalcPowerFit(double& k0, double& k1, double& FitQual);
  // rmExpo: y = k0 exp(k1 x), from ln y on x (y > 0).
  void CalcExpoFit(double& k0, double& k1, double& FitQual);
  // rmHoerl: y = k0 k1^x x^k2, from ln y on x and ln x (x > 0, y > 0).
  void CalcHoerlFit(double& k0, double& k1, double& k2, double& FitQual);

  // Fits RegModel (PolyOrder for the polynomial models) unless it is the model held, and
  // fills the residuals. 0 done, -1 fewer pairs than REG_MINDP, -2 rmNone. Exceptions of the
  // fit pass through.
  int CalcRegModel(TRegModel RegModel, int PolyOrder);

  // ---- Using the model (curvefit_models.cpp) ----

  // The model held at XVal.
  double Evaluate(double XVal) const { return EvaluateIntern(FRegMod, XVal); }
  // Value and half-widths of the prediction and confidence intervals at XVal for the level p.
  // 0 done; -1 p outside [0.5, 1); -2 fewer pairs than the model needs, or the intervals are
  // undefined (two pairs, all x equal, a model without a formula: both intervals 0); -3
  // rmNone.
  int Predict(TRegModel RegModel, double XVal, double p, int PolyOrder, double& PredVal, double& PredIv,
              double& ConfIv);
  // ix 1: parameter iy (0..10) of the model held, 0 otherwise; ix 2: its p-value, -1 when
  // none; any other ix: -1.
  double GetModelPar(int ix, int iy) const;
  double ModelPar(int ix, int iy) const { return GetModelPar(ix, iy); }
  // Residual of pair ix after CalcRegModel or Predict; 0 outside or without a model.
  double GetResidual(int ix);
  double Residual(int ix) { return GetResidual(ix); }
  // Sample standard deviation of the residuals; 0 without residuals.
  double GetStdDevResidual();
  double StdDevResid() { return GetStdDevResidual(); }
  double GetFitQual() const { return FRegMod == rmNone ? 0.0 : FModR2; }
  double FitQual() const { return GetFitQual(); }
  double GetXShift() const { return FRegMod == rmCenteredPoly ? FXShift : 0.0; }
  double CPXShift() const { return GetXShift(); }
  int PolyOrder() const { return FPolyOrder; }
  // ANOVA of a regression whose observed values were entered as x and estimated values as y.
  // Divisions by a zero degree of freedom give 0 (MSR, MSE), and F is then 0.
  void CalcAnovaReg(int NumVars, bool IncludeConst, int& dfreg, int& dfres, int& dftotal, double& SSE, double& SSR,
                    double& SST, double& MSE, double& MSR, double& F) const;

  // ---- Spline settings (kept for the spline routines; nothing here reads them) ----

  double SplineSmoothingFactor() const { return FPSplineSmooth; }
  void SetSplineSmoothing(double Value);
  double SplineDerivY1() const { return FY1Dash; }
  void SetY1Dash(double Value);
  double SplineDerivYN() const { return FYNDash; }
  void SetYNDash(double Value);
  bool SplineNatural1() const { return FNatural1; }
  void SetNatural1(bool Value);
  bool SplineNaturalN() const { return FNaturalN; }
  void SetNaturalN(bool Value);

  // ---- Statistics of the pairs (curvefit_stats.cpp) ----

  // Means for n >= 1; standard deviations and Pearson's r for n >= 3; 0 otherwise.
  void CalcStatistics(int& NumData, double& MeanX, double& MeanY, double& StdevX, double& StdevY, double& MeanDiff,
                      double& StdevDiff, double& rxy) const;
  double GetMeanX() const;
  double GetMeanY() const;
  double GetMeanDiff() const;
  double GetRMSDiff() const;
  double GetStdDevX() const;
  double GetStdDevY() const;
  double GetStdDevDiff() const;
  double GetRxy() const;
  double MeanX() const { return GetMeanX(); }
  double MeanY() const { return GetMeanY(); }
  double MeanDiff() const { return GetMeanDiff(); }
  double RMSDiff() const { return GetRMSDiff(); }
  double StdDevX() const { return GetStdDevX(); }
  double StdDevY() const { return GetStdDevY(); }
  double StdDevDiff() const { return GetStdDevDiff(); }
  double CorrCoeff() const { return GetRxy(); }
  // The value of rank round(prob n / 100) of x (y); 0 without pairs.
  double PercentileX(double prob) const;
  double PercentileY(double prob) const;
  // Quartiles of x (y); false without pairs.
  bool QuartilesX(double& q1, double& q2, double& q3) const;
  bool QuartilesY(double& q1, double& q2, double& q3) const;
  // Sample skewness and excess kurtosis; 0 for fewer than four pairs.
  double GetSkewnessX() const;
  double GetSkewnessY() const;
  double GetKurtosisX() const;
  double GetKurtosisY() const;
  double SkewnessX() const { return GetSkewnessX(); }
  double SkewnessY() const { return GetSkewnessY(); }
  double KurtosisX() const { return GetKurtosisX(); }
  double KurtosisY() const { return GetKurtosisY(); }
  // Kendall's tau-b and its two-sided normal-approximation p-value (0, 0 when undefined). The
  // counts of concordant, discordant and tied pairs of pairs are formed on first use after the
  // pairs changed, by sorting: O(n log n) time and 4n doubles of a work buffer, which the
  // platform's work-buffer cache keeps for the next call from 4096 pairs on (workbuffers.h: at
  // most 32 buffers, 128 MiB in all, for the whole process). A pair of pairs counts by the signs
  // of dx and dy: differences whose product would underflow to 0 still count as concordant or
  // discordant, an infinite difference beside a zero one as a tie; one with a NaN value, or with
  // equal infinite values, counts nowhere. The counts are exact; tau's tests agree with them to
  // 1e-15.
  double KendallsTau(double& p);
  // Goodman and Kruskal's gamma from the same counts; 0 without concordant or discordant pairs.
  double GetKruskalGamma();
  double KruskalGamma() { return GetKruskalGamma(); }
  // Spearman's rho with tie correction; 0 below three pairs.
  double GetSpearman() const;
  double SpearmanRankCorr() const { return GetSpearman(); }
  // Circular mean of x (y) read as angles in degrees, in [0, 360).
  double GetMeanXDegrees() const { return CalcMeanDegrees(1); }
  double GetMeanYDegrees() const { return CalcMeanDegrees(2); }
  double MeanAngleX() const { return GetMeanXDegrees(); }
  double MeanAngleY() const { return GetMeanYDegrees(); }

  // ---- ASC files (curvefit_asc.cpp) ----

  // Writes the pairs as an ASC table of the columns x and y, values as strff(v, 1,
  // Precision). Empty on success, else the message of the failed creation (nothing written).
  std::string ExportAsASC(const std::string& FName, const std::string& Comment, int Precision) const;
  // Replaces the pairs by those of an ASC table of two columns. 0 done; the header reader's
  // codes; -7 a fourth header flag; -5 a row attribute, -6 a value that is missing or not a
  // number (the fitter unchanged then). Raises "TCurveFit.ImportASC: number of columns must be
  // 2 (is actually n)." for another column count.
  int ImportASC(const std::string& FName);

 private:
  friend struct math2_internal::TCurveFitPeek;

  // The running sums over the pairs, named after their terms.
  struct TSums {
    double sumx, sumy, sumxq, sumyq, sumDiff, SumDiffq, sumxy, sumx2y, sumxy2, sumx3, sumy3, sumx4, sumy4, sum1byy,
        sum1byxy, sum1byyq, sumxbyy, sumybyx, sum1byx, sum1byxq, sumlnx, sumlnxlny, sumlnxq, sumylny, sumylnx, sumxlnx,
        sumlnxbyy, sumlnybyx, sumlny, sumlnyq, sumxlny, sumxqlny, sumyqlnx;
  };
  // Adds (Sign +1) or subtracts (-1) the terms of one pair; flags are set only when adding.
  void ApplyPairTerms(double x, double y, double Sign);
  void AdjustSums(double x, double y);
  void ClearModelParams();
  void ClearSums();
  double EvaluateIntern(TRegModel Model, double x) const;
  // Refits a model whose data changed since it was fitted (after RemoveStatValue, FlipXY).
  void RefitIfStale();
  void FitModel(TRegModel Model, int Order);
  void FillResiduals();
  // Least squares of the transformed pairs for the linearised models.
  void FitLinearised(TRegModel Model, double& k0, double& k1, double& k2, double& FitQual);
  bool PolyFit(bool Centered, int nOrder, TDoubleArray& kArray, TDoubleArray& Alpha, double& XShift, double& FitQual,
               bool& NearSingular);
  void BasicRankCounts();
  double CalcMeanDegrees(int col) const;

  TSums FS = {};
  // The deviations of x, y and x - y for the standard deviations and r, shifted by the first
  // pair entered, so a large common offset (map coordinates) cancels no digits.
  TShiftedPairSums FShiftXY;
  TShiftedSums FShiftDiff;
  int32_t FNumData = 0;
  double FMinX = 0.0, FMaxX = 0.0, FMinY = 0.0, FMaxY = 0.0;
  bool FNatural1 = true, FNaturalN = true;
  double FY1Dash = 0.0, FYNDash = 0.0;
  TQuotedStrState FVNState = vsStart;
  std::string FVNName;
  TCurveFitErrors FErrIndic = 0;
  double FModPars[2][kMaxPolyOrder + 1] = {};
  TRegModel FRegMod = rmNone;
  int32_t FPolyOrder = 0;
  TDoubleArray FResids;
  double FModR2 = 0.0;
  double FXShift = 0.0;
  // The pairs changed since the model held was fitted.
  bool FModelStale = false;
  std::unique_ptr<TMatrix> FData;
  bool FSplineValid = false;
  double FPSplineSmooth = 0.5;
  double FPSplineFQ = 0.0;
  bool FPenSplineValid = false;
  bool FKendallValid = false;
  // Counts of pairs of pairs: 64 bits, as n (n - 1) / 2 passes 2^31 near n = 65536.
  int64_t FKendallConcord = 0, FKendallDiscord = 0, FKendallTies1 = 0, FKendallTies2 = 0;
};

}  // namespace qel
