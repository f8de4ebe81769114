// TFastFourier: one block of N complex samples (N a power of two), transformed in place.
//
// The forward transform computes X_k = sum_j x_j e^(+2 pi i jk/N) without scaling, the inverse
// x_j = (1/N) sum_k X_k e^(-2 pi i jk/N). Line k is element k + 1 of the 1-based accessors.
// Accuracy (tests, N up to 8192): every line within 1e-12 of the largest |X_k| from the exact
// sum; Transform then InverseTransform restores samples of magnitude 1 to 1e-14. The results
// are the same bits on every CPU level. Memory: besides the samples, a table of 2N doubles, and
// at N = 2^12..2^15 a further 2N doubles where the samples lie off the 32-byte grid.
#pragma once

#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/Qel_fourier/unit.h"
#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

class QELNUMORIX_EXPORT TFastFourier : public TComponent {
 public:
  explicit TFastFourier(TComponent* AOwner = nullptr);

  // N, a power of two from 1 to 2^23; anything else raises "data length must be power of 2".
  // Setting it (the same size too) clears the samples and sets every user weight to 0.
  int SpectrumSize() const { return FNumData; }
  void SetSpectrumSize(int n);
  TFastFourierWgtWin WeightingWindow() const { return FWgtWin; }
  void SetWeightingWindow(TFastFourierWgtWin w) { FWgtWin = w; }
  // Alpha of the Tukey window, held to 0..1.
  double TukeyAlpha() const { return FTukAlpha; }
  void SetTukeyAlpha(double a);

  // Parts of element ix (1..N): 0 outside on reading, ignored outside on writing.
  double RealSpec(int ix) const;
  double ImagSpec(int ix) const;
  void SetRealSpec(int ix, double v);
  void SetImagSpec(int ix, double v);
  // The user-defined window, element ix (1..N).
  double WgtFunction(int ix) const;
  void SetWgtFunction(int ix, double v);

  void Clear();
  void ClearReal();
  void ClearImag();

  // Applies the window to the samples (overwriting them), then the forward transform.
  void Transform();
  // The inverse transform; no window is applied or undone.
  void InverseTransform();

  // Spectrum views of a real signal, divided by N; line N/2 counts once. 0 outside the range.
  double PowerSpec(int ix) const;
  double Magnitude(int ix) const;
  double FourSerCosCoeff(int n) const;
  double FourSerSinCoeff(int n) const;
  // The angle of line ix (1..N/2) in its quadrant, -pi..pi; +-pi/2 when Re = 0.
  double Phase(int ix) const;
  double FreqOfLine(int ix, double SampleTime) const;
  int LineOfFreq(double f, double SampleTime) const;
  // Root mean square over the lines FirstIx..LastIx (clamped to 0..N/2, in either order).
  double RMS(int FirstIx, int LastIx) const;

  // Extremes, computed on first demand after a change.
  double RealMax() const;
  double ImagMax() const;
  double RealMin() const;
  double ImagMin() const;
  double PowerMax() const;
  double MagniMax() const;

  // The samples or the spectrum, interleaved: element e (1..N) at 2e - 2 (real) and 2e - 1.
  // Writing it directly leaves the cached extremes as they are.
  TDoubleArray FData;

 private:
  QELNUMORIX_NO_EXPORT void ApplyWindow();
  QELNUMORIX_NO_EXPORT void DoFFT(int isign);
  QELNUMORIX_NO_EXPORT void CalcExtremes() const;
  QELNUMORIX_NO_EXPORT double LineSquare(int k) const;

  int FNumData = 256;
  TFastFourierWgtWin FWgtWin = fwRectangle;
  mutable bool MaxValuesValid = false;
  mutable double FMaxReal = 0.0, FMaxImag = 0.0, FMinReal = 0.0, FMinImag = 0.0, FMaxPower = 0.0, FMaxMagni = 0.0;
  double FTukAlpha = 0.0;
  TDoubleArray FUserWgt;
  // Twiddle factors of every stage for the current N (built on first use).
  TDoubleArray FTwiddles;
  // Kept for the sizes at which samples off the 32-byte grid are transformed in an aligned copy.
  TDoubleArray FWork;
};

}  // namespace qel
