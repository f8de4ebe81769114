// Normalising and mean-centring of columns and rows, breaks in linearity, discretising.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "qel/math/Qel_openarrays/algorithms.h"
#include "qel/math/Qel_openarrays/internal/kernels.h"

namespace qel {

namespace {

using namespace openarrays_internal;

// Rows of column c that the array has: nr, or fewer where a ragged column is short.
size_t RowsOf(const TDoubleArray& Col, size_t Nr) { return std::min(Nr, Col.size()); }

}  // namespace

// Scales each column to unit Euclidean length: a column holding 3 and 4 has sum of squares 25 and
// norm 5, and becomes 0.6 and 0.8. The row count is taken from column 0. A result of -1 reports at
// least one all-zero column, but the remaining columns are still normalised.
int NormalizeColumns(TDouble2DArray& A) {
  if (A.empty()) return 0;
  const size_t nr = A[0].size();
  int result = 0;
  for (TDoubleArray& col : A) {
    const size_t rows = RowsOf(col, nr);
    double ss = 0.0;
    for (size_t r = 0; r < rows; ++r) ss += col[r] * col[r];
    // Dividing by a zero norm would fill the column with NaN, so it stays as it is and the loop
    // goes on.
    if (ss == 0.0) {
      result = -1;
      continue;
    }
    const double norm = std::sqrt(ss);
    for (size_t r = 0; r < rows; ++r) col[r] /= norm;
  }
  return result;
}

// Gives the same result codes as NormalizeColumns, but needs two passes over the array, because a
// row's norm is known only after its last column has been read.
int NormalizeRows(TDouble2DArray& A) {
  if (A.empty() || A[0].empty()) return 0;
  const size_t nr = A[0].size();
  // Row sums of squares column by column (contiguous), each still summed in column order.
  TDoubleArray ss(nr, 0.0);
  for (const TDoubleArray& col : A)
    for (size_t r = 0, rows = RowsOf(col, nr); r < rows; ++r) ss[r] += col[r] * col[r];
  int result = 0;
  // From here on ss holds norms instead of sums of squares; a zero is kept as the mark of a row
  // that must not be divided.
  for (size_t r = 0; r < nr; ++r) {
    if (ss[r] == 0.0)
      result = -1;
    else
      ss[r] = std::sqrt(ss[r]);
  }
  for (TDoubleArray& col : A)
    for (size_t r = 0, rows = RowsOf(col, nr); r < rows; ++r)
      if (ss[r] != 0.0) col[r] /= ss[r];
  return result;
}

// Means is both a request and a result: the means are returned only if it arrives non-empty,
// whatever it contains. The centring itself is done either way.
void MeanCenterColumnsOfArray(TDouble2DArray& A, TDoubleArray& Means) {
  const bool wantMeans = !Means.empty();
  if (A.empty()) {
    // This also withdraws the request: passing the same Means to a later call returns no means
    // unless it is filled again.
    Means.clear();
    return;
  }
  const size_t nr = A[0].size();
  if (wantMeans) Means.assign(A.size(), 0.0);
  if (nr == 0) return;  // no rows: nothing to centre, every mean 0
  for (size_t c = 0; c < A.size(); ++c) {
    TDoubleArray& col = A[c];
    const size_t rows = RowsOf(col, nr);
    double sum = 0.0;
    for (size_t r = 0; r < rows; ++r) sum += col[r];
    const double mean = sum / static_cast<double>(nr);
    for (size_t r = 0; r < rows; ++r) col[r] -= mean;
    if (wantMeans) Means[c] = mean;
  }
}

// The row means are accumulated column by column in sums, which is then subtracted in a second
// pass. Means follows the same convention as in MeanCenterColumnsOfArray.
void MeanCenterRowsOfArray(TDouble2DArray& A, TDoubleArray& Means) {
  const bool wantMeans = !Means.empty();
  if (A.empty()) {
    Means.clear();
    return;
  }
  const size_t nr = A[0].size();
  TDoubleArray sums(nr, 0.0);
  for (const TDoubleArray& col : A)
    for (size_t r = 0, rows = RowsOf(col, nr); r < rows; ++r) sums[r] += col[r];
  const double nc = static_cast<double>(A.size());
  for (double& s : sums) s /= nc;
  for (TDoubleArray& col : A)
    for (size_t r = 0, rows = RowsOf(col, nr); r < rows; ++r) col[r] -= sums[r];
  if (wantMeans) Means = std::move(sums);
}

// Splits Data into runs of constant step and stores the 0-based index of the point where each new
// run starts. For 0, 1, 2, 4, 6 and a small tolerance the step changes from 1 to 2 at i = 3, so
// Breaks becomes {2}. With two points or fewer Breaks is not touched.
int CheckLinearity(const TDoubleArray& Data, double Tolerance, TIntArray& Breaks) {
  const size_t n = Data.size();
  if (n <= 2) return 0;
  Breaks.assign(100, 0);
  size_t count = 0;
  double d = Data[1] - Data[0];
  for (size_t i = 2; i < n; ++i) {
    const double step = Data[i] - Data[i - 1];
    if (std::fabs(step - d) > Tolerance) {
      Breaks[count++] = static_cast<int32_t>(i - 1);
      // The reference step changes only at a break, so slow drift adds up: steps 1, 1.05, 1.10
      // with tolerance 0.08 break at the third.
      d = step;
      // Growing as soon as the list is full keeps a free slot for the next write.
      if (count == Breaks.size()) Breaks.resize(count + 100);
    }
  }
  Breaks.resize(count);
  return static_cast<int>(count);
}

// Exact counterpart of the version above. Data and Breaks must be different arrays, because Breaks
// is overwritten before Data is read.
int CheckLinearity(const TIntArray& Data, TIntArray& Breaks) {
  const size_t n = Data.size();
  if (n <= 2) return 0;
  Breaks.assign(100, 0);
  size_t count = 0;
  // Differences in 64 bits: exact for any two 32-bit values.
  int64_t d = int64_t{Data[1]} - Data[0];
  for (size_t i = 2; i < n; ++i) {
    const int64_t step = int64_t{Data[i]} - Data[i - 1];
    if (step != d) {
      Breaks[count++] = static_cast<int32_t>(i - 1);
      d = step;
      if (count == Breaks.size()) Breaks.resize(count + 100);
    }
  }
  Breaks.resize(count);
  return static_cast<int>(count);
}

// Values at or below Lo and at or above Hi take the two outer levels; the NLevels - 2 equal bins
// between them take the rest. With Lo = 0, Hi = 10, NLevels = 7 and output 0 to 6, the bin width
// is 2 and the output step 1, so 3 gives floor(1.5) + 1 = 2. A NaN fails both comparisons and
// stays NaN.
int DiscretizeArray(TDouble2DArray& Data, int NLevels, double Lo, double Hi, double OutLo, double OutHi) {
  if (Lo >= Hi) return -2;
  // At least one inner bin is needed; two levels would make the divisor of step zero.
  if (NLevels < 3) return -1;
  const double step = (Hi - Lo) / (NLevels - 2);
  const double outStep = (OutHi - OutLo) / (NLevels - 1);
  for (TDoubleArray& col : Data)
    for (double& v : col) {
      if (v <= Lo)
        v = OutLo;
      else if (v >= Hi)
        v = OutHi;
      else
        v = OutLo + (std::floor((v - Lo) / step) + 1.0) * outStep;
    }
  return 0;
}

}  // namespace qel
