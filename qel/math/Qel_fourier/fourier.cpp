#include "qel/math/Qel_fourier/fourier.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>
#include <utility>

#include "qel/math/Qel_fourier/internal/fft.h"
#include "qel/platform/rtl/numconv.h"

namespace qel {

namespace {

constexpr int kFourierMaxSize = 8388608;
constexpr double kFourierMaxDouble = 1.7e308;

// Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, but 12 & 11 is 8.
// The n >= 1 test comes first because 0 would pass the bit test.
bool FourierIsPowerOf2(int n) { return n >= 1 && n <= kFourierMaxSize && (n & (n - 1)) == 0; }

}  // namespace

// A new object starts at the member default of 256 with every user weight 1, unlike after
// SetSpectrumSize, which leaves the weights 0.
TFastFourier::TFastFourier(TComponent* AOwner) : TComponent(AOwner) {
  AllocOrRaise<EQELFourierError>(*this, [&] { FData.assign(2 * static_cast<size_t>(FNumData), 0.0); });
  AllocOrRaise<EQELFourierError>(*this, [&] { FUserWgt.assign(static_cast<size_t>(FNumData), 1.0); });
}

void TFastFourier::SetSpectrumSize(int n) {
  if (!FourierIsPowerOf2(n)) RaiseComponentError<EQELFourierError>(*this, "data length must be power of 2");
  const size_t un = static_cast<size_t>(n);
  // Both arrays are built in locals and swapped in only once both exist, so an exception from
  // either leaves the old size, samples and weights together.
  TDoubleArray data, wgt;
  AllocOrRaise<EQELFourierError>(*this, [&] { data.assign(2 * un, 0.0); });
  AllocOrRaise<EQELFourierError>(*this, [&] { wgt.assign(un, 0.0); });
  FData.swap(data);
  FUserWgt.swap(wgt);
  // The table and the work array fit one N only. Swapping with an empty temporary gives their
  // memory back, which clear() need not do; the next DoFFT builds the table again.
  if (n != FNumData) {
    TDoubleArray().swap(FTwiddles);
    TDoubleArray().swap(FWork);
  }
  FNumData = n;
  MaxValuesValid = false;
}

void TFastFourier::SetTukeyAlpha(double a) {
  // NaN counts as 0.
  FTukAlpha = a > 1.0 ? 1.0 : (a >= 0.0 ? a : 0.0);
}

double TFastFourier::RealSpec(int ix) const {
  return ix >= 1 && ix <= FNumData ? FData[2 * static_cast<size_t>(ix) - 2] : 0.0;
}

double TFastFourier::ImagSpec(int ix) const {
  return ix >= 1 && ix <= FNumData ? FData[2 * static_cast<size_t>(ix) - 1] : 0.0;
}

void TFastFourier::SetRealSpec(int ix, double v) {
  if (ix < 1 || ix > FNumData) return;
  FData[2 * static_cast<size_t>(ix) - 2] = v;
  MaxValuesValid = false;
}

void TFastFourier::SetImagSpec(int ix, double v) {
  if (ix < 1 || ix > FNumData) return;
  FData[2 * static_cast<size_t>(ix) - 1] = v;
  MaxValuesValid = false;
}

double TFastFourier::WgtFunction(int ix) const {
  return ix >= 1 && ix <= FNumData ? FUserWgt[static_cast<size_t>(ix) - 1] : 0.0;
}

void TFastFourier::SetWgtFunction(int ix, double v) {
  // Weights act only when ApplyWindow runs, so the cached extremes of FData stay valid here.
  if (ix >= 1 && ix <= FNumData) FUserWgt[static_cast<size_t>(ix) - 1] = v;
}

void TFastFourier::Clear() {
  std::fill(FData.begin(), FData.end(), 0.0);
  MaxValuesValid = false;
}

void TFastFourier::ClearReal() {
  for (size_t i = 0; i < FData.size(); i += 2) FData[i] = 0.0;
  MaxValuesValid = false;
}

void TFastFourier::ClearImag() {
  for (size_t i = 1; i < FData.size(); i += 2) FData[i] = 0.0;
  MaxValuesValid = false;
}

// Multiplies the samples themselves, so a second call weights them twice.
void TFastFourier::ApplyWindow() {
  const size_t n = static_cast<size_t>(FNumData);
  const double nd = static_cast<double>(n);
  auto scale = [&](size_t e, double f) {  // e 1-based
    FData[2 * e - 2] *= f;
    FData[2 * e - 1] *= f;
  };
  if (FWgtWin == fwRectangle) return;
  if (FWgtWin == fwTriangle) {
    // Works inwards from both ends in pairs. For N = 8 the weights are 0.25, 0.5, 0.75, 1, 1,
    // 0.75, 0.5, 0.25; for N = 1 the loop does not run and the sample stays as it is.
    for (size_t i = 1; i <= n / 2; ++i) {
      const double f = 2.0 * static_cast<double>(i) / nd;
      scale(i, f);
      scale(n - i + 1, f);
    }
    return;
  }
  const double twoPi = 2.0 * std::numbers::pi;
  for (size_t e = 1; e <= n; ++e) {
    // Distance from the peak, which sits on element N/2: for N = 8, c runs from -3 to 4. Because
    // the angle is 0 at the peak, the cosine sums below have plus signs throughout; counted from
    // the block's start, the odd terms would be negative.
    const double c = static_cast<double>(e) - nd / 2.0;
    const double a = twoPi * c / nd;
    double f = 1.0;
    switch (FWgtWin) {
      case fwCos2: {
        const double t = std::cos(std::numbers::pi * c / nd);
        f = t * t;
        break;
      }
      case fwGauss: {
        const double x = 6.0 * c / nd;
        f = std::exp(-x * x / 2.0);
        break;
      }
      case fwHamming: f = 0.543478261 + (1.0 - 0.543478261) * std::cos(a); break;
      case fwBlackman: f = 0.42659 + 0.49656 * std::cos(a) + 0.076848 * std::cos(2.0 * a); break;
      case fwBlkmHarris:
        f = 0.35875 + 0.48829 * std::cos(a) + 0.14128 * std::cos(2.0 * a) + 0.01168 * std::cos(3.0 * a);
        break;
      case fwBlkmNuttall:
        f = 0.3635819 + 0.4891775 * std::cos(a) + 0.1365995 * std::cos(2.0 * a) + 0.0106411 * std::cos(3.0 * a);
        break;
      case fwTukey: {
        // Length of the taper at each end. With N = 8 and alpha 0.5, h is 2: elements 1 and 7 get
        // 0.5, element 8 gets 0, the others 1. With alpha 0 every weight is 1.
        const double h = FTukAlpha * nd / 2.0;
        const double ed = static_cast<double>(e);
        if (FTukAlpha > 0.0 && ed < h)
          f = 0.5 * (1.0 - std::cos(twoPi * ed / (FTukAlpha * nd)));
        else if (FTukAlpha > 0.0 && ed > nd - h)
          f = 0.5 * (1.0 - std::cos(twoPi * (nd - ed) / (FTukAlpha * nd)));
        break;
      }
      // After SetSpectrumSize the weights are 0, so this window wipes the samples unless
      // SetWgtFunction has filled them first.
      case fwUserDef: f = FUserWgt[e - 1]; break;
      default: break;
    }
    scale(e, f);
  }
}

void TFastFourier::DoFFT(int isign) {
  const size_t n = static_cast<size_t>(FNumData);
  // The length differs when the table is still empty or was dropped by a size change; otherwise
  // the table is reused.
  if (FTwiddles.size() != fourier_internal::FftTwiddleLen(n))
    AllocOrRaise<EQELFourierError>(*this, [&] { fourier_internal::BuildFftTwiddles(FTwiddles, n); });
  double* d = FData.data();
  // The need depends on where the samples lie as well as on N, so it is asked again on each call.
  const size_t work = fourier_internal::FftWorkLen(d, n);
  if (FWork.size() < work) {
    // Only a help: without it the transform runs in place.
    try {
      FWork.resize(work);
    } catch (const std::bad_alloc&) {
      // A failed resize keeps the old, too short array; this releases it, and w below becomes
      // nullptr.
      TDoubleArray().swap(FWork);
    }
  }
  double* w = work != 0 && FWork.size() >= work ? FWork.data() : nullptr;
  const double* tw = fourier_internal::FftTwiddleTable(FTwiddles);
  if (isign < 0) {
    // The inverse is the conjugate of the forward transform of the conjugate.
    for (size_t i = 1; i < 2 * n; i += 2) d[i] = -d[i];
    fourier_internal::FftForward(d, n, tw, w);
    const double nd = static_cast<double>(n);
    for (size_t i = 0; i < 2 * n; i += 2) {
      d[i] = d[i] / nd;
      d[i + 1] = -d[i + 1] / nd;
    }
  } else {
    fourier_internal::FftForward(d, n, tw, w);
  }
  MaxValuesValid = false;
}

void TFastFourier::Transform() {
  ApplyWindow();
  DoFFT(1);
}

// After a Transform with a window other than the rectangle, this gives back the weighted samples,
// not the original ones.
void TFastFourier::InverseTransform() { DoFFT(-1); }

// |X_k|^2 + |X_(N-k)|^2 for 1 <= k < N/2; |X_k|^2 for k = 0 and k = N/2.
double TFastFourier::LineSquare(int k) const {
  const size_t n = static_cast<size_t>(FNumData);
  const size_t uk = static_cast<size_t>(k);
  const double* d = FData.data();
  double s = d[2 * uk] * d[2 * uk] + d[2 * uk + 1] * d[2 * uk + 1];
  if (uk > 0 && 2 * uk != n) {
    const size_t m = n - uk;
    s += d[2 * m] * d[2 * m] + d[2 * m + 1] * d[2 * m + 1];
  }
  return s;
}

double TFastFourier::PowerSpec(int ix) const {
  if (ix < 0 || ix > FNumData / 2) return 0.0;
  return LineSquare(ix) / FNumData;
}

double TFastFourier::Magnitude(int ix) const {
  if (ix < 0 || ix > FNumData / 2) return 0.0;
  const size_t k = static_cast<size_t>(ix);
  const size_t n = static_cast<size_t>(FNumData);
  const double* d = FData.data();
  if (k == 0 || 2 * k == n) return std::sqrt(d[2 * k] * d[2 * k] + d[2 * k + 1] * d[2 * k + 1]) / FNumData;
  // Adds X_k and the conjugate of X_(N-k). For real samples the two are equal, so the sum over N
  // is the amplitude; any imaginary part of the samples cancels out.
  const double re = d[2 * k] + d[2 * (n - k)];
  const double im = d[2 * k + 1] - d[2 * (n - k) + 1];
  return std::sqrt(re * re + im * im) / FNumData;
}

double TFastFourier::FourSerCosCoeff(int n) const {
  if (n < 0 || n > FNumData / 2) return 0.0;
  const size_t k = static_cast<size_t>(n);
  const size_t nn = static_cast<size_t>(FNumData);
  if (k == 0 || 2 * k == nn) return FData[2 * k] / FNumData;
  return (FData[2 * k] + FData[2 * (nn - k)]) / FNumData;
}

double TFastFourier::FourSerSinCoeff(int n) const {
  if (n < 1 || n > FNumData / 2) return 0.0;
  const size_t k = static_cast<size_t>(n);
  const size_t nn = static_cast<size_t>(FNumData);
  // The positive exponent of the forward transform gives a sine of amplitude 1 the coefficient +1.
  // At n = N/2 both terms are the same element and the result is 0.
  return (FData[2 * k + 1] - FData[2 * (nn - k) + 1]) / FNumData;
}

double TFastFourier::Phase(int ix) const {
  if (ix < 1 || ix > FNumData / 2) return 0.0;
  // Line ix is element ix + 1 of the 1-based accessors.
  const double re = RealSpec(ix + 1), im = ImagSpec(ix + 1);
  if (re == 0.0) return im > 0.0 ? std::numbers::pi / 2.0 : -std::numbers::pi / 2.0;
  const double a = std::atan(im / re);
  if (re > 0.0) return a;
  // atan covers only the right half-plane, so a negative real part needs a shift by pi: for re =
  // -1, im = 1 it turns -pi/4 into 3 pi/4.
  return im >= 0.0 ? a + std::numbers::pi : a - std::numbers::pi;
}

double TFastFourier::FreqOfLine(int ix, double SampleTime) const {
  if (ix < 1 || ix > FNumData / 2) return 0.0;
  return ix / SampleTime / FNumData;
}

int TFastFourier::LineOfFreq(double f, double SampleTime) const {
  const int64_t ri = Round(f * FNumData * SampleTime);
  return ri >= 1 && ri <= FNumData / 2 ? static_cast<int>(ri) : 0;
}

double TFastFourier::RMS(int FirstIx, int LastIx) const {
  const int top = FNumData / 2;
  int a = FirstIx < 0 ? 0 : (FirstIx > top ? top : FirstIx);
  int b = LastIx < 0 ? 0 : (LastIx > top ? top : LastIx);
  if (a > b) std::swap(a, b);
  double s = 0.0;
  for (int k = a; k <= b; ++k) s += LineSquare(k);
  return std::sqrt(s) / FNumData;
}

// Fills the mutable cache from const getters, so threads that read extremes of one object at the
// same time need a lock of their own.
void TFastFourier::CalcExtremes() const {
  const size_t n = static_cast<size_t>(FNumData);
  FMaxReal = -kFourierMaxDouble;
  FMaxImag = -kFourierMaxDouble;
  FMinReal = kFourierMaxDouble;
  FMinImag = kFourierMaxDouble;
  for (size_t e = 0; e < n; ++e) {
    const double re = FData[2 * e], im = FData[2 * e + 1];
    // A NaN fails these comparisons and is passed over.
    if (re > FMaxReal) FMaxReal = re;
    if (re < FMinReal) FMinReal = re;
    if (im > FMaxImag) FMaxImag = im;
    if (im < FMinImag) FMinImag = im;
  }
  FMaxPower = 0.0;
  for (int k = 1; k < FNumData / 2; ++k) {
    const double p = LineSquare(k) / FNumData;
    if (p > FMaxPower) FMaxPower = p;
  }
  FMaxMagni = 0.0;
  for (int k = 1; k <= FNumData / 2; ++k) {
    const double m = Magnitude(k);
    if (m > FMaxMagni) FMaxMagni = m;
  }
  MaxValuesValid = true;
}

// The extreme getters share one cache: the first call after a change pays for the full scan, and
// the others then just read their field.
double TFastFourier::RealMax() const {
  if (!MaxValuesValid) CalcExtremes();
  return FMaxReal;
}
double TFastFourier::ImagMax() const {
  if (!MaxValuesValid) CalcExtremes();
  return FMaxImag;
}
double TFastFourier::RealMin() const {
  if (!MaxValuesValid) CalcExtremes();
  return FMinReal;
}
double TFastFourier::ImagMin() const {
  if (!MaxValuesValid) CalcExtremes();
  return FMinImag;
}
double TFastFourier::PowerMax() const {
  if (!MaxValuesValid) CalcExtremes();
  return FMaxPower;
}
double TFastFourier::MagniMax() const {
  if (!MaxValuesValid) CalcExtremes();
  return FMaxMagni;
}

}  // namespace qel
