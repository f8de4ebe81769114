// The comb sort of keys with positions (internal/sortkernels.h): portable passes and AVX2
// passes for gaps of four and more, which make the same exchanges.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "qel/math/Qel_datatable/internal/sortkernels.h"
#include "qel/platform/rtl/simd.h"

namespace qel::datatable_internal {

namespace {

// One step of a pass: entries i and j change places when strictly out of order.
inline bool CombStepWithPosition(double* Keys, int32_t* Pos, size_t i, size_t j, bool Ascending) {
  const double a = Keys[i], b = Keys[j];
  if (!(Ascending ? a > b : a < b)) return false;
  Keys[i] = b;
  Keys[j] = a;
  std::swap(Pos[i], Pos[j]);
  return true;
}

bool CombPassPortable(double* Keys, int32_t* Pos, size_t n, size_t Gap, bool Ascending) {
  bool exchanged = false;
  for (size_t i = 0; i + Gap < n; ++i) exchanged |= CombStepWithPosition(Keys, Pos, i, i + Gap, Ascending);
  return exchanged;
}

#if QEL_CPU_X86
// Four steps at once need Gap >= 4: none of them then reads what another writes. The steps run
// in blocks that start at every multiple of the gap, so each group of four loads exactly what
// one earlier group stored (the processor forwards it) and the single steps take the rest.
QEL_TARGET_V3 bool CombPassAvx2(double* Keys, int32_t* Pos, size_t n, size_t Gap, bool Ascending) {
  bool exchanged = false;
  const __m256i lowHalves = _mm256_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0);
  __m256d any = _mm256_setzero_pd();
  const size_t last = n - Gap;  // steps i < last
  for (size_t start = 0; start < last; start += Gap) {
    const size_t end = std::min(start + Gap, last);
    size_t i = start;
    for (; i + 4 <= end; i += 4) {
      const __m256d a = _mm256_loadu_pd(Keys + i);
      const __m256d b = _mm256_loadu_pd(Keys + i + Gap);
      const __m256d swap = Ascending ? _mm256_cmp_pd(a, b, _CMP_GT_OQ) : _mm256_cmp_pd(a, b, _CMP_LT_OQ);
      _mm256_storeu_pd(Keys + i, _mm256_blendv_pd(a, b, swap));
      _mm256_storeu_pd(Keys + i + Gap, _mm256_blendv_pd(b, a, swap));
      const __m128i m = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(swap), lowHalves));
      const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Pos + i));
      const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Pos + i + Gap));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(Pos + i), _mm_blendv_epi8(pa, pb, m));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(Pos + i + Gap), _mm_blendv_epi8(pb, pa, m));
      any = _mm256_or_pd(any, swap);
    }
    for (; i < end; ++i) exchanged |= CombStepWithPosition(Keys, Pos, i, i + Gap, Ascending);
  }
  return exchanged || _mm256_movemask_pd(any) != 0;
}
#endif

using TPositionCombPass = bool(double*, int32_t*, size_t, size_t, bool);

constexpr TCpuPath<TPositionCombPass> kWideCombPass[] = {
#if QEL_CPU_X86
    {kCpuV3, &CombPassAvx2},
#endif
    {kCpuBaseline, &CombPassPortable}};

}  // namespace

bool CombSortKeysWithPositions(double* Keys, int32_t* Pos, size_t n, bool Ascending) {
  if (n < 2) return false;
  TPositionCombPass* wide = SelectCpuPath(kWideCombPass);
  int64_t gap = static_cast<int64_t>(n) - 1;
  bool moved = false, exchanged;
  do {
    gap = NextCombGap(gap);
    const auto g = static_cast<size_t>(gap);
    exchanged = (g >= 4 ? wide : &CombPassPortable)(Keys, Pos, n, g, Ascending);
    moved |= exchanged;
  } while (gap > 1 || exchanged);
  return moved;
}

}  // namespace qel::datatable_internal
