/*
 * Estimates the target columns of a query row from the rows of a data table that lie nearest to
 * it. The role of a column (independent, target or ignored) is kept in the table's column
 * attributes, and DataTableChanged refreshes the means and variances that CalcDist needs whenever
 * the table reports a change. ApplyModel builds a neighbour list for one query and writes its
 * estimates into the query array itself. CalcNNOfModelData does the search for every row of the
 * table and stores the lists; kNNOfModelData and kNNDistOfModelData only read them, so it has to
 * run first. CalcContingencyTable runs it itself and counts which classes are neighbours.
 */
#include "qel/math/Qel_membl/membl.h"

#include <cmath>
#include <memory>

#include "qel/math/Qel_datatable/datatable.h"
#include "qel/math/Qel_math2/leastsquares.h"
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/math/Qel_membl/internal/membl.h"
#include "qel/math/Qel_vector/vector.h"

namespace qel {

using membl_internal::kNNSlots;
using membl_internal::TNeighbourList;

TMemBasedLearner::TMemBasedLearner(TComponent* AOwner) : TComponent(AOwner) {
  // Both objects stay in smart pointers until the second allocation has succeeded, because the
  // destructor does not run when a constructor throws. The closing call of DataTableChanged gives
  // the statistics their shape before the first change event.
  auto data = std::make_unique<TDataTable>(nullptr);
  auto stats = std::make_unique<TMatrix>(nullptr);
  ModelData = data.release();
  FMeanVarRange = stats.release();
  HookModelData();
  DataTableChanged(ModelData);
}

TMemBasedLearner::~TMemBasedLearner() {
  delete FMeanVarRange;
  delete ModelData;
}

void TMemBasedLearner::HookModelData() {
  // The handlers belong to the table object, so a table put in place of this one has to be hooked
  // again.
  ModelData->OnChange = [this](TObject* Sender) { DataTableChanged(Sender); };
  ModelData->OnPercentDone = [this](TObject* Sender, int Percent) { PercDone(Sender, Percent); };
}

void TMemBasedLearner::PercDone(TObject*, int PercentDone) {
  if (OnPercentDone) OnPercentDone(this, PercentDone);
}

// Mean (element 1) and sample variance (element 2) of every column, all cells counted.
void TMemBasedLearner::DataTableChanged(TObject*) {
  const int nc = ModelData->NrOfColumns();
  const int nr = ModelData->NrOfRows();
  // Keeps at least one column for a table without any. A table without rows gets mean 0 and
  // variance 1, which makes standardising a no-op.
  FMeanVarRange->Resize(std::max(nc, 1), 2);
  for (int j = 1; j <= nc; ++j) {
    double mean = 0.0;
    double var = 1.0;
    if (nr >= 1) ModelData->NumericData->MeanVar(j, 1, j, nr, mean, var);
    FMeanVarRange->SetVal(j, 1, mean);
    FMeanVarRange->SetVal(j, 2, var);
  }
}

void TMemBasedLearner::SetNumNearestNb(int Value) {
  // The outer maximum comes last, so an empty table still yields 1. With 40 rows a request for 500
  // gives 40 and a request for 0 gives 1. Rows removed later do not lower the stored value;
  // ApplyModel compares it with the row count again.
  FNumNearestNb = std::max(std::min({Value, ModelData->NrOfRows(), kNNSlots}), 1);
}

TMBLVarType TMemBasedLearner::VarType(int ix) const {
  if (ix < 1 || ix > ModelData->NrOfColumns()) return mblVarIgnore;
  const int a = ModelData->ColAttrib(ix);
  // The attribute is a plain integer that may hold numbers outside the enumeration; those count as
  // ignored.
  return a >= 0 && a <= mblVarTarget ? static_cast<TMBLVarType>(a) : mblVarIgnore;
}

void TMemBasedLearner::SetVarType(int ix, TMBLVarType Value) {
  if (ix < 1 || ix > ModelData->NrOfColumns()) return;
  ModelData->SetColAttrib(ix, Value);
}

void TMemBasedLearner::SetAllVars(TMBLVarType Value) {
  for (int j = 1; j <= ModelData->NrOfColumns(); ++j) ModelData->SetColAttrib(j, Value);
}

int TMemBasedLearner::CountIndependentVars() const {
  int n = 0;
  for (int j = 1; j <= ModelData->NrOfColumns(); ++j) n += ModelData->ColAttrib(j) == mblVarIndep;
  return n;
}

int TMemBasedLearner::CountTargetVars() const {
  int n = 0;
  for (int j = 1; j <= ModelData->NrOfColumns(); ++j) n += ModelData->ColAttrib(j) == mblVarTarget;
  return n;
}

double TMemBasedLearner::CalcDist(const TDoubleArray& Sensor, int RowIx) const {
  if (FDistMode > mblDistMahalanobis) return 0.0;
  // A sensor shorter than the table is compared on the columns it has. Columns that are not
  // independent add nothing, so target entries of the sensor have no influence on the search.
  const int nc = std::min(ModelData->NrOfColumns(), static_cast<int>(Sensor.size()));
  double s = 0.0;
  for (int j = 1; j <= nc; ++j) {
    if (ModelData->ColAttrib(j) != mblVarIndep) continue;
    double a = Sensor[static_cast<size_t>(j - 1)];
    double b = ModelData->Elem(j, RowIx);
    if (FScalingMode == mblStandardized) {
      const double m = FMeanVarRange->GetVal(j, 1);
      const double sd = std::sqrt(FMeanVarRange->GetVal(j, 2));
      a -= m;
      b -= m;
      // A constant column has no spread to divide by and enters unscaled. Otherwise a = 7 and b =
      // 3 with a deviation of 2 differ by 2 after scaling, whatever the mean.
      if (sd != 0.0) {
        a /= sd;
        b /= sd;
      }
    }
    // The Mahalanobis mode takes no covariance: it is the Euclidean distance.
    if (FDistMode == mblDistManhattan)
      s += std::fabs(a - b);
    else
      s += (a - b) * (a - b);
  }
  return FDistMode == mblDistManhattan ? s : std::sqrt(s);
}

void TMemBasedLearner::CalcNNOfModelData() {
  const int nr = ModelData->NrOfRows();
  // Indexed by rank first and row second, both from 0. Ranks without a row keep row 0 and distance
  // DBL_MAX. The cost grows with the square of the row count.
  FNNList.assign(kNNSlots, TIntArray(static_cast<size_t>(nr), 0));
  FNNDist.assign(kNNSlots, TDoubleArray(static_cast<size_t>(nr), DBL_MAX));
  TDoubleArray row;
  for (int i = 1; i <= nr; ++i) {
    ModelData->CopyDataRowToArray(i, row);
    TNeighbourList list;
    // Row i is compared with itself too, so it takes a place in its own list.
    for (int j = 1; j <= nr; ++j) list.Insert(CalcDist(row, j), j);
    for (int q = 0; q < kNNSlots; ++q) {
      FNNList[static_cast<size_t>(q)][static_cast<size_t>(i - 1)] = list.Row[static_cast<size_t>(q)];
      FNNDist[static_cast<size_t>(q)][static_cast<size_t>(i - 1)] = list.Dist[static_cast<size_t>(q)];
    }
  }
}

int TMemBasedLearner::kNNOfModelData(int k, int obj) const {
  // Before CalcNNOfModelData has run the lists are empty and every query gives -1, whereas 0 means
  // that the rank exists but no row filled it.
  if (k < 1 || k > static_cast<int>(FNNList.size())) return -1;
  const auto& ranks = FNNList[static_cast<size_t>(k - 1)];
  if (obj < 1 || obj > static_cast<int>(ranks.size())) return -1;
  return ranks[static_cast<size_t>(obj - 1)];
}

double TMemBasedLearner::kNNDistOfModelData(int k, int obj) const {
  if (k < 1 || k > static_cast<int>(FNNDist.size())) return -1.0;
  const auto& ranks = FNNDist[static_cast<size_t>(k - 1)];
  if (obj < 1 || obj > static_cast<int>(ranks.size())) return -1.0;
  return ranks[static_cast<size_t>(obj - 1)];
}

namespace {

// Sample standard deviation of the distances, from sums shifted by the first one (the same
// quantity as the plain sums, without their cancellation); 0 for fewer than three.
struct TMemblDistSpread {
  double Shift = 0.0, S1 = 0.0, S2 = 0.0;
  long long N = 0;
  void Add(double d) {
    if (N == 0) Shift = d;
    const double x = d - Shift;
    S1 += x;
    S2 += x * x;
    ++N;
  }
  // For the distances 10, 12 and 14 the shift is 10, S1 = 6 and S2 = 20, so the variance is (20 -
  // 36 / 3) / 2 = 4 and the result 2. The absolute value keeps a tiny negative rounding error away
  // from the square root.
  double StdDev() const {
    if (N < 3) return 0.0;
    const double n = static_cast<double>(N);
    return std::sqrt(std::fabs((S2 - S1 * S1 / n) / (n - 1.0)));
  }
};

// Gaussian weights exp(-(d/sigma)^2). Where every weight underflows the weights are taken
// relative to the nearest neighbour's, which leaves the weighted mean as it is.
double MemblGaussMean(const TDataTable& T, int j, const TNeighbourList& list, int k, double sigma) {
  double sw = 0.0, swy = 0.0;
  for (int i = 0; i < k; ++i) {
    const double q = list.Dist[static_cast<size_t>(i)] / sigma;
    const double w = std::exp(-(q * q));
    sw += w;
    swy += w * T.Elem(j, list.Row[static_cast<size_t>(i)]);
  }
  if (sw > 0.0 && std::isfinite(sw)) return swy / sw;
  const double q0 = list.Dist[0] / sigma;
  sw = swy = 0.0;
  for (int i = 0; i < k; ++i) {
    const double q = list.Dist[static_cast<size_t>(i)] / sigma;
    // The factored form is q0^2 - q^2, so the nearest neighbour weighs exactly 1. With q0 = 30 and
    // q = 31, exp(-900) and exp(-961) are both 0, while the relative weight exp(-61) is still
    // about 3e-27.
    const double w = std::exp((q0 - q) * (q0 + q));
    sw += w;
    swy += w * T.Elem(j, list.Row[static_cast<size_t>(i)]);
  }
  if (sw > 0.0 && std::isfinite(sw)) return swy / sw;
  // Distances too large for the spread (d / sigma infinite) leave no weights at all: the plain
  // mean.
  double s = 0.0;
  for (int i = 0; i < k; ++i) s += T.Elem(j, list.Row[static_cast<size_t>(i)]);
  return s / k;
}

}  // namespace

int TMemBasedLearner::ApplyModel(TDoubleArray& Sensor, int ExcludeObj, int Tag) {
  const int nc = ModelData->NrOfColumns();
  const int nr = ModelData->NrOfRows();
  // The sensor needs one entry per table column, as it is both the query and the place of the
  // answer. This failure returns at once, without calling OnModelApplied.
  if (static_cast<long long>(Sensor.size()) != nc) {
    std::fill(Sensor.begin(), Sensor.end(), 0.0);
    return -3;
  }
  TNeighbourList list;
  TMemblDistSpread spread;
  int listed = 0;  // rows with a finite distance: only they take a slot
  for (int r = 1; r <= nr; ++r) {
    // Leaving one row out allows a row of the table to be estimated from the others. Rows count
    // from 1, so 0 excludes none.
    if (r == ExcludeObj) continue;
    const double d = CalcDist(Sensor, r);
    // The spread covers all rows compared, not just the k nearest. One infinite or NaN distance
    // makes it NaN, which fails the sigma > 0 test below and turns Gaussian weighting into the
    // plain average.
    spread.Add(d);
    list.Insert(d, r);
    listed += std::isfinite(d);
  }
  int result = 0;
  const int k = FNumNearestNb;
  // Fewer than k listed rows would leave empty slots (row 0) in the estimate: too few objects.
  if (k >= nr || listed < k) {
    std::fill(Sensor.begin(), Sensor.end(), 0.0);
    result = -2;
  } else {
    const double sigma = spread.StdDev();
    // Estimates can go straight into the sensor: the search is finished, and the regression reads
    // only independent entries, which are never written here.
    for (int j = 1; j <= nc; ++j) {
      if (ModelData->ColAttrib(j) != mblVarTarget) continue;
      double& out = Sensor[static_cast<size_t>(j - 1)];
      switch (FLocModel) {
        case mblLMAverage:
        case mblLMWgtGauss: {
          if (FLocModel == mblLMWgtGauss && sigma > 0.0) {
            out = MemblGaussMean(*ModelData, j, list, k, sigma);
            break;
          }
          // A zero spread leaves the weights undefined: the plain average.
          double s = 0.0;
          for (int i = 0; i < k; ++i) s += ModelData->Elem(j, list.Row[static_cast<size_t>(i)]);
          out = s / k;
          break;
        }
        case mblLMMajority: {
          const double s = std::sqrt(FMeanVarRange->GetVal(j, 2));
          // With a zero deviation the strict comparison below would match nothing, not even a
          // value with itself; all cells are alike then, so the first row will do.
          if (s == 0.0) {
            out = ModelData->Elem(j, 1);
            break;
          }
          int best = 0, bestCount = -1;
          for (int i = 0; i < k; ++i) {
            const double vi = ModelData->Elem(j, list.Row[static_cast<size_t>(i)]);
            int c = 0;
            for (int l = 0; l < k; ++l) c += std::fabs(vi - ModelData->Elem(j, list.Row[static_cast<size_t>(l)])) < s;
            // Picks the neighbour value with the most neighbours closer than one standard
            // deviation. On a tie the earlier, hence nearer, one stays: values 1, 5 and 5.2 with s
            // = 1 count 1, 2 and 2, and 5 is returned.
            if (c > bestCount) {
              bestCount = c;
              best = i;
            }
          }
          out = ModelData->Elem(j, list.Row[static_cast<size_t>(best)]);
          break;
        }
        case mblLMRegress: {
          const int p = CountIndependentVars();
          TMatrix X(nullptr);
          TVector Y(nullptr), C(nullptr);
          // One equation per neighbour and one unknown per independent column, plus a last column
          // of ones whose coefficient is the intercept.
          X.Resize(p + 1, k);
          Y.Resize(k);
          C.Resize(p + 1);
          for (int i = 1; i <= k; ++i) {
            const int row = list.Row[static_cast<size_t>(i - 1)];
            int c = 0;
            for (int col = 1; col <= nc; ++col)
              if (ModelData->ColAttrib(col) == mblVarIndep) X.SetVal(++c, i, ModelData->Elem(col, row));
            X.SetVal(p + 1, i, 1.0);
            Y.SetVal(i, ModelData->Elem(j, row));
          }
          bool nearSingular = false;
          if (!SvdSolve(&X, &Y, &C, nullptr, nearSingular)) {
            // The break leaves only the switch: this target keeps its input value, the other
            // targets are still estimated, and the call returns -1.
            result = -1;
            break;
          }
          double est = C.GetVal(p + 1);
          // The counter must pass over the columns in the same order as when X was filled, or
          // coefficients would meet the wrong inputs.
          int c = 0;
          for (int col = 1; col <= nc; ++col)
            if (ModelData->ColAttrib(col) == mblVarIndep) est += Sensor[static_cast<size_t>(col - 1)] * C.GetVal(++c);
          out = est;
          break;
        }
      }
    }
  }
  if (OnModelApplied) {
    // The handler gets all 100 slots, also after result -2; unused ones show row 0 and DBL_MAX.
    const TIntArray rows(list.Row.begin(), list.Row.end());
    const TDoubleArray dists(list.Dist.begin(), list.Dist.end());
    OnModelApplied(this, Tag, rows, dists, result);
  }
  return result;
}

int TMemBasedLearner::CalcContingencyTable(int VarIx, int NumNb, TInt2DArray& ContTab) {
  const int nr = ModelData->NrOfRows();
  if (VarIx < 0 || VarIx > ModelData->NrOfColumns()) return -1;
  const TMScaleType st = ModelData->MScaleType(VarIx);
  if (st != stNominal && st != stOrdinal) return -2;
  double mn = 0.0, mx = 0.0;
  ModelData->MinMaxOfValidCells(VarIx, 1, VarIx, nr, mn, mx);
  // Compared as doubles: the extremes of an empty column are +-1.7e308.
  const double lo = std::nearbyint(mn);
  const double hi = std::nearbyint(mx);
  const double span = hi - lo + 1.0;
  int result = 0;
  // The range test that follows may replace this code: classes 0 to 0 give a span of 1 and so -3,
  // not -4. On either code ContTab is left untouched.
  if (lo < 1.0) result = -4;
  // The table is indexed by class number, so its size follows hi, not the span.
  if (!(span >= 2.0 && span <= 100.0) || hi > 100.0) result = -3;
  if (result != 0) return result;
  // Replaces the stored neighbour lists, so the rank queries answer from this run afterwards.
  CalcNNOfModelData();
  const int n = static_cast<int>(hi);
  // The extra row and column take the sums: three classes give a 4 x 4 table.
  ContTab.assign(static_cast<size_t>(n + 1), TIntArray(static_cast<size_t>(n + 1), 0));
  // Starts at the second rank because each list includes the row's comparison with itself. The 100
  // slots thus limit NumNb to 99 in effect.
  for (int q = 2; q <= NumNb + 1 && q <= kNNSlots; ++q) {
    for (int r = 1; r <= nr; ++r) {
      const int nb = FNNList[static_cast<size_t>(q - 1)][static_cast<size_t>(r - 1)];
      if (nb < 1) continue;
      const double a = std::nearbyint(ModelData->Elem(VarIx, r));
      const double b = std::nearbyint(ModelData->Elem(VarIx, nb));
      // Written as a negated range test so that NaN cells are skipped as well; cells outside the
      // valid range would index past the table.
      if (!(a >= 1.0 && a <= n && b >= 1.0 && b <= n)) continue;
      ++ContTab[static_cast<size_t>(a - 1)][static_cast<size_t>(b - 1)];
    }
  }
  const auto un = static_cast<size_t>(n);
  int total = 0;
  for (size_t a = 0; a < un; ++a) {
    int s = 0;
    for (size_t b = 0; b < un; ++b) s += ContTab[a][b];
    // Entry (a, b) counts rows of class a that have a neighbour of class b, so this sum belongs to
    // the rows' own class and the sums in the last row to the neighbours' class.
    ContTab[a][un] = s;
    total += s;
  }
  for (size_t b = 0; b < un; ++b) {
    int s = 0;
    for (size_t a = 0; a < un; ++a) s += ContTab[a][b];
    ContTab[un][b] = s;
  }
  ContTab[un][un] = total;
  return 0;
}

}  // namespace qel
