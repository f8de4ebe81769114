/*
 * Slides small square kernels over 2-D arrays, fills arrays with Gaussian and sigmoid shapes, and
 * measures how alike two vectors or two image areas are. The compass and Kirsch filters pick one 3
 * x 3 kernel from a table and hand it to the general convolution, which sums interior cells
 * directly and border cells with clamped indices. Routines that fill an array return 0, or a
 * negative code before they write anything; those that return a measure throw EQELMath2Error on
 * bad arguments instead. No state is kept between calls.
 */
#include "qel/math/Qel_math2/kernels2d.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "qel/base/Qel_qelcolors.h"
#include "qel/math/Qel_math2/curvefit.h"
#include "qel/math/Qel_math2/unit.h"
#include "qel/math/Qel_matrix.h"
#include "qel/math/Qel_vector.h"
#include "qel/platform/graphics/bitmap.h"
#include "qel/platform/graphics/canvas.h"

namespace qel {

namespace {

// Sum over the kernel at cell (i, j) with every data index held inside the array.
double ConvolveClampedCell(const TDouble2DArray& K, const TDouble2DArray& D, ptrdiff_t i, ptrdiff_t j, ptrdiff_t h,
                           ptrdiff_t nc, ptrdiff_t nr) {
  const ptrdiff_t ks = static_cast<ptrdiff_t>(K.size());
  double s = 0.0;
  for (ptrdiff_t a = 0; a < ks; ++a) {
    // An index outside the data takes the nearest edge cell, so edge values count more than once:
    // with h = 1 and i = 0, a = 0 gives -1, which becomes column 0. This needs nc and nr of at
    // least 1, which KernelConvolve checks first.
    const auto& col = D[static_cast<size_t>(std::clamp<ptrdiff_t>(i + a - h, 0, nc - 1))];
    const auto& kc = K[static_cast<size_t>(a)];
    for (ptrdiff_t b = 0; b < ks; ++b)
      s += col[static_cast<size_t>(std::clamp<ptrdiff_t>(j + b - h, 0, nr - 1))] * kc[static_cast<size_t>(b)];
  }
  return s;
}

int ApplyEdgeKernel(const TEdgeKernels& Table, int Direction, const TDouble2DArray& Data, TDouble2DArray& Result,
                    const TOnPercentDoneEvent& OnPercentDone) {
  // The 3 x 3 kernel built below passes every kernel check of KernelConvolve, so -1 from here can
  // only mean a bad direction; -4 for bad data is still passed on.
  if (Direction < 0 || Direction > 7) return -1;
  TDouble2DArray kernel(3, TDoubleArray(3));
  for (size_t a = 0; a < 3; ++a)
    for (size_t b = 0; b < 3; ++b) kernel[a][b] = Table[static_cast<size_t>(Direction)][a][b];
  return KernelConvolve(kernel, Data, Result, OnPercentDone);
}

// For the routines whose return value is a result and so has no room for an error code.
[[noreturn]] void RaiseKernelError(const char* Routine, const char* Reason) {
  throw EQELMath2Error(std::string(Routine) + ": " + Reason);
}

// Turns a squared distance s into exp(-s / Width^2): s = 8 with Width 2 gives exp(-2), about
// 0.135. The cap at 20 keeps the result from falling below exp(-20), about 2e-9, so distant
// vectors all get the same small positive value. Callers rule out a zero Width.
double GaussSimilarity(double s, double Width) {
  s = s / (Width * Width);
  if (s > 20.0) s = 20.0;
  return std::exp(-s);
}

}  // namespace

// The kernel is laid on the data unmirrored: Kernel[a][b] weighs the cell at offset (a - h, b -
// h). Result must be a different array from Data and Kernel, because it is resized and zeroed
// before they are read.
int KernelConvolve(const TDouble2DArray& Kernel, const TDouble2DArray& Data, TDouble2DArray& Result,
                   const TOnPercentDoneEvent& OnPercentDone) {
  const size_t ks = Kernel.size();
  int code = 0;
  // Every column is checked, so a short one cannot be read past its end.
  for (const auto& col : Kernel)
    if (col.size() != ks) code = -1;
  // A later test overwrites an earlier code, so a kernel of size 2 reports -3 rather than -2. An
  // odd size is needed for a centre cell.
  if (ks % 2 == 0) code = -2;
  if (ks < 3) code = -3;
  if (code != 0) return code;
  if (Data.empty() || Data[0].empty()) return -4;
  for (const auto& col : Data)
    if (col.size() != Data[0].size()) return -4;
  const ptrdiff_t nc = static_cast<ptrdiff_t>(Data.size());
  const ptrdiff_t nr = static_cast<ptrdiff_t>(Data[0].size());
  const ptrdiff_t k = static_cast<ptrdiff_t>(ks);
  const ptrdiff_t h = k / 2;
  Result.assign(static_cast<size_t>(nc), TDoubleArray(static_cast<size_t>(nr), 0.0));
  // At least 1, since the counter is taken modulo this value and small data would give 0.
  const int64_t ps = std::max<int64_t>(1, (static_cast<int64_t>(nc - k) * (nr - k)) / 100);
  int64_t counter = 0;
  // The indices are signed, so nc - h may go negative for narrow data and the loop is then just
  // skipped.
  for (ptrdiff_t i = h; i < nc - h; ++i) {
    auto& out = Result[static_cast<size_t>(i)];
    for (ptrdiff_t j = h; j < nr - h; ++j) {
      if (OnPercentDone) {
        ++counter;
        if (counter % ps == 0) OnPercentDone(nullptr, static_cast<int>(counter / ps));
      }
      double s = 0.0;
      for (ptrdiff_t a = 0; a < k; ++a) {
        const double* col = Data[static_cast<size_t>(i + a - h)].data() + (j - h);
        const double* kc = Kernel[static_cast<size_t>(a)].data();
        for (ptrdiff_t b = 0; b < k; ++b) s += col[b] * kc[b];
      }
      out[static_cast<size_t>(j)] = s;
    }
  }
  // The border, clamped; only cells that exist are written, also when the data is narrower
  // than the kernel.
  for (ptrdiff_t i = 0; i < nc; ++i) {
    auto& out = Result[static_cast<size_t>(i)];
    if (i < h || i >= nc - h) {
      for (ptrdiff_t j = 0; j < nr; ++j)
        out[static_cast<size_t>(j)] = ConvolveClampedCell(Kernel, Data, i, j, h, nc, nr);
    } else {
      for (ptrdiff_t j = 0; j < std::min(h, nr); ++j)
        out[static_cast<size_t>(j)] = ConvolveClampedCell(Kernel, Data, i, j, h, nc, nr);
      // Starting no earlier than h keeps the two edge loops from overlapping: with nr = 3 and h =
      // 2 the first does j = 0 and 1, this one only j = 2.
      for (ptrdiff_t j = std::max(nr - h, h); j < nr; ++j)
        out[static_cast<size_t>(j)] = ConvolveClampedCell(Kernel, Data, i, j, h, nc, nr);
    }
  }
  return 0;
}

int ApplyCompassKernel(int Direction, const TDouble2DArray& Data, TDouble2DArray& Result,
                       const TOnPercentDoneEvent& OnPercentDone) {
  return ApplyEdgeKernel(CompassKernels, Direction, Data, Result, OnPercentDone);
}

int ApplyKirschKernel(int Direction, const TDouble2DArray& Data, TDouble2DArray& Result,
                      const TOnPercentDoneEvent& OnPercentDone) {
  return ApplyEdgeKernel(KirschKernels, Direction, Data, Result, OnPercentDone);
}

double CalcImgCorrelation(TBitmap* Img1, TBitmap* Img2, const TRect& Area1, const TRect& Area2, TImgCompareMode Mode) {
  // Right and Bottom are inclusive in the loops below, so equal differences mean equal pixel
  // counts.
  if (Area1.Right - Area1.Left != Area2.Right - Area2.Left || Area1.Bottom - Area1.Top != Area2.Bottom - Area2.Top)
    RaiseKernelError("CalcImgCorrelation", "image ranges to compare are not of equal size");
  if (Img1 == nullptr || Img2 == nullptr) RaiseKernelError("CalcImgCorrelation", "image is undefined");
  auto fit = std::make_unique<TCurveFit>(nullptr);
  // Only Area1 is walked; this shift leads to the matching pixel of Area2.
  const int dx = Area2.Left - Area1.Left, dy = Area2.Top - Area1.Top;
  TCanvas* c1 = Img1->Canvas();
  TCanvas* c2 = Img2->Canvas();
  for (int x = Area1.Left; x <= Area1.Right; ++x)
    for (int y = Area1.Top; y <= Area1.Bottom; ++y) {
      const TColor p1 = c1->Pixels(x, y), p2 = c2->Pixels(x + dx, y + dy);
      const int r1 = p1 & 0xFF, g1 = (p1 >> 8) & 0xFF, b1 = (p1 >> 16) & 0xFF;
      const int r2 = p2 & 0xFF, g2 = (p2 >> 8) & 0xFF, b2 = (p2 >> 16) & 0xFF;
      double v1 = 0, v2 = 0;
      switch (Mode) {
        case icmRed: v1 = r1, v2 = r2; break;
        case icmGreen: v1 = g1, v2 = g2; break;
        case icmBlue: v1 = b1, v2 = b2; break;
        case icmGrayValues: v1 = RGBtoGray(r1, g1, b1), v2 = RGBtoGray(r2, g2, b2); break;
        default: {
          double h1, s1, i1, h2, s2, i2;
          RGBtoHSI(r1, g1, b1, h1, s1, i1);
          RGBtoHSI(r2, g2, b2, h2, s2, i2);
          if (Mode == icmHue)
            v1 = h1, v2 = h2;
          else if (Mode == icmSaturation)
            v1 = s1, v2 = s2;
          else
            v1 = i1, v2 = i2;
        }
      }
      fit->EnterStatValue(v1, v2);
    }
  int n = 0;
  double mx, my, sx, sy, md, sd, rxy = 0;
  // Only the correlation coefficient is used; the other outputs are required by the call.
  fit->CalcStatistics(n, mx, my, sx, sy, md, sd, rxy);
  return rxy;
}

int CreateGaussianPeaks(const TPeakParamsList& Peaks, TDoubleArray& Dest) {
  if (Dest.size() < 3) return -2;
  if (Peaks.empty()) return -1;
  for (const auto& p : Peaks)
    if (p[1] == 0.0) return -3;
  for (size_t i = 1; i <= Dest.size(); ++i) {
    double s = 0.0;
    for (const auto& p : Peaks) {
      // Positions count from 1. One width p[1] away from the centre p[0], a peak has dropped to
      // 1/e, about 0.37, of its height p[2]. The sign of the width does not matter, as z is
      // squared.
      const double z = (static_cast<double>(i) - p[0]) / p[1];
      s += p[2] * std::exp(-(z * z));
    }
    Dest[i - 1] = s;
  }
  return 0;
}

int Gauss2D(int CenterX, int CenterY, double Width, double Amplitude, TDouble2DArray& Dest) {
  if (Dest.size() < 2 || Dest[0].size() < 2) return -2;
  // Written as a negation so that a NaN width is rejected too.
  if (!(Width > 0.0)) return -1;
  const double w2 = Width * Width;
  const size_t rows = Dest[0].size();
  for (size_t i = 1; i <= Dest.size(); ++i) {
    auto& col = Dest[i - 1];
    const int64_t di = static_cast<int64_t>(i) - CenterX;
    // 64-bit squares: offsets above 46340 would wrap in 32 bits.
    for (size_t j = 1; j <= std::min(rows, col.size()); ++j) {
      const int64_t dj = static_cast<int64_t>(j) - CenterY;
      col[j - 1] = Amplitude * std::exp(-static_cast<double>(di * di + dj * dj) / w2);
    }
  }
  return 0;
}

// Element number Center, counted from 1, gets Offset + Amplitude / 2: Amplitude 10, Offset 1 and
// Center 5 put 6 into Arr[4]. A positive Slope rises from Offset towards Offset + Amplitude, a
// negative one falls.
int CreateSigmoidArray(TDoubleArray& Arr, double Slope, double Offset, double Amplitude, int Center) {
  if (Arr.size() < 3) return -1;
  for (size_t i = 1; i <= Arr.size(); ++i)
    Arr[i - 1] = Amplitude / (1.0 + std::exp(-Slope * (static_cast<double>(i) - Center))) + Offset;
  return 0;
}

double CalcGaussKernel(const TVector* V1, const TVector* V2, double Width) {
  if (V1 == nullptr || V2 == nullptr) RaiseKernelError("CalcGaussKernel", "vector is undefined");
  if (Width == 0.0) RaiseKernelError("CalcGaussKernel", "width must not be zero");
  double s = 0.0;
  // V2 sets the number of elements compared.
  for (int i = 1; i <= V2->NrOfElem(); ++i) {
    const double d = V1->GetVal(i) - V2->GetVal(i);
    s += d * d;
  }
  return GaussSimilarity(s, Width);
}

// Compares V with one row of the matrix, element c against column c, without copying the row into
// a vector.
double CalcGaussKernelMat(const TVector* V, const TMatrix* Mat, int Row, double Width) {
  if (V == nullptr || Mat == nullptr) RaiseKernelError("CalcGaussKernelMat", "vector or matrix is undefined");
  if (Width == 0.0) RaiseKernelError("CalcGaussKernelMat", "width must not be zero");
  double s = 0.0;
  for (int c = 1; c <= Mat->NrOfColumns(); ++c) {
    const double d = V->GetVal(c) - Mat->GetVal(c, Row);
    s += d * d;
  }
  return GaussSimilarity(s, Width);
}

}  // namespace qel
