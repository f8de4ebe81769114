/*
 * Runs TCrossValidator with handlers that play the model and checks what it asks of them and what
 * it counts. A test fills XMat and YMat, assigns both model handlers, may set the test size, calls
 * Execute and then reads the getters by 1-based response column. In each pass Execute hands the
 * training rows to the create handler and, if that succeeds, calls the apply handler once for each
 * object left out. The handlers write to a Trace, which shows the passes, their order and the
 * progress values. SetTestSize has to come before the run whose results are read, because it turns
 * the stored results into -1.
 */
#include "qel/math/Qel_statis/crossval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "qel/math/Qel_matrix/matrix.h"
#include "qel/platform/rtl/random.h"

namespace qel {
namespace {

// What the handlers saw during one run.
struct Trace {
  // Attach records a creation before deciding whether it fails, so this and trainLists hold one
  // entry per attempt, failed ones included.
  std::vector<int32_t> createPercent;
  std::vector<TIntArray> trainLists;
  std::vector<int32_t> applyPercent;
  std::vector<int32_t> tested;  // rows, from the predictor in column 1
  // The handlers AND IsExecuting() into this flag, so a single false sticks. It also stays true if
  // no handler runs, so it proves something only next to checks on the lists.
  bool runningInEvents = true;
};

// n objects; XMat column 1 holds the row number, YMat column 1 the class (odd rows 1.0).
void Prepare(TCrossValidator& cv, int32_t n) {
  // The row number in column 1 is how the apply handler, which gets only an object's values, can
  // tell which object is being tested. The constant 0.5 in column 2 lets it check that the whole
  // row arrived.
  cv.XMat()->Resize(2, n);
  cv.YMat()->Resize(1, n);
  for (int32_t r = 1; r <= n; ++r) {
    cv.XMat()->SetVal(1, r, r);
    cv.XMat()->SetVal(2, r, 0.5);
    cv.YMat()->SetVal(1, r, r % 2 == 1 ? 1.0 : 0.0);
  }
}

// A model that predicts each object's class exactly, with threshold 0.5. Creation succeeds
// except where `fail` says otherwise (by call number, 0-based).
void Attach(TCrossValidator& cv, Trace& t, std::function<bool(int)> fail = nullptr) {
  // The handlers keep references to cv and t, so both must outlive the last Execute. The call
  // number sits behind a shared_ptr so that copies of the handler count together, and it advances
  // only when `fail` is given.
  auto calls = std::make_shared<int>(0);
  cv.OnModelCreateRequest = [&t, &cv, fail, calls](TObject* Sender, int32_t pd, const TIntArray& list, bool& ok) {
    EXPECT_EQ(Sender, &cv);
    t.runningInEvents = t.runningInEvents && cv.IsExecuting();
    t.createPercent.push_back(pd);
    t.trainLists.push_back(list);
    ok = !(fail && fail((*calls)++));
  };
  cv.OnModelApplyRequest = [&t, &cv](TObject*, int32_t pd, const TDoubleArray& x, TDoubleArray& y, TDoubleArray& th) {
    t.runningInEvents = t.runningInEvents && cv.IsExecuting();
    t.applyPercent.push_back(pd);
    // The class follows from the parity of the row number, the same rule Prepare used for YMat.
    // With outputs of 1.0 or 0.0 and a threshold of 0.5, no prediction falls on the threshold.
    const int32_t row = static_cast<int32_t>(x[0]);
    t.tested.push_back(row);
    EXPECT_EQ(x.size(), 2u);
    EXPECT_EQ(x[1], 0.5);
    y[0] = row % 2 == 1 ? 1.0 : 0.0;
    th[0] = 0.5;
  };
}

// Every row once, and the training lists ascending and disjoint from the objects tested.
void ExpectEachObjectOnce(const Trace& t, int32_t n) {
  // Rows count from 1, so slot 0 stays unused. The n passed here must be the one given to Prepare,
  // since the recorded rows index this vector directly.
  std::vector<int> seen(static_cast<size_t>(n) + 1, 0);
  for (int32_t row : t.tested) ++seen[static_cast<size_t>(row)];
  for (int32_t r = 1; r <= n; ++r) EXPECT_EQ(seen[static_cast<size_t>(r)], 1) << r;
  for (const TIntArray& list : t.trainLists) {
    // Strictly less, so a row listed twice fails as well as one out of order.
    for (size_t i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1], list[i]);
  }
}

TEST(TCrossValidator, Construction) {
  TCrossValidator cv;
  EXPECT_EQ(cv.SizeTestSet(), 2);
  EXPECT_FALSE(cv.IsExecuting());
  EXPECT_EQ(cv.XMat()->NrOfColumns(), 1);
  EXPECT_EQ(cv.YMat()->NrOfRows(), 1);
  EXPECT_EQ(cv.TPCnt(1), 0);
  EXPECT_EQ(cv.RMSEP(1), 0);
}

TEST(TCrossValidator, TenObjectsInPairs) {
  // The checks below name no particular pairing, so they hold whichever objects are drawn
  // together; the seed only fixes the generator's starting state.
  SetRandSeed(7);
  TCrossValidator cv;
  Prepare(cv, 10);
  Trace t;
  Attach(cv, t);
  ASSERT_TRUE(cv.Execute());
  EXPECT_FALSE(cv.IsExecuting());
  EXPECT_TRUE(t.runningInEvents);
  // A creation reports the share of objects tested before it, 0, 2, 4, 6 and 8 of 10, while an
  // application counts its own object too and so runs from 10 to 100.
  EXPECT_EQ(t.createPercent, (std::vector<int32_t>{0, 20, 40, 60, 80}));
  for (const TIntArray& list : t.trainLists) EXPECT_EQ(list.size(), 8u);
  ASSERT_EQ(t.applyPercent.size(), 10u);
  EXPECT_EQ(t.applyPercent.front(), 10);
  EXPECT_EQ(t.applyPercent.back(), 100);
  ExpectEachObjectOnce(t, 10);
  EXPECT_EQ(cv.TPCnt(1), 5);
  EXPECT_EQ(cv.TNCnt(1), 5);
  EXPECT_EQ(cv.FPCnt(1), 0);
  EXPECT_EQ(cv.FNCnt(1), 0);
  EXPECT_EQ(cv.RMSEP(1), 0);
  EXPECT_EQ(cv.Accuracy(1), 1);
  EXPECT_EQ(cv.F1Score(1), 1);
  EXPECT_EQ(cv.MatthewsCorr(1), 1);
}

TEST(TCrossValidator, TestSetSizes) {
  struct Row {
    int32_t n, size, sizeAfter;
    std::vector<size_t> testSets;
  };
  // Oversized test sets are lowered by the run: 100 becomes 6 for 10 objects, 4 becomes 3 for 4,
  // and 2 becomes 1 for a single one, each n / 2 + 1 in integers. The last pass takes what
  // remains, as in 3, 3, 1 for 7 objects. With one object the training list is empty.
  const Row rows[] = {
      {10, 100, 6, {6, 4}}, {1, 2, 1, {1}}, {7, 3, 3, {3, 3, 1}}, {5, 1, 1, {1, 1, 1, 1, 1}}, {4, 4, 3, {3, 1}},
  };
  for (const Row& r : rows) {
    TCrossValidator cv;
    Prepare(cv, r.n);
    cv.SetTestSize(r.size);
    Trace t;
    Attach(cv, t);
    ASSERT_TRUE(cv.Execute()) << r.n;
    EXPECT_EQ(cv.SizeTestSet(), r.sizeAfter) << r.n;
    ASSERT_EQ(t.trainLists.size(), r.testSets.size()) << r.n;
    for (size_t i = 0; i < r.testSets.size(); ++i)
      EXPECT_EQ(t.trainLists[i].size(), static_cast<size_t>(r.n) - r.testSets[i]) << r.n << " pass " << i;
    ExpectEachObjectOnce(t, r.n);
  }
}

TEST(TCrossValidator, SetTestSizeInvalidatesResults) {
  TCrossValidator cv;
  Prepare(cv, 4);
  Trace t;
  Attach(cv, t);
  ASSERT_TRUE(cv.Execute());
  for (int32_t n : {0, -5}) {
    cv.SetTestSize(n);
    EXPECT_EQ(cv.SizeTestSet(), 1);
  }
  // The -1 marks come from SetTestSize alone, as no run has taken place since the successful one.
  // The true positive rate below is then -1 / (-1 + -1) = 0.5.
  EXPECT_EQ(cv.TPCnt(1), -1);
  EXPECT_EQ(cv.FNCnt(1), -1);
  EXPECT_EQ(cv.RMSEP(1), -1);
  // Rates of -1 counts as they stand.
  EXPECT_EQ(cv.TPRate(1), 0.5);
  EXPECT_EQ(cv.FPRate(1), 0.5);
  // A new run starts from 0.
  ASSERT_TRUE(cv.Execute());
  EXPECT_EQ(cv.TPCnt(1), 2);
  EXPECT_EQ(cv.FPCnt(1), 0);
}

TEST(TCrossValidator, ClassificationAroundTheThreshold) {
  // Each row: true response, prediction, threshold, and which count it lands in.
  struct Row {
    double y, yhat, tau;
    int tp, fn, tn, fp;
  };
  // A prediction equal to its threshold counts as an error for either class: a false negative when
  // the response is 1.0, a false positive otherwise.
  const Row rows[] = {
      {1.0, 0.8, 0.5, 1, 0, 0, 0}, {1.0, 0.5, 0.5, 0, 1, 0, 0}, {1.0, 0.2, 0.5, 0, 1, 0, 0},
      {0.0, 0.2, 0.5, 0, 0, 1, 0}, {0.0, 0.5, 0.5, 0, 0, 0, 1}, {0.0, 0.8, 0.5, 0, 0, 0, 1},
      {2.0, 0.1, 0.5, 0, 0, 1, 0},  // only exactly 1.0 is positive
  };
  const int32_t n = static_cast<int32_t>(std::size(rows));
  TCrossValidator cv;
  cv.XMat()->Resize(1, n);
  // Seven columns for seven cases let one run cover them all. Every object repeats the same case
  // within a column, so the expected count is n = 7 in one class and 0 in the other three.
  cv.YMat()->Resize(7, n);  // response column c holds row c's case on every object
  for (int32_t o = 1; o <= n; ++o) {
    cv.XMat()->SetVal(1, o, o);
    for (int32_t c = 1; c <= n; ++c) cv.YMat()->SetVal(c, o, rows[c - 1].y);
  }
  cv.OnModelCreateRequest = [](TObject*, int32_t, const TIntArray&, bool& ok) { ok = true; };
  cv.OnModelApplyRequest = [&](TObject*, int32_t, const TDoubleArray&, TDoubleArray& y, TDoubleArray& th) {
    ASSERT_EQ(y.size(), 7u);
    ASSERT_EQ(th.size(), 7u);
    for (size_t c = 0; c < 7; ++c) {
      y[c] = rows[c].yhat;
      th[c] = rows[c].tau;
    }
  };
  ASSERT_TRUE(cv.Execute());
  for (int32_t c = 1; c <= n; ++c) {
    const Row& r = rows[c - 1];
    EXPECT_EQ(cv.TPCnt(c), r.tp * n) << c;
    EXPECT_EQ(cv.FNCnt(c), r.fn * n) << c;
    EXPECT_EQ(cv.TNCnt(c), r.tn * n) << c;
    EXPECT_EQ(cv.FPCnt(c), r.fp * n) << c;
    // All errors in a column are equal, so the root of their mean square is the plain absolute
    // difference, for example |0.1 - 2.0| = 1.9 in column 7. The tolerance allows for rounding in
    // the sum and the root.
    EXPECT_NEAR(cv.RMSEP(c), std::fabs(r.yhat - r.y), 1e-14) << c;
  }
  // Rates of a column without negatives (1) and of one without positives (4).
  EXPECT_EQ(cv.FPRate(1), 1.0);
  // With no negatives TN / (TN + FP) would be 0 / 0; the rate reads 0, and the false positive rate
  // above is its complement, 1. Column 4 shows the same for the true positive and false negative
  // rates.
  EXPECT_EQ(cv.TNRate(1), 0);
  EXPECT_EQ(cv.TPRate(1), 1.0);
  EXPECT_EQ(cv.FNRate(1), 0);
  EXPECT_EQ(cv.TPRate(4), 0);
  EXPECT_EQ(cv.FNRate(4), 1.0);
  EXPECT_EQ(cv.TNRate(4), 1.0);
  EXPECT_EQ(cv.FPRate(4), 0);
}

TEST(TCrossValidator, EveryGetterReadsZeroOutsideTheResults) {
  TCrossValidator cv;
  Prepare(cv, 4);
  cv.YMat()->Resize(2, 4);
  Trace t;
  Attach(cv, t);
  ASSERT_TRUE(cv.Execute());
  cv.SetTestSize(3);  // -1 inside, so a 0 outside is not a coincidence
  struct Row {
    const char* name;
    std::function<double(int32_t)> get;
  };
  const Row rows[] = {
      {"RMSEP", [&](int32_t i) { return cv.RMSEP(i); }},
      {"Accuracy", [&](int32_t i) { return cv.Accuracy(i); }},
      {"F1Score", [&](int32_t i) { return cv.F1Score(i); }},
      {"MatthewsCorr", [&](int32_t i) { return cv.MatthewsCorr(i); }},
      {"TPCnt", [&](int32_t i) { return cv.TPCnt(i); }},
      {"FPCnt", [&](int32_t i) { return cv.FPCnt(i); }},
      {"TNCnt", [&](int32_t i) { return cv.TNCnt(i); }},
      {"FNCnt", [&](int32_t i) { return cv.FNCnt(i); }},
      {"TPRate", [&](int32_t i) { return cv.TPRate(i); }},
      {"TNRate", [&](int32_t i) { return cv.TNRate(i); }},
      {"FPRate", [&](int32_t i) { return cv.FPRate(i); }},
      {"FNRate", [&](int32_t i) { return cv.FNRate(i); }},
  };
  for (const Row& r : rows) {
    // Two response columns make 1 and 2 the valid indices, so 0 and 3 lie just outside on either
    // side.
    for (int32_t ix : {0, -1, 3, 1000}) EXPECT_EQ(r.get(ix), 0) << r.name << " " << ix;
  }
  EXPECT_EQ(cv.TPCnt(2), -1);
}

TEST(TCrossValidator, AbortMarksEveryResultInvalid) {
  TCrossValidator cv;
  Prepare(cv, 10);
  cv.YMat()->Resize(3, 10);
  Trace t;
  Attach(cv, t);
  int asked = 0;
  // Only the first question is answered with an abort, so one yes has to be enough to end the run.
  cv.OnCheckAbort = [&](TObject*, bool& abort) { abort = ++asked == 1; };
  EXPECT_FALSE(cv.Execute());
  EXPECT_FALSE(cv.IsExecuting());
  // One object tested out of a test set of two: the question is put after an object, and the rest
  // of the set is dropped.
  EXPECT_EQ(t.tested.size(), 1u);
  EXPECT_EQ(t.trainLists.size(), 1u);
  for (int32_t c = 1; c <= 3; ++c) {
    EXPECT_EQ(cv.RMSEP(c), -1);
    EXPECT_EQ(cv.TPCnt(c), -1);
    EXPECT_EQ(cv.FPCnt(c), -1);
    EXPECT_EQ(cv.TNCnt(c), -1);
    EXPECT_EQ(cv.FNCnt(c), -1);
  }
}

TEST(TCrossValidator, FailedModelsReturnTheirObjectsToThePool) {
  TCrossValidator cv;
  Prepare(cv, 9);
  cv.SetTestSize(2);
  Trace t;
  Attach(cv, t, [](int call) { return call % 2 == 0; });  // every other creation fails
  ASSERT_TRUE(cv.Execute());
  ExpectEachObjectOnce(t, 9);
  // Failed passes report the progress of the objects tested so far.
  EXPECT_EQ(t.createPercent[0], 0);
  EXPECT_EQ(t.createPercent[1], 0);
  // Call 0 fails and call 1 succeeds with two objects, so call 2 starts at 2 of 9, which is 22.2
  // and reported as 22.
  EXPECT_EQ(t.createPercent[2], 22);
  EXPECT_EQ(cv.TPCnt(1) + cv.TNCnt(1), 9);
}

TEST(TCrossValidator, GivesUpAfterAHundredFailuresInARow) {
  TCrossValidator cv;
  Prepare(cv, 6);
  Trace t;
  // 99 failures, a success, then failures for ever: the count starts again after a success.
  Attach(cv, t, [](int call) { return call != 99; });
  EXPECT_FALSE(cv.Execute());
  // Calls 0 to 98 fail, call 99 succeeds and calls 100 to 199 fail, making 200 attempts. Without
  // the restart of the count, the run would end at call 100. The one success tested the default
  // two objects.
  EXPECT_EQ(t.trainLists.size(), 200u);
  EXPECT_EQ(t.tested.size(), 2u);
  EXPECT_EQ(cv.TPCnt(1), -1);
  EXPECT_EQ(cv.RMSEP(1), -1);
  EXPECT_FALSE(cv.IsExecuting());
}

TEST(TCrossValidator, SetupErrors) {
  struct Row {
    std::function<void(TCrossValidator&)> spoil;
    std::string message;
  };
  const Row rows[] = {
      {[](TCrossValidator& cv) { cv.YMat()->Resize(1, 3); },
       "TCrossValidator.Execute: number of rows of XMat and YMat not equal"},
      {[](TCrossValidator& cv) { cv.OnModelApplyRequest = nullptr; },
       "TCrossValidator: OnModelApplyRequest event is not assigned"},
      {[](TCrossValidator& cv) { cv.OnModelCreateRequest = nullptr; },
       "TCrossValidator: OnModelCreateRequest event is not assigned"},
  };
  for (const Row& r : rows) {
    TCrossValidator cv;
    Prepare(cv, 4);
    Trace t;
    Attach(cv, t);
    // Nine is too large for 4 objects and a run would lower it, so finding 9 afterwards shows that
    // the error came first. The call also sets the results to -1, where a started run would have
    // reset them to 0.
    cv.SetTestSize(9);
    r.spoil(cv);
    try {
      cv.Execute();
      ADD_FAILURE() << r.message;
    } catch (const EQELStatisError& e) {
      EXPECT_EQ(e.Message(), r.message);
    }
    // Raised before anything changed.
    EXPECT_EQ(cv.SizeTestSet(), 9);
    EXPECT_EQ(cv.TPCnt(1), -1);
    EXPECT_TRUE(t.trainLists.empty());
  }
}

TEST(TCrossValidator, HandlersThatBreakTheContract) {
  TCrossValidator cv;
  Prepare(cv, 4);
  // Two response columns make an array of one element too short. With a single column the
  // resize(1) below would change nothing.
  cv.YMat()->Resize(2, 4);
  Trace t;
  Attach(cv, t);
  // A handler that shrinks its output arrays is refused, not read beyond them.
  for (int which = 0; which < 2; ++which) {
    cv.OnModelApplyRequest = [which](TObject*, int32_t, const TDoubleArray&, TDoubleArray& y, TDoubleArray& th) {
      (which == 0 ? y : th).resize(1);
    };
    EXPECT_THROW(cv.Execute(), EQELStatisError);
    EXPECT_FALSE(cv.IsExecuting());
  }
  // Longer arrays are fine; the extra elements are not read.
  cv.OnModelApplyRequest = [](TObject*, int32_t, const TDoubleArray&, TDoubleArray& y, TDoubleArray& th) {
    y.assign(5, 7.0);
    th.assign(5, 0.0);
  };
  EXPECT_TRUE(cv.Execute());
  // A prediction of 7.0 lies above the threshold 0.0 for every object, so all 4 count as positive,
  // true or false according to their class.
  EXPECT_EQ(cv.TPCnt(1) + cv.FPCnt(1), 4);
  // The host's exceptions pass through.
  cv.OnModelCreateRequest = [](TObject*, int32_t, const TIntArray&, bool&) { throw std::runtime_error("host"); };
  EXPECT_THROW(cv.Execute(), std::runtime_error);
  // The running flag has to be cleared on the way out of an exception too, or the validator would
  // still report itself as executing.
  EXPECT_FALSE(cv.IsExecuting());
}

TEST(TCrossValidator, AssignedMatricesAreCopied) {
  TCrossValidator cv;
  auto x = std::make_unique<TMatrix>();
  x->Resize(3, 5);
  x->Fill(2.5);
  cv.SetXMat(x.get());
  // A null argument leaves YMat usable, still with the single row of a new validator.
  cv.SetYMat(nullptr);
  EXPECT_NE(cv.XMat(), x.get());
  // The source is destroyed before the values are read, so the checks below depend on the
  // validator's own copy.
  x.reset();
  EXPECT_EQ(cv.XMat()->NrOfColumns(), 3);
  EXPECT_EQ(cv.XMat()->NrOfRows(), 5);
  EXPECT_EQ(cv.XMat()->GetVal(3, 5), 2.5);
  EXPECT_EQ(cv.YMat()->NrOfRows(), 1);
  // Assigning the validator's own matrix must keep its contents; a copy that emptied the target
  // first would lose the 2.5.
  cv.SetXMat(cv.XMat());
  EXPECT_EQ(cv.XMat()->GetVal(3, 5), 2.5);
}

}  // namespace
}  // namespace qel
