// TMatrix: arithmetic, products, decompositions, differences, balancing, norms and distances.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "qel/math/Qel_matrix/internal/access.h"
#include "qel/math/Qel_matrix/internal/blocks.h"
#include "qel/math/Qel_matrix/internal/cells.h"
#include "qel/math/Qel_matrix/internal/kernels.h"
#include "qel/math/Qel_matrix/internal/lu.h"
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/math/Qel_matrix/svd.h"
#include "qel/math/Qel_openarrays/algorithms.h"
#include "qel/math/Qel_vector/vector.h"
#include "qel/platform/rtl/workbuffers.h"

namespace qel {

namespace mi = matrix_internal;

namespace {

using Cells = std::vector<double>;

size_t Sz(int n) { return static_cast<size_t>(n); }

// Resizes R to nc x nr and stores Buf (column by column) into it: through SetVal when R has a
// handler (which may even resize R: stores outside are then dropped), directly otherwise.
void StoreResult(TMatrix& R, int nc, int nr, const double* Buf) {
  R.Resize(nc, nr);
  Cells& cells = mi::Access::Cells(R);
  if (!R.OnChange && R.NrOfColumns() == nc && R.NrOfRows() == nr) {
    std::copy_n(Buf, cells.size(), cells.begin());
    return;
  }
  for (int c = 1; c <= nc; ++c)
    for (int r = 1; r <= nr; ++r) R.SetVal(c, r, Buf[Sz(c - 1) * Sz(nr) + Sz(r - 1)]);
}

// The elements of a vector, 0-based.
std::vector<double> ElementsOf(const TVector& v) {
  std::vector<double> x(Sz(v.NrOfElem()));
  for (size_t i = 0; i < x.size(); ++i) x[i] = v.GetVal(static_cast<int>(i) + 1);
  return x;
}

void StoreElements(TVector& v, const std::vector<double>& x) {
  v.SetVecSize(static_cast<int>(x.size()));
  for (size_t i = 0; i < x.size(); ++i) v.SetVal(static_cast<int>(i) + 1, x[i]);
}

// The distance of two objects from their features x[k * sx], y[k * sy], k < n; the sums run in
// feature order.
double ObjectDistance(TDistMode Mode, const double* x, size_t sx, const double* y, size_t sy, size_t n) {
  double sxy = 0, sxx = 0, syy = 0, sabs = 0, ssq = 0;
  for (size_t k = 0; k < n; ++k) {
    const double a = x[k * sx], b = y[k * sy];
    sxy += a * b;
    sxx += a * a;
    syy += b * b;
    sabs += std::fabs(a - b);
    ssq += (a - b) * (a - b);
  }
  switch (Mode) {
    case dmJaccard: {
      // Two zero objects are alike (as in the array unit's distances).
      const double den = sxx + syy - sxy;
      return den == 0 ? 1.0 : sxy / den;
    }
    case dmManhattan: return sabs;
    case dmEuclid: return std::sqrt(ssq);
    case dmEuclidSqr: return ssq;
    case dmDice: {
      const double den = sxx + syy;
      return den == 0 ? 1.0 : 2 * sxy / den;
    }
    default: return 0.0;
  }
}

}  // namespace

void TMatrix::SMult(double Scalar) {
  for (double& x : FMat) x = x * Scalar;
  Changed();
}

void TMatrix::SAdd(double Scalar) {
  for (double& x : FMat) x = x + Scalar;
  Changed();
}

bool TMatrix::Add(const TMatrix* MatB) {
  if (MatB == nullptr || MatB->FNCol != FNCol || MatB->FNRow != FNRow) return false;
  const double* b = MatB->FMat.data();
  for (size_t i = 0; i < FMat.size(); ++i) FMat[i] = FMat[i] + b[i];
  Changed();
  return true;
}

bool TMatrix::Subtract(const TMatrix* MatB) {
  if (MatB == nullptr || MatB->FNCol != FNCol || MatB->FNRow != FNRow) return false;
  const double* b = MatB->FMat.data();
  for (size_t i = 0; i < FMat.size(); ++i) FMat[i] = FMat[i] - b[i];
  Changed();
  return true;
}

bool TMatrix::Multiply(const TMatrix* MatB, TMatrix* MatRes) {
  if (MatB == nullptr || MatRes == nullptr || FNCol != MatB->FNRow) return false;
  const int nc = MatB->FNCol, nr = FNRow;
  TWorkBuffer res;  // kept between calls: written whole by the product before it is read
  mi::AllocOr(*MatRes, [&] { res = TWorkBuffer(mi::CheckedCount(*MatRes, {nc, nr}, sizeof(double))); });
  mi::Gemm(false, Sz(nr), Sz(nc), Sz(FNCol), FMat.data(), Sz(nr), false, MatB->FMat.data(), Sz(MatB->FNRow), false,
           res.get(), Sz(nr));
  StoreResult(*MatRes, nc, nr, res.get());
  Changed();
  return true;
}

bool TMatrix::MultiplyTransposed(const TMatrix* MatB, TMatrix* MatRes) {
  if (MatB == nullptr || MatRes == nullptr || FNCol != MatB->FNCol) return false;
  const int nc = MatB->FNRow, nr = FNRow;
  TWorkBuffer res;  // kept between calls: written whole by the product before it is read
  mi::AllocOr(*MatRes, [&] { res = TWorkBuffer(mi::CheckedCount(*MatRes, {nc, nr}, sizeof(double))); });
  mi::Gemm(false, Sz(nr), Sz(nc), Sz(FNCol), FMat.data(), Sz(nr), false, MatB->FMat.data(), Sz(MatB->FNRow), true,
           res.get(), Sz(nr));
  StoreResult(*MatRes, nc, nr, res.get());
  Changed();
  return true;
}

bool TMatrix::TransposeAndMultiply(const TMatrix* MatB, TMatrix* MatRes) const {
  if (MatB == nullptr || MatRes == nullptr || FNRow != MatB->FNRow) return false;
  const int nc = MatB->FNCol, nr = FNCol;
  TWorkBuffer res;  // kept between calls: written whole by the product before it is read
  mi::AllocOr(*MatRes, [&] { res = TWorkBuffer(mi::CheckedCount(*MatRes, {nc, nr}, sizeof(double))); });
  // Result column c, row r: column r of A with column c of B.
  mi::Gemm(false, Sz(nr), Sz(nc), Sz(FNRow), FMat.data(), Sz(FNRow), true, MatB->FMat.data(), Sz(FNRow), false,
           res.get(), Sz(nr));
  StoreResult(*MatRes, nc, nr, res.get());
  return true;
}

bool TMatrix::EMult(const TMatrix* MatB, TMatrix* MatRes) {
  if (MatB == nullptr || MatRes == nullptr || MatB->FNCol != FNCol || MatB->FNRow != FNRow) return false;
  TWorkBuffer res;
  mi::AllocOr(*MatRes, [&] { res = TWorkBuffer(FMat.size()); });
  double* r = res.get();
  for (size_t i = 0; i < FMat.size(); ++i) r[i] = FMat[i] * MatB->FMat[i];
  StoreResult(*MatRes, FNCol, FNRow, r);
  Changed();
  return true;
}

bool TMatrix::Multiply(const TVector* VecB, TVector* VecRes) {
  if (VecB == nullptr || VecRes == nullptr || FNCol != VecB->NrOfElem()) return false;
  std::vector<double> b, res;
  mi::AllocOr(*this, [&] {
    b = ElementsOf(*VecB);
    res.assign(Sz(FNRow), 0.0);
  });
  mi::GemvFused(FMat.data(), Sz(FNRow), Sz(FNRow), b.data(), Sz(FNCol), res.data());
  StoreElements(*VecRes, res);
  Changed();
  return true;
}

bool TMatrix::TransposeAndMultiply(const TVector* VecB, TVector* VecRes) const {
  if (VecB == nullptr || VecRes == nullptr || FNRow != VecB->NrOfElem()) return false;
  std::vector<double> b, res;
  mi::AllocOr(*this, [&] {
    b = ElementsOf(*VecB);
    res.resize(Sz(FNCol));
  });
  // The products of the matrix version with a one-column B.
  mi::Gemm(false, Sz(FNCol), 1, Sz(FNRow), FMat.data(), Sz(FNRow), true, b.data(), Sz(FNRow), false, res.data(),
           Sz(FNCol));
  StoreElements(*VecRes, res);
  return true;
}

bool TMatrix::Invert() {
  const size_t nc = Sz(FNCol), nr = Sz(FNRow);
  TDouble2DArray a;
  mi::AllocOr(*this, [&] {
    a.resize(nc);
    for (size_t c = 0; c < nc; ++c)
      a[c].assign(FMat.begin() + static_cast<ptrdiff_t>(c * nr), FMat.begin() + static_cast<ptrdiff_t>((c + 1) * nr));
  });
  // The cells change only with a result: a refused inverse leaves the matrix as it was.
  if (InvertArray(a) != 0) return false;
  for (size_t c = 0; c < nc; ++c) std::copy(a[c].begin(), a[c].end(), FMat.begin() + static_cast<ptrdiff_t>(c * nr));
  return true;
}

bool TMatrix::CholeskyDecomp(TMatrix* MatL) {
  if (FNCol != FNRow || MatL == nullptr) return false;
  const size_t n = Sz(FNCol);
  // Worked on a copy: a pivot that is not positive refuses the call with nothing changed,
  // instead of dividing later entries by zero.
  Cells a;
  std::vector<double> p;
  mi::AllocOr(*this, [&] {
    a = FMat;
    p.resize(n);
  });
  auto at = [&a, n](size_t c, size_t r) -> double& { return a[c * n + r]; };
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i; j < n; ++j) {
      double sum = at(i, j);
      for (size_t k = i; k-- > 0;) sum = sum - at(i, k) * at(j, k);
      if (i == j) {
        if (!(sum > 0)) return false;
        p[i] = std::sqrt(sum);
      } else {
        at(j, i) = sum / p[i];
      }
    }
  FMat.swap(a);
  MatL->Resize(FNCol, FNCol);
  Cells& l = mi::Access::Cells(*MatL);
  const bool direct = !MatL->OnChange && MatL->FNCol == FNCol && MatL->FNRow == FNCol;
  for (size_t i = 0; i < n; ++i) {
    const int ci = static_cast<int>(i) + 1;
    for (size_t j = i; j < n; ++j) {
      const double v = FMat[j * n + i];
      if (direct)
        l[i * n + j] = v;
      else
        MatL->SetVal(ci, static_cast<int>(j) + 1, v);
    }
    if (direct)
      l[i * n + i] = p[i];
    else
      MatL->SetVal(ci, ci, p[i]);
  }
  return true;
}

bool TMatrix::LUdecomposition(TMatrix* MatL, TMatrix* MatU) const {
  if (FNCol != FNRow || MatL == nullptr || MatU == nullptr) return false;
  std::vector<double> l, u;
  int code = 0;
  mi::AllocOr(*this, [&] { code = mi::LUDecompose(FMat.data(), Sz(FNCol), l, u); });
  if (code != 0) return false;
  StoreResult(*MatL, FNCol, FNCol, l.data());
  StoreResult(*MatU, FNCol, FNCol, u.data());
  return true;
}

double TMatrix::Determinant() const {
  if (FNCol != FNRow) return 0.0;
  double det = 0.0;
  mi::AllocOr(*this, [&] { det = mi::LUDeterminant(FMat.data(), Sz(FNCol)); });
  return det;
}

int TMatrix::Diff(int Order, TApplyColRow Mode) {
  if (Order < 1 || Order > 10) return -1;
  const size_t nr = Sz(FNRow), nc = Sz(FNCol);
  if (Mode == apColumns) {
    if (Order >= FNRow) return -2;
    for (int pass = 0; pass < Order; ++pass)
      for (size_t c = 0; c < nc; ++c) {
        double* col = FMat.data() + c * nr;
        for (size_t r = 0; r + 1 < nr; ++r) col[r] = col[r + 1] - col[r];
      }
    Resize(FNCol, FNRow - Order);
  } else {
    if (Order >= FNCol) return -2;
    for (int pass = 0; pass < Order; ++pass)
      for (size_t c = 0; c + 1 < nc; ++c) {
        double* col = FMat.data() + c * nr;
        const double* next = col + nr;
        for (size_t r = 0; r < nr; ++r) col[r] = next[r] - col[r];
      }
    Resize(FNCol - Order, FNRow);
  }
  Changed();
  Resized();
  return 0;
}

bool TMatrix::Balance(double Tolerance) {
  double tol = Tolerance;
  if (!(tol >= 1.000001)) tol = 1.000001;
  if (tol > 1.05) tol = 1.05;
  if (FNCol != FNRow) return false;
  const size_t n = Sz(FNCol);
  double* a = FMat.data();  // cell (c, r) at c * n + r
  // Off-diagonal sums of row i (cells (j, i)) and column i (cells (i, j)).
  auto sums = [a, n](size_t i, double& rsum, double& csum) {
    rsum = csum = 0;
    for (size_t j = 0; j < n; ++j)
      if (j != i) {
        rsum += std::fabs(a[j * n + i]);
        csum += std::fabs(a[i * n + j]);
      }
  };
  // A zero row beside a non-zero column has no balancing factor (it would be 0 and the row
  // divided by it): refused before anything changes.
  for (size_t i = 0; i < n; ++i) {
    double rsum, csum;
    sums(i, rsum, csum);
    if (rsum == 0 && csum != 0) return false;
  }
  double c = 2.1;
  int iterations = 0;
  while (c > tol && iterations < 100) {
    c = 0;
    ++iterations;
    for (size_t i = 0; i < n; ++i) {
      double rsum, csum;
      sums(i, rsum, csum);
      if (csum == 0) continue;
      if (rsum == 0) return false;  // a row that scaling has made zero (underflow)
      const double f = std::sqrt(rsum / csum);
      c = std::max(c, f);
      for (size_t j = 0; j < n; ++j)
        if (j != i) {
          a[j * n + i] = a[j * n + i] / f;
          a[i * n + j] = a[i * n + j] * f;
        }
    }
  }
  return iterations < 100;
}

double TMatrix::Norm(TNormType nt) const {
  const size_t nr = Sz(FNRow), nc = Sz(FNCol);
  double result = 0.0;
  switch (nt) {
    case ntColwise:
      for (size_t c = 0; c < nc; ++c) {
        double s = 0;
        for (size_t r = 0; r < nr; ++r) s += std::fabs(FMat[c * nr + r]);
        if (s > result) result = s;
      }
      break;
    case ntRowwise: {
      std::vector<double> rows;
      mi::AllocOr(*this, [&] { rows.assign(nr, 0.0); });
      for (size_t c = 0; c < nc; ++c)
        for (size_t r = 0; r < nr; ++r) rows[r] += std::fabs(FMat[c * nr + r]);
      for (double s : rows)
        if (s > result) result = s;
      break;
    }
    case ntSpectral: {
      TMatrix u, v;
      TVector w;
      u.Clone(this);
      v.Resize(FNCol, FNCol);
      w.Resize(FNCol);
      if (!SvdDecompose(&u, &v, &w)) throw EQELMatrixError("near singular covariance matrix");
      for (int i = 1; i <= FNCol; ++i)
        if (w.GetVal(i) > result) result = w.GetVal(i);
      break;
    }
    case ntFrobenius: {
      double s = 0;
      for (double x : FMat) s += x * x;
      result = std::sqrt(s);
      break;
    }
  }
  return result;
}

double TMatrix::DistanceOfObjects(TDistMode Mode, int obj1, int obj2) {
  if (Mode == dmUserDef) {
    double d = 0.0;
    if (OnCalcDistance) OnCalcDistance(this, obj1, obj2, d);
    return d;
  }
  // A row outside the matrix reads zeros.
  static const double kZero = 0.0;
  auto row = [this](int r, size_t& stride) -> const double* {
    if (r < 1 || r > FNRow) {
      stride = 0;
      return &kZero;
    }
    stride = Sz(FNRow);
    return FMat.data() + Sz(r - 1);
  };
  size_t sx = 0, sy = 0;
  const double* x = row(obj1, sx);
  const double* y = row(obj2, sy);
  return ObjectDistance(Mode, x, sx, y, sy, Sz(FNCol));
}

int TMatrix::CalcDistMat(TDistMode Mode, TMatrix* DMat) {
  if (DMat == nullptr || DMat->FNCol != FNRow) return -2;
  if (DMat->FNCol != DMat->FNRow) return -1;
  const int n = FNRow;
  auto store = [DMat](int c, int r, double v) {
    if (DMat->OnChange)
      DMat->SetVal(c, r, v);
    else if (DMat->InRange(c, r))
      DMat->FMat[DMat->Index(c, r)] = v;
  };
  if (Mode == dmUserDef) {
    for (int i = 1; i <= n; ++i)
      for (int j = i + 1; j <= n; ++j) {
        const double d = DistanceOfObjects(Mode, i, j);
        store(i, j, d);
        store(j, i, d);
      }
  } else {
    // The rows as contiguous runs, read before DMat is written (it might be this matrix).
    const size_t nc = Sz(FNCol), nr = Sz(FNRow);
    Cells t;
    mi::AllocOr(*this, [&] { t.resize(FMat.size()); });
    mi::TransposeInto(FMat.data(), nc, nr, t.data());
    for (int i = 1; i <= n; ++i)
      for (int j = i + 1; j <= n; ++j) {
        const double d = ObjectDistance(Mode, t.data() + Sz(i - 1) * nc, 1, t.data() + Sz(j - 1) * nc, 1, nc);
        store(i, j, d);
        store(j, i, d);
      }
  }
  for (int i = 1; i <= n; ++i) store(i, i, 0.0);
  return 0;
}

}  // namespace qel
