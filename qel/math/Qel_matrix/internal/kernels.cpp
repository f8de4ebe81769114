/*
 * Dense double kernels, dot product, scaled vector addition, scaling, matrix times vector, matrix
 * product and column rotations, in AVX-512, AVX2 and portable forms with the form chosen at run
 * time. The vector and rotation entry points pick a version from a table on each call, while the
 * matrix product first selects a micro-kernel whose block size then governs all packing. Gemm cuts
 * the operands into blocks, PackB lays out B in panels, and GemmPacked packs A and runs the
 * micro-kernel over the tiles of C. The versions keep one order of operations and rounding, so a
 * change to one arithmetic step has to be made in each of them.
 */
#include "qel/math/Qel_matrix/internal/kernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "qel/platform/rtl/simd.h"
#include "qel/platform/rtl/workbuffers.h"

namespace qel::matrix_internal {

namespace {

// The fixed combination of the eight lanes of a lane sum.
inline double Combine8(const double* l) { return ((l[0] + l[4]) + (l[2] + l[6])) + ((l[1] + l[5]) + (l[3] + l[7])); }

// Fused rounds once, after the exact product is added; otherwise product and sum are rounded
// separately. The two can differ in the last bits, so the flag is part of a kernel's definition
// and not a tuning choice.
template <bool Fused>
inline double MulAdd(double x, double y, double acc) {
  if constexpr (Fused)
    return std::fma(x, y, acc);
  else
    return acc + x * y;
}

// ---------------------------------------------------------------------------------------------
// Baseline versions: the definitions the others reproduce.

template <bool Fused>
double DotPortable(const double* x, const double* y, size_t n) {
  // Eight separate sums stand for one AVX-512 register or two AVX2 registers, so element i goes to
  // lane i % 8 whatever the vector width.
  double l[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  size_t i = 0;
  for (; i + 8 <= n; i += 8)
    for (size_t t = 0; t < 8; ++t) l[t] = MulAdd<Fused>(x[i + t], y[i + t], l[t]);
  // The tail goes through the lanes once more with 0.0 in place of missing elements, as the masked
  // loads do. With n = 11, lanes 0 to 2 take elements 8 to 10 and lanes 3 to 7 add 0 * 0.
  if (i < n)
    for (size_t t = 0; t < 8; ++t) l[t] = MulAdd<Fused>(i + t < n ? x[i + t] : 0.0, i + t < n ? y[i + t] : 0.0, l[t]);
  return Combine8(l);
}

// Product and sum are rounded separately here; AxpyFusedPortable is the variant with a single
// rounding, and the two are not interchangeable bit for bit.
void AxpyPortable(double a, const double* x, double* y, size_t n) {
  for (size_t i = 0; i < n; ++i) y[i] = y[i] + a * x[i];
}

void AxpyFusedPortable(double a, const double* x, double* y, size_t n) {
  for (size_t i = 0; i < n; ++i) y[i] = std::fma(a, x[i], y[i]);
}

void ScalePortable(double a, double* x, size_t n) {
  for (size_t i = 0; i < n; ++i) x[i] = x[i] * a;
}

// Adds A * x to s, where A has n rows and K columns that lie lda apart. The old contents of s
// count, so a caller who wants the plain product clears s first. Each s[j] receives its terms in
// ascending k, an order the vector versions keep although they traverse the matrix in strips.
template <bool Fused>
void GemvPortable(const double* A, size_t lda, size_t n, const double* x, size_t K, double* s) {
  for (size_t k = 0; k < K; ++k) {
    const double* col = A + k * lda;
    const double xk = x[k];
    for (size_t j = 0; j < n; ++j) s[j] = MulAdd<Fused>(col[j], xk, s[j]);
  }
}

// Matrix product micro-kernel of the baseline: a kMrBase x kNrBase block of C from packed panels
// (A: kMrBase values per k at steps of lda, B: kNrBase values per k), each cell one fused running
// sum. Zero: the sums start from +0 instead of C.
constexpr size_t kMrBase = 4, kNrBase = 4;

// Computes the full 4 x 4 block whatever mr and nr are, so both panels must supply full width,
// padded where the matrix ends. lda is kMrBase for a packed panel of A, or the matrix's own column
// distance when the panel is read in place.
void MicroPortable(size_t kc, const double* Ap, size_t lda, const double* Bp, double* C, size_t ldc, size_t mr,
                   size_t nr, bool Zero, bool Subtract) {
  // A local copy keeps the cells outside mr x nr away from C: they start from 0 and are never
  // written back. With Zero, C is not read at all, so its old contents, NaN included, have no
  // influence.
  double c[kNrBase][kMrBase];
  for (size_t j = 0; j < kNrBase; ++j)
    for (size_t i = 0; i < kMrBase; ++i) c[j][i] = Zero || i >= mr || j >= nr ? 0.0 : C[i + j * ldc];
  for (size_t k = 0; k < kc; ++k, Ap += lda, Bp += kNrBase)
    for (size_t j = 0; j < kNrBase; ++j)
      for (size_t i = 0; i < kMrBase; ++i)
        c[j][i] = Subtract ? std::fma(-Ap[i], Bp[j], c[j][i]) : std::fma(Ap[i], Bp[j], c[j][i]);
  for (size_t j = 0; j < nr; ++j)
    for (size_t i = 0; i < mr; ++i) C[i + j * ldc] = c[j][i];
}

// A negative op.B marks a sign change of column A alone, and c and s are then ignored. Otherwise
// columns A and B are rotated together over rows r0 to r1 - 1.
void RotatePortable(double* M, size_t ld, size_t r0, size_t r1, const TRotation& op) {
  double* x = M + static_cast<size_t>(op.A) * ld;
  if (op.B < 0) {
    for (size_t r = r0; r < r1; ++r) x[r] = -x[r];
    return;
  }
  double* y = M + static_cast<size_t>(op.B) * ld;
  const double c = op.c, s = op.s;
  for (size_t r = r0; r < r1; ++r) {
    // Both old values are taken before either is overwritten, because each result needs both. With
    // c = 0 and s = 1, the pair (3, 5) becomes (5, -3).
    const double xv = x[r], yv = y[r];
    x[r] = xv * c + yv * s;
    y[r] = yv * c - xv * s;
  }
}

#if QEL_CPU_X86

// ---------------------------------------------------------------------------------------------
// AVX-512 versions.

QEL_TARGET_V4 inline __mmask8 Mask8(size_t k) { return static_cast<__mmask8>((1u << k) - 1u); }

// Adds lanes in the order of Combine8: first 0+4, 1+5, 2+6, 3+7, then the first with the third and
// the second with the fourth, then those two. Another order of reduction could round differently
// from the portable sum.
QEL_TARGET_V4 inline double Reduce8V4(__m512d acc) {
  const __m256d t = _mm256_add_pd(_mm512_castpd512_pd256(acc), _mm512_extractf64x4_pd(acc, 1));
  const __m128d u = _mm_add_pd(_mm256_castpd256_pd128(t), _mm256_extractf128_pd(t, 1));
  return _mm_cvtsd_f64(_mm_add_sd(u, _mm_unpackhi_pd(u, u)));
}

template <bool Fused>
QEL_TARGET_V4 inline __m512d MulAddV4(__m512d x, __m512d y, __m512d acc) {
  if constexpr (Fused)
    return _mm512_fmadd_pd(x, y, acc);
  else
    return _mm512_add_pd(acc, _mm512_mul_pd(x, y));
}

// One register holds the eight lanes of DotPortable, lane t taking the elements with i % 8 == t.
template <bool Fused>
QEL_TARGET_V4 double DotV4(const double* x, const double* y, size_t n) {
  __m512d acc = _mm512_setzero_pd();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) acc = MulAddV4<Fused>(_mm512_loadu_pd(x + i), _mm512_loadu_pd(y + i), acc);
  if (i < n) {
    // Between 1 and 7 elements remain; for three the mask is binary 111. Lanes masked out are not
    // read from memory and count as 0, so nothing beyond the end of x or y is touched.
    const __mmask8 m = Mask8(n - i);
    acc = MulAddV4<Fused>(_mm512_maskz_loadu_pd(m, x + i), _mm512_maskz_loadu_pd(m, y + i), acc);
  }
  return Reduce8V4(acc);
}

// Multiplication and addition stay separate instructions to keep the two roundings of
// AxpyPortable; a fused instruction here would change results.
QEL_TARGET_V4 void AxpyV4(double a, const double* x, double* y, size_t n) {
  const __m512d av = _mm512_set1_pd(a);
  size_t i = 0;
  for (; i + 8 <= n; i += 8)
    _mm512_storeu_pd(y + i, _mm512_add_pd(_mm512_loadu_pd(y + i), _mm512_mul_pd(av, _mm512_loadu_pd(x + i))));
  if (i < n) {
    const __mmask8 m = Mask8(n - i);
    // The store needs the mask as well as the loads: a full store would overwrite up to seven
    // values behind y[n - 1].
    _mm512_mask_storeu_pd(
        y + i, m, _mm512_add_pd(_mm512_maskz_loadu_pd(m, y + i), _mm512_mul_pd(av, _mm512_maskz_loadu_pd(m, x + i))));
  }
}

// Same shape as AxpyV4, but with a single rounding per element, matching std::fma in the portable
// version.
QEL_TARGET_V4 void AxpyFusedV4(double a, const double* x, double* y, size_t n) {
  const __m512d av = _mm512_set1_pd(a);
  size_t i = 0;
  for (; i + 8 <= n; i += 8)
    _mm512_storeu_pd(y + i, _mm512_fmadd_pd(av, _mm512_loadu_pd(x + i), _mm512_loadu_pd(y + i)));
  if (i < n) {
    const __mmask8 m = Mask8(n - i);
    _mm512_mask_storeu_pd(y + i, m,
                          _mm512_fmadd_pd(av, _mm512_maskz_loadu_pd(m, x + i), _mm512_maskz_loadu_pd(m, y + i)));
  }
}

QEL_TARGET_V4 void ScaleV4(double a, double* x, size_t n) {
  const __m512d av = _mm512_set1_pd(a);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) _mm512_storeu_pd(x + i, _mm512_mul_pd(_mm512_loadu_pd(x + i), av));
  if (i < n) {
    const __mmask8 m = Mask8(n - i);
    _mm512_mask_storeu_pd(x + i, m, _mm512_mul_pd(_mm512_maskz_loadu_pd(m, x + i), av));
  }
}

// Running sums over k for a strip of up to 32 results held in registers.
template <bool Fused>
QEL_TARGET_V4 void GemvV4(const double* A, size_t lda, size_t n, const double* x, size_t K, double* s) {
  size_t j = 0;
  // The sums are loaded once and stored only after all K columns, so s must not overlap A or x: a
  // change made to s would not be seen by the later loads.
  for (; j + 32 <= n; j += 32) {
    __m512d s0 = _mm512_loadu_pd(s + j), s1 = _mm512_loadu_pd(s + j + 8), s2 = _mm512_loadu_pd(s + j + 16),
            s3 = _mm512_loadu_pd(s + j + 24);
    const double* col = A + j;
    for (size_t k = 0; k < K; ++k, col += lda) {
      const __m512d xk = _mm512_set1_pd(x[k]);
      s0 = MulAddV4<Fused>(_mm512_loadu_pd(col), xk, s0);
      s1 = MulAddV4<Fused>(_mm512_loadu_pd(col + 8), xk, s1);
      s2 = MulAddV4<Fused>(_mm512_loadu_pd(col + 16), xk, s2);
      s3 = MulAddV4<Fused>(_mm512_loadu_pd(col + 24), xk, s3);
    }
    _mm512_storeu_pd(s + j, s0);
    _mm512_storeu_pd(s + j + 8, s1);
    _mm512_storeu_pd(s + j + 16, s2);
    _mm512_storeu_pd(s + j + 24, s3);
  }
  // The remaining rows go in groups of at most eight, each again running through all k. With n =
  // 45, the strip above covers rows 0 to 31, then come a full group at 32 and a group of five at
  // 40.
  for (; j < n; j += 8) {
    const __mmask8 m = Mask8(std::min<size_t>(8, n - j));
    __m512d s0 = _mm512_maskz_loadu_pd(m, s + j);
    const double* col = A + j;
    for (size_t k = 0; k < K; ++k, col += lda)
      s0 = MulAddV4<Fused>(_mm512_maskz_loadu_pd(m, col), _mm512_set1_pd(x[k]), s0);
    _mm512_mask_storeu_pd(s + j, m, s0);
  }
}

// Matrix product micro-kernel: a 16 x 12 block of C from packed panels (A: 16 values per k,
// B: 12 values per k).
constexpr size_t kMrV4 = 16, kNrV4 = 12;

// Works like MicroPortable on a 16 x 12 block, two registers per column of C. It reads 16 values
// of A and 12 of B for each k even when mr or nr is smaller.
QEL_TARGET_V4 void MicroV4(size_t kc, const double* Ap, size_t lda, const double* Bp, double* C, size_t ldc, size_t mr,
                           size_t nr, bool Zero, bool Subtract) {
  alignas(64) double tile[kMrV4 * kNrV4];
  const bool full = mr == kMrV4 && nr == kNrV4;
  double* ct = C;
  size_t ld = ldc;
  // An incomplete block is computed in a local tile with the same full-size arithmetic, so that
  // cells of C beyond mr rows or nr columns are neither read nor written.
  if (!full) {
    ct = tile;
    ld = kMrV4;
    // The cells outside mr x nr are loaded with the rest when the sums start from C, so they need
    // a defined value although their results are dropped.
    std::fill(tile, tile + kMrV4 * kNrV4, 0.0);
    if (!Zero)
      for (size_t j = 0; j < nr; ++j) std::copy_n(C + j * ldc, mr, tile + j * kMrV4);
  }
  // The 24 sums, two registers for A and one for the broadcast value of B make 27, which fits in
  // the 32 AVX-512 registers. A larger block would have to spill sums to memory.
  __m512d c0[kNrV4], c1[kNrV4];
#pragma GCC unroll 12
  for (size_t j = 0; j < kNrV4; ++j) {
    if (Zero) {
      c0[j] = _mm512_setzero_pd();
      c1[j] = _mm512_setzero_pd();
    } else {
      c0[j] = _mm512_loadu_pd(ct + j * ld);
      c1[j] = _mm512_loadu_pd(ct + j * ld + 8);
    }
  }
  // The sign is decided once outside the loop over k. fnmadd computes c - a * b with one rounding,
  // the same value as std::fma with a negated factor in the portable kernel.
  if (Subtract) {
    for (size_t k = 0; k < kc; ++k, Ap += lda, Bp += kNrV4) {
      const __m512d a0 = _mm512_loadu_pd(Ap), a1 = _mm512_loadu_pd(Ap + 8);
#pragma GCC unroll 12
      for (size_t j = 0; j < kNrV4; ++j) {
        const __m512d b = _mm512_set1_pd(Bp[j]);
        c0[j] = _mm512_fnmadd_pd(a0, b, c0[j]);
        c1[j] = _mm512_fnmadd_pd(a1, b, c1[j]);
      }
    }
  } else {
    for (size_t k = 0; k < kc; ++k, Ap += lda, Bp += kNrV4) {
      const __m512d a0 = _mm512_loadu_pd(Ap), a1 = _mm512_loadu_pd(Ap + 8);
#pragma GCC unroll 12
      for (size_t j = 0; j < kNrV4; ++j) {
        const __m512d b = _mm512_set1_pd(Bp[j]);
        c0[j] = _mm512_fmadd_pd(a0, b, c0[j]);
        c1[j] = _mm512_fmadd_pd(a1, b, c1[j]);
      }
    }
  }
#pragma GCC unroll 12
  for (size_t j = 0; j < kNrV4; ++j) {
    _mm512_storeu_pd(ct + j * ld, c0[j]);
    _mm512_storeu_pd(ct + j * ld + 8, c1[j]);
  }
  // Only the mr x nr cells that belong to the matrix are copied back.
  if (!full)
    for (size_t j = 0; j < nr; ++j) std::copy_n(tile + j * kMrV4, mr, C + j * ldc);
}

QEL_TARGET_V4 void RotateV4(double* M, size_t ld, size_t r0, size_t r1, const TRotation& op) {
  double* x = M + static_cast<size_t>(op.A) * ld;
  size_t r = r0;
  if (op.B < 0) {
    // Flipping the sign bit equals the unary minus of the portable version, zeros included;
    // subtracting from 0 would turn +0 into +0 instead of -0.
    const __m512d sign = _mm512_set1_pd(-0.0);
    for (; r + 8 <= r1; r += 8) _mm512_storeu_pd(x + r, _mm512_xor_pd(_mm512_loadu_pd(x + r), sign));
    if (r < r1) {
      const __mmask8 m = Mask8(r1 - r);
      _mm512_mask_storeu_pd(x + r, m, _mm512_xor_pd(_mm512_maskz_loadu_pd(m, x + r), sign));
    }
    return;
  }
  double* y = M + static_cast<size_t>(op.B) * ld;
  const __m512d c = _mm512_set1_pd(op.c), s = _mm512_set1_pd(op.s);
  // Both columns are loaded before the first store, since the new y still needs the old x.
  for (; r + 8 <= r1; r += 8) {
    const __m512d xv = _mm512_loadu_pd(x + r), yv = _mm512_loadu_pd(y + r);
    _mm512_storeu_pd(x + r, _mm512_add_pd(_mm512_mul_pd(xv, c), _mm512_mul_pd(yv, s)));
    _mm512_storeu_pd(y + r, _mm512_sub_pd(_mm512_mul_pd(yv, c), _mm512_mul_pd(xv, s)));
  }
  if (r < r1) {
    const __mmask8 m = Mask8(r1 - r);
    const __m512d xv = _mm512_maskz_loadu_pd(m, x + r), yv = _mm512_maskz_loadu_pd(m, y + r);
    _mm512_mask_storeu_pd(x + r, m, _mm512_add_pd(_mm512_mul_pd(xv, c), _mm512_mul_pd(yv, s)));
    _mm512_mask_storeu_pd(y + r, m, _mm512_sub_pd(_mm512_mul_pd(yv, c), _mm512_mul_pd(xv, s)));
  }
}

// Applies the rotations to 64 rows from r0 (eight registers per column). The column that the next
// rotation takes up again stays in the registers: along a chain of neighbouring rotations each
// step loads one column and stores one.
QEL_TARGET_V4 void RotateStripV4(double* M, size_t ld, size_t r0, const TRotation* Ops, size_t n) {
  __m512d keep[8];
  // The column whose current values are in keep, or -1. While a column is kept its cells in memory
  // are out of date.
  int32_t kept = -1;
  auto col = [M, ld, r0](int32_t c) { return M + static_cast<size_t>(c) * ld + r0; };
  const __m512d sign = _mm512_set1_pd(-0.0);
  for (size_t k = 0; k < n; ++k) {
    const TRotation& op = Ops[k];
    if (kept >= 0 && (op.B < 0 || op.A != kept)) {
      double* p = col(kept);
#pragma GCC unroll 8
      for (int t = 0; t < 8; ++t) _mm512_storeu_pd(p + 8 * t, keep[t]);
      kept = -1;
    }
    if (op.B < 0) {
      double* p = col(op.A);
#pragma GCC unroll 8
      for (int t = 0; t < 8; ++t) _mm512_storeu_pd(p + 8 * t, _mm512_xor_pd(_mm512_loadu_pd(p + 8 * t), sign));
      continue;
    }
    double* xp = col(op.A);
    double* yp = col(op.B);
    if (kept < 0) {
#pragma GCC unroll 8
      for (int t = 0; t < 8; ++t) keep[t] = _mm512_loadu_pd(xp + 8 * t);
    }
    const __m512d c = _mm512_set1_pd(op.c), s = _mm512_set1_pd(op.s);
    // Which new column the next rotation takes up: B (a chain), A (a fan) or neither.
    const bool chain = k + 1 < n && Ops[k + 1].B >= 0 && Ops[k + 1].A == op.B;
    // For the pairs (1, 2), (2, 3) the first step is a chain: column 1 is stored and column 2
    // stays. For (1, 2), (1, 3) it is a fan: column 2 is finished and column 1 stays. The tests on
    // k + 1 and on the next B rule out keeping a column past the last operation or into a sign
    // change.
    const bool fan = !chain && k + 1 < n && Ops[k + 1].B >= 0 && Ops[k + 1].A == op.A;
#pragma GCC unroll 8
    for (int t = 0; t < 8; ++t) {
      const __m512d x = keep[t], y = _mm512_loadu_pd(yp + 8 * t);
      // Separate multiplication and addition match RotateV4, so a row gets the same result whether
      // it falls in a strip or in the remainder.
      const __m512d nx = _mm512_add_pd(_mm512_mul_pd(x, c), _mm512_mul_pd(y, s));
      const __m512d ny = _mm512_sub_pd(_mm512_mul_pd(y, c), _mm512_mul_pd(x, s));
      if (chain) {
        _mm512_storeu_pd(xp + 8 * t, nx);
        keep[t] = ny;
      } else if (fan) {
        _mm512_storeu_pd(yp + 8 * t, ny);
        keep[t] = nx;
      } else {
        _mm512_storeu_pd(xp + 8 * t, nx);
        _mm512_storeu_pd(yp + 8 * t, ny);
      }
    }
    // At this point keep holds the new B after a chain step and the new A after a fan step; in the
    // remaining case both columns have been stored and the next rotation loads its own.
    kept = chain ? op.B : fan ? op.A : -1;
  }
  if (kept >= 0) {
    double* p = col(kept);
#pragma GCC unroll 8
    for (int t = 0; t < 8; ++t) _mm512_storeu_pd(p + 8 * t, keep[t]);
  }
}

// A rotation combines cells of the same row only, so a strip may receive the whole sequence before
// the next strip starts, as long as the sequence keeps its order. With 150 rows, two strips cover
// rows 0 to 127 and the last 22 rows take one rotation at a time.
QEL_TARGET_V4 void ApplyRotationsV4(double* M, size_t ld, size_t rows, const TRotation* Ops, size_t n) {
  size_t r0 = 0;
  for (; r0 + 64 <= rows; r0 += 64) RotateStripV4(M, ld, r0, Ops, n);
  if (r0 < rows)
    for (size_t k = 0; k < n; ++k) RotateV4(M, ld, r0, rows, Ops[k]);
}

// ---------------------------------------------------------------------------------------------
// AVX2 versions (with FMA): eight lanes as two registers of four.

QEL_TARGET_V3 inline __m256i Mask4(size_t k) {
  // Lane t is used when t < k (k may exceed 4).
  const __m256i idx = _mm256_setr_epi64x(0, 1, 2, 3);
  // The comparison sets all bits of a lane where k > t, and the masked loads look at the top bit
  // of each lane. For k = 2, lanes 0 and 1 are used.
  return _mm256_cmpgt_epi64(_mm256_set1_epi64x(static_cast<long long>(std::min<size_t>(k, 4))), idx);
}

// lo holds lanes 0 to 3 and hi lanes 4 to 7, so adding them pairs the lanes exactly as Reduce8V4
// and Combine8 do.
QEL_TARGET_V3 inline double Reduce8V3(__m256d lo, __m256d hi) {
  const __m256d t = _mm256_add_pd(lo, hi);
  const __m128d u = _mm_add_pd(_mm256_castpd256_pd128(t), _mm256_extractf128_pd(t, 1));
  return _mm_cvtsd_f64(_mm_add_sd(u, _mm_unpackhi_pd(u, u)));
}

template <bool Fused>
QEL_TARGET_V3 inline __m256d MulAddV3(__m256d x, __m256d y, __m256d acc) {
  if constexpr (Fused)
    return _mm256_fmadd_pd(x, y, acc);
  else
    return _mm256_add_pd(acc, _mm256_mul_pd(x, y));
}

// Steps by eight although a register holds four: a single register of four lanes would group the
// terms differently and round differently from the other versions.
template <bool Fused>
QEL_TARGET_V3 double DotV3(const double* x, const double* y, size_t n) {
  __m256d lo = _mm256_setzero_pd(), hi = _mm256_setzero_pd();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    lo = MulAddV3<Fused>(_mm256_loadu_pd(x + i), _mm256_loadu_pd(y + i), lo);
    hi = MulAddV3<Fused>(_mm256_loadu_pd(x + i + 4), _mm256_loadu_pd(y + i + 4), hi);
  }
  if (i < n) {
    const size_t k = n - i;
    // With k = 6, m0 covers four lanes and m1 two. With k up to 4, m1 is empty and the second pair
    // of loads touches no memory, even where i + 4 lies past the end.
    const __m256i m0 = Mask4(k), m1 = Mask4(k > 4 ? k - 4 : 0);
    lo = MulAddV3<Fused>(_mm256_maskload_pd(x + i, m0), _mm256_maskload_pd(y + i, m0), lo);
    hi = MulAddV3<Fused>(_mm256_maskload_pd(x + i + 4, m1), _mm256_maskload_pd(y + i + 4, m1), hi);
  }
  return Reduce8V3(lo, hi);
}

QEL_TARGET_V3 void AxpyV3(double a, const double* x, double* y, size_t n) {
  const __m256d av = _mm256_set1_pd(a);
  size_t i = 0;
  for (; i + 4 <= n; i += 4)
    _mm256_storeu_pd(y + i, _mm256_add_pd(_mm256_loadu_pd(y + i), _mm256_mul_pd(av, _mm256_loadu_pd(x + i))));
  // Each element is independent of the others, so finishing with scalar code gives the same values
  // as the vector loop, provided the two roundings stay.
  for (; i < n; ++i) y[i] = y[i] + a * x[i];
}

QEL_TARGET_V3 void AxpyFusedV3(double a, const double* x, double* y, size_t n) {
  const __m256d av = _mm256_set1_pd(a);
  size_t i = 0;
  for (; i + 4 <= n; i += 4)
    _mm256_storeu_pd(y + i, _mm256_fmadd_pd(av, _mm256_loadu_pd(x + i), _mm256_loadu_pd(y + i)));
  // std::fma keeps the single rounding of the vector loop; writing a * x[i] + y[i] would not
  // guarantee it.
  for (; i < n; ++i) y[i] = std::fma(a, x[i], y[i]);
}

QEL_TARGET_V3 void ScaleV3(double a, double* x, size_t n) {
  const __m256d av = _mm256_set1_pd(a);
  size_t i = 0;
  for (; i + 4 <= n; i += 4) _mm256_storeu_pd(x + i, _mm256_mul_pd(_mm256_loadu_pd(x + i), av));
  for (; i < n; ++i) x[i] = x[i] * a;
}

template <bool Fused>
QEL_TARGET_V3 void GemvV3(const double* A, size_t lda, size_t n, const double* x, size_t K, double* s) {
  size_t j = 0;
  // Sixteen rows per strip in four registers, held across all k as in GemvV4, with the same rule
  // that s must not overlap A or x.
  for (; j + 16 <= n; j += 16) {
    __m256d s0 = _mm256_loadu_pd(s + j), s1 = _mm256_loadu_pd(s + j + 4), s2 = _mm256_loadu_pd(s + j + 8),
            s3 = _mm256_loadu_pd(s + j + 12);
    const double* col = A + j;
    for (size_t k = 0; k < K; ++k, col += lda) {
      const __m256d xk = _mm256_set1_pd(x[k]);
      s0 = MulAddV3<Fused>(_mm256_loadu_pd(col), xk, s0);
      s1 = MulAddV3<Fused>(_mm256_loadu_pd(col + 4), xk, s1);
      s2 = MulAddV3<Fused>(_mm256_loadu_pd(col + 8), xk, s2);
      s3 = MulAddV3<Fused>(_mm256_loadu_pd(col + 12), xk, s3);
    }
    _mm256_storeu_pd(s + j, s0);
    _mm256_storeu_pd(s + j + 4, s1);
    _mm256_storeu_pd(s + j + 8, s2);
    _mm256_storeu_pd(s + j + 12, s3);
  }
  // Fewer than 16 rows remain. The portable version handles them with the same Fused flag and the
  // same order of k, starting from row j of A and s.
  if (j < n) GemvPortable<Fused>(A + j, lda, n - j, x, K, s + j);
}

constexpr size_t kMrV3 = 8, kNrV3 = 6;

// The 8 x 6 counterpart of MicroV4, with the same treatment of incomplete blocks and the same need
// for padded panels.
QEL_TARGET_V3 void MicroV3(size_t kc, const double* Ap, size_t lda, const double* Bp, double* C, size_t ldc, size_t mr,
                           size_t nr, bool Zero, bool Subtract) {
  alignas(32) double tile[kMrV3 * kNrV3];
  const bool full = mr == kMrV3 && nr == kNrV3;
  double* ct = C;
  size_t ld = ldc;
  if (!full) {
    ct = tile;
    ld = kMrV3;
    std::fill(tile, tile + kMrV3 * kNrV3, 0.0);
    if (!Zero)
      for (size_t j = 0; j < nr; ++j) std::copy_n(C + j * ldc, mr, tile + j * kMrV3);
  }
  // Twelve sums, two registers for A and one for B make 15 of the 16 AVX2 registers, which is what
  // limits the block to 8 x 6.
  __m256d c0[kNrV3], c1[kNrV3];
#pragma GCC unroll 6
  for (size_t j = 0; j < kNrV3; ++j) {
    if (Zero) {
      c0[j] = _mm256_setzero_pd();
      c1[j] = _mm256_setzero_pd();
    } else {
      c0[j] = _mm256_loadu_pd(ct + j * ld);
      c1[j] = _mm256_loadu_pd(ct + j * ld + 4);
    }
  }
  if (Subtract) {
    for (size_t k = 0; k < kc; ++k, Ap += lda, Bp += kNrV3) {
      const __m256d a0 = _mm256_loadu_pd(Ap), a1 = _mm256_loadu_pd(Ap + 4);
#pragma GCC unroll 6
      for (size_t j = 0; j < kNrV3; ++j) {
        const __m256d b = _mm256_broadcast_sd(Bp + j);
        c0[j] = _mm256_fnmadd_pd(a0, b, c0[j]);
        c1[j] = _mm256_fnmadd_pd(a1, b, c1[j]);
      }
    }
  } else {
    for (size_t k = 0; k < kc; ++k, Ap += lda, Bp += kNrV3) {
      const __m256d a0 = _mm256_loadu_pd(Ap), a1 = _mm256_loadu_pd(Ap + 4);
#pragma GCC unroll 6
      for (size_t j = 0; j < kNrV3; ++j) {
        const __m256d b = _mm256_broadcast_sd(Bp + j);
        c0[j] = _mm256_fmadd_pd(a0, b, c0[j]);
        c1[j] = _mm256_fmadd_pd(a1, b, c1[j]);
      }
    }
  }
#pragma GCC unroll 6
  for (size_t j = 0; j < kNrV3; ++j) {
    _mm256_storeu_pd(ct + j * ld, c0[j]);
    _mm256_storeu_pd(ct + j * ld + 4, c1[j]);
  }
  if (!full)
    for (size_t j = 0; j < nr; ++j) std::copy_n(tile + j * kMrV3, mr, C + j * ldc);
}

QEL_TARGET_V3 void RotateV3(double* M, size_t ld, size_t r0, size_t r1, const TRotation& op) {
  double* x = M + static_cast<size_t>(op.A) * ld;
  size_t r = r0;
  if (op.B < 0) {
    const __m256d sign = _mm256_set1_pd(-0.0);
    for (; r + 4 <= r1; r += 4) _mm256_storeu_pd(x + r, _mm256_xor_pd(_mm256_loadu_pd(x + r), sign));
    for (; r < r1; ++r) x[r] = -x[r];
    return;
  }
  double* y = M + static_cast<size_t>(op.B) * ld;
  const __m256d c = _mm256_set1_pd(op.c), s = _mm256_set1_pd(op.s);
  for (; r + 4 <= r1; r += 4) {
    const __m256d xv = _mm256_loadu_pd(x + r), yv = _mm256_loadu_pd(y + r);
    _mm256_storeu_pd(x + r, _mm256_add_pd(_mm256_mul_pd(xv, c), _mm256_mul_pd(yv, s)));
    _mm256_storeu_pd(y + r, _mm256_sub_pd(_mm256_mul_pd(yv, c), _mm256_mul_pd(xv, s)));
  }
  // The scalar remainder repeats the vector formula with separate roundings and, like it, saves
  // both old values first.
  for (; r < r1; ++r) {
    const double xv = x[r], yv = y[r];
    x[r] = xv * op.c + yv * op.s;
    y[r] = yv * op.c - xv * op.s;
  }
}

// As RotateStripV4 for 32 rows.
QEL_TARGET_V3 void RotateStripV3(double* M, size_t ld, size_t r0, const TRotation* Ops, size_t n) {
  __m256d keep[8];
  int32_t kept = -1;
  auto col = [M, ld, r0](int32_t c) { return M + static_cast<size_t>(c) * ld + r0; };
  const __m256d sign = _mm256_set1_pd(-0.0);
  for (size_t k = 0; k < n; ++k) {
    const TRotation& op = Ops[k];
    if (kept >= 0 && (op.B < 0 || op.A != kept)) {
      double* p = col(kept);
#pragma GCC unroll 8
      for (int t = 0; t < 8; ++t) _mm256_storeu_pd(p + 4 * t, keep[t]);
      kept = -1;
    }
    if (op.B < 0) {
      double* p = col(op.A);
#pragma GCC unroll 8
      for (int t = 0; t < 8; ++t) _mm256_storeu_pd(p + 4 * t, _mm256_xor_pd(_mm256_loadu_pd(p + 4 * t), sign));
      continue;
    }
    double* xp = col(op.A);
    double* yp = col(op.B);
    if (kept < 0) {
#pragma GCC unroll 8
      for (int t = 0; t < 8; ++t) keep[t] = _mm256_loadu_pd(xp + 4 * t);
    }
    const __m256d c = _mm256_set1_pd(op.c), s = _mm256_set1_pd(op.s);
    // Looks one operation ahead, as RotateStripV4 does, to decide which of the two new columns
    // stays in registers instead of being stored and loaded again.
    const bool chain = k + 1 < n && Ops[k + 1].B >= 0 && Ops[k + 1].A == op.B;
    const bool fan = !chain && k + 1 < n && Ops[k + 1].B >= 0 && Ops[k + 1].A == op.A;
#pragma GCC unroll 8
    for (int t = 0; t < 8; ++t) {
      const __m256d x = keep[t], y = _mm256_loadu_pd(yp + 4 * t);
      const __m256d nx = _mm256_add_pd(_mm256_mul_pd(x, c), _mm256_mul_pd(y, s));
      const __m256d ny = _mm256_sub_pd(_mm256_mul_pd(y, c), _mm256_mul_pd(x, s));
      if (chain) {
        _mm256_storeu_pd(xp + 4 * t, nx);
        keep[t] = ny;
      } else if (fan) {
        _mm256_storeu_pd(yp + 4 * t, ny);
        keep[t] = nx;
      } else {
        _mm256_storeu_pd(xp + 4 * t, nx);
        _mm256_storeu_pd(yp + 4 * t, ny);
      }
    }
    kept = chain ? op.B : fan ? op.A : -1;
  }
  if (kept >= 0) {
    double* p = col(kept);
#pragma GCC unroll 8
    for (int t = 0; t < 8; ++t) _mm256_storeu_pd(p + 4 * t, keep[t]);
  }
}

// Strips of 32 rows take the whole sequence each; up to 31 remaining rows are rotated one
// operation at a time.
QEL_TARGET_V3 void ApplyRotationsV3(double* M, size_t ld, size_t rows, const TRotation* Ops, size_t n) {
  size_t r0 = 0;
  for (; r0 + 32 <= rows; r0 += 32) RotateStripV3(M, ld, r0, Ops, n);
  if (r0 < rows)
    for (size_t k = 0; k < n; ++k) RotateV3(M, ld, r0, rows, Ops[k]);
}

#endif  // QEL_CPU_X86

// Baseline: row blocks that keep the columns the rotations touch in the second-level cache.
void ApplyRotationsPortable(double* M, size_t ld, size_t rows, const TRotation* Ops, size_t n) {
  // Starting from 0 makes the -1 style B of a sign change harmless in the maximum.
  int32_t maxcol = 0;
  for (size_t k = 0; k < n; ++k) maxcol = std::max({maxcol, Ops[k].A, Ops[k].B});
  const size_t cols = static_cast<size_t>(maxcol) + 1;
  // Rows per block so that all columns up to the highest one fit in 2^19 bytes. With 100 columns,
  // 524288 / 800 gives 655, rounded down to 648, a multiple of 8. With 10000 columns the quotient
  // is 6, which rounds to 0, and the minimum of 16 applies; without it the loop would never
  // advance.
  size_t block = (size_t{1} << 19) / (8 * cols);
  block = std::max<size_t>(16, block & ~size_t{7});
  for (size_t r0 = 0; r0 < rows; r0 += block) {
    const size_t r1 = std::min(rows, r0 + block);
    for (size_t k = 0; k < n; ++k) RotatePortable(M, ld, r0, r1, Ops[k]);
  }
}

// ---------------------------------------------------------------------------------------------
// Tables of versions.

using DotFn = double(const double*, const double*, size_t);
using AxpyFn = void(double, const double*, double*, size_t);
using ScaleFn = void(double, double*, size_t);
using GemvFn = void(const double*, size_t, size_t, const double*, size_t, double*);
using RotationsFn = void(double*, size_t, size_t, const TRotation*, size_t);

#if QEL_CPU_X86
// The entries of a table must agree in the Fused flag, since the processor alone decides which one
// runs.
constexpr TCpuPath<DotFn> kDotPlain[] = {
    {kCpuV4, &DotV4<false>}, {kCpuV3, &DotV3<false>}, {kCpuBaseline, &DotPortable<false>}};
constexpr TCpuPath<AxpyFn> kAxpy[] = {{kCpuV4, &AxpyV4}, {kCpuV3, &AxpyV3}, {kCpuBaseline, &AxpyPortable}};
constexpr TCpuPath<AxpyFn> kAxpyFused[] = {
    {kCpuV4, &AxpyFusedV4}, {kCpuV3, &AxpyFusedV3}, {kCpuBaseline, &AxpyFusedPortable}};
constexpr TCpuPath<ScaleFn> kScale[] = {{kCpuV4, &ScaleV4}, {kCpuV3, &ScaleV3}, {kCpuBaseline, &ScalePortable}};
constexpr TCpuPath<GemvFn> kGemvPlain[] = {
    {kCpuV4, &GemvV4<false>}, {kCpuV3, &GemvV3<false>}, {kCpuBaseline, &GemvPortable<false>}};
// Fused counterpart of kGemvPlain: the same loops, instantiated with a single rounding per step.
constexpr TCpuPath<GemvFn> kGemvFused[] = {
    {kCpuV4, &GemvV4<true>}, {kCpuV3, &GemvV3<true>}, {kCpuBaseline, &GemvPortable<true>}};
constexpr TCpuPath<RotationsFn> kRotations[] = {
    {kCpuV4, &ApplyRotationsV4}, {kCpuV3, &ApplyRotationsV3}, {kCpuBaseline, &ApplyRotationsPortable}};
#else
constexpr TCpuPath<DotFn> kDotPlain[] = {{kCpuBaseline, &DotPortable<false>}};
constexpr TCpuPath<AxpyFn> kAxpy[] = {{kCpuBaseline, &AxpyPortable}};
constexpr TCpuPath<AxpyFn> kAxpyFused[] = {{kCpuBaseline, &AxpyFusedPortable}};
constexpr TCpuPath<ScaleFn> kScale[] = {{kCpuBaseline, &ScalePortable}};
constexpr TCpuPath<GemvFn> kGemvPlain[] = {{kCpuBaseline, &GemvPortable<false>}};
constexpr TCpuPath<GemvFn> kGemvFused[] = {{kCpuBaseline, &GemvPortable<true>}};
constexpr TCpuPath<RotationsFn> kRotations[] = {{kCpuBaseline, &ApplyRotationsPortable}};
#endif

}  // namespace

double DotPlain(const double* x, const double* y, size_t n) { return SelectCpuPath(kDotPlain)(x, y, n); }
void Axpy(double a, const double* x, double* y, size_t n) { SelectCpuPath(kAxpy)(a, x, y, n); }
void AxpyFused(double a, const double* x, double* y, size_t n) { SelectCpuPath(kAxpyFused)(a, x, y, n); }
void Scale(double a, double* x, size_t n) { SelectCpuPath(kScale)(a, x, n); }

void GemvPlain(const double* A, size_t lda, size_t n, const double* x, size_t K, double* s) {
  SelectCpuPath(kGemvPlain)(A, lda, n, x, K, s);
}
void GemvFused(const double* A, size_t lda, size_t n, const double* x, size_t K, double* s) {
  SelectCpuPath(kGemvFused)(A, lda, n, x, K, s);
}

// The block size travels with the function, because packed panels are only readable by a kernel of
// the same size. Whoever packs with one kernel has to multiply with that same one. The wider
// instruction set is tested first, so it wins where both are present.
TGemmKernel SelectGemmKernel() {
#if QEL_CPU_X86
  if (HasCpuFeatures(kCpuV4)) return {kMrV4, kNrV4, &MicroV4};
  if (HasCpuFeatures(kCpuV3)) return {kMrV3, kNrV3, &MicroV3};
#endif
  return {kMrBase, kNrBase, &MicroPortable};
}

namespace {
// Blocks of the products: kKc values of k, kMc rows of A (in the second-level cache), column
// blocks of B of kNcPanels panels.
constexpr size_t kKc = kGemmKc, kMc = 128, kNcPanels = 340;
// Next multiple of to, for example 13 with to = 12 gives 24; a multiple stays as it is.
size_t RoundUp(size_t v, size_t to) { return (v + to - 1) / to * to; }
}  // namespace

// Counted in doubles and including the padding of the last panel: N = 13 and K = 100 with nr = 12
// need 24 * 100 = 2400.
size_t PackedBSize(const TGemmKernel& G, size_t N, size_t K) { return RoundUp(N, G.nr) * K; }
// Room, in doubles, for one block of A plus one more panel, which covers a last panel padded to mr
// rows for any mr.
size_t GemmScratchSize(const TGemmKernel& G) { return kMc * kKc + G.mr * kKc; }

// Packs op(B), K rows by N columns, first by blocks of kKc rows, then by panels of nr columns,
// then row by row with nr neighbouring values. This is the order in which the micro-kernel reads,
// so its pointer into B simply moves on by nr for each k.
void PackB(const TGemmKernel& G, size_t N, size_t K, const double* B, size_t ldb, bool BTrans, double* Bp) {
  const size_t nr = G.nr, width = RoundUp(N, nr);
  for (size_t pc = 0; pc < K; pc += kKc) {
    const size_t kc = std::min(kKc, K - pc);
    // Each earlier block holds width values per row, so block pc starts at pc * width; GemmPacked
    // finds it by the same formula.
    double* base = Bp + pc * width;
    for (size_t jp = 0; jp < N; jp += nr) {
      double* dst = base + jp * kc;
      const size_t w = std::min(nr, N - jp);
      for (size_t j = 0; j < nr; ++j) {
        const size_t col = jp + j;
        // Columns past N are filled with zeros because the kernel reads nr values per row
        // regardless. With N = 13 and nr = 12, the second panel has column 12 in slot 0 and zeros
        // in slots 1 to 11.
        if (j >= w) {
          for (size_t k = 0; k < kc; ++k) dst[k * nr + j] = 0.0;
        } else if (BTrans) {
          for (size_t k = 0; k < kc; ++k) dst[k * nr + j] = B[col + (pc + k) * ldb];
        } else {
          const double* src = B + pc + col * ldb;
          for (size_t k = 0; k < kc; ++k) dst[k * nr + j] = src[k];
        }
      }
    }
  }
}

// Adds op(A) * op(B) to the M x N block C, subtracts it, or with Start replaces C by it. Bp must
// come from PackB with the same kernel, and Scratch needs GemmScratchSize doubles. With K = 0 no
// loop runs and C keeps its contents, even with Start.
void GemmPacked(const TGemmKernel& G, bool Subtract, bool Start, size_t M, size_t N, size_t K, const double* A,
                size_t lda, bool ATrans, const double* Bp, size_t NPacked, double* C, size_t ldc, double* Scratch,
                bool Upper) {
  if (M == 0 || N == 0) return;
  // The block positions depend on how many columns were packed, not on how many are used, so N may
  // be smaller than NPacked to multiply by the leading columns only.
  const size_t mr = G.mr, nr = G.nr, width = RoundUp(NPacked, nr);
  // With few columns of B the packing of A would cost as much as the products: whole panels are
  // then read where they stand.
  const bool direct = !ATrans && N <= 4 * nr;
  double* ap = Scratch;
  for (size_t pc = 0; pc < K; pc += kKc) {
    const size_t kc = std::min(kKc, K - pc);
    const double* bpc = Bp + pc * width;
    for (size_t ic = 0; ic < M; ic += kMc) {
      const size_t mc = std::min(kMc, M - ic);
      // A(ic.., pc..) in panels of mr rows: for each k the mr values of the panel (0 past M).
      for (size_t ip = 0; ip < mc; ip += mr) {
        const size_t h = std::min(mr, mc - ip);
        // A full panel is read in place, but a panel with fewer than mr rows is still packed,
        // since the kernel would otherwise read rows beyond the end of A.
        if (direct && h == mr) continue;
        double* dst = ap + ip * kc;
        if (ATrans) {
          for (size_t i = 0; i < mr; ++i) {
            // Row ic + ip + i of the transposed A is a column of the stored one, so its kc values
            // lie next to each other.
            const double* src = A + pc + (ic + ip + i) * lda;
            if (i < h)
              for (size_t k = 0; k < kc; ++k) dst[k * mr + i] = src[k];
            else
              for (size_t k = 0; k < kc; ++k) dst[k * mr + i] = 0.0;
          }
        } else {
          for (size_t k = 0; k < kc; ++k, dst += mr) {
            const double* src = A + (ic + ip) + (pc + k) * lda;
            std::copy_n(src, h, dst);
            std::fill(dst + h, dst + mr, 0.0);
          }
        }
      }
      for (size_t jp = 0; jp < N; jp += nr)
        for (size_t ip = 0; ip < mc; ip += mr) {
          const size_t h = std::min(mr, mc - ip);
          // The tile's last column is jp + nr - 1, so a first row of jp + nr or more lies wholly
          // below the diagonal. Tiles that the diagonal cuts are computed whole, so with Upper
          // some cells below the diagonal near it are written too.
          if (Upper && ic + ip >= jp + nr) continue;  // every cell below the diagonal
          const bool own = direct && h == mr;
          // An in-place panel advances by lda per k and a packed one by mr. The sums start from
          // zero only in the first block of k; later blocks must continue from what is already in
          // C, or the earlier part of the product would be lost.
          G.Micro(kc, own ? A + (ic + ip) + pc * lda : ap + ip * kc, own ? lda : mr, bpc + jp * kc,
                  C + (ic + ip) + jp * ldc, ldc, h, std::min(nr, N - jp), Start && !Subtract && pc == 0, Subtract);
        }
    }
  }
}

// C := op(A) op(B), or C := C - op(A) op(B) with Subtract. C must not overlap A or B, because
// parts of it are written while later blocks still read the operands.
void Gemm(bool Subtract, size_t M, size_t N, size_t K, const double* A, size_t lda, bool ATrans, const double* B,
          size_t ldb, bool BTrans, double* C, size_t ldc) {
  if (M == 0 || N == 0) return;
  // An empty sum is zero, so C is cleared, while subtracting nothing leaves it alone. GemmPacked
  // would not do the clearing.
  if (K == 0) {
    if (!Subtract)
      for (size_t j = 0; j < N; ++j) std::fill(C + j * ldc, C + j * ldc + M, 0.0);
    return;
  }
  const TGemmKernel g = SelectGemmKernel();
  // nc is all of N or a whole number of panels, for example 12 * 340 = 4080 columns with the
  // AVX-512 kernel. The buffers are sized for the largest block and reused for each one.
  const size_t nc = std::min(N, g.nr * kNcPanels), kc0 = std::min(K, kKc);
  TWorkBuffer bp(PackedBSize(g, nc, kc0)), scratch(GemmScratchSize(g));
  for (size_t jc = 0; jc < N; jc += nc) {
    const size_t w = std::min(nc, N - jc);
    for (size_t pc = 0; pc < K; pc += kKc) {
      const size_t kc = std::min(kKc, K - pc);
      PackB(g, w, kc, BTrans ? B + jc + pc * ldb : B + pc + jc * ldb, ldb, BTrans, bp.get());
      // Each call covers at most kKc values of k, so its own pc stays 0; the Start argument is
      // what tells it whether C already holds earlier blocks.
      GemmPacked(g, Subtract, pc == 0, M, w, kc, ATrans ? A + pc : A + pc * lda, lda, ATrans, bp.get(), w, C + jc * ldc,
                 ldc, scratch.get());
    }
  }
}

// Applies Ops[0] to Ops[n - 1] in that order to the first rows rows of M, in place. Column indices
// are not checked, so they must lie inside M.
void ApplyRotations(double* M, size_t ld, size_t rows, const TRotation* Ops, size_t n) {
  if (n == 0 || rows == 0) return;
  SelectCpuPath(kRotations)(M, ld, rows, Ops, n);
}

}  // namespace qel::matrix_internal
