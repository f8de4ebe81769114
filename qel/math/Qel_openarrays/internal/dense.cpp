#include "qel/math/Qel_openarrays/internal/dense.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "qel/platform/rtl/simd.h"

namespace qel::openarrays_internal {

namespace {

// Blocking of the product: KC steps of p per packed block (the packed panel of B stays in the
// first-level cache), MC rows of A per packed block (second-level cache), NC columns of B.
constexpr DIdx KC = 256;
constexpr DIdx MC = 192;
constexpr DIdx NC = 3072;
// Sizes at which the recursive solves and the decomposition work element by element.
constexpr DIdx kSolveBase = 8;
constexpr DIdx kLuBase = 4;

// --- Micro-kernels: C(MR x NR) := C - Ap * Bp over kc steps, Ap packed MR values per step, Bp
// NR values per step. Every element runs its own chain c := c - a * b in step order, so the
// register layout is free and every version gives the same bits. Only the first Rows rows and
// Cols columns of C exist; the packed panels are zero beyond them.

#if QEL_CPU_X86

// Baseline: SSE2, 4 x 4; a partial tile goes through a copy.
void KernelSse2Full(DIdx kc, const double* Ap, const double* Bp, double* C, DIdx ldc) {
  __m128d c0[4], c1[4];
  for (int j = 0; j < 4; ++j) {
    c0[j] = _mm_loadu_pd(C + j * ldc);
    c1[j] = _mm_loadu_pd(C + j * ldc + 2);
  }
  for (DIdx p = 0; p < kc; ++p, Ap += 4, Bp += 4) {
    const __m128d a0 = _mm_loadu_pd(Ap), a1 = _mm_loadu_pd(Ap + 2);
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
      const __m128d b = _mm_set1_pd(Bp[j]);
      c0[j] = _mm_sub_pd(c0[j], _mm_mul_pd(a0, b));
      c1[j] = _mm_sub_pd(c1[j], _mm_mul_pd(a1, b));
    }
  }
  for (int j = 0; j < 4; ++j) {
    _mm_storeu_pd(C + j * ldc, c0[j]);
    _mm_storeu_pd(C + j * ldc + 2, c1[j]);
  }
}

void KernelSse2(DIdx kc, const double* Ap, const double* Bp, double* C, DIdx ldc, DIdx Rows, DIdx Cols) {
  if (Rows == 4 && Cols == 4) return KernelSse2Full(kc, Ap, Bp, C, ldc);
  double t[16] = {};
  for (DIdx j = 0; j < Cols; ++j)
    for (DIdx i = 0; i < Rows; ++i) t[i + 4 * j] = C[i + j * ldc];
  KernelSse2Full(kc, Ap, Bp, t, 4);
  for (DIdx j = 0; j < Cols; ++j)
    for (DIdx i = 0; i < Rows; ++i) C[i + j * ldc] = t[i + 4 * j];
}

void DivideSse2(DIdx n, double d, double* y) {
  const __m128d v = _mm_set1_pd(d);
  DIdx i = 0;
  for (; i + 2 <= n; i += 2) _mm_storeu_pd(y + i, _mm_div_pd(_mm_loadu_pd(y + i), v));
  for (; i < n; ++i) y[i] = y[i] / d;
}

// Level 3: AVX2, 8 x 6, partial tiles through masked loads and stores (no fused multiply-add:
// the products are rounded as on the baseline).
QEL_TARGET_V3 __m256i RowMask4(DIdx Rows) {
  return _mm256_cmpgt_epi64(_mm256_set1_epi64x(Rows), _mm256_setr_epi64x(0, 1, 2, 3));
}

QEL_TARGET_V3 void KernelAvx2(DIdx kc, const double* Ap, const double* Bp, double* C, DIdx ldc, DIdx Rows, DIdx Cols) {
  __m256i m[2];
  for (int v = 0; v < 2; ++v) m[v] = RowMask4(Rows - 4 * v);
  __m256d c[6][2];
  for (int j = 0; j < 6; ++j)
    for (int v = 0; v < 2; ++v)
      c[j][v] = j < Cols ? _mm256_maskload_pd(C + j * ldc + 4 * v, m[v]) : _mm256_setzero_pd();
  for (DIdx p = 0; p < kc; ++p, Ap += 8, Bp += 6) {
    __m256d a[2];
    for (int v = 0; v < 2; ++v) a[v] = _mm256_loadu_pd(Ap + 4 * v);
#pragma GCC unroll 6
    for (int j = 0; j < 6; ++j) {
      const __m256d b = _mm256_broadcast_sd(Bp + j);
#pragma GCC unroll 2
      for (int v = 0; v < 2; ++v) c[j][v] = _mm256_sub_pd(c[j][v], _mm256_mul_pd(a[v], b));
    }
  }
  for (int j = 0; j < 6; ++j)
    if (j < Cols)
      for (int v = 0; v < 2; ++v) _mm256_maskstore_pd(C + j * ldc + 4 * v, m[v], c[j][v]);
}

QEL_TARGET_V3 void DivideAvx2(DIdx n, double d, double* y) {
  const __m256d v = _mm256_set1_pd(d);
  DIdx i = 0;
  for (; i + 4 <= n; i += 4) _mm256_storeu_pd(y + i, _mm256_div_pd(_mm256_loadu_pd(y + i), v));
  for (; i < n; ++i) y[i] = y[i] / d;
}

// Level 4: AVX-512, 24 x 8, partial tiles through masked loads and stores.
QEL_TARGET_V4 __mmask8 RowMask8(DIdx Rows) {
  return Rows >= 8 ? __mmask8(0xFF) : Rows <= 0 ? __mmask8(0) : static_cast<__mmask8>((1u << Rows) - 1);
}

QEL_TARGET_V4 void KernelAvx512(DIdx kc, const double* Ap, const double* Bp, double* C, DIdx ldc, DIdx Rows,
                                DIdx Cols) {
  const __mmask8 m0 = RowMask8(Rows), m1 = RowMask8(Rows - 8), m2 = RowMask8(Rows - 16);
  __m512d c0[8], c1[8], c2[8];
  for (int j = 0; j < 8; ++j) {
    c0[j] = c1[j] = c2[j] = _mm512_setzero_pd();
    if (j < Cols) {
      c0[j] = _mm512_maskz_loadu_pd(m0, C + j * ldc);
      c1[j] = _mm512_maskz_loadu_pd(m1, C + j * ldc + 8);
      c2[j] = _mm512_maskz_loadu_pd(m2, C + j * ldc + 16);
    }
  }
  for (DIdx p = 0; p < kc; ++p, Ap += 24, Bp += 8) {
    const __m512d a0 = _mm512_loadu_pd(Ap), a1 = _mm512_loadu_pd(Ap + 8), a2 = _mm512_loadu_pd(Ap + 16);
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) {
      const __m512d b = _mm512_set1_pd(Bp[j]);
      c0[j] = _mm512_sub_pd(c0[j], _mm512_mul_pd(a0, b));
      c1[j] = _mm512_sub_pd(c1[j], _mm512_mul_pd(a1, b));
      c2[j] = _mm512_sub_pd(c2[j], _mm512_mul_pd(a2, b));
    }
  }
  for (int j = 0; j < 8; ++j)
    if (j < Cols) {
      _mm512_mask_storeu_pd(C + j * ldc, m0, c0[j]);
      _mm512_mask_storeu_pd(C + j * ldc + 8, m1, c1[j]);
      _mm512_mask_storeu_pd(C + j * ldc + 16, m2, c2[j]);
    }
}

QEL_TARGET_V4 void DivideAvx512(DIdx n, double d, double* y) {
  const __m512d v = _mm512_set1_pd(d);
  DIdx i = 0;
  for (; i + 8 <= n; i += 8) _mm512_storeu_pd(y + i, _mm512_div_pd(_mm512_loadu_pd(y + i), v));
  if (i < n) {
    const __mmask8 m = RowMask8(n - i);
    _mm512_mask_storeu_pd(y + i, m, _mm512_div_pd(_mm512_maskz_loadu_pd(m, y + i), v));
  }
}

#else

template <DIdx MR, DIdx NR>
void KernelPortable(DIdx kc, const double* Ap, const double* Bp, double* C, DIdx ldc, DIdx Rows, DIdx Cols) {
  double acc[NR][MR] = {};
  for (DIdx j = 0; j < Cols; ++j)
    for (DIdx i = 0; i < Rows; ++i) acc[j][i] = C[i + j * ldc];
  for (DIdx p = 0; p < kc; ++p, Ap += MR, Bp += NR)
    for (DIdx j = 0; j < NR; ++j)
      for (DIdx i = 0; i < MR; ++i) acc[j][i] = acc[j][i] - Ap[i] * Bp[j];
  for (DIdx j = 0; j < Cols; ++j)
    for (DIdx i = 0; i < Rows; ++i) C[i + j * ldc] = acc[j][i];
}

void DividePortable(DIdx n, double d, double* y) {
  for (DIdx i = 0; i < n; ++i) y[i] = y[i] / d;
}

#endif

struct TKernelSet {
  void (*Kernel)(DIdx, const double*, const double*, double*, DIdx, DIdx, DIdx);
  void (*Divide)(DIdx, double, double*);
  DIdx MR, NR;
};
using TSelectFn = TKernelSet();

#if QEL_CPU_X86
TKernelSet SetBase() { return {&KernelSse2, &DivideSse2, 4, 4}; }
TKernelSet SetV3() { return {&KernelAvx2, &DivideAvx2, 8, 6}; }
TKernelSet SetV4() { return {&KernelAvx512, &DivideAvx512, 24, 8}; }
constexpr TCpuPath<TSelectFn> kKernelSets[] = {{kCpuV4, &SetV4}, {kCpuV3, &SetV3}, {kCpuBaseline, &SetBase}};
#else
TKernelSet SetPortable() { return {&KernelPortable<4, 4>, &DividePortable, 4, 4}; }
constexpr TCpuPath<TSelectFn> kKernelSets[] = {{kCpuBaseline, &SetPortable}};
#endif

// Packs rows 0 .. mc - 1 of A, steps p0 .. p0 + kc - 1 (in the order of the product), as
// MR-row panels, rows past mc zero; each value negated with Negate. Column by column, so the
// reads run down contiguous memory.
void PackA(DIdx MR, DIdx mc, DIdx kc, const double* A, DIdx lda, DIdx p0, DIdx k, bool Reverse, bool Negate,
           double* Ap) {
  const DIdx full = mc / MR * MR;
  constexpr DIdx kAhead = 4;  // columns fetched ahead: the reads stride across pages
  for (DIdx p = 0; p < kc; ++p) {
    const double* src = A + (Reverse ? k - 1 - (p0 + p) : p0 + p) * lda;
    if (p + kAhead < kc) {
      const double* next = A + (Reverse ? k - 1 - (p0 + p + kAhead) : p0 + p + kAhead) * lda;
      for (DIdx i = 0; i < mc; i += 8) __builtin_prefetch(next + i);
    }
    double* dst = Ap + p * MR;
    if (Negate) {
      for (DIdx ir = 0; ir < full; ir += MR)
        for (DIdx i = 0; i < MR; ++i) dst[ir * kc + i] = -src[ir + i];
    } else {
      for (DIdx ir = 0; ir < full; ir += MR)
        for (DIdx i = 0; i < MR; ++i) dst[ir * kc + i] = src[ir + i];
    }
    if (full < mc) {
      double* d = dst + full * kc;
      for (DIdx i = 0; i < MR; ++i) d[i] = full + i < mc ? (Negate ? -src[full + i] : src[full + i]) : 0.0;
    }
  }
}

// Packs steps p0 .. p0 + kc - 1 of columns c0 .. c0 + nc - 1 of B as NR-column panels.
void PackB(DIdx NR, DIdx nc, DIdx kc, const double* B, DIdx ldb, DIdx p0, DIdx k, bool Reverse, double* Bp) {
  for (DIdx jr = 0; jr < nc; jr += NR) {
    const DIdx cols = std::min(NR, nc - jr);
    double* panel = Bp + jr * kc;
    for (DIdx j = 0; j < cols; ++j) {
      const double* src = B + (jr + j) * ldb;
      // The steps of a column lie together, but the columns are ldb apart: fetch two ahead.
      if (jr + j + 2 < nc) {
        const double* next = B + (jr + j + 2) * ldb + (Reverse ? k - p0 - kc : p0);
        for (DIdx p = 0; p < kc; p += 8) __builtin_prefetch(next + p);
      }
      if (Reverse)
        for (DIdx p = 0; p < kc; ++p) panel[p * NR + j] = src[k - 1 - (p0 + p)];
      else
        for (DIdx p = 0; p < kc; ++p) panel[p * NR + j] = src[p0 + p];
    }
    for (DIdx j = cols; j < NR; ++j)
      for (DIdx p = 0; p < kc; ++p) panel[p * NR + j] = 0.0;
  }
}

// About half of n, rounded up to a multiple of Align where that leaves both parts non-empty, so
// that the products of the recursive algorithms run on whole register tiles.
DIdx Half(DIdx n, DIdx Align) {
  const DIdx h = (n / 2 + Align - 1) / Align * Align;
  return h < n ? h : n / 2;
}

}  // namespace

TDense::TDense() {
  const TKernelSet s = SelectCpuPath(kKernelSets)();
  FKernel = s.Kernel;
  FDivide = s.Divide;
  FMR = s.MR;
  FNR = s.NR;
}

void TDense::GemmSub(DIdx m, DIdx n, DIdx k, const double* A, DIdx lda, const double* B, DIdx ldb, double* C, DIdx ldc,
                     bool Reverse, bool NegateA) {
  if (m <= 0 || n <= 0 || k <= 0) return;
  const DIdx mr = FMR, nr = FNR;
  const DIdx kcMax = std::min(KC, k);
  const DIdx mcMax = std::min(MC / mr * mr, (m + mr - 1) / mr * mr);
  const DIdx ncMax = std::min(NC / nr * nr, (n + nr - 1) / nr * nr);
  if (FPackA.size() < static_cast<size_t>(mcMax * kcMax)) FPackA = TWorkBuffer(static_cast<size_t>(mcMax * kcMax));
  if (FPackB.size() < static_cast<size_t>(ncMax * kcMax)) FPackB = TWorkBuffer(static_cast<size_t>(ncMax * kcMax));
  double* Ap = FPackA.get();
  double* Bp = FPackB.get();
  for (DIdx jc = 0; jc < n; jc += ncMax) {
    const DIdx nc = std::min(ncMax, n - jc);
    for (DIdx pc = 0; pc < k; pc += kcMax) {
      const DIdx kc = std::min(kcMax, k - pc);
      PackB(nr, nc, kc, B + jc * ldb, ldb, pc, k, Reverse, Bp);
      for (DIdx ic = 0; ic < m; ic += mcMax) {
        const DIdx mc = std::min(mcMax, m - ic);
        PackA(mr, mc, kc, A + ic, lda, pc, k, Reverse, NegateA, Ap);
        for (DIdx jr = 0; jr < nc; jr += nr) {
          const DIdx cols = std::min(nr, nc - jr);
          for (DIdx ir = 0; ir < mc; ir += mr) {
            double* c = C + (ic + ir) + (jc + jr) * ldc;
            // The next tile of C is fetched while this one is computed.
            if (ir + mr < mc)
              for (DIdx j = 0; j < cols; ++j)
                for (DIdx i = 0; i < mr; i += 8) __builtin_prefetch(c + mr + i + j * ldc, 1);
            FKernel(kc, Ap + ir * kc, Bp + jr * kc, c, ldc, std::min(mr, mc - ir), cols);
          }
        }
      }
    }
  }
}

void TDense::SolveLowerUnit(DIdx n, DIdx m, const double* L, DIdx ldl, double* B, DIdx ldb) {
  if (n <= 0 || m <= 0) return;
  if (n <= kSolveBase) {
    for (DIdx c = 0; c < m; ++c) {
      double* b = B + c * ldb;
      for (DIdx k = 0; k < n; ++k) {
        const double x = b[k];
        const double* l = L + k * ldl;
        for (DIdx i = k + 1; i < n; ++i) b[i] = b[i] - l[i] * x;
      }
    }
    return;
  }
  const DIdx n1 = n - Half(n, FMR);
  SolveLowerUnit(n1, m, L, ldl, B, ldb);
  GemmSub(n - n1, m, n1, L + n1, ldl, B, ldb, B + n1, ldb);
  SolveLowerUnit(n - n1, m, L + n1 + n1 * ldl, ldl, B + n1, ldb);
}

void TDense::SolveUpper(DIdx n, DIdx m, const double* U, DIdx ldu, double* B, DIdx ldb) {
  if (n <= 0 || m <= 0) return;
  if (n <= kSolveBase) {
    for (DIdx c = 0; c < m; ++c) {
      double* b = B + c * ldb;
      for (DIdx k = n - 1; k >= 0; --k) {
        const double x = b[k] / U[k + k * ldu];
        b[k] = x;
        const double* u = U + k * ldu;
        for (DIdx i = 0; i < k; ++i) b[i] = b[i] - u[i] * x;
      }
    }
    return;
  }
  const DIdx n1 = Half(n, FMR);
  SolveUpper(n - n1, m, U + n1 + n1 * ldu, ldu, B + n1, ldb);
  GemmSub(n1, m, n - n1, U + n1 * ldu, ldu, B + n1, ldb, B, ldb, /*Reverse=*/true);
  SolveUpper(n1, m, U, ldu, B, ldb);
}

void TDense::InvertLowerUnit(DIdx n, const double* L, DIdx ldl, double* W, DIdx ldw) {
  if (n <= 0) return;
  if (n <= kSolveBase) {
    for (DIdx q = 0; q < n; ++q) {
      double* w = W + q * ldw;
      for (DIdx i = 0; i < q; ++i) w[i] = 0.0;
      w[q] = 1.0;
      for (DIdx i = q + 1; i < n; ++i) {
        double s = 0.0;
        for (DIdx k = q; k < i; ++k) s = s - L[i + k * ldl] * w[k];
        w[i] = s;
      }
    }
    return;
  }
  const DIdx n2 = Half(n, FMR), n1 = n - n2;
  InvertLowerUnit(n1, L, ldl, W, ldw);
  // Below the first block: 0 - L21 * W11 (the zeros of W11 above its diagonal add exact zeros),
  // then the forward substitution within the second block.
  for (DIdx q = 0; q < n1; ++q) std::fill_n(W + n1 + q * ldw, n2, 0.0);
  GemmSub(n2, n1, n1, L + n1, ldl, W, ldw, W + n1, ldw);
  SolveLowerUnit(n2, n1, L + n1 + n1 * ldl, ldl, W + n1, ldw);
  InvertLowerUnit(n2, L + n1 + n1 * ldl, ldl, W + n1 + n1 * ldw, ldw);
  for (DIdx q = n1; q < n; ++q) std::fill_n(W + q * ldw, n1, 0.0);
}

bool TDense::LuDecompose(DIdx n, double* A, DIdx lda, double* Scale, DIdx* Piv, bool& Singular,
                         const std::function<bool(DIdx)>& StartColumn) {
  bool stopped = false;
  LuRecursive(n, 0, n, A, lda, Scale, Piv, Singular, StartColumn, stopped);
  return !stopped;
}

namespace {

// Applies the exchanges of rows j <-> Piv[j], j = j0 .. j1 - 1 in turn, to columns c0 .. c1 - 1.
void SwapRows(DIdx j0, DIdx j1, const DIdx* Piv, DIdx c0, DIdx c1, double* A, DIdx lda) {
  for (DIdx c = c0; c < c1; ++c) {
    double* col = A + c * lda;
    for (DIdx j = j0; j < j1; ++j)
      if (Piv[j] != j) std::swap(col[j], col[Piv[j]]);
  }
}

}  // namespace

// Columns c0 .. c1 - 1 over rows c0 .. m - 1; all updates from columns before c0 are done.
void TDense::LuRecursive(DIdx m, DIdx c0, DIdx c1, double* A, DIdx lda, double* Scale, DIdx* Piv, bool& Singular,
                         const std::function<bool(DIdx)>& StartColumn, bool& Stopped) {
  if (c1 - c0 <= kLuBase) {
    for (DIdx j = c0; j < c1; ++j) {
      if (!StartColumn(j)) {
        Stopped = true;
        return;
      }
      double* col = A + j * lda;
      double big = 0.0;
      DIdx imax = j;
      for (DIdx i = j; i < m; ++i) {
        const double t = Scale[i] * std::fabs(col[i]);
        if (t >= big) {
          big = t;
          imax = i;
        }
      }
      if (imax != j) {
        for (DIdx c = c0; c < c1; ++c) std::swap(A[j + c * lda], A[imax + c * lda]);
        Scale[imax] = Scale[j];
      }
      Piv[j] = imax;
      if (std::fabs(col[j]) < 1e-100) {
        Singular = true;
        col[j] = 1e-100;
      }
      if (j + 1 < m) FDivide(m - j - 1, col[j], col + j + 1);
      // The columns after j within this block get their update from column j.
      for (DIdx c = j + 1; c < c1; ++c) {
        double* y = A + c * lda;
        const double u = y[j];
        for (DIdx i = j + 1; i < m; ++i) y[i] = y[i] - col[i] * u;
      }
    }
    return;
  }
  const DIdx cm = c1 - Half(c1 - c0, FNR);
  LuRecursive(m, c0, cm, A, lda, Scale, Piv, Singular, StartColumn, Stopped);
  if (Stopped) return;
  SwapRows(c0, cm, Piv, cm, c1, A, lda);
  SolveLowerUnit(cm - c0, c1 - cm, A + c0 + c0 * lda, lda, A + c0 + cm * lda, lda);
  GemmSub(m - cm, c1 - cm, cm - c0, A + cm + c0 * lda, lda, A + c0 + cm * lda, lda, A + cm + cm * lda, lda);
  LuRecursive(m, cm, c1, A, lda, Scale, Piv, Singular, StartColumn, Stopped);
  if (Stopped) return;
  SwapRows(cm, c1, Piv, c0, cm, A, lda);
}

}  // namespace qel::openarrays_internal
