// The shifted sums of MeanVar: the baseline on two-lane registers, AVX2 on four-lane ones.
#include "qel/math/Qel_vector/internal/sums.h"

#include "qel/platform/rtl/simd.h"

namespace qel::vector_internal {

namespace {

TShiftedSums ShiftedSumsPortable(const double* x, size_t n) {
  const double k = x[0];
  const Lanes shift = {k, k};
  Lanes a[4] = {}, b[4] = {};
  size_t i = 0;
  for (; i + 8 <= n; i += 8)
    for (size_t j = 0; j < 4; ++j) {
      const Lanes d = LoadLanes(x + i + 2 * j) - shift;
      a[j] += d;
      b[j] += d * d;
    }
  TShiftedSums r(k, Total(a), Total(b));
  for (; i < n; ++i) r.Add(x[i]);
  return r;
}

#if QEL_CPU_X86
// (a[0] + a[1]) + (a[2] + a[3]) of Total, lane by lane, with a[0], a[1] the halves of Lo and a[2],
// a[3] those of Hi.
QEL_TARGET_V3 double TotalAvx2(__m256d Lo, __m256d Hi) {
  const __m128d t = _mm_add_pd(_mm_add_pd(_mm256_castpd256_pd128(Lo), _mm256_extractf128_pd(Lo, 1)),
                               _mm_add_pd(_mm256_castpd256_pd128(Hi), _mm256_extractf128_pd(Hi, 1)));
  return _mm_cvtsd_f64(t) + _mm_cvtsd_f64(_mm_unpackhi_pd(t, t));
}

QEL_TARGET_V3 TShiftedSums ShiftedSumsAvx2(const double* x, size_t n) {
  const double k = x[0];
  const __m256d shift = _mm256_set1_pd(k);
  __m256d a0 = _mm256_setzero_pd(), a1 = a0, b0 = a0, b1 = a0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256d d0 = _mm256_sub_pd(_mm256_loadu_pd(x + i), shift);
    const __m256d d1 = _mm256_sub_pd(_mm256_loadu_pd(x + i + 4), shift);
    a0 = _mm256_add_pd(a0, d0);
    a1 = _mm256_add_pd(a1, d1);
    b0 = _mm256_add_pd(b0, _mm256_mul_pd(d0, d0));
    b1 = _mm256_add_pd(b1, _mm256_mul_pd(d1, d1));
  }
  TShiftedSums r(k, TotalAvx2(a0, a1), TotalAvx2(b0, b1));
  for (; i < n; ++i) r.Add(x[i]);
  return r;
}
#endif

constexpr TCpuPath<TShiftedSums(const double*, size_t)> kShiftedSums[] = {
#if QEL_CPU_X86
    {kCpuV3, &ShiftedSumsAvx2},
#endif
    {kCpuBaseline, &ShiftedSumsPortable}};

}  // namespace

TShiftedSums ShiftedSumsOf(const double* x, size_t n) { return SelectCpuPath(kShiftedSums)(x, n); }

}  // namespace qel::vector_internal
