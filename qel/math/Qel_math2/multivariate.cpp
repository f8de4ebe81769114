/*
 * Measures the distance of two vectors under a matrix, splits the scatter of labelled data into
 * between-class and within-class parts, and ranks values with ties. The routines share no state.
 * ClassScatterMatrices checks and counts the labels first, because its later loops use them as
 * indices without a test; the class means it then forms feed both scatter matrices. CalcRanks
 * sorts a work matrix by value, assigns ranks, and sorts it back into the original order.
 */
#include "qel/math/Qel_math2/multivariate.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "qel/math/Qel_math1/moments.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_openarrays.h"
#include "qel/math/Qel_vector.h"

namespace qel {

double MahalanobisDistance(const TVector* V1, const TVector* V2, const TMatrix* InvCovMat) {
  if (V1 == nullptr || V2 == nullptr || InvCovMat == nullptr) return 0.0;
  const int n = V1->NrOfElem();
  if (V2->NrOfElem() != n) throw EQELVectorError("MahalanobisDistance: dimensions of vectors do not match");
  if (InvCovMat->NrOfRows() != InvCovMat->NrOfColumns())
    throw EQELVectorError("MahalanobisDistance: inverse covariance matrix is not quadratric");
  if (InvCovMat->NrOfColumns() != n)
    throw EQELVectorError("MahalanobisDistance: dimension of vectors and inverse covariance matrix do not match");
  std::vector<double> d(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) d[static_cast<size_t>(i - 1)] = V1->GetVal(i) - V2->GetVal(i);
  // Evaluates the quadratic form one matrix row at a time. For differences (1, 2) and a diagonal
  // matrix with 4 and 1, s = 1 * 4 + 2 * 2 = 8 and the distance is sqrt(8).
  double s = 0.0;
  for (int i = 1; i <= n; ++i) {
    double row = 0.0;
    for (int j = 1; j <= n; ++j) row += d[static_cast<size_t>(j - 1)] * InvCovMat->GetVal(j, i);
    s += row * d[static_cast<size_t>(i - 1)];
  }
  // This check depends on the vectors: it catches a matrix only when this particular difference
  // makes the form negative, which would otherwise give a NaN root.
  if (s < 0.0)
    throw EQELVectorError("MahalanobisDistance: the inverse covariance matrix must be symmetric and positive definite");
  return std::sqrt(s);
}

int ClassScatterMatrices(const TDouble2DArray& Data, const TIntArray& ClassNr, int& NumClasses, TIntArray& ClassCnt,
                         TDouble2DArray& Means, TDouble2DArray& Variances, TDouble2DArray& BetweenScatter,
                         TDouble2DArray& WithinScatter) {
  const size_t nv = Data.size();
  const size_t nObj = nv == 0 ? 0 : Data[0].size();
  if (ClassNr.size() != nObj) return -1;
  // Ragged input reads as zeros past a variable's end.
  auto x = [&](size_t v, size_t o) { return o < Data[v].size() ? Data[v][o] : 0.0; };
  TDoubleArray grand;
  if (nv > 0) EdgeVector(Data, orHoriz, eopMean, grand);
  grand.resize(nv, 0.0);

  int result = 0;
  // One slot per object is enough, since gap-free labels cannot name more classes than there are
  // objects.
  ClassCnt.assign(nObj, 0);
  for (const int32_t c : ClassNr) {
    if (c >= 1 && static_cast<size_t>(c) <= nObj)
      ++ClassCnt[static_cast<size_t>(c - 1)];
    else
      result = -2;
  }
  NumClasses = 0;
  if (result == -2) return result;
  while (static_cast<size_t>(NumClasses) < nObj && ClassCnt[static_cast<size_t>(NumClasses)] > 0) ++NumClasses;
  // Any count after the first empty slot means a gap. Labels 1, 3, 3 give the counts 1, 0, 2, so
  // NumClasses stops at 1 and slot 3 triggers the refusal.
  for (size_t k = static_cast<size_t>(NumClasses); k < nObj; ++k)
    if (ClassCnt[k] > 0) return -3;
  ClassCnt.resize(static_cast<size_t>(NumClasses));

  const size_t nc = static_cast<size_t>(NumClasses);
  Means.assign(nv, TDoubleArray(nc, 0.0));
  Variances.assign(nv, TDoubleArray(nc, 0.0));
  // Sums shifted by each class's first value: no cancellation of a large mean, and a class of
  // one member has no spread.
  std::vector<TShiftedSums> sums(nv * nc);
  // Marks classes whose sums already have their shift. The first object of a class supplies the
  // shift and is then added like the others.
  std::vector<char> started(nc, 0);
  for (size_t o = 0; o < nObj; ++o) {
    const size_t k = static_cast<size_t>(ClassNr[o] - 1);
    if (!started[k]) {
      started[k] = 1;
      for (size_t v = 0; v < nv; ++v) sums[v * nc + k] = TShiftedSums(x(v, o));
    }
    for (size_t v = 0; v < nv; ++v) sums[v * nc + k].Add(x(v, o));
  }
  for (size_t v = 0; v < nv; ++v)
    for (size_t k = 0; k < nc; ++k) {
      const double nk = ClassCnt[k];
      Means[v][k] = sums[v * nc + k].Mean(nk);
      // The lower bound of 0 removes a tiny negative value that rounding could leave.
      Variances[v][k] = nk > 1 ? std::max(sums[v * nc + k].SquaredDeviations(nk) / (nk - 1), 0.0) : 0.0;
    }

  BetweenScatter.assign(nv, TDoubleArray(nv, 0.0));
  for (size_t a = 0; a < nv; ++a)
    for (size_t b = 0; b < nv; ++b) {
      double s = 0.0;
      // Each class weighs in with its member count. Classes {0, 2} and {2, 4} of one variable have
      // means 1 and 3 and the overall mean 2, which gives 2 * 1 + 2 * 1 = 4.
      for (size_t k = 0; k < nc; ++k) s += ClassCnt[k] * (Means[a][k] - grand[a]) * (Means[b][k] - grand[b]);
      BetweenScatter[a][b] = s;
    }
  WithinScatter.assign(nv, TDoubleArray(nv, 0.0));
  for (size_t a = 0; a < nv; ++a)
    for (size_t b = 0; b < nv; ++b) {
      double s = 0.0;
      for (size_t o = 0; o < nObj; ++o) {
        const size_t k = static_cast<size_t>(ClassNr[o] - 1);
        // Deviations are taken from the object's own class mean and are not divided by a count.
        // The same two classes give 1 + 1 + 1 + 1 = 4, and both parts add up to the total scatter
        // of 8.
        s += (x(a, o) - Means[a][k]) * (x(b, o) - Means[b][k]);
      }
      WithinScatter[a][b] = s;
    }
  return 0;
}

double CalcRanks(const TVector* Data, TVector* Ranks) {
  if (Data == nullptr || Ranks == nullptr) return 0.0;
  const int n = Data->NrOfElem();
  TMatrix work;
  // Column 1 holds the value, column 2 the original position and column 3 the rank.
  work.Resize(3, n);
  for (int r = 1; r <= n; ++r) {
    work.SetVal(1, r, Data->GetVal(r));
    work.SetVal(2, r, r);
  }
  work.SortRows(1, true, 1, 1, 3, n);
  for (int r = 1; r <= n; ++r) work.SetVal(3, r, r);
  double ties = 0.0;
  // Rows first .. last - 1 hold one run of equal values.
  auto closeRun = [&](int first, int last) {
    const int t = last - first;
    if (t < 2) return;
    // The values 10, 20, 20, 30 have a run with first = 2 and last = 4, so both middle rows get
    // rank (2 + 3) / 2 = 2.5 and ties grows by 2 * (4 - 1) = 6.
    const double mean = (first + last - 1) / 2.0;
    for (int r = first; r < last; ++r) work.SetVal(3, r, mean);
    // Computed in double because t^3 would overflow an int for long runs.
    ties += static_cast<double>(t) * (static_cast<double>(t) * t - 1.0);
  };
  int first = 1;
  for (int r = 2; r <= n; ++r)
    if (work.GetVal(1, r) != work.GetVal(1, first)) {
      closeRun(first, r);
      first = r;
    }
  // The last run has no differing value after it to close it. With no elements this call sees a
  // length of 0 and does nothing.
  closeRun(first, n + 1);
  // Sorting by original position puts each rank back beside the element it belongs to.
  work.SortRows(2, true, 1, 1, 3, n);
  Ranks->Resize(n);
  for (int r = 1; r <= n; ++r) Ranks->SetVal(r, work.GetVal(3, r));
  return ties;
}

}  // namespace qel
