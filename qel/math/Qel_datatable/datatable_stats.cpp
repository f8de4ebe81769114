// TDataTable: counts, sums, moments, extremes, quartiles and percentiles of selected cells;
// scales, dichotomy and attribute summaries.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "qel/base/Qel_univconst/constants.h"
#include "qel/math/Qel_datatable/datatable.h"
#include "qel/math/Qel_datatable/internal/access.h"
#include "qel/math/Qel_datatable/internal/lanesum.h"
#include "qel/math/Qel_math1/sort.h"
#include "qel/math/Qel_vector/vector.h"

namespace qel {

namespace di = datatable_internal;

namespace {

// Which cells a family of methods takes.
enum TStatSelection : uint8_t {
  selNumCells,      // interval or ratio column, a number
  selMarkedCells,   // a numeric cell sharing one of the six upper mask bits
  selValidCells,    // a number, any scale
  selMarkedValid,   // a number sharing one of the six upper mask bits, any scale
  selEmptyCells,    // the empty bit, any scale
  selImputedCells,  // the imputed bit, any scale
};

bool ScaleIsNumeric(TMScaleType t) { return t == stInterval || t == stRatio; }

// Calls VisitRun(values, n, column) for the selected cells of the range (range rule), in runs
// of at most kStatRun values of one column, column by column and down each column, values as
// stored.
constexpr size_t kStatRun = 256;

// Sel is a template argument, so each instantiation holds just its own cell test in the inner
// loop. The pointer given to VisitRun refers to a local buffer that is refilled afterwards, so a
// visitor must use or copy the values before it returns. A column without selected cells causes no
// call.
template <TStatSelection Sel, class F>
void ForSelectedRuns(const TDataTable& t, int LowCol, int LowRow, int HighCol, int HighRow, uint8_t Mask,
                     F&& VisitRun) {
  di::Access::MakeValidColRange(t, LowCol, HighCol);
  di::Access::MakeValidRowRange(t, LowRow, HighRow);
  // The two lowest bits are dropped, so they cannot select a cell as marked: a mask of 0x07 works
  // as 0x04, and 0x03 or 0 selects nothing in the marked families.
  const uint8_t marks = Mask & 0xFC;
  const auto& states = di::Access::CState(t);
  const size_t rows = static_cast<size_t>(t.NrOfRows());
  const TMatrix& m = *t.NumericData;
  double run[kStatRun];
  for (int c = LowCol; c <= HighCol; ++c) {
    // These two selections pass over nominal and ordinal columns as a whole, before looking at a
    // state.
    if constexpr (Sel == selNumCells || Sel == selMarkedCells)
      if (!ScaleIsNumeric(t.GetMScaleType(c))) continue;
    // The states lie column after column, one byte per row. With 10 rows, the cell in column 3,
    // row 4 has index 2 * 10 + 3 = 23.
    const uint8_t* s = states.data() + static_cast<size_t>(c - 1) * rows;
    size_t n = 0;
    for (int r = LowRow; r <= HighRow; ++r) {
      const uint8_t b = s[r - 1];
      bool take;
      if constexpr (Sel == selNumCells || Sel == selValidCells)
        take = (b & di::csNotNumber) == 0;
      else if constexpr (Sel == selMarkedCells || Sel == selMarkedValid)
        take = (b & di::csNotNumber) == 0 && (b & marks) != 0;
      else if constexpr (Sel == selEmptyCells)
        take = (b & di::csEmpty) != 0;
      else
        take = (b & di::csImputed) != 0;
      if (!take) continue;
      run[n++] = m.GetVal(c, r);
      // The buffer must be handed over as soon as it is full, because the next selected cell would
      // be written past its end.
      if (n == kStatRun) {
        VisitRun(run, n, c);
        n = 0;
      }
    }
    // The rest is flushed at the end of the column, so no run mixes two columns and the single
    // column number passed along holds for all its values. A column with 600 selected cells gives
    // runs of 256, 256 and 88.
    if (n > 0) VisitRun(run, n, c);
  }
}

// The same value by value: Visit(value, column).
template <TStatSelection Sel, class F>
void ForSelectedCells(const TDataTable& t, int LowCol, int LowRow, int HighCol, int HighRow, uint8_t Mask, F&& Visit) {
  ForSelectedRuns<Sel>(t, LowCol, LowRow, HighCol, HighRow, Mask, [&Visit](const double* x, size_t n, int c) {
    for (size_t i = 0; i < n; ++i) Visit(x[i], c);
  });
}

template <TStatSelection Sel>
int CountSelected(const TDataTable& t, int LowCol, int LowRow, int HighCol, int HighRow) {
  size_t n = 0;
  // The mask can be 0 because the counting methods use selections that do not test it.
  ForSelectedRuns<Sel>(t, LowCol, LowRow, HighCol, HighRow, 0, [&n](const double*, size_t k, int) { n += k; });
  return static_cast<int>(n);
}

template <TStatSelection Sel>
double SumSelected(const TDataTable& t, int LowCol, int LowRow, int HighCol, int HighRow, uint8_t Mask, bool Squares,
                   int& NumData) {
  di::TLaneSum s;
  // The choice between values and squares is made once per run instead of once per value.
  ForSelectedRuns<Sel>(t, LowCol, LowRow, HighCol, HighRow, Mask, [&](const double* x, size_t n, int) {
    if (Squares)
      s.AddSquaresRun(x, n);
    else
      s.AddRun(x, n);
  });
  NumData = static_cast<int>(s.Count);
  return s.Total();
}

// Mean and sample variance from sums shifted by the first cell; 1.0 below three cells, 0 for a
// rounding below 0.
template <TStatSelection Sel>
int MeanVarSelected(const TDataTable& t, int LowCol, int LowRow, int HighCol, int HighRow, uint8_t Mask, double& Mean,
                    double& Variance) {
  di::TLaneShiftedSums lanes;
  ForSelectedRuns<Sel>(t, LowCol, LowRow, HighCol, HighRow, Mask,
                       [&lanes](const double* x, size_t n, int) { lanes.AddRun(x, n); });
  const int n = static_cast<int>(lanes.Count);
  // The partial sums kept in the lanes are merged here into one set of shifted sums, from which
  // both mean and variance are derived.
  const TShiftedSums sums = lanes.Total();
  Mean = n > 0 ? sums.Mean(n) : 0.0;
  Variance = 1.0;
  // For 2, 4, 6 the squared deviations from the mean 4 add up to 8, and 8 / 2 gives a variance of
  // 4. The count is that of the selected cells, not the size of the range.
  if (n >= 3) {
    Variance = sums.SquaredDeviations(n) / (n - 1.0);
    if (Variance < 0.0) Variance = 0.0;
  }
  return n;
}

template <TStatSelection Sel>
int MinMaxSelected(const TDataTable& t, int LowCol, int LowRow, int HighCol, int HighRow, uint8_t Mask,
                   bool RoundCategorical, double& Minimum, double& Maximum) {
  // The start values are the wrong way round on purpose of the comparisons: the first ordinary
  // value replaces both. If no cell is selected they are returned as they are, with Minimum above
  // Maximum, so callers have to look at the count first.
  double lo = uc_MaxReal, hi = -uc_MaxReal;
  int n = 0;
  ForSelectedCells<Sel>(t, LowCol, LowRow, HighCol, HighRow, Mask, [&](double x, int c) {
    // Only the local copy is rounded, so the table keeps its value. In the default rounding mode
    // halves go to the even neighbour, 2.5 to 2 and 3.5 to 4.
    if (RoundCategorical && di::IsCategorical(t.GetMScaleType(c))) x = std::nearbyint(x);
    if (x < lo) lo = x;
    if (x > hi) hi = x;
    ++n;
  });
  Minimum = lo;
  Maximum = hi;
  return n;
}

// The selected values, sorted ascending (SortArray, with its progress steps). The work array
// is first sized to the range's cell count; a failure raises E.
template <class E, TStatSelection Sel>
std::vector<double> SortedSelection(const TDataTable& t, int LowCol, int LowRow, int HighCol, int HighRow,
                                    uint8_t Mask) {
  // The range is corrected on copies, just to learn its size; ForSelectedRuns gets the caller's
  // bounds and applies the same correction itself.
  int c0 = LowCol, c1 = HighCol, r0 = LowRow, r1 = HighRow;
  di::Access::MakeValidColRange(t, c0, c1);
  di::Access::MakeValidRowRange(t, r0, r1);
  // Both factors are widened before the multiplication, so a large range does not overflow int. A
  // range that is still inverted counts as 0 cells.
  const size_t cells = c1 >= c0 && r1 >= r0 ? static_cast<size_t>(c1 - c0 + 1) * static_cast<size_t>(r1 - r0 + 1) : 0;
  std::vector<double> values;
  // Reserving the upper limit here puts the allocation inside AllocOrRaise, which reports a
  // failure as E. The inserts below then stay within that capacity, as no more cells can be
  // selected than the range has.
  AllocOrRaise<E>(t, [&] { values.reserve(cells); });
  ForSelectedRuns<Sel>(t, LowCol, LowRow, HighCol, HighRow, Mask,
                       [&values](const double* x, size_t n, int) { values.insert(values.end(), x, x + n); });
  SortArray(std::span<double>(values), true);
  return values;
}

// Quartiles at the positions (n + 1) p of the sorted values x(1) <= ... <= x(n).
void QuartilesOfSorted(const std::vector<double>& x, double& Q1, double& Q2, double& Q3) {
  const size_t n = x.size();
  if (n == 0) {
    Q1 = Q2 = Q3 = 0.0;
    return;
  }
  // For 10, 20, 30, 40 the position of Q1 is 5 * 0.25 = 1.25, a quarter of the way from the first
  // to the second value, which gives 12.5. Q2 at 2.5 is 25 and Q3 at 3.75 is 37.5.
  const auto at = [&x, n](double p) {
    const double pos = static_cast<double>(n + 1) * p;
    const double k = std::floor(pos);
    const double f = pos - k;
    // Short lists can put a position outside the data. With two values Q1 lies at 0.75 and takes
    // the first one, and Q3 at 2.25 takes the last one; without these two exits the indexing below
    // would leave the vector.
    if (k < 1.0) return x[0];
    if (k >= static_cast<double>(n)) return x[n - 1];
    const auto i = static_cast<size_t>(k);
    return x[i - 1] + f * (x[i] - x[i - 1]);
  };
  Q1 = at(0.25);
  Q2 = at(0.5);
  Q3 = at(0.75);
}

// The positions differ from those of the quartiles: they run from 0 to n - 1. For 10, 20, 30, 40
// and prob 25 the position is 3 * 25 / 100 = 0.75, which gives 17.5 where Q1 is 12.5. So the 25th
// percentile and the first quartile of the same cells need not agree.
double PercentileOfSorted(const std::vector<double>& x, double prob) {
  const size_t n = x.size();
  if (n == 0) return 0.0;
  if (n == 1) return x[0];
  // NaN passes through clamp unchanged, and converting it to an index would be undefined, so it is
  // returned before that. Lists of no or one value have been answered already, whatever prob is.
  if (std::isnan(prob)) return prob;
  prob = std::clamp(prob, 0.0, 100.0);
  if (prob == 100.0) return x[n - 1];
  const double pos = static_cast<double>(n - 1) * prob / 100.0;
  const double k = std::floor(pos);
  const auto i = static_cast<size_t>(k);
  // Interpolation reads the element after i, so a position on the last element must leave here.
  if (i + 1 >= n) return x[n - 1];
  return x[i] + (pos - k) * (x[i + 1] - x[i]);
}

}  // namespace

// Counting and filling

int TDataTable::CountNumCells(int LowCol, int LowRow, int HighCol, int HighRow) const {
  return CountSelected<selNumCells>(*this, LowCol, LowRow, HighCol, HighRow);
}

// Nominal and ordinal columns count here as well, whereas CountNumCells leaves them out.
int TDataTable::CountValidCells(int LowCol, int LowRow, int HighCol, int HighRow) const {
  return CountSelected<selValidCells>(*this, LowCol, LowRow, HighCol, HighRow);
}

int TDataTable::CountEmptyCells(int LowCol, int LowRow, int HighCol, int HighRow) const {
  return CountSelected<selEmptyCells>(*this, LowCol, LowRow, HighCol, HighRow);
}

int TDataTable::CountImputedCells(int LowCol, int LowRow, int HighCol, int HighRow) const {
  return CountSelected<selImputedCells>(*this, LowCol, LowRow, HighCol, HighRow);
}

// The mask is compared with the whole state byte, without the restriction to the upper six bits
// and without regard to the column's scale. State bytes are not written by this method, and the
// return value is the number of cells filled.
int TDataTable::FillMarkedCells(double Value, uint8_t StateMask) {
  int n = 0;
  {
    di::TPausedMatrixHook pause(*this);
    for (int c = 1; c <= FNrOfCols; ++c)
      for (int r = 1; r <= FNrOfRows; ++r)
        if ((FCState[StateIndex(c, r)] & StateMask) != 0) {
          NumericData->SetVal(c, r, Value);
          ++n;
        }
  }
  // The notification waits until the pause has gone out of scope, and it is left out if no cell
  // matched.
  if (n > 0) ChangedData();
  return n;
}

// The values arrive column by column and down each column, from position 1 on. Scales play no
// part, a CellState of 0 copies nothing, and a null DestVect returns 0 before anything is done.
int TDataTable::CopyCellsToVector(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t CellState,
                                  TVector* DestVect) const {
  if (DestVect == nullptr) return 0;
  int c0 = LowCol, c1 = HighCol, r0 = LowRow, r1 = HighRow;
  MakeValidColRange(c0, c1);
  MakeValidRowRange(r0, r1);
  // The product is formed in 64 bits, and the next line limits it to what the int size of the
  // vector can hold.
  const int64_t cells = c1 >= c0 && r1 >= r0 ? int64_t{c1 - c0 + 1} * (r1 - r0 + 1) : 0;
  DestVect->SetVecSize(static_cast<int>(std::min<int64_t>(cells, 0x7FFFFFFF)));
  int n = 0;
  for (int c = c0; c <= c1; ++c)
    for (int r = r0; r <= r1; ++r) {
      const uint8_t s = FCState[StateIndex(c, r)];
      // 255 asks for every valid cell, also those without any bit set.
      if ((s & di::csNotNumber) == 0 && (CellState == 255 || (s & CellState) != 0))
        DestVect->SetVal(++n, NumericData->GetVal(c, r));
    }
  // The vector was sized for the case that every cell qualifies and is now cut to the n values
  // written. This relies on SetVecSize keeping the leading elements.
  DestVect->SetVecSize(n);
  return n;
}

// Sums, means and variances

double TDataTable::SumOfNumCells(int LowCol, int LowRow, int HighCol, int HighRow, int& NumData) const {
  return SumSelected<selNumCells>(*this, LowCol, LowRow, HighCol, HighRow, 0, false, NumData);
}

// Only interval and ratio columns contribute. Bits 0x01 and 0x02 of CellState are ignored, so a
// mask without any higher bit selects no cells and sets NumData to 0.
double TDataTable::SumOfMarkedCells(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t CellState,
                                    int& NumData) const {
  return SumSelected<selMarkedCells>(*this, LowCol, LowRow, HighCol, HighRow, CellState, false, NumData);
}

double TDataTable::SumOfSquaredNumCells(int LowCol, int LowRow, int HighCol, int HighRow, int& NumData) const {
  return SumSelected<selNumCells>(*this, LowCol, LowRow, HighCol, HighRow, 0, true, NumData);
}

double TDataTable::SumOfSquaredMarkedCells(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t CellState,
                                           int& NumData) const {
  return SumSelected<selMarkedCells>(*this, LowCol, LowRow, HighCol, HighRow, CellState, true, NumData);
}

int TDataTable::MeanVarOfNumCells(int LowCol, int LowRow, int HighCol, int HighRow, double& Mean,
                                  double& Variance) const {
  return MeanVarSelected<selNumCells>(*this, LowCol, LowRow, HighCol, HighRow, 0, Mean, Variance);
}

int TDataTable::MeanVarOfMarkedCells(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t CellState, double& Mean,
                                     double& Variance) const {
  return MeanVarSelected<selMarkedCells>(*this, LowCol, LowRow, HighCol, HighRow, CellState, Mean, Variance);
}

// The result is the exponential of the mean logarithm, which avoids a product that could overflow:
// 2 and 8 give exp(ln 16 / 2) = 4. One zero makes the result 0, and NumData counts just the
// positive cells, so 0, 2, 8 return 0 with NumData 2. The scan goes on after a zero, so a later
// negative value still raises.
double TDataTable::GeometricMeanOfNumCells(int LowCol, int LowRow, int HighCol, int HighRow, int& NumData) const {
  double sum = 0.0;
  int n = 0;
  bool zero = false;
  ForSelectedCells<selNumCells>(*this, LowCol, LowRow, HighCol, HighRow, 0, [&](double x, int) {
    if (x < 0.0) RaiseComponentError<EQELMatrixError>(*this, "negative argument passed to GeometricMean");
    if (x == 0.0) {
      zero = true;
    } else {
      sum += std::log(x);
      ++n;
    }
  });
  NumData = n;
  if (zero || n == 0) return 0.0;
  return std::exp(sum / n);
}

// The count is divided by the sum of the reciprocals: 3 and 6 give 2 / (1/3 + 1/6) = 4. Zero is
// refused along with negative values because it has no finite reciprocal. When this raises,
// NumData has not been assigned.
double TDataTable::HarmonicMeanOfNumCells(int LowCol, int LowRow, int HighCol, int HighRow, int& NumData) const {
  double sum = 0.0;
  int n = 0;
  ForSelectedCells<selNumCells>(*this, LowCol, LowRow, HighCol, HighRow, 0, [&](double x, int) {
    if (x <= 0.0) RaiseComponentError<EQELMatrixError>(*this, "negative or zero argument passed to HarmonicMean");
    sum += 1.0 / x;
    ++n;
  });
  NumData = n;
  return n == 0 ? 0.0 : n / sum;
}

// Extremes, quartiles, percentiles

int TDataTable::MinMaxOfNumCells(int LowCol, int LowRow, int HighCol, int HighRow, double& Minimum,
                                 double& Maximum) const {
  return MinMaxSelected<selNumCells>(*this, LowCol, LowRow, HighCol, HighRow, 0, false, Minimum, Maximum);
}

// Unlike the sums and means of marked cells, this takes nominal and ordinal columns too, with
// their values unrounded.
int TDataTable::MinMaxOfMarkedCells(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t CellState,
                                    double& Minimum, double& Maximum) const {
  return MinMaxSelected<selMarkedValid>(*this, LowCol, LowRow, HighCol, HighRow, CellState, false, Minimum, Maximum);
}

int TDataTable::MinMaxOfValidCells(int LowCol, int LowRow, int HighCol, int HighRow, double& Minimum,
                                   double& Maximum) const {
  return MinMaxSelected<selValidCells>(*this, LowCol, LowRow, HighCol, HighRow, 0, true, Minimum, Maximum);
}

// The return value is true even if no cell was selected. The quartiles are then 0, and only
// NumData tells this from real zeros.
bool TDataTable::QuartilesOfNumCells(int LowCol, int LowRow, int HighCol, int HighRow, double& Q1, double& Q2,
                                     double& Q3, int& NumData) const {
  const auto x = SortedSelection<EQELDataTableError, selNumCells>(*this, LowCol, LowRow, HighCol, HighRow, 0);
  QuartilesOfSorted(x, Q1, Q2, Q3);
  NumData = static_cast<int>(x.size());
  return true;
}

bool TDataTable::QuartilesOfMarkedCells(int LowCol, int LowRow, int HighCol, int HighRow, double& Q1, double& Q2,
                                        double& Q3, uint8_t CellState, int& NumData) const {
  const auto x =
      SortedSelection<EQELDataTableError, selMarkedCells>(*this, LowCol, LowRow, HighCol, HighRow, CellState);
  QuartilesOfSorted(x, Q1, Q2, Q3);
  NumData = static_cast<int>(x.size());
  return true;
}

// A failed allocation raises EQELMatrixError here, while the quartile methods raise
// EQELDataTableError for it.
double TDataTable::PercentileOfNumCells(double prob, int LowCol, int LowRow, int HighCol, int HighRow,
                                        int& NumData) const {
  const auto x = SortedSelection<EQELMatrixError, selNumCells>(*this, LowCol, LowRow, HighCol, HighRow, 0);
  NumData = static_cast<int>(x.size());
  return PercentileOfSorted(x, prob);
}

double TDataTable::PercentileOfMarkedCells(double prob, int LowCol, int LowRow, int HighCol, int HighRow,
                                           uint8_t CellState, int& NumData) const {
  const auto x = SortedSelection<EQELMatrixError, selMarkedCells>(*this, LowCol, LowRow, HighCol, HighRow, CellState);
  NumData = static_cast<int>(x.size());
  return PercentileOfSorted(x, prob);
}

// Scales, dichotomy, attributes

TIntArray TDataTable::ListOfCategorialVars() const {
  TIntArray list;
  for (int c = 1; c <= FNrOfCols; ++c)
    if (di::IsCategorical(FVType[static_cast<size_t>(c - 1)].MScaleType)) list.push_back(c);
  return list;
}

// The comparison uses the order of the TMScaleType enumerators. Starting from stNominal, an empty
// range yields stNominal; FindLowestMLevel starts at the other end and yields stRatio.
TMScaleType TDataTable::FindHighestMLevel(int FirstCol, int LastCol) const {
  MakeValidColRange(FirstCol, LastCol);
  TMScaleType level = stNominal;
  for (int c = FirstCol; c <= LastCol; ++c) level = std::max(level, FVType[static_cast<size_t>(c - 1)].MScaleType);
  return level;
}

TMScaleType TDataTable::FindLowestMLevel(int FirstCol, int LastCol) const {
  MakeValidColRange(FirstCol, LastCol);
  TMScaleType level = stRatio;
  for (int c = FirstCol; c <= LastCol; ++c) level = std::min(level, FVType[static_cast<size_t>(c - 1)].MScaleType);
  return level;
}

// The stored values decide, without a look at the cell states. A column of 3, 1, 3, 1 gives v1 =
// 1, v2 = 3 and true. A constant column returns false with both outputs equal, and a third value
// returns false with the first two distinct values in the outputs.
bool TDataTable::CheckDichotomousColumn(int col, double& v1, double& v2) const {
  v1 = 0.0;
  v2 = 0.0;
  if (FNrOfRows < 2 || !ColInside(col)) return false;
  v1 = NumericData->GetVal(col, 1);
  v2 = v1;
  int r = 2;
  for (; r <= FNrOfRows; ++r) {
    const double x = NumericData->GetVal(col, r);
    if (x != v1) {
      v2 = x;
      break;
    }
  }
  bool third = false;
  // The search resumes just below the row that supplied v2. If the column was constant, r is
  // already past the last row and this loop does not run.
  for (++r; r <= FNrOfRows && !third; ++r) {
    const double x = NumericData->GetVal(col, r);
    third = x != v1 && x != v2;
  }
  if (v1 == v2) return false;
  if (v1 > v2) std::swap(v1, v2);
  return !third;
}

bool TDataTable::IsDichotomousColumn(int ColIx) const {
  double v1 = 0, v2 = 0;
  return CheckDichotomousColumn(ColIx, v1, v2);
}

namespace {

// Distinct values among 0..255; others have no bin and are not counted.
int AttributeLevelsOf(const std::vector<int32_t>& Attribs) {
  // One flag per possible bin lets repeated values count once: attributes 0, 5, 5, 300 give 2.
  std::array<bool, 256> seen{};
  int n = 0;
  for (int32_t a : Attribs)
    if (a >= 0 && a <= 255 && !seen[static_cast<size_t>(a)]) {
      seen[static_cast<size_t>(a)] = true;
      ++n;
    }
  return n;
}

// The extreme attribute of First..Last and its first index; 0 and 0 for an empty range.
template <class Better>
int ExtremeAttribute(const std::vector<int32_t>& Attribs, int First, int Last, int& Index, Better&& IsBetter) {
  Index = 0;
  if (First > Last) return 0;
  // The first element is the starting best and is replaced only if IsBetter holds. The callers
  // pass strict comparisons, so the first of equal values keeps its index: for 3, 7, 7 the maximum
  // has Index 2.
  int best = Attribs[static_cast<size_t>(First - 1)];
  Index = First;
  for (int i = First + 1; i <= Last; ++i)
    if (IsBetter(Attribs[static_cast<size_t>(i - 1)], best)) {
      best = Attribs[static_cast<size_t>(i - 1)];
      Index = i;
    }
  return best;
}

}  // namespace

int TDataTable::RowAttribLevels() const { return AttributeLevelsOf(FRowAtt); }

int TDataTable::ColAttribLevels() const { return AttributeLevelsOf(FColAtt); }

int TDataTable::MaxRowAttrib(int FirstRow, int LastRow, int& Row) const {
  MakeValidRowRange(FirstRow, LastRow);
  return ExtremeAttribute(FRowAtt, FirstRow, LastRow, Row, [](int a, int b) { return a > b; });
}

int TDataTable::MinRowAttrib(int FirstRow, int LastRow, int& Row) const {
  MakeValidRowRange(FirstRow, LastRow);
  return ExtremeAttribute(FRowAtt, FirstRow, LastRow, Row, [](int a, int b) { return a < b; });
}

int TDataTable::MaxColAttrib(int FirstCol, int LastCol, int& Col) const {
  MakeValidColRange(FirstCol, LastCol);
  return ExtremeAttribute(FColAtt, FirstCol, LastCol, Col, [](int a, int b) { return a > b; });
}

int TDataTable::MinColAttrib(int FirstCol, int LastCol, int& Col) const {
  MakeValidColRange(FirstCol, LastCol);
  return ExtremeAttribute(FColAtt, FirstCol, LastCol, Col, [](int a, int b) { return a < b; });
}

}  // namespace qel
