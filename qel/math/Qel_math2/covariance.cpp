#include "qel/math/Qel_math2/covariance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "qel/math/Qel_math1/moments.h"
#include "qel/math/Qel_math2/internal/kernels.h"
#include "qel/math/Qel_math2/internal/progress.h"
#include "qel/math/Qel_math2/unit.h"
#include "qel/math/Qel_matrix.h"
#include "qel/platform/rtl/workbuffers.h"

namespace qel {

namespace {

// Rows of the result computed ahead of their progress steps (a multiple of 8).
constexpr size_t kCovarBlockRows = 32;
// Rows of a panel read at a time: 8 columns of them (16 KiB) stay in the first-level cache while
// their moments are taken.
constexpr size_t kCovarReadRows = 256;

size_t RoundUpTo(size_t x, size_t m) { return (x + m - 1) / m * m; }

// Copies rows k0 .. k0 + Count - 1 of block column c (DataMat's column LowCol + c from row
// LowRow on; 0.0 outside the matrix) to Dest[0], Dest[Stride], ...
void ReadCovarColumn(const TMatrix& M, int LowCol, int LowRow, size_t c, size_t k0, size_t Count, double* Dest,
                     size_t Stride) {
  const int64_t col = int64_t{LowCol} + static_cast<int64_t>(c);
  const int64_t first = int64_t{LowRow} + static_cast<int64_t>(k0);
  // The rows of the run that lie inside the matrix: [in0, in1).
  size_t in0 = Count, in1 = Count;
  if (col >= 1 && col <= M.NrOfColumns()) {
    in0 = static_cast<size_t>(std::clamp<int64_t>(1 - first, 0, static_cast<int64_t>(Count)));
    in1 = static_cast<size_t>(std::clamp<int64_t>(M.NrOfRows() - first + 1, 0, static_cast<int64_t>(Count)));
    in1 = std::max(in0, in1);
  }
  for (size_t i = 0; i < in0; ++i) Dest[i * Stride] = 0.0;
  const int nc = static_cast<int>(col);
  const int r0 = static_cast<int>(first + static_cast<int64_t>(in0));
  for (size_t i = in0; i < in1; ++i) Dest[i * Stride] = M.GetVal(nc, r0 + static_cast<int>(i - in0));
  for (size_t i = in1; i < Count; ++i) Dest[i * Stride] = 0.0;
}

}  // namespace

bool CalcCovar(const TMatrix* DataMat, TMatrix* CovMat, int LowCol, int HighCol, int LowRow, int HighRow, int Mode) {
  AbortMathProc = false;
  if (DataMat == nullptr || CovMat == nullptr) return false;
  if (LowCol == 0 && HighCol == 0) {
    LowCol = 1;
    HighCol = DataMat->NrOfColumns();
  }
  if (LowRow == 0 && HighRow == 0) {
    LowRow = 1;
    HighRow = DataMat->NrOfRows();
  }
  const int64_t nv64 = static_cast<int64_t>(HighCol) - LowCol + 1;
  const int64_t n64 = static_cast<int64_t>(HighRow) - LowRow + 1;
  if (CovMat->NrOfColumns() < nv64 || CovMat->NrOfRows() < nv64) return false;
  // One observation has no spread to divide by n - 1.
  if (n64 < 2) return false;
  const size_t nv = static_cast<size_t>(std::max<int64_t>(nv64, 0));
  const size_t n = static_cast<size_t>(n64);
  const double dn = static_cast<double>(n);
  const bool computed = Mode >= 0 && Mode <= 4;
  const bool centred = Mode >= 1 && Mode <= 3;

  // The block, packed in panels of 8 columns (see the kernel): Y(k, c) at
  // Yp[(c / 8) * 8 * n + k * 8 + c % 8], the columns past nv zeros. It lives in a work buffer
  // kept between calls, so a call on data of the same size faults no page in, and every cell is
  // written before it is read.
  const size_t ldc = RoundUpTo(nv, 8);
  TWorkBuffer Yp;
  std::unique_ptr<double[]> C;
  std::vector<double> mean, var;
  try {
    if (computed) {
      Yp = TWorkBuffer(ldc * n);
      C.reset(new double[(kCovarBlockRows + 4) * ldc]);
    }
    mean.assign(nv, 0.0);
    var.assign(nv, 0.0);
  } catch (const std::bad_alloc&) {
    throw EQELMath2Error("CalcCovar: not enough memory");
  }

  const bool inside = LowCol >= 1 && HighCol <= DataMat->NrOfColumns() && LowRow >= 1 && HighRow <= DataMat->NrOfRows();
  // One panel at a time: its rows in runs that stay in the cache while their moments are taken
  // (sums shifted by each variable's first value, which keep their digits when the mean is large
  // against the spread; each column adds its rows in order), then, for the centred modes, the
  // panel less its means.
  for (size_t c0 = 0; c0 < nv && computed; c0 += 8) {
    const size_t width = std::min<size_t>(8, nv - c0);
    double* panel = Yp.get() + c0 * n;
    // The shifted sums of the panel's columns (TShiftedSums, side by side).
    double shift[8] = {}, sum[8] = {}, sumSq[8] = {};
    for (size_t k0 = 0; k0 < n; k0 += kCovarReadRows) {
      const size_t count = std::min(kCovarReadRows, n - k0);
      double* run = panel + k0 * 8;
      const int col = LowCol + static_cast<int>(c0), row = LowRow + static_cast<int>(k0);
      if (inside && width == 8) {
        // Row by row: eight streams read at once, each line of the panel written whole.
        for (size_t k = 0; k < count; ++k)
          for (size_t c = 0; c < 8; ++c)
            run[k * 8 + c] = DataMat->GetVal(col + static_cast<int>(c), row + static_cast<int>(k));
      } else if (inside) {
        for (size_t k = 0; k < count; ++k)
          for (size_t c = 0; c < 8; ++c)
            run[k * 8 + c] = c < width ? DataMat->GetVal(col + static_cast<int>(c), row + static_cast<int>(k)) : 0.0;
      } else {
        for (size_t c = 0; c < 8; ++c) {
          if (c < width) {
            ReadCovarColumn(*DataMat, LowCol, LowRow, c0 + c, k0, count, run + c, 8);
          } else {
            for (size_t k = 0; k < count; ++k) run[k * 8 + c] = 0.0;
          }
        }
      }
      if (!centred) continue;
      if (k0 == 0) std::copy_n(run, 8, shift);
      for (size_t k = 0; k < count; ++k)
        for (size_t c = 0; c < 8; ++c) {
          const double d = run[k * 8 + c] - shift[c];
          sum[c] += d;
          sumSq[c] += d * d;
        }
    }
    if (!centred) continue;
    double m[8] = {};
    for (size_t c = 0; c < width; ++c) {
      const TShiftedSums sums(shift[c], sum[c], sumSq[c]);
      m[c] = mean[c0 + c] = sums.Mean(dn);
      var[c0 + c] = std::max(sums.SquaredDeviations(dn) / (dn - 1.0), 0.0);
    }
    for (size_t k = 0; k < n; ++k)
      for (size_t c = 0; c < 8; ++c) panel[k * 8 + c] -= m[c];
  }
  // The steps of the first pass over the rows.
  if (Mode > 0)
    for (size_t k = 0; k < n; ++k) math2_internal::StepProgress();

  math2_internal::TCrossProducts* cross = math2_internal::SelectCrossProducts();
  bool stopped = false;
  for (size_t i0 = 0; i0 < nv && !stopped; i0 += kCovarBlockRows) {
    const size_t i1 = std::min(nv, i0 + kCovarBlockRows);
    if (computed) cross(Yp.get(), n, i0, i1, Mode == 4, C.get(), ldc);
    for (size_t i = i0; i < i1; ++i) {
      if (math2_internal::AbortRequested()) {
        stopped = true;
        break;
      }
      for (size_t j = 0; j <= i; ++j) {
        math2_internal::StepProgress(dn);
        double s = computed ? C[(i - i0) * ldc + j] : 0.0;
        if (Mode == 2 || Mode == 3) {
          double d = std::sqrt(var[i] * var[j]);
          if (d == 0.0) d = 1e-38;
          s /= d;
        }
        s /= dn - 1.0;
        if (Mode == 3) s *= s;
        const int ci = static_cast<int>(i) + 1, cj = static_cast<int>(j) + 1;
        CovMat->SetVal(cj, ci, s);
        CovMat->SetVal(ci, cj, s);
        if (Mode == 2 && i == j) CovMat->SetVal(ci, ci, 1.0);
      }
    }
  }
  return !math2_internal::AbortRequested();
}

}  // namespace qel
