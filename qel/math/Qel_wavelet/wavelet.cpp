/*
 * Splits a signal into approximation and detail halves with a pair of Daubechies filters, and
 * merges them again, in place. SetOrder loads the low-pass filter and derives the high-pass one
 * from it; Step applies both to the first m samples by way of FScratch. Transform calls Step with
 * halving lengths, InverseTransform with doubling ones, which works out evenly because SetSize
 * admits only powers of two.
 */
#include "qel/math/Qel_wavelet/wavelet.h"

#include <algorithm>
#include <cstddef>

namespace qel {

namespace {

constexpr int kWaveletMaxSize = 8388608;

// The orthonormal Daubechies scaling filters of 2, 4 and 6 taps.
constexpr double kDaubechies2[] = {0.7071067811865476, 0.7071067811865476};
constexpr double kDaubechies4[] = {0.48296291314453416, 0.8365163037378079, 0.2241438680420134, -0.12940952255126037};
constexpr double kDaubechies6[] = {0.33267055295008263,  0.8068915093110925,   0.45987750211849154,
                                   -0.13501102001025458, -0.08544127388202666, 0.03522629188570953};

// The position t (t < m) extended to the left edge; -1 for a dropped term.
ptrdiff_t WaveletExtend(ptrdiff_t t, ptrdiff_t m, TWLSigExtMode mode) {
  if (t >= 0) return t;
  switch (mode) {
    case wseZeroPad: return -1;
    // Mirrors with the edge sample repeated: -1 gives 0, -2 gives 1. The modulo matters when the
    // filter is longer than m: -4 with m = 2 gives 1.
    case wseSymmetric: return (-t - 1) % m;
    default: {
      // The remainder takes the sign of t, so -3 with m = 8 gives -3 and is shifted to 5.
      const ptrdiff_t r = t % m;
      return r < 0 ? r + m : r;
    }
  }
}

}  // namespace

TWavelet1D::TWavelet1D(TComponent* AOwner) : TComponent(AOwner) {
  AllocOrRaise<EQELWaveletError>(*this, [&] { FData.assign(static_cast<size_t>(FNumData), 0.0); });
  SetOrder(2);
}

void TWavelet1D::SetSize(int n) {
  if (n < 1 || n > kWaveletMaxSize || (n & (n - 1)) != 0)
    RaiseComponentError<EQELWaveletError>(*this, "data length must be power of 2");
  // Allocated aside, so a failure leaves the old signal and size intact.
  TDoubleArray data;
  AllocOrRaise<EQELWaveletError>(*this, [&] { data.assign(static_cast<size_t>(n), 0.0); });
  FData.swap(data);
  // Releases the scratch memory; Step allocates it again for the new size.
  TDoubleArray().swap(FScratch);
  FNumData = n;
}

void TWavelet1D::SetOrder(int n) {
  if (n < 1 || n > 3) RaiseComponentError<EQELWaveletError>(*this, "invalid order of Daubechies wavelet family");
  const double* h = n == 1 ? kDaubechies2 : (n == 2 ? kDaubechies4 : kDaubechies6);
  const size_t len = 2 * static_cast<size_t>(n);
  FOrder = n;
  FCoeffsLP.assign(h, h + len);
  FCoeffsHP.resize(len);
  // The quadrature mirror: g[j] = (-1)^j h[L - 1 - j].
  for (size_t j = 0; j < len; ++j) FCoeffsHP[j] = (j % 2 == 0 ? 1.0 : -1.0) * h[len - 1 - j];
}

double TWavelet1D::Data(int ix) const { return ix >= 1 && ix <= FNumData ? FData[static_cast<size_t>(ix) - 1] : 0.0; }

void TWavelet1D::SetData(int ix, double v) {
  if (ix >= 1 && ix <= FNumData) FData[static_cast<size_t>(ix) - 1] = v;
}

void TWavelet1D::Clear() { std::fill(FData.begin(), FData.end(), 0.0); }

void TWavelet1D::Step(size_t m, bool inverse) {
  if (m < 2) return;
  if (FScratch.size() < m)
    AllocOrRaise<EQELWaveletError>(*this, [&] { FScratch.resize(static_cast<size_t>(FNumData)); });
  double* out = FScratch.data();
  // Synthesis adds into out, so it must start from zero.
  std::fill(out, out + m, 0.0);
  const double* x = FData.data();
  const double* h = FCoeffsLP.data();
  const double* g = FCoeffsHP.data();
  const ptrdiff_t len = static_cast<ptrdiff_t>(FCoeffsLP.size());
  const ptrdiff_t sm = static_cast<ptrdiff_t>(m);
  const size_t half = m / 2;
  for (size_t i = 1; i <= half; ++i) {
    // With 4 taps, i = 1 reads positions -2 to 1, and the last i ends at m - 1.
    const ptrdiff_t base = 2 * static_cast<ptrdiff_t>(i) - len;
    if (!inverse) {
      double a = 0.0, d = 0.0;
      for (ptrdiff_t k = 0; k < len; ++k) {
        const ptrdiff_t t = WaveletExtend(base + k, sm, FWLSigExtMode);
        if (t < 0) continue;
        a += h[k] * x[t];
        d += g[k] * x[t];
      }
      out[i - 1] = a;
      out[half + i - 1] = d;
    } else {
      const double a = x[i - 1], d = x[half + i - 1];
      for (ptrdiff_t k = 0; k < len; ++k) {
        const ptrdiff_t t = WaveletExtend(base + k, sm, FWLSigExtMode);
        if (t < 0) continue;
        // The transpose of the analysis sum: each pair is spread over the positions it was
        // computed from, and overlapping pairs accumulate.
        out[t] += h[k] * a + g[k] * d;
      }
    }
  }
  // Samples from m on keep the details of finer levels.
  std::copy(out, out + m, FData.begin());
}

void TWavelet1D::Transform(int Level) {
  const int steps = Level < 1 ? 1 : Level;
  size_t m = static_cast<size_t>(FNumData);
  for (int s = 0; s < steps && m >= 2; ++s, m /= 2) Step(m, false);
}

void TWavelet1D::InverseTransform(int Level) {
  const int steps = Level < 1 ? 1 : Level;
  const size_t n = static_cast<size_t>(FNumData);
  size_t m = 2;
  // For N = 8, Level 3 runs lengths 2, 4 and 8, while Level 2 stops after 4.
  for (int s = 0; s < steps && m <= n; ++s, m *= 2) Step(m, true);
}

void TWavelet1D::SingleStep(bool inverse) { Step(static_cast<size_t>(FNumData), inverse); }

}  // namespace qel
