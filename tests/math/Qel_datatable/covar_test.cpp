// The covariance-type matrix of a block of columns with pairwise deletion, against a pair-by-pair
// model in long double, on every processor path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/math/Qel_datatable.h"
#include "qel/platform/rtl/workbuffers.h"
#include "tests/math/Qel_datatable/helpers.h"
#include "tests/support/bits.h"
#include "tests/support/cpu_levels.h"
#include "tests/support/exact_moments.h"

namespace qel {
namespace {

// The pair (i, j) of the block, one pair at a time: the rows where both cells have a number,
// values through GetElem, cells outside the table valid zeros; r from deviations about the
// pair's own means. Magnitude receives the sum of the terms' sizes over n - 1, the scale of
// what rounding may change in a running sum.
double ModelCovar(const TDataTable& t, int LoC, int LoR, int HiR, int Mode, int i, int j, double& Magnitude) {
  Magnitude = 1.0;
  const auto cell = [&](int c, int r, double& x) {
    const bool inside = c >= 1 && c <= t.NrOfColumns() && r >= 1 && r <= t.NrOfRows();
    x = inside ? t.GetElem(c, r) : 0.0;
    return !inside || t.GetIsNumber(c, r);
  };
  const int ci = LoC + i, cj = LoC + j;
  std::vector<long double> xs, ys;
  for (int r = LoR; r <= HiR; ++r) {
    double x, y;
    const bool a = cell(ci, r, x), b = cell(cj, r, y);
    if (a && b) {
      xs.push_back(x);
      ys.push_back(y);
    }
  }
  const auto n = static_cast<long double>(xs.size());
  long double s = 0;
  switch (Mode) {
    case 0:
    case 1:
    case 4: {
      long double mx = 0, my = 0;
      if (Mode == 1) {
        double mean, var;
        if (ci >= 1 && ci <= t.NrOfColumns()) t.MeanVarOfNumCells(ci, LoR, ci, HiR, mean, var), mx = mean;
        if (cj >= 1 && cj <= t.NrOfColumns()) t.MeanVarOfNumCells(cj, LoR, cj, HiR, mean, var), my = mean;
      }
      long double size = 0;
      for (size_t k = 0; k < xs.size(); ++k) {
        const long double term = Mode == 4 ? (xs[k] - ys[k]) * (xs[k] - ys[k]) : (xs[k] - mx) * (ys[k] - my);
        s += term;
        size += std::fabs(term);
      }
      if (xs.size() < 2) return 0.0;
      Magnitude = static_cast<double>(size / (n - 1));
      return static_cast<double>(s / (n - 1));
    }
    case 2:
    case 3: {
      if (i == j) return 1.0;
      if (xs.size() < 3) return 0.0;
      long double mx = 0, my = 0, rx = 0, ry = 0;
      for (size_t k = 0; k < xs.size(); ++k) {
        mx += xs[k];
        my += ys[k];
        rx += xs[k] * xs[k];
        ry += ys[k] * ys[k];
      }
      if (!(rx > 0 && ry > 0)) return 0.0;
      mx /= n;
      my /= n;
      long double sxx = 0, syy = 0, sxy = 0;
      for (size_t k = 0; k < xs.size(); ++k) {
        sxx += (xs[k] - mx) * (xs[k] - mx);
        syy += (ys[k] - my) * (ys[k] - my);
        sxy += (xs[k] - mx) * (ys[k] - my);
      }
      if (sxx == 0 || syy == 0) return 0.0;
      const long double r = sxy / std::sqrt(sxx * syy);
      return static_cast<double>(Mode == 3 ? r * r : r);
    }
    default: return 0.0;
  }
}

// Columns of values around Offset with a spread of Scale; a share Missing of the cells is
// empty or not a number; column 2 is nominal with fractional values (read rounded).
void RandomTable(TDataTable& t, int nc, int nr, double Offset, double Scale, double Missing, uint32_t Seed) {
  std::mt19937 gen(Seed);
  std::normal_distribution<double> d(0.0, 1.0);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  t.Resize(nc, nr);
  for (int c = 1; c <= nc; ++c)
    for (int r = 1; r <= nr; ++r) {
      // Correlated columns, so that r is far from 0.
      const double x = Offset + Scale * (d(gen) + 0.5 * c * std::sin(r * 0.01));
      t.SetElem(c, r, c == 2 ? 3 + 2 * u(gen) : x);
      if (u(gen) < Missing) t.SetCellState(c, r, u(gen) < 0.5 ? 0x02 : 0x41);
    }
  if (nc >= 2) t.SetMScaleType(2, stNominal);
}

// The model of every pair j <= i: its value and the size of its terms.
struct ModelCells {
  std::vector<double> Value, Size;
  int k = 0;
};

ModelCells ModelOf(const TDataTable& t, int LoC, int HiC, int LoR, int HiR, int Mode) {
  ModelCells m;
  m.k = HiC - LoC + 1;
  m.Value.assign(size_t(m.k * m.k), 0);
  m.Size.assign(size_t(m.k * m.k), 1);
  for (int i = 0; i < m.k; ++i)
    for (int j = 0; j <= i; ++j)
      m.Value[size_t(i * m.k + j)] = ModelCovar(t, LoC, LoR, HiR, Mode, i, j, m.Size[size_t(i * m.k + j)]);
  return m;
}

// Every cell of the result against the model: within Tolerance times the size of the terms
// for the sums of modes 0, 1 and 4, within Tolerance for r.
void ExpectModel(const ModelCells& m, const TMatrix& res, double Tolerance) {
  for (int i = 0; i < m.k; ++i)
    for (int j = 0; j < m.k; ++j) {
      const size_t at = size_t(std::max(i, j) * m.k + std::min(i, j));
      const double model = m.Value[at];
      const double got = res.GetVal(j + 1, i + 1);
      if (std::isnan(model)) {
        EXPECT_TRUE(std::isnan(got)) << i << " " << j;
      } else if (std::isinf(model)) {
        EXPECT_EQ(got, model) << i << " " << j;
      } else {
        EXPECT_NEAR(got, model, Tolerance * m.Size[at]) << i << " " << j;
      }
    }
}

struct BlockCase {
  int nc, nr;
  double Offset, Scale, Missing;
  int LoC, HiC, LoR, HiR;
};

TEST(DataTableCovar, AgreesWithThePairModelOnEveryPath) {
  const BlockCase cases[] = {
      {7, 5000, 0.0, 1.0, 0.0, 1, 7, 1, 5000},   // every cell a number: one product for all
      {7, 5000, 0.0, 1.0, 0.08, 1, 7, 1, 5000},  // pairwise deletion
      {6, 301, 1e6, 0.01, 0.1, 2, 6, 3, 299},    // a large offset, a block inside
      {3, 40, 5.0, 2.0, 0.1, 0, 4, -2, 45},      // the block beyond the table: valid zeros
      {9, 3, 0.0, 1.0, 0.3, 1, 9, 1, 3},         // few rows: short pairs
  };
  for (const auto& b : cases) {
    SCOPED_TRACE(testing::Message() << b.nc << " x " << b.nr << " missing " << b.Missing);
    TDataTable t;
    RandomTable(t, b.nc, b.nr, b.Offset, b.Scale, b.Missing, 17);
    const int k = b.HiC - b.LoC + 1;
    for (int mode : {0, 1, 2, 3, 4}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode);
      const ModelCells model = ModelOf(t, b.LoC, b.HiC, b.LoR, b.HiR, mode);
      std::vector<double> first;
      qeltest::ForEachCpuLevel([&](TCpuLevel) {
        TMatrix res;
        res.Resize(k, k);
        ASSERT_TRUE(t.CalcCovar(&res, b.LoC, b.HiC, b.LoR, b.HiR, mode));
        ExpectModel(model, res, 1e-12);
        // Symmetric, and the same bits on every path.
        std::vector<double> cells;
        for (int c = 1; c <= k; ++c)
          for (int r = 1; r <= k; ++r) {
            cells.push_back(res.GetVal(c, r));
            EXPECT_EQ(res.GetVal(c, r), res.GetVal(r, c));
          }
        if (first.empty()) first = cells;
        EXPECT_EQ(cells, first);
      });
    }
  }
}

TEST(DataTableCovar, CorrelationKeepsItsDigitsUnderAnOffset) {
  // Sums of squares minus squared sums would leave nothing of these spreads.
  TDataTable t;
  t.Resize(3, 4);
  const double x[] = {1, 2, 3, 4}, y[] = {2, 4, 6, 9}, z[] = {5, 5, 5, 5};
  for (int r = 1; r <= 4; ++r) {
    t.SetElem(1, r, 1e8 + x[r - 1]);
    t.SetElem(2, r, 1e8 + y[r - 1]);
    t.SetElem(3, r, 1e8 + z[r - 1]);
  }
  TMatrix res;
  res.Resize(3, 3);
  ASSERT_TRUE(t.CalcCovar(&res, 1, 3, 1, 4, 2));
  EXPECT_NEAR(res.GetVal(1, 2), 0.9943767126843689, 1e-15);
  EXPECT_EQ(res.GetVal(1, 3), 0.0);  // a constant column
  EXPECT_EQ(res.GetVal(3, 3), 1.0);
  // Two identical columns: 1 everywhere.
  for (int r = 1; r <= 4; ++r) t.SetElem(2, r, t.GetElem(1, r));
  ASSERT_TRUE(t.CalcCovar(&res, 1, 2, 1, 4, 2));
  EXPECT_EQ((std::vector<double>{res.GetVal(1, 1), res.GetVal(1, 2), res.GetVal(2, 1), res.GetVal(2, 2)}),
            (std::vector<double>(4, 1.0)));
}

// Pearson's r of grid data against exact values, within what sums shifted by the first pair
// may lose, on every path.
TEST(DataTableCovar, CorrelationWithinTheBoundOfShiftedSums) {
  for (const auto& c : qeltest::kOffsetCases) {
    SCOPED_TRACE(c.Name);
    const qeltest::TGridData x = qeltest::MakeGridData(c), y = qeltest::Follower(x, c);
    TDataTable t;
    t.Resize(2, static_cast<int>(x.X.size()));
    for (int r = 1; r <= t.NrOfRows(); ++r) {
      t.SetElem(1, r, x.X[size_t(r - 1)]);
      t.SetElem(2, r, y.X[size_t(r - 1)]);
    }
    qeltest::ForEachCpuLevel([&](TCpuLevel) {
      TMatrix res;
      res.Resize(2, 2);
      ASSERT_TRUE(t.CalcCovar(&res, 1, 2, 1, t.NrOfRows(), 2));
      EXPECT_LE(std::fabs(res.GetVal(1, 2) - qeltest::ExactCorrelation(x, y)), qeltest::CorrelationBound(x, y));
    });
  }
}

TEST(DataTableCovar, ManyColumnsTakeSeveralPanels) {
  // Eight sums per pair bound a panel's accumulators: 200 columns need several panels.
  TDataTable t;
  RandomTable(t, 200, 7, 0.0, 1.0, 0.2, 5);
  TMatrix res;
  res.Resize(200, 200);
  ASSERT_TRUE(t.CalcCovar(&res, 1, 200, 1, 7, 2));
  ExpectModel(ModelOf(t, 1, 200, 1, 7, 2), res, 1e-12);
}

TEST(DataTableCovar, ValuesThatAreNotFiniteBesideMissingCells) {
  TDataTable t;
  RandomTable(t, 5, 30, 0.0, 1.0, 0.2, 3);
  t.SetElem(3, 4, std::numeric_limits<double>::infinity());
  t.SetCellState(3, 4, 0);
  t.SetElem(4, 9, std::numeric_limits<double>::quiet_NaN());
  t.SetCellState(4, 9, 0);
  for (int mode : {0, 1, 2, 3, 4}) {
    TMatrix res;
    res.Resize(5, 5);
    ASSERT_TRUE(t.CalcCovar(&res, 1, 5, 1, 30, mode));
    ExpectModel(ModelOf(t, 1, 5, 1, 30, mode), res, 1e-12);
  }
}

TEST(DataTableCovar, EdgesOfTheBlockAndTheModes) {
  TDataTable t;
  RandomTable(t, 3, 6, 0.0, 1.0, 0.0, 9);
  TMatrix res;
  res.Resize(2, 4);
  res.Fill(-7);
  EXPECT_FALSE(t.CalcCovar(&res, 1, 3, 1, 6, 0));  // too small
  EXPECT_EQ(res.GetVal(1, 1), -7);
  EXPECT_FALSE(t.CalcCovar(nullptr, 1, 3, 1, 6, 0));
  res.Resize(4, 4);
  // Unknown modes give zeros; r's diagonal is 1 also without rows.
  for (int mode : {-1, 5}) {
    res.Fill(-7);
    EXPECT_TRUE(t.CalcCovar(&res, 1, 4, 1, 6, mode));
    EXPECT_EQ(res.GetVal(4, 3), 0.0);
    EXPECT_EQ(res.GetVal(1, 1), 0.0);
  }
  EXPECT_TRUE(t.CalcCovar(&res, 1, 2, 5, 4, 2));
  EXPECT_EQ((std::vector<double>{res.GetVal(1, 1), res.GetVal(1, 2)}), (std::vector<double>{1.0, 0.0}));
  EXPECT_TRUE(t.CalcCovar(&res, 1, 2, 5, 4, 0));
  EXPECT_EQ(res.GetVal(1, 1), 0.0);
  // A single common row: 0 rather than a division by zero.
  EXPECT_TRUE(t.CalcCovar(&res, 1, 2, 3, 3, 1));
  EXPECT_EQ(res.GetVal(2, 1), 0.0);
  // A column outside the table is zeros with mean 0, not another column's mean.
  EXPECT_TRUE(t.CalcCovar(&res, 2, 4, 1, 6, 1));
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(res.GetVal(3, i), 0.0);
  EXPECT_TRUE(t.CalcCovar(&res, 1, 0, 1, 6, 1));  // an empty block
}

// FNV-1a over the bits of the cells, column by column.
uint64_t TableCovarFingerprint(const TMatrix& m) {
  qeltest::Fnv1a h;
  for (int c = 1; c <= m.NrOfColumns(); ++c)
    for (int r = 1; r <= m.NrOfRows(); ++r) h.Add(m.GetVal(c, r));
  return h.Value();
}

// The lanes fix the order of every sum, and the means of mode 1 are those of MeanVarOfNumCells,
// so the results are fixed to the bit: these fingerprints were recorded from an earlier
// implementation and hold on every processor path. Every cell a number, pairwise deletion, a
// nominal column (mean 0 in mode 1), a large offset, a block beyond the table, values that are
// not finite beside missing cells, and more columns than one panel holds.
TEST(DataTableCovar, RecordedResultsToTheBit) {
  struct Case {
    BlockCase Block;
    bool NotFinite;
    uint64_t Expected[5];  // modes 0 to 4
  };
  const Case cases[] = {
      {{7, 5000, 0.0, 1.0, 0.0, 1, 7, 1, 5000},
       false,
       {0xa758f00797681f89ull, 0xd6559f94226d2892ull, 0xbe84752266840dbcull, 0x03f07a444a3ca318ull,
        0x1bcd3157b088b131ull}},
      {{7, 5000, 3.0, 1.0, 0.0, 3, 6, 17, 4099},
       false,
       {0x8655bb4cccd9f402ull, 0x756864dad7528111ull, 0x68c7e2e9f073e181ull, 0xa52fb61d8631e2f5ull,
        0x464603418dc0466dull}},
      {{7, 5000, 0.0, 1.0, 0.08, 1, 7, 1, 5000},
       false,
       {0xca19a72f5f2fdbf1ull, 0x6b635ba7af665781ull, 0x66243b638ced5fa8ull, 0x9b3a4162f9853178ull,
        0x17385732473de9f1ull}},
      {{6, 301, 1e6, 0.01, 0.1, 2, 6, 3, 299},
       false,
       {0x592e44388b05ecf2ull, 0x0803725266a94f09ull, 0x08fcd3dbd26e37f8ull, 0x8c84c4efe08097b8ull,
        0x49b6273b06ec3f9dull}},
      {{3, 40, 5.0, 2.0, 0.1, 0, 4, -2, 45},
       false,
       {0x98df80873bd45f9dull, 0xe154c29e02ff36b9ull, 0x7fb44737b9fd0f58ull, 0x1353a86388689d80ull,
        0x95e3da5f6b61dbcdull}},
      {{3, 40, 5.0, 2.0, 0.0, 0, 4, -2, 45},
       false,
       {0x28196ea85bc5371bull, 0x360500716a25244aull, 0xf591c1dab1b10e5cull, 0x5abd9f3c76f52618ull,
        0x0cc9eedb99842179ull}},
      {{5, 30, 0.0, 1.0, 0.2, 1, 5, 1, 30},
       true,
       {0xb34baa920e268940ull, 0x8ae40285023ec398ull, 0x30c89c80e2082e08ull, 0xff1dc9af778b46e0ull,
        0xbfc86331c8397ee9ull}},
      {{60, 50, 0.0, 1.0, 0.1, 1, 60, 1, 50},
       false,
       {0x17b05eacbda14e6full, 0x600185334e0c725bull, 0x2ef578a550899725ull, 0xeeca2bf193b6d7a9ull,
        0x257929180b6253c9ull}},
      {{60, 50, 0.0, 1.0, 0.0, 1, 60, 1, 50},
       false,
       {0x57b3354c5edfbe0bull, 0xff870139d91b8959ull, 0x102199031899bf4dull, 0x5a7b5f3a99311609ull,
        0x9435cc3e243ac6e9ull}},
  };
  for (const Case& c : cases) {
    const BlockCase& b = c.Block;
    SCOPED_TRACE(testing::Message() << b.nc << " x " << b.nr << " missing " << b.Missing << " block " << b.LoC << ".."
                                    << b.HiC << ", " << b.LoR << ".." << b.HiR);
    TDataTable t;
    RandomTable(t, b.nc, b.nr, b.Offset, b.Scale, b.Missing, 29);
    if (c.NotFinite) {
      t.SetElem(3, 4, std::numeric_limits<double>::infinity());
      t.SetCellState(3, 4, 0);
      t.SetElem(4, 9, std::numeric_limits<double>::quiet_NaN());
      t.SetCellState(4, 9, 0);
    }
    const int k = b.HiC - b.LoC + 1;
    for (int mode = 0; mode <= 4; ++mode)
      qeltest::ForEachCpuLevel([&](TCpuLevel) {
        TMatrix res;
        res.Resize(k + 1, k);
        res.Fill(-7);
        ASSERT_TRUE(t.CalcCovar(&res, b.LoC, b.HiC, b.LoR, b.HiR, mode));
        const uint64_t got = TableCovarFingerprint(res);
        EXPECT_EQ(got, c.Expected[mode]) << "mode " << mode << std::hex << ": 0x" << got;
      });
  }
}

// The chunks of columns may come from work buffers kept between calls (here: 300 columns with
// missing cells, four arrays of 16 rows), so a call gets them as another left them: the results
// must not depend on what they hold.
TEST(DataTableCovar, WorkStorageLeftFullOfNaNChangesNothing) {
  TDataTable t;
  RandomTable(t, 301, 40, 0.0, 1.0, 0.1, 8);
  for (const int mode : {0, 2}) {
    TMatrix first, again;
    first.Resize(301, 301);
    again.Resize(301, 301);
    ASSERT_TRUE(t.CalcCovar(&first, 1, 301, 1, 40, mode));
    {
      std::vector<TWorkBuffer> dirty;
      for (const size_t size : {size_t{1} << 14, size_t{20000}, size_t{1} << 15, size_t{1} << 16})
        dirty.emplace_back(size);
      for (TWorkBuffer& b : dirty) std::fill_n(b.get(), b.size(), std::numeric_limits<double>::quiet_NaN());
    }
    ASSERT_TRUE(t.CalcCovar(&again, 1, 301, 1, 40, mode));
    EXPECT_EQ(TableCovarFingerprint(again), TableCovarFingerprint(first)) << "mode " << mode;
  }
}

int gFeedbackCalls = 0;
int gAbortAtCall = 0;
void CountAndAbort(double) {
  if (++gFeedbackCalls == gAbortAtCall) AbortMathProc = true;
}

TEST(DataTableCovar, ProgressAndAbort) {
  TDataTable t;
  RandomTable(t, 5, 20, 0.0, 1.0, 0.1, 4);
  TMatrix res;
  res.Resize(5, 5);
  const FeedBackProcType saved = MathFeedBackProc;
  MathFeedBackProc = &CountAndAbort;
  struct Case {
    int Mode, AbortAt;
    int Calls;  // feedback calls seen
    int Rows;   // result rows written
  };
  // Modes above 0 step once per column for the means, then once per result row.
  const Case cases[] = {{1, 0, 10, 5}, {0, 0, 5, 5}, {2, 7, 7, 2}, {0, 1, 1, 1}, {3, 5, 5, 0}};
  for (const auto& k : cases) {
    res.Fill(-7);
    gFeedbackCalls = 0;
    gAbortAtCall = k.AbortAt;
    AbortMathProc = true;  // cleared on entry
    const double before = ProcStat.load();
    EXPECT_EQ(t.CalcCovar(&res, 1, 5, 1, 20, k.Mode), k.AbortAt == 0);
    EXPECT_EQ(gFeedbackCalls, k.Calls);
    EXPECT_EQ(ProcStat.load() - before, k.Calls);
    for (int i = 1; i <= 5; ++i) {
      const bool written = i <= k.Rows;
      EXPECT_EQ(res.GetVal(1, i) != -7, written) << i;
      EXPECT_EQ(res.GetVal(i, 1) != -7, written) << i;
    }
    EXPECT_EQ(res.GetVal(3, 2) != -7, k.Rows >= 3);  // written with row 3
  }
  AbortMathProc = false;
  MathFeedBackProc = saved;
}

}  // namespace
}  // namespace qel
