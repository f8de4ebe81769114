// Evaluation of binary classifiers: confusion matrices at a threshold, the ROC curve with its
// area and the best thresholds, rates and scores from the four counts, and the counts of one
// class of a multi-class confusion matrix.
#pragma once

#include <cstdint>

#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/Qel_statis/unit.h"
#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

class TIntMatrix;
class TMatrix;

// Holds the true classes of a set of objects (two distinct values; the larger is the positive
// class) and a classifier's scores for them. An object is positive when its true value lies
// above the midpoint of the two values, and predicted positive when its score is at least the
// threshold. Computing a confusion matrix sorts both arrays by descending score (the true
// values move with their scores), so 1-based indices refer to that order afterwards.
class QELNUMORIX_EXPORT TCFEvaluator : public TComponent {
 public:
  // Both arrays hold one element 0; not sorted, not dichotomous.
  explicit TCFEvaluator(TComponent* AOwner = nullptr);
  ~TCFEvaluator() override;

  // Element ix, 1..length; 0 outside.
  double TrueData(int32_t ix) const { return GetTrueData(ix); }
  double GetTrueData(int32_t ix) const;
  double EstimData(int32_t ix) const { return GetEstimData(ix); }
  double GetEstimData(int32_t ix) const;
  // Ignored outside 1..length. A true value rescans the whole array for the two classes (use
  // CopyTrueFromMatrix for large sets); a score marks the arrays unsorted.
  void SetTrueData(int32_t ix, double value);
  void SetEstimData(int32_t ix, double value);

  // The common length of the two arrays, -1 when they differ.
  int32_t NData() const { return GetNData(); }
  int32_t GetNData() const;
  // For n > 0 both arrays get length n (values kept, new ones 0). A change of length marks the
  // arrays unsorted and rescans the true values for the two classes.
  void SetNData(int32_t n);

  double Threshold() const { return FCFThresh; }
  double DichoV1() const { return FDichoV1; }
  double DichoV2() const { return FDichoV2; }

  // Column Col of SrcMat (all rows) becomes the true values: 0 when they are dichotomous, -2
  // otherwise; -1 (nothing changed) for Col outside the matrix or a nil matrix.
  int32_t CopyTrueFromMatrix(int32_t Col, const TMatrix* SrcMat);
  // Column Col becomes the scores: 0; -1 for Col outside the matrix or a nil matrix.
  int32_t CopyEstFromMatrix(int32_t Col, const TMatrix* SrcMat);
  // Scans the true values as they are now: true when they hold exactly two distinct values,
  // given as v1 < v2.
  bool GetActualDichoValues(double& v1, double& v2) const;

  // Counts at the threshold: 0; -2 the true values are not dichotomous (tested first), -1 the
  // arrays differ in length.
  int32_t CalcConfusionMatrix(double CFThresh);
  // Counts and threshold of the last confusion matrix: 0; -2 not dichotomous, -1 none computed.
  int32_t GetConfMatValues(int32_t& tp, int32_t& fp, int32_t& tn, int32_t& fn, double& Thresh) const;
  // ROC curve (ROCCoords[0] false positive rates, [1] true positive rates, [2] thresholds; one
  // point per distinct score from the highest down, then the closing point (1, 1) at the lowest
  // score), the area under it (tied scores count half), the point farthest from the diagonal,
  // and the thresholds that maximise the Matthews correlation, the accuracy and the
  // informedness over a scan of 110 steps across the score range (the middle of the last
  // plateau at the best value; an output keeps its value when its measure never reaches 0).
  // 0; -1 not dichotomous, -3 the arrays differ in length (wins), -2 a class is empty. Leaves
  // the confusion matrix of the last scanned threshold.
  int32_t OptimizeThresholds(TDouble2DArray& ROCCoords, int32_t& BestROC, double& AUC, double& ThreshMMC,
                             double& ThreshAccuracy, double& ThreshInformedness);

  // Measures of the current counts. A ratio whose denominator is 0 gives 0. Without counts
  // each gives a negative code: not dichotomous -2, no confusion matrix -1, except
  // Informedness (-3, -2) and MatthewsCorr (-2, -3).
  double TpRate() const;
  double TnRate() const;
  double FpRate() const;
  double FnRate() const;
  double Precision() const;
  double NegPredVal() const;
  double ThreatScore() const;
  double F1Score() const;
  double Accuracy() const;
  double Informedness() const;
  double MatthewsCorr() const;
  // Symmetric uncertainty coefficient 2 (H(X) + H(Y) - H(X, Y)) / (H(X) + H(Y)) of predicted
  // and true classes.
  double UncertCoeff() const;

 private:
  // Comb sort by descending score: 0; -1 the lengths differ.
  int32_t SortEstimated();
  void RecomputeDichotomy();
  // -1 no confusion matrix, -2 not dichotomous, 0 counts available.
  int32_t CountsState() const;
  double Midpoint() const;

  TDoubleArray FTrueVec;
  TDoubleArray FEstVec;
  bool FIsSorted = false;
  int64_t Ftp = 0;
  int64_t Ffp = 0;
  int64_t Ftn = 0;
  int64_t Ffn = 0;
  double FCFThresh = 0;
  bool FIsDicho = false;
  double FDichoV1 = 0;
  double FDichoV2 = 0;
};

// Scores from the four counts; sums and products are formed without overflow.
// (tp + tn) / total; 0 when the total is below 1.
QELNUMORIX_EXPORT double CFAccuracy(int32_t tp, int32_t fp, int32_t tn, int32_t fn);
// 2 tp / (2 tp + fn + fp); 0 when the denominator is below 1.
QELNUMORIX_EXPORT double CFF1Score(int32_t tp, int32_t fp, int32_t tn, int32_t fn);
// (tp tn - fp fn) / sqrt of the product of the four margins; 0 when the root is not above 0.
QELNUMORIX_EXPORT double CFMatthewsCorr(int32_t tp, int32_t fp, int32_t tn, int32_t fn);
// tp / (tp + fn) + tn / (tn + fp) - 1, a term with a denominator not above 0 counting 0.
QELNUMORIX_EXPORT double CFInformedness(int32_t tp, int32_t fp, int32_t tn, int32_t fn);

// The four counts of one class of a multi-class confusion matrix whose columns are the
// predicted and whose rows are the true classes. Counts beyond the 32-bit range saturate.
// Class 1-based: 0; -1 the matrix is not square (or nil), -2 Class outside 1..NrOfColumns.
QELNUMORIX_EXPORT int32_t ExtractClassifPerformance(int32_t Class, const TIntMatrix* ConfMat, int32_t& tp, int32_t& fp,
                                                    int32_t& tn, int32_t& fn);
// ConfMat[column][row], Class 0-based, the size taken from the number of columns and the
// length of column 0: 0; -1 not square (or empty), -2 Class outside 0..columns - 1; -3 for one
// extra row, which is still evaluated. Cells a short column lacks count 0. The counts are only
// written for 0 and -3.
QELNUMORIX_EXPORT int32_t ExtractClassifPerformance(int32_t Class, const TInt2DArray& ConfMat, int32_t& tp, int32_t& fp,
                                                    int32_t& tn, int32_t& fn);

}  // namespace qel
