// TMatrix: counting, the hat matrix and resampling.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

#include "qel/math/Qel_matrix/internal/cells.h"
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/math/Qel_openarrays/algorithms.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace mi = matrix_internal;

int TMatrix::CountValues(int LowCol, int HighCol, int LowRow, int HighRow, double RangeLow, double RangeHigh) const {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  int64_t count = 0;
  for (int c = LowCol; c <= HighCol; ++c) {
    const double* cell = FMat.data() + Index(c, LowRow);
    for (int r = LowRow; r <= HighRow; ++r, ++cell) count += (RangeLow <= *cell && *cell <= RangeHigh);
  }
  return Wrap32(count);
}

int TMatrix::CalcHatMatrix(TMatrix* HatMat) const {
  if (HatMat == nullptr) return -1;
  // The array routine works on columns; the cells are taken before HatMat is resized, so the
  // matrix may be its own result.
  TDouble2DArray x, h;
  mi::AllocOr(*this, [&] {
    x.assign(static_cast<size_t>(FNCol), TDoubleArray(static_cast<size_t>(FNRow)));
    for (size_t c = 0; c < x.size(); ++c) std::copy_n(FMat.data() + c * static_cast<size_t>(FNRow), FNRow, x[c].data());
  });
  HatMat->Resize(FNRow, FNRow);
  int result = -2;
  mi::AllocOr(*this, [&] { result = qel::CalcHatMatrix(x, h); });
  if (result == 0 && h.size() == static_cast<size_t>(HatMat->FNCol))
    for (size_t c = 0; c < h.size(); ++c)
      std::copy_n(h[c].data(), HatMat->FNRow, HatMat->FMat.data() + c * static_cast<size_t>(HatMat->FNRow));
  return result;
}

int TMatrix::ResampleExtMat(const TMatrix* SrcMat, double colpct, double rowpct, bool BootStrap, TIntArray& RndColIx,
                            TIntArray& RndRowIx) {
  if (SrcMat == nullptr) return -3;
  if (RndColIx.empty() || RndRowIx.empty()) return -5;
  const int64_t nc = Round(static_cast<double>(SrcMat->FNCol) * colpct / 100.0);
  const int64_t nr = Round(static_cast<double>(SrcMat->FNRow) * rowpct / 100.0);
  int result = 0;
  if (nc < 1 || colpct > 100) result = -1;
  if (nr < 1 || rowpct > 100) result = -2;
  if (result != 0) return result;

  // Both draws are made before anything is changed: a refused draw leaves the index arrays
  // and this matrix as they were instead of copying by stale indices.
  TIntArray cols, rows;
  mi::AllocOr(*this, [&] {
    cols.resize(static_cast<size_t>(nc));
    rows.resize(static_cast<size_t>(nr));
  });
  if (nc == SrcMat->FNCol)
    std::iota(cols.begin(), cols.end(), 1);
  else
    mi::AllocOr(*this, [&] { result = qel::FillRandomUniform(cols, 1, SrcMat->FNCol, false); });
  if (result == 0) mi::AllocOr(*this, [&] { result = qel::FillRandomUniform(rows, 1, SrcMat->FNRow, BootStrap); });
  if (result != 0) return -4;
  RndColIx = cols;
  RndRowIx = rows;

  // Resampling a matrix into itself reads the cells as they were.
  std::vector<double> own;
  const int srcRows = SrcMat->FNRow;
  if (SrcMat == this) mi::AllocOr(*this, [&] { own = FMat; });
  auto source = [&](int c, int r) {
    return SrcMat == this ? own[static_cast<size_t>(c - 1) * static_cast<size_t>(srcRows) + static_cast<size_t>(r - 1)]
                          : SrcMat->GetVal(c, r);
  };

  Resize(static_cast<int>(nc), static_cast<int>(nr));
  for (int i = 1; i <= nc; ++i)
    for (int j = 1; j <= nr; ++j) {
      const double v = source(cols[static_cast<size_t>(i - 1)], rows[static_cast<size_t>(j - 1)]);
      if (OnChange)
        SetVal(i, j, v);
      else if (InRange(i, j))
        FMat[Index(i, j)] = v;
    }
  Changed();
  Resized();
  return 0;
}

}  // namespace qel
