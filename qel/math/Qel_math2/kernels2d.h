// Two-dimensional kernels (convolution, compass and Kirsch edge detectors), the correlation of
// two bitmap regions, and generated shapes (Gaussian peaks, a two-dimensional Gaussian, a
// sigmoid, Gaussian similarity kernels). Arrays of two dimensions are indexed [column][row].
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "qel/base/Qel_qelbase/events.h"
#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/types.h"

namespace qel {

class TBitmap;
class TMatrix;
class TVector;

// The channel CalcImgCorrelation compares.
enum TImgCompareMode : uint8_t { icmRed, icmBlue, icmGreen, icmHue, icmLightness, icmSaturation, icmGrayValues };

// One peak: [0] position, [1] width, [2] height.
using TGaussPeakParams = std::array<double, 3>;
using TPeakParamsList = std::vector<TGaussPeakParams>;

// Edge detectors for the directions 0..7, indexed [direction][column][row].
using TEdgeKernels = std::array<std::array<std::array<double, 3>, 3>, 8>;
inline constexpr TEdgeKernels CompassKernels = {{
    {{{-1, -1, -1}, {1, -2, 1}, {1, 1, 1}}},
    {{{1, -1, -1}, {1, -2, -1}, {1, 1, 1}}},
    {{{1, 1, -1}, {1, -2, -1}, {1, 1, -1}}},
    {{{1, 1, 1}, {1, -2, -1}, {1, -1, -1}}},
    {{{1, 1, 1}, {1, -2, 1}, {-1, -1, -1}}},
    {{{1, 1, 1}, {-1, -2, 1}, {-1, -1, 1}}},
    {{{-1, 1, 1}, {-1, -2, 1}, {-1, 1, 1}}},
    {{{-1, -1, 1}, {-1, -2, 1}, {1, 1, 1}}},
}};
inline constexpr TEdgeKernels KirschKernels = {{
    {{{-3, -3, -3}, {-3, 0, -3}, {5, 5, 5}}},
    {{{-3, -3, -3}, {5, 0, -3}, {5, 5, -3}}},
    {{{5, -3, -3}, {5, 0, -3}, {5, -3, -3}}},
    {{{5, 5, -3}, {5, 0, -3}, {-3, -3, -3}}},
    {{{5, 5, 5}, {-3, 0, -3}, {-3, -3, -3}}},
    {{{-3, 5, 5}, {-3, 0, 5}, {-3, -3, -3}}},
    {{{-3, -3, 5}, {-3, 0, 5}, {-3, -3, 5}}},
    {{{-3, -3, -3}, {-3, 0, 5}, {-3, 5, 5}}},
}};

// Result (sized like Data) := the square kernel applied at every cell (not mirrored); border
// cells repeat the edge values outwards. 0 done; -1 Kernel not square; -2 its size even; -3
// its size below 3 (an empty kernel too); -4 Data empty or its columns of different lengths.
// Result is untouched on a refusal. OnPercentDone is called about 100 times over the interior.
QELNUMORIX_EXPORT int KernelConvolve(const TDouble2DArray& Kernel, const TDouble2DArray& Data, TDouble2DArray& Result,
                                     const TOnPercentDoneEvent& OnPercentDone);
// KernelConvolve with the detector of Direction; -1 for a direction outside 0..7.
QELNUMORIX_EXPORT int ApplyCompassKernel(int Direction, const TDouble2DArray& Data, TDouble2DArray& Result,
                                         const TOnPercentDoneEvent& OnPercentDone);
QELNUMORIX_EXPORT int ApplyKirschKernel(int Direction, const TDouble2DArray& Data, TDouble2DArray& Result,
                                        const TOnPercentDoneEvent& OnPercentDone);

// The correlation coefficient of one channel over the pixels of Area1 in Img1 and Area2 in
// Img2 (right and bottom edges included). Areas of different sizes raise EQELMath2Error
// "CalcImgCorrelation: image ranges to compare are not of equal size".
QELNUMORIX_EXPORT double CalcImgCorrelation(TBitmap* Img1, TBitmap* Img2, const TRect& Area1, const TRect& Area2,
                                            TImgCompareMode Mode);

// Dest[i - 1] := sum of the peaks at i (1-based positions). 0 done; -1 no peaks; -2 Dest
// shorter than 3 (wins); -3 a peak of width 0. Nothing is written on a refusal.
QELNUMORIX_EXPORT int CreateGaussianPeaks(const TPeakParamsList& Peaks, TDoubleArray& Dest);
// Dest[i - 1][j - 1] := Amplitude exp(-((i - CenterX)^2 + (j - CenterY)^2) / Width^2). 0 done;
// -1 Width not above 0; -2 Dest smaller than 2 in either dimension (wins).
QELNUMORIX_EXPORT int Gauss2D(int CenterX, int CenterY, double Width, double Amplitude, TDouble2DArray& Dest);
// Arr[i - 1] := Amplitude / (1 + exp(-Slope (i - Center))) + Offset in place; -1 shorter than 3.
QELNUMORIX_EXPORT int CreateSigmoidArray(TDoubleArray& Arr, double Slope, double Offset, double Amplitude, int Center);
// exp(-min(sum (V1[i] - V2[i])^2 / Width^2, 20)) over the elements of V2; a Width of 0 or a nil
// vector raises EQELMath2Error.
QELNUMORIX_EXPORT double CalcGaussKernel(const TVector* V1, const TVector* V2, double Width);
// The same between V and row Row of Mat, over the columns of Mat.
QELNUMORIX_EXPORT double CalcGaussKernelMat(const TVector* V, const TMatrix* Mat, int Row, double Width);

}  // namespace qel
