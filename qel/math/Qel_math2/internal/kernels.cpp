#include "qel/math/Qel_math2/internal/kernels.h"

#include <algorithm>

#include "qel/platform/rtl/simd.h"

namespace qel::math2_internal {

namespace {

// Y(k, c) of the packed block.
inline double CovarPackedCell(const double* Yp, size_t n, size_t k, size_t c) {
  return Yp[(c / 8) * 8 * n + k * 8 + c % 8];
}

void CrossProductsBaseline(const double* Yp, size_t n, size_t i0, size_t i1, bool Diff, double* C, size_t ldc) {
  for (size_t i = i0; i < i1; ++i)
    for (size_t j = 0; j <= i; ++j) {
      double acc = 0.0;
      for (size_t k = 0; k < n; ++k) {
        const double a = CovarPackedCell(Yp, n, k, i), b = CovarPackedCell(Yp, n, k, j);
        if (Diff) {
          const double d = b - a;
          acc = std::fma(d, d, acc);
        } else {
          acc = std::fma(a, b, acc);
        }
      }
      C[(i - i0) * ldc + j] = acc;
    }
}

#if QEL_CPU_X86

// One step of a tile row: the two sums of row x against the columns b0, b1.
template <bool Diff>
QEL_TARGET_V3 inline void CrossStepAvx2(__m256d x, __m256d b0, __m256d b1, __m256d& c0, __m256d& c1) {
  if (Diff) {
    const __m256d d0 = _mm256_sub_pd(b0, x), d1 = _mm256_sub_pd(b1, x);
    c0 = _mm256_fmadd_pd(d0, d0, c0);
    c1 = _mm256_fmadd_pd(d1, d1, c1);
  } else {
    c0 = _mm256_fmadd_pd(x, b0, c0);
    c1 = _mm256_fmadd_pd(x, b1, c1);
  }
}

// A tile of 4 rows i x 8 columns j over k0 .. k0 + kc - 1: a points at Y(k0, i) (rows i .. i + 3
// at a[0..3] of every group of 8), b at Y(k0, j); the sums go on from C unless First. The eight
// sums are named, so that they stay in registers.
template <bool Diff>
QEL_TARGET_V3 void CrossTileAvx2(size_t kc, const double* a, const double* b, double* C, size_t ldc, bool First) {
  __m256d c00, c01, c10, c11, c20, c21, c30, c31;
  if (First) {
    c00 = c01 = c10 = c11 = c20 = c21 = c30 = c31 = _mm256_setzero_pd();
  } else {
    c00 = _mm256_loadu_pd(C), c01 = _mm256_loadu_pd(C + 4);
    c10 = _mm256_loadu_pd(C + ldc), c11 = _mm256_loadu_pd(C + ldc + 4);
    c20 = _mm256_loadu_pd(C + 2 * ldc), c21 = _mm256_loadu_pd(C + 2 * ldc + 4);
    c30 = _mm256_loadu_pd(C + 3 * ldc), c31 = _mm256_loadu_pd(C + 3 * ldc + 4);
  }
  for (size_t k = 0; k < kc; ++k) {
    const __m256d b0 = _mm256_loadu_pd(b + 8 * k), b1 = _mm256_loadu_pd(b + 8 * k + 4);
    const double* ak = a + 8 * k;
    CrossStepAvx2<Diff>(_mm256_broadcast_sd(ak), b0, b1, c00, c01);
    CrossStepAvx2<Diff>(_mm256_broadcast_sd(ak + 1), b0, b1, c10, c11);
    CrossStepAvx2<Diff>(_mm256_broadcast_sd(ak + 2), b0, b1, c20, c21);
    CrossStepAvx2<Diff>(_mm256_broadcast_sd(ak + 3), b0, b1, c30, c31);
  }
  _mm256_storeu_pd(C, c00);
  _mm256_storeu_pd(C + 4, c01);
  _mm256_storeu_pd(C + ldc, c10);
  _mm256_storeu_pd(C + ldc + 4, c11);
  _mm256_storeu_pd(C + 2 * ldc, c20);
  _mm256_storeu_pd(C + 2 * ldc + 4, c21);
  _mm256_storeu_pd(C + 3 * ldc, c30);
  _mm256_storeu_pd(C + 3 * ldc + 4, c31);
}

QEL_TARGET_V3 void CrossProductsAvx2(const double* Yp, size_t n, size_t i0, size_t i1, bool Diff, double* C,
                                     size_t ldc) {
  constexpr size_t kKc = 256;
  const size_t panels = (i1 + 7) / 8;
  for (size_t k0 = 0; k0 < n; k0 += kKc) {
    const size_t kc = std::min(kKc, n - k0);
    for (size_t jp = 0; jp < panels; ++jp) {
      const double* b = Yp + jp * 8 * n + k0 * 8;
      for (size_t i = i0; i < i1; i += 4) {
        if (jp * 8 > i + 3) continue;  // every cell of the tile lies above the diagonal
        const double* a = Yp + (i / 8) * 8 * n + k0 * 8 + i % 8;
        double* c = C + (i - i0) * ldc + jp * 8;
        if (Diff)
          CrossTileAvx2<true>(kc, a, b, c, ldc, k0 == 0);
        else
          CrossTileAvx2<false>(kc, a, b, c, ldc, k0 == 0);
      }
    }
  }
}

#endif

}  // namespace

TCrossProducts* SelectCrossProducts() {
  static constexpr TCpuPath<TCrossProducts> kPaths[] = {
#if QEL_CPU_X86
    {kCpuV3, &CrossProductsAvx2},
#endif
    {kCpuBaseline, &CrossProductsBaseline}
  };
  return SelectCpuPath(kPaths);
}

}  // namespace qel::math2_internal
