/*
 * Scores a two-class classifier by comparing its scores with a threshold and counting hits and
 * misses against the true classes. CalcConfusionMatrix sorts the paired arrays, then stores the
 * four counts that the measures read; CountsState tells the measures whether they may use them.
 * OptimizeThresholds walks the sorted arrays once for the ROC curve, then recounts at a series of
 * thresholds and keeps the best for three measures. The free functions work on counts passed in,
 * and ExtractClassifPerformance reduces a multi-class matrix to such counts.
 */
#include "qel/math/Qel_statis/classifier.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "qel/math/Qel_matrix/intmatrix.h"
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/math/Qel_openarrays/search.h"
#include "qel/math/Qel_openarrays/statistics.h"

namespace qel {

namespace {

// Steps of the threshold scan: 110 in exact arithmetic, one more when rounding leaves the
// last sum just below the end. The cap ends the scan where the step is lost in rounding.
constexpr int kCFScanMaxSteps = 111;

double CFRatio(int64_t num, int64_t den) { return den < 1 ? 0.0 : static_cast<double>(num) / static_cast<double>(den); }

// Best value of one measure over the scan and the middle of the last plateau reaching it.
struct TCFScanBest {
  // Starting at 0 means a negative measure never sets a threshold, while a measure of exactly 0
  // already counts as reaching the best.
  double best = 0;
  double sum = 0;
  int32_t count = 0;

  // Measures 0.5, 0.8, 0.8, 0.6 at t = 1, 2, 3, 4 leave Thresh at (2 + 3) / 2 = 2.5. The drop at 4
  // clears only the running sum; if 0.8 comes back at t = 7, a new plateau starts and Thresh
  // becomes 7.
  void Take(double m, double t, double& Thresh) {
    if (m > best) {
      best = m;
      sum = t;
      count = 1;
      Thresh = t;
    } else if (m == best) {
      sum += t;
      ++count;
      Thresh = sum / count;
    } else {
      sum = 0;
      count = 0;
    }
  }
};

double CFEntropyTerm(int64_t count, double total) {
  // An empty cell contributes 0, the limit of -p ln p; evaluating log(0) would turn the sum into
  // NaN.
  if (count <= 0) return 0.0;
  const double p = static_cast<double>(count) / total;
  return -p * std::log(p);
}

int32_t CFSaturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

TCFEvaluator::TCFEvaluator(TComponent* AOwner) : TComponent(AOwner), FTrueVec(1, 0.0), FEstVec(1, 0.0) {}

TCFEvaluator::~TCFEvaluator() = default;

double TCFEvaluator::GetTrueData(int32_t ix) const {
  return ix >= 1 && static_cast<size_t>(ix) <= FTrueVec.size() ? FTrueVec[static_cast<size_t>(ix - 1)] : 0.0;
}

double TCFEvaluator::GetEstimData(int32_t ix) const {
  return ix >= 1 && static_cast<size_t>(ix) <= FEstVec.size() ? FEstVec[static_cast<size_t>(ix - 1)] : 0.0;
}

void TCFEvaluator::SetTrueData(int32_t ix, double value) {
  if (ix < 1 || static_cast<size_t>(ix) > FTrueVec.size()) return;
  FTrueVec[static_cast<size_t>(ix - 1)] = value;
  // A new true value can create or remove a class. The sort order depends on the scores alone, so
  // FIsSorted stays as it is.
  RecomputeDichotomy();
}

void TCFEvaluator::SetEstimData(int32_t ix, double value) {
  if (ix < 1 || static_cast<size_t>(ix) > FEstVec.size()) return;
  FEstVec[static_cast<size_t>(ix - 1)] = value;
  // Clearing the flag also makes CountsState return -1, so the measures give their error codes
  // until the arrays are sorted again.
  FIsSorted = false;
}

int32_t TCFEvaluator::GetNData() const {
  return FTrueVec.size() == FEstVec.size() ? static_cast<int32_t>(FTrueVec.size()) : -1;
}

void TCFEvaluator::SetNData(int32_t n) {
  if (n <= 0) return;
  const size_t len = static_cast<size_t>(n);
  const bool trueResized = FTrueVec.size() != len;
  if (trueResized || FEstVec.size() != len) FIsSorted = false;
  FTrueVec.resize(len, 0.0);
  FEstVec.resize(len, 0.0);
  // The dichotomy describes the whole array: new zeros or dropped values change it.
  if (trueResized) RecomputeDichotomy();
}

void TCFEvaluator::RecomputeDichotomy() { FIsDicho = IsDichotomous(FTrueVec, FDichoV1, FDichoV2); }

int32_t TCFEvaluator::CopyTrueFromMatrix(int32_t Col, const TMatrix* SrcMat) {
  if (SrcMat == nullptr || Col < 1 || Col > SrcMat->NrOfColumns()) return -1;
  const int32_t rows = SrcMat->NrOfRows();
  // Only the true values take the new length. Until the scores have the same length, GetNData
  // returns -1 and no confusion matrix can be computed.
  FTrueVec.resize(static_cast<size_t>(rows));
  for (int32_t r = 1; r <= rows; ++r) FTrueVec[static_cast<size_t>(r - 1)] = SrcMat->GetVal(Col, r);
  FIsSorted = false;
  RecomputeDichotomy();
  // The copied column is kept even when the result is -2.
  return FIsDicho ? 0 : -2;
}

int32_t TCFEvaluator::CopyEstFromMatrix(int32_t Col, const TMatrix* SrcMat) {
  if (SrcMat == nullptr || Col < 1 || Col > SrcMat->NrOfColumns()) return -1;
  const int32_t rows = SrcMat->NrOfRows();
  FEstVec.resize(static_cast<size_t>(rows));
  for (int32_t r = 1; r <= rows; ++r) FEstVec[static_cast<size_t>(r - 1)] = SrcMat->GetVal(Col, r);
  FIsSorted = false;
  return 0;
}

bool TCFEvaluator::GetActualDichoValues(double& v1, double& v2) const {
  v1 = 0;
  v2 = 0;
  if (FTrueVec.size() < 2) return false;
  v1 = FTrueVec[0];
  bool second = false;
  for (size_t i = 1; i < FTrueVec.size(); ++i) {
    const double x = FTrueVec[i];
    if (x == v1) continue;
    if (!second) {
      v2 = x;
      second = true;
    } else if (x != v2) {
      // A third distinct value ends the scan, with v1 and v2 still holding the first two found, in
      // no particular order.
      return false;
    }
  }
  if (!second) return false;
  if (v1 > v2) std::swap(v1, v2);
  return true;
}

double TCFEvaluator::Midpoint() const {
  // Taken apart from the plain mean where that overflows or rounds onto the larger value: with
  // two classes, anything above the smaller value then is the larger one.
  const double mid = (FDichoV1 + FDichoV2) / 2;
  // For 1e308 and 1.5e308 the sum overflows to infinity, the test fails and 1e308 is returned;
  // only the larger value lies above it.
  return FDichoV1 <= mid && mid < FDichoV2 ? mid : FDichoV1;
}

int32_t TCFEvaluator::SortEstimated() {
  if (FTrueVec.size() != FEstVec.size()) return -1;
  if (FIsSorted) return 0;
  const int64_t n = static_cast<int64_t>(FEstVec.size());
  if (n >= 2) {
    double* est = FEstVec.data();
    double* tru = FTrueVec.data();
    int64_t gap = n - 1;
    bool exchanged;
    do {
      // The gap shrinks by 1.3 in integer arithmetic but never below 1: ten elements use gaps 6,
      // 4, 3, 2, 1. Passes at gap 1 repeat until one makes no exchange, which proves the order.
      gap = std::max<int64_t>(gap * 10000 / 13000, 1);
      exchanged = false;
      for (int64_t i = 0; i + gap <= n - 1; ++i) {
        // The strict comparison leaves equal scores alone; exchanging them would keep the loop
        // running forever.
        if (est[i + gap] > est[i]) {
          std::swap(est[i], est[i + gap]);
          std::swap(tru[i], tru[i + gap]);
          exchanged = true;
        }
      }
    } while (gap > 1 || exchanged);
  }
  FIsSorted = true;
  return 0;
}

int32_t TCFEvaluator::CalcConfusionMatrix(double CFThresh) {
  if (!FIsDicho) return -2;
  if (FTrueVec.size() != FEstVec.size()) return -1;
  Ftp = Ffp = Ftn = Ffn = 0;
  FCFThresh = CFThresh;
  // The counts do not depend on the order, but this call sets FIsSorted, without which CountsState
  // would refuse them.
  SortEstimated();
  const double mid = Midpoint();
  int64_t tp = 0, fp = 0, tn = 0, fn = 0;
  for (size_t i = 0; i < FTrueVec.size(); ++i) {
    const bool positive = FTrueVec[i] > mid;
    // A score equal to the threshold is predicted positive. True values 1, 0, 1, 0 with scores
    // 0.9, 0.8, 0.4, 0.1 and threshold 0.5 give one each of tp, fp, fn and tn.
    const bool predicted = FEstVec[i] - CFThresh >= 0;
    if (positive) {
      (predicted ? tp : fn)++;
    } else {
      (predicted ? fp : tn)++;
    }
  }
  Ftp = tp;
  Ffp = fp;
  Ftn = tn;
  Ffn = fn;
  return 0;
}

int32_t TCFEvaluator::CountsState() const {
  if (!FIsDicho) return -2;
  // The sorted flag doubles as the sign that counts exist: CalcConfusionMatrix sets it through
  // SortEstimated, and changing a score or the length clears it.
  if (!FIsSorted) return -1;
  return 0;
}

int32_t TCFEvaluator::GetConfMatValues(int32_t& tp, int32_t& fp, int32_t& tn, int32_t& fn, double& Thresh) const {
  const int32_t state = CountsState();
  // On an error code the five outputs are left unwritten.
  if (state != 0) return state;
  tp = CFSaturate(Ftp);
  fp = CFSaturate(Ffp);
  tn = CFSaturate(Ftn);
  fn = CFSaturate(Ffn);
  Thresh = FCFThresh;
  return 0;
}

int32_t TCFEvaluator::OptimizeThresholds(TDouble2DArray& ROCCoords, int32_t& BestROC, double& AUC, double& ThreshMMC,
                                         double& ThreshAccuracy, double& ThreshInformedness) {
  if (!FIsSorted) SortEstimated();
  int32_t rc = 0;
  if (!FIsDicho) rc = -1;
  // Tested second so that a length mismatch overrides -1. It must come before the loops below,
  // which index both arrays by the same n.
  if (FTrueVec.size() != FEstVec.size()) rc = -3;
  if (rc != 0) return rc;

  const size_t n = FTrueVec.size();
  const double mid = Midpoint();
  int64_t nPos = 0;
  for (double v : FTrueVec) nPos += v > mid ? 1 : 0;
  const int64_t nNeg = static_cast<int64_t>(n) - nPos;
  // Both class sizes are divisors of the rates and the area, so neither may be 0.
  if (nPos == 0 || nNeg == 0) return -2;

  // Room for n distinct scores and the closing point; ties need fewer, and the columns are cut to
  // k + 1 afterwards.
  ROCCoords.assign(3, TDoubleArray(n + 1, 0.0));
  const double dNeg = static_cast<double>(nNeg);
  const double dPos = static_cast<double>(nPos);
  BestROC = 0;
  double auc = 0;
  double maxdiff = 0;
  int64_t cNeg = 0, cPos = 0;
  size_t k = 0;
  // One point per run of equal scores, taken after the whole run: every object of the run is
  // predicted positive at that threshold, whatever order the sort left the run in. The area
  // adds the trapezoid of the run, so a tied positive and negative count a half.
  for (size_t i = 0; i < n;) {
    const double score = FEstVec[i];
    int64_t runNeg = 0, runPos = 0;
    size_t j = i;
    // Taking the first object without a test moves i forward even for a NaN score, which equals
    // nothing, itself included.
    do {
      (FTrueVec[j] > mid ? runPos : runNeg)++;
      ++j;
    } while (j < n && FEstVec[j] == score);
    // cPos must still be the count before this run. Positives at 0.9 and 0.5 with negatives at 0.5
    // and 0.2 add 0, then 1 * (2 + 1) / 2 / 2 / 2 = 0.375, then 0.5, so the area is 0.875.
    auc += static_cast<double>(runNeg) * static_cast<double>(2 * cPos + runPos) / 2 / dNeg / dPos;
    cNeg += runNeg;
    cPos += runPos;
    const double fpr = static_cast<double>(cNeg) / dNeg;
    const double tpr = static_cast<double>(cPos) / dPos;
    ROCCoords[0][k] = fpr;
    ROCCoords[1][k] = tpr;
    ROCCoords[2][k] = score;
    // The absolute difference also finds a point below the diagonal; among equal distances the
    // first, with the highest score, stays.
    if (std::fabs(fpr - tpr) > maxdiff) {
      maxdiff = std::fabs(fpr - tpr);
      BestROC = static_cast<int32_t>(k);
    }
    ++k;
    i = j;
  }
  ROCCoords[0][k] = static_cast<double>(cNeg) / dNeg;
  ROCCoords[1][k] = static_cast<double>(cPos) / dPos;
  ROCCoords[2][k] = FEstVec[n - 1];
  for (TDoubleArray& column : ROCCoords) column.resize(k + 1);
  AUC = auc;

  double lo = 0, hi = 0;
  MinMaxArray(FEstVec, lo, hi);
  // The scan moves by 1 % of the score range and reaches 5 % beyond both ends: scores from 0 to 1
  // are scanned from -0.05 to 1.05. When all scores are equal the step is 0, the loop does not run
  // and the three threshold outputs keep their values.
  const double step = (hi - lo) * 0.01;
  const double end = hi + 5 * step;
  TCFScanBest mcc, acc, inf;
  double t = lo - 5 * step;
  for (int steps = 0; t < end && steps < kCFScanMaxSteps; ++steps) {
    // The measures below read the counts stored by this call, so it must come first. The arrays
    // are already sorted, so each step costs just one counting pass.
    CalcConfusionMatrix(t);
    mcc.Take(MatthewsCorr(), t, ThreshMMC);
    acc.Take(Accuracy(), t, ThreshAccuracy);
    inf.Take(Informedness(), t, ThreshInformedness);
    t += step;
  }
  return 0;
}

double TCFEvaluator::TpRate() const {
  const int32_t state = CountsState();
  // A nonzero state is returned as a negative double; since a ratio of counts is never negative,
  // callers can tell the two apart by the sign.
  return state != 0 ? state : CFRatio(Ftp, Ftp + Ffn);
}

double TCFEvaluator::TnRate() const {
  const int32_t state = CountsState();
  return state != 0 ? state : CFRatio(Ftn, Ftn + Ffp);
}

double TCFEvaluator::FpRate() const {
  const int32_t state = CountsState();
  return state != 0 ? state : CFRatio(Ffp, Ftn + Ffp);
}

double TCFEvaluator::FnRate() const {
  const int32_t state = CountsState();
  return state != 0 ? state : CFRatio(Ffn, Ftp + Ffn);
}

double TCFEvaluator::Precision() const {
  const int32_t state = CountsState();
  return state != 0 ? state : CFRatio(Ftp, Ftp + Ffp);
}

double TCFEvaluator::NegPredVal() const {
  const int32_t state = CountsState();
  return state != 0 ? state : CFRatio(Ftn, Ftn + Ffn);
}

double TCFEvaluator::ThreatScore() const {
  const int32_t state = CountsState();
  return state != 0 ? state : CFRatio(Ftp, Ftp + Ffn + Ffp);
}

double TCFEvaluator::F1Score() const {
  const int32_t state = CountsState();
  return state != 0 ? state : CFRatio(2 * Ftp, 2 * Ftp + Ffn + Ffp);
}

double TCFEvaluator::Accuracy() const {
  const int32_t state = CountsState();
  return state != 0 ? state : CFRatio(Ftp + Ftn, Ftp + Ftn + Ffp + Ffn);
}

double TCFEvaluator::Informedness() const {
  const int32_t state = CountsState();
  // The formula itself can give -1, when every prediction is wrong, so the codes are moved below
  // it.
  if (state == -2) return -3;
  if (state == -1) return -2;
  return CFRatio(Ftp, Ftp + Ffn) + CFRatio(Ftn, Ftn + Ffp) - 1;
}

double TCFEvaluator::MatthewsCorr() const {
  const int32_t state = CountsState();
  // Here too -1 is a possible result, so -1 from CountsState becomes -3 while -2 stays.
  if (state == -2) return -2;
  if (state == -1) return -3;
  // Counts stay below 2^31, so each product fits 64 bits; the margins' product goes to double.
  const double root = std::sqrt(static_cast<double>(Ftp + Ffp) * static_cast<double>(Ftp + Ffn) *
                                static_cast<double>(Ftn + Ffp) * static_cast<double>(Ftn + Ffn));
  // The root is 0 when a margin is empty, for example when no object is predicted positive. Counts
  // tp 40, fp 10, tn 45, fn 5 give 1750 / 2487.5, about 0.70.
  if (root == 0) return 0;
  return static_cast<double>(Ftp * Ftn - Ffp * Ffn) / root;
}

double TCFEvaluator::UncertCoeff() const {
  const int32_t state = CountsState();
  if (state != 0) return state;
  const double total = static_cast<double>(Ftp + Ffp + Ffn + Ftn);
  if (total <= 0) return 0;
  // hx is the entropy of the predicted classes, hy that of the true ones, and hxy that of the four
  // cells; hx + hy - hxy is the information they share.
  const double hx = CFEntropyTerm(Ftp + Ffp, total) + CFEntropyTerm(Ffn + Ftn, total);
  const double hy = CFEntropyTerm(Ftp + Ffn, total) + CFEntropyTerm(Ffp + Ftn, total);
  const double hxy =
      CFEntropyTerm(Ftp, total) + CFEntropyTerm(Ffp, total) + CFEntropyTerm(Ffn, total) + CFEntropyTerm(Ftn, total);
  // The small addend prevents 0 / 0 when all objects fall into one cell. Counts tp 5 and tn 5 give
  // ln 2 for all three entropies and so a result of about 1; four equal counts give 0.
  return 2 * (hx + hy - hxy) / (hx + hy + 1e-15);
}

double CFAccuracy(int32_t tp, int32_t fp, int32_t tn, int32_t fn) {
  // Widening the first operand makes the whole sum 64-bit, since the additions run from left to
  // right.
  return CFRatio(int64_t{tp} + tn, int64_t{tp} + fp + tn + fn);
}

double CFF1Score(int32_t tp, int32_t fp, int32_t tn, int32_t fn) {
  (void)tn;
  return CFRatio(2 * int64_t{tp}, 2 * int64_t{tp} + fn + fp);
}

double CFMatthewsCorr(int32_t tp, int32_t fp, int32_t tn, int32_t fn) {
  const double root = std::sqrt(static_cast<double>(int64_t{tp} + fp) * static_cast<double>(int64_t{tp} + fn) *
                                static_cast<double>(int64_t{tn} + fp) * static_cast<double>(int64_t{tn} + fn));
  // Written as a negation so that a NaN root, which a negative product of margins gives, also ends
  // in 0.
  if (!(root > 0)) return 0;
  return static_cast<double>(int64_t{tp} * tn - int64_t{fp} * fn) / root;
}

double CFInformedness(int32_t tp, int32_t fp, int32_t tn, int32_t fn) {
  const int64_t pos = int64_t{tp} + fn;
  const int64_t neg = int64_t{tn} + fp;
  const double sens = pos > 0 ? static_cast<double>(tp) / static_cast<double>(pos) : 0.0;
  const double spec = neg > 0 ? static_cast<double>(tn) / static_cast<double>(neg) : 0.0;
  return sens + spec - 1;
}

int32_t ExtractClassifPerformance(int32_t Class, const TIntMatrix* ConfMat, int32_t& tp, int32_t& fp, int32_t& tn,
                                  int32_t& fn) {
  if (ConfMat == nullptr || ConfMat->NrOfColumns() != ConfMat->NrOfRows()) return -1;
  const int32_t nc = ConfMat->NrOfColumns();
  if (Class < 1 || Class > nc) return -2;
  const int64_t diag = ConfMat->GetVal(Class, Class);
  int64_t col = 0, row = 0, all = 0;
  for (int32_t c = 1; c <= nc; ++c) {
    for (int32_t r = 1; r <= nc; ++r) all += ConfMat->GetVal(c, r);
    row += ConfMat->GetVal(c, Class);
  }
  for (int32_t r = 1; r <= nc; ++r) col += ConfMat->GetVal(Class, r);
  tp = CFSaturate(diag);
  fp = CFSaturate(col - diag);
  fn = CFSaturate(row - diag);
  // Whatever lies outside both the column and the row of the class is tn. With columns (5, 1, 0),
  // (2, 6, 1), (0, 1, 4), class 2 has diagonal 6, column sum 9, row sum 8 and total 20: tp 6, fp
  // 3, fn 2, tn 9.
  tn = CFSaturate(all - diag - (col - diag) - (row - diag));
  return 0;
}

int32_t ExtractClassifPerformance(int32_t Class, const TInt2DArray& ConfMat, int32_t& tp, int32_t& fp, int32_t& tn,
                                  int32_t& fn) {
  if (ConfMat.empty()) return -1;
  const size_t nc = ConfMat.size();
  const size_t nr = ConfMat[0].size();
  int32_t rc = 0;
  if (nr != nc) {
    if (nr != nc + 1) return -1;
    // The extra row belongs to no predicted class, so its cells can never be hits: in the column
    // of Class they raise fp, in the other columns tn.
    rc = -3;
  }
  if (Class < 0 || static_cast<size_t>(Class) >= nc) return -2;
  const size_t cls = static_cast<size_t>(Class);
  // A ragged array is read only where its columns have cells, at most nr rows each.
  auto cell = [&](size_t c, size_t r) -> int64_t { return r < ConfMat[c].size() ? ConfMat[c][r] : 0; };
  const int64_t diag = cell(cls, cls);
  int64_t col = 0, row = 0, all = 0;
  for (size_t r = 0; r < nr; ++r) col += cell(cls, r);
  for (size_t c = 0; c < nc; ++c) {
    row += cell(c, cls);
    const size_t len = std::min(nr, ConfMat[c].size());
    for (size_t r = 0; r < len; ++r) all += ConfMat[c][r];
  }
  tp = CFSaturate(diag);
  fp = CFSaturate(col - diag);
  fn = CFSaturate(row - diag);
  tn = CFSaturate(all - diag - (col - diag) - (row - diag));
  return rc;
}

}  // namespace qel
