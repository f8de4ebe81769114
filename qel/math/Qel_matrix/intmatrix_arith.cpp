// TIntMatrix: arithmetic with matrices, scalars and vectors.
//
// Every sum and product is taken modulo 2^32 in unsigned arithmetic (no undefined behaviour),
// which is associative and commutative: the products run as column updates and blocked dot
// products on the contiguous buffers, in any order, and still give exactly the cell-by-cell
// results. They are computed into a buffer of their own first, so the result matrix or vector
// may be one of the operands, and only then sized and stored through the result's setters.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "qel/math/Qel_matrix/internal/access.h"
#include "qel/math/Qel_matrix/internal/cells.h"
#include "qel/math/Qel_matrix/intmatrix.h"
#include "qel/math/Qel_vector/intvector.h"
#include "qel/platform/rtl/cpu.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace mi = matrix_internal;

namespace {

// The product kernels. The bodies are inlined into one version per instruction set, where the
// compiler vectorises them (32-bit multiplications are one instruction from AVX2 on).

// Res column j (nr cells) := sum over k < nk of B(j, k) * column k of A, for j < nj, with
// B(j, k) = B[j * sj + k * sk]. Four result columns at a time, so each column of A is read once
// per four.
[[gnu::always_inline]] inline void ColumnCombinationsBody(const uint32_t* __restrict A, size_t nr, size_t nk,
                                                          const uint32_t* __restrict B, size_t sj, size_t sk, size_t nj,
                                                          uint32_t* __restrict Res) {
  size_t j = 0;
  for (; j + 4 <= nj; j += 4) {
    uint32_t* __restrict r0 = Res + j * nr;
    uint32_t* __restrict r1 = r0 + nr;
    uint32_t* __restrict r2 = r1 + nr;
    uint32_t* __restrict r3 = r2 + nr;
    std::fill_n(r0, 4 * nr, 0u);
    for (size_t k = 0; k < nk; ++k) {
      const uint32_t* __restrict a = A + k * nr;
      const uint32_t b0 = B[j * sj + k * sk], b1 = B[(j + 1) * sj + k * sk];
      const uint32_t b2 = B[(j + 2) * sj + k * sk], b3 = B[(j + 3) * sj + k * sk];
      for (size_t i = 0; i < nr; ++i) {
        const uint32_t x = a[i];
        r0[i] += x * b0;
        r1[i] += x * b1;
        r2[i] += x * b2;
        r3[i] += x * b3;
      }
    }
  }
  for (; j < nj; ++j) {
    uint32_t* __restrict r = Res + j * nr;
    std::fill_n(r, nr, 0u);
    for (size_t k = 0; k < nk; ++k) {
      const uint32_t* __restrict a = A + k * nr;
      const uint32_t b = B[j * sj + k * sk];
      for (size_t i = 0; i < nr; ++i) r[i] += a[i] * b;
    }
  }
}

// Res[j * na + i] := column i of A . column j of B (each n cells), for i < na, j < nb. Four
// columns of A against one of B at a time.
[[gnu::always_inline]] inline void ColumnDotsBody(const uint32_t* __restrict A, size_t na, const uint32_t* __restrict B,
                                                  size_t nb, size_t n, uint32_t* __restrict Res) {
  for (size_t j = 0; j < nb; ++j) {
    const uint32_t* __restrict b = B + j * n;
    size_t i = 0;
    for (; i + 4 <= na; i += 4) {
      const uint32_t* __restrict a0 = A + i * n;
      const uint32_t* __restrict a1 = a0 + n;
      const uint32_t* __restrict a2 = a1 + n;
      const uint32_t* __restrict a3 = a2 + n;
      uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
      for (size_t k = 0; k < n; ++k) {
        const uint32_t y = b[k];
        s0 += a0[k] * y;
        s1 += a1[k] * y;
        s2 += a2[k] * y;
        s3 += a3[k] * y;
      }
      Res[j * na + i] = s0;
      Res[j * na + i + 1] = s1;
      Res[j * na + i + 2] = s2;
      Res[j * na + i + 3] = s3;
    }
    for (; i < na; ++i) {
      const uint32_t* __restrict a = A + i * n;
      uint32_t s = 0;
      for (size_t k = 0; k < n; ++k) s += a[k] * b[k];
      Res[j * na + i] = s;
    }
  }
}

using TColumnCombinations = void(const uint32_t*, size_t, size_t, const uint32_t*, size_t, size_t, size_t, uint32_t*);
using TColumnDots = void(const uint32_t*, size_t, const uint32_t*, size_t, size_t, uint32_t*);

void ColumnCombinationsPortable(const uint32_t* A, size_t nr, size_t nk, const uint32_t* B, size_t sj, size_t sk,
                                size_t nj, uint32_t* Res) {
  ColumnCombinationsBody(A, nr, nk, B, sj, sk, nj, Res);
}
void ColumnDotsPortable(const uint32_t* A, size_t na, const uint32_t* B, size_t nb, size_t n, uint32_t* Res) {
  ColumnDotsBody(A, na, B, nb, n, Res);
}

#if QEL_CPU_X86
QEL_TARGET_V3 void ColumnCombinationsAvx2(const uint32_t* A, size_t nr, size_t nk, const uint32_t* B, size_t sj,
                                          size_t sk, size_t nj, uint32_t* Res) {
  ColumnCombinationsBody(A, nr, nk, B, sj, sk, nj, Res);
}
QEL_TARGET_V3 void ColumnDotsAvx2(const uint32_t* A, size_t na, const uint32_t* B, size_t nb, size_t n, uint32_t* Res) {
  ColumnDotsBody(A, na, B, nb, n, Res);
}
#endif

constexpr TCpuPath<TColumnCombinations> kColumnCombinations[] = {
#if QEL_CPU_X86
    {kCpuV3, &ColumnCombinationsAvx2},
#endif
    {kCpuBaseline, &ColumnCombinationsPortable}};
constexpr TCpuPath<TColumnDots> kColumnDots[] = {
#if QEL_CPU_X86
    {kCpuV3, &ColumnDotsAvx2},
#endif
    {kCpuBaseline, &ColumnDotsPortable}};

const uint32_t* Words(const std::vector<int32_t>& v) { return reinterpret_cast<const uint32_t*>(v.data()); }
uint32_t* Words(std::vector<int32_t>& v) { return reinterpret_cast<uint32_t*>(v.data()); }

bool Dense(const TIntMatrix* m) { return m != nullptr && !mi::Access::IsSparse(*m); }

// A fresh buffer of nc x nr cells for a result (the size checked first).
std::vector<int32_t> ResultBuffer(const TIntMatrix& Owner, int64_t nc, int64_t nr) {
  const size_t n = mi::CheckedCount(Owner, {nc, nr}, sizeof(int32_t));
  std::vector<int32_t> v;
  mi::AllocOr(Owner, [&] { v.resize(n); });
  return v;
}

// MatRes := the nc x nr cells of Res (column by column): sized through Resize and written
// through SetVal (row by row, the columns of a row in order), or, when nothing can observe the
// stores (dense, no OnChange handler, the size as asked), straight into its buffer.
void StoreResult(TIntMatrix& MatRes, int nc, int nr, std::vector<int32_t>& Res) {
  MatRes.Resize(nc, nr);
  auto& cells = mi::Access::Cells(MatRes);
  if (!MatRes.OnChange && !mi::Access::IsSparse(MatRes) && MatRes.NrOfColumns() == nc && MatRes.NrOfRows() == nr &&
      cells.size() == Res.size()) {
    std::copy(Res.begin(), Res.end(), cells.begin());
    return;
  }
  const size_t rows = static_cast<size_t>(nr);
  for (int i = 1; i <= nr; ++i)
    for (int j = 1; j <= nc; ++j)
      MatRes.SetVal(j, i, Res[static_cast<size_t>(j - 1) * rows + static_cast<size_t>(i - 1)]);
}

// The elements of a vector, as the product reads them.
std::vector<int32_t> ElementsOf(const TIntMatrix& Owner, const TIntVector& v) {
  std::vector<int32_t> e;
  mi::AllocOr(Owner, [&] { e.resize(static_cast<size_t>(v.NrOfElem())); });
  for (size_t i = 0; i < e.size(); ++i) e[i] = v.GetVal(static_cast<int>(i + 1));
  return e;
}

void StoreVector(TIntVector& VecRes, const std::vector<int32_t>& Res) {
  VecRes.SetIntVecSize(static_cast<int>(Res.size()));
  for (size_t i = 0; i < Res.size(); ++i) VecRes.SetVal(static_cast<int>(i + 1), Res[i]);
}

}  // namespace

bool TIntMatrix::Add(const TIntMatrix* MatB) {
  if (FIsSparse || MatB == nullptr) return false;
  if (MatB->FIsSparse) {
    if (FNCol < MatB->FSparseHighCol || FNRow < MatB->FSparseHighRow) return false;
    for (const TSpMatElemInt& e : MatB->FSpMat)
      if (e.colidx >= 1 && e.colidx <= FNCol && e.rowidx >= 1 && e.rowidx <= FNRow) {
        int32_t& x = FMat[Index(e.colidx, e.rowidx)];
        x = WrapAdd(x, e.value);
      }
  } else {
    if (MatB->FNCol != FNCol || MatB->FNRow != FNRow) return false;
    const int32_t* b = MatB->FMat.data();
    for (size_t i = 0; i < FMat.size(); ++i) FMat[i] = WrapAdd(FMat[i], b[i]);
  }
  Changed();
  return true;
}

bool TIntMatrix::Subtract(const TIntMatrix* MatB) {
  if (FIsSparse || !Dense(MatB) || MatB->FNCol != FNCol || MatB->FNRow != FNRow) return false;
  const int32_t* b = MatB->FMat.data();
  for (size_t i = 0; i < FMat.size(); ++i) FMat[i] = WrapSub(FMat[i], b[i]);
  Changed();
  return true;
}

void TIntMatrix::SMult(int Scalar) {
  if (FIsSparse) return;
  for (int32_t& x : FMat) x = WrapMul(x, Scalar);
  Changed();
}

void TIntMatrix::SAdd(int Scalar) {
  if (FIsSparse) return;
  for (int32_t& x : FMat) x = WrapAdd(x, Scalar);
  Changed();
}

bool TIntMatrix::Multiply(const TIntMatrix* MatB, TIntMatrix* MatRes) {
  if (FIsSparse || !Dense(MatB) || MatRes == nullptr || FNCol != MatB->FNRow) return false;
  // MatRes(j, i) = sum over k of Self(k, i) * MatB(j, k): column j of the result combines the
  // columns of this matrix with the cells of column j of MatB.
  const int nc = MatB->FNCol, nr = FNRow;
  std::vector<int32_t> res = ResultBuffer(*this, nc, nr);
  SelectCpuPath(kColumnCombinations)(Words(FMat), static_cast<size_t>(nr), static_cast<size_t>(FNCol),
                                     Words(MatB->FMat), static_cast<size_t>(MatB->FNRow), 1, static_cast<size_t>(nc),
                                     Words(res));
  StoreResult(*MatRes, nc, nr, res);
  Changed();
  return true;
}

bool TIntMatrix::MultiplyTransposed(const TIntMatrix* MatB, TIntMatrix* MatRes) {
  if (FIsSparse || !Dense(MatB) || MatRes == nullptr || FNCol != MatB->FNCol) return false;
  // MatRes(j, i) = sum over k of Self(k, i) * MatB(k, j).
  const int nc = MatB->FNRow, nr = FNRow;
  std::vector<int32_t> res = ResultBuffer(*this, nc, nr);
  SelectCpuPath(kColumnCombinations)(Words(FMat), static_cast<size_t>(nr), static_cast<size_t>(FNCol),
                                     Words(MatB->FMat), 1, static_cast<size_t>(MatB->FNRow), static_cast<size_t>(nc),
                                     Words(res));
  StoreResult(*MatRes, nc, nr, res);
  Changed();
  return true;
}

bool TIntMatrix::TransposeAndMultiply(const TIntMatrix* MatB, TIntMatrix* MatRes) {
  if (FIsSparse || !Dense(MatB) || MatRes == nullptr || FNRow != MatB->FNRow) return false;
  // MatRes(j, i) = column i of this matrix . column j of MatB.
  const int nc = MatB->FNCol, nr = FNCol;
  std::vector<int32_t> res = ResultBuffer(*this, nc, nr);
  SelectCpuPath(kColumnDots)(Words(FMat), static_cast<size_t>(FNCol), Words(MatB->FMat), static_cast<size_t>(nc),
                             static_cast<size_t>(FNRow), Words(res));
  StoreResult(*MatRes, nc, nr, res);
  return true;
}

bool TIntMatrix::EMult(const TIntMatrix* MatB, TIntMatrix* MatRes) {
  if (FIsSparse || !Dense(MatB) || MatRes == nullptr || MatB->FNCol != FNCol || MatB->FNRow != FNRow) return false;
  std::vector<int32_t> res = ResultBuffer(*this, FNCol, FNRow);
  const int32_t* b = MatB->FMat.data();
  for (size_t i = 0; i < res.size(); ++i) res[i] = WrapMul(FMat[i], b[i]);
  StoreResult(*MatRes, FNCol, FNRow, res);
  Changed();
  return true;
}

bool TIntMatrix::Multiply(const TIntVector* VecB, TIntVector* VecRes) {
  if (FIsSparse || VecB == nullptr || VecRes == nullptr || FNCol != VecB->NrOfElem()) return false;
  // VecRes(i) = sum over k of Self(k, i) * VecB(k): one combination of the columns.
  const std::vector<int32_t> b = ElementsOf(*this, *VecB);
  std::vector<int32_t> res = ResultBuffer(*this, 1, FNRow);
  SelectCpuPath(kColumnCombinations)(Words(FMat), static_cast<size_t>(FNRow), static_cast<size_t>(FNCol), Words(b), 0,
                                     1, 1, Words(res));
  StoreVector(*VecRes, res);
  Changed();
  return true;
}

bool TIntMatrix::TransposeAndMultiply(const TIntVector* VecB, TIntVector* VecRes) {
  if (FIsSparse || VecB == nullptr || VecRes == nullptr || FNRow != VecB->NrOfElem()) return false;
  // VecRes(c) = column c . VecB.
  const std::vector<int32_t> b = ElementsOf(*this, *VecB);
  std::vector<int32_t> res = ResultBuffer(*this, 1, FNCol);
  SelectCpuPath(kColumnDots)(Words(FMat), static_cast<size_t>(FNCol), Words(b), 1, static_cast<size_t>(FNRow),
                             Words(res));
  StoreVector(*VecRes, res);
  return true;
}

}  // namespace qel
