#include "qel/math/Qel_vector/internal/combsort.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#define QEL_VECTOR_X86 1
#endif

namespace qel::vector_internal {

namespace {

// A pair (a at i, b at i + gap) is exchanged only when strictly out of order.
template <bool Asc, class T>
bool OutOfOrder(T a, T b) {
  return Asc ? b < a : a < b;
}

// x < y ? x : y and x > y ? x : y exactly (NaN and signed zeros included), without a branch.
template <class T>
T Lesser(T x, T y) {
  return x < y ? x : y;
}
template <class T>
T Greater(T x, T y) {
  return x > y ? x : y;
}
#if QEL_VECTOR_X86
template <>
double Lesser(double x, double y) {
  return _mm_cvtsd_f64(_mm_min_sd(_mm_set_sd(x), _mm_set_sd(y)));
}
template <>
double Greater(double x, double y) {
  return _mm_cvtsd_f64(_mm_max_sd(_mm_set_sd(x), _mm_set_sd(y)));
}
#endif

// One pass of gap g over i = from .. end - 1, element by element but without a branch on the
// comparison (half of which would be mispredicted on random data).
template <bool Asc, class T>
bool ScalarPass(T* d, size_t from, size_t end, size_t g) {
  bool swapped = false;
  for (size_t i = from; i < end; ++i) {
    const T a = d[i], b = d[i + g];
    swapped |= OutOfOrder<Asc>(a, b);
    if constexpr (Asc) {
      d[i] = Lesser(b, a);
      d[i + g] = Greater(a, b);
    } else {
      d[i] = Greater(b, a);
      d[i + g] = Lesser(a, b);
    }
  }
  return swapped;
}

// First i in from .. last - 1 whose pair (i, i + 1) is out of order; last when there is none.
template <bool Asc, class T>
size_t ScalarScan(const T* d, size_t from, size_t last) {
  size_t i = from;
  while (i < last && !OutOfOrder<Asc>(d[i], d[i + 1])) ++i;
  return i;
}

// A pass of gap 1 leaves every ordered stretch as it is (the element carried up is the one
// already there), so only the disordered stretches run the carrying loop; Scan finds them.
// After a step that exchanges nothing the carried element is again the one in place.
template <bool Asc, class T, class Scan>
bool BubblePass(T* d, size_t n, Scan scan) {
  const size_t last = n - 1;
  bool swapped = false;
  size_t i = 0;
  for (;;) {
    i = scan(d, i, last);
    if (i >= last) return swapped;
    swapped = true;
    const T carry = d[i];
    for (;;) {
      const T b = d[i + 1];
      if (!OutOfOrder<Asc>(carry, b)) {
        d[i++] = carry;
        break;
      }
      d[i++] = b;
      if (i == last) {
        d[last] = carry;
        return true;
      }
    }
  }
}

template <bool Asc, class T, class Pass, class Scan>
void Kernel(T* d, size_t n, Pass pass, Scan scan) {
  if (n < 2) return;
  int64_t gap = static_cast<int64_t>(n) - 1;
  bool swapped;
  do {
    gap = gap * 10000 / 13000;
    if (gap == 0) gap = 1;
    const size_t g = static_cast<size_t>(gap);
    swapped = g == 1 ? BubblePass<Asc>(d, n, scan) : pass(d, n - g, g);
  } while (gap != 1 || swapped);
}

// Baseline kernels (SSE2 on x86-64): whole registers wherever the gap spans one; a register
// covers positions i .. i + w - 1, which an earlier pass step with a gap >= w has finished.
// Each stretch of g positions starts its registers afresh at a multiple of g, so that a load at
// i reads exactly what the store at i - g + g wrote (a load straddling two stores would wait
// for them to reach the cache).

#if QEL_VECTOR_X86
template <bool Asc>
bool PassSse2(double* d, size_t end, size_t g) {
  __m128d any = _mm_setzero_pd();
  bool tail = false;
  for (size_t s = 0; s < end; s += g) {
    const size_t stop = std::min(s + g, end);
    size_t i = s;
    for (; i + 2 <= stop; i += 2) {
      const __m128d a = _mm_loadu_pd(d + i), b = _mm_loadu_pd(d + i + g);
      if constexpr (Asc) {
        _mm_storeu_pd(d + i, _mm_min_pd(b, a));
        _mm_storeu_pd(d + i + g, _mm_max_pd(a, b));
        any = _mm_or_pd(any, _mm_cmplt_pd(b, a));
      } else {
        _mm_storeu_pd(d + i, _mm_max_pd(b, a));
        _mm_storeu_pd(d + i + g, _mm_min_pd(a, b));
        any = _mm_or_pd(any, _mm_cmplt_pd(a, b));
      }
    }
    tail |= ScalarPass<Asc>(d, i, stop, g);
  }
  return tail || _mm_movemask_pd(any) != 0;
}

template <bool Asc>
size_t ScanSse2(const double* d, size_t from, size_t last) {
  size_t i = from;
  for (; i + 2 <= last; i += 2) {
    const __m128d a = _mm_loadu_pd(d + i), b = _mm_loadu_pd(d + i + 1);
    const int m = _mm_movemask_pd(Asc ? _mm_cmplt_pd(b, a) : _mm_cmplt_pd(a, b));
    if (m != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(m)));
  }
  return ScalarScan<Asc>(d, i, last);
}

// Exchange where the mask is set: d[i] := b, d[i + g] := a.
inline __m128i Select(__m128i mask, __m128i x, __m128i y) {
  return _mm_or_si128(_mm_and_si128(mask, x), _mm_andnot_si128(mask, y));
}

template <bool Asc>
bool PassSse2(int32_t* d, size_t end, size_t g) {
  if (g < 4) return ScalarPass<Asc>(d, 0, end, g);
  __m128i any = _mm_setzero_si128();
  bool tail = false;
  for (size_t s = 0; s < end; s += g) {
    const size_t stop = std::min(s + g, end);
    size_t i = s;
    for (; i + 4 <= stop; i += 4) {
      auto* pa = reinterpret_cast<__m128i*>(d + i);
      auto* pb = reinterpret_cast<__m128i*>(d + i + g);
      const __m128i a = _mm_loadu_si128(pa), b = _mm_loadu_si128(pb);
      const __m128i m = Asc ? _mm_cmpgt_epi32(a, b) : _mm_cmpgt_epi32(b, a);
      _mm_storeu_si128(pa, Select(m, b, a));
      _mm_storeu_si128(pb, Select(m, a, b));
      any = _mm_or_si128(any, m);
    }
    tail |= ScalarPass<Asc>(d, i, stop, g);
  }
  return tail || _mm_movemask_epi8(any) != 0;
}

template <bool Asc>
size_t ScanSse2(const int32_t* d, size_t from, size_t last) {
  size_t i = from;
  for (; i + 4 <= last; i += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i + 1));
    const int m = _mm_movemask_ps(_mm_castsi128_ps(Asc ? _mm_cmpgt_epi32(a, b) : _mm_cmpgt_epi32(b, a)));
    if (m != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(m)));
  }
  return ScalarScan<Asc>(d, i, last);
}

// AVX2 kernels: four doubles or eight integers per register.

template <bool Asc>
__attribute__((target("avx2"))) bool PassAvx2(double* d, size_t end, size_t g) {
  if (g < 4) return PassSse2<Asc>(d, end, g);
  __m256d any = _mm256_setzero_pd();
  bool tail = false;
  for (size_t s = 0; s < end; s += g) {
    const size_t stop = std::min(s + g, end);
    size_t i = s;
    for (; i + 4 <= stop; i += 4) {
      const __m256d a = _mm256_loadu_pd(d + i), b = _mm256_loadu_pd(d + i + g);
      if constexpr (Asc) {
        _mm256_storeu_pd(d + i, _mm256_min_pd(b, a));
        _mm256_storeu_pd(d + i + g, _mm256_max_pd(a, b));
        any = _mm256_or_pd(any, _mm256_cmp_pd(b, a, _CMP_LT_OQ));
      } else {
        _mm256_storeu_pd(d + i, _mm256_max_pd(b, a));
        _mm256_storeu_pd(d + i + g, _mm256_min_pd(a, b));
        any = _mm256_or_pd(any, _mm256_cmp_pd(a, b, _CMP_LT_OQ));
      }
    }
    tail |= ScalarPass<Asc>(d, i, stop, g);
  }
  return tail || _mm256_movemask_pd(any) != 0;
}

template <bool Asc>
__attribute__((target("avx2"))) size_t ScanAvx2(const double* d, size_t from, size_t last) {
  size_t i = from;
  for (; i + 4 <= last; i += 4) {
    const __m256d a = _mm256_loadu_pd(d + i), b = _mm256_loadu_pd(d + i + 1);
    const int m = _mm256_movemask_pd(Asc ? _mm256_cmp_pd(b, a, _CMP_LT_OQ) : _mm256_cmp_pd(a, b, _CMP_LT_OQ));
    if (m != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(m)));
  }
  return ScanSse2<Asc>(d, i, last);
}

template <bool Asc>
__attribute__((target("avx2"))) bool PassAvx2(int32_t* d, size_t end, size_t g) {
  if (g < 8) return PassSse2<Asc>(d, end, g);
  __m256i any = _mm256_setzero_si256();
  bool tail = false;
  for (size_t s = 0; s < end; s += g) {
    const size_t stop = std::min(s + g, end);
    size_t i = s;
    for (; i + 8 <= stop; i += 8) {
      auto* pa = reinterpret_cast<__m256i*>(d + i);
      auto* pb = reinterpret_cast<__m256i*>(d + i + g);
      const __m256i a = _mm256_loadu_si256(pa), b = _mm256_loadu_si256(pb);
      if constexpr (Asc) {
        _mm256_storeu_si256(pa, _mm256_min_epi32(a, b));
        _mm256_storeu_si256(pb, _mm256_max_epi32(a, b));
        any = _mm256_or_si256(any, _mm256_cmpgt_epi32(a, b));
      } else {
        _mm256_storeu_si256(pa, _mm256_max_epi32(a, b));
        _mm256_storeu_si256(pb, _mm256_min_epi32(a, b));
        any = _mm256_or_si256(any, _mm256_cmpgt_epi32(b, a));
      }
    }
    tail |= ScalarPass<Asc>(d, i, stop, g);
  }
  return tail || !_mm256_testz_si256(any, any);
}

template <bool Asc>
__attribute__((target("avx2"))) size_t ScanAvx2(const int32_t* d, size_t from, size_t last) {
  size_t i = from;
  for (; i + 8 <= last; i += 8) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i + 1));
    const __m256i m = Asc ? _mm256_cmpgt_epi32(a, b) : _mm256_cmpgt_epi32(b, a);
    const int bits = _mm256_movemask_ps(_mm256_castsi256_ps(m));
    if (bits != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(bits)));
  }
  return ScanSse2<Asc>(d, i, last);
}

template <bool Asc, class T>
void BaselineKernel(T* d, size_t n) {
  Kernel<Asc>(
      d, n, [](T* p, size_t end, size_t g) { return PassSse2<Asc>(p, end, g); },
      [](const T* p, size_t from, size_t last) { return ScanSse2<Asc>(p, from, last); });
}
template <bool Asc, class T>
void Avx2Kernel(T* d, size_t n) {
  Kernel<Asc>(
      d, n, [](T* p, size_t end, size_t g) { return PassAvx2<Asc>(p, end, g); },
      [](const T* p, size_t from, size_t last) { return ScanAvx2<Asc>(p, from, last); });
}
#else
template <bool Asc, class T>
void BaselineKernel(T* d, size_t n) {
  Kernel<Asc>(
      d, n, [](T* p, size_t end, size_t g) { return ScalarPass<Asc>(p, 0, end, g); },
      [](const T* p, size_t from, size_t last) { return ScalarScan<Asc>(p, from, last); });
}
template <bool Asc, class T>
void Avx2Kernel(T* d, size_t n) {
  BaselineKernel<Asc>(d, n);
}
#endif

template <class T>
void Baseline(T* d, size_t n, bool Ascending) {
  if (Ascending)
    BaselineKernel<true>(d, n);
  else
    BaselineKernel<false>(d, n);
}
template <class T>
void Avx2(T* d, size_t n, bool Ascending) {
  if (Ascending)
    Avx2Kernel<true>(d, n);
  else
    Avx2Kernel<false>(d, n);
}

}  // namespace

bool HasAvx2() {
#if QEL_VECTOR_X86
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

void CombSortBaseline(double* d, size_t n, bool Ascending) { Baseline(d, n, Ascending); }
void CombSortBaseline(int32_t* d, size_t n, bool Ascending) { Baseline(d, n, Ascending); }
void CombSortAvx2(double* d, size_t n, bool Ascending) { Avx2(d, n, Ascending); }
void CombSortAvx2(int32_t* d, size_t n, bool Ascending) { Avx2(d, n, Ascending); }

void CombSort(double* d, size_t n, bool Ascending) {
  if (HasAvx2())
    Avx2(d, n, Ascending);
  else
    Baseline(d, n, Ascending);
}
void CombSort(int32_t* d, size_t n, bool Ascending) {
  if (HasAvx2())
    Avx2(d, n, Ascending);
  else
    Baseline(d, n, Ascending);
}

}  // namespace qel::vector_internal
