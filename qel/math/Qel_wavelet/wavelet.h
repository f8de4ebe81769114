// TWavelet1D: a signal of N samples (N a power of two) and the Daubechies wavelet transform
// with 2, 4 or 6 taps (Order 1..3), in place. Output i of a step uses the inputs 2i - L ..
// 2i - 1, so only the left edge is extended. Under wseWrap a step is orthogonal and its
// synthesis undoes it exactly (to rounding).
#pragma once

#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/Qel_wavelet/unit.h"
#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

class QELNUMORIX_EXPORT TWavelet1D : public TComponent {
 public:
  explicit TWavelet1D(TComponent* AOwner = nullptr);

  // N, a power of two from 1 to 2^23 ("data length must be power of 2" otherwise); setting it
  // (also to the same size) clears the signal.
  int Size() const { return FNumData; }
  void SetSize(int n);
  // 1..3 ("invalid order of Daubechies wavelet family" otherwise); rebuilds the filters and
  // leaves the signal alone.
  int Order() const { return FOrder; }
  void SetOrder(int n);
  TWLSigExtMode SignalExtMode() const { return FWLSigExtMode; }
  void SetSignalExtMode(TWLSigExtMode m) { FWLSigExtMode = m; }
  TWaveletFamily WaveletFamily() const { return FWaveletFam; }
  void SetWaveletFamily(TWaveletFamily f) { FWaveletFam = f; }

  // Sample ix (1..N): 0 outside on reading, ignored outside on writing.
  double Data(int ix) const;
  void SetData(int ix, double v);
  void Clear();

  // Analysis steps on N, N/2, .. (at most Level steps, Level below 1 counts as 1), giving the
  // pyramid: the approximation first, then the details from the coarsest to the finest.
  void Transform(int Level);
  // Synthesis steps on 2, 4, 8, .. (at most Level steps): always from the coarsest length up,
  // so it undoes a Transform that went down to length 2.
  void InverseTransform(int Level);
  // One analysis (false) or synthesis (true) step over the whole signal.
  void SingleStep(bool inverse);

 private:
  QELNUMORIX_NO_EXPORT void Step(size_t m, bool inverse);

  int FNumData = 256;
  TDoubleArray FData;
  int FOrder = 2;
  TDoubleArray FCoeffsLP;
  TDoubleArray FCoeffsHP;
  TWLSigExtMode FWLSigExtMode = wseWrap;
  TWaveletFamily FWaveletFam = wlfDaubechies;
  TDoubleArray FScratch;
};

}  // namespace qel
