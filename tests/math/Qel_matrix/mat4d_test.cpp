/*
 * Exercises TMat4D's storage side: cell access, resizing, range validation, linear addresses,
 * cutting, resampling, transposing, mirroring, assigning and filling. Cells are loaded from a
 * Model4, the operation runs, and ModelOf reads the result back to be compared exactly with a
 * model computed by plain loops. Events land in an EventRecorder and percentages in a vector, so
 * both their number and their order are pinned. The fixture shares process-wide state with the
 * component, namely the abort flag, the feedback procedure and the random generator, so tests set
 * it just before use and TearDown restores the first two.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/math/Qel_math1/random.h"
#include "qel/math/Qel_matrix.h"
#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/random.h"
#include "tests/math/Qel_matrix/helpers.h"
#include "tests/math/Qel_matrix/mat4d_helpers.h"
#include "tests/support/event_recorder.h"

namespace qel {
namespace {

using qeltest::EventRecorder;
using qeltest::Load;
using qeltest::Log;
using qeltest::Model4;
using qeltest::ModelOf;
using qeltest::Numbered;
using qeltest::ProcStatSteps;

// The percentages a counter running to Total reports: at every multiple of Total div 100 (at
// least 1), the multiple * 100 / Total rounded half to even.
std::vector<int> Percents(int64_t Total, int64_t UpTo) {
  // The floor of 1 covers totals below 100, where every count is reported: 36 gives step 1 and 36
  // entries, while 2400 gives step 24 and 100 entries.
  const int64_t step = std::max<int64_t>(Total / 100, 1);
  std::vector<int> r;
  // Half to even matters for small totals: with Total 8, counts 1 and 3 are 12.5 and 37.5 percent
  // and become 12 and 38. Rounding halves upwards would give 13 for the first.
  for (int64_t m = step; m <= UpTo; m += step)
    r.push_back(static_cast<int>(std::nearbyint(static_cast<double>(m) * 100.0 / static_cast<double>(Total))));
  return r;
}

// Typical order in a test is Quiet, Watch, the operation, then the comparison of cells, rec and
// percents.
class Mat4DTest : public ::testing::Test {
 protected:
  // Both are globals that outlive the fixture. An abort flag left true after a failed assertion
  // would make Transpose return false in a later test.
  void TearDown() override {
    AbortMathProc = false;
    MathFeedBackProc = nullptr;
  }
  // Loads the cells with no handler attached.
  void Quiet(const Model4& src) {
    // Loading resizes the matrix and sets each cell, which would otherwise fire events. The
    // handlers stay detached afterwards, so Watch has to be called again after each Quiet.
    m.OnChange = nullptr;
    m.OnResize = nullptr;
    m.OnPercentDone = nullptr;
    Load(m, src);
    rec.Clear();
    percents.clear();
  }
  // Records OnChange and OnResize in rec, OnPercentDone in percents.
  void Watch() {
    rec.Attach(m);
    m.OnPercentDone = [this](TObject* Sender, int p) {
      EXPECT_EQ(Sender, &m);
      percents.push_back(p);
    };
  }
  TMat4D m;
  EventRecorder rec;
  std::vector<int> percents;
};

// A new matrix equals the default Model4: one cell holding 0.0, hence 8 bytes expressed in units
// of 1048576.
TEST_F(Mat4DTest, NewMatrixAndCellAccess) {
  EXPECT_EQ(ModelOf(m), Model4());
  EXPECT_EQ(m.DataID(), "");
  EXPECT_EQ(m.MemoryConsumed(), 8.0 / 1048576.0);
  Load(m, Numbered(2, 3, 4, 5));
  EXPECT_DOUBLE_EQ(m.MemoryConsumed(), 2.0 * 3 * 4 * 5 * 8 / 1048576.0);
  Watch();
  // Only the first entry names std::tuple; the loop takes its element type from that one and the
  // braced rest convert to it. The entries step just outside each bound in turn, then go to the
  // ends of int, where an index computed before the bounds test could overflow.
  for (auto [x, y, z, t] : {std::tuple{0, 1, 1, 1},
                            {1, 0, 1, 1},
                            {1, 1, 0, 1},
                            {1, 1, 1, 0},
                            {3, 1, 1, 1},
                            {1, 4, 1, 1},
                            {1, 1, 5, 1},
                            {1, 1, 1, 6},
                            {INT_MIN, 1, 1, 1},
                            {INT_MAX, INT_MAX, INT_MAX, INT_MAX}}) {
    // Outside the matrix a read yields 0.0 and a write is dropped without OnChange, so the log
    // must still be empty after the loop.
    EXPECT_EQ(m.GetVal(x, y, z, t), 0.0);
    m.SetVal(x, y, z, t, 7);
  }
  EXPECT_TRUE(rec.Log().empty());
  EXPECT_EQ(m.Elem(2, 3, 4, 5), 2345);
  m.SetVal(2, 3, 4, 5, -1);
  EXPECT_EQ(m.GetVal(2, 3, 4, 5), -1);
  EXPECT_EQ(rec.Log(), (Log{"change"}));
}

TEST_F(Mat4DTest, ResizeKeepsTheCommonCells) {
  Load(m, Numbered(3, 3, 3, 3));
  Watch();
  // The current size and any extent below 1 are both answered with false, and neither touches
  // cells or fires events.
  for (auto [x, y, z, t] : {std::tuple{3, 3, 3, 3}, {0, 2, 2, 2}, {2, 0, 2, 2}, {2, 2, 0, 2}, {2, 2, 2, -1}}) {
    EXPECT_FALSE(m.Resize(x, y, z, t));
    EXPECT_FALSE(m.ResizeAndClear(x, y, z, t));
  }
  EXPECT_TRUE(rec.Log().empty());
  Model4 before = ModelOf(m);
  // Each size starts from the result of the previous one, so cells lost by shrinking must not
  // reappear. Going from 2x4x3x1 to 1x2x5x2 brings time slot 2 back as zeros, although the matrix
  // held values there at the start.
  for (auto [x, y, z, t] : {std::tuple{4, 3, 3, 3}, {2, 4, 3, 1}, {1, 2, 5, 2}, {3, 1, 2, 4}, {1, 1, 1, 1}}) {
    rec.Clear();
    EXPECT_TRUE(m.Resize(x, y, z, t));
    EXPECT_EQ(rec.Log(), (Log{"change", "resize"}));
    Model4 want(x, y, z, t);
    for (int i = 1; i <= x; ++i)
      for (int j = 1; j <= y; ++j)
        for (int k = 1; k <= z; ++k)
          for (int l = 1; l <= t; ++l)
            if (i <= before.nx && j <= before.ny && k <= before.nz && l <= before.nt)
              want.at(i, j, k, l) = before.at(i, j, k, l);
    EXPECT_EQ(ModelOf(m), want) << x << y << z << t;
    before = want;
  }
  // The cell count of this size does not fit; the exception has to leave the old size and cells in
  // place.
  EXPECT_THROW(m.Resize(INT_MAX, INT_MAX, INT_MAX, INT_MAX), EQELMatrixError);
  EXPECT_EQ(ModelOf(m), before);
}

TEST_F(Mat4DTest, SizeSettersAndResizeAndClear) {
  Load(m, Numbered(2, 2, 2, 2));
  Watch();
  m.SetNLayers(0);  // below 1 counts as 1, not "unchanged"
  m.SetNTSlots(-4);
  m.SetNCols(3);
  m.SetNRows(5);
  m.SetNRows(5);  // no change: no event
  EXPECT_EQ((std::tuple{m.NrOfColumns(), m.NrOfRows(), m.NrOfLayers(), m.NrOfTimeSlots()}), std::tuple(3, 5, 1, 1));
  // Five setter calls but four events, as the repeated SetNRows(5) changes nothing.
  EXPECT_EQ(rec.Count("resize"), 4u);
  EXPECT_EQ(m.GetVal(2, 2, 1, 1), 2211);

  rec.Clear();
  // False here means the old cells are still present, so a caller that needs zeros cannot rely on
  // this call when the size may already match.
  EXPECT_FALSE(m.ResizeAndClear(3, 5, 1, 1));  // the current size clears nothing
  EXPECT_EQ(m.GetVal(2, 2, 1, 1), 2211);
  EXPECT_TRUE(m.ResizeAndClear(3, 5, 1, 2));
  EXPECT_EQ(ModelOf(m), Model4(3, 5, 1, 2));
  // The first two events are those of a resize; the further change belongs to the clearing.
  EXPECT_EQ(rec.Log(), (Log{"change", "resize", "change"}));
}

TEST_F(Mat4DTest, RangeValidators) {
  m.Resize(10, 10, 10, 10);
  struct Case {
    int dim;  // 0 columns, 1 rows, 2 layers, 3 time slots
    int lo, hi, wantLo, wantHi, result;
  };
  // The pair 0, 0 selects the whole extent and counts as valid, but a 0 beside another bound is
  // clamped and gives -1. For 11, 0 the bounds become 10 and 1 and are then exchanged to 1..10. A
  // reversed pair inside the extent gives 0, except for rows, where it gives -1.
  for (const Case c : {
           Case{0, 0, 0, 1, 10, 0},
           Case{1, 0, 0, 1, 10, 0},
           Case{2, 0, 0, 1, 10, 0},
           Case{3, 0, 0, 1, 10, 0},
           Case{0, 5, 2, 2, 5, 0},
           Case{1, 5, 2, 2, 5, -1},
           Case{2, 5, 2, 2, 5, 0},
           Case{3, 5, 2, 2, 5, 0},
           Case{3, 0, 12, 1, 10, -1},
           Case{0, -3, 4, 1, 4, -1},
           Case{2, 11, 0, 1, 10, -1},
           Case{3, 4, 4, 4, 4, 0},
           Case{1, 20, 30, 10, 10, -1},
       }) {
    // The validators rewrite their arguments, so they work on copies and the case stays intact for
    // the failure message.
    int lo = c.lo, hi = c.hi;
    const int result = c.dim == 0   ? m.MakeValidColRange(lo, hi)
                       : c.dim == 1 ? m.MakeValidRowRange(lo, hi)
                       : c.dim == 2 ? m.MakeValidLayerRange(lo, hi)
                                    : m.MakeValidTSlotRange(lo, hi);
    EXPECT_EQ(std::tuple(result, lo, hi), std::tuple(c.result, c.wantLo, c.wantHi))
        << c.dim << ": " << c.lo << ".." << c.hi;
  }
}

TEST_F(Mat4DTest, LinearAddressesOfATimeSlot) {
  m.Resize(4, 5, 2, 3);
  // With 4 columns and 2 layers the address is (3 - 1) * 4 * 2 + (2 - 1) * 2 + (1 - 1) = 18; it
  // counts from 0 while the coordinates count from 1.
  EXPECT_EQ(m.Lin3DAddr(2, 3, 1), 18);
  int ix = 0, iy = 0, il = 0;
  EXPECT_TRUE(m.ConvertLinTo3DAddr(18, ix, iy, il));
  EXPECT_EQ(std::tuple(ix, iy, il), std::tuple(2, 3, 1));
  // Layers fastest, then columns, then rows: every address once, and back.
  int expected = 0;
  // The loops nest from the slowest to the fastest coordinate, so the expected address simply
  // counts up by one.
  for (int y = 1; y <= 5; ++y)
    for (int x = 1; x <= 4; ++x)
      for (int z = 1; z <= 2; ++z) {
        EXPECT_EQ(m.Lin3DAddr(x, y, z), expected);
        ASSERT_TRUE(m.ConvertLinTo3DAddr(expected++, ix, iy, il));
        EXPECT_EQ(std::tuple(ix, iy, il), std::tuple(x, y, z));
      }
  for (auto [x, y, z] : {std::tuple{0, 1, 1}, {5, 1, 1}, {1, 6, 1}, {1, 1, 3}, {INT_MIN, 1, 1}})
    EXPECT_EQ(m.Lin3DAddr(x, y, z), -1);
  // The sevens show that a refused address leaves the output arguments alone. Address 40 is the
  // first one past the 4 * 5 * 2 cells.
  ix = iy = il = 7;
  for (int a : {-1, 40, INT_MAX, INT_MIN}) EXPECT_FALSE(m.ConvertLinTo3DAddr(a, ix, iy, il)) << a;
  EXPECT_EQ(std::tuple(ix, iy, il), std::tuple(7, 7, 7));
}

TEST_F(Mat4DTest, Cut) {
  struct Case {
    int b[8];
    int nx, ny, nz, nt, x0, y0, z0, t0;  // result size and first kept cell
  };
  // In the last case columns 9, 5 clamp to 5, 5 and keep one column, and rows -1, 2 become 1..2.
  // In the second, time slots 5, 2 are exchanged to 2..5, which makes four.
  for (const Case& c : {
           Case{{0, 0, 0, 0, 0, 0, 0, 0}, 5, 4, 3, 6, 1, 1, 1, 1},
           Case{{2, 4, 3, 3, 0, 0, 5, 2}, 3, 1, 3, 4, 2, 3, 1, 2},
           Case{{9, 5, -1, 2, 3, 3, 6, 6}, 1, 2, 1, 1, 5, 1, 3, 6},
       }) {
    const Model4 src = Numbered(5, 4, 3, 6);
    Quiet(src);
    Watch();
    m.Cut(c.b[0], c.b[1], c.b[2], c.b[3], c.b[4], c.b[5], c.b[6], c.b[7]);
    Model4 want(c.nx, c.ny, c.nz, c.nt);
    for (int x = 1; x <= c.nx; ++x)
      for (int y = 1; y <= c.ny; ++y)
        for (int z = 1; z <= c.nz; ++z)
          for (int t = 1; t <= c.nt; ++t)
            want.at(x, y, z, t) = src.at(x + c.x0 - 1, y + c.y0 - 1, z + c.z0 - 1, t + c.t0 - 1);
    EXPECT_EQ(ModelOf(m), want) << c.b[0];
    EXPECT_EQ(rec.Log(), (Log{"change", "resize"}));  // also for the whole matrix
    // The counter runs over twice the kept layers times the kept time slots: 3 * 2 * 6 = 36 for
    // the whole matrix and 2 for the smallest case. It is never 0, so percents.back() below has an
    // element.
    const int64_t total = int64_t{c.nz} * 2 * c.nt;
    EXPECT_EQ(percents, Percents(total, total)) << c.b[0];
    EXPECT_EQ(percents.back(), 100);
  }
}

// A plain resampling of the model, position by position.
Model4 Resampled(const Model4& s, const int (&div)[4], const int (&off)[4], bool Average) {
  // o is the reduced offset and n the resulting extent for each dimension, in the order column,
  // row, layer, time slot.
  int o[4], n[4];
  const int N[4] = {s.nx, s.ny, s.nz, s.nt};
  for (int d = 0; d < 4; ++d) {
    // The remainder keeps the sign of the offset: 5 with divisor 2 becomes 1, but -1 stays -1 and
    // starts the grid before the first cell.
    o[d] = off[d] % div[d];
    // Counts the started blocks. Extent 5, divisor 2 and offset 0 give 4 / 2 + 1 = 3. Extent 6
    // with divisor 7 and offset 6 gives -1 / 7 + 1 = 1, because integer division truncates to 0;
    // that block has no cell inside.
    n[d] = (N[d] - o[d] - 1) / div[d] + 1;
  }
  Model4 r(n[0], n[1], n[2], n[3]);
  auto inside = [&](int d, int p) { return p >= 1 && p <= N[d]; };
  for (int x = 1; x <= n[0]; ++x)
    for (int y = 1; y <= n[1]; ++y)
      for (int z = 1; z <= n[2]; ++z)
        for (int t = 1; t <= n[3]; ++t) {
          // b is the position just before each block, so the block covers b + 1 to b + div. With
          // divisor 2 and offset -1 the first block covers 0 and 1, of which only 1 is inside.
          const int b[4] = {(x - 1) * div[0] + o[0], (y - 1) * div[1] + o[1], (z - 1) * div[2] + o[2],
                            (t - 1) * div[3] + o[3]};
          double v = 0.0;
          // The result is compared bit for bit, and floating-point sums depend on their order.
          // Reordering these loops could change a last digit and fail the test.
          if (Average) {
            for (int i = 1; i <= div[0]; ++i)
              for (int j = 1; j <= div[1]; ++j)
                for (int k = 1; k <= div[2]; ++k)
                  for (int l = 1; l <= div[3]; ++l)
                    if (inside(0, b[0] + i) && inside(1, b[1] + j) && inside(2, b[2] + k) && inside(3, b[3] + l))
                      v += s.at(b[0] + i, b[1] + j, b[2] + k, b[3] + l);
            // The divisor is the full block size, not the number of cells found inside, so blocks
            // over the edge come out smaller. The cast makes the product a double one from the
            // start.
            v /= static_cast<double>(div[0]) * div[1] * div[2] * div[3];
          } else if (inside(0, b[0] + 1) && inside(1, b[1] + 1) && inside(2, b[2] + 1) && inside(3, b[3] + 1)) {
            v = s.at(b[0] + 1, b[1] + 1, b[2] + 1, b[3] + 1);
          }
          r.at(x, y, z, t) = v;
        }
  return r;
}

TEST_F(Mat4DTest, Resample) {
  // Every second column and row of a 5 x 5 x 1 x 1 matrix: 1, 3 and 5.
  Load(m, Numbered(5, 5, 1, 1));
  // The divisor 2 is harmless for the single layer and time slot: (1 - 0 - 1) / 2 + 1 = 1 keeps
  // them.
  m.Resample(2, 0, 2, 0, 2, 0, 2, 0, false);
  Model4 want(3, 3, 1, 1);
  for (int x = 1; x <= 3; ++x)
    for (int y = 1; y <= 3; ++y) want.at(x, y, 1, 1) = 1000 * (2 * x - 1) + 100 * (2 * y - 1) + 11;
  EXPECT_EQ(ModelOf(m), want);
  // Averaging divides by all 16 positions of the block, half of which lie outside.
  Load(m, Numbered(5, 5, 1, 1));
  m.Resample(2, 0, 2, 0, 2, 0, 2, 0, true);
  // Only four of the sixteen positions hold cells here, giving 6644 / 16 = 415.25; the corner
  // block of the next check holds just the cell (5, 5).
  EXPECT_EQ(m.GetVal(1, 1, 1, 1), (1111 + 2111 + 1211 + 2211) / 16.0);
  EXPECT_EQ(m.GetVal(3, 3, 1, 1), 5511 / 16.0);

  struct Case {
    int div[4], off[4];
  };
  for (const Case& c : {
           Case{{1, 1, 1, 1}, {0, 0, 0, 0}}, Case{{2, 3, 1, 2}, {5, 1, 0, 1}},  // offset 5 with divisor 2 acts like 1
           Case{{3, 2, 4, 1}, {2, 0, 3, 0}}, Case{{7, 9, 5, 8}, {6, 0, 0, 7}},  // divisors beyond the extents
           Case{{2, 2, 2, 3}, {-1, 0, -1, -2}},  // negative offsets shift the grid out of the matrix
       }) {
    const Model4 src = qeltest::RandomModel(6, 5, 4, 7, 99);
    for (bool average : {false, true}) {
      Quiet(src);
      Watch();
      m.Resample(c.div[0], c.off[0], c.div[1], c.off[1], c.div[2], c.off[2], c.div[3], c.off[3], average);
      const Model4 want = Resampled(src, c.div, c.off, average);
      ASSERT_EQ(ModelOf(m), want) << c.div[0] << c.div[1] << c.div[2] << c.div[3] << average;
      EXPECT_EQ(rec.Log(), (Log{"change", "resize"}));
      // Progress counts the layers times time slots of the result, not of the source.
      const int64_t total = int64_t{want.nz} * want.nt;
      EXPECT_EQ(percents, Percents(total, total));
    }
  }
  // A divisor below 1 is refused: nothing changes, nothing fires.
  const Model4 src = Numbered(3, 3, 2, 2);
  // The bad divisor is tried for the rows and then for the time slots, next to valid ones, so a
  // partly applied resampling would show up.
  for (int bad : {0, -2}) {
    Quiet(src);
    Watch();
    m.Resample(2, 0, bad, 0, 1, 0, 1, 0, true);
    m.Resample(1, 0, 1, 0, 1, 0, bad, 0, false);
    EXPECT_EQ(ModelOf(m), src);
    EXPECT_TRUE(rec.Log().empty());
    EXPECT_TRUE(percents.empty());
  }
}

Model4 Transposed(const Model4& s) {
  Model4 r(s.ny, s.nx, s.nz, s.nt);
  for (int x = 1; x <= s.nx; ++x)
    for (int y = 1; y <= s.ny; ++y)
      for (int z = 1; z <= s.nz; ++z)
        for (int t = 1; t <= s.nt; ++t) r.at(y, x, z, t) = s.at(x, y, z, t);
  return r;
}

TEST_F(Mat4DTest, Transpose) {
  for (auto [x, y, z, t] : {std::tuple{1, 1, 1, 1}, {3, 5, 2, 4}, {7, 1, 3, 2}, {1, 6, 1, 3}, {40, 30, 1, 2}}) {
    const Model4 src = Numbered(x, y, z, t);
    Quiet(src);
    Watch();
    EXPECT_TRUE(m.Transpose());
    EXPECT_EQ(ModelOf(m), Transposed(src));
    EXPECT_EQ(rec.Log(), (Log{"change", "resize"}));
    // Two passes over the columns times rows, whatever the layers and time slots. A 1 x 1 pixel
    // matrix therefore reports 50 and 100.
    EXPECT_EQ(percents, Percents(int64_t{x} * y * 2, int64_t{x} * y * 2));
  }
}

TEST_F(Mat4DTest, AbortedTransposeLeavesTheMatrixAsItWas) {
  // Set before the call, or by the progress handler in the first or the second pass.
  for (int abortAt : {-1, 25, 75}) {
    const Model4 src = Numbered(8, 6, 2, 3);
    Quiet(src);
    rec.Attach(m);
    AbortMathProc = abortAt < 0;
    m.OnPercentDone = [abortAt](TObject*, int p) {
      if (p >= abortAt) AbortMathProc = true;
    };
    // A false return promises both the old cells and silence: no OnChange and no OnResize, even
    // when the abort comes late.
    EXPECT_FALSE(m.Transpose()) << abortAt;
    EXPECT_EQ(ModelOf(m), src) << abortAt;
    EXPECT_TRUE(rec.Log().empty()) << abortAt;
    EXPECT_TRUE(AbortMathProc);  // read, never reset
    AbortMathProc = false;
    m.OnPercentDone = nullptr;
  }
}

TEST_F(Mat4DTest, Mirrors) {
  const Model4 src = Numbered(10, 20, 3, 2);
  struct Case {
    void (TMat4D::*mirror)();
    int dim;
    // For the columns, 5 pairs times 20 rows times 3 layers are 300 counts, and Trunc(10 * 0.005 *
    // 20 * 3) + 1 = 4 gives 75 steps. The layers have one pair, as the middle one stays: 200 / 4 =
    // 50. For the time slots the divisor is 3, and 200 / 3 leaves 66.
    double steps;
  };
  // Steps: pairs x outer cells / (Trunc(nx * 0.005 * ny * n) + 1), n the layers (the time
  // slots for MirrorTimeSlots).
  for (const Case& c : {Case{&TMat4D::MirrorColumns, 0, 75}, Case{&TMat4D::MirrorRows, 1, 75},
                        Case{&TMat4D::MirrorLayers, 2, 50}, Case{&TMat4D::MirrorTimeSlots, 3, 66}}) {
    Quiet(src);
    Watch();
    AbortMathProc = true;  // not read
    EXPECT_EQ(ProcStatSteps([&] { (m.*c.mirror)(); }), c.steps) << c.dim;
    Model4 want = src;
    for (int x = 1; x <= src.nx; ++x)
      for (int y = 1; y <= src.ny; ++y)
        for (int z = 1; z <= src.nz; ++z)
          for (int t = 1; t <= src.nt; ++t) {
            int p[4] = {x, y, z, t};
            const int n[4] = {src.nx, src.ny, src.nz, src.nt};
            // Positions count from 1, hence the + 1: column 3 of 10 comes from column 8.
            p[c.dim] = n[c.dim] + 1 - p[c.dim];
            want.at(x, y, z, t) = src.at(p[0], p[1], p[2], p[3]);
          }
    EXPECT_EQ(ModelOf(m), want) << c.dim;
    EXPECT_EQ(rec.Log(), (Log{"change"}));
    // A single entry moves nothing but still fires OnChange.
    Quiet(Numbered(1, 1, 1, 1));
    Watch();
    (m.*c.mirror)();
    EXPECT_EQ(m.GetVal(1, 1, 1, 1), 1111);
    EXPECT_EQ(rec.Log(), (Log{"change"}));
    AbortMathProc = false;
  }
}

TEST_F(Mat4DTest, AssignTakesTheHandlers) {
  Load(m, Numbered(2, 3, 2, 2));
  m.SetDataID("source");
  int changes = 0, resizes = 0, percent = 0, reads = 0;
  m.OnChange = [&](TObject*) { ++changes; };
  m.OnResize = [&](TObject*) { ++resizes; };
  m.OnPercentDone = [&](TObject*, int) { ++percent; };
  m.OnReadElement = [&](TObject*, int, int, int, int, double) { ++reads; };
  TMat4D copy;
  copy.Assign(&m);
  EXPECT_EQ(changes + resizes, 0);  // no event
  EXPECT_EQ(ModelOf(copy), ModelOf(m));
  EXPECT_EQ(copy.DataID(), "source");
  copy.SetVal(1, 1, 1, 1, 5);
  copy.Resize(1, 1, 1, 1);
  // SetVal adds one change and Resize one change and one resize. They reach the counters of m's
  // handlers, which proves that the copy received them.
  EXPECT_EQ(std::tuple(changes, resizes), std::tuple(2, 1));
  TMatrix other;
  EXPECT_THROW(copy.Assign(&other), EConvertError);
  EXPECT_THROW(other.Assign(&m), EConvertError);  // through this class's AssignTo
  // A null source is refused with the same exception as a source of another class.
  EXPECT_THROW(m.Assign(nullptr), EConvertError);
}

TEST_F(Mat4DTest, CloneCopiesSizeAndCellsOnly) {
  TMat4D src;
  Load(src, qeltest::RandomModel(10, 20, 2, 3, 5));
  src.SetDataID("src");
  m.SetDataID("mine");
  Watch();
  EXPECT_EQ(ProcStatSteps([&] { m.Clone(&src); }), 66);  // 200 pixels, every Trunc(200 / 100) + 1
  EXPECT_EQ(ModelOf(m), ModelOf(src));
  EXPECT_EQ(m.DataID(), "mine");
  // Resizing gives the first two events and storing the cells the last one.
  EXPECT_EQ(rec.Log(), (Log{"change", "resize", "change"}));
  rec.Clear();
  m.Clone(nullptr);
  m.Clone(&m);
  EXPECT_EQ(ModelOf(m), ModelOf(src));
  // The two calls together fire a single OnChange, and the cells stay as they are.
  EXPECT_EQ(rec.Log(), (Log{"change"}));
  // A resize handler that shrinks the matrix again leaves the cells that still fit.
  TMat4D shrinking;
  // The nested Resize fires OnResize again, but by then the size is already 2 x 2 x 1 x 1, so the
  // inner call returns false without an event and the recursion ends.
  shrinking.OnResize = [&shrinking](TObject*) { shrinking.Resize(2, 2, 1, 1); };
  shrinking.Clone(&src);
  EXPECT_EQ(ModelOf(shrinking).v, (std::vector<double>{src.GetVal(1, 1, 1, 1), src.GetVal(2, 1, 1, 1),
                                                       src.GetVal(1, 2, 1, 1), src.GetVal(2, 2, 1, 1)}));
}

TEST_F(Mat4DTest, Fills) {
  m.Resize(3, 4, 2, 5);
  Watch();
  // 0.0 has to come last, because the diagonal check after the loop sums the whole matrix and
  // expects every other cell to be zero.
  for (double v : {2.5, -0.0, 0.0}) {
    rec.Clear();
    m.Fill(v);
    Model4 want(3, 4, 2, 5);
    for (double& c : want.v) c = v == 0 ? 0.0 : v;
    EXPECT_EQ(ModelOf(m), want);
    // Comparison with == treats -0.0 and 0.0 as equal, so the sign needs its own test: filling
    // with -0.0 must store a positive zero.
    EXPECT_FALSE(std::signbit(m.GetVal(3, 4, 2, 5)));
    EXPECT_EQ(rec.Log(), (Log{"change"}));
  }
  rec.Clear();
  m.FillDiag(7);
  // The diagonal ends at the smallest extent, here the 2 layers, so two sevens make the sum of 14.
  for (int i = 1; i <= 2; ++i) EXPECT_EQ(m.GetVal(i, i, i, i), 7);
  EXPECT_EQ(m.Sum(0, 0, 0, 0, 0, 0, 0, 0), 14);
  EXPECT_EQ(rec.Log(), (Log{"change"}));

  // A running sum (rounding and all), the column fastest, then row, layer and time slot; no
  // event. Narrow and wide blocks are formed differently.
  for (auto [x, y, z, t] : {std::tuple{70, 3, 2, 3}, {67, 1, 1, 2}, {9, 2, 1, 2}, {3, 4, 2, 5}}) {
    Quiet(Model4(x, y, z, t));
    Watch();
    m.FillSerial(1.5, 0.1);
    double v = 1.5;
    Model4 serial(x, y, z, t);
    // Walking v directly works because the model stores the column fastest, the same order as the
    // running sum. Computing 1.5 + 0.1 * i instead would round differently and break the exact
    // comparison.
    for (double& c : serial.v) {
      c = v;
      v += 0.1;
    }
    EXPECT_EQ(ModelOf(m), serial) << x;
    EXPECT_TRUE(rec.Log().empty());
  }
  // Still the 3 x 4 x 2 x 5 matrix of the loop's last entry; the FillLayer checks below depend on
  // that size.
  Model4 serial = ModelOf(m);

  // Layers 3 and 0 lie outside 1..2 and are ignored without an event.
  m.FillLayer(3, 9.0);
  m.FillLayer(0, 9.0);
  EXPECT_TRUE(rec.Log().empty());
  m.FillLayer(2, 9.0);
  for (int x = 1; x <= 3; ++x)
    for (int y = 1; y <= 4; ++y)
      for (int t = 1; t <= 5; ++t) {
        EXPECT_EQ(m.GetVal(x, y, 2, t), 9.0);
        EXPECT_EQ(m.GetVal(x, y, 1, t), serial.at(x, y, 1, t));
      }
  EXPECT_EQ(rec.Log(), (Log{"change"}));
}

TEST_F(Mat4DTest, FillLayerOfOneTimeSlot) {
  m.Resize(3, 4, 2, 5);
  Watch();
  struct Case {
    int layer, slot, mode, result;
  };
  // The tests run layer, time slot, mode; the last failing one gives the result.
  for (const Case c : {Case{3, 1, 0, -1}, Case{0, 6, 0, -2}, Case{1, 6, 1, -2}, Case{1, 1, 5, -3}, Case{9, 9, -1, -3},
                       Case{2, 0, 3, -3}}) {
    EXPECT_EQ(m.FillLayer(c.layer, c.slot, c.mode, 1, 2), c.result);
  }
  EXPECT_EQ(ModelOf(m), Model4(3, 4, 2, 5));
  EXPECT_TRUE(rec.Log().empty());

  // Mode 0 stores the first value and ignores the second.
  EXPECT_EQ(m.FillLayer(2, 4, 0, 6.5, 99), 0);
  // The layer has 3 * 4 = 12 cells in one time slot. The same count over the whole matrix shows
  // that nothing was written elsewhere.
  EXPECT_EQ(m.CountValues(0, 0, 0, 0, 2, 2, 4, 4, 6.5, 6.5), 12);
  EXPECT_EQ(m.CountValues(0, 0, 0, 0, 0, 0, 0, 0, 6.5, 6.5), 12);
  // Random modes draw columns outer, rows inner.
  for (int mode : {1, 2}) {
    // Seeding before the fill and again before the check replays the same draws, so the expected
    // values depend on drawing in exactly the same order. In mode 1 the two arguments are the
    // bounds, in mode 2 the mean and the spread.
    SetRandSeed(77);
    EXPECT_EQ(m.FillLayer(1, 3, mode, 10, 20), 0);
    SetRandSeed(77);
    for (int x = 1; x <= 3; ++x)
      for (int y = 1; y <= 4; ++y)
        EXPECT_EQ(m.GetVal(x, y, 1, 3), mode == 1 ? 10 + 10 * Random() : 10 + 20 * GRandom()) << mode;
  }
  EXPECT_EQ(rec.Log(), (Log{"change", "change", "change"}));
}

TEST_F(Mat4DTest, RandomFillsDrawColumnOuterTimeSlotInner) {
  m.Resize(3, 2, 4, 5);
  Watch();
  for (bool gauss : {false, true}) {
    SetRandSeed(1234);
    if (gauss)
      m.FillRandomGauss(5, 2);
    else
      m.FillRandomUniform(-3, 7);
    SetRandSeed(1234);
    // The nesting is the draw order under test; another order would pair the same random numbers
    // with other cells.
    for (int x = 1; x <= 3; ++x)
      for (int y = 1; y <= 2; ++y)
        for (int z = 1; z <= 4; ++z)
          for (int t = 1; t <= 5; ++t)
            EXPECT_EQ(m.GetVal(x, y, z, t), gauss ? 5 + 2 * GRandom() : -3 + 10 * Random()) << gauss;
  }
  EXPECT_EQ(rec.Log(), (Log{"change", "change"}));
}

// Reaches the protected firers, as the file readers do.
struct FiringMat4D : TMat4D {
  using TMat4D::PercDone;
  using TMat4D::ReadElement;
};

TEST_F(Mat4DTest, FirersPassThisMatrixAsSender) {
  FiringMat4D f;
  TMat4D other;
  // Without a handler the call must simply return.
  f.PercDone(&other, 40);  // nothing assigned: nothing happens
  std::vector<std::string> log;
  f.OnPercentDone = [&](TObject* s, int p) { log.push_back((s == &f ? "self " : "other ") + std::to_string(p)); };
  f.OnReadElement = [&](TObject* s, int x, int y, int z, int t, double v) {
    log.push_back((s == &f ? "self " : "other ") + std::to_string(x + y + z + t) + " " + std::to_string(v));
  };
  f.PercDone(&other, 40);
  f.ReadElement(&other, 1, 2, 3, 4, 0.5);
  // The sender passed in is other, yet the handlers see f. The 10 is 1 + 2 + 3 + 4, and
  // std::to_string prints six decimals.
  EXPECT_EQ(log, (std::vector<std::string>{"self 40", "self 10 0.500000"}));
}

}  // namespace
}  // namespace qel
