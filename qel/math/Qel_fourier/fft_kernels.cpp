// The butterflies of the transform: a portable version and an AVX2 one, identical bit for bit
// (the same products and sums in the same order; no fused multiply-adds).
//
// After the bit-reversal reordering the first two stages run as one pass with their exact
// twiddles (1 and i); the remaining stages run two at a time on blocks small enough for the
// first-level cache, then on growing blocks, so each level's data is still cached when the
// next combines it.
#include <cmath>
#include <numbers>
#include <utility>

#include "qel/math/Qel_fourier/internal/fft.h"
#include "qel/platform/rtl/simd.h"

namespace qel::fourier_internal {

namespace {

// Complex values per leaf block (16 KiB).
constexpr size_t kFftLeafLen = 1024;

// Reverses the lowest `bits` bits of v.
size_t FftReverseBits(size_t v, unsigned bits) {
  size_t r = 0;
  for (unsigned b = 0; b < bits; ++b) {
    r = (r << 1) | (v & 1);
    v >>= 1;
  }
  return r;
}

void FftSwapComplex(double* d, size_t i, size_t j) {
  std::swap(d[2 * i], d[2 * j]);
  std::swap(d[2 * i + 1], d[2 * j + 1]);
}

// ---- portable kernels ----

void FftRadix4Portable(double* d, size_t len) {
  for (size_t b = 0; b < len; b += 4) {
    double* p = d + 2 * b;
    const double y0r = p[0] + p[2], y0i = p[1] + p[3];
    const double y1r = p[0] - p[2], y1i = p[1] - p[3];
    const double y2r = p[4] + p[6], y2i = p[5] + p[7];
    const double y3r = p[4] - p[6], y3i = p[5] - p[7];
    // i * y3
    const double tr = -y3i, ti = y3r;
    p[0] = y0r + y2r;
    p[1] = y0i + y2i;
    p[2] = y1r + tr;
    p[3] = y1i + ti;
    p[4] = y0r - y2r;
    p[5] = y0i - y2i;
    p[6] = y1r - tr;
    p[7] = y1i - ti;
  }
}

// One butterfly: (a, b) := (a + w b, a - w b).
inline void FftButterflyPortable(double* a, double* b, const double* w) {
  const double tr = w[0] * b[0] - w[1] * b[1];
  const double ti = w[0] * b[1] + w[1] * b[0];
  b[0] = a[0] - tr;
  b[1] = a[1] - ti;
  a[0] = a[0] + tr;
  a[1] = a[1] + ti;
}

void FftStagePortable(double* d, size_t len, size_t half, const double* Tw) {
  for (size_t b = 0; b < len; b += 2 * half)
    for (size_t k = 0; k < half; ++k)
      FftButterflyPortable(d + 2 * (b + k), d + 2 * (b + k + half), Tw + 2 * (half + k));
}

// The stages `half` and 2 half together on groups of 4 half values.
void FftStage2Portable(double* d, size_t len, size_t half, const double* Tw) {
  for (size_t b = 0; b < len; b += 4 * half)
    for (size_t k = 0; k < half; ++k) {
      double* a = d + 2 * (b + k);
      double* p = a + 2 * half;
      double* c = a + 4 * half;
      double* e = a + 6 * half;
      const double* w1 = Tw + 2 * (half + k);
      FftButterflyPortable(a, p, w1);
      FftButterflyPortable(c, e, w1);
      FftButterflyPortable(a, c, Tw + 2 * (2 * half + k));
      FftButterflyPortable(p, e, Tw + 2 * (3 * half + k));
    }
}

#if QEL_CPU_X86
// ---- AVX2 kernels: two complex values per register ----

QEL_TARGET_V3 inline __m256d FftCMulAvx2(__m256d c, __m256d w) {
  const __m256d wr = _mm256_movedup_pd(w);
  const __m256d wi = _mm256_permute_pd(w, 0xF);
  const __m256d cs = _mm256_permute_pd(c, 0x5);
  // (cr wr - ci wi, ci wr + cr wi)
  return _mm256_addsub_pd(_mm256_mul_pd(c, wr), _mm256_mul_pd(cs, wi));
}

QEL_TARGET_V3 void FftRadix4Avx2(double* d, size_t len) {
  const __m256d negHiRe = _mm256_set_pd(0.0, -0.0, 0.0, 0.0);
  for (size_t b = 0; b < len; b += 4) {
    double* p = d + 2 * b;
    const __m256d v0 = _mm256_loadu_pd(p), v1 = _mm256_loadu_pd(p + 4);
    const __m256d a = _mm256_permute2f128_pd(v0, v1, 0x20);   // x0, x2
    const __m256d c = _mm256_permute2f128_pd(v0, v1, 0x31);   // x1, x3
    const __m256d ye = _mm256_add_pd(a, c);                   // y0, y2
    const __m256d yo = _mm256_sub_pd(a, c);                   // y1, y3
    const __m256d lo = _mm256_permute2f128_pd(ye, yo, 0x20);  // y0, y1
    const __m256d hi = _mm256_permute2f128_pd(ye, yo, 0x31);  // y2, y3
    const __m256d rot = _mm256_xor_pd(_mm256_permute_pd(hi, 0x5), negHiRe);
    const __m256d q = _mm256_blend_pd(hi, rot, 0xC);  // y2, i y3
    _mm256_storeu_pd(p, _mm256_add_pd(lo, q));
    _mm256_storeu_pd(p + 4, _mm256_sub_pd(lo, q));
  }
}

QEL_TARGET_V3 void FftStageAvx2(double* d, size_t len, size_t half, const double* Tw) {
  for (size_t b = 0; b < len; b += 2 * half)
    for (size_t k = 0; k < half; k += 2) {
      double* pa = d + 2 * (b + k);
      double* pb = pa + 2 * half;
      const __m256d a = _mm256_loadu_pd(pa);
      const __m256d t = FftCMulAvx2(_mm256_loadu_pd(pb), _mm256_loadu_pd(Tw + 2 * (half + k)));
      _mm256_storeu_pd(pb, _mm256_sub_pd(a, t));
      _mm256_storeu_pd(pa, _mm256_add_pd(a, t));
    }
}

QEL_TARGET_V3 void FftStage2Avx2(double* d, size_t len, size_t half, const double* Tw) {
  for (size_t b = 0; b < len; b += 4 * half) {
    double* base = d + 2 * b;
    for (size_t k = 0; k < half; k += 2) {
      double* pa = base + 2 * k;
      double* pp = pa + 2 * half;
      double* pc = pa + 4 * half;
      double* pe = pa + 6 * half;
      const __m256d w1 = _mm256_loadu_pd(Tw + 2 * (half + k));
      const __m256d a = _mm256_loadu_pd(pa), c = _mm256_loadu_pd(pc);
      __m256d t = FftCMulAvx2(_mm256_loadu_pd(pp), w1);
      const __m256d a1 = _mm256_add_pd(a, t), p1 = _mm256_sub_pd(a, t);
      t = FftCMulAvx2(_mm256_loadu_pd(pe), w1);
      const __m256d c1 = _mm256_add_pd(c, t), e1 = _mm256_sub_pd(c, t);
      t = FftCMulAvx2(c1, _mm256_loadu_pd(Tw + 2 * (2 * half + k)));
      _mm256_storeu_pd(pc, _mm256_sub_pd(a1, t));
      _mm256_storeu_pd(pa, _mm256_add_pd(a1, t));
      t = FftCMulAvx2(e1, _mm256_loadu_pd(Tw + 2 * (3 * half + k)));
      _mm256_storeu_pd(pe, _mm256_sub_pd(p1, t));
      _mm256_storeu_pd(pp, _mm256_add_pd(p1, t));
    }
  }
}
#endif

struct TFftKernels {
  void (*Radix4)(double* d, size_t len);
  void (*Stage)(double* d, size_t len, size_t half, const double* Tw);
  void (*Stage2)(double* d, size_t len, size_t half, const double* Tw);
};

constexpr TFftKernels kFftPortable{&FftRadix4Portable, &FftStagePortable, &FftStage2Portable};
#if QEL_CPU_X86
constexpr TFftKernels kFftAvx2{&FftRadix4Avx2, &FftStageAvx2, &FftStage2Avx2};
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

// Every stage of a block of len values (4 <= len <= leaf length).
void FftLeaf(const TFftKernels& K, double* d, size_t len, const double* Tw) {
  K.Radix4(d, len);
  size_t half = 4;
  for (; 4 * half <= len; half *= 4) K.Stage2(d, len, half, Tw);
  if (2 * half <= len) K.Stage(d, len, half, Tw);
}

void FftBlock(const TFftKernels& K, double* d, size_t len, const double* Tw) {
  if (len <= kFftLeafLen) {
    FftLeaf(K, d, len, Tw);
  } else if (len >= 4 * kFftLeafLen) {
    const size_t q = len / 4;
    for (size_t i = 0; i < 4; ++i) FftBlock(K, d + 2 * i * q, q, Tw);
    K.Stage2(d, len, q, Tw);
  } else {
    const size_t h = len / 2;
    FftBlock(K, d, h, Tw);
    FftBlock(K, d + 2 * h, h, Tw);
    K.Stage(d, len, h, Tw);
  }
}

}  // namespace

void BuildFftTwiddles(TDoubleArray& Tw, size_t n) {
  Tw.assign(2 * n, 0.0);
  for (size_t half = 1; half < n; half *= 2) {
    double* w = Tw.data() + 2 * half;
    const double step = std::numbers::pi / static_cast<double>(half);
    // The first eighth of a turn directly, the rest by symmetry, so that the quarter and
    // eighth turns come out exact and symmetric.
    for (size_t k = 0; k < half; ++k) {
      const size_t quarter = half / 2;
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
      w[2 * k] = c;
      w[2 * k + 1] = s;
    }
  }
}

void BuildFftBitRevPairs(std::vector<uint32_t>& Pairs, size_t n) {
  Pairs.clear();
  if (n >= (size_t{1} << kFftTiledBits)) return;
  // j runs through the reversed indices by adding 1 from the top bit down.
  for (size_t i = 0, j = 0; i < n; ++i) {
    if (j > i) {
      Pairs.push_back(static_cast<uint32_t>(i));
      Pairs.push_back(static_cast<uint32_t>(j));
    }
    size_t m = n >> 1;
    while (m >= 1 && (j & m) != 0) {
      j ^= m;
      m >>= 1;
    }
    j |= m;
  }
}

void FftBitReverse(double* d, size_t n, const std::vector<uint32_t>& Pairs) {
  if (n < (size_t{1} << kFftTiledBits)) {
    for (size_t p = 0; p < Pairs.size(); p += 2) FftSwapComplex(d, Pairs[p], Pairs[p + 1]);
    return;
  }
  unsigned bits = 0;
  while ((size_t{1} << bits) < n) ++bits;
  constexpr unsigned kTileBits = 4;
  // Tiles: index = (a, b, c) with a and c of kTileBits bits; the reverse is (rev c, rev b,
  // rev a). For a fixed middle b all its 2^(2 kTileBits) values move together, so both tiles
  // stay in the cache while they are exchanged.
  constexpr size_t kTile = size_t{1} << kTileBits;
  size_t revTile[kTile];
  for (size_t v = 0; v < kTile; ++v) revTile[v] = FftReverseBits(v, kTileBits);
  const unsigned midBits = bits - 2 * kTileBits;
  const unsigned highShift = bits - kTileBits;
  const size_t mids = size_t{1} << midBits;
  for (size_t b = 0; b < mids; ++b) {
    const size_t rb = FftReverseBits(b, midBits);
    if (rb < b) continue;
    for (size_t a = 0; a < kTile; ++a)
      for (size_t c = 0; c < kTile; ++c) {
        const size_t i = (a << highShift) | (b << kTileBits) | c;
        const size_t j = (revTile[c] << highShift) | (rb << kTileBits) | revTile[a];
        if (rb > b || j > i) FftSwapComplex(d, i, j);
      }
  }
}

void FftForward(double* d, size_t n, const double* Tw, const std::vector<uint32_t>& Pairs) {
  if (n < 2) return;
  FftBitReverse(d, n, Pairs);
  if (n == 2) {
    const double r = d[0], i = d[1];
    d[0] = r + d[2];
    d[1] = i + d[3];
    d[2] = r - d[2];
    d[3] = i - d[3];
    return;
  }
  FftBlock(*SelectCpuPath(kFftPaths)(), d, n, Tw);
}

}  // namespace qel::fourier_internal
