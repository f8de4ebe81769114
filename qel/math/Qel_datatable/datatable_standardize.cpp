// TDataTable: standardising and mean-centring whole columns and rows in place.
#include <cmath>

#include "qel/math/Qel_datatable/datatable.h"
#include "qel/math/Qel_datatable/internal/access.h"
#include "qel/math/Qel_vector/vector.h"

namespace qel {

namespace di = datatable_internal;

namespace {

// The code rewrites the numbers of a table in place so that each treated column or row gets mean 0
// and, when standardising, unit variance as well. The public methods first take the statistics of
// one line, then let ScaleTableLine overwrite that line, and finally pass mean and deviation to
// the vectors the caller supplied. The column forms skip columns that are neither interval nor
// ratio, whereas the row forms refuse a table with a nominal or ordinal column. The writing
// happens while a TPausedMatrixHook is in scope, and ChangedData follows once that scope has
// ended.
bool ColumnScaleIsNumeric(const TDataTable& t, int c) {
  const TMScaleType s = t.GetMScaleType(c);
  return s == stInterval || s == stRatio;
}

bool AnyCategoricalColumn(const TDataTable& t) {
  for (int c = 1; c <= t.NrOfColumns(); ++c)
    if (di::IsCategorical(t.GetMScaleType(c))) return true;
  return false;
}

// The mean of the numeric cells of a range, as MeanVarOfNumCells gives it.
double MeanOfNumCells(const TDataTable& t, int LowCol, int LowRow, int HighCol, int HighRow) {
  int n = 0;
  const double s = t.SumOfNumCells(LowCol, LowRow, HighCol, HighRow, n);
  return n > 0 ? s / n : 0.0;
}

// A null vector means that the caller does not want this statistic, so the methods below can pass
// their optional arguments on unchecked.
void SetVectorElem(TVector* v, int Pos, double Value) {
  if (v != nullptr) v->SetVal(Pos, Value);
}

// x := (x - Mean) / Scale for the cells of a column (row) without 0x01 and 0x02; Scale 1 only
// centres.
void ScaleTableLine(TDataTable& t, bool Column, int Index, double Mean, double Scale) {
  const int length = Column ? t.NrOfRows() : t.NrOfColumns();
  for (int p = 1; p <= length; ++p) {
    const int c = Column ? Index : p, r = Column ? p : Index;
    if ((di::Access::State(t, c, r) & di::csNotNumber) != 0) continue;
    const double x = t.NumericData->GetVal(c, r) - Mean;
    t.NumericData->SetVal(c, r, Scale == 1.0 ? x : x / Scale);
  }
}

}  // namespace

// A column of 2, 4, 6 has mean 4 and variance 4, so it becomes -1, 0, 1. With fewer than three
// numeric cells the variance is reported as 1.0, so the column is only centred: 4 and 6 become -1
// and 1. Vector entries of skipped columns are not written.
void TDataTable::StandardizeNumCellColumns(TVector* Means, TVector* StdDevs) {
  bool passed = false;
  {
    di::TPausedMatrixHook pause(*this);
    for (int c = 1; c <= FNrOfCols; ++c) {
      if (!ColumnScaleIsNumeric(*this, c)) continue;
      double mean = 0, variance = 0;
      MeanVarOfNumCells(c, 0, c, 0, mean, variance);
      const double sd = std::sqrt(variance);
      // A constant column of three or more cells has variance 0. It keeps its values, since
      // dividing by 0 is ruled out here, but its mean and a deviation of 0 are still stored.
      if (variance > 0.0) {
        passed = true;
        ScaleTableLine(*this, true, c, mean, sd);
      }
      SetVectorElem(Means, c, mean);
      SetVectorElem(StdDevs, c, sd);
    }
  }
  if (passed) ChangedData();
}

void TDataTable::StandardizeNumCellRows(TVector* Means, TVector* StdDevs) {
  // ScaleTableLine looks at cell states and not at scales, while the mean leaves out categorical
  // columns. Without this check category codes would be shifted by a mean they had no part in.
  if (AnyCategoricalColumn(*this))
    throw EQELDataTableError("standardization of rows is not possible with nominal or ordinal variables");
  {
    di::TPausedMatrixHook pause(*this);
    for (int r = 1; r <= FNrOfRows; ++r) {
      double mean = 0, variance = 0;
      MeanVarOfNumCells(0, r, 0, r, mean, variance);
      const double sd = std::sqrt(variance);
      if (variance > 0.0) ScaleTableLine(*this, false, r, mean, sd);
      SetVectorElem(Means, r, mean);
      SetVectorElem(StdDevs, r, sd);
    }
  }
  ChangedData();
}

void TDataTable::MeanCenterNumCellColumns(TVector* Means) {
  {
    di::TPausedMatrixHook pause(*this);
    for (int c = 1; c <= FNrOfCols; ++c) {
      if (!ColumnScaleIsNumeric(*this, c)) continue;
      // The zero row bounds ask for the whole column, the same cells that ScaleTableLine then
      // walks.
      const double mean = MeanOfNumCells(*this, c, 0, c, 0);
      ScaleTableLine(*this, true, c, mean, 1.0);
      SetVectorElem(Means, c, mean);
    }
  }
  ChangedData();
}

void TDataTable::MeanCenterNumCellRows(TVector* Means) {
  if (AnyCategoricalColumn(*this))
    throw EQELDataTableError("mean centering of rows is not possible with nominal or ordinal variables");
  {
    di::TPausedMatrixHook pause(*this);
    for (int r = 1; r <= FNrOfRows; ++r) {
      const double mean = MeanOfNumCells(*this, 0, r, 0, r);
      ScaleTableLine(*this, false, r, mean, 1.0);
      SetVectorElem(Means, r, mean);
    }
  }
  ChangedData();
}

}  // namespace qel
