// TMatrix::Square on the caller's thread and with workers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_matrix/internal/threads.h"
#include "tests/math/Qel_matrix/helpers.h"
#include "tests/support/cpu_levels.h"
#include "tests/support/event_recorder.h"
#include "tests/support/one_processor.h"

namespace qel {
namespace {

using qeltest::CellsOf;
using qeltest::EventRecorder;
using qeltest::FillRandom;
using qeltest::Log;
using qeltest::SameBits;
using qeltest::SetCells;

// Small cases run on every thread asked, not only on those their work pays for. The counter
// starts from 0, so that whole steps add up exactly.
class SquareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    matrix_internal::gUseAllThreads = true;
    ProcStat = 0;
  }
  void TearDown() override {
    matrix_internal::gUseAllThreads = false;
    AbortMathProc = false;
    MathFeedBackProc = nullptr;
  }
};

// The rows of R that hold A' A (T: TransposeAndMultiply of A with itself) with their mirror
// images; every other row must be untouched (zeros) and the complete ones must come first.
int CompleteRows(const TMatrix& R, const TMatrix& T) {
  const int n = T.NrOfColumns();
  int complete = 0;
  for (int k = 1; k <= n; ++k) {
    bool all = true, none = true;
    for (int c = k; c <= n; ++c) {
      all = all && R.GetVal(c, k) == T.GetVal(c, k) && R.GetVal(k, c) == T.GetVal(k, c);
      none = none && R.GetVal(c, k) == 0.0 && R.GetVal(k, c) == 0.0;
    }
    EXPECT_TRUE(all || none) << "row " << k;
    EXPECT_TRUE(!all || complete == k - 1) << "row " << k << " complete after an untouched one";
    complete += all;
  }
  return complete;
}

TEST_F(SquareTest, SmallCasesInBothPaths) {
  for (int threads : {1, 2, 4}) {
    SCOPED_TRACE(threads);
    TMatrix A, R;
    EXPECT_FALSE(A.Square(nullptr, 1, threads));
    SetCells(A, 1, 1, {3});
    ASSERT_TRUE(A.Square(&R, 1, threads));
    EXPECT_EQ(CellsOf(R), (std::vector<double>{9}));
    SetCells(A, 2, 2, {1, 2, 3, 4});  // columns (1, 2) and (3, 4)
    ASSERT_TRUE(A.Square(&R, 1, threads));
    EXPECT_EQ(CellsOf(R), (std::vector<double>{5, 11, 11, 25}));
    ASSERT_TRUE(A.Square(&R, 2, threads));
    EXPECT_EQ(CellsOf(R), (std::vector<double>{2.5, 5.5, 5.5, 12.5}));
  }
}

TEST_F(SquareTest, ResizesTheResultWithItsEventsAndWritesTheCellsWithout) {
  TMatrix A, R;
  SetCells(A, 3, 5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  for (int threads : {1, 3}) {
    TMatrix R2;
    EventRecorder rec;
    rec.Attach(R2);
    ASSERT_TRUE(A.Square(&R2, 1, threads));
    EXPECT_EQ(rec.Log(), (Log{"change", "resize"})) << threads;
    rec.Clear();
    ASSERT_TRUE(A.Square(&R2, 1, threads));  // same size: no event at all
    EXPECT_TRUE(rec.Log().empty()) << threads;
  }
}

// The result is A' A / Norm, equal to TransposeAndMultiply divided by Norm, and the same to the
// bit for every thread count and processor level.
TEST_F(SquareTest, SameCellsForEveryThreadCount) {
  struct Shape {
    int cols, rows;
  };
  for (const Shape s : {Shape{70, 40}, Shape{33, 100}, Shape{5, 3}, Shape{100, 7}, Shape{530, 5}}) {
    SCOPED_TRACE(testing::Message() << s.cols << " x " << s.rows);
    TMatrix A, T;
    FillRandom(A, s.cols, s.rows, static_cast<unsigned>(s.cols));
    ASSERT_TRUE(A.TransposeAndMultiply(&A, &T));
    std::vector<double> ref;
    qeltest::ForEachCpuLevel([&](TCpuLevel level) {
      for (int threads : {1, 2, 3, 8, 200, 0, -4}) {
        TMatrix R;
        ASSERT_TRUE(A.Square(&R, 1, threads)) << threads;
        if (level == cpuBaseline && threads == 1) {
          ref = CellsOf(R);
          EXPECT_TRUE(SameBits(ref, CellsOf(T)));
        } else {
          EXPECT_TRUE(SameBits(CellsOf(R), ref)) << threads;
        }
        TMatrix H;
        ASSERT_TRUE(A.Square(&H, 3, threads));
        for (int c = 1; c <= s.cols; ++c)
          for (int r = 1; r <= s.cols; ++r) ASSERT_EQ(H.GetVal(c, r), T.GetVal(c, r) / 3) << c << " " << r;
      }
    });
  }
}

TEST_F(SquareTest, ACountBelowOneComputesLikeOne) {
  TMatrix A, R;
  SetCells(A, 2, 2, {1, 2, 3, 4});
  for (int threads : {0, -1}) {
    TMatrix R0;
    const double before = ProcStat.load();
    ASSERT_TRUE(A.Square(&R0, 1, threads));
    EXPECT_EQ(CellsOf(R0), (std::vector<double>{5, 11, 11, 25})) << threads;
    EXPECT_EQ(ProcStat.load() - before, 2.0);
  }
}

// The counter rises by one per row in both paths; the feedback procedure is only ever called on
// the caller's thread (n times on the caller's path, once per pass and once at the end with
// threads).
TEST_F(SquareTest, ProgressAndFeedbackStayOnTheCallersThread) {
  static std::thread::id caller;
  static int calls, elsewhere;
  caller = std::this_thread::get_id();
  calls = elsewhere = 0;
  MathFeedBackProc = [](double) {
    ++calls;
    if (std::this_thread::get_id() != caller) ++elsewhere;
  };
  TMatrix A, R;
  FillRandom(A, 50, 30, 9);
  for (int threads : {1, 4, 60}) {
    calls = 0;
    const double before = ProcStat.load();
    ASSERT_TRUE(A.Square(&R, 1, threads));
    EXPECT_EQ(ProcStat.load() - before, 50.0) << threads;
    if (threads == 1) {
      EXPECT_EQ(calls, 50);
    } else {
      EXPECT_GE(calls, 2);
    }
    EXPECT_EQ(elsewhere, 0);
  }
  TMatrix D;
  ASSERT_TRUE(A.Square(&D, 1));  // the default count
  EXPECT_TRUE(SameBits(CellsOf(D), CellsOf(R)));
}

// An abort set before the call: on the caller's thread false at once, the result resized and
// untouched; with threads false once the rows begun are complete (the caller's first block at
// least), the others keeping the zeros of the resize, and no row counted.
TEST_F(SquareTest, AbortBeforeTheCall) {
  TMatrix A, T;
  FillRandom(A, 20, 10, 4);
  ASSERT_TRUE(A.TransposeAndMultiply(&A, &T));
  AbortMathProc = true;
  TMatrix R;
  const double before = ProcStat.load();
  EXPECT_FALSE(A.Square(&R, 1, 1));
  EXPECT_EQ(R.NrOfColumns(), 20);
  EXPECT_EQ(CellsOf(R), std::vector<double>(400, 0.0));
  EXPECT_EQ(ProcStat.load(), before);
  EXPECT_TRUE(AbortMathProc);

  TMatrix B, TB;
  FillRandom(B, 400, 30, 5);
  ASSERT_TRUE(B.TransposeAndMultiply(&B, &TB));
  for (int threads : {2, 3, 8}) {
    TMatrix Rt;
    EXPECT_FALSE(B.Square(&Rt, 1, threads));
    EXPECT_TRUE(AbortMathProc);
    EXPECT_EQ(ProcStat.load(), before);
    EXPECT_GE(CompleteRows(Rt, TB), 1) << threads;
  }
}

// An abort raised by the feedback procedure during the run keeps the rows done so far.
TEST_F(SquareTest, AbortDuringTheRun) {
  TMatrix A, T;
  FillRandom(A, 40, 15, 5);
  ASSERT_TRUE(A.TransposeAndMultiply(&A, &T));
  static int calls;
  calls = 0;
  MathFeedBackProc = [](double) {
    if (++calls == 5) AbortMathProc = true;
  };
  TMatrix R;
  EXPECT_FALSE(A.Square(&R, 1, 1));
  // Rows 1..5 were stepped and computed; the abort is seen before row 6.
  for (int c = 1; c <= 40; ++c)
    for (int r = 1; r <= 40; ++r) EXPECT_EQ(R.GetVal(c, r), std::min(c, r) <= 5 ? T.GetVal(c, r) : 0.0);

  // With threads, over many blocks of rows: the abort comes with the first pass, which always
  // runs before the call ends (after the caller's first tile, or once a worker ended one), long
  // before the workers could have begun every block.
  TMatrix B, TB;
  FillRandom(B, 1500, 200, 6);
  ASSERT_TRUE(B.TransposeAndMultiply(&B, &TB));
  AbortMathProc = false;
  calls = 4;  // the next call, the first of the run, aborts
  TMatrix Rt;
  const double before = ProcStat.load();
  EXPECT_FALSE(B.Square(&Rt, 1, 4));
  const int complete = CompleteRows(Rt, TB);
  EXPECT_GE(complete, 1);
  EXPECT_LT(complete, 1500);
  EXPECT_LE(ProcStat.load() - before, complete);
}

// A feedback procedure that raises during a threaded product: the exception reaches the caller
// once every worker has finished (a worker still running would write into freed memory, which
// the sanitizers report), and the next product runs as usual. With threads the first call comes
// from the first pass, while the workers run; the caller's thread makes a call per row.
TEST_F(SquareTest, AFeedbackProcedureThatRaisesReachesTheCaller) {
  matrix_internal::gUseAllThreads = false;  // a size whose work pays for the threads itself
  TMatrix A, T;
  FillRandom(A, 600, 600, 8);
  ASSERT_TRUE(A.TransposeAndMultiply(&A, &T));
  static int calls, raiseAt;
  MathFeedBackProc = [](double) {
    if (++calls == raiseAt) throw std::runtime_error("feedback failed");
  };
  struct Case {
    int threads, raiseAt;
  };
  for (const Case c : {Case{4, 1}, Case{8, 1}, Case{1, 3}}) {
    calls = 0;
    raiseAt = c.raiseAt;
    const int threads = c.threads;
    TMatrix R;
    try {
      A.Square(&R, 1, threads);
      ADD_FAILURE() << threads;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "feedback failed");
    }
  }
  MathFeedBackProc = nullptr;
  TMatrix R;
  ASSERT_TRUE(A.Square(&R, 1, 4));
  EXPECT_TRUE(SameBits(CellsOf(R), CellsOf(T)));
}

// The default count is the processors the calling thread may run on, less one: on one processor
// the product runs on the caller's thread, with a feedback call per row.
TEST_F(SquareTest, TheDefaultCountFollowsTheAffinity) {
  TMatrix A, R;
  FillRandom(A, 50, 30, 9);
  static int calls;
  calls = 0;
  MathFeedBackProc = [](double) { ++calls; };
  ASSERT_TRUE(qeltest::OnOneProcessor([&] { EXPECT_TRUE(A.Square(&R, 1)); }));
  EXPECT_EQ(calls, 50);
}

TEST_F(SquareTest, ResultThatIsTheMatrixItself) {
  TMatrix A;
  SetCells(A, 2, 3, {1, 2, 3, 4, 5, 6});
  TMatrix B;
  B.Clone(&A);
  ASSERT_TRUE(A.Square(&A, 1, 1));
  EXPECT_EQ(CellsOf(A), (std::vector<double>{14, 32, 32, 77}));
  ASSERT_TRUE(B.Square(&B, 1, 2));
  EXPECT_EQ(CellsOf(B), (std::vector<double>{14, 32, 32, 77}));
}

}  // namespace
}  // namespace qel
