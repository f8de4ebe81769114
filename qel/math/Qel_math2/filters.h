// Filter design: windowed-sinc kernels (low-pass, high-pass, band-stop, band-pass) and
// recursive Chebyshev filters, designed and applied forwards and backwards (zero phase).
#pragma once

#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

class TMatrix;
class TVector;

// Kernels of Len values, cut-off as a fraction of the sampling rate (held to 0..0.5); Window
// 1 Hamming, 2 Blackman, anything else none. The low-pass kernel is normalised to a sum of 1
// unless its sum is 0; the high-pass one is its spectral inversion. The vector overloads size
// the vector (a nil vector is left alone); centre element Len div 2 + 1 (array: index Len div 2).
QELNUMORIX_EXPORT void CalcSincLPKernel(int Len, double Freq, int Window, TVector* Kernel);
QELNUMORIX_EXPORT void CalcSincLPKernel(int Len, double Freq, int Window, TDoubleArray& Kernel);
QELNUMORIX_EXPORT void CalcSincHPKernel(int Len, double Freq, int Window, TVector* Kernel);
QELNUMORIX_EXPORT void CalcSincHPKernel(int Len, double Freq, int Window, TDoubleArray& Kernel);
// Band-stop and band-pass between two frequencies given in either order.
QELNUMORIX_EXPORT void CalcSincBSKernel(int Len, double Freq1, double Freq2, int Window, TDoubleArray& Kernel);
QELNUMORIX_EXPORT void CalcSincBSKernel(int Len, double Freq1, double Freq2, int Window, TVector* Kernel);
QELNUMORIX_EXPORT void CalcSincBPKernel(int Len, double Freq1, double Freq2, int Window, TDoubleArray& Kernel);
QELNUMORIX_EXPORT void CalcSincBPKernel(int Len, double Freq1, double Freq2, int Window, TVector* Kernel);

// A Chebyshev filter of NPoles poles (even, 0..20), Cutoff a fraction of the sampling rate
// (0..0.5; a low-pass at 0 and a high-pass at 0.5 have no pass band and are refused), Ripple
// in percent (0..29; 0 gives the Butterworth response). y[n] = A0 x[n] + sum_k a_k x[n - k] +
// sum_k b_k y[n - k], with a_k in column 1 and b_k in column 2 of Coeffs (NPoles rows).
// Raises EQELMath2Error before changing A0 or Coeffs.
QELNUMORIX_EXPORT void CalcChebFilterCoeffs(int NPoles, bool HighPass, double Cutoff, double Ripple, double& A0,
                                            TMatrix* Coeffs);
// The filter run forwards, then backwards (no phase shift), over SourceVec[FirstElem..LastElem]
// (clamped, in either order) into DestVec at the same positions; DestVec is not resized.
QELNUMORIX_EXPORT void ChebychevFilter(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec,
                                       double A0, const TMatrix* Coeffs);

}  // namespace qel
