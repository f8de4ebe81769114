#include "qel/math/Qel_math1/sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "qel/math/Qel_math1/internal/combplan.h"
#include "qel/platform/rtl/simd.h"

namespace qel {

namespace {

// One step of the progress protocol per pass; the sorts never poll the abort flag.
void StepProgress() {
  const double state = ProcStat.fetch_add(1.0) + 1.0;
  if (const FeedBackProcType feedback = MathFeedBackProc) feedback(state);
}

// Lesser(x, y) = x < y ? x : y and Greater(x, y) = x > y ? x : y, exactly (NaN and signed
// zeros included) and without a branch. GCC compiles the plain conditional on doubles to a
// jump, which at the wide gaps of random data is mispredicted half of the time.
template <class T>
T Lesser(T x, T y) {
  return x < y ? x : y;
}
template <class T>
T Greater(T x, T y) {
  return x > y ? x : y;
}
#if defined(__SSE2__)
template <>
double Lesser(double x, double y) {
  return _mm_cvtsd_f64(_mm_min_sd(_mm_set_sd(x), _mm_set_sd(y)));
}
template <>
double Greater(double x, double y) {
  return _mm_cvtsd_f64(_mm_max_sd(_mm_set_sd(x), _mm_set_sd(y)));
}
template <>
float Lesser(float x, float y) {
  return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(x), _mm_set_ss(y)));
}
template <>
float Greater(float x, float y) {
  return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(x), _mm_set_ss(y)));
}
#endif

// ---------------------------------------------------------------------------------------------
// Comb passes on vectors. A pass compares d[i] with d[i + g] for i = 0, 1, ... in turn; when the
// gap g is at least the vector width W, the W steps from i on read nothing that the steps
// before them have not finished writing and write nothing that they read, so they can run as
// one: the same exchanges, the same result. Lesser(x, y) is exactly MIN(x, y) of the
// processor and Greater(x, y) exactly MAX(x, y), NaN and signed zeros included.
//
// Lane operations per element type and register width; each works within its target.

struct D128 {
  using T = double;
  using V = __m128d;
  static constexpr size_t W = 2;
  static V Load(const T* p) { return _mm_loadu_pd(p); }
  static void Store(T* p, V v) { _mm_storeu_pd(p, v); }
  static V Min(V x, V y) { return _mm_min_pd(x, y); }
  static V Max(V x, V y) { return _mm_max_pd(x, y); }
  static unsigned Less(V x, V y) { return static_cast<unsigned>(_mm_movemask_pd(_mm_cmplt_pd(x, y))); }
};
struct F128 {
  using T = float;
  using V = __m128;
  static constexpr size_t W = 4;
  static V Load(const T* p) { return _mm_loadu_ps(p); }
  static void Store(T* p, V v) { _mm_storeu_ps(p, v); }
  static V Min(V x, V y) { return _mm_min_ps(x, y); }
  static V Max(V x, V y) { return _mm_max_ps(x, y); }
  static unsigned Less(V x, V y) { return static_cast<unsigned>(_mm_movemask_ps(_mm_cmplt_ps(x, y))); }
};
// SSE2 has no 32-bit integer minimum: selected by the comparison.
struct I128 {
  using T = int32_t;
  using V = __m128i;
  static constexpr size_t W = 4;
  static V Load(const T* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
  static void Store(T* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
  static V Select(V m, V x, V y) { return _mm_or_si128(_mm_and_si128(m, x), _mm_andnot_si128(m, y)); }
  static V Min(V x, V y) { return Select(_mm_cmplt_epi32(x, y), x, y); }
  static V Max(V x, V y) { return Select(_mm_cmpgt_epi32(x, y), x, y); }
  static unsigned Less(V x, V y) {
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(x, y))));
  }
};

#if QEL_CPU_X86
// The 256-bit lanes also serve the chains (see CombChains): lane permutations on 32-bit
// halves (a double lane is moved as its two halves), blends by lane masks held as vectors.
using TLaneMask256 = std::array<int32_t, 8>;
// All bits of the 32-bit halves of each lane whose bit is set, Halves halves per lane.
constexpr TLaneMask256 LaneMask256(unsigned Bits, size_t Halves) {
  TLaneMask256 m{};
  for (size_t j = 0; j < 8; ++j) m[j] = (Bits >> (j / Halves)) & 1 ? -1 : 0;
  return m;
}
QEL_TARGET_V3 inline __m256i Load256(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
// Lane j of the result: x[From[j]], or y[j] where Take has no bits.
QEL_TARGET_V3 inline __m256 Permute256(__m256 y, __m256 Take, __m256i From, __m256 x) {
  return _mm256_blendv_ps(y, _mm256_permutevar8x32_ps(x, From), Take);
}
// The first k lanes of 32-bit halves, for the masked stores.
QEL_TARGET_V3 inline __m256i FirstHalves256(size_t k) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(k)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

struct D256 {
  using T = double;
  using V = __m256d;
  using M = TLaneMask256;
  using Idx = uint64_t;  // the numbers of the lane's two halves
  static constexpr size_t W = 4;
  static constexpr Idx Lane(size_t k) { return 2 * k | (2 * k + 1) << 32; }
  static constexpr M Mask(unsigned Bits) { return LaneMask256(Bits, 2); }
  using IdxV = __m256i;
  using MaskV = __m256;
  QEL_TARGET_V3 static IdxV Index(const Idx* From) { return Load256(From); }
  QEL_TARGET_V3 static MaskV Lanes(const M& Take) { return _mm256_castsi256_ps(Load256(Take.data())); }
  QEL_TARGET_V3 static V Load(const T* p) { return _mm256_loadu_pd(p); }
  QEL_TARGET_V3 static void Store(T* p, V v) { _mm256_storeu_pd(p, v); }
  QEL_TARGET_V3 static void StoreFirst(T* p, V v, size_t k) { _mm256_maskstore_pd(p, FirstHalves256(2 * k), v); }
  QEL_TARGET_V3 static V Min(V x, V y) { return _mm256_min_pd(x, y); }
  QEL_TARGET_V3 static V Max(V x, V y) { return _mm256_max_pd(x, y); }
  QEL_TARGET_V3 static unsigned Less(V x, V y) {
    return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(x, y, _CMP_LT_OQ)));
  }
  QEL_TARGET_V3 static bool AnyNaN(V x) { return _mm256_movemask_pd(_mm256_cmp_pd(x, x, _CMP_UNORD_Q)) != 0; }
  QEL_TARGET_V3 static V Lowest() { return _mm256_set1_pd(-std::numeric_limits<double>::infinity()); }
  QEL_TARGET_V3 static V Highest() { return _mm256_set1_pd(std::numeric_limits<double>::infinity()); }
  QEL_TARGET_V3 static V Permute(IdxV From, V x) {
    return _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_castpd_ps(x), From));
  }
  QEL_TARGET_V3 static V Permute(V y, MaskV Take, IdxV From, V x) {
    return _mm256_castps_pd(Permute256(_mm256_castpd_ps(y), Take, From, _mm256_castpd_ps(x)));
  }
};
struct F256 {
  using T = float;
  using V = __m256;
  using M = TLaneMask256;
  using Idx = uint32_t;
  static constexpr size_t W = 8;
  static constexpr Idx Lane(size_t k) { return static_cast<Idx>(k); }
  static constexpr M Mask(unsigned Bits) { return LaneMask256(Bits, 1); }
  using IdxV = __m256i;
  using MaskV = __m256;
  QEL_TARGET_V3 static IdxV Index(const Idx* From) { return Load256(From); }
  QEL_TARGET_V3 static MaskV Lanes(const M& Take) { return _mm256_castsi256_ps(Load256(Take.data())); }
  QEL_TARGET_V3 static V Load(const T* p) { return _mm256_loadu_ps(p); }
  QEL_TARGET_V3 static void Store(T* p, V v) { _mm256_storeu_ps(p, v); }
  QEL_TARGET_V3 static void StoreFirst(T* p, V v, size_t k) { _mm256_maskstore_ps(p, FirstHalves256(k), v); }
  QEL_TARGET_V3 static V Min(V x, V y) { return _mm256_min_ps(x, y); }
  QEL_TARGET_V3 static V Max(V x, V y) { return _mm256_max_ps(x, y); }
  QEL_TARGET_V3 static unsigned Less(V x, V y) {
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(x, y, _CMP_LT_OQ)));
  }
  QEL_TARGET_V3 static bool AnyNaN(V x) { return _mm256_movemask_ps(_mm256_cmp_ps(x, x, _CMP_UNORD_Q)) != 0; }
  QEL_TARGET_V3 static V Lowest() { return _mm256_set1_ps(-std::numeric_limits<float>::infinity()); }
  QEL_TARGET_V3 static V Highest() { return _mm256_set1_ps(std::numeric_limits<float>::infinity()); }
  QEL_TARGET_V3 static V Permute(IdxV From, V x) { return _mm256_permutevar8x32_ps(x, From); }
  QEL_TARGET_V3 static V Permute(V y, MaskV Take, IdxV From, V x) { return Permute256(y, Take, From, x); }
};
struct I256 {
  using T = int32_t;
  using V = __m256i;
  using M = TLaneMask256;
  using Idx = uint32_t;
  static constexpr size_t W = 8;
  static constexpr Idx Lane(size_t k) { return static_cast<Idx>(k); }
  static constexpr M Mask(unsigned Bits) { return LaneMask256(Bits, 1); }
  using IdxV = __m256i;
  using MaskV = __m256;
  QEL_TARGET_V3 static IdxV Index(const Idx* From) { return Load256(From); }
  QEL_TARGET_V3 static MaskV Lanes(const M& Take) { return _mm256_castsi256_ps(Load256(Take.data())); }
  QEL_TARGET_V3 static V Load(const T* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
  QEL_TARGET_V3 static void Store(T* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
  QEL_TARGET_V3 static void StoreFirst(T* p, V v, size_t k) { _mm256_maskstore_epi32(p, FirstHalves256(k), v); }
  QEL_TARGET_V3 static V Min(V x, V y) { return _mm256_min_epi32(x, y); }
  QEL_TARGET_V3 static V Max(V x, V y) { return _mm256_max_epi32(x, y); }
  QEL_TARGET_V3 static unsigned Less(V x, V y) {
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(y, x))));
  }
  QEL_TARGET_V3 static bool AnyNaN(V) { return false; }
  QEL_TARGET_V3 static V Lowest() { return _mm256_set1_epi32(INT32_MIN); }
  QEL_TARGET_V3 static V Highest() { return _mm256_set1_epi32(INT32_MAX); }
  QEL_TARGET_V3 static V Permute(IdxV From, V x) { return _mm256_permutevar8x32_epi32(x, From); }
  QEL_TARGET_V3 static V Permute(V y, MaskV Take, IdxV From, V x) {
    return _mm256_castps_si256(Permute256(_mm256_castsi256_ps(y), Take, From, _mm256_castsi256_ps(x)));
  }
};
// The 512-bit lanes also serve the passes with gaps below their width (see CombChains):
// lane permutations by index vectors, masked blends and stores, and the value that neither
// Lesser nor Greater ever takes over another (Lowest for Greater, Highest for Lesser).
struct D512 {
  using T = double;
  using V = __m512d;
  using M = __mmask8;
  using Idx = uint64_t;  // lane numbers of the permutes, one per lane
  static constexpr Idx Lane(size_t k) { return k; }
  static constexpr M Mask(unsigned Bits) { return static_cast<M>(Bits); }
  using IdxV = __m512i;
  using MaskV = M;
  static constexpr size_t W = 8;
  QEL_TARGET_V4 static V Load(const T* p) { return _mm512_loadu_pd(p); }
  QEL_TARGET_V4 static void Store(T* p, V v) { _mm512_storeu_pd(p, v); }
  QEL_TARGET_V4 static void StoreFirst(T* p, V v, size_t k) { _mm512_mask_storeu_pd(p, LowMask(k), v); }
  QEL_TARGET_V4 static V Min(V x, V y) { return _mm512_min_pd(x, y); }
  QEL_TARGET_V4 static V Max(V x, V y) { return _mm512_max_pd(x, y); }
  QEL_TARGET_V4 static unsigned Less(V x, V y) { return _mm512_cmp_pd_mask(x, y, _CMP_LT_OQ); }
  QEL_TARGET_V4 static bool AnyNaN(V x) { return _mm512_cmp_pd_mask(x, x, _CMP_UNORD_Q) != 0; }
  QEL_TARGET_V4 static V Lowest() { return _mm512_set1_pd(-std::numeric_limits<double>::infinity()); }
  QEL_TARGET_V4 static V Highest() { return _mm512_set1_pd(std::numeric_limits<double>::infinity()); }
  QEL_TARGET_V4 static M LowMask(size_t k) { return static_cast<M>((1u << k) - 1); }
  // Lane j of the result: x[From[j]], or y[j] where Take has no bit.
  QEL_TARGET_V4 static V Permute(IdxV From, V x) { return _mm512_permutexvar_pd(From, x); }
  QEL_TARGET_V4 static V Permute(V y, MaskV Take, IdxV From, V x) {
    return _mm512_mask_permutexvar_pd(y, Take, From, x);
  }
  QEL_TARGET_V4 static IdxV Index(const Idx* From) { return _mm512_loadu_si512(From); }
  QEL_TARGET_V4 static MaskV Lanes(M Take) { return Take; }
};
struct F512 {
  using T = float;
  using V = __m512;
  using M = __mmask16;
  using Idx = uint32_t;
  static constexpr Idx Lane(size_t k) { return static_cast<Idx>(k); }
  static constexpr M Mask(unsigned Bits) { return static_cast<M>(Bits); }
  using IdxV = __m512i;
  using MaskV = M;
  static constexpr size_t W = 16;
  QEL_TARGET_V4 static V Load(const T* p) { return _mm512_loadu_ps(p); }
  QEL_TARGET_V4 static void Store(T* p, V v) { _mm512_storeu_ps(p, v); }
  QEL_TARGET_V4 static void StoreFirst(T* p, V v, size_t k) { _mm512_mask_storeu_ps(p, LowMask(k), v); }
  QEL_TARGET_V4 static V Min(V x, V y) { return _mm512_min_ps(x, y); }
  QEL_TARGET_V4 static V Max(V x, V y) { return _mm512_max_ps(x, y); }
  QEL_TARGET_V4 static unsigned Less(V x, V y) { return _mm512_cmp_ps_mask(x, y, _CMP_LT_OQ); }
  QEL_TARGET_V4 static bool AnyNaN(V x) { return _mm512_cmp_ps_mask(x, x, _CMP_UNORD_Q) != 0; }
  QEL_TARGET_V4 static V Lowest() { return _mm512_set1_ps(-std::numeric_limits<float>::infinity()); }
  QEL_TARGET_V4 static V Highest() { return _mm512_set1_ps(std::numeric_limits<float>::infinity()); }
  QEL_TARGET_V4 static M LowMask(size_t k) { return static_cast<M>((1u << k) - 1); }
  QEL_TARGET_V4 static V Permute(IdxV From, V x) { return _mm512_permutexvar_ps(From, x); }
  QEL_TARGET_V4 static V Permute(V y, MaskV Take, IdxV From, V x) {
    return _mm512_mask_permutexvar_ps(y, Take, From, x);
  }
  QEL_TARGET_V4 static IdxV Index(const Idx* From) { return _mm512_loadu_si512(From); }
  QEL_TARGET_V4 static MaskV Lanes(M Take) { return Take; }
};
struct I512 {
  using T = int32_t;
  using V = __m512i;
  using M = __mmask16;
  using Idx = uint32_t;
  static constexpr Idx Lane(size_t k) { return static_cast<Idx>(k); }
  static constexpr M Mask(unsigned Bits) { return static_cast<M>(Bits); }
  using IdxV = __m512i;
  using MaskV = M;
  static constexpr size_t W = 16;
  QEL_TARGET_V4 static V Load(const T* p) { return _mm512_loadu_si512(p); }
  QEL_TARGET_V4 static void Store(T* p, V v) { _mm512_storeu_si512(p, v); }
  QEL_TARGET_V4 static void StoreFirst(T* p, V v, size_t k) { _mm512_mask_storeu_epi32(p, LowMask(k), v); }
  QEL_TARGET_V4 static V Min(V x, V y) { return _mm512_min_epi32(x, y); }
  QEL_TARGET_V4 static V Max(V x, V y) { return _mm512_max_epi32(x, y); }
  QEL_TARGET_V4 static unsigned Less(V x, V y) { return _mm512_cmplt_epi32_mask(x, y); }
  QEL_TARGET_V4 static bool AnyNaN(V) { return false; }
  QEL_TARGET_V4 static V Lowest() { return _mm512_set1_epi32(INT32_MIN); }
  QEL_TARGET_V4 static V Highest() { return _mm512_set1_epi32(INT32_MAX); }
  QEL_TARGET_V4 static M LowMask(size_t k) { return static_cast<M>((1u << k) - 1); }
  QEL_TARGET_V4 static V Permute(IdxV From, V x) { return _mm512_permutexvar_epi32(From, x); }
  QEL_TARGET_V4 static V Permute(V y, MaskV Take, IdxV From, V x) {
    return _mm512_mask_permutexvar_epi32(y, Take, From, x);
  }
  QEL_TARGET_V4 static IdxV Index(const Idx* From) { return _mm512_loadu_si512(From); }
  QEL_TARGET_V4 static MaskV Lanes(M Take) { return Take; }
};
#endif

// The single steps of a pass with gap g over i .. end - 1; true when one exchanged.
template <bool Ascending, class T>
bool CombSingle(T* d, size_t i, size_t end, size_t g) {
  bool swapped = false;
  for (; i < end; ++i) {
    const T a = d[i];
    const T b = d[i + g];
    if constexpr (Ascending) {
      d[i] = Lesser(b, a);
      d[i + g] = Greater(a, b);
      swapped |= b < a;
    } else {
      d[i] = Greater(b, a);
      d[i + g] = Lesser(a, b);
      swapped |= a < b;
    }
  }
  return swapped;
}

// The element moving up a pass of gap 1, in a register of its own. The reals stay in an SSE
// register, where MINSD and MAXSD hand it from step to step; as a plain double, every step would
// add the moves between scalar and vector registers to the chain of steps.
template <class T>
struct TCarried {
  using R = T;
  static R Load(const T* p) { return *p; }
  static void Store(T* p, R x) { *p = x; }
  static T Value(R x) { return x; }
  static R Min(R x, R y) { return Lesser(x, y); }
  static R Max(R x, R y) { return Greater(x, y); }
};
#if defined(__SSE2__)
template <>
struct TCarried<double> {
  using R = __m128d;
  static R Load(const double* p) { return _mm_load_sd(p); }
  static void Store(double* p, R x) { _mm_store_sd(p, x); }
  static double Value(R x) { return _mm_cvtsd_f64(x); }
  static R Min(R x, R y) { return _mm_min_sd(x, y); }
  static R Max(R x, R y) { return _mm_max_sd(x, y); }
};
template <>
struct TCarried<float> {
  using R = __m128;
  static R Load(const float* p) { return _mm_load_ss(p); }
  static void Store(float* p, R x) { _mm_store_ss(p, x); }
  static float Value(R x) { return _mm_cvtss_f32(x); }
  static R Min(R x, R y) { return _mm_min_ss(x, y); }
  static R Max(R x, R y) { return _mm_max_ss(x, y); }
};
#endif

// The steps of a pass with gap 1 from i on (i < last = n - 1), the element moving up held in a
// register: through memory, every step would wait for the store of the step before. Runs in
// rounds of 16 steps and returns after a round whose last step exchanged nothing, where the
// moving element is again the one in place, so that the scan can go on; or at last, with the
// moving element stored there. (Shorter rounds hand back to the scan more often where the
// disorder is dense, each time at the price of a mispredicted branch.)
template <bool Ascending, class T>
size_t CombCarry(T* d, size_t i, size_t last) {
  using C = TCarried<T>;
  typename C::R carry = C::Load(d + i);
  for (;;) {
    const size_t stop = std::min(i + 16, last);
    bool moved = false;
    for (; i < stop; ++i) {
      const typename C::R b = C::Load(d + i + 1);
      if constexpr (Ascending) {
        C::Store(d + i, C::Min(b, carry));
        moved = C::Value(b) < C::Value(carry);
        carry = C::Max(carry, b);
      } else {
        C::Store(d + i, C::Max(b, carry));
        moved = C::Value(carry) < C::Value(b);
        carry = C::Min(carry, b);
      }
    }
    if (i == last) {
      C::Store(d + last, carry);
      return last;
    }
    if (!moved) return i;
  }
}

// What a pass of gap 1 learns from the pass of gap 1 before it, and tells the one after it.
// The pass before exchanged only within its runs [Runs[k][0], Runs[k][1]) (ascending; none
// before From is known): elsewhere from From on it left the pairs in order and unchanged, except
// the pair just before a run, whose upper element the run's first exchange replaced. A pass
// that meets such ordered pairs with the element in place moving up leaves them so too. Out
// receives the runs of the steps at hand (close ones merged; the last one grows when full).
struct TGapOneRuns {
  static constexpr size_t kCap = 128, kMergeBelow = 64;
  size_t From, Count, Lane, Round;  // Lane and Round: whose runs, when
  size_t Runs[kCap][2];
};
struct TGapOneHint {
  size_t From;
  const size_t (*Runs)[2];
  size_t Count;
  TGapOneRuns* Out;
};
constexpr TGapOneHint kNoHint{SIZE_MAX, nullptr, 0, nullptr};

inline void AddRun(TGapOneRuns* Out, size_t Start, size_t Stop) {
  if (Out == nullptr) return;
  size_t& n = Out->Count;
  if (n > 0 && (n == TGapOneRuns::kCap || Start - Out->Runs[n - 1][1] < TGapOneRuns::kMergeBelow)) {
    Out->Runs[n - 1][1] = Stop;
  } else {
    Out->Runs[n][0] = Start;
    Out->Runs[n++][1] = Stop;
  }
}

// Per target: the register groups of a pass, the scan for disorder, and the passes built on
// them (the same body under each target: a template cannot choose its target attribute).
//
// CombGroups: the steps from i on in groups of the width of Ops while they fit before stop;
// returns where the next narrower groups or the single steps go on.
//
// CombScan: the first i in i .. last - 1 whose pair (i, i + 1) is out of order, else last.
//
// CombSeek: the same for a pass of gap 1 whose element moving up at i is the one in place,
// skipping the stretches the pass before left ordered (see TGapOneHint) once a pair there
// shows the element moving up is again the one in place; K walks the runs.
//
// CombWide: a pass with a gap g at least the width of Wide. Registers restart at every
// multiple of g, each stretch of g steps taking the widest groups first, then one of each
// narrower width, then single steps: the load of a lower half then reads exactly what one store
// of the stretch before wrote as its upper half, which the processor forwards; a load covering
// parts of two stores would wait for both to reach the cache.
//
// A pass with gap 1 leaves an ordered stretch as it is (the element carried up is the one
// already there), so vectors scan for the next pair out of order and only the disordered
// stretches run the carry; late passes of a comb sort are almost ordered.
#define QEL_COMB_LEVEL(Suffix, Target)                                                                         \
  template <class Ops, bool Ascending>                                                                         \
  Target inline size_t CombGroups##Suffix(typename Ops::T* d, size_t i, size_t stop, size_t g, unsigned& sw) { \
    constexpr size_t w = Ops::W;                                                                               \
    for (; i + w <= stop; i += w) {                                                                            \
      const auto a = Ops::Load(d + i);                                                                         \
      const auto b = Ops::Load(d + i + g);                                                                     \
      if constexpr (Ascending) {                                                                               \
        Ops::Store(d + i, Ops::Min(b, a));                                                                     \
        Ops::Store(d + i + g, Ops::Max(a, b));                                                                 \
        sw |= Ops::Less(b, a);                                                                                 \
      } else {                                                                                                 \
        Ops::Store(d + i, Ops::Max(b, a));                                                                     \
        Ops::Store(d + i + g, Ops::Min(a, b));                                                                 \
        sw |= Ops::Less(a, b);                                                                                 \
      }                                                                                                        \
    }                                                                                                          \
    return i;                                                                                                  \
  }                                                                                                            \
                                                                                                               \
  template <class Ops, bool Ascending>                                                                         \
  Target inline size_t CombScan##Suffix(const typename Ops::T* d, size_t i, size_t last) {                     \
    constexpr size_t w = Ops::W;                                                                               \
    for (; i + w <= last; i += w) {                                                                            \
      const auto a = Ops::Load(d + i);                                                                         \
      const auto b = Ops::Load(d + i + 1);                                                                     \
      const unsigned m = Ascending ? Ops::Less(b, a) : Ops::Less(a, b);                                        \
      if (m != 0) return i + static_cast<size_t>(std::countr_zero(m));                                         \
    }                                                                                                          \
    while (i < last && !(Ascending ? d[i + 1] < d[i] : d[i] < d[i + 1])) ++i;                                  \
    return i;                                                                                                  \
  }                                                                                                            \
                                                                                                               \
  template <class Ops, bool Ascending>                                                                         \
  Target inline size_t CombSeek##Suffix(const typename Ops::T* d, size_t i, size_t last, const TGapOneHint& h, \
                                        size_t& K) {                                                           \
    while (i < last) {                                                                                         \
      while (K < h.Count && h.Runs[K][1] <= i) ++K;                                                            \
      /* the first pair the next run may have changed */                                                       \
      const size_t touched = K < h.Count ? std::max<size_t>(h.Runs[K][0], 1) - 1 : last;                       \
      size_t stop;                                                                                             \
      if (i < h.From) {                                                                                        \
        stop = std::min(h.From, last);                                                                         \
      } else if (i >= touched) {                                                                               \
        stop = std::min(h.Runs[K][1], last);                                                                   \
      } else {                                                                                                 \
        if (Ascending ? d[i + 1] < d[i] : d[i] < d[i + 1]) return i;                                           \
        i = std::max(i + 1, touched);                                                                          \
        continue;                                                                                              \
      }                                                                                                        \
      const size_t at = CombScan##Suffix<Ops, Ascending>(d, i, stop);                                          \
      if (at < stop) return at;                                                                                \
      i = stop;                                                                                                \
    }                                                                                                          \
    return last;                                                                                               \
  }                                                                                                            \
                                                                                                               \
  template <bool Ascending, class Wide, class... Narrow>                                                       \
  Target bool CombWide##Suffix(typename Wide::T* d, size_t from, size_t end, size_t g) {                       \
    unsigned sw = 0;                                                                                           \
    bool swapped = false;                                                                                      \
    if (g % Wide::W == 0) {                                                                                    \
      const size_t i = CombGroups##Suffix<Wide, Ascending>(d, from, end, g, sw);                               \
      swapped = CombSingle<Ascending>(d, i, end, g);                                                           \
    } else {                                                                                                   \
      for (size_t s = from, next = from / g * g + g; s < end; s = next, next += g) {                           \
        const size_t stop = std::min(next, end);                                                               \
        size_t i = CombGroups##Suffix<Wide, Ascending>(d, s, stop, g, sw);                                     \
        ((i = CombGroups##Suffix<Narrow, Ascending>(d, i, stop, g, sw)), ...);                                 \
        swapped |= CombSingle<Ascending>(d, i, stop, g);                                                       \
      }                                                                                                        \
    }                                                                                                          \
    return swapped || sw != 0;                                                                                 \
  }

QEL_COMB_LEVEL(Base, )
#if QEL_CPU_X86
QEL_COMB_LEVEL(V3, QEL_TARGET_V3)
QEL_COMB_LEVEL(V4, QEL_TARGET_V4)
#endif
#undef QEL_COMB_LEVEL

// A pass with gap 1 on SSE2: the scan, and the single steps carrying through disorder.
template <bool Ascending, class Ops>
size_t CombGapOneBase(typename Ops::T* d, size_t from, size_t last, const TGapOneHint& h) {
  size_t k = 0;
  for (size_t i = from, clean = from;; clean = i) {
    const size_t at = CombSeekBase<Ops, Ascending>(d, i, last, h, k);
    if (at == last) return clean;
    i = CombCarry<Ascending>(d, at, last);
    AddRun(h.Out, at, i);
  }
}

#if QEL_CPU_X86
// A pass with a gap g below the lane count: g chains (the positions of each residue modulo g)
// that are bubble passes of their own. Along a chain the element moving up is the running
// Greater (ascending) of the chain's original elements, and the element left behind at each
// step is Lesser of the next original element and that running value. For values other than
// NaN, Greater(x, y) = (y >= x ? y : x) is associative (the larger, the later of equal ones),
// so the running values of a block of lanes come from log2(lanes / g) shifted steps and the
// carry of the block before; the results are the single steps' to the bit. A block holding a
// NaN hands over to the single steps, with the carries written where they would stand.

// The index vectors of the chains of a gap g below the lane count: shifts up by g, 2g, 4g, ...
// lanes (Above: the lanes a shift fills), each lane's chain among the first g lanes, and the
// lanes that hold each chain's last value of a block.
template <class Ops>
struct TChains {
  static constexpr size_t W = Ops::W;
  static constexpr size_t kMaxSteps = 4;  // shifts by 1, 2, 4 and 8 of 16 lanes
  typename Ops::Idx Shift[kMaxSteps][W], Chain[W], Carry[W];
  typename Ops::M Above[kMaxSteps];
  size_t Steps = 0;
  explicit TChains(size_t g) {
    for (size_t sh = g; sh < W; sh *= 2, ++Steps) {
      for (size_t j = 0; j < W; ++j) Shift[Steps][j] = Ops::Lane(j >= sh ? j - sh : 0);
      Above[Steps] = Ops::Mask(~((1u << sh) - 1));
    }
    for (size_t j = 0; j < W; ++j) {
      Chain[j] = Ops::Lane(j % g);
      Carry[j] = Ops::Lane(W - g + j % g);
    }
  }
};

// Per target with chains:
//
// CombChains: the chains' blocks from i on (d[i .. i + g): the elements moving up) while whole
// blocks fit before end; returns where the single steps go on, with the moving elements stored
// there. UntilQuiet also stops after a block that exchanged nothing (Quiet): its moving
// elements are then the ones in place. (A template parameter: in the other passes a branch on
// the exchanges of nearly ordered data would be mispredicted.)
//
// CombChainPass: a pass with a gap below the lane count. With gap 1 the chains take over from
// the scan where it finds disorder and hand back to it after a quiet block; with fewer than 8
// lanes (doubles in AVX2) the single steps do that faster.
#define QEL_COMB_CHAINS(Suffix, Target)                                                                              \
  template <class Ops, bool Ascending>                                                                               \
  Target inline typename Ops::V CombRun##Suffix(typename Ops::V Earlier, typename Ops::V Later) {                    \
    if constexpr (Ascending)                                                                                         \
      return Ops::Max(Earlier, Later);                                                                               \
    else                                                                                                             \
      return Ops::Min(Earlier, Later);                                                                               \
  }                                                                                                                  \
                                                                                                                     \
  template <class Ops, bool Ascending, bool UntilQuiet>                                                              \
  Target size_t CombChains##Suffix(typename Ops::T* d, size_t i, size_t end, size_t g, const TChains<Ops>& t,        \
                                   bool& swapped, bool& Quiet) {                                                     \
    using V = typename Ops::V;                                                                                       \
    constexpr size_t w = Ops::W;                                                                                     \
    Quiet = false;                                                                                                   \
    if (i + w > end) return i;                                                                                       \
    const V none = Ascending ? Ops::Lowest() : Ops::Highest();                                                       \
    /* The index vectors in registers: the stores of the loop may alias memory. */                                   \
    const auto chain = Ops::Index(t.Chain), carry = Ops::Index(t.Carry);                                             \
    typename Ops::IdxV shift[TChains<Ops>::kMaxSteps];                                                               \
    typename Ops::MaskV above[TChains<Ops>::kMaxSteps];                                                              \
    const size_t steps = t.Steps;                                                                                    \
    for (size_t k = 0; k < steps; ++k) {                                                                             \
      shift[k] = Ops::Index(t.Shift[k]);                                                                             \
      above[k] = Ops::Lanes(t.Above[k]);                                                                             \
    }                                                                                                                \
    V c = Ops::Permute(chain, Ops::Load(d + i)); /* lane j: the element moving up its chain */                       \
    if (Ops::AnyNaN(c)) return i;                                                                                    \
    unsigned sw = 0;                                                                                                 \
    for (; i + w <= end; i += w) {                                                                                   \
      const V b = Ops::Load(d + i + g);                                                                              \
      if (Ops::AnyNaN(b)) break;                                                                                     \
      V run = b; /* running values within the block */                                                               \
      for (size_t k = 0; k < steps; ++k)                                                                             \
        run = CombRun##Suffix<Ops, Ascending>(Ops::Permute(none, above[k], shift[k], run), run);                     \
      const V inclusive = CombRun##Suffix<Ops, Ascending>(c, run);                                                   \
      const V before = Ops::Permute(c, above[0], shift[0], inclusive); /* the value each step meets */               \
      unsigned m;                                                                                                    \
      if constexpr (Ascending) {                                                                                     \
        Ops::Store(d + i, Ops::Min(b, before));                                                                      \
        m = Ops::Less(b, before);                                                                                    \
      } else {                                                                                                       \
        Ops::Store(d + i, Ops::Max(b, before));                                                                      \
        m = Ops::Less(before, b);                                                                                    \
      }                                                                                                              \
      sw |= m;                                                                                                       \
      c = Ops::Permute(carry, inclusive);                                                                            \
      if constexpr (UntilQuiet) {                                                                                    \
        if (m == 0) {                                                                                                \
          Quiet = true;                                                                                              \
          i += w;                                                                                                    \
          break;                                                                                                     \
        }                                                                                                            \
      }                                                                                                              \
    }                                                                                                                \
    Ops::StoreFirst(d + i, c, g);                                                                                    \
    swapped |= sw != 0;                                                                                              \
    return i;                                                                                                        \
  }                                                                                                                  \
                                                                                                                     \
  template <bool Ascending, class Ops>                                                                               \
  Target size_t CombChainPass##Suffix(typename Ops::T* d, size_t from, size_t end, size_t g, const TGapOneHint& h) { \
    const TChains<Ops> chains(g);                                                                                    \
    bool swapped = false, quiet = false;                                                                             \
    if (g == 1) {                                                                                                    \
      const size_t last = end;                                                                                       \
      size_t k = 0;                                                                                                  \
      for (size_t i = from, clean = from;; clean = i) {                                                              \
        const size_t at = CombSeek##Suffix<Ops, Ascending>(d, i, last, h, k);                                        \
        if (at == last) return clean;                                                                                \
        i = at;                                                                                                      \
        if constexpr (Ops::W >= 8)                                                                                   \
          i = CombChains##Suffix<Ops, Ascending, true>(d, i, last, 1, chains, swapped, quiet);                       \
        if (!quiet) i = CombCarry<Ascending>(d, i, last);                                                            \
        AddRun(h.Out, at, i);                                                                                        \
      }                                                                                                              \
    }                                                                                                                \
    const size_t i = CombChains##Suffix<Ops, Ascending, false>(d, from, end, g, chains, swapped, quiet);             \
    return CombSingle<Ascending>(d, i, end, g) || swapped ? end : from;                                              \
  }

QEL_COMB_CHAINS(V3, QEL_TARGET_V3)
QEL_COMB_CHAINS(V4, QEL_TARGET_V4)
#undef QEL_COMB_CHAINS
#endif

template <class T>
struct TLanes;
template <>
struct TLanes<double> {
  using L128 = D128;
#if QEL_CPU_X86
  using L256 = D256;
  using L512 = D512;
#endif
};
template <>
struct TLanes<float> {
  using L128 = F128;
#if QEL_CPU_X86
  using L256 = F256;
  using L512 = F512;
#endif
};
template <>
struct TLanes<int32_t> {
  using L128 = I128;
#if QEL_CPU_X86
  using L256 = I256;
  using L512 = I512;
#endif
};

// The steps from .. end - 1 of a pass with gap g (end + g <= n) at each level, on the data as
// the steps before from left it. Answers from when no step exchanged, else a point after the
// last exchange (exact for gap 1, end for the others). Hint serves gap 1 (see TGapOneHint).
template <bool Ascending, class T>
size_t CombPassBase(T* d, size_t from, size_t end, size_t g, const TGapOneHint& Hint) {
  using L = TLanes<T>;
  if (g == 1) return CombGapOneBase<Ascending, typename L::L128>(d, from, end, Hint);
  const bool swapped = g < L::L128::W ? CombSingle<Ascending>(d, from, end, g)
                                      : CombWideBase<Ascending, typename L::L128>(d, from, end, g);
  return swapped ? end : from;
}

#if QEL_CPU_X86
template <bool Ascending, class T>
QEL_TARGET_V3 size_t CombPassV3(T* d, size_t from, size_t end, size_t g, const TGapOneHint& Hint) {
  using L = TLanes<T>;
  if (g < L::L256::W) return CombChainPassV3<Ascending, typename L::L256>(d, from, end, g, Hint);
  return CombWideV3<Ascending, typename L::L256, typename L::L128>(d, from, end, g) ? end : from;
}

template <bool Ascending, class T>
QEL_TARGET_V4 size_t CombPassV4(T* d, size_t from, size_t end, size_t g, const TGapOneHint& Hint) {
  using L = TLanes<T>;
  if (g < L::L512::W) return CombChainPassV4<Ascending, typename L::L512>(d, from, end, g, Hint);
  return CombWideV4<Ascending, typename L::L512, typename L::L256, typename L::L128>(d, from, end, g) ? end : from;
}
#endif

template <class T>
using TCombPass = size_t(T* d, size_t from, size_t end, size_t g, const TGapOneHint& Hint);

template <bool Ascending, class T>
TCombPass<T>* SelectCombPass() {
  static constexpr TCpuPath<TCombPass<T>> kPaths[] = {
#if QEL_CPU_X86
    {kCpuV4, &CombPassV4<Ascending, T>},
    {kCpuV3, &CombPassV3<Ascending, T>},
#endif
    {kCpuBaseline, &CombPassBase<Ascending, T>},
  };
  return SelectCpuPath(kPaths);
}

// g * 10000 div 13000, at least 1, without overflow for any g.
constexpr size_t NextCombGap(size_t g) {
  const size_t next = g / 13 * 10 + g % 13 * 10 / 13;
  return next > 0 ? next : 1;
}

// ---------------------------------------------------------------------------------------------
// The passes past the cache. Run one after the other, every pass streams the whole array, so
// once it outgrows the caches each pass waits for memory. But a step of pass j only needs pass
// j - 1 to be done with the two elements it touches: pass j may take on step i once pass j - 1
// has done its steps up to i + gap, and no later step of pass j - 1 reads an element below
// that. So consecutive passes run as a wavefront over blocks of steps, each its gap behind the
// one before, all inside a window of the sum of their gaps: every element comes from memory
// once per group of passes instead of once or twice per pass. Each step meets the data as the
// passes one after the other would leave it, so the exchanges are the same.
//
// The passes form groups from the last one back, each within the window; a pass whose gap alone
// exceeds it runs alone, by columns. Arrays that fit in the window run pass after pass, with
// only the passes of gap 1 as a wavefront (for the skipping below).

// One pass of a wavefront: its gap, its steps 0 .. End - 1, how many are done, and whether and
// where it last exchanged: steps CleanFrom .. Done - 1 exchanged nothing (exact for gap 1).
struct TCombLane {
  size_t Gap, End, Done, CleanFrom;
  bool Swapped;
};

constexpr TCombLane CombLane(size_t Gap, size_t n) { return {Gap, Gap < n ? n - Gap : 0, 0, 0, false}; }

// Runs the passes Lanes[0 .. k) as a wavefront: each round the first pass goes Block steps on,
// and every later one follows up to the steps the pass before it has now done; so the wave
// spans the sum of the gaps and a block. Before points to the completed pass before Lanes[0],
// or is null. Finish(lane) sees each pass as it completes, in order; a false answer ends the
// wave.
//
// A pass of gap 1 right behind one of gap 1 is told the runs of exchanges of the steps the one
// before has just taken (or, when they are gone, from where on it exchanged nothing), and skips
// the ordered stretches between them (see TGapOneHint). So the passes of gap 1 that follow one
// another at the end of a sort cost little beyond their exchanges, and one behind a pass that
// ends the sort costs almost nothing.
template <class T, class F>
bool RunWave(TCombPass<T>* pass, T* d, TCombLane* Lanes, size_t k, size_t Block, const TCombLane* Before, F&& Finish) {
  constexpr size_t kLine = 64 / sizeof(T);
  TGapOneRuns runs[2];  // of the latest two passes of gap 1 in a round
  runs[0].Lane = runs[1].Lane = runs[0].Round = runs[1].Round = SIZE_MAX;
  size_t finished = 0;
  for (size_t round = 0; finished < k; ++round) {
    // Only the first pass reaches data new to the cache: ask for its next round's early.
    const TCombLane& front = Lanes[finished];
    const size_t ahead = front.Done + Block + front.Gap, stop = std::min(ahead + Block, front.End + front.Gap);
    for (size_t i = ahead; i < stop; i += kLine) __builtin_prefetch(d + i, 1);
    for (size_t j = finished; j < k; ++j) {
      TCombLane& l = Lanes[j];
      const TCombLane* before = j > 0 ? &Lanes[j - 1] : Before;
      size_t limit = std::min(l.Done + Block, l.End);
      if (j > finished && before->Done < before->End)
        limit = before->Done > l.Gap ? std::min(before->Done - l.Gap, l.End) : 0;
      if (limit <= l.Done) continue;
      TGapOneHint hint = kNoHint;
      if (l.Gap == 1) {
        const TGapOneRuns& told = runs[(j + 1) & 1];
        if (j > 0 && told.Lane == j - 1 && told.Round == round) {
          hint = {told.From, told.Runs, told.Count, nullptr};
        } else if (before != nullptr && before->Gap == 1) {
          hint.From = before->CleanFrom;  // its steps from there on exchanged nothing
        }
        TGapOneRuns& mine = runs[j & 1];
        mine.From = l.Done, mine.Count = 0, mine.Lane = j, mine.Round = round;
        hint.Out = &mine;
      }
      if (const size_t clean = pass(d, l.Done, limit, l.Gap, hint); clean != l.Done) {
        l.Swapped = true;
        l.CleanFrom = clean;
      }
      l.Done = limit;
    }
    for (; finished < k && Lanes[finished].Done == Lanes[finished].End; ++finished) {
      if (!Finish(Lanes[finished])) return false;
    }
  }
  return true;
}

// A pass alone, by columns: seen as rows of Gap elements, each step compares an element with
// the one below it and the columns never meet, so Block columns at a time run down all rows.
// Each element is read once; in order it would be read twice, its row having left the cache
// before the steps reach it again.
template <class T>
bool RunColumns(TCombPass<T>* pass, T* d, size_t Gap, size_t End, size_t Block) {
  constexpr size_t kLine = 64 / sizeof(T);
  bool swapped = false;
  for (size_t c = 0; c < Gap; c += Block) {
    for (size_t r = c; r < End; r += Gap) {
      const size_t stop = std::min({r + Block, r - c + Gap, End});
      // The row after the next, which the next step range reaches first.
      const size_t next = r + 2 * Gap, last = std::min(next + (stop - r), End + Gap);
      for (size_t i = next; i < last; i += kLine) __builtin_prefetch(d + i, 1);
      swapped |= pass(d, r, stop, Gap, kNoHint) != r;
    }
  }
  return swapped;
}

// A pair is exchanged only when strictly out of order, so equal elements never move. Passes
// whose gap reaches past the data compare nothing but count.
template <bool Ascending, class T>
void CombSort(T* d, size_t n, size_t StartGap, bool Progress, const math1_internal::TCombPlan& Plan) {
  if (n < 2) return;
  TCombPass<T>* const pass = SelectCombPass<Ascending, T>();
  // Counts each pass; false after a pass of gap 1 that exchanged nothing, the last one.
  const auto finish = [Progress](const TCombLane& l) {
    if (Progress) StepProgress();
    return l.Gap != 1 || l.Swapped;
  };
  const size_t block = std::max<size_t>(Plan.Block, 1);
  if (n <= block) {  // a single call per pass
    size_t gap = StartGap;
    TCombLane l;
    do {
      l = CombLane(gap = NextCombGap(gap), n);
      l.Swapped = pass(d, 0, l.End, l.Gap, kNoHint) != 0;
    } while (finish(l));
    return;
  }
  constexpr size_t kMaxGaps = 176;  // from 2^64 down to 1 by 1.3
  constexpr size_t kMaxGapOne = 32;
  const size_t speculative = std::min(Plan.Speculative, kMaxGapOne);
  const size_t more = std::clamp<size_t>(Plan.MoreGapOne, 1, kMaxGapOne);
  TCombLane lanes[kMaxGaps + kMaxGapOne + 1];
  size_t m = 0;
  for (size_t gap = StartGap; m == 0 || gap != 1;) {
    gap = NextCombGap(gap);
    lanes[m++] = CombLane(gap, n);
  }
  // The groups from the last back: cut[0] = m > cut[1] > ... > cut[groups - 1] = 0. The last
  // group holds at least the first pass of gap 1; in a small array, only that.
  size_t cut[kMaxGaps + 1];
  size_t groups = 0;
  cut[groups++] = m;
  size_t i = m - 1;
  if (n <= Plan.PlainElements) {
    for (cut[groups++] = i; i > 0;) cut[groups++] = --i;
  } else {
    size_t window = block + speculative + 1;
    while (i > 0 && window + lanes[i - 1].Gap <= Plan.Window) window += lanes[--i].Gap;
    cut[groups++] = i;
    while (i > 0) {
      window = block + lanes[--i].Gap;
      while (i > 0 && window + lanes[i - 1].Gap <= Plan.Window) window += lanes[--i].Gap;
      cut[groups++] = i;
    }
  }
  for (size_t g = groups - 1; g > 1; --g) {
    TCombLane& first = lanes[cut[g]];
    const size_t count = cut[g - 1] - cut[g];
    if (count > 1) {
      RunWave(pass, d, &first, count, block, nullptr, finish);
    } else {
      if (n > Plan.PlainElements && first.Gap > Plan.Window && first.Gap < first.End)
        first.Swapped = RunColumns(pass, d, first.Gap, first.End, std::max<size_t>(Plan.ColumnBlock, 1));
      else
        first.Swapped = pass(d, 0, first.End, first.Gap, kNoHint) != 0;
      finish(first);
    }
  }
  // Passes of gap 1 run behind the last group's, speculatively: each is real when the one before
  // it exchanged, and otherwise meets ordered data, which it leaves as it is.
  for (size_t k = 0; k < speculative; ++k) lanes[m + k] = CombLane(1, n);
  if (!RunWave(pass, d, lanes + cut[1], m - cut[1] + speculative, block, nullptr, finish)) return;
  // Every one exchanged: more of them, behind the last.
  for (size_t last = m + speculative - 1;; last = more) {
    lanes[0] = lanes[last];
    for (size_t k = 1; k <= more; ++k) lanes[k] = CombLane(1, n);
    if (!RunWave(pass, d, lanes + 1, more, block, lanes, finish)) return;
  }
}

// Sized for a share of a third-level cache that others use too (the window) and for calls
// long enough that entering them costs little (the block); measured on random doubles.
constexpr math1_internal::TCombPlan MakeCombPlan(size_t ElementSize) {
  constexpr size_t kWindowBytes = 4 << 20, kBlockBytes = 64 << 10, kColumnBytes = 32 << 10;
  return {kWindowBytes / ElementSize,
          kWindowBytes / ElementSize,
          kBlockBytes / ElementSize,
          kColumnBytes / ElementSize,
          16,
          32};
}

template <class T>
constexpr math1_internal::TCombPlan kCombPlan = MakeCombPlan(sizeof(T));

template <class T>
void CombSort(T* d, size_t n, bool Ascending, size_t StartGap, bool Progress,
              const math1_internal::TCombPlan& Plan = kCombPlan<T>) {
  if (Ascending)
    CombSort<true>(d, n, StartGap, Progress, Plan);
  else
    CombSort<false>(d, n, StartGap, Progress, Plan);
}

// 0-based index of the inserted value or -1.
template <class T>
int64_t SortInto(T* d, size_t n, T v, bool Ascending, bool AllowDuplicates) {
  if (n == 0) return -1;
  const auto reached = [&](T e) { return Ascending ? e >= v : v >= e; };
  size_t i = 0;
  while (!reached(d[i]) && i + 1 < n) ++i;
  if (!reached(d[i]) || (d[i] == v && !AllowDuplicates)) return -1;
  std::copy_backward(d + i, d + n - 1, d + n);
  d[i] = v;
  return static_cast<int64_t>(i);
}

template <class T>
T Load(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Byte moves: the untyped insertion only needs the element size.
void InsertBytes(void* data, size_t n, size_t size, const void* value, int64_t pos) {
  if (pos < 0 || static_cast<size_t>(pos) >= n) return;
  auto* bytes = static_cast<unsigned char*>(data);
  const size_t at = static_cast<size_t>(pos) * size;
  std::memmove(bytes + at + size, bytes + at, (n - 1 - static_cast<size_t>(pos)) * size);
  std::memcpy(bytes + at, value, size);
}

template <class T>
void InsertAt(std::span<T> d, T v, int32_t pos) {
  InsertBytes(d.data(), d.size(), sizeof(T), &v, pos);
}

size_t ElementSize(TVarKind Kind) {
  switch (Kind) {
    case rnum:
    case dnum: return sizeof(double);
    case snum:
    case inum:
    case lnum: return 4;
    default: return 0;
  }
}

// Range length from which the branch-free loop is faster (measured on random data; below it
// the loop through memory is slower than the mispredictions).
constexpr ptrdiff_t kBranchFreeFrom = 2048;

// P := d[m] goes to lo; the elements smaller than P gather behind lo; P then swaps with the
// last of them, landing at the returned position. Equal counts the elements equal to P that
// stay behind it.
ptrdiff_t Partition(double* d, ptrdiff_t lo, ptrdiff_t hi, ptrdiff_t m, ptrdiff_t& Equal) {
  const double pivot = d[m];
  std::swap(d[m], d[lo]);
  ptrdiff_t store = lo;
  ptrdiff_t equal = 0;
  if (hi - lo < kBranchFreeFrom) {
    for (ptrdiff_t i = lo + 1; i <= hi; ++i) {
      if (d[i] < pivot)
        std::swap(d[++store], d[i]);
      else
        equal += d[i] == pivot;
    }
  } else {
    // The same exchanges without a branch on the comparison, of which half would be
    // mispredicted: every element is exchanged with the block's next place, as a no-op (by
    // bit masks) for those not below the pivot.
    for (ptrdiff_t i = lo + 1; i <= hi; ++i) {
      const double x = d[i];
      const double y = d[store + 1];
      const uint64_t below = 0 - static_cast<uint64_t>(x < pivot);  // all bits set or none
      const uint64_t bx = std::bit_cast<uint64_t>(x), by = std::bit_cast<uint64_t>(y);
      d[i] = std::bit_cast<double>((by & below) | (bx & ~below));
      d[store + 1] = std::bit_cast<double>((bx & below) | (by & ~below));
      store += static_cast<ptrdiff_t>(below & 1);
      equal += x == pivot;
    }
  }
  std::swap(d[lo], d[store]);
  Equal = equal;
  return store;
}

// Moves the elements behind p that equal d[p] up to p + 1, p + 2, ...
void GatherEqual(double* d, ptrdiff_t p, ptrdiff_t hi) {
  const double pivot = d[p];
  ptrdiff_t e = p;
  for (ptrdiff_t i = p + 1; i <= hi; ++i) {
    if (d[i] == pivot) std::swap(d[++e], d[i]);
  }
}

}  // namespace

void CombSortPasses(std::span<double> Data, bool Ascending, size_t StartGap, bool StepProgress) {
  CombSort(Data.data(), Data.size(), Ascending, StartGap, StepProgress);
}
void CombSortPasses(std::span<int32_t> Data, bool Ascending, size_t StartGap, bool StepProgress) {
  CombSort(Data.data(), Data.size(), Ascending, StartGap, StepProgress);
}
// Comparing floats directly gives the same order as comparing them widened to double.
void CombSortPasses(std::span<float> Data, bool Ascending, size_t StartGap, bool StepProgress) {
  CombSort(Data.data(), Data.size(), Ascending, StartGap, StepProgress);
}

namespace math1_internal {
void CombSortPlanned(std::span<double> Data, bool Ascending, size_t StartGap, bool StepProgress,
                     const TCombPlan& Plan) {
  CombSort(Data.data(), Data.size(), Ascending, StartGap, StepProgress, Plan);
}
void CombSortPlanned(std::span<float> Data, bool Ascending, size_t StartGap, bool StepProgress, const TCombPlan& Plan) {
  CombSort(Data.data(), Data.size(), Ascending, StartGap, StepProgress, Plan);
}
void CombSortPlanned(std::span<int32_t> Data, bool Ascending, size_t StartGap, bool StepProgress,
                     const TCombPlan& Plan) {
  CombSort(Data.data(), Data.size(), Ascending, StartGap, StepProgress, Plan);
}
}  // namespace math1_internal

void SortArray(std::span<double> Data, bool Ascending) {
  CombSort(Data.data(), Data.size(), Ascending, Data.size(), true);
}
void SortArray(std::span<int32_t> Data, bool Ascending) {
  CombSort(Data.data(), Data.size(), Ascending, Data.size(), true);
}
void SortArray(std::span<float> Data, bool Ascending) {
  CombSort(Data.data(), Data.size(), Ascending, Data.size(), true);
}

void SortArray(void* Data, int32_t N, TVarKind Kind, bool Ascending) {
  if (N < 2) return;
  const size_t n = static_cast<size_t>(N);
  switch (Kind) {
    case rnum:
    case dnum: CombSort(static_cast<double*>(Data), n, Ascending, n, true); break;
    case snum: CombSort(static_cast<float*>(Data), n, Ascending, n, true); break;
    case inum:
    case lnum: CombSort(static_cast<int32_t*>(Data), n, Ascending, n, true); break;
    default: break;
  }
}

int32_t SortIntoArray(std::span<double> Data, double Value, bool Ascending, bool AllowDuplicates) {
  return static_cast<int32_t>(SortInto(Data.data(), Data.size(), Value, Ascending, AllowDuplicates));
}
int32_t SortIntoArray(std::span<float> Data, float Value, bool Ascending, bool AllowDuplicates) {
  return static_cast<int32_t>(SortInto(Data.data(), Data.size(), Value, Ascending, AllowDuplicates));
}
int32_t SortIntoArray(std::span<int32_t> Data, int32_t Value, bool Ascending, bool AllowDuplicates) {
  return static_cast<int32_t>(SortInto(Data.data(), Data.size(), Value, Ascending, AllowDuplicates));
}

int32_t SortIntoArray(void* Data, int32_t N, TVarKind Kind, const void* Value, bool Ascending, bool AllowDuplicates) {
  if (N < 1) return 0;
  const size_t n = static_cast<size_t>(N);
  int64_t i = -1;
  switch (Kind) {
    case rnum:
    case dnum: i = SortInto(static_cast<double*>(Data), n, Load<double>(Value), Ascending, AllowDuplicates); break;
    case snum: i = SortInto(static_cast<float*>(Data), n, Load<float>(Value), Ascending, AllowDuplicates); break;
    case inum:
    case lnum: i = SortInto(static_cast<int32_t*>(Data), n, Load<int32_t>(Value), Ascending, AllowDuplicates); break;
    default: break;
  }
  return static_cast<int32_t>(i + 1);
}

void InsertIntoArray(std::span<double> Data, double Value, int32_t Pos) { InsertAt(Data, Value, Pos); }
void InsertIntoArray(std::span<float> Data, float Value, int32_t Pos) { InsertAt(Data, Value, Pos); }
void InsertIntoArray(std::span<int32_t> Data, int32_t Value, int32_t Pos) { InsertAt(Data, Value, Pos); }

void InsertIntoArray(void* Data, int32_t N, TVarKind Kind, const void* Value, int32_t Pos) {
  const size_t size = ElementSize(Kind);
  if (size == 0 || N < 1) return;
  InsertBytes(Data, static_cast<size_t>(N), size, Value, static_cast<int64_t>(Pos) - 1);
}

double QuickSelect(std::span<double> Data, int32_t k, int32_t lo, int32_t hi) {
  if (hi < lo) return 0.0;
  // A range reaching outside the array would read and write foreign memory.
  if (lo < 0 || static_cast<size_t>(hi) >= Data.size()) return 0.0;
  double* d = Data.data();
  const double v = d[lo];
  if (std::all_of(d + lo + 1, d + hi + 1, [v](double x) { return x == v; })) return v;
  // Below the range the partition loop would never end; answer as for k above the range.
  if (k < lo) return v;
  ptrdiff_t l = lo;
  ptrdiff_t h = hi;
  for (;;) {
    ptrdiff_t equal = 0;
    const ptrdiff_t p = Partition(d, l, h, (l + h) / 2, equal);
    if (k < p) {
      h = p - 1;
    } else if (k > p) {
      // Copies of the pivot would otherwise leave the range one per partition, which makes
      // data with few distinct values (class codes, grey levels) quadratic: the rank is a
      // copy, or the copies are set aside together.
      if (k <= p + equal) return d[p];
      if (equal > 0) GatherEqual(d, p, h);
      l = p + equal + 1;
      if (l > h) return v;
    } else {
      return d[k];
    }
  }
}

double QuickSelect(std::span<const double> Data, int32_t k, int32_t lo, int32_t hi, double Value) {
  (void)hi;
  std::vector<double> others;
  others.reserve(Data.size());
  int64_t below = 0;
  for (const double x : Data) {
    if (x != Value) {
      others.push_back(x);
      if (x < Value) ++below;
    }
  }
  const int64_t equal = static_cast<int64_t>(Data.size() - others.size());
  const auto last = static_cast<int32_t>(static_cast<int64_t>(others.size()) - 1);
  if (k < below) return QuickSelect(std::span<double>(others), k, lo, last);
  if (k < below + equal) return Value;
  return QuickSelect(std::span<double>(others), static_cast<int32_t>(k - equal), lo, last);
}

}  // namespace qel
