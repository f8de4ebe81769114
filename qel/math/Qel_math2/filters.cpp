/*
 * Designs two kinds of digital filter and runs the recursive kind. The sinc kernels all start as
 * one windowed low-pass: the high-pass is its complement, the band-stop a low-pass plus a
 * high-pass, and the band-pass the complement of the band-stop. CalcChebFilterCoeffs multiplies
 * second-order stages, one per pole pair, into a single recursion, whose A0 and Coeffs
 * ChebychevFilter takes as they are, reading the order from the row count. No state is kept
 * between calls.
 */
#include "qel/math/Qel_math2/filters.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "qel/math/Qel_math2/unit.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"

namespace qel {

namespace {

// The windowed-sinc low-pass kernel; Centre is its 0-based centre, Len div 2.
TDoubleArray SincLowPass(int Len, double Freq, int Window) {
  TDoubleArray k(static_cast<size_t>(std::max(Len, 0)));
  const double fc = Freq > 0.5 ? 0.5 : (Freq > 0.0 ? Freq : 0.0);
  // The 1-based centre: Len 5 gives 3 and d = -2..2; Len 4 also gives 3, so d = -2..1.
  const int c = Len / 2 + 1;
  const double twoPi = 2.0 * std::numbers::pi;
  const double span = static_cast<double>(Len) + 1.0;
  for (int i = 1; i <= Len; ++i) {
    const int d = i - c;
    // At d = 0 the quotient would be 0 / 0; its limit is 2 pi fc. The constant factor 1 / pi is
    // left out because the normalisation cancels it.
    double v = d == 0 ? twoPi * fc : std::sin(twoPi * fc * d) / d;
    if (Window == 1)
      v *= 0.54 - 0.46 * std::cos(twoPi * i / span);
    else if (Window == 2)
      v *= 0.42 - 0.5 * std::cos(twoPi * i / span) + 0.08 * std::cos(2.0 * twoPi * i / span);
    k[static_cast<size_t>(i - 1)] = v;
  }
  double s = 0.0;
  for (double v : k) s += v;
  // A cut-off of 0 makes every value 0. Skipping the division keeps them 0 instead of NaN, and
  // inversion then gives a unit impulse, which passes everything.
  if (s != 0.0)
    for (double& v : k) v /= s;
  return k;
}

// Negates every value and adds 1 at the centre.
void SpectralInversion(TDoubleArray& k) {
  for (double& v : k) v = -v;
  // The 1 must sit on the centre SincLowPass used, or the result is no complement. A kernel
  // summing to 1 then sums to 0 and blocks a constant signal.
  if (!k.empty()) k[k.size() / 2] += 1.0;
}

TDoubleArray SincBandStop(int Len, double Freq1, double Freq2, int Window) {
  TDoubleArray k = SincLowPass(Len, std::min(Freq1, Freq2), Window);
  TDoubleArray hp = SincLowPass(Len, std::max(Freq1, Freq2), Window);
  SpectralInversion(hp);
  // Equal length and centre let the two filters run in parallel as one kernel.
  for (size_t i = 0; i < k.size(); ++i) k[i] += hp[i];
  return k;
}

void StoreKernel(TVector* Kernel, const TDoubleArray& k) {
  // A Len of 0 or less leaves the vector as it was, whereas the array overloads return an empty
  // array.
  if (Kernel == nullptr || k.empty()) return;
  Kernel->SetVecSize(static_cast<int>(k.size()));
  Kernel->CopyFrom(k, 0, static_cast<int>(k.size()) - 1, 1);
}

[[noreturn]] void RaiseChebError(const char* Reason) {
  throw EQELMath2Error(std::string("CalcChebFilterCoeffs: ") + Reason);
}

// Coefficients 0..20 at indices 2..22, behind two zero cells that let the stage product read i - 1
// and i - 2 without a test.
constexpr int kChebArray = 23;

}  // namespace

void CalcSincLPKernel(int Len, double Freq, int Window, TDoubleArray& Kernel) {
  Kernel = SincLowPass(Len, Freq, Window);
}

void CalcSincLPKernel(int Len, double Freq, int Window, TVector* Kernel) {
  StoreKernel(Kernel, SincLowPass(Len, Freq, Window));
}

void CalcSincHPKernel(int Len, double Freq, int Window, TDoubleArray& Kernel) {
  Kernel = SincLowPass(Len, Freq, Window);
  SpectralInversion(Kernel);
}

void CalcSincHPKernel(int Len, double Freq, int Window, TVector* Kernel) {
  TDoubleArray k = SincLowPass(Len, Freq, Window);
  SpectralInversion(k);
  StoreKernel(Kernel, k);
}

void CalcSincBSKernel(int Len, double Freq1, double Freq2, int Window, TDoubleArray& Kernel) {
  Kernel = SincBandStop(Len, Freq1, Freq2, Window);
}

void CalcSincBSKernel(int Len, double Freq1, double Freq2, int Window, TVector* Kernel) {
  StoreKernel(Kernel, SincBandStop(Len, Freq1, Freq2, Window));
}

void CalcSincBPKernel(int Len, double Freq1, double Freq2, int Window, TDoubleArray& Kernel) {
  Kernel = SincBandStop(Len, Freq1, Freq2, Window);
  SpectralInversion(Kernel);
}

void CalcSincBPKernel(int Len, double Freq1, double Freq2, int Window, TVector* Kernel) {
  TDoubleArray k = SincBandStop(Len, Freq1, Freq2, Window);
  SpectralInversion(k);
  StoreKernel(Kernel, k);
}

void CalcChebFilterCoeffs(int NPoles, bool HighPass, double Cutoff, double Ripple, double& A0, TMatrix* Coeffs) {
  // The arrays hold 20 poles; more would write past them.
  if (NPoles % 2 != 0 || NPoles < 0 || NPoles > kChebArray - 3) RaiseChebError("NPoles must be even");
  // The negated test also refuses NaN. Above about 29.3 percent the root in kx would be NaN: 30
  // gives es = 1.02, so 1 / es^2 - 1 is negative.
  if (!(Ripple >= 0.0 && Ripple <= 29.0)) RaiseChebError("invalid Ripple value");
  // A low-pass at 0 and a high-pass at 0.5 pass nothing: their gain is 0 and every
  // coefficient would be NaN.
  if (!(Cutoff >= 0.0 && Cutoff <= 0.5) || (!HighPass && Cutoff == 0.0) || (HighPass && Cutoff == 0.5))
    RaiseChebError("invalid cutoff frequency");
  double A[kChebArray] = {}, B[kChebArray] = {};
  A[2] = 1.0;
  B[2] = 1.0;
  const double np = NPoles;
  const double pi = std::numbers::pi;
  const double w = 2.0 * pi * Cutoff;
  for (int p = 1; p <= NPoles / 2; ++p) {
    // One pole of each conjugate pair on the left half of the unit circle: 4 poles give pi / 8 and
    // 3 pi / 8.
    const double ang = pi / (2.0 * np) + (p - 1) * pi / np;
    double rp = -std::cos(ang);
    double ip = std::sin(ang);
    // Ripple moves the poles from the circle onto an ellipse; at 0, es would be 0 and divide by
    // zero.
    if (Ripple != 0.0) {
      const double q = 100.0 / (100.0 - Ripple);
      const double es = std::sqrt(q * q - 1.0);
      const double vx = (1.0 / np) * std::log(1.0 / es + std::sqrt(1.0 / (es * es) + 1.0));
      double kx = (1.0 / np) * std::log(1.0 / es + std::sqrt(1.0 / (es * es) - 1.0));
      kx = (std::exp(kx) + std::exp(-kx)) / 2.0;
      rp = rp * ((std::exp(vx) - std::exp(-vx)) / 2.0) / kx;
      ip = ip * ((std::exp(vx) + std::exp(-vx)) / 2.0) / kx;
    }
    // The bilinear transform of a prototype with its cut-off at 1 radian per sample; k below moves
    // that to w. A low-pass with w = 1 has k = 0 and keeps x and y unchanged.
    const double t = 2.0 * std::tan(0.5);
    const double m = rp * rp + ip * ip;
    double d = 4.0 - 4.0 * rp * t + m * t * t;
    const double x0 = t * t / d;
    const double x1 = 2.0 * t * t / d;
    const double x2 = t * t / d;
    const double y1 = (8.0 - 2.0 * m * t * t) / d;
    const double y2 = (-4.0 - 4.0 * rp * t - m * t * t) / d;
    const double k = HighPass ? -std::cos(w / 2.0 + 0.5) / std::cos(w / 2.0 - 0.5)
                              : std::sin(0.5 - w / 2.0) / std::sin(w / 2.0 + 0.5);
    d = 1.0 + y1 * k - y2 * k * k;
    const double a0 = (x0 - x1 * k + x2 * k * k) / d;
    double a1 = (-2.0 * x0 * k + x1 + x1 * k * k - 2.0 * x2 * k) / d;
    const double a2 = (x0 * k * k - x1 * k + x2) / d;
    double b1 = (2.0 * k + y1 + y1 * k * k - 2.0 * y2 * k) / d;
    const double b2 = (-k * k - y1 * k + y2) / d;
    if (HighPass) {
      a1 = -a1;
      b1 = -b1;
    }
    // Each new cell needs the previous product's two lower cells, which the rising loop has
    // already overwritten, hence the copies.
    double TA[kChebArray], TB[kChebArray];
    std::copy(A, A + kChebArray, TA);
    std::copy(B, B + kChebArray, TB);
    for (int i = 2; i < kChebArray; ++i) {
      A[i] = a0 * TA[i] + a1 * TA[i - 1] + a2 * TA[i - 2];
      B[i] = TB[i] - b1 * TB[i - 1] - b2 * TB[i - 2];
    }
  }
  // The denominator is 1 - sum b_k z^-k: dropping its leading 1 and flipping the signs gives the
  // b_k that the recursion adds.
  B[2] = 0.0;
  for (int i = 0; i <= 20; ++i) {
    A[i] = A[i + 2];
    B[i] = -B[i + 2];
  }
  double sa = 0.0, sb = 0.0;
  for (int i = 0; i <= 20; ++i) {
    // The gain is taken where the pass band lies: at frequency 0 for a low-pass, at 0.5 for a
    // high-pass, where odd powers of z change sign.
    const double sign = HighPass && i % 2 == 1 ? -1.0 : 1.0;
    sa += A[i] * sign;
    sb += B[i] * sign;
  }
  const double gain = sa / (1.0 - sb);
  for (int i = 0; i <= 20; ++i) A[i] /= gain;
  A0 = A[0];
  // A0 is already set here, so a nil Coeffs still yields it.
  if (Coeffs == nullptr) return;
  // A matrix holds at least one row: no poles are stored as one row of zeros.
  Coeffs->Resize(2, std::max(NPoles, 1));
  for (int k = 1; k <= std::max(NPoles, 1); ++k) {
    Coeffs->SetVal(1, k, NPoles == 0 ? 0.0 : A[k]);
    Coeffs->SetVal(2, k, NPoles == 0 ? 0.0 : B[k]);
  }
}

void ChebychevFilter(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec, double A0,
                     const TMatrix* Coeffs) {
  if (SourceVec == nullptr || DestVec == nullptr || Coeffs == nullptr) return;
  const int n = SourceVec->NrOfElem();
  FirstElem = std::clamp(FirstElem, 1, std::max(n, 1));
  LastElem = std::clamp(LastElem, 1, std::max(n, 1));
  if (FirstElem > LastElem) std::swap(FirstElem, LastElem);
  const int np = Coeffs->NrOfRows();
  // Room for the filter's tails: the signal is delayed by m, with m more positions after LastElem.
  // With 2 rows and LastElem 10, m = 3, top = 16, and source values up to 13 take part.
  const ptrdiff_t m = np + 1;
  TDoubleArray a(static_cast<size_t>(np) + 1), b(static_cast<size_t>(np) + 1);
  for (int k = 1; k <= np; ++k) {
    a[static_cast<size_t>(k)] = Coeffs->Elem(1, k);
    b[static_cast<size_t>(k)] = Coeffs->Elem(2, k);
  }
  TDoubleArray x(static_cast<size_t>(n));
  SourceVec->CopyToArray(x, 1, n, 0);
  // Positions 1..LastElem + 2m are kept whole, so a range that starts past 1 keeps its values.
  const ptrdiff_t top = LastElem + 2 * m;
  auto xAt = [&](ptrdiff_t j) { return j >= 1 && j <= n ? x[static_cast<size_t>(j - 1)] : 0.0; };
  TDoubleArray F(static_cast<size_t>(top) + 1, 0.0), R(static_cast<size_t>(top) + 1, 0.0);
  auto fAt = [&](ptrdiff_t j) { return j >= 1 && j <= top ? F[static_cast<size_t>(j)] : 0.0; };
  auto rAt = [&](ptrdiff_t j) { return j >= 1 && j <= top ? R[static_cast<size_t>(j)] : 0.0; };
  for (ptrdiff_t i = 1; i <= top; ++i) {
    double s = A0 * xAt(i - m);
    for (ptrdiff_t k = 1; k <= np; ++k)
      s += a[static_cast<size_t>(k)] * xAt(i - k - m) + b[static_cast<size_t>(k)] * fAt(i - k);
    F[static_cast<size_t>(i)] = s;
  }
  // Runs downwards because each value needs the later ones of R; past top both arrays read as 0.
  // Filtering back cancels the phase shift and applies the magnitude response twice.
  for (ptrdiff_t i = top; i >= 1; --i) {
    double s = A0 * F[static_cast<size_t>(i)];
    for (ptrdiff_t k = 1; k <= np; ++k)
      s += a[static_cast<size_t>(k)] * fAt(i + k) + b[static_cast<size_t>(k)] * rAt(i + k);
    R[static_cast<size_t>(i)] = s;
  }
  // Limited by the destination's size: FirstElem 4, LastElem 10 and 6 elements give 3 values;
  // FirstElem 8 gives -1, and only Changed is called.
  const int cnt = std::min(LastElem, DestVec->NrOfElem()) - FirstElem + 1;
  if (cnt < 1) {
    DestVec->Changed();
    return;
  }
  TDoubleArray out(static_cast<size_t>(cnt));
  // Adding m undoes the delay.
  for (int i = 0; i < cnt; ++i) out[static_cast<size_t>(i)] = R[static_cast<size_t>(FirstElem + i + m)];
  DestVec->CopyFrom(out, 0, cnt - 1, FirstElem);
}

}  // namespace qel
