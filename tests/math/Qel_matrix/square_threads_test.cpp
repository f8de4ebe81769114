// TMatrix::Square on the caller's thread and with workers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/math/Qel_matrix.h"
#include "tests/math/Qel_matrix/helpers.h"
#include "tests/support/cpu_levels.h"
#include "tests/support/event_recorder.h"

namespace qel {
namespace {

using qeltest::CellsOf;
using qeltest::EventRecorder;
using qeltest::FillRandom;
using qeltest::Log;
using qeltest::SameBits;
using qeltest::SetCells;

class SquareTest : public ::testing::Test {
 protected:
  void TearDown() override {
    AbortMathProc = false;
    MathFeedBackProc = nullptr;
  }
};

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
// untouched; with threads false after the workers of the first slots, whose rows (and their
// mirror images) are stored while the others keep the zeros of the resize.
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

  TMatrix Rt;
  EXPECT_FALSE(A.Square(&Rt, 1, 3));
  EXPECT_TRUE(AbortMathProc);
  EXPECT_EQ(ProcStat.load(), before);
  for (int c = 1; c <= 20; ++c)
    for (int r = 1; r <= 20; ++r) {
      const bool done = std::min(c, r) <= 3;
      EXPECT_EQ(Rt.GetVal(c, r), done ? T.GetVal(c, r) : 0.0) << c << " " << r;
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

  // With threads, over several blocks of rows.
  TMatrix B, TB;
  FillRandom(B, 700, 6, 6);
  ASSERT_TRUE(B.TransposeAndMultiply(&B, &TB));
  AbortMathProc = false;
  calls = 0;
  TMatrix Rt;
  EXPECT_FALSE(B.Square(&Rt, 1, 4));
  // Each row is either complete (with its mirror) or untouched, and at least the first four are there.
  int complete = 0;
  for (int k = 1; k <= 700; ++k) {
    bool all = true, none = true;
    for (int c = k; c <= 700; ++c) {
      const bool same = Rt.GetVal(c, k) == TB.GetVal(c, k) && Rt.GetVal(k, c) == TB.GetVal(k, c);
      all = all && same;
      none = none && Rt.GetVal(c, k) == 0.0 && Rt.GetVal(k, c) == 0.0;
    }
    EXPECT_TRUE(all || none) << k;
    complete += all;
  }
  EXPECT_GE(complete, 4);
  EXPECT_LT(complete, 700);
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
