// Counts, sums, moments, extremes, quartiles and percentiles of selected cells; scales,
// dichotomy, attributes; standardising and centring.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "qel/base/Qel_qelbase/progress.h"
#include "qel/base/Qel_univconst/constants.h"
#include "qel/math/Qel_datatable.h"
#include "qel/math/Qel_vector.h"
#include "qel/platform/rtl/exceptions.h"
#include "tests/math/Qel_datatable/helpers.h"
#include "tests/support/event_recorder.h"
#include "tests/support/exact_moments.h"

namespace qel {
namespace {

using qeltest::EventRecorder;
using qeltest::ValuesOf;
using Log = std::vector<std::string>;
using Values = std::vector<double>;

// One column per entry of Columns (rows as long as the longest; missing cells 0.0 and empty).
void Load(TDataTable& t, const std::vector<Values>& Columns) {
  size_t rows = 0;
  for (const auto& c : Columns) rows = std::max(rows, c.size());
  t.Resize(static_cast<int>(Columns.size()), static_cast<int>(rows));
  for (size_t c = 0; c < Columns.size(); ++c)
    for (size_t r = 0; r < rows; ++r) {
      if (r < Columns[c].size())
        t.SetElem(int(c) + 1, int(r) + 1, Columns[c][r]);
      else
        t.SetCellState(int(c) + 1, int(r) + 1, 0x02);
    }
}

// Column 1 interval: 1, 2, 3 (row 4 empty); column 2 nominal: 2.6, 5, 1, 7; column 3 ratio:
// 10 (marked 0x40), 20 (not a number), 30 (marked 0x80 and 0x01), 40 (imputed 0x20).
void Prepare(TDataTable& t) {
  Load(t, {{1, 2, 3}, {2.6, 5, 1, 7}, {10, 20, 30, 40}});
  t.SetMScaleType(2, stNominal);
  t.SetMScaleType(3, stRatio);
  t.SetCellState(3, 1, 0x40);
  t.SetCellState(3, 2, 0x01);
  t.SetCellState(3, 3, 0x81);
  t.SetCellState(3, 4, 0x20);
}

TEST(DataTableStats, CountsSumsAndSelections) {
  TDataTable t;
  Prepare(t);
  EXPECT_EQ(t.CountNumCells(0, 0, 0, 0), 5);  // 1, 2, 3, 10, 40
  EXPECT_EQ(t.CountValidCells(0, 0, 0, 0), 9);
  EXPECT_EQ(t.CountEmptyCells(0, 0, 0, 0), 1);
  EXPECT_EQ(t.CountImputedCells(0, 0, 0, 0), 1);
  // Ranges are clamped and exchanged.
  EXPECT_EQ(t.CountNumCells(5, 9, -1, 2), t.CountNumCells(1, 2, 3, 4));
  int n = 0;
  EXPECT_EQ(t.SumOfNumCells(0, 0, 0, 0, n), 56);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(t.SumOfSquaredNumCells(1, 0, 1, 0, n), 14);
  EXPECT_EQ(n, 3);
  // Marks count with the six upper bits only, and only in numeric cells: 0x40 in row 1 and
  // 0x20 in row 4; row 3's 0x80 sits in a cell that is not a number.
  EXPECT_EQ(t.SumOfMarkedCells(0, 0, 0, 0, 0xE0, n), 50);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(t.SumOfSquaredMarkedCells(0, 0, 0, 0, 0x43, n), 100);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(t.SumOfMarkedCells(0, 0, 0, 0, 0x03, n), 0);
  EXPECT_EQ(n, 0);
}

TEST(DataTableStats, MeanAndVariance) {
  struct Case {
    Values Cells;
    int N;
    double Mean, Variance;
  };
  const Case cases[] = {
      {{}, 0, 0.0, 1.0},
      {{1, 3}, 2, 2.0, 1.0},  // the small-sample value
      {{1, 2, 3}, 3, 2.0, 1.0},
      {{2, 4, 4, 4, 5, 5, 7, 9}, 8, 5.0, 32.0 / 7},
      // A common offset cancels nothing: sums of squares would give 0 here.
      {{1e8 + 1, 1e8 + 2, 1e8 + 3}, 3, 1e8 + 2, 1.0},
      {{1e15 + 0.125, 1e15 + 0.125, 1e15 + 0.125}, 3, 1e15 + 0.125, 0.0},
      // The mean of three 0.1 rounds above 0.1; constant data still have no spread.
      {{0.1, 0.1, 0.1}, 3, (0.1 + 0.1 + 0.1) / 3, 0.0},
  };
  for (const auto& k : cases) {
    TDataTable t;
    Load(t, {k.Cells.empty() ? Values{0} : k.Cells});
    if (k.Cells.empty()) t.SetCellState(1, 1, 0x01);
    double mean = -1, variance = -1;
    EXPECT_EQ(t.MeanVarOfNumCells(0, 0, 0, 0, mean, variance), k.N);
    EXPECT_DOUBLE_EQ(mean, k.Mean);
    EXPECT_DOUBLE_EQ(variance, k.Variance);
    t.SetCellStates(0, 0, 0, 0, 0x40, loOR);
    EXPECT_EQ(t.MeanVarOfMarkedCells(0, 0, 0, 0, 0x40, mean, variance), k.N);
    EXPECT_DOUBLE_EQ(variance, k.Variance);
  }
}

// Against exact values on grid data whose offsets would leave plain sums of squares nothing;
// the marked cells are every other one.
TEST(DataTableStats, MomentsKeepTheirDigitsUnderLargeOffsets) {
  for (const auto& c : qeltest::kOffsetCases) {
    SCOPED_TRACE(c.Name);
    const qeltest::TGridData x = qeltest::MakeGridData(c);
    TDataTable t;
    Load(t, {x.X});
    std::vector<size_t> marked;
    for (size_t i = 0; i < x.X.size(); i += 2) {
      t.SetCellState(1, int(i) + 1, 0x80);
      marked.push_back(i);
    }
    const qeltest::TGridData m = qeltest::Subset(x, marked);
    for (const auto& [data, mask] : {std::pair(x, 0), std::pair(m, 0x80)}) {
      double mean = 0, variance = 0;
      if (mask == 0)
        t.MeanVarOfNumCells(0, 0, 0, 0, mean, variance);
      else
        t.MeanVarOfMarkedCells(0, 0, 0, 0, mask, mean, variance);
      const double n = static_cast<double>(data.X.size());
      EXPECT_LE(qeltest::RelativeError(variance, qeltest::ExactSquaredDeviations(data) / (n - 1)),
                qeltest::ShiftedSumsBound(data) + 0x1p-52);
      EXPECT_LE(std::fabs(mean - qeltest::ExactMean(data, c.Offset)), qeltest::MeanTolerance(data, c.Offset));
    }
    TVector means, sds;
    means.Resize(1);
    sds.Resize(1);
    t.StandardizeNumCellColumns(&means, &sds);
    const double n = static_cast<double>(x.X.size());
    EXPECT_LE(qeltest::RelativeError(sds.GetVal(1) * sds.GetVal(1), qeltest::ExactSquaredDeviations(x) / (n - 1)),
              qeltest::ShiftedSumsBound(x) + 0x1p-50);
  }
}

TEST(DataTableStats, GeometricAndHarmonicMeans) {
  TDataTable t;
  Load(t, {{1, 0, 4}});
  int n = -1;
  EXPECT_EQ(t.GeometricMeanOfNumCells(0, 0, 0, 0, n), 0.0);
  EXPECT_EQ(n, 2);
  EXPECT_DOUBLE_EQ(t.GeometricMeanOfNumCells(1, 3, 1, 3, n), 4.0);
  Load(t, {{2, 8}});
  EXPECT_DOUBLE_EQ(t.GeometricMeanOfNumCells(0, 0, 0, 0, n), 4.0);
  EXPECT_DOUBLE_EQ(t.HarmonicMeanOfNumCells(0, 0, 0, 0, n), 3.2);
  EXPECT_EQ(n, 2);
  t.SetMScaleType(1, stOrdinal);
  EXPECT_EQ(t.GeometricMeanOfNumCells(0, 0, 0, 0, n), 0.0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(t.HarmonicMeanOfNumCells(0, 0, 0, 0, n), 0.0);
  // The matrix unit's class, with the table's name.
  Load(t, {{2, -1, 0}});
  t.SetMScaleType(1, stInterval);
  t.SetName("Tab");
  const auto messageOf = [](auto&& f) {
    try {
      f();
    } catch (const EQELMatrixError& e) {
      return e.Message();
    }
    return std::string("<none>");
  };
  EXPECT_EQ(messageOf([&] { t.GeometricMeanOfNumCells(0, 0, 0, 0, n); }),
            "Component \"Tab\": negative argument passed to GeometricMean");
  EXPECT_EQ(messageOf([&] { t.HarmonicMeanOfNumCells(1, 3, 1, 3, n); }),
            "Component \"Tab\": negative or zero argument passed to HarmonicMean");
}

TEST(DataTableStats, Extremes) {
  TDataTable t;
  Prepare(t);
  double lo = 0, hi = 0;
  EXPECT_EQ(t.MinMaxOfNumCells(0, 0, 0, 0, lo, hi), 5);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 40);
  // Any scale, valid cells carrying a mask bit: rows 1 and 4 of column 3.
  EXPECT_EQ(t.MinMaxOfMarkedCells(0, 0, 0, 0, 0x60, lo, hi), 2);
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 40);
  t.SetCellState(2, 3, 0x40);
  EXPECT_EQ(t.MinMaxOfMarkedCells(0, 0, 0, 0, 0x40, lo, hi), 2);
  EXPECT_EQ(lo, 1);
  // Valid cells, nominal values rounded: 2.6 counts as 3.
  EXPECT_EQ(t.MinMaxOfValidCells(2, 1, 2, 1, lo, hi), 1);
  EXPECT_EQ(lo, 3);
  EXPECT_EQ(hi, 3);
  EXPECT_EQ(t.MinMaxOfNumCells(2, 0, 2, 0, lo, hi), 0);
  EXPECT_EQ(lo, uc_MaxReal);
  EXPECT_EQ(hi, -uc_MaxReal);
}

TEST(DataTableStats, QuartilesAndPercentiles) {
  struct Case {
    Values Cells;
    double Q1, Q2, Q3;
  };
  const Case cases[] = {
      {{}, 0, 0, 0}, {{7}, 7, 7, 7}, {{5, 1}, 1, 3, 5}, {{3, 1, 2}, 1, 2, 3}, {{4, 2, 1, 3}, 1.25, 2.5, 3.75},
  };
  for (const auto& k : cases) {
    TDataTable t;
    Load(t, {k.Cells.empty() ? Values{0} : k.Cells});
    if (k.Cells.empty()) t.SetCellState(1, 1, 0x02);
    double q1 = -1, q2 = -1, q3 = -1;
    int n = -1;
    const double steps = ProcStat.load();
    EXPECT_TRUE(t.QuartilesOfNumCells(0, 0, 0, 0, q1, q2, q3, n));
    EXPECT_EQ(n, static_cast<int>(k.Cells.size()));
    EXPECT_EQ((Values{q1, q2, q3}), (Values{k.Q1, k.Q2, k.Q3}));
    if (k.Cells.size() >= 2) {
      EXPECT_GT(ProcStat.load(), steps);  // the sort's passes
    }
    t.SetCellStates(0, 0, 0, 0, 0x80, loOR);
    EXPECT_TRUE(t.QuartilesOfMarkedCells(0, 0, 0, 0, q1, q2, q3, 0x80, n));
    EXPECT_EQ((Values{q1, q2, q3}), (Values{k.Q1, k.Q2, k.Q3}));
  }
  TDataTable t;
  Load(t, {{40, 10, 20, 30}});
  int n = 0;
  const std::pair<double, double> percentiles[] = {{150, 40}, {100, 40}, {-5, 10}, {0, 10}, {50, 25}, {10, 13}};
  for (const auto& [prob, expected] : percentiles) {
    EXPECT_DOUBLE_EQ(t.PercentileOfNumCells(prob, 0, 0, 0, 0, n), expected) << prob;
    EXPECT_EQ(n, 4);
  }
  EXPECT_EQ(t.PercentileOfMarkedCells(50, 0, 0, 0, 0, 0x40, n), 0.0);
  EXPECT_EQ(n, 0);
  t.SetCellState(1, 2, 0x40);
  EXPECT_EQ(t.PercentileOfMarkedCells(80, 0, 0, 0, 0, 0x40, n), 10.0);
}

TEST(DataTableStats, FillingAndCopyingMarkedCells) {
  TDataTable t;
  Prepare(t);
  EventRecorder rec;
  rec.Attach(t);
  EXPECT_EQ(t.FillMarkedCells(0, 0x02), 1);  // the empty cell, which stays empty
  EXPECT_EQ(t.GetCellState(1, 4), 0x02);
  EXPECT_EQ(t.FillMarkedCells(-1, 0x04), 0);
  EXPECT_EQ(rec.Log(), (Log{"change"}));
  t.SetElem(1, 4, 4);
  TVector v;
  // 255 takes every valid cell, also those without a bit set.
  EXPECT_EQ(t.CopyCellsToVector(0, 0, 0, 0, 255, &v), 9);
  EXPECT_EQ(v.NrOfElem(), 9);
  EXPECT_EQ(v.GetVal(4), 2.6);
  EXPECT_EQ(v.GetVal(9), 40);
  EXPECT_EQ(t.CopyCellsToVector(0, 0, 0, 0, 0x60, &v), 2);
  EXPECT_EQ((Values{v.GetVal(1), v.GetVal(2)}), (Values{10, 40}));
  EXPECT_EQ(v.NrOfElem(), 2);
  EXPECT_EQ(t.CopyCellsToVector(1, 1, 2, 3, 0x04, &v), 0);
  EXPECT_EQ(v.NrOfElem(), 6);  // the range's cell count
  EXPECT_EQ(t.CopyCellsToVector(1, 1, 2, 3, 255, nullptr), 0);
}

TEST(DataTableStats, ScalesAndDichotomy) {
  TDataTable t;
  t.Resize(4, 4);
  EXPECT_TRUE(t.ListOfCategorialVars().empty());
  t.SetMScaleType(2, stOrdinal);
  t.SetMScaleType(4, stNominal);
  EXPECT_EQ(t.ListOfCategorialVars(), (TIntArray{2, 4}));
  t.SetMScaleType(1, stUnknown);
  t.SetMScaleType(3, stRatio);
  EXPECT_EQ(t.FindHighestMLevel(0, 0), stRatio);
  EXPECT_EQ(t.FindHighestMLevel(1, 1), stNominal);  // from stNominal up
  EXPECT_EQ(t.FindLowestMLevel(0, 0), stUnknown);
  EXPECT_EQ(t.FindLowestMLevel(2, 3), stOrdinal);
  EXPECT_EQ(t.FindLowestMLevel(3, 3), stRatio);

  struct Case {
    Values Cells;
    bool Result;
    double V1, V2;
  };
  const Case cases[] = {
      {{3, 1, 3, 1}, true, 1, 3}, {{3, 1, 2}, false, 1, 3}, {{5, 5, 5}, false, 5, 5},
      {{5}, false, 0, 0},         {{2, 2, 7}, true, 2, 7},
  };
  for (const auto& k : cases) {
    TDataTable d;
    Load(d, {k.Cells});
    d.SetCellState(1, 1, 0x03);  // states do not matter
    double v1 = -1, v2 = -1;
    EXPECT_EQ(d.CheckDichotomousColumn(1, v1, v2), k.Result);
    EXPECT_EQ((Values{v1, v2}), (Values{k.V1, k.V2}));
    EXPECT_EQ(d.IsDichotomousColumn(1), k.Result);
    EXPECT_FALSE(d.CheckDichotomousColumn(2, v1, v2));
  }
}

TEST(DataTableStats, Attributes) {
  TDataTable t;
  t.Resize(3, 5);
  const int rows[] = {4, 9, 300, 9, -1};
  for (int r = 1; r <= 5; ++r) t.SetRowAttrib(r, rows[r - 1]);
  // 300 and -1 have no bin of the 256 and are not counted.
  EXPECT_EQ(t.RowAttribLevels(), 2);
  EXPECT_EQ(t.ColAttribLevels(), 1);
  int at = -1;
  EXPECT_EQ(t.MaxRowAttrib(0, 0, at), 300);
  EXPECT_EQ(at, 3);
  EXPECT_EQ(t.MaxRowAttrib(1, 2, at), 9);
  EXPECT_EQ(t.MaxRowAttrib(4, 2, at), 300);
  EXPECT_EQ(t.MinRowAttrib(0, 0, at), -1);
  EXPECT_EQ(at, 5);
  EXPECT_EQ(t.MaxRowAttrib(2, 4, at), 300);
  t.SetRowAttrib(3, 9);
  EXPECT_EQ(t.MaxRowAttrib(2, 4, at), 9);
  EXPECT_EQ(at, 2);  // the first one holding it
  t.SetColAttrib(2, -7);
  EXPECT_EQ(t.MinColAttrib(0, 0, at), -7);
  EXPECT_EQ(at, 2);
  EXPECT_EQ(t.MaxColAttrib(0, 0, at), 0);
  EXPECT_EQ(at, 1);
  t.SetNrCols(0);
  EXPECT_EQ(t.MaxColAttrib(0, 0, at), 0);
  EXPECT_EQ(at, 0);
}

TEST(DataTableStats, StandardizingColumns) {
  TDataTable t;
  // Column 1 has a large offset; column 2 is constant; column 3 nominal; column 4 has a cell
  // that is not a number, which keeps its value.
  Load(t, {{1e8 + 1, 1e8 + 2, 1e8 + 3}, {5, 5, 5}, {1, 2, 3}, {2, 4, 99}});
  t.SetMScaleType(3, stNominal);
  t.SetCellState(4, 3, 0x01);
  TVector means, sds;
  means.Resize(4);
  sds.Resize(4);
  means.Fill(-1);
  sds.Fill(-1);
  EventRecorder rec;
  rec.Attach(t);
  t.StandardizeNumCellColumns(&means, &sds);
  EXPECT_EQ(rec.Log(), (Log{"change"}));
  EXPECT_EQ(ValuesOf(t), (Values{-1, 0, 1, 5, 5, 5, 1, 2, 3, -1, 1, 99}));
  EXPECT_EQ((Values{means.GetVal(1), means.GetVal(2), means.GetVal(3), means.GetVal(4)}), (Values{1e8 + 2, 5, -1, 3}));
  EXPECT_EQ((Values{sds.GetVal(1), sds.GetVal(2), sds.GetVal(3), sds.GetVal(4)}), (Values{1, 0, -1, 1}));
  t.StandardizeNumCellColumns(nullptr, nullptr);
  EXPECT_EQ(rec.Count("change"), 2u);

  TDataTable c;
  Load(c, {{1e8 + 1, 1e8 + 3}, {7, 7}});
  c.SetMScaleType(2, stOrdinal);
  EventRecorder crec;
  crec.Attach(c);
  c.MeanCenterNumCellColumns(&means);
  EXPECT_EQ(ValuesOf(c), (Values{-1, 1, 7, 7}));
  EXPECT_EQ(means.GetVal(1), 1e8 + 2);
  EXPECT_EQ(crec.Log(), (Log{"change"}));
  // A column whose variance is 0 is left alone, and nothing is reported.
  TDataTable z;
  Load(z, {{3, 3, 3}});
  EventRecorder zrec;
  zrec.Attach(z);
  z.StandardizeNumCellColumns(nullptr, nullptr);
  EXPECT_TRUE(zrec.Log().empty());
}

TEST(DataTableStats, StandardizingRows) {
  TDataTable t;
  // Two numeric cells per row (the small-sample variance 1.0); column 3 is not in the moments,
  // but its cells are scaled.
  Load(t, {{1, 10}, {3, 12}, {5, 7}});
  t.SetMScaleType(3, stUnknown);
  TVector means;
  means.Resize(2);
  EventRecorder rec;
  rec.Attach(t);
  t.StandardizeNumCellRows(&means, nullptr);
  EXPECT_EQ(rec.Log(), (Log{"change"}));
  EXPECT_EQ((Values{means.GetVal(1), means.GetVal(2)}), (Values{2, 11}));
  EXPECT_EQ(ValuesOf(t), (Values{-1, -1, 1, 1, 3, -4}));
  Load(t, {{1, 10}, {3, 20}, {5, 6}});
  t.MeanCenterNumCellRows(&means);
  EXPECT_EQ(ValuesOf(t), (Values{-1, -5, 1, 5, 3, -9}));
  EXPECT_EQ((Values{means.GetVal(1), means.GetVal(2)}), (Values{2, 15}));

  // Nominal or ordinal columns refuse before anything changes; the change forwarding stays.
  t.SetMScaleType(2, stOrdinal);
  rec.Clear();
  const std::pair<std::function<void()>, std::string> refusals[] = {
      {[&] { t.StandardizeNumCellRows(nullptr, nullptr); },
       "standardization of rows is not possible with nominal or ordinal variables"},
      {[&] { t.MeanCenterNumCellRows(nullptr); },
       "mean centering of rows is not possible with nominal or ordinal variables"},
  };
  for (const auto& [call, message] : refusals) {
    try {
      call();
      ADD_FAILURE() << "no exception";
    } catch (const EQELDataTableError& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
  EXPECT_EQ(ValuesOf(t), (Values{-1, -5, 1, 5, 3, -9}));
  t.NumericData->SetVal(1, 1, 8);
  EXPECT_EQ(rec.Log(), (Log{"change"}));
}

}  // namespace
}  // namespace qel
