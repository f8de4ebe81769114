// TMatrix: scaling by column or row, transposition, mirroring, exchanges and fills.
//
// The per-row forms run along the buffer (column by column) and keep one running value per
// row, so each row still adds its cells in column order, as a row-by-row loop would.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "qel/math/Qel_math1/moments.h"
#include "qel/math/Qel_math1/random.h"
#include "qel/math/Qel_math1/sort.h"
#include "qel/math/Qel_matrix/internal/blocks.h"
#include "qel/math/Qel_matrix/internal/cells.h"
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/math/Qel_vector/vector.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/random.h"

namespace qel {

namespace mi = matrix_internal;

namespace {

// Mean and variance (as MeanVar gives them) of every column (ByRows false) or row.
struct TLineStats {
  std::vector<double> Mean, Var;
};

TLineStats LineMeanVar(const TMatrix& m, bool ByRows) {
  const auto& cells = mi::Access::Cells(m);
  const size_t nc = static_cast<size_t>(m.NrOfColumns()), nr = static_cast<size_t>(m.NrOfRows());
  const size_t lines = ByRows ? nr : nc;
  // Per line the sums shifted by its first cell, each quantity in an array of its own, so that
  // the per-row sums run on vectors.
  std::vector<double> shift, sum, sumSq;
  TLineStats st;
  mi::AllocOr(m, [&] {
    shift.resize(lines);
    sum.assign(lines, 0.0);
    sumSq.assign(lines, 0.0);
    st.Mean.resize(lines);
    st.Var.resize(lines);
  });
  for (size_t i = 0; i < lines; ++i) shift[i] = cells[ByRows ? i : i * nr];
  for (size_t c = 0; c < nc; ++c) {
    const double* p = cells.data() + c * nr;
    if (ByRows) {
      AddToLines(p, nr, shift.data(), sum.data(), sumSq.data());
    } else {
      TShiftedSums d(shift[c]);
      for (size_t r = 0; r < nr; ++r) d.Add(p[r]);
      sum[c] = d.Sum;
      sumSq[c] = d.SumSq;
    }
  }
  const double n = static_cast<double>(ByRows ? nc : nr);
  for (size_t i = 0; i < lines; ++i)
    mi::FinishMeanVar(TShiftedSums(shift[i], sum[i], sumSq[i]), n, st.Mean[i], st.Var[i]);
  return st;
}

// Cell (c, r) := (x - Shift[line]) / Scale[line] for the lines whose Apply is set (0-based c, r).
void ScaleLines(TMatrix& m, bool ByRows, const std::vector<double>& Shift, const std::vector<double>& Scale,
                const std::vector<char>& Apply) {
  auto& cells = mi::Access::Cells(m);
  const size_t nc = static_cast<size_t>(m.NrOfColumns()), nr = static_cast<size_t>(m.NrOfRows());
  for (size_t c = 0; c < nc; ++c) {
    double* p = cells.data() + c * nr;
    if (ByRows) {
      for (size_t r = 0; r < nr; ++r)
        if (Apply[r]) p[r] = (p[r] - Shift[r]) / Scale[r];
    } else if (Apply[c]) {
      for (size_t r = 0; r < nr; ++r) p[r] = (p[r] - Shift[c]) / Scale[c];
    }
  }
}

void SizeVec(TVector* v, int n) {
  if (v != nullptr) v->SetVecSize(n);
}
void StoreVec(TVector* v, const std::vector<double>& x) {
  if (v != nullptr)
    for (size_t i = 0; i < x.size(); ++i) v->SetVal(static_cast<int>(i + 1), x[i]);
}

void Standardize(TMatrix& m, bool ByRows, TVector* Means, TVector* StdDevs) {
  const int lines = ByRows ? m.NrOfRows() : m.NrOfColumns();
  SizeVec(Means, lines);
  SizeVec(StdDevs, lines);
  // Everything is computed and stored before the vectors are written, so their handlers see the
  // finished matrix and cannot change it under the loop.
  TLineStats st = LineMeanVar(m, ByRows);
  std::vector<char> apply(st.Var.size());
  for (size_t i = 0; i < st.Var.size(); ++i) {
    apply[i] = st.Var[i] > 0;
    st.Var[i] = std::sqrt(st.Var[i]);
  }
  ScaleLines(m, ByRows, st.Mean, st.Var, apply);
  for (size_t i = 0; i < st.Var.size(); ++i) {
    if (Means != nullptr) Means->SetVal(static_cast<int>(i + 1), st.Mean[i]);
    if (StdDevs != nullptr) StdDevs->SetVal(static_cast<int>(i + 1), st.Var[i]);
  }
  m.Changed();
}

void MeanCenter(TMatrix& m, bool ByRows, TVector* Means) {
  SizeVec(Means, ByRows ? m.NrOfRows() : m.NrOfColumns());
  const TLineStats st = LineMeanVar(m, ByRows);
  auto& cells = mi::Access::Cells(m);
  const size_t nc = static_cast<size_t>(m.NrOfColumns()), nr = static_cast<size_t>(m.NrOfRows());
  for (size_t c = 0; c < nc; ++c) {
    double* p = cells.data() + c * nr;
    for (size_t r = 0; r < nr; ++r) p[r] -= st.Mean[ByRows ? r : c];
  }
  StoreVec(Means, st.Mean);
  m.Changed();
}

void QNormalize(TMatrix& m, bool ByRows, double RefQuant, TVector* Medians, TVector* QuantDiffs) {
  const int lines = ByRows ? m.NrOfRows() : m.NrOfColumns();
  SizeVec(Medians, lines);
  SizeVec(QuantDiffs, lines);
  auto& cells = mi::Access::Cells(m);
  const size_t nc = static_cast<size_t>(m.NrOfColumns()), nr = static_cast<size_t>(m.NrOfRows());
  const size_t n = static_cast<size_t>(lines), len = ByRows ? nc : nr;
  // Each line as a contiguous run: the columns as they are, the rows from a transposed copy.
  std::vector<double> lineData, work, med, diff;
  std::vector<char> apply;
  mi::AllocOr(m, [&] {
    if (ByRows) lineData.resize(cells.size());
    work.resize(len);
    med.resize(n);
    diff.resize(n);
    apply.resize(n);
  });
  if (ByRows) mi::TransposeInto(cells.data(), nc, nr, lineData.data());
  const double* src = ByRows ? lineData.data() : cells.data();
  for (size_t i = 0; i < n; ++i) {
    std::copy_n(src + i * len, len, work.data());
    const double q = mi::SelectRank(work, RefQuant);
    med[i] = mi::SelectRank(work, 50);
    diff[i] = std::fabs(med[i] - q);
    apply[i] = diff[i] > 0;
  }
  ScaleLines(m, ByRows, med, diff, apply);
  for (size_t i = 0; i < n; ++i) {
    if (Medians != nullptr) Medians->SetVal(static_cast<int>(i + 1), med[i]);
    if (QuantDiffs != nullptr) QuantDiffs->SetVal(static_cast<int>(i + 1), diff[i]);
  }
  m.Changed();
}

}  // namespace

void TMatrix::StandardizeColumns(TVector* Means, TVector* StdDevs) { Standardize(*this, false, Means, StdDevs); }
void TMatrix::StandardizeRows(TVector* Means, TVector* StdDevs) { Standardize(*this, true, Means, StdDevs); }
void TMatrix::MeanCenterColumns(TVector* Means) { MeanCenter(*this, false, Means); }
void TMatrix::MeanCenterRows(TVector* Means) { MeanCenter(*this, true, Means); }

void TMatrix::QNormalizeColumns(double RefQuant, TVector* Medians, TVector* QuantDiffs) {
  QNormalize(*this, false, RefQuant, Medians, QuantDiffs);
}
void TMatrix::QNormalizeRows(double RefQuant, TVector* Medians, TVector* QuantDiffs) {
  QNormalize(*this, true, RefQuant, Medians, QuantDiffs);
}

bool TMatrix::Transpose() {
  mi::TransposeCells(*this);
  Changed();
  Resized();
  return true;
}

void TMatrix::MirrorColumns() { mi::MirrorColumnsOf(*this); }

void TMatrix::MirrorRows() { mi::MirrorRowsOf(*this); }

void TMatrix::ExchangeColumns(int c1, int c2) { mi::ExchangeColumnsOf(*this, c1, c2); }

void TMatrix::ExchangeRows(int r1, int r2) { mi::ExchangeRowsOf(*this, r1, r2); }

void TMatrix::Fill(double value) {
  std::fill(FMat.begin(), FMat.end(), value);
  Changed();
}

void TMatrix::Fill(int LowCol, int HighCol, int LowRow, int HighRow, double value) {
  mi::ForEachColumnRun(*this, mi::ValidBlock(*this, LowCol, LowRow, HighCol, HighRow),
                       [&](int, double* p, size_t n) { std::fill_n(p, n, value); });
  Changed();
}

void TMatrix::FillDiag(double value) {
  const int n = std::min(FNCol, FNRow);
  for (int i = 1; i <= n; ++i) FMat[Index(i, i)] = value;
  Changed();
}

void TMatrix::FillRandomUniform(double RangeLow, double RangeHigh) {
  for (double& x : FMat) x = RangeLow + (RangeHigh - RangeLow) * Random();
  Changed();
}

void TMatrix::FillRandomUniform(int LowCol, int HighCol, int LowRow, int HighRow, double RangeLow, double RangeHigh) {
  mi::ForEachColumnRun(*this, mi::ValidBlock(*this, LowCol, LowRow, HighCol, HighRow), [&](int, double* p, size_t n) {
    for (size_t i = 0; i < n; ++i) p[i] = RangeLow + (RangeHigh - RangeLow) * Random();
  });
  Changed();
}

void TMatrix::FillRandomGauss(double Mean, double StdDev) {
  for (double& x : FMat) x = Mean + StdDev * GRandom();
  Changed();
}

void TMatrix::FillRandomGauss(int LowCol, int HighCol, int LowRow, int HighRow, double Mean, double StdDev) {
  mi::ForEachColumnRun(*this, mi::ValidBlock(*this, LowCol, LowRow, HighCol, HighRow), [&](int, double* p, size_t n) {
    for (size_t i = 0; i < n; ++i) p[i] = Mean + StdDev * GRandom();
  });
  Changed();
}

void TMatrix::FillSerial(double Offset, double Diff) {
  // The serial fill of a two-dimensional array: a running sum in index order, which is the
  // buffer's order.
  double v = Offset;
  for (double& x : FMat) {
    x = v;
    v += Diff;
  }
}

}  // namespace qel
