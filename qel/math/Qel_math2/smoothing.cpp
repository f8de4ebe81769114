#include "qel/math/Qel_math2/smoothing.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/Qel_math1.h"
#include "qel/math/Qel_math2/unit.h"
#include "qel/math/Qel_vector.h"
#include "qel/math/internal/vectorstore.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/simd.h"

namespace qel {

namespace {

struct TSmoothCheck {
  const char* Routine;
  int MinLen, MaxLen;
  const char* RangeReason;
  const char* LengthReason;
  const char* OddReason;
};

constexpr const char* kSmoothRangeWin =
    "specified range for smoothing is smaller than the length of the smoothing windows";
constexpr const char* kSmoothRangePoly = "specified range for smoothing is smaller than the length of the polynomial";
constexpr const char* kSmoothLenWin = "length of smoothing window is out of range";
constexpr const char* kSmoothLenPoly = "length of polynomial is out of range";
constexpr const char* kSmoothOddWin = "length of smoothing window must be odd";
constexpr const char* kSmoothOddPoly = "length of polynomial must be odd";
constexpr int kSmoothNoMax = 0x7FFFFFFF;

[[noreturn]] void RaiseSmoothError(const char* Routine, const char* Reason) {
  throw EQELMath2Error(std::string(Routine) + ": " + Reason);
}

// Clamps the range into 1..n and puts it in order.
void ClampSmoothRange(const TVector* v, int& FirstElem, int& LastElem) {
  const int n = v->NrOfElem();
  FirstElem = std::clamp(FirstElem, 1, std::max(n, 1));
  LastElem = std::clamp(LastElem, 1, std::max(n, 1));
  if (FirstElem > LastElem) std::swap(FirstElem, LastElem);
}

// A window formula that is a weighted sum of the samples around the centre p (all but the
// median). Ordered: 0.0 + p[Lo] W[0] + p[Lo + 1] W[1] + ... over Count samples (W nil: the
// samples themselves). Symmetric: W[0] p[0] + W[1] (p[1] + p[-1]) + ... + W[Count - 1] (...).
// Then times Scale (when Scaled) and divided by Divisor (when Divided), in that order.
struct TSmoothSum {
  bool Symmetric = false;
  const double* W = nullptr;
  ptrdiff_t Lo = 0;
  size_t Count = 0;
  bool Scaled = false;
  double Scale = 1.0;
  bool Divided = false;
  double Divisor = 1.0;
};

inline double SmoothSumFinish(double s, const TSmoothSum& f) {
  if (f.Scaled) s = s * f.Scale;
  if (f.Divided) s = s / f.Divisor;
  return s;
}

// One centre, the terms added in the order of the formula. The kernels below keep that order for
// every centre (several centres per register, multiplications and additions apart), so every
// version gives the same bits.
double SmoothSumAt(const double* p, const TSmoothSum& f) {
  double s;
  if (f.Symmetric) {
    s = f.W[0] * p[0];
    for (size_t k = 1; k < f.Count; ++k) s += f.W[k] * (p[k] + p[-static_cast<ptrdiff_t>(k)]);
  } else {
    const double* q = p + f.Lo;
    s = 0.0;
    if (f.W == nullptr) {
      for (size_t k = 0; k < f.Count; ++k) s += q[k];
    } else {
      for (size_t k = 0; k < f.Count; ++k) s += q[k] * f.W[k];
    }
  }
  return SmoothSumFinish(s, f);
}

// Two centres per register (the baseline's SSE2 on x86).
using TSmoothLanes = double __attribute__((vector_size(16)));

inline TSmoothLanes SmoothLoad(const double* p) {
  TSmoothLanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// R registers of two centres each from x, x + 2, ...
template <int R>
inline void SmoothSumsLanes(const double* x, double* out, const TSmoothSum& f) {
  TSmoothLanes a[R];
  if (f.Symmetric) {
    const TSmoothLanes w0 = {f.W[0], f.W[0]};
    for (int r = 0; r < R; ++r) a[r] = w0 * SmoothLoad(x + 2 * r);
    for (size_t k = 1; k < f.Count; ++k) {
      const TSmoothLanes w = {f.W[k], f.W[k]};
      const double* hi = x + k;
      const double* lo = x - k;
      for (int r = 0; r < R; ++r) a[r] += w * (SmoothLoad(hi + 2 * r) + SmoothLoad(lo + 2 * r));
    }
  } else {
    const double* q = x + f.Lo;
    for (int r = 0; r < R; ++r) a[r] = TSmoothLanes{0.0, 0.0};
    if (f.W == nullptr) {
      for (size_t k = 0; k < f.Count; ++k)
        for (int r = 0; r < R; ++r) a[r] += SmoothLoad(q + k + 2 * r);
    } else {
      for (size_t k = 0; k < f.Count; ++k) {
        const TSmoothLanes w = {f.W[k], f.W[k]};
        for (int r = 0; r < R; ++r) a[r] += SmoothLoad(q + k + 2 * r) * w;
      }
    }
  }
  const TSmoothLanes scale = {f.Scale, f.Scale}, div = {f.Divisor, f.Divisor};
  for (int r = 0; r < R; ++r) {
    if (f.Scaled) a[r] = a[r] * scale;
    if (f.Divided) a[r] = a[r] / div;
    std::memcpy(out + 2 * r, &a[r], sizeof a[r]);
  }
}

// out[j] := the sum at the centre x + j for j < n.
void SmoothSumsPortable(const double* x, double* out, size_t n, const TSmoothSum& f) {
  size_t j = 0;
  for (; j + 8 <= n; j += 8) SmoothSumsLanes<4>(x + j, out + j, f);
  for (; j + 2 <= n; j += 2) SmoothSumsLanes<1>(x + j, out + j, f);
  for (; j < n; ++j) out[j] = SmoothSumAt(x + j, f);
}

#if QEL_CPU_X86
QEL_TARGET_V3 inline __m256d SmoothFinishAvx2(__m256d s, const TSmoothSum& f) {
  if (f.Scaled) s = _mm256_mul_pd(s, _mm256_set1_pd(f.Scale));
  if (f.Divided) s = _mm256_div_pd(s, _mm256_set1_pd(f.Divisor));
  return s;
}

// R registers of four centres each from x, x + 4, ...; separate multiplications and additions
// (no fused multiply-add), as the formula has them.
template <int R>
QEL_TARGET_V3 inline void SmoothSumsAvx2Of(const double* x, double* out, const TSmoothSum& f) {
  __m256d a[R];
  if (f.Symmetric) {
    const __m256d w0 = _mm256_set1_pd(f.W[0]);
    for (int r = 0; r < R; ++r) a[r] = _mm256_mul_pd(w0, _mm256_loadu_pd(x + 4 * r));
    for (size_t k = 1; k < f.Count; ++k) {
      const __m256d w = _mm256_set1_pd(f.W[k]);
      const double* hi = x + k;
      const double* lo = x - k;
      for (int r = 0; r < R; ++r)
        a[r] = _mm256_add_pd(a[r],
                             _mm256_mul_pd(w, _mm256_add_pd(_mm256_loadu_pd(hi + 4 * r), _mm256_loadu_pd(lo + 4 * r))));
    }
  } else {
    const double* q = x + f.Lo;
    for (int r = 0; r < R; ++r) a[r] = _mm256_setzero_pd();
    if (f.W == nullptr) {
      for (size_t k = 0; k < f.Count; ++k)
        for (int r = 0; r < R; ++r) a[r] = _mm256_add_pd(a[r], _mm256_loadu_pd(q + k + 4 * r));
    } else {
      for (size_t k = 0; k < f.Count; ++k) {
        const __m256d w = _mm256_set1_pd(f.W[k]);
        for (int r = 0; r < R; ++r) a[r] = _mm256_add_pd(a[r], _mm256_mul_pd(_mm256_loadu_pd(q + k + 4 * r), w));
      }
    }
  }
  for (int r = 0; r < R; ++r) _mm256_storeu_pd(out + 4 * r, SmoothFinishAvx2(a[r], f));
}

QEL_TARGET_V3 void SmoothSumsAvx2(const double* x, double* out, size_t n, const TSmoothSum& f) {
  size_t j = 0;
  for (; j + 16 <= n; j += 16) SmoothSumsAvx2Of<4>(x + j, out + j, f);
  for (; j + 4 <= n; j += 4) SmoothSumsAvx2Of<1>(x + j, out + j, f);
  for (; j < n; ++j) out[j] = SmoothSumAt(x + j, f);
}
#endif

using TSmoothSumsFn = void(const double*, double*, size_t, const TSmoothSum&);
constexpr TCpuPath<TSmoothSumsFn> kSmoothSums[] = {
#if QEL_CPU_X86
    {kCpuV3, &SmoothSumsAvx2},
#endif
    {kCpuBaseline, &SmoothSumsPortable}};

// Room for n values, written before they are read: a few on the stack, more (a wide window) on
// the heap.
class TSmoothScratch {
 public:
  explicit TSmoothScratch(size_t n) {
    if (n > kFixed) FMore = std::make_unique_for_overwrite<double[]>(n);
  }
  double* data() { return FMore ? FMore.get() : FFixed; }

 private:
  static constexpr size_t kFixed = 32;
  double FFixed[kFixed];
  std::unique_ptr<double[]> FMore;
};

// Samples v[From + 1 ..] (0-based From) into To; positions past the vector read 0.0.
void ReadSmoothSamples(const TVector* v, size_t From, size_t n, double* To) {
  const size_t have = static_cast<size_t>(v->NrOfElem());
  const size_t k = From < have ? std::min(n, have - From) : 0;
  std::copy_n(numorix_internal::ElementsOf(*v) + From, k, To);
  std::fill_n(To + k, n - k, 0.0);
}

// Values to v[At + 1 ..] (0-based At); positions past the vector are dropped.
void StoreSmoothSamples(TVector* v, size_t At, const double* From, size_t n) {
  const size_t have = static_cast<size_t>(v->NrOfElem());
  if (At < have) std::copy_n(From, std::min(n, have - At), numorix_internal::ElementsOf(*v) + At);
}

void FillSmoothSamples(TVector* v, size_t At, size_t n, double Value) {
  const size_t have = static_cast<size_t>(v->NrOfElem());
  if (At < have) std::fill_n(numorix_internal::ElementsOf(*v) + At, std::min(n, have - At), Value);
}

// Centres per block where the samples are copied (the median, and a source that is also the
// destination): the copies stay in the cache and no buffer of the signal's size is taken.
constexpr size_t kSmoothBlock = 4096;

// The median of the 2h + 1 samples x[j .. j + 2h] (centre x[j + h]), j < n, as the middle
// quartile of a work vector filled with the centre, the sample after it, the one before, ...:
// sorted by SortArray as TVector::Quartiles sorts its copy (the same passes and progress steps),
// then its value at position (2h + 2) / 2 plus the fraction 0 of the step to the next one, as
// the quartile is interpolated (so -0 gives +0, and an infinity beside an equal one NaN).
void SmoothMedians(const double* x, double* out, size_t n, size_t h) {
  const size_t m = 2 * h + 1;
  TSmoothScratch fill(m);
  double* f = fill.data();
  const double frac = Frac(static_cast<double>(m + 1) * 0.5);
  for (size_t j = 0; j < n; ++j) {
    const double* w = x + j;
    f[0] = w[h];
    for (size_t k = 1; k <= h; ++k) {
      f[2 * k - 1] = w[h + k];
      f[2 * k] = w[h - k];
    }
    SortArray(std::span<double>(f, m), true);
    const double a = f[h];
    out[j] = a + (f[h + 1] - a) * frac;
  }
}

// The checks of the window routines, in their order; the range clamped and ordered.
void CheckSmoothCall(const TSmoothCheck& C, const TVector* SourceVec, int& FirstElem, int& LastElem,
                     const TVector* DestVec, int WinLen) {
  if (SourceVec == nullptr || DestVec == nullptr)
    RaiseSmoothError(C.Routine, "either SourceVec or DestVec is undefined");
  ClampSmoothRange(SourceVec, FirstElem, LastElem);
  if (LastElem - FirstElem < WinLen) RaiseSmoothError(C.Routine, C.RangeReason);
  if (WinLen < C.MinLen || WinLen > C.MaxLen) RaiseSmoothError(C.Routine, C.LengthReason);
  if (WinLen % 2 == 0) RaiseSmoothError(C.Routine, C.OddReason);
}

// The common frame of the window routines after the checks, h places on each side of a centre.
// Sum is the formula, or nil for the median.
void SmoothWindowed(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec, size_t h,
                    const TSmoothSum* Sum) {
  const size_t len = static_cast<size_t>(LastElem - FirstElem + 1);
  const size_t at = static_cast<size_t>(FirstElem - 1);  // the range in the source, 0-based
  double first = 0.0, last = 0.0;
  if (Sum != nullptr && SourceVec != DestVec) {
    // In place: nothing of the host runs until the end, so the storage stays where it is.
    const double* x = numorix_internal::ElementsOf(*SourceVec) + at;
    double* d = numorix_internal::ElementsOf(*DestVec);
    const size_t nd = static_cast<size_t>(DestVec->NrOfElem());
    const size_t stop = std::min(len - h, nd);
    if (stop > h) SelectCpuPath(kSmoothSums)(x + h, d + h, stop - h, *Sum);
    first = nd > h ? d[h] : SmoothSumAt(x + h, *Sum);
    last = nd > len - h - 1 ? d[len - h - 1] : SmoothSumAt(x + len - h - 1, *Sum);
  } else {
    // Copied in blocks: each block's window is the last 2h samples of the one before (read
    // before the stores overwrote them when the source is the destination) and new ones. The
    // median's sort steps the progress, whose feedback may be host code: the vectors are
    // reached afresh, within their sizes, for every block.
    const size_t centres = len - 2 * h;
    const size_t block = std::min(centres, kSmoothBlock);
    const auto x = std::make_unique_for_overwrite<double[]>(block + 2 * h);
    const auto out = std::make_unique_for_overwrite<double[]>(block);
    const auto sums = SelectCpuPath(kSmoothSums);
    for (size_t c0 = h; c0 < len - h; c0 += block) {
      const size_t nb = std::min(block, len - h - c0);
      if (c0 == h) {
        ReadSmoothSamples(SourceVec, at, nb + 2 * h, x.get());
      } else {
        std::copy_n(x.get() + block, 2 * h, x.get());
        ReadSmoothSamples(SourceVec, at + c0 + h, nb, x.get() + 2 * h);
      }
      if (Sum != nullptr)
        sums(x.get() + h, out.get(), nb, *Sum);
      else
        SmoothMedians(x.get(), out.get(), nb, h);
      if (c0 == h) first = out[0];
      last = out[nb - 1];
      StoreSmoothSamples(DestVec, c0, out.get(), nb);
    }
  }
  FillSmoothSamples(DestVec, 0, h, first);
  FillSmoothSamples(DestVec, len - h, h, last);
  DestVec->SetIsEmpty(false);
  DestVec->Changed();
}

const TGolayRow& GolayRowOf(const TGolayTable& t, int WinLen) { return t[static_cast<size_t>((WinLen - 3) / 2 - 1)]; }

// (c_0 x + sum_k c_k (x[+k] + x[-k])) / N
void SmoothGolay(const TSmoothCheck& C, const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec,
                 int WinLen, const TGolayTable& Table) {
  CheckSmoothCall(C, SourceVec, FirstElem, LastElem, DestVec, WinLen);
  const TGolayRow& r = GolayRowOf(Table, WinLen);
  std::array<double, 13> w{};
  TSmoothSum f;
  f.Symmetric = true;
  f.W = w.data();
  f.Count = static_cast<size_t>(WinLen / 2 + 1);
  for (size_t k = 0; k < f.Count; ++k) w[k] = static_cast<double>(r[k + 1]);
  f.Divided = true;
  f.Divisor = static_cast<double>(r[0]);
  SmoothWindowed(SourceVec, FirstElem, LastElem, DestVec, f.Count - 1, &f);
}

}  // namespace

void MovingAverageSmooth(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec, int WinLen) {
  const TSmoothCheck c{"MovingAverageSmooth", 3, kSmoothNoMax, kSmoothRangeWin, kSmoothLenWin, kSmoothOddWin};
  CheckSmoothCall(c, SourceVec, FirstElem, LastElem, DestVec, WinLen);
  TSmoothSum f;
  f.Lo = -(WinLen / 2);
  f.Count = static_cast<size_t>(WinLen);
  f.Divided = true;
  f.Divisor = WinLen;
  SmoothWindowed(SourceVec, FirstElem, LastElem, DestVec, static_cast<size_t>(WinLen / 2), &f);
}

void MovingMedianSmooth(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec, int WinLen) {
  const TSmoothCheck c{"MovingMedianSmooth", 3, kSmoothNoMax, kSmoothRangeWin, kSmoothLenWin, kSmoothOddWin};
  CheckSmoothCall(c, SourceVec, FirstElem, LastElem, DestVec, WinLen);
  SmoothWindowed(SourceVec, FirstElem, LastElem, DestVec, static_cast<size_t>(WinLen / 2), nullptr);
}

void WeightedAverageSmooth(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec, int WinLen) {
  const TSmoothCheck c{"WeightedAverageSmooth", 3, kSmoothNoMax, kSmoothRangeWin, kSmoothLenWin, kSmoothOddWin};
  CheckSmoothCall(c, SourceVec, FirstElem, LastElem, DestVec, WinLen);
  // Weights h + 1 - k, the sum times 4 / (WinLen + 1)^2.
  const size_t h = static_cast<size_t>(WinLen / 2);
  TSmoothScratch w(h + 1);
  const double top = static_cast<double>(h + 1);
  for (size_t k = 0; k <= h; ++k) w.data()[k] = top - static_cast<double>(k);
  const double w1 = static_cast<double>(WinLen) + 1.0;
  TSmoothSum f;
  f.Symmetric = true;
  f.W = w.data();
  f.Count = h + 1;
  f.Scaled = true;
  f.Scale = 4.0;
  f.Divided = true;
  f.Divisor = w1 * w1;
  SmoothWindowed(SourceVec, FirstElem, LastElem, DestVec, h, &f);
}

void PolynomialSmooth(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec, int WinLen) {
  const TSmoothCheck c{"PolynomialSmooth", 5, 25, kSmoothRangePoly, kSmoothLenPoly, kSmoothOddPoly};
  SmoothGolay(c, SourceVec, FirstElem, LastElem, DestVec, WinLen, GolayPoly);
}

void SecondDeriv(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec, int WinLen) {
  const TSmoothCheck c{"SecondDeriv", 5, 25, kSmoothRangePoly, kSmoothLenPoly, kSmoothOddPoly};
  SmoothGolay(c, SourceVec, FirstElem, LastElem, DestVec, WinLen, Golay2ndDeriv);
}

void FirstDeriv(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec, int WinLen) {
  const TSmoothCheck c{"FirstDeriv",
                       5,
                       25,
                       "specified range for calculation is smaller than the length of the polynomial",
                       kSmoothLenPoly,
                       kSmoothOddPoly};
  CheckSmoothCall(c, SourceVec, FirstElem, LastElem, DestVec, WinLen);
  // sum_k k x[+k] / D_h, k = -h..h.
  const int h = WinLen / 2;
  std::array<double, 25> w{};
  for (int k = -h; k <= h; ++k) w[static_cast<size_t>(k + h)] = static_cast<double>(k);
  TSmoothSum f;
  f.W = w.data();
  f.Lo = -h;
  f.Count = static_cast<size_t>(WinLen);
  f.Divided = true;
  f.Divisor = static_cast<double>(GolayFirstDerivDiv[static_cast<size_t>(h - 2)]);
  SmoothWindowed(SourceVec, FirstElem, LastElem, DestVec, static_cast<size_t>(h), &f);
}

void MovingKernelFilter(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec,
                        const TVector* FilterKernel) {
  if (SourceVec == nullptr || DestVec == nullptr || FilterKernel == nullptr)
    RaiseSmoothError("MovingKernelfilter", "SourceVec, DestVec and/or FilterKernel is undefined");
  ClampSmoothRange(SourceVec, FirstElem, LastElem);
  const int nk = FilterKernel->NrOfElem();
  if (LastElem - FirstElem < nk)
    RaiseSmoothError("MovingKernelfilter", "specified range for smoothing is smaller than the length of the kernel");
  DestVec->SetVecSize(SourceVec->NrOfElem());
  // Read in place, but from copies where DestVec is also the source or the kernel: each output
  // is formed from the values as they were.
  const size_t len = static_cast<size_t>(LastElem - FirstElem + 1);
  std::unique_ptr<double[]> range, weights;
  const double* x = numorix_internal::ElementsOf(*SourceVec) + (FirstElem - 1);
  if (SourceVec == DestVec) {
    range = std::make_unique_for_overwrite<double[]>(len);
    std::copy_n(x, len, range.get());
    x = range.get();
  }
  const double* kernel = numorix_internal::ElementsOf(*FilterKernel);
  if (FilterKernel == DestVec) {
    weights = std::make_unique_for_overwrite<double[]>(static_cast<size_t>(nk));
    std::copy_n(kernel, nk, weights.get());
    kernel = weights.get();
  }
  double* out = numorix_internal::ElementsOf(*DestVec);
  const ptrdiff_t n = static_cast<ptrdiff_t>(len);
  const ptrdiff_t h = nk / 2;
  // Outputs whose window lies in the range, h .. n - nk + h; the others hold it at the ends.
  TSmoothSum f;
  f.W = kernel;
  f.Lo = -h;
  f.Count = static_cast<size_t>(nk);
  SelectCpuPath(kSmoothSums)(x + h, out + h, static_cast<size_t>(n - nk + 1), f);
  const auto held = [&](ptrdiff_t From, ptrdiff_t To) {
    for (ptrdiff_t i = From; i < To; ++i) {
      double s = 0.0;
      for (ptrdiff_t k = 0; k < nk; ++k) s += x[std::clamp<ptrdiff_t>(i - h + k, 0, n - 1)] * kernel[k];
      out[i] = s;
    }
  };
  held(0, h);
  held(n - nk + h + 1, n);
  DestVec->SetIsEmpty(false);
  DestVec->Changed();
}

}  // namespace qel
