#include "qel/math/Qel_math2/smoothing.h"

#include <algorithm>
#include <string>
#include <utility>

#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/Qel_math2/unit.h"
#include "qel/math/Qel_vector.h"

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

// The samples of the range, 0-based.
TDoubleArray SmoothRangeOf(const TVector* v, int FirstElem, int LastElem) {
  TDoubleArray x(static_cast<size_t>(LastElem - FirstElem + 1));
  v->CopyToArray(x, FirstElem, LastElem, 0);
  return x;
}

// Holds DestVec's OnChange aside while the result is stored piece by piece (a copy would fire
// it per element); the caller fires it once afterwards.
class TSmoothChangeHold {
 public:
  explicit TSmoothChangeHold(TVector* v) : FVec(v), FHeld(std::move(v->OnChange)) { v->OnChange = nullptr; }
  ~TSmoothChangeHold() { FVec->OnChange = std::move(FHeld); }
  TSmoothChangeHold(const TSmoothChangeHold&) = delete;
  TSmoothChangeHold& operator=(const TSmoothChangeHold&) = delete;

 private:
  TVector* FVec;
  decltype(TVector::OnChange) FHeld;
};

// DestVec[DestElem..] := Values (places beyond DestVec dropped).
void StoreSmoothRun(TVector* DestVec, const TDoubleArray& Values, int DestElem) {
  if (Values.empty() || DestElem > DestVec->NrOfElem()) return;
  DestVec->CopyFrom(Values, 0, static_cast<int>(Values.size()) - 1, DestElem);
}

// Writes Out to DestVec[1..] and fires its OnChange once.
void StoreSmoothed(TVector* DestVec, const TDoubleArray& Out) {
  {
    TSmoothChangeHold hold(DestVec);
    StoreSmoothRun(DestVec, Out, 1);
  }
  DestVec->Changed();
}

// Centres per block: the blocks stay in the cache and no large buffer is taken.
constexpr size_t kSmoothBlock = 4096;

// The outputs of one block; separate pointers let the compiler run several centres at once.
template <class F>
void SmoothBlock(const double* __restrict x, double* __restrict out, size_t n, size_t h, F& Formula) {
  for (size_t k = 0; k < n; ++k) out[k] = Formula(x + k, h);
}

// The common frame of the window routines; Formula(p, h) gives the value at the centre *p.
template <class F>
void SmoothWindowed(const TSmoothCheck& C, const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec,
                    int WinLen, F&& Formula) {
  if (SourceVec == nullptr || DestVec == nullptr)
    RaiseSmoothError(C.Routine, "either SourceVec or DestVec is undefined");
  ClampSmoothRange(SourceVec, FirstElem, LastElem);
  if (LastElem - FirstElem < WinLen) RaiseSmoothError(C.Routine, C.RangeReason);
  if (WinLen < C.MinLen || WinLen > C.MaxLen) RaiseSmoothError(C.Routine, C.LengthReason);
  if (WinLen % 2 == 0) RaiseSmoothError(C.Routine, C.OddReason);
  const size_t len = static_cast<size_t>(LastElem - FirstElem + 1);
  const size_t h = static_cast<size_t>(WinLen / 2);
  TDoubleArray x, out;
  double first = 0.0, last = 0.0;
  {
    TSmoothChangeHold hold(DestVec);
    for (size_t c0 = h; c0 + h < len; c0 += kSmoothBlock) {
      const size_t c1 = std::min(c0 + kSmoothBlock, len - h);
      SourceVec->CopyToArray(x, FirstElem + static_cast<int>(c0 - h), FirstElem + static_cast<int>(c1 - 1 + h), 0);
      out.resize(c1 - c0);
      SmoothBlock(x.data() + h, out.data(), c1 - c0, h, Formula);
      if (c0 == h) first = out.front();
      last = out.back();
      StoreSmoothRun(DestVec, out, static_cast<int>(c0 + 1));
    }
    out.assign(h, first);
    StoreSmoothRun(DestVec, out, 1);
    out.assign(h, last);
    StoreSmoothRun(DestVec, out, static_cast<int>(len - h + 1));
  }
  DestVec->Changed();
}

const TGolayRow& GolayRowOf(const TGolayTable& t, int WinLen) { return t[static_cast<size_t>((WinLen - 3) / 2 - 1)]; }

// (c_0 x + sum_k c_k (x[+k] + x[-k])) / N
double GolaySmoothAt(const double* p, size_t h, const TGolayRow& r) {
  double s = static_cast<double>(r[1]) * p[0];
  for (size_t k = 1; k <= h; ++k) s += static_cast<double>(r[k + 1]) * (p[k] + p[-static_cast<ptrdiff_t>(k)]);
  return s / static_cast<double>(r[0]);
}

}  // namespace

void MovingAverageSmooth(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec, int WinLen) {
  const TSmoothCheck c{"MovingAverageSmooth", 3, kSmoothNoMax, kSmoothRangeWin, kSmoothLenWin, kSmoothOddWin};
  const double w = WinLen;
  SmoothWindowed(c, SourceVec, FirstElem, LastElem, DestVec, WinLen, [w](const double* p, size_t h) {
    const ptrdiff_t sh = static_cast<ptrdiff_t>(h);
    double s = 0.0;
    for (ptrdiff_t k = -sh; k <= sh; ++k) s += p[k];
    return s / w;
  });
}

void MovingMedianSmooth(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec, int WinLen) {
  const TSmoothCheck c{"MovingMedianSmooth", 3, kSmoothNoMax, kSmoothRangeWin, kSmoothLenWin, kSmoothOddWin};
  TVector work;
  TDoubleArray fill;
  SmoothWindowed(c, SourceVec, FirstElem, LastElem, DestVec, WinLen, [&](const double* p, size_t h) {
    if (fill.empty()) {
      work.SetVecSize(static_cast<int>(2 * h + 1));
      fill.resize(2 * h + 1);
    }
    // x[i], x[i + 1], x[i - 1], x[i + 2], x[i - 2], ...
    fill[0] = p[0];
    for (size_t k = 1; k <= h; ++k) {
      fill[2 * k - 1] = p[k];
      fill[2 * k] = p[-static_cast<ptrdiff_t>(k)];
    }
    work.CopyFrom(fill, 0, static_cast<int>(fill.size()) - 1, 1);
    double q1 = 0, q2 = 0, q3 = 0;
    work.Quartiles(1, work.NrOfElem(), q1, q2, q3);
    return q2;
  });
}

void WeightedAverageSmooth(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec, int WinLen) {
  const TSmoothCheck c{"WeightedAverageSmooth", 3, kSmoothNoMax, kSmoothRangeWin, kSmoothLenWin, kSmoothOddWin};
  const double w1 = static_cast<double>(WinLen) + 1.0;
  const double norm = w1 * w1;
  SmoothWindowed(c, SourceVec, FirstElem, LastElem, DestVec, WinLen, [norm](const double* p, size_t h) {
    const double top = static_cast<double>(h + 1);
    double s = top * p[0];
    for (size_t k = 1; k <= h; ++k) s += (top - static_cast<double>(k)) * (p[k] + p[-static_cast<ptrdiff_t>(k)]);
    return s * 4.0 / norm;
  });
}

void PolynomialSmooth(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec, int WinLen) {
  const TSmoothCheck c{"PolynomialSmooth", 5, 25, kSmoothRangePoly, kSmoothLenPoly, kSmoothOddPoly};
  SmoothWindowed(c, SourceVec, FirstElem, LastElem, DestVec, WinLen,
                 [WinLen](const double* p, size_t h) { return GolaySmoothAt(p, h, GolayRowOf(GolayPoly, WinLen)); });
}

void SecondDeriv(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec, int WinLen) {
  const TSmoothCheck c{"SecondDeriv", 5, 25, kSmoothRangePoly, kSmoothLenPoly, kSmoothOddPoly};
  SmoothWindowed(c, SourceVec, FirstElem, LastElem, DestVec, WinLen, [WinLen](const double* p, size_t h) {
    return GolaySmoothAt(p, h, GolayRowOf(Golay2ndDeriv, WinLen));
  });
}

void FirstDeriv(const TVector* SourceVec, int FirstElem, int LastElem, TVector* DestVec, int WinLen) {
  const TSmoothCheck c{"FirstDeriv",
                       5,
                       25,
                       "specified range for calculation is smaller than the length of the polynomial",
                       kSmoothLenPoly,
                       kSmoothOddPoly};
  SmoothWindowed(c, SourceVec, FirstElem, LastElem, DestVec, WinLen, [](const double* p, size_t h) {
    const ptrdiff_t sh = static_cast<ptrdiff_t>(h);
    double s = 0.0;
    for (ptrdiff_t k = -sh; k <= sh; ++k) s += static_cast<double>(k) * p[k];
    return s / static_cast<double>(GolayFirstDerivDiv[h - 2]);
  });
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
  const TDoubleArray x = SmoothRangeOf(SourceVec, FirstElem, LastElem);
  TDoubleArray kernel(static_cast<size_t>(nk));
  FilterKernel->CopyToArray(kernel, 1, nk, 0);
  const ptrdiff_t len = static_cast<ptrdiff_t>(x.size());
  const ptrdiff_t h = nk / 2;
  TDoubleArray out(x.size());
  for (ptrdiff_t i = 0; i < len; ++i) {
    double s = 0.0;
    const ptrdiff_t lo = i - h;
    if (lo >= 0 && lo + nk <= len) {
      for (ptrdiff_t k = 0; k < nk; ++k) s += x[static_cast<size_t>(lo + k)] * kernel[static_cast<size_t>(k)];
    } else {
      for (ptrdiff_t k = 0; k < nk; ++k)
        s += x[static_cast<size_t>(std::clamp<ptrdiff_t>(lo + k, 0, len - 1))] * kernel[static_cast<size_t>(k)];
    }
    out[static_cast<size_t>(i)] = s;
  }
  StoreSmoothed(DestVec, out);
}

}  // namespace qel
