/*
 * Checks an evaluator for two-class predictions and the free functions that score four counts.
 * Objects are numbered from 1 and hold a true value and a score. CalcConfusionMatrix sorts them
 * and counts tp, fp, tn and fn at a threshold; the measures read those counts and return negative
 * codes while there are none. OptimizeThresholds builds the ROC curve, its area and the best
 * thresholds from the same data. ExtractClassifPerformance reduces a confusion matrix of several
 * classes to the four counts of one class.
 */
#include "qel/math/Qel_statis/classifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "qel/math/Qel_matrix/intmatrix.h"
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/platform/rtl/random.h"

namespace qel {
namespace {

// The size is set first because the setters ignore indices beyond it. The vectors count from 0,
// the evaluator from 1. Scores must be at least as long as truth.
void Fill(TCFEvaluator& ev, const std::vector<double>& truth, const std::vector<double>& scores) {
  ev.SetNData(static_cast<int32_t>(truth.size()));
  for (size_t i = 0; i < truth.size(); ++i) {
    ev.SetTrueData(static_cast<int32_t>(i + 1), truth[i]);
    ev.SetEstimData(static_cast<int32_t>(i + 1), scores[i]);
  }
}

// The presets are values that a successful run does not produce in these tests, so an output that
// was left alone can be recognised.
struct Roc {
  int32_t rc = 0;
  TDouble2DArray coords;
  int32_t best = -7;
  double auc = -7, tMcc = 42, tAcc = 42, tInf = 42;
};

Roc Optimize(TCFEvaluator& ev) {
  Roc r;
  r.rc = ev.OptimizeThresholds(r.coords, r.best, r.auc, r.tMcc, r.tAcc, r.tInf);
  return r;
}

// Brute-force Mann-Whitney U / (nPos nNeg), ties counting a half.
double PairwiseAuc(const std::vector<double>& truth, const std::vector<double>& scores, double positive) {
  // Compares each positive with each negative and uses no sorting, which makes it an independent
  // reference. For truth 0, 1, 1 and scores -1, -2, 0 the positive at -2 loses and the one at 0
  // wins: 1 / 2. Both classes must occur, otherwise 0 is divided by 0.
  double u = 0, pairs = 0;
  for (size_t i = 0; i < truth.size(); ++i) {
    if (truth[i] != positive) continue;
    for (size_t j = 0; j < truth.size(); ++j) {
      if (truth[j] == positive) continue;
      u += scores[i] > scores[j] ? 1.0 : scores[i] == scores[j] ? 0.5 : 0.0;
      pairs += 1;
    }
  }
  return u / pairs;
}

TEST(TCFEvaluator, ConstructionHoldsOneObjectAndNoCounts) {
  TCFEvaluator ev;
  EXPECT_EQ(ev.NData(), 1);
  EXPECT_EQ(ev.TrueData(1), 0);
  EXPECT_EQ(ev.EstimData(1), 0);
  int32_t tp = 9, fp = 9, tn = 9, fn = 9;
  double th = 9;
  // One object has just one true value, so there are no two classes: code -2, and the outputs are
  // not written.
  EXPECT_EQ(ev.GetConfMatValues(tp, fp, tn, fn, th), -2);
  EXPECT_EQ(tp, 9);
}

TEST(TCFEvaluator, IndicesOutsideTheArraysReadZeroAndAreIgnored) {
  TCFEvaluator ev;
  Fill(ev, {0, 1, 0}, {0.5, 0.6, 0.7});
  // The neighbours of the valid range 1 to 3, plus a negative index. Had one of the fives been
  // stored as a true value, the class values checked below would no longer be 0 and 1.
  for (int32_t ix : {0, -1, 4}) {
    ev.SetTrueData(ix, 5);
    ev.SetEstimData(ix, 5);
    EXPECT_EQ(ev.GetTrueData(ix), 0);
    EXPECT_EQ(ev.GetEstimData(ix), 0);
  }
  EXPECT_EQ(ev.DichoV1(), 0);
  EXPECT_EQ(ev.DichoV2(), 1);
  // Sizes below 1 are ignored, so the three objects remain.
  ev.SetNData(0);
  ev.SetNData(-3);
  EXPECT_EQ(ev.NData(), 3);
}

TEST(TCFEvaluator, ConfusionMatrixAtAThreshold) {
  TCFEvaluator ev;
  Fill(ev, {0, 1, 0, 1}, {0.9, 0.8, 0.3, 0.1});
  int32_t tp, fp, tn, fn;
  double th;
  // The data now has two classes but nothing has been counted: -1, as opposed to -2 for data
  // without two classes.
  EXPECT_EQ(ev.GetConfMatValues(tp, fp, tn, fn, th), -1);
  // In order of the scores the objects are a false positive, a true positive, a true negative and
  // a false negative. With tp * tn equal to fp * fn the Matthews correlation is 0.
  ASSERT_EQ(ev.CalcConfusionMatrix(0.5), 0);
  ASSERT_EQ(ev.GetConfMatValues(tp, fp, tn, fn, th), 0);
  EXPECT_EQ(tp, 1);
  EXPECT_EQ(fp, 1);
  EXPECT_EQ(tn, 1);
  EXPECT_EQ(fn, 1);
  EXPECT_EQ(th, 0.5);
  EXPECT_EQ(ev.Threshold(), 0.5);
  EXPECT_EQ(ev.Accuracy(), 0.5);
  EXPECT_EQ(ev.MatthewsCorr(), 0);
  // A score equal to the threshold is predicted positive.
  ASSERT_EQ(ev.CalcConfusionMatrix(0.8), 0);
  ev.GetConfMatValues(tp, fp, tn, fn, th);
  EXPECT_EQ(tp, 1);
  EXPECT_EQ(fp, 1);
  // The class boundary is the midpoint of the two true values, not a fixed 0/1 coding.
  Fill(ev, {-3, 7, -3, 7}, {0.9, 0.8, 0.3, 0.1});
  // The boundary between -3 and 7 is 2. At threshold 0.2 three objects are predicted positive, of
  // which only the one with score 0.8 is a 7.
  ASSERT_EQ(ev.CalcConfusionMatrix(0.2), 0);
  ev.GetConfMatValues(tp, fp, tn, fn, th);
  EXPECT_EQ(tp, 1);
  EXPECT_EQ(fp, 2);
  EXPECT_EQ(tn, 0);
  EXPECT_EQ(fn, 1);
}

TEST(TCFEvaluator, MatthewsCorrOfMarginsWhoseProductPassesSixtyFourBits) {
  // tp = tn = 70000, fp = fn = 50000: every margin 120000, their product above 2^63.
  const int32_t n = 240000;
  TMatrix m;
  m.Resize(2, n);
  for (int32_t r = 1; r <= n; ++r) {
    const bool positive = r <= 120000;
    // Rows 1 to 70000 are true positives, the next 50000 false negatives, the next 50000 false
    // positives and the last 70000 true negatives.
    const bool predicted = positive ? r <= 70000 : r <= 170000;
    m.SetVal(1, r, positive ? 1 : 0);
    m.SetVal(2, r, predicted ? 1 : 0);
  }
  TCFEvaluator ev;
  ASSERT_EQ(ev.CopyTrueFromMatrix(1, &m), 0);
  ASSERT_EQ(ev.CopyEstFromMatrix(2, &m), 0);
  ASSERT_EQ(ev.CalcConfusionMatrix(0.5), 0);
  int32_t tp, fp, tn, fn;
  double th;
  ev.GetConfMatValues(tp, fp, tn, fn, th);
  EXPECT_EQ(tp, 70000);
  EXPECT_EQ(fp, 50000);
  // (70000^2 - 50000^2) / 120000^2 = 2.4e9 / 1.44e10 = 1 / 6. The product of the four margins is
  // about 2.07e20, so integer arithmetic in 64 bits would overflow.
  EXPECT_NEAR(ev.MatthewsCorr(), 1.0 / 6, 1e-15);
  EXPECT_NEAR(CFMatthewsCorr(tp, fp, tn, fn), 1.0 / 6, 1e-15);
}

TEST(TCFEvaluator, SortingMovesTrueValuesWithTheirScores) {
  TCFEvaluator ev;
  Fill(ev, {1, 2, 2, 1, 2}, {0.2, 0.9, 0.5, 0.7, 0.1});
  // Counting reorders the objects by descending score, whatever the threshold. Afterwards an index
  // no longer means the object it was assigned to, so later calls to SetTrueData or SetEstimData
  // address the sorted order.
  ASSERT_EQ(ev.CalcConfusionMatrix(0), 0);
  const double scores[] = {0.9, 0.7, 0.5, 0.2, 0.1};
  const double truth[] = {2, 1, 2, 1, 2};
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(ev.EstimData(i + 1), scores[i]) << i;
    EXPECT_EQ(ev.TrueData(i + 1), truth[i]) << i;
  }
}

TEST(TCFEvaluator, MeasuresOfTheCounts) {
  // tp 3, fp 1, tn 4, fn 2 at threshold 0.5.
  TCFEvaluator ev;
  Fill(ev, {1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, {0.9, 0.8, 0.7, 0.2, 0.1, 0.6, 0.4, 0.3, 0.2, 0.1});
  ASSERT_EQ(ev.CalcConfusionMatrix(0.5), 0);
  struct Row {
    const char* name;
    std::function<double()> f;
    double want;
  };
  // The four factors are the margins: 4 predicted positive, 5 truly positive, 5 truly negative and
  // 6 predicted negative, giving 10 / sqrt(600), about 0.408.
  const double mcc = (3.0 * 4 - 1.0 * 2) / std::sqrt(4.0 * 5 * 5 * 6);
  const double n = 10;
  // Entropy of a split of the ten objects. The base of the logarithm cancels in the ratio below.
  // Each count must be above 0, since 0 * log(0) gives NaN.
  auto h = [&](std::vector<double> counts) {
    double s = 0;
    for (double c : counts) s -= c / n * std::log(c / n);
    return s;
  };
  // hx is the entropy of the predicted split, hy that of the true split and hxy that of the four
  // cells together; hx + hy - hxy is the information they share.
  const double hx = h({4, 6}), hy = h({5, 5}), hxy = h({3, 1, 2, 4});
  const Row rows[] = {
      {"TpRate", [&] { return ev.TpRate(); }, 3.0 / 5},
      {"TnRate", [&] { return ev.TnRate(); }, 4.0 / 5},
      {"FpRate", [&] { return ev.FpRate(); }, 1.0 / 5},
      {"FnRate", [&] { return ev.FnRate(); }, 2.0 / 5},
      {"Precision", [&] { return ev.Precision(); }, 3.0 / 4},
      {"NegPredVal", [&] { return ev.NegPredVal(); }, 4.0 / 6},
      {"ThreatScore", [&] { return ev.ThreatScore(); }, 3.0 / 6},
      {"F1Score", [&] { return ev.F1Score(); }, 6.0 / 9},
      {"Accuracy", [&] { return ev.Accuracy(); }, 7.0 / 10},
      {"Informedness", [&] { return ev.Informedness(); }, 3.0 / 5 + 4.0 / 5 - 1},
      {"MatthewsCorr", [&] { return ev.MatthewsCorr(); }, mcc},
      {"UncertCoeff", [&] { return ev.UncertCoeff(); }, 2 * (hx + hy - hxy) / (hx + hy)},
  };
  for (const Row& r : rows) EXPECT_NEAR(r.f(), r.want, 1e-14) << r.name;
}

TEST(TCFEvaluator, MeasuresOfDegenerateCounts) {
  TCFEvaluator ev;
  // Every object predicted positive: tn = fn = 0.
  Fill(ev, {0, 1, 1}, {0.5, 0.6, 0.7});
  ASSERT_EQ(ev.CalcConfusionMatrix(0), 0);
  // No object is predicted negative, so the quotient would be 0 / 0; the measure returns 0. The
  // Matthews correlation below has a zero margin in its denominator and is 0 as well.
  EXPECT_EQ(ev.NegPredVal(), 0);
  EXPECT_EQ(ev.TnRate(), 0);
  EXPECT_EQ(ev.FpRate(), 1);
  EXPECT_EQ(ev.MatthewsCorr(), 0);
  EXPECT_EQ(ev.Informedness(), 0);
  EXPECT_NEAR(ev.UncertCoeff(), 0, 1e-15);
  // Perfect separation.
  ASSERT_EQ(ev.CalcConfusionMatrix(0.55), 0);
  EXPECT_EQ(ev.MatthewsCorr(), 1);
  EXPECT_EQ(ev.Informedness(), 1);
  EXPECT_NEAR(ev.UncertCoeff(), 1, 1e-14);
}

TEST(TCFEvaluator, MeasuresWithoutCountsGiveTheirCodes) {
  struct Row {
    const char* name;
    // Pointers to members let one table run on both evaluators, the one without two classes and
    // the one without counts.
    double (TCFEvaluator::*f)() const;
    double notDicho, noMatrix;
  };
  // Informedness and the Matthews correlation can reach -1 as true results, so their codes start
  // at -2. The meaning of a code therefore differs: -2 says "no counts" for Informedness but "no
  // two classes" for MatthewsCorr.
  const Row rows[] = {
      {"TpRate", &TCFEvaluator::TpRate, -2, -1},
      {"TnRate", &TCFEvaluator::TnRate, -2, -1},
      {"FpRate", &TCFEvaluator::FpRate, -2, -1},
      {"FnRate", &TCFEvaluator::FnRate, -2, -1},
      {"Precision", &TCFEvaluator::Precision, -2, -1},
      {"NegPredVal", &TCFEvaluator::NegPredVal, -2, -1},
      {"ThreatScore", &TCFEvaluator::ThreatScore, -2, -1},
      {"F1Score", &TCFEvaluator::F1Score, -2, -1},
      {"Accuracy", &TCFEvaluator::Accuracy, -2, -1},
      {"Informedness", &TCFEvaluator::Informedness, -3, -2},
      {"MatthewsCorr", &TCFEvaluator::MatthewsCorr, -2, -3},
      {"UncertCoeff", &TCFEvaluator::UncertCoeff, -2, -1},
  };
  TCFEvaluator flat;
  Fill(flat, {1, 1, 1}, {0.1, 0.2, 0.3});
  EXPECT_EQ(flat.CalcConfusionMatrix(0.5), -2);
  TCFEvaluator fresh;
  Fill(fresh, {0, 1, 1}, {0.1, 0.2, 0.3});
  for (const Row& r : rows) {
    EXPECT_EQ((flat.*r.f)(), r.notDicho) << r.name;
    EXPECT_EQ((fresh.*r.f)(), r.noMatrix) << r.name;
  }
  // A changed score invalidates the counts.
  ASSERT_EQ(fresh.CalcConfusionMatrix(0.15), 0);
  // The counts are dropped at once, not adjusted: the caller has to run CalcConfusionMatrix again
  // before reading a measure.
  fresh.SetEstimData(2, 0.25);
  for (const Row& r : rows) EXPECT_EQ((fresh.*r.f)(), r.noMatrix) << r.name;
}

TEST(TCFEvaluator, LengthsAndMatrixColumns) {
  TMatrix m;
  m.Resize(2, 4);
  const double col1[] = {0, 1, 0, 1}, col2[] = {0.2, 0.7, 0.4, 0.9};
  for (int r = 1; r <= 4; ++r) {
    m.SetVal(1, r, col1[r - 1]);
    m.SetVal(2, r, col2[r - 1]);
  }
  TCFEvaluator ev;
  // Columns count from 1, so 0 and 3 lie outside a matrix of two. These refusals, like the null
  // matrix, leave the evaluator at its single initial object.
  EXPECT_EQ(ev.CopyTrueFromMatrix(0, &m), -1);
  EXPECT_EQ(ev.CopyTrueFromMatrix(3, &m), -1);
  EXPECT_EQ(ev.CopyEstFromMatrix(3, &m), -1);
  EXPECT_EQ(ev.CopyTrueFromMatrix(1, nullptr), -1);
  EXPECT_EQ(ev.NData(), 1);
  EXPECT_EQ(ev.CopyTrueFromMatrix(2, &m), -2);
  EXPECT_EQ(ev.CopyTrueFromMatrix(1, &m), 0);
  // Four true values now stand against one score. NData reports the mismatch as -1 until the
  // scores are copied as well.
  EXPECT_EQ(ev.NData(), -1);
  EXPECT_EQ(ev.CalcConfusionMatrix(0.5), -1);
  Roc r = Optimize(ev);
  EXPECT_EQ(r.rc, -3);
  EXPECT_EQ(ev.CopyEstFromMatrix(2, &m), 0);
  EXPECT_EQ(ev.NData(), 4);
  ASSERT_EQ(ev.CalcConfusionMatrix(0.5), 0);
  EXPECT_EQ(ev.Accuracy(), 1);
  // Lengths that differ win over values that are not dichotomous.
  TCFEvaluator flat;
  // Column 2 has four distinct values, hence -2. The values are copied all the same: the -3 of the
  // next call shows that the lengths now differ.
  EXPECT_EQ(flat.CopyTrueFromMatrix(2, &m), -2);
  EXPECT_EQ(Optimize(flat).rc, -3);
  // Brings both arrays to four objects, which leaves the four-valued truth as the remaining
  // obstacle. OptimizeThresholds reports that as -1, whereas CalcConfusionMatrix uses -2.
  flat.SetNData(4);
  EXPECT_EQ(Optimize(flat).rc, -1);
}

TEST(TCFEvaluator, ActualDichoValues) {
  struct Row {
    std::vector<double> truth;
    bool dicho;
    double v1, v2;
  };
  // Exactly two distinct values are needed, in whatever order they occur, and they come back with
  // the smaller one first. The zeros in the false rows are placeholders that are not compared.
  const Row rows[] = {
      {{2, 1, 2}, true, 1, 2}, {{1, 2, 3}, false, 0, 0},      {{5, 5, 5}, false, 0, 0}, {{0, 0}, false, 0, 0},
      {{7}, false, 0, 0},      {{3, -4, -4, 3}, true, -4, 3}, {{9, 9, 2}, true, 2, 9},
  };
  for (const Row& r : rows) {
    TCFEvaluator ev;
    Fill(ev, r.truth, std::vector<double>(r.truth.size(), 0.0));
    double v1 = 99, v2 = 99;
    EXPECT_EQ(ev.GetActualDichoValues(v1, v2), r.dicho) << r.truth.size();
    if (r.dicho) {
      EXPECT_EQ(v1, r.v1);
      EXPECT_EQ(v2, r.v2);
    }
  }
}

TEST(TCFEvaluator, ResizingDropsTheSortOrderAndRescansTheClasses) {
  TCFEvaluator ev;
  // The scores are already in descending order. The object added later has score 0 and belongs in
  // front, so an order still taken for sorted would put it last.
  Fill(ev, {0, 1}, {-1, -2});
  ASSERT_EQ(ev.CalcConfusionMatrix(-1.5), 0);
  ev.SetNData(3);  // a third object with true value 0 and score 0, above the others
  int32_t tp, fp, tn, fn;
  double th;
  EXPECT_EQ(ev.GetConfMatValues(tp, fp, tn, fn, th), -1);
  ev.SetTrueData(3, 1);
  Roc r = Optimize(ev);
  ASSERT_EQ(r.rc, 0);
  // Three distinct scores plus the closing point.
  ASSERT_EQ(r.coords[2].size(), 4u);
  EXPECT_EQ(r.coords[2][0], 0);
  EXPECT_EQ(r.coords[2][1], -1);
  EXPECT_EQ(r.coords[2][2], -2);
  // The positive with score 0 beats the negative at -1 and the one at -2 loses to it, so the area
  // is 0.5.
  EXPECT_EQ(r.auc, PairwiseAuc({0, 1, 1}, {-1, -2, 0}, 1));

  // New zeros make true values 1 and 2 three-valued; dropping them again restores two classes.
  TCFEvaluator ev2;
  // The classes 1 and 2 are chosen so that the 0 of an added object becomes a third value; with 0
  // and 1 it would merge into an existing class.
  Fill(ev2, {1, 2}, {0.1, 0.2});
  ev2.SetNData(3);
  EXPECT_EQ(ev2.CalcConfusionMatrix(0), -2);
  ev2.SetNData(2);
  EXPECT_EQ(ev2.CalcConfusionMatrix(0), 0);
}

TEST(TCFEvaluator, RocOfPerfectlySeparatedScores) {
  TCFEvaluator ev;
  Fill(ev, {0, 1, 0, 1, 1}, {0.1, 0.8, 0.33, 0.9, 0.71});
  Roc r = Optimize(ev);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.auc, 1);
  // One point per distinct score, then the closing point at the lowest score.
  const double fpr[] = {0, 0, 0, 0.5, 1, 1};
  const double tpr[] = {1.0 / 3, 2.0 / 3, 1, 1, 1, 1};
  const double th[] = {0.9, 0.8, 0.71, 0.33, 0.1, 0.1};
  // The first array holds the false positive rate, the second the true positive rate and the third
  // the threshold of each point.
  ASSERT_EQ(r.coords.size(), 3u);
  ASSERT_EQ(r.coords[0].size(), 6u);
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_DOUBLE_EQ(r.coords[0][k], fpr[k]) << k;
    EXPECT_DOUBLE_EQ(r.coords[1][k], tpr[k]) << k;
    EXPECT_EQ(r.coords[2][k], th[k]) << k;
  }
  // Point 2 has threshold 0.71, false positive rate 0 and true positive rate 1: the upper left
  // corner of the plot.
  EXPECT_EQ(r.best, 2);
  // Every measure is best (1) for thresholds in (0.33, 0.71]: scan from 0.06 in steps of
  // 0.008, the plateau runs from 0.332 to 0.708 and its middle is 0.52.
  for (double t : {r.tMcc, r.tAcc, r.tInf}) EXPECT_NEAR(t, 0.52, 1e-12);
  // The evaluator keeps the counts of the last threshold scanned (above every score).
  int32_t tp, fp, tn, fn;
  double th2;
  ASSERT_EQ(ev.GetConfMatValues(tp, fp, tn, fn, th2), 0);
  EXPECT_EQ(tp + fp, 0);
  EXPECT_GT(th2, 0.9);
}

TEST(TCFEvaluator, TiedScoresGiveOnePointAndCountHalf) {
  // The same objects in several input orders: the run of ties at 0.5 holds both classes.
  const std::vector<std::vector<double>> truths = {
      {1, 0, 1, 0, 0, 1}, {0, 1, 0, 1, 1, 0}, {1, 1, 0, 0, 1, 0}, {0, 0, 1, 1, 0, 1}};
  const std::vector<std::vector<double>> scores = {{0.5, 0.5, 0.9, 0.5, 0.1, 0.5},
                                                   {0.5, 0.5, 0.5, 0.9, 0.5, 0.1},
                                                   {0.5, 0.9, 0.5, 0.1, 0.5, 0.5},
                                                   {0.5, 0.1, 0.5, 0.9, 0.5, 0.5}};
  // If tied objects were taken one by one, the area would depend on the order in which sorting
  // leaves them. Taking the whole run as one step makes the four variants agree.
  for (size_t v = 0; v < truths.size(); ++v) {
    TCFEvaluator ev;
    Fill(ev, truths[v], scores[v]);
    Roc r = Optimize(ev);
    ASSERT_EQ(r.rc, 0) << v;
    // Positives 0.9, 0.5, 0.5; negatives 0.5, 0.5, 0.1.
    EXPECT_DOUBLE_EQ(r.auc, (3 + 1 + 1) / 9.0 + 4 * 0.5 / 9.0) << v;
    // 0.9 beats three negatives, each positive at 0.5 beats the 0.1, and four pairs tie: (5 + 2) /
    // 9.
    EXPECT_DOUBLE_EQ(r.auc, PairwiseAuc(truths[v], scores[v], 1)) << v;
    ASSERT_EQ(r.coords[0].size(), 4u) << v;
    EXPECT_DOUBLE_EQ(r.coords[0][1], 2.0 / 3) << v;  // after the whole run of ties
    EXPECT_DOUBLE_EQ(r.coords[1][1], 1.0) << v;
    EXPECT_EQ(r.coords[2][1], 0.5) << v;
  }
  // A single run of ties: the chance diagonal.
  TCFEvaluator flat;
  Fill(flat, {0, 1, 1, 0}, {0.3, 0.3, 0.3, 0.3});
  Roc r = Optimize(flat);
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.auc, 0.5);
  // One distinct score gives one point, to which the closing point is added.
  ASSERT_EQ(r.coords[0].size(), 2u);
  EXPECT_EQ(r.best, 0);
  // With one score no threshold is scanned: the outputs keep the caller's values.
  EXPECT_EQ(r.tMcc, 42);
  EXPECT_EQ(r.tAcc, 42);
  EXPECT_EQ(r.tInf, 42);
}

TEST(TCFEvaluator, AucIsTheMannWhitneyStatistic) {
  // A fixed seed keeps the trials repeatable.
  SetRandSeed(31);
  for (int trial = 0; trial < 5; ++trial) {
    // Sizes from 40 to 188, with every third object positive.
    const int n = 40 + 37 * trial;
    std::vector<double> truth(static_cast<size_t>(n)), scores(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      truth[static_cast<size_t>(i)] = i % 3 == 0 ? 1 : 0;
      // Distinct scores, shifted up for the positives.
      scores[static_cast<size_t>(i)] = Random() + 0.3 * truth[static_cast<size_t>(i)] + i * 1e-12;
    }
    TCFEvaluator ev;
    Fill(ev, truth, scores);
    Roc r = Optimize(ev);
    ASSERT_EQ(r.rc, 0);
    EXPECT_NEAR(r.auc, PairwiseAuc(truth, scores, 1), 1e-12) << trial;
    // One point per object plus the closing one. This holds only while no two scores are equal,
    // which the small term in i above helps to ensure.
    EXPECT_EQ(r.coords[0].size(), static_cast<size_t>(n) + 1);
    EXPECT_EQ(r.coords[0].back(), 1);
    EXPECT_EQ(r.coords[1].back(), 1);
  }
}

TEST(TCFEvaluator, ThresholdScanEndsOnATinyOrHugeScoreSpan) {
  const double one = 1.0;
  // For the first row a scan step of a hundredth of the span would be about 2e-18, which vanishes
  // when added to 1.0, so a loop that just adds the step would not advance. In the third row the
  // span overflows to infinity, and in the last it is infinite from the start. The area is still 1
  // since the positive has the higher score.
  const double rows[][2] = {{one, std::nextafter(one, 2.0)},
                            {1e300, std::nextafter(1e300, 2e300)},
                            {-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()},
                            {0, std::numeric_limits<double>::infinity()}};
  for (const auto& s : rows) {
    TCFEvaluator ev;
    Fill(ev, {0, 1}, {s[0], s[1]});
    Roc r = Optimize(ev);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.auc, 1);
  }
}

TEST(TCFEvaluator, ClassesOfNeighbouringTrueValues) {
  // The mean of two neighbouring doubles can round onto the larger one.
  const double lo = std::nextafter(1.0, 0.0);
  // The first mean is a tie that rounds up to 1.0, the second one rounds down to 1.0, so neither a
  // strict nor an inclusive comparison with the mean alone separates both pairs. In the last two
  // rows the difference or the sum of the values overflows a double.
  const double rows[][2] = {{lo, 1.0}, {1.0, std::nextafter(1.0, 2.0)}, {-1.7e308, 1.7e308}, {1e308, 1.7e308}};
  for (const auto& v : rows) {
    TCFEvaluator ev;
    Fill(ev, {v[0], v[1], v[1]}, {0.1, 0.9, 0.8});
    ASSERT_EQ(ev.CalcConfusionMatrix(0.5), 0);
    EXPECT_EQ(ev.Accuracy(), 1) << v[0];
    EXPECT_EQ(Optimize(ev).auc, 1) << v[0];
  }
}

TEST(CFScores, FromTheFourCounts) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Row {
    int32_t tp, fp, tn, fn;
    double acc, f1, mcc, inf;
  };
  // With four zeros the rates count as 0, which makes the informedness 0 + 0 - 1 = -1, the same
  // value as for the predictions that are wrong throughout in the row 0, 4, 0, 6.
  const Row rows[] = {
      {50000, 0, 50000, 0, 1, 1, 1, 1},
      {3, 1, 4, 2, 0.7, 6.0 / 9, 10 / std::sqrt(600.0), 0.4},
      {0, 0, 0, 0, 0, 0, 0, -1},
      {0, 0, 5, 0, 1, 0, 0, 0},
      {0, 4, 0, 6, 0, 0, -1, -1},
      // Sums and products beyond 32 and 64 bits.
      {kMax, kMax, kMax, kMax, 0.5, 0.5, 0, 0},
      {kMax, 0, kMax, 0, 1, 1, 1, 1},
      {kMax, 1, kMax, 1, 1.0 - 1.0 / kMax, 1.0 - 1.0 / kMax, 1.0 - 2.0 / kMax, 1.0 - 2.0 / kMax},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.tp << " " << r.fp << " " << r.tn << " " << r.fn);
    EXPECT_NEAR(CFAccuracy(r.tp, r.fp, r.tn, r.fn), r.acc, 1e-12);
    EXPECT_NEAR(CFF1Score(r.tp, r.fp, r.tn, r.fn), r.f1, 1e-12);
    EXPECT_NEAR(CFMatthewsCorr(r.tp, r.fp, r.tn, r.fn), r.mcc, 1e-12);
    EXPECT_NEAR(CFInformedness(r.tp, r.fp, r.tn, r.fn), r.inf, 1e-12);
  }
  // Compared exactly: the product 50000 * 50000 is already beyond 32 bits, and the quotient must
  // still come out as 1 without a rounding error.
  EXPECT_EQ(CFMatthewsCorr(50000, 0, 50000, 0), 1);
}

TEST(ExtractClassifPerformance, CountsOfOneClass) {
  // Rows true classes, columns predicted: 5 1 0 / 2 6 1 / 0 0 7.
  const int cells[3][3] = {{5, 1, 0}, {2, 6, 1}, {0, 0, 7}};
  TIntMatrix m;
  m.Resize(3, 3);
  TInt2DArray a(3, TIntArray(3));
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // The matrix is addressed by column, then row, both from 1; the nested array uses the same
      // order but counts from 0. Swapping the indices would exchange fp and fn.
      m.SetVal(c + 1, r + 1, cells[r][c]);
      a[static_cast<size_t>(c)][static_cast<size_t>(r)] = cells[r][c];
    }
  }
  struct Row {
    int32_t cls, tp, fp, tn, fn;
  };
  for (const Row& w : {Row{0, 5, 2, 14, 1}, Row{1, 6, 1, 12, 3}, Row{2, 7, 1, 14, 0}}) {
    int32_t tp = -9, fp = -9, tn = -9, fn = -9;
    // The class number follows the container as well: from 1 for the matrix, from 0 for the array.
    ASSERT_EQ(ExtractClassifPerformance(w.cls + 1, &m, tp, fp, tn, fn), 0);
    EXPECT_EQ(tp, w.tp);
    EXPECT_EQ(fp, w.fp);
    EXPECT_EQ(tn, w.tn);
    EXPECT_EQ(fn, w.fn);
    tp = fp = tn = fn = -9;
    ASSERT_EQ(ExtractClassifPerformance(w.cls, a, tp, fp, tn, fn), 0);
    EXPECT_EQ(tp, w.tp);
    EXPECT_EQ(fp, w.fp);
    EXPECT_EQ(tn, w.tn);
    EXPECT_EQ(fn, w.fn);
  }
}

TEST(ExtractClassifPerformance, RefusalsLeaveTheCounts) {
  TIntMatrix m;
  // Three columns and two rows. The code -1 stands for a missing, empty or wrongly shaped input,
  // -2 for a class outside it.
  m.Resize(3, 2);
  TInt2DArray square(2, TIntArray(2, 1));
  struct Row {
    std::string what;
    std::function<int32_t(int32_t&, int32_t&, int32_t&, int32_t&)> call;
    int32_t rc;
  };
  const Row rows[] = {
      {"matrix not square",
       [&](auto& a, auto& b, auto& c, auto& d) { return ExtractClassifPerformance(1, &m, a, b, c, d); }, -1},
      {"nil matrix",
       [&](auto& a, auto& b, auto& c, auto& d) { return ExtractClassifPerformance(1, nullptr, a, b, c, d); }, -1},
      {"matrix class 0",
       [&](auto& a, auto& b, auto& c, auto& d) {
         TIntMatrix sq;
         sq.Resize(2, 2);
         return ExtractClassifPerformance(0, &sq, a, b, c, d);
       },
       -2},
      {"array empty",
       [&](auto& a, auto& b, auto& c, auto& d) { return ExtractClassifPerformance(0, TInt2DArray{}, a, b, c, d); }, -1},
      {"array two rows short",
       [&](auto& a, auto& b, auto& c, auto& d) {
         // Three columns with one row each. Rows may exceed the columns by one, as the next test
         // shows, but being short of them or two over is refused.
         return ExtractClassifPerformance(0, TInt2DArray(3, TIntArray(1)), a, b, c, d);
       },
       -1},
      {"array two rows extra",
       [&](auto& a, auto& b, auto& c, auto& d) {
         return ExtractClassifPerformance(0, TInt2DArray(2, TIntArray(4)), a, b, c, d);
       },
       -1},
      {"array class 2",
       [&](auto& a, auto& b, auto& c, auto& d) { return ExtractClassifPerformance(2, square, a, b, c, d); }, -2},
      {"array class -1",
       [&](auto& a, auto& b, auto& c, auto& d) { return ExtractClassifPerformance(-1, square, a, b, c, d); }, -2},
  };
  for (const Row& r : rows) {
    // Refused calls must not write, so the -9 has to survive; the first and the last count are
    // checked.
    int32_t tp = -9, fp = -9, tn = -9, fn = -9;
    EXPECT_EQ(r.call(tp, fp, tn, fn), r.rc) << r.what;
    EXPECT_EQ(tp, -9) << r.what;
    EXPECT_EQ(fn, -9) << r.what;
  }
}

TEST(ExtractClassifPerformance, ArrayWithAnExtraRowOrRaggedColumns) {
  // Two classes and one extra row (say "unclassified"): evaluated, result -3.
  TInt2DArray a = {{4, 1, 2}, {3, 5, 1}};
  int32_t tp, fp, tn, fn;
  // Unlike the other negative codes, -3 comes with valid counts. A caller that treats each
  // negative result as a failure would throw them away.
  ASSERT_EQ(ExtractClassifPerformance(0, a, tp, fp, tn, fn), -3);
  EXPECT_EQ(tp, 4);
  EXPECT_EQ(fp, 3);  // column 0 over its three rows
  EXPECT_EQ(fn, 3);  // row 0 over the two columns
  EXPECT_EQ(tn, 16 - 4 - 3 - 3);
  // A column shorter than column 0 is read where it has cells.
  TInt2DArray ragged = {{4, 1}, {3}};
  // Column 1 has no cell in row 1, so the diagonal entry counts as 0; its one cell gives fp = 3,
  // and row 1 of column 0 gives fn = 1.
  ASSERT_EQ(ExtractClassifPerformance(1, ragged, tp, fp, tn, fn), 0);
  EXPECT_EQ(tp, 0);
  EXPECT_EQ(fp, 3);
  EXPECT_EQ(fn, 1);
  EXPECT_EQ(tn, 8 - 0 - 3 - 1);
  // Sums beyond 32 bits neither wrap nor, where a count cannot hold them, come back negative.
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // For class 0 the true negatives are two cells of kMax each. The sum 2 kMax does not fit an
  // int32_t and is limited to kMax.
  TInt2DArray big = {{kMax, 1, 0}, {kMax, kMax, kMax}, {0, 0, 0}};
  ASSERT_EQ(ExtractClassifPerformance(0, big, tp, fp, tn, fn), 0);
  EXPECT_EQ(tp, kMax);
  EXPECT_EQ(fp, 1);
  EXPECT_EQ(fn, kMax);
  EXPECT_EQ(tn, kMax);  // 2 kMax
  TIntMatrix mbig;
  mbig.Resize(3, 3);
  // All nine cells are kMax, so fp and fn add up to 2 kMax and tn to 4 kMax; each of them is cut
  // to kMax in the matrix overload too.
  mbig.Fill(kMax);
  ASSERT_EQ(ExtractClassifPerformance(2, &mbig, tp, fp, tn, fn), 0);
  EXPECT_EQ(tp, kMax);
  EXPECT_EQ(fp, kMax);
  EXPECT_EQ(fn, kMax);
  EXPECT_EQ(tn, kMax);
}

}  // namespace
}  // namespace qel
