#include "qel/math/Qel_math2/covariance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "qel/math/Qel_math1/moments.h"
#include "qel/math/Qel_math2/internal/kernels.h"
#include "qel/math/Qel_math2/internal/progress.h"
#include "qel/math/Qel_math2/unit.h"
#include "qel/math/Qel_matrix.h"

namespace qel {

namespace {

// Rows of the result computed ahead of their progress steps (a multiple of 8).
constexpr size_t kCovarBlockRows = 32;

size_t RoundUpTo(size_t x, size_t m) { return (x + m - 1) / m * m; }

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

  // The block, packed in panels of 8 columns (see the kernel), and the variables' moments.
  std::vector<double> Yp, mean, var;
  try {
    Yp.assign(RoundUpTo(nv, 8) * n, 0.0);
    mean.assign(nv, 0.0);
    var.assign(nv, 0.0);
  } catch (const std::bad_alloc&) {
    throw EQELMath2Error("CalcCovar: not enough memory");
  }
  auto cell = [&](size_t k, size_t c) -> double& { return Yp[(c / 8) * 8 * n + k * 8 + c % 8]; };
  for (size_t c = 0; c < nv; ++c)
    for (size_t k = 0; k < n; ++k)
      cell(k, c) = DataMat->GetVal(LowCol + static_cast<int>(c), LowRow + static_cast<int>(k));

  // The moments run through the panels in their order; each column still adds its rows in
  // order, and the progress steps per row follow.
  const size_t panels = RoundUpTo(nv, 8) / 8;
  auto forEachCell = [&](auto&& f) {
    for (size_t pn = 0; pn < panels; ++pn) {
      const size_t c0 = pn * 8, width = std::min<size_t>(8, nv - c0);
      double* block = Yp.data() + pn * 8 * n;
      for (size_t k = 0; k < n; ++k)
        for (size_t c = 0; c < width; ++c) f(block[k * 8 + c], c0 + c);
    }
  };
  if (Mode > 0) {
    // Sums shifted by each variable's first value keep their digits when the mean is large
    // against the spread; each column still adds its rows in order.
    std::vector<TShiftedSums> sums(nv);
    for (size_t c = 0; c < nv; ++c) sums[c] = TShiftedSums(cell(0, c));
    forEachCell([&](double x, size_t c) { sums[c].Add(x); });
    for (size_t k = 0; k < n; ++k) math2_internal::StepProgress();
    for (size_t c = 0; c < nv; ++c) {
      mean[c] = sums[c].Mean(dn);
      var[c] = std::max(sums[c].SquaredDeviations(dn) / (dn - 1.0), 0.0);
    }
  }
  const bool centred = Mode >= 1 && Mode <= 3;
  const bool computed = Mode >= 0 && Mode <= 4;
  if (centred) forEachCell([&](double& x, size_t c) { x -= mean[c]; });

  const size_t ldc = RoundUpTo(nv, 8);
  std::vector<double> C;
  if (computed) C.assign((kCovarBlockRows + 4) * ldc, 0.0);
  math2_internal::TCrossProducts* cross = math2_internal::SelectCrossProducts();
  bool stopped = false;
  for (size_t i0 = 0; i0 < nv && !stopped; i0 += kCovarBlockRows) {
    const size_t i1 = std::min(nv, i0 + kCovarBlockRows);
    if (computed) cross(Yp.data(), n, i0, i1, Mode == 4, C.data(), ldc);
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
