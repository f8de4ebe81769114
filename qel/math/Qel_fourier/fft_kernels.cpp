// The butterflies of the transform: a portable version and an AVX2 one, identical bit for bit
// (the same products and sums in the same order; no fused multiply-adds, except x 1 + y, which
// rounds as x + y does).
//
// Between the first and the last pass the block is held in groups of four complex values, the
// four real parts and then the four imaginary parts (64 bytes), so that every stage from the
// third on combines whole registers without shuffles. Within a group the values are in the
// order 0, 2, 1, 3, which the twiddle table follows: the last pass then restores the
// interleaved layout without moving values across the halves of a register.
//
// The first pass does the bit-reversal reordering in place, 16 values at a time, and the first
// two stages (whose twiddles 1 and i are exact) on the way. The later stages run three at a time
// (two where the rest would leave one) on leaf blocks of the first-level cache, then on growing
// blocks, four (eight, two) at a time, so each level's data is still cached when the next
// combines it; the last pass stores the interleaved layout again.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <utility>

#include "qel/math/Qel_fourier/internal/fft.h"
#include "qel/platform/rtl/simd.h"

namespace qel::fourier_internal {

namespace {

// Complex values per leaf block (16 KiB).
constexpr size_t kFftLeafLen = 1024;

// The sizes whose samples, when they lie off the 32-byte grid, are transformed in an aligned work
// array (see FftWorkLen): below, the passes are too short for the copy to pay; above, the second
// array no longer fits the second-level cache beside the first.
constexpr size_t kFftAlignFrom = size_t{1} << 12, kFftAlignTo = size_t{1} << 15;

// Work arrays are longer by a page, so that the transform can start on a line half a page away
// from d in the page: the reordering stores to it while it loads from d, and stores whose address
// matches a later load in the low 12 bits make that load wait as if they overlapped.
constexpr size_t kFftWorkSlack = 512;

unsigned FftLog2(size_t n) {
  unsigned b = 0;
  while ((size_t{1} << b) < n) ++b;
  return b;
}

// Reverses the lowest `bits` bits of v (bits <= 32).
size_t FftReverseBits(size_t v, unsigned bits) {
  if (bits == 0) return 0;
  uint32_t r = static_cast<uint32_t>(v);
  r = ((r >> 1) & 0x55555555u) | ((r & 0x55555555u) << 1);
  r = ((r >> 2) & 0x33333333u) | ((r & 0x33333333u) << 2);
  r = ((r >> 4) & 0x0F0F0F0Fu) | ((r & 0x0F0F0F0Fu) << 4);
  r = ((r >> 8) & 0x00FF00FFu) | ((r & 0x00FF00FFu) << 8);
  r = (r >> 16) | (r << 16);
  return r >> (32 - bits);
}

// ---- the steps of the first pass ----

// With q = n / 4, step s holds the 16 values h q + 4 s + j (h, j = 0..3): four rows of four
// consecutive values. The reordering takes it to step rev s (over the bits - 4 middle bits),
// value (h, j) to (rev j, rev h): row h becomes lane rev h of every row, column j row rev j.
// The four lanes of an image row are combined by the first two stages on the way. A step and
// the step of its image are done together, as a pair (or alone when they coincide).
//
// From 2^8 values on the steps are visited tile by tile: the steps whose next two row bits
// and next two column bits vary (16 rows of 16 values) have their images in one tile too, so
// every line read or written is used whole while the pair of tiles is worked on.
struct TFftSteps {
  size_t Count;
  size_t Pair[16][2];
};

// Reverses two bits; also the lane of the value k of a group.
constexpr size_t kFftRev2[4] = {0, 2, 1, 3};

// The steps of tile m with its mirror rm (bits >= 8), each pair once.
void FftTileSteps(TFftSteps& St, size_t m, size_t rm, unsigned bits) {
  const unsigned top = bits - 6;
  St.Count = 0;
  for (size_t y = 0; y < 4; ++y)
    for (size_t x = 0; x < 4; ++x) {
      const size_t s = (y << top) | (m << 2) | x;
      const size_t p = (kFftRev2[x] << top) | (rm << 2) | kFftRev2[y];
      if (m == rm && p < s) continue;
      St.Pair[St.Count][0] = s;
      St.Pair[St.Count][1] = p;
      ++St.Count;
    }
}

// All steps of a block of 2^4 .. 2^7 values, each pair once.
void FftSmallSteps(TFftSteps& St, unsigned bits) {
  const unsigned mid = bits - 4;
  St.Count = 0;
  for (size_t s = 0; s < (size_t{1} << mid); ++s) {
    const size_t p = FftReverseBits(s, mid);
    if (p < s) continue;
    St.Pair[St.Count][0] = s;
    St.Pair[St.Count][1] = p;
    ++St.Count;
  }
}

// The lines of the next pair of tiles are requested while one is worked on: the rows of a tile
// are far apart and the mirror tiles come in bit-reversed order, which the hardware
// prefetchers do not follow.
void FftPrefetchTile(const double* d, size_t n, size_t m) {
  const size_t stride = n / 16;
  for (size_t a = 0; a < 16; ++a) {
    const uintptr_t row = reinterpret_cast<uintptr_t>(d + 2 * (a * stride + 16 * m));
    for (uintptr_t line = row & ~uintptr_t{63}; line < row + 256; line += 64)
      __builtin_prefetch(reinterpret_cast<const void*>(line), 0, 2);
  }
}

// The next tile with m <= rev m after m, or mids.
size_t FftNextTile(size_t m, size_t mids, unsigned midBits) {
  do ++m;
  while (m < mids && FftReverseBits(m, midBits) < m);
  return m;
}

// ---- portable kernels ----

// Column j of step s as the group of its image row rev j (p0 at the column's value in row 0,
// rows q values apart), stored in the grouped layout at g.
void FftColumnPortable(const double* p0, size_t q, double* g) {
  const double* p1 = p0 + 4 * q;
  const double* p2 = p0 + 2 * q;
  const double* p3 = p0 + 6 * q;
  const double y0r = p0[0] + p1[0], y0i = p0[1] + p1[1];
  const double y1r = p0[0] - p1[0], y1i = p0[1] - p1[1];
  const double y2r = p2[0] + p3[0], y2i = p2[1] + p3[1];
  const double y3r = p2[0] - p3[0], y3i = p2[1] - p3[1];
  // y0 + y2, y0 - y2, y1 + i y3 and y1 - i y3 in lanes 0, 1, 2, 3
  g[0] = y0r + y2r;
  g[4] = y0i + y2i;
  g[1] = y0r - y2r;
  g[5] = y0i - y2i;
  g[2] = y1r - y3i;
  g[6] = y1i + y3r;
  g[3] = y1r + y3i;
  g[7] = y1i - y3r;
}

// The image of step s into o: row r of the image at o + 8 r.
void FftStepPortable(const double* d, size_t q, size_t s, double (&o)[32]) {
  for (size_t j = 0; j < 4; ++j) FftColumnPortable(d + 8 * s + 2 * j, q, o + 8 * kFftRev2[j]);
}

void FftStepStorePortable(double* d, size_t q, size_t s, const double (&o)[32]) {
  for (size_t r = 0; r < 4; ++r) std::memcpy(d + 2 * (r * q + 4 * s), o + 8 * r, 8 * sizeof(double));
}

void FftStepsPortable(const double* d, double* o, size_t q, const TFftSteps& St) {
  for (size_t i = 0; i < St.Count; ++i) {
    const size_t s = St.Pair[i][0], p = St.Pair[i][1];
    double a[32], b[32];
    FftStepPortable(d, q, s, a);
    if (p != s) {
      FftStepPortable(d, q, p, b);
      FftStepStorePortable(o, q, s, b);
    }
    FftStepStorePortable(o, q, p, a);
  }
}

// Four complex values in the grouped layout, as pairs of lanes: the compilers' vector
// extension, which every target has (plain scalar operations where it has no vectors), keeps
// the butterflies in SSE2 registers on the baseline of x86-64.
using TFftPair = double __attribute__((vector_size(16)));

struct TFftGroup {
  TFftPair re[2], im[2];
};

inline void FftLoadGroup(TFftGroup& v, const double* p) { std::memcpy(&v, p, sizeof v); }

// A group back to its place in d, or interleaved to the same place in Out.
inline void FftStoreGroup(double* d, double* Out, size_t at, const TFftGroup& v) {
  if (Out == nullptr) {
    std::memcpy(d + at, &v, sizeof v);
    return;
  }
  double re[4], im[4];
  std::memcpy(re, v.re, sizeof re);
  std::memcpy(im, v.im, sizeof im);
  for (size_t l = 0; l < 4; ++l) {
    Out[at + 2 * kFftRev2[l]] = re[l];
    Out[at + 2 * kFftRev2[l] + 1] = im[l];
  }
}

// Four butterflies (a, b) := (a + w b, a - w b), w the group of twiddles at w.
inline void FftButterflyPortable(TFftGroup& a, TFftGroup& b, const double* w) {
  TFftGroup t;
  FftLoadGroup(t, w);
  for (int h = 0; h < 2; ++h) {
    const TFftPair tr = t.re[h] * b.re[h] - t.im[h] * b.im[h];
    const TFftPair ti = t.re[h] * b.im[h] + t.im[h] * b.re[h];
    b.re[h] = a.re[h] - tr;
    b.im[h] = a.im[h] - ti;
    a.re[h] = a.re[h] + tr;
    a.im[h] = a.im[h] + ti;
  }
}

// Where a pass finds its twiddles: those of its j-th set of butterflies for the four of the
// group at k at W[j] + (k / 4) Step (see FftStageTw and FftPassTw).
struct TFftTw {
  const double* W[7];
  size_t Step;
};

// The stage `half` (a multiple of 4) on a block of len values in the grouped layout; with Out,
// the results go there interleaved instead of back to d.
void FftPass2Portable(double* d, double* Out, size_t len, size_t half, const TFftTw& w) {
  for (size_t b = 0; b < len; b += 2 * half)
    for (size_t k = 0; k < half; k += 4) {
      const size_t at = 2 * (b + k), bt = at + 2 * half, wt = k / 4 * w.Step;
      TFftGroup a, p;
      FftLoadGroup(a, d + at);
      FftLoadGroup(p, d + bt);
      FftButterflyPortable(a, p, w.W[0] + wt);
      FftStoreGroup(d, Out, at, a);
      FftStoreGroup(d, Out, bt, p);
    }
}

// The stages `half` and 2 half together on groups of 4 half values.
void FftPass4Portable(double* d, double* Out, size_t len, size_t half, const TFftTw& w) {
  for (size_t b = 0; b < len; b += 4 * half)
    for (size_t k = 0; k < half; k += 4) {
      const size_t at = 2 * (b + k), pt = at + 2 * half, ct = at + 4 * half, et = at + 6 * half;
      const size_t wt = k / 4 * w.Step;
      TFftGroup a, p, c, e;
      FftLoadGroup(a, d + at);
      FftLoadGroup(p, d + pt);
      FftLoadGroup(c, d + ct);
      FftLoadGroup(e, d + et);
      FftButterflyPortable(a, p, w.W[0] + wt);
      FftButterflyPortable(c, e, w.W[0] + wt);
      FftButterflyPortable(a, c, w.W[1] + wt);
      FftButterflyPortable(p, e, w.W[2] + wt);
      FftStoreGroup(d, Out, at, a);
      FftStoreGroup(d, Out, pt, p);
      FftStoreGroup(d, Out, ct, c);
      FftStoreGroup(d, Out, et, e);
    }
}

// The stages half, 2 half and 4 half together on groups of 8 half values.
void FftPass8Portable(double* d, double* Out, size_t len, size_t half, const TFftTw& w) {
  const size_t h2 = 2 * half;
  for (size_t b = 0; b < len; b += 8 * half)
    for (size_t k = 0; k < half; k += 4) {
      const size_t at = 2 * (b + k), wt = k / 4 * w.Step;
      TFftGroup g[8];
      for (size_t j = 0; j < 8; ++j) FftLoadGroup(g[j], d + at + j * h2);
      for (size_t j = 0; j < 8; j += 2) FftButterflyPortable(g[j], g[j + 1], w.W[0] + wt);
      for (size_t j = 0; j < 8; j += 4) {
        FftButterflyPortable(g[j], g[j + 2], w.W[1] + wt);
        FftButterflyPortable(g[j + 1], g[j + 3], w.W[2] + wt);
      }
      for (size_t j = 0; j < 4; ++j) FftButterflyPortable(g[j], g[j + 4], w.W[3 + j] + wt);
      for (size_t j = 0; j < 8; ++j) FftStoreGroup(d, Out, at + j * h2, g[j]);
    }
}

#if QEL_CPU_X86
// ---- AVX2 kernels: a group per pair of registers ----

// Column j of step s as the group of image row rev j: the four values, each loaded into both
// halves of a register, are combined by the first two stages two at a time, (o0 | o1) and
// (o2 | o3), and the parts then split within the halves (lanes o0, o2, o1, o3).
struct TFftSigns {
  __m256d High, Lane2;  // negate lanes 2 and 3; negate lane 2
};

QEL_TARGET_V3 inline TFftSigns FftSignsAvx2() {
  return {_mm256_set_pd(-0.0, -0.0, 0.0, 0.0), _mm256_set_pd(0.0, -0.0, 0.0, 0.0)};
}

QEL_TARGET_V3 inline void FftColumnAvx2(const double* p, size_t q, const TFftSigns& sg, __m256d& re, __m256d& im) {
  const __m256d x0 = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(p));
  const __m256d x1 = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(p + 4 * q));
  const __m256d x2 = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(p + 2 * q));
  const __m256d x3 = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(p + 6 * q));
  // (y0 | y1) and (y2 | y3) as x + (x' | -x'), the roundings of the sum and the difference.
  const __m256d y01 = _mm256_add_pd(x0, _mm256_xor_pd(x1, sg.High));
  const __m256d y23 = _mm256_add_pd(x2, _mm256_xor_pd(x3, sg.High));
  // (y2 | i y3) = (y2r, y2i, -y3i, y3r); adding and subtracting it gives (o0 | o1), (o2 | o3):
  // y1r + -y3i, y1r - -y3i round as y1r - y3i, y1r + y3i.
  const __m256d z = _mm256_xor_pd(_mm256_permute_pd(y23, 0x6), sg.Lane2);
  const __m256d o01 = _mm256_add_pd(y01, z), o23 = _mm256_sub_pd(y01, z);
  re = _mm256_unpacklo_pd(o01, o23);
  im = _mm256_unpackhi_pd(o01, o23);
}

QEL_TARGET_V3 void FftStepsAvx2(const double* d, double* o, size_t q, const TFftSteps& St) {
  const TFftSigns sg = FftSignsAvx2();
  for (size_t i = 0; i < St.Count; ++i) {
    const size_t s = St.Pair[i][0], p = St.Pair[i][1];
    // The image of s: row r's real parts in a[2 r], imaginary parts in a[2 r + 1].
    __m256d a[8];
    for (size_t j = 0; j < 4; ++j) {
      const size_t r = kFftRev2[j];
      FftColumnAvx2(d + 8 * s + 2 * j, q, sg, a[2 * r], a[2 * r + 1]);
    }
    if (p != s) {
      // Step s has been read: the image of p goes there column by column, while the image of
      // s waits in registers until p has been read.
      for (size_t j = 0; j < 4; ++j) {
        __m256d re, im;
        FftColumnAvx2(d + 8 * p + 2 * j, q, sg, re, im);
        double* dst = o + 8 * s + 2 * kFftRev2[j] * q;
        _mm256_storeu_pd(dst, re);
        _mm256_storeu_pd(dst + 4, im);
      }
    }
    double* dst = o + 8 * p;
    for (size_t r = 0; r < 4; ++r) {
      _mm256_storeu_pd(dst + 2 * r * q, a[2 * r]);
      _mm256_storeu_pd(dst + 2 * r * q + 4, a[2 * r + 1]);
    }
  }
}

struct TFftRegs {
  __m256d re, im;
};

// The empty statement keeps the values in registers: gcc would otherwise fold the load into
// each of the two multiplications that use it, and the loads are the scarcer resource.
QEL_TARGET_V3 inline TFftRegs FftLoadAvx2(const double* p) {
  TFftRegs v{_mm256_loadu_pd(p), _mm256_loadu_pd(p + 4)};
  __asm__("" : "+x"(v.re), "+x"(v.im));
  return v;
}

// A group back to its place at d + at, or (Interleaved) to the same place in Out.
template <bool Interleaved>
QEL_TARGET_V3 inline void FftStoreAvx2(double* d, double* Out, size_t at, const TFftRegs& v) {
  if constexpr (Interleaved) {
    // Lanes 0 and 2 hold values 0 and 1, lanes 1 and 3 values 2 and 3.
    _mm256_storeu_pd(Out + at, _mm256_unpacklo_pd(v.re, v.im));
    _mm256_storeu_pd(Out + at + 4, _mm256_unpackhi_pd(v.re, v.im));
  } else {
    _mm256_storeu_pd(d + at, v.re);
    _mm256_storeu_pd(d + at + 4, v.im);
  }
}

// 1.0 in a register the compiler cannot see into, so that x 1 + y stays a fused multiply-add:
// it rounds once, as x + y does, and runs on the multiplier ports, which the butterflies leave
// idle while the adder ports are the bottleneck.
QEL_TARGET_V3 inline __m256d FftOneAvx2() {
  __m256d one = _mm256_set1_pd(1.0);
  __asm__("" : "+x"(one));
  return one;
}

QEL_TARGET_V3 inline void FftButterflyAvx2(TFftRegs& a, TFftRegs& b, const TFftRegs& w, __m256d one) {
  const __m256d tr = _mm256_sub_pd(_mm256_mul_pd(w.re, b.re), _mm256_mul_pd(w.im, b.im));
  const __m256d ti = _mm256_add_pd(_mm256_mul_pd(w.re, b.im), _mm256_mul_pd(w.im, b.re));
  b.re = _mm256_sub_pd(a.re, tr);
  b.im = _mm256_sub_pd(a.im, ti);
  a.re = _mm256_fmadd_pd(tr, one, a.re);
  a.im = _mm256_add_pd(a.im, ti);
}

// The twiddles of the second half of a stage are those of its first half turned by a quarter,
// (c, s) -> (0 - s, c), exactly as the table is built: formed from the first half's, they need
// neither loads nor room in the caches.
QEL_TARGET_V3 inline TFftRegs FftQuarterAvx2(const TFftRegs& w) {
  return {_mm256_sub_pd(_mm256_setzero_pd(), w.im), w.re};
}

// The passes run group by group through the blocks, so a twiddle is loaded once a group.
template <bool Interleaved>
QEL_TARGET_V3 void FftPass2Avx2T(double* d, double* Out, size_t len, size_t half, const TFftTw& tw) {
  const __m256d one = FftOneAvx2();
  for (size_t k = 0; k < half; k += 4) {
    const TFftRegs w = FftLoadAvx2(tw.W[0] + k / 4 * tw.Step);
    for (size_t b = 0; b < len; b += 2 * half) {
      const size_t at = 2 * (b + k), bt = at + 2 * half;
      TFftRegs a = FftLoadAvx2(d + at), p = FftLoadAvx2(d + bt);
      FftButterflyAvx2(a, p, w, one);
      FftStoreAvx2<Interleaved>(d, Out, at, a);
      FftStoreAvx2<Interleaved>(d, Out, bt, p);
    }
  }
}

template <bool Interleaved>
QEL_TARGET_V3 void FftPass4Avx2T(double* d, double* Out, size_t len, size_t half, const TFftTw& tw) {
  const __m256d one = FftOneAvx2();
  for (size_t k = 0; k < half; k += 4) {
    // w1 serves twice per group and stays in registers; there are too few for w2 and w3 too.
    const size_t wt = k / 4 * tw.Step;
    const TFftRegs w1 = FftLoadAvx2(tw.W[0] + wt);
    const double* w2 = tw.W[1] + wt;
    for (size_t b = 0; b < len; b += 4 * half) {
      const size_t at = 2 * (b + k), pt = at + 2 * half, ct = at + 4 * half, et = at + 6 * half;
      TFftRegs a = FftLoadAvx2(d + at), p = FftLoadAvx2(d + pt);
      FftButterflyAvx2(a, p, w1, one);
      TFftRegs c = FftLoadAvx2(d + ct), e = FftLoadAvx2(d + et);
      FftButterflyAvx2(c, e, w1, one);
      const TFftRegs w2v = FftLoadAvx2(w2);
      FftButterflyAvx2(a, c, w2v, one);
      FftStoreAvx2<Interleaved>(d, Out, at, a);
      FftStoreAvx2<Interleaved>(d, Out, ct, c);
      FftButterflyAvx2(p, e, FftQuarterAvx2(w2v), one);
      FftStoreAvx2<Interleaved>(d, Out, pt, p);
      FftStoreAvx2<Interleaved>(d, Out, et, e);
    }
  }
}

// The stages half, 2 half and 4 half together on groups of 8 half values: the first four and
// the last four groups through two stages, then the third stage pair by pair.
template <bool Interleaved>
QEL_TARGET_V3 void FftPass8Avx2T(double* d, double* Out, size_t len, size_t half, const TFftTw& tw) {
  const __m256d one = FftOneAvx2();
  const size_t h2 = 2 * half;
  for (size_t k = 0; k < half; k += 4) {
    const size_t wt = k / 4 * tw.Step;
    const double* w1 = tw.W[0] + wt;
    for (size_t b = 0; b < len; b += 8 * half) {
      const size_t at = 2 * (b + k);
      TFftRegs g0 = FftLoadAvx2(d + at), g1 = FftLoadAvx2(d + at + h2);
      FftButterflyAvx2(g0, g1, FftLoadAvx2(w1), one);
      TFftRegs g2 = FftLoadAvx2(d + at + 2 * h2), g3 = FftLoadAvx2(d + at + 3 * h2);
      FftButterflyAvx2(g2, g3, FftLoadAvx2(w1), one);
      const TFftRegs wa = FftLoadAvx2(tw.W[1] + wt);
      FftButterflyAvx2(g0, g2, wa, one);
      FftButterflyAvx2(g1, g3, FftQuarterAvx2(wa), one);
      TFftRegs g4 = FftLoadAvx2(d + at + 4 * h2), g5 = FftLoadAvx2(d + at + 5 * h2);
      FftButterflyAvx2(g4, g5, FftLoadAvx2(w1), one);
      TFftRegs g6 = FftLoadAvx2(d + at + 6 * h2), g7 = FftLoadAvx2(d + at + 7 * h2);
      FftButterflyAvx2(g6, g7, FftLoadAvx2(w1), one);
      const TFftRegs wa2 = FftLoadAvx2(tw.W[1] + wt);
      FftButterflyAvx2(g4, g6, wa2, one);
      FftButterflyAvx2(g5, g7, FftQuarterAvx2(wa2), one);
      const TFftRegs wb = FftLoadAvx2(tw.W[3] + wt);
      FftButterflyAvx2(g0, g4, wb, one);
      FftStoreAvx2<Interleaved>(d, Out, at, g0);
      FftStoreAvx2<Interleaved>(d, Out, at + 4 * h2, g4);
      const TFftRegs wc = FftLoadAvx2(tw.W[4] + wt);
      FftButterflyAvx2(g1, g5, wc, one);
      FftStoreAvx2<Interleaved>(d, Out, at + h2, g1);
      FftStoreAvx2<Interleaved>(d, Out, at + 5 * h2, g5);
      FftButterflyAvx2(g2, g6, FftQuarterAvx2(wb), one);
      FftStoreAvx2<Interleaved>(d, Out, at + 2 * h2, g2);
      FftStoreAvx2<Interleaved>(d, Out, at + 6 * h2, g6);
      FftButterflyAvx2(g3, g7, FftQuarterAvx2(wc), one);
      FftStoreAvx2<Interleaved>(d, Out, at + 3 * h2, g3);
      FftStoreAvx2<Interleaved>(d, Out, at + 7 * h2, g7);
    }
  }
}

QEL_TARGET_V3 void FftPass2Avx2(double* d, double* Out, size_t len, size_t half, const TFftTw& tw) {
  if (Out != nullptr)
    FftPass2Avx2T<true>(d, Out, len, half, tw);
  else
    FftPass2Avx2T<false>(d, Out, len, half, tw);
}

QEL_TARGET_V3 void FftPass4Avx2(double* d, double* Out, size_t len, size_t half, const TFftTw& tw) {
  if (Out != nullptr)
    FftPass4Avx2T<true>(d, Out, len, half, tw);
  else
    FftPass4Avx2T<false>(d, Out, len, half, tw);
}

QEL_TARGET_V3 void FftPass8Avx2(double* d, double* Out, size_t len, size_t half, const TFftTw& tw) {
  if (Out != nullptr)
    FftPass8Avx2T<true>(d, Out, len, half, tw);
  else
    FftPass8Avx2T<false>(d, Out, len, half, tw);
}
#endif

struct TFftKernels {
  void (*Steps)(const double* d, double* o, size_t q, const TFftSteps& St);
  void (*Pass2)(double* d, double* Out, size_t len, size_t half, const TFftTw& tw);
  void (*Pass4)(double* d, double* Out, size_t len, size_t half, const TFftTw& tw);
  void (*Pass8)(double* d, double* Out, size_t len, size_t half, const TFftTw& tw);
};

constexpr TFftKernels kFftPortable{&FftStepsPortable, &FftPass2Portable, &FftPass4Portable, &FftPass8Portable};
#if QEL_CPU_X86
constexpr TFftKernels kFftAvx2{&FftStepsAvx2, &FftPass2Avx2, &FftPass4Avx2, &FftPass8Avx2};
#endif

const TFftKernels* FftKernelsPortable() { return &kFftPortable; }
#if QEL_CPU_X86
const TFftKernels* FftKernelsAvx2() { return &kFftAvx2; }
#endif

constexpr TCpuPath<const TFftKernels*()> kFftPaths[] = {
#if QEL_CPU_X86
    {kCpuV3, &FftKernelsAvx2},
#endif
    {kCpuBaseline, &FftKernelsPortable}};

// The reordering of n = 2^bits values (bits >= 4) from d to o (in place where they are the same),
// with the first two stages.
void FftReorder(const TFftKernels& K, const double* d, double* o, size_t n, unsigned bits) {
  TFftSteps St;
  if (bits < 8) {
    for (size_t i = 0; i < 2 * n; i += 8) __builtin_prefetch(d + i);
    FftSmallSteps(St, bits);
    K.Steps(d, o, n / 4, St);
    return;
  }
  const unsigned midBits = bits - 8;
  const size_t mids = size_t{1} << midBits;
  FftPrefetchTile(d, n, 0);
  for (size_t m = 0; m < mids;) {
    const size_t next = FftNextTile(m, mids, midBits);
    if (next < mids) {
      // The next tile as well: from 2^12 values on every row of a tile has a page of its own,
      // sixteen streams at once, which the hardware prefetchers follow only in part.
      FftPrefetchTile(d, n, next);
      FftPrefetchTile(d, n, FftReverseBits(next, midBits));
    }
    FftTileSteps(St, m, FftReverseBits(m, midBits), bits);
    K.Steps(d, o, n / 4, St);
    m = next;
  }
}

// The twiddles of a pass of `parts` groups at `half` as the stages store them: the sets of
// stage half, 2 half (at k and k + half) and 4 half (at k + j half) one after the other.
TFftTw FftStageTw(const double* Tw, size_t half, size_t parts) {
  TFftTw w{};
  for (size_t j = 0; j + 1 < parts; ++j) w.W[j] = Tw + 2 * half * (j + 1);
  w.Step = 8;
  return w;
}

// The same for a pass above the leaves, whose twiddles BuildFftTwiddles stores group by group:
// the parts - 1 sets of the group at k together, so that a pass reads them as one stream
// rather than as parts - 1 streams a multiple of 4 KiB apart, which share the sets of the
// first-level cache with the data.
TFftTw FftPassTw(const double* Tw, size_t half, size_t parts) {
  TFftTw w{};
  for (size_t j = 0; j + 1 < parts; ++j) w.W[j] = Tw + 2 * half + 8 * j;
  w.Step = 8 * (parts - 1);
  return w;
}

// The parts a block of len > kFftLeafLen values is made of: four, or eight (or two) where the
// number of stages above the leaves is odd. Blocks beyond the second-level cache take eight
// wherever the rest still divides (not leaving a single stage), since every pass over them
// goes to the slower caches or to memory.
constexpr size_t kFftCachedLen = size_t{1} << 15;

size_t FftUpperParts(size_t len) {
  const unsigned top = FftLog2(len / kFftLeafLen);
  if (len > kFftCachedLen && top >= 3 && top != 4) return 8;
  return top % 2 == 0 ? 4 : (top >= 3 ? 8 : 2);
}

// The stages from half = 4 on of a leaf block of len (16 .. kFftLeafLen) values in the grouped
// layout, three at a time (two where the rest would leave one, or where only two are left): a
// pass of three stores a third fewer values per stage than one of two. The last pass stores to
// Out when given.
void FftLeaf(const TFftKernels& K, double* d, double* Out, size_t len, const double* Tw) {
  size_t half = 4;
  unsigned left = FftLog2(len) - 2;
  while (left > 0) {
    const unsigned take = left == 4 || left == 2 ? 2 : (left == 1 ? 1 : 3);
    double* to = left == take ? Out : nullptr;
    if (take == 3)
      K.Pass8(d, to, len, half, FftStageTw(Tw, half, 8));
    else if (take == 2)
      K.Pass4(d, to, len, half, FftStageTw(Tw, half, 4));
    else
      K.Pass2(d, to, len, half, FftStageTw(Tw, half, 2));
    half <<= take;
    left -= take;
  }
}

// The stages above the leaves of a block of len values: its parts are combined after their own
// stages; the last pass stores to Out when given.
void FftUpper(const TFftKernels& K, double* d, double* Out, size_t len, const double* Tw) {
  if (len <= kFftLeafLen) return;
  const size_t parts = FftUpperParts(len), part = len / parts;
  for (size_t i = 0; i < parts; ++i) FftUpper(K, d + 2 * i * part, nullptr, part, Tw);
  const TFftTw w = FftPassTw(Tw, part, parts);
  if (parts == 4)
    K.Pass4(d, Out, len, part, w);
  else if (parts == 8)
    K.Pass8(d, Out, len, part, w);
  else
    K.Pass2(d, Out, len, part, w);
}

// Blocks below 16 values, as the general path would combine them.
void FftSmall(double* d, size_t n, const double* Tw) {
  if (n == 2) {
    const double r = d[0], i = d[1];
    d[0] = r + d[2];
    d[1] = i + d[3];
    d[2] = r - d[2];
    d[3] = i - d[3];
    return;
  }
  auto swap = [d](size_t i, size_t j) {
    std::swap(d[2 * i], d[2 * j]);
    std::swap(d[2 * i + 1], d[2 * j + 1]);
  };
  if (n == 4) {
    swap(1, 2);
  } else {
    swap(1, 4);
    swap(3, 6);
  }
  for (size_t b = 0; b < n; b += 4) {
    double* p = d + 2 * b;
    const double y0r = p[0] + p[2], y0i = p[1] + p[3];
    const double y1r = p[0] - p[2], y1i = p[1] - p[3];
    const double y2r = p[4] + p[6], y2i = p[5] + p[7];
    const double y3r = p[4] - p[6], y3i = p[5] - p[7];
    p[0] = y0r + y2r;
    p[1] = y0i + y2i;
    p[2] = y1r - y3i;
    p[3] = y1i + y3r;
    p[4] = y0r - y2r;
    p[5] = y0i - y2i;
    p[6] = y1r + y3i;
    p[7] = y1i - y3r;
  }
  if (n == 8) {
    const double* w = Tw + 8;
    for (size_t k = 0; k < 4; ++k) {
      double* a = d + 2 * k;
      double* b = a + 8;
      const double wr = w[kFftRev2[k]], wi = w[4 + kFftRev2[k]];
      const double tr = wr * b[0] - wi * b[1];
      const double ti = wr * b[1] + wi * b[0];
      b[0] = a[0] - tr;
      b[1] = a[1] - ti;
      a[0] = a[0] + tr;
      a[1] = a[1] + ti;
    }
  }
}

// The table of BuildFftTwiddles, 2n doubles from Tw's start.
void FftBuildTable(TDoubleArray& Tw, size_t n) {
  Tw.clear();
  Tw.reserve(2 * n);
  if (n < 2) {
    Tw.resize(2 * n);
    return;
  }
  Tw.push_back(0.0);
  Tw.push_back(0.0);
  for (size_t half = 1; half < n; half *= 2) {
    const double step = std::numbers::pi / static_cast<double>(half);
    const size_t quarter = half / 2;
    const size_t group = half < 4 ? half : 4;
    double re[4], im[4];
    for (size_t k = 0; k < half; ++k) {
      // The first eighth of a turn directly, the rest by symmetry, so that the quarter and
      // eighth turns come out exact and symmetric.
      size_t r = k;
      bool second = false;
      if (quarter > 0 && k >= quarter) {
        r = k - quarter;
        second = true;
      }
      double c, s;
      if (quarter > 0 && 2 * r > quarter) {
        const double x = step * static_cast<double>(quarter - r);
        c = std::sin(x);
        s = std::cos(x);
      } else {
        const double x = step * static_cast<double>(r);
        c = std::cos(x);
        s = std::sin(x);
      }
      if (second) {
        // rotate by a quarter turn: (c, s) -> (-s, c)
        const double t = c;
        c = 0.0 - s;
        s = t;
      }
      const size_t lane = group == 4 ? kFftRev2[k % 4] : k % group;
      re[lane] = c;
      im[lane] = s;
      if (k % group == group - 1) {
        Tw.insert(Tw.end(), re, re + group);
        Tw.insert(Tw.end(), im, im + group);
      }
    }
  }
  // The stages of each pass above the leaves, group by group (see FftPassTw): they fill
  // [2 half, 2 len) of the table.
  TDoubleArray stages;
  for (size_t len = n; len > kFftLeafLen; len /= FftUpperParts(len)) {
    const size_t parts = FftUpperParts(len), half = len / parts;
    if (parts == 2) continue;
    stages.assign(Tw.begin() + static_cast<ptrdiff_t>(2 * half), Tw.begin() + static_cast<ptrdiff_t>(2 * len));
    double* to = Tw.data() + 2 * half;
    for (size_t g = 0; g < half / 4; ++g)
      for (size_t j = 0; j + 1 < parts; ++j, to += 8)
        std::memcpy(to, stages.data() + 2 * half * j + 8 * g, 8 * sizeof(double));
  }
}

}  // namespace

// The table starts on the first cache line in Tw, so that the passes' 32-byte loads of it never
// straddle two lines (the C library's allocator places large blocks 16 bytes past a line).
void BuildFftTwiddles(TDoubleArray& Tw, size_t n) {
  TDoubleArray t;
  FftBuildTable(t, n);
  Tw.assign(t.size() + 8, 0.0);
  std::memcpy(Tw.data() + (FftTwiddleTable(Tw) - Tw.data()), t.data(), t.size() * sizeof(double));
}

size_t FftTwiddleLen(size_t n) { return 2 * n + 8; }

const double* FftTwiddleTable(const TDoubleArray& Tw) {
  return Tw.data() + (8 - reinterpret_cast<uintptr_t>(Tw.data()) / 8 % 8) % 8;
}

// The grouped passes load and store 32 bytes at a time at multiples of 32 bytes from the start:
// where d lies 16 bytes off that grid (as large blocks from the C library's allocator do), half
// of them would straddle two cache lines. Such samples are reordered into a work array on the
// grid, and the last pass stores back to d.
size_t FftWorkLen(const double* d, size_t n) {
  if (n < kFftAlignFrom || n > kFftAlignTo || reinterpret_cast<uintptr_t>(d) % 32 == 0) return 0;
  return 2 * n + kFftWorkSlack;
}

void FftForward(double* d, size_t n, const double* Tw, double* Work) {
  if (n < 2) return;
  if (n < 16) {
    FftSmall(d, n, Tw);
    return;
  }
  const TFftKernels& K = *SelectCpuPath(kFftPaths)();
  double* g = d;
  if (Work != nullptr && FftWorkLen(d, n) != 0) {
    // The first line of Work at the place in its page half a page from d's.
    const uintptr_t w = reinterpret_cast<uintptr_t>(Work) % 4096;
    const uintptr_t at = (reinterpret_cast<uintptr_t>(d) + 2048) % 4096 / 64 * 64;
    g = Work + (at + 4096 - w) % 4096 / sizeof(double);
  }
  FftReorder(K, d, g, n, FftLog2(n));
  if (n <= kFftLeafLen) {
    FftLeaf(K, g, d, n, Tw);
    return;
  }
  for (size_t b = 0; b < n; b += kFftLeafLen) FftLeaf(K, g + 2 * b, nullptr, kFftLeafLen, Tw);
  FftUpper(K, g, d, n, Tw);
}

}  // namespace qel::fourier_internal
