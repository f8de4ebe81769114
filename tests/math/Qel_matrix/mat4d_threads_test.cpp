// The layer reductions, on the caller's thread and on workers.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/base/Qel_univconst/constants.h"
#include "qel/math/Qel_math1/moments.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_matrix/internal/threads.h"
#include "tests/math/Qel_matrix/helpers.h"
#include "tests/math/Qel_matrix/mat4d_helpers.h"
#include "tests/support/exact_moments.h"
#include "tests/support/one_processor.h"

namespace qel {
namespace {

using qeltest::Load;
using qeltest::Model4;
using qeltest::ProcStatSteps;

// Checks the mean, maximum, minimum and standard deviation that TMat4D takes over layers and time
// slots, for several thread counts. A source is filled from a Model4, reduced through a common
// dispatcher, and the destination is compared with hand-worked values or with a plain loop over
// the same model. Other tests watch the progress steps and the change notifications to see which
// thread does what. The fixture switches process-wide variables on and restores them, so a test
// that leaves a feedback handler behind does not affect the next one.
enum Op { kMean, kMax, kMin, kStdDev };
const Op kOps[] = {kMean, kMax, kMin, kStdDev};

// b holds the bounds as first and last column, row, layer and time slot, in that order. Its type
// is a reference to exactly eight ints, so a braced list of bounds can be passed directly.
void Reduce(Op op, const TMat4D& m, TMatrix* d, const int (&b)[8], int threads) {
  switch (op) {
    case kMean: return m.MeanOfLayersToMatrix(d, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], threads);
    case kMax: return m.MaximumOfLayersToMatrix(d, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], threads);
    case kMin: return m.MinimumOfLayersToMatrix(d, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], threads);
    case kStdDev: return m.StdDevOfLayersToMatrix(d, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], threads);
  }
}

// The overloads without a thread count.
void ReduceDefault(Op op, const TMat4D& m, TMatrix* d, const int (&b)[8]) {
  switch (op) {
    case kMean: return m.MeanOfLayersToMatrix(d, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
    case kMax: return m.MaximumOfLayersToMatrix(d, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
    case kMin: return m.MinimumOfLayersToMatrix(d, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
    case kStdDev: return m.StdDevOfLayersToMatrix(d, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
  }
}

// The plain computation over the made-valid box {lo, hi} of every dimension: layers in order,
// the time slots of each in order; the standard deviation from sums shifted by the first value.
std::vector<double> Reference(Op op, const Model4& s, const int (&v)[8]) {
  // Filled column by column with the rows running fastest, since the tests compare it element by
  // element with CellsOf of the destination.
  std::vector<double> out;
  // Values per destination cell: layers 2..4 with time slot 3 alone give 3 * 1 = 3.
  const double n = static_cast<double>((v[5] - v[4] + 1) * (v[7] - v[6] + 1));
  for (int c = v[0]; c <= v[1]; ++c)
    for (int r = v[2]; r <= v[3]; ++r) {
      double sum = 0, hi = -uc_MaxReal, lo = uc_MaxReal;
      // The shift is the pixel's own first value, so a large common offset drops out before
      // anything is squared.
      TShiftedSums dev(s.at(c, r, v[4], v[6]));
      for (int z = v[4]; z <= v[5]; ++z)
        for (int t = v[6]; t <= v[7]; ++t) {
          const double x = s.at(c, r, z, t);
          sum += x;
          dev.Add(x);
          if (x > hi) hi = x;
          if (x < lo) lo = x;
        }
      // The variance divides by n, not n - 1. The clamp at zero keeps a sum that rounding made
      // slightly negative from turning into a NaN under the root.
      out.push_back(op == kMean  ? sum / n
                    : op == kMax ? hi
                    : op == kMin ? lo
                                 : std::sqrt(std::max(0.0, dev.SquaredDeviations(n) / n)));
    }
  return out;
}

int Processors() {
  // Determined on the first call and kept for the whole process. If the affinity cannot be read
  // the answer is 1, and the checks that need real workers are passed over.
  static const int n = [] {
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  }();
  return n;
}

// Small cases run on every thread asked, not only on those their work pays for.
class Mat4DLayersTest : public ::testing::Test {
 protected:
  // Without this flag matrices as small as these could be reduced on fewer threads than asked, and
  // the threaded paths would go untested.
  void SetUp() override { matrix_internal::gUseAllThreads = true; }
  void TearDown() override {
    matrix_internal::gUseAllThreads = false;
    MathFeedBackProc = nullptr;
    AbortMathProc = false;
  }
};

TEST_F(Mat4DLayersTest, SmallCases) {
  struct Case {
    Model4 src;
    int b[8];
    int cols, rows;
    double want[4];  // mean, maximum, minimum, standard deviation of destination cell (1, 1)
  };
  Model4 one(1, 1, 1, 1);
  one.v = {5};
  Model4 four(1, 1, 4, 1);
  four.v = {1, 2, 3, 4};
  Model4 slots(1, 1, 2, 2);  // layers and time slots together
  slots.v = {1, 2, 3, 4};
  // A value spells its own position: 3212 is column 3, row 2, layer 1, time slot 2.
  const Model4 numbered = qeltest::Numbered(6, 4, 2, 3);
  // A pair of zeros selects the whole dimension, and a reversed pair such as 4, 2 means 2..4. For
  // the six values around 1117 the deviations are -6, -5, -4, 4, 5 and 6, whose squares add up to
  // 154.
  for (const Case& c : {
           Case{one, {0, 0, 0, 0, 0, 0, 0, 0}, 1, 1, {5, 5, 5, 0}},
           Case{four, {0, 0, 0, 0, 0, 0, 0, 0}, 1, 1, {2.5, 4, 1, std::sqrt(1.25)}},
           Case{slots, {0, 0, 0, 0, 0, 0, 0, 0}, 1, 1, {2.5, 4, 1, std::sqrt(1.25)}},
           Case{four, {0, 0, 0, 0, 4, 2, 0, 0}, 1, 1, {3, 4, 2, std::sqrt(2.0 / 3.0)}},  // layers 2..4
           // Cell (1, 1) over 2 layers and 3 time slots: 1111..1113, 1121..1123.
           Case{numbered, {0, 0, 0, 0, 0, 0, 0, 0}, 6, 4, {1117, 1123, 1111, std::sqrt(154.0 / 6.0)}},
           // Columns 3..5 and row 2 give 3 x 1, cell (1, 1) from column 3, row 2.
           Case{numbered, {3, 5, 2, 2, 1, 1, 2, 2}, 3, 1, {3212, 3212, 3212, 0}},
       }) {
    TMat4D m;
    Load(m, c.src);
    // Zero, negative and enormous thread counts must be accepted and give the same cells as one
    // thread.
    for (Op op : kOps)
      for (int threads : {1, 2, 0, -5, INT_MAX}) {
        TMatrix d;
        // A wrong size and a recognisable filling beforehand show that the reduction sets the
        // extents itself and leaves no old value in the checked cell.
        d.Resize(9, 9);
        d.Fill(-7);
        Reduce(op, m, &d, c.b, threads);
        EXPECT_EQ(std::tuple(d.NrOfColumns(), d.NrOfRows()), std::tuple(c.cols, c.rows)) << op << " " << threads;
        // Only the standard deviation goes through a root, so it alone gets a tolerance; the other
        // results are exactly representable.
        if (op == kStdDev)
          EXPECT_NEAR(d.GetVal(1, 1), c.want[op], 1e-9) << threads;
        else
          EXPECT_EQ(d.GetVal(1, 1), c.want[op]) << op << " " << threads;
      }
  }
}

TEST_F(Mat4DLayersTest, EqualThePlainComputation) {
  const Model4 src = qeltest::RandomModel(13, 11, 5, 4, 2024);
  TMat4D m;
  Load(m, src);
  struct Case {
    int given[8];
    int valid[8];
  };
  // The bounds as passed, then the range they must act as. Reversed pairs are swapped and ends
  // outside the matrix are cut back: rows -2..7 become 1..7, and layers 5..99 become 5..5.
  for (const Case& c : {
           Case{{0, 0, 0, 0, 0, 0, 0, 0}, {1, 13, 1, 11, 1, 5, 1, 4}},
           Case{{12, 3, -2, 7, 4, 2, 3, 3}, {3, 12, 1, 7, 2, 4, 3, 3}},
           Case{{5, 5, 0, 0, 5, 99, 0, 0}, {5, 5, 1, 11, 5, 5, 1, 4}},
       }) {
    for (Op op : kOps) {
      const std::vector<double> want = Reference(op, src, c.valid);
      // 64 exceeds the 13 columns, so some of the requested threads can have no column of their
      // own.
      for (int threads : {1, 2, 3, 4, 8, 64}) {
        TMatrix d;
        Reduce(op, m, &d, c.given, threads);
        ASSERT_EQ(d.NrOfColumns(), c.valid[1] - c.valid[0] + 1);
        ASSERT_EQ(d.NrOfRows(), c.valid[3] - c.valid[2] + 1);
        // Compared without a tolerance: the split over threads must not change the order in which
        // one cell's values are added, or the last bits would differ.
        EXPECT_EQ(qeltest::CellsOf(d), want) << op << " threads " << threads << " from " << c.given[0];
      }
      TMatrix d;
      ReduceDefault(op, m, &d, c.given);
      EXPECT_EQ(qeltest::CellsOf(d), want) << op << " default threads";
    }
  }
}

// Offset data (map coordinates, time stamps, 1e12): every pixel's deviation against its exact
// value, within the accuracy the header states. Nine rows: a group of eight pixels and one more.
TEST_F(Mat4DLayersTest, StdDevOfOffsetDataMeetsTheStatedAccuracy) {
  constexpr int kRows = 9, kLayers = 8, kSlots = 5, kPer = kLayers * kSlots;
  for (const auto& c : qeltest::kOffsetCases) {
    SCOPED_TRACE(c.Name);
    const qeltest::TGridData g = qeltest::MakeGridData(c);
    ASSERT_GE(g.X.size(), size_t{kRows * kPer});
    Model4 src(1, kRows, kLayers, kSlots);
    std::vector<qeltest::TGridData> pixel;
    for (int r = 1; r <= kRows; ++r) {
      std::vector<size_t> at;
      for (int z = 1; z <= kLayers; ++z)
        for (int t = 1; t <= kSlots; ++t) {
          // The size before the push is the running index within the pixel, so row 1 takes values
          // 0..39 and row 2 takes 40..79. Layers run outside and time slots inside, as in
          // Reference.
          at.push_back(at.size() + static_cast<size_t>((r - 1) * kPer));
          src.at(1, r, z, t) = g.X[at.back()];
        }
      pixel.push_back(qeltest::Subset(g, at));
    }
    TMat4D m;
    Load(m, src);
    for (int threads : {1, 2}) {
      TMatrix d;
      Reduce(kStdDev, m, &d, {0, 0, 0, 0, 0, 0, 0, 0}, threads);
      for (int r = 1; r <= kRows; ++r) {
        const qeltest::TGridData& p = pixel[static_cast<size_t>(r - 1)];
        // Divided by all 40 values of the pixel, matching the division by n in the reduction.
        const long double exact = std::sqrt(qeltest::ExactSquaredDeviations(p) / kPer);
        // A square root halves a small relative error, hence half the bound of the squared sums.
        // The added 0x1p-52 leaves room for the rounding of the last operations.
        EXPECT_LE(qeltest::RelativeError(d.GetVal(1, r), exact), qeltest::ShiftedSumsBound(p) / 2 + 0x1p-52)
            << "row " << r << ", threads " << threads;
      }
    }
  }
}

TEST_F(Mat4DLayersTest, ProgressAndAbort) {
  TMat4D m;
  m.Resize(100, 100, 2, 1);
  TMatrix d;
  AbortMathProc = true;  // never read
  // The full matrix has 10000 cells, so a step comes every 101 cells and 99 fit. The 10 x 10 box
  // has 100 cells and steps every 2, which gives 50.
  for (Op op : kOps) {
    // One thread: a step every Trunc(cells / 100) + 1 cells.
    EXPECT_EQ(ProcStatSteps([&] { Reduce(op, m, &d, {0, 0, 0, 0, 0, 0, 0, 0}, 1); }), 99);
    EXPECT_EQ(ProcStatSteps([&] { Reduce(op, m, &d, {1, 10, 1, 10, 0, 0, 0, 0}, 1); }), 50);
    // Threads: 100 / columns per column, so 100 in all.
    if (Processors() < 2) continue;  // every count acts as 1
    for (int threads : {2, 4}) {
      // Seven columns contribute 100 / 7 each, which is not exact in binary, so the total is
      // compared with a tolerance.
      EXPECT_NEAR(ProcStatSteps([&] { Reduce(op, m, &d, {1, 7, 0, 0, 0, 0, 0, 0}, threads); }), 100, 1e-9);
      EXPECT_NEAR(ProcStatSteps([&] { Reduce(op, m, &d, {0, 0, 0, 0, 0, 0, 0, 0}, threads); }), 100, 1e-9);
    }
  }
  // The reductions ran to their full step counts with the flag set, and they must not clear it
  // either.
  EXPECT_TRUE(AbortMathProc);
}

// What the handlers of one threaded run saw.
struct Seen {
  std::mutex lock;
  std::map<std::thread::id, int> changeThreads;  // notifications per thread
  std::atomic<int> changes{0};
  std::atomic<int> inside{0};
  std::atomic<int> mostInside{0};
};
// The handlers reach their record through this pointer, so it must be set before a reduction
// starts and stay valid until that reduction has returned.
Seen* seen = nullptr;
std::atomic<bool> feedbackOffCaller{false};
std::thread::id caller;
std::atomic<int> feedbacks{0};

TEST_F(Mat4DLayersTest, WorkersStoreConcurrentlyAndFeedBackStaysOnTheCaller) {
  if (Processors() < 2) GTEST_SKIP() << "one processor: every count acts as 1";
  const Model4 src = qeltest::RandomModel(24, 30, 3, 2, 7);
  TMat4D m;
  Load(m, src);
  caller = std::this_thread::get_id();
  MathFeedBackProc = [](double) {
    ++feedbacks;
    if (std::this_thread::get_id() != caller) feedbackOffCaller = true;
  };
  for (int threads : {2, 3}) {
    Seen s;
    seen = &s;
    TMatrix d;
    d.OnChange = [](TObject*) {
      const int now = ++seen->inside;
      int most = seen->mostInside.load();
      // Raises the maximum without a lock. A failed exchange reloads most, so the loop ends once
      // this thread has stored its count or another has stored one at least as large.
      while (now > most && !seen->mostInside.compare_exchange_weak(most, now)) {
      }
      ++seen->changes;
      {
        std::lock_guard<std::mutex> lock(seen->lock);
        ++seen->changeThreads[std::this_thread::get_id()];
      }
      // Giving up the processor while still counted as inside makes overlapping handlers more
      // likely to be seen.
      std::this_thread::yield();
      --seen->inside;
    };
    feedbacks = 0;
    Reduce(kMean, m, &d, {0, 0, 0, 0, 0, 0, 0, 0}, threads);
    EXPECT_EQ(qeltest::CellsOf(d), Reference(kMean, src, {1, 24, 1, 30, 1, 3, 1, 2}));
    // The resize and the clear notify on the caller, every cell on a worker, at most `threads`
    // of them at a time.
    EXPECT_EQ(s.changes.load(), 2 + 24 * 30);
    // 24 * 30 cells plus the resize and the clear make 722 notifications, of which the caller may
    // own just the last two.
    EXPECT_EQ(s.changeThreads[caller], 2);
    EXPECT_LE(s.changeThreads.size(), static_cast<size_t>(threads) + 1);
    EXPECT_LE(s.mostInside.load(), threads);
    EXPECT_GE(feedbacks.load(), 1);
    EXPECT_FALSE(feedbackOffCaller.load());
    d.OnChange = nullptr;
    seen = nullptr;
  }
  // More threads than columns: as many workers as columns.
  {
    Seen s;
    seen = &s;
    TMatrix d;
    d.OnChange = [](TObject*) {
      std::lock_guard<std::mutex> lock(seen->lock);
      ++seen->changeThreads[std::this_thread::get_id()];
    };
    Reduce(kMean, m, &d, {3, 4, 0, 0, 0, 0, 0, 0}, 64);
    EXPECT_EQ(s.changeThreads[caller], 2);
    // Two columns allow two workers, and the caller is the third entry.
    EXPECT_LE(s.changeThreads.size(), 3u);
    seen = nullptr;
  }
  // One thread: everything on the caller.
  Seen s;
  seen = &s;
  TMatrix d;
  d.OnChange = [](TObject*) {
    std::lock_guard<std::mutex> lock(seen->lock);
    ++seen->changeThreads[std::this_thread::get_id()];
  };
  Reduce(kMax, m, &d, {0, 0, 0, 0, 0, 0, 0, 0}, 1);
  // Comparing the whole map also shows that no second thread notified.
  EXPECT_EQ(s.changeThreads, (std::map<std::thread::id, int>{{caller, 2 + 24 * 30}}));
  seen = nullptr;
}

TEST_F(Mat4DLayersTest, AHandlerThatThrowsOnAWorkerReachesTheCaller) {
  TMat4D m;
  Load(m, qeltest::RandomModel(16, 8, 2, 2, 3));
  // 2 + 16 * 8 = 130 notifications are due, so the 40th is reached with either count. An exception
  // that escaped a std::thread would end the process, so the worker's has to be carried over to
  // the caller.
  for (int threads : {1, 4}) {
    TMatrix d;
    std::atomic<int> stores{0};
    d.OnChange = [&stores](TObject*) {
      if (++stores == 40) throw std::runtime_error("handler failed");
    };
    try {
      Reduce(kStdDev, m, &d, {0, 0, 0, 0, 0, 0, 0, 0}, threads);
      ADD_FAILURE() << threads;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "handler failed");
    }
    // The handler refers to stores, which is destroyed before d, so it is detached first.
    d.OnChange = nullptr;
  }
}

TEST_F(Mat4DLayersTest, ReductionsFromTwoHostThreadsAtOnce) {
  const Model4 src = qeltest::RandomModel(20, 15, 4, 3, 11);
  TMat4D m;
  Load(m, src);
  TMatrix a, b;
  // Both reductions read the same source but write to separate destinations; a may be read only
  // after the join.
  std::thread other([&] { Reduce(kMin, m, &a, {0, 0, 0, 0, 0, 0, 0, 0}, 3); });
  Reduce(kStdDev, m, &b, {0, 0, 0, 0, 0, 0, 0, 0}, 2);
  other.join();
  EXPECT_EQ(qeltest::CellsOf(a), Reference(kMin, src, {1, 20, 1, 15, 1, 4, 1, 3}));
  EXPECT_EQ(qeltest::CellsOf(b), Reference(kStdDev, src, {1, 20, 1, 15, 1, 4, 1, 3}));
}

// The default count is the processors the calling thread may run on: on one processor the
// reduction runs on the caller's thread, with its one-thread progress steps.
TEST_F(Mat4DLayersTest, TheDefaultCountFollowsTheAffinity) {
  TMat4D m;
  m.Resize(100, 100, 2, 1);
  TMatrix d;
  for (Op op : kOps) {
    double steps = 0;
    // All threads are still forced by the fixture, so the affinity is what brings the count down
    // to one. The 99 steps tell that path from the threaded one, which adds up to 100.
    ASSERT_TRUE(qeltest::OnOneProcessor([&] {
      steps = ProcStatSteps([&] { ReduceDefault(op, m, &d, {0, 0, 0, 0, 0, 0, 0, 0}); });
    }));
    EXPECT_EQ(steps, 99) << op;
  }
}

TEST_F(Mat4DLayersTest, NilDestinationDoesNothing) {
  TMat4D m;
  // There is nothing to compare: the test passes when each call returns without touching the null
  // destination.
  for (Op op : kOps) Reduce(op, m, nullptr, {0, 0, 0, 0, 0, 0, 0, 0}, 2);
}

}  // namespace
}  // namespace qel
