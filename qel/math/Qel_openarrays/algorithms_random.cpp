// Random fills and random resampling, all on the platform's process-wide generator.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "qel/math/Qel_openarrays/algorithms.h"
#include "qel/math/Qel_openarrays/internal/kernels.h"
#include "qel/platform/rtl/numconv.h"
#include "qel/platform/rtl/random.h"

namespace qel {

namespace {

using namespace openarrays_internal;

// Normal deviate by the polar method on the platform generator (one pair drawn per call, its
// second value dropped, so every call takes fresh uniform draws).
double RandG(double Mean, double StdDev) {
  double u, s;
  do {
    u = 2.0 * Random() - 1.0;
    const double v = 2.0 * Random() - 1.0;
    s = u * u + v * v;
  } while (s >= 1.0 || s == 0.0);
  return std::sqrt(-2.0 * std::log(s) / s) * u * StdDev + Mean;
}

// Draws every cell in index order (the last index fastest).
template <class A, class Draw>
int Fill(A& Arr, Draw Next) {
  const auto s = Dims(Arr);
  if (AnyZero(s)) return -1;
  using E = ElemOf<A>;
  auto op = [&Next](E* p, Idx n) {
    for (Idx i = 0; i < n; ++i) p[i] = Next();
  };
  const Shape<RankOf<A>> lo{};
  ForEachRun(Arr, lo.data(), s.data(), op);
  return 0;
}

template <class A>
int Normal(A& Arr, double Mean, double StdDev) {
  Randomize();
  if (AnyZero(Dims(Arr))) return -1;
  if (StdDev < 0) return -2;
  return Fill(Arr, [=] { return RandG(Mean, StdDev); });
}

template <class A>
int UniformReal(A& Arr, double Lo, double Hi) {
  Randomize();
  if (AnyZero(Dims(Arr))) return -1;
  if (Lo > Hi) return -2;
  return Fill(Arr, [=] { return Lo + Random() * (Hi - Lo); });
}

template <class A>
int UniformInt(A& Arr, int Lo, int Hi) {
  Randomize();
  if (AnyZero(Dims(Arr))) return -1;
  if (Lo > Hi) return -2;
  // The span in double: exact, and Lo + Random * span stays below Hi.
  const double lo = Lo, span = static_cast<double>(Hi) - lo;
  return Fill(Arr, [=] { return static_cast<int32_t>(std::floor(lo + Random() * span)); });
}

// Lo + Random(Range) for a range of any size up to 2^32: Random(k) is the high half of the
// 64-bit product of the state and k, which Random() * k gives exactly beyond 32-bit ranges.
int32_t DrawInRange(int32_t Lo, int64_t Range) {
  if (Range <= std::numeric_limits<int32_t>::max())
    return static_cast<int32_t>(Lo + Random(static_cast<int32_t>(Range)));
  return static_cast<int32_t>(Lo + static_cast<int64_t>(std::floor(Random() * static_cast<double>(Range))));
}

// A gets Lo + Random(range) per element, or the first values of the shuffled list Lo .. Hi.
// Reseeds first. The caller has checked the sizes.
void DrawInts(TIntArray& A, int32_t Lo, int32_t Hi, bool AllowRepeat) {
  Randomize();
  const int64_t range = int64_t{Hi} - Lo + 1;
  if (AllowRepeat) {
    for (int32_t& x : A) x = DrawInRange(Lo, range);
    return;
  }
  TIntArray list(static_cast<size_t>(range));
  for (size_t i = 0; i < list.size(); ++i) list[i] = static_cast<int32_t>(Lo + static_cast<int64_t>(i));
  // A uniform shuffle, not ShuffleArray's cyclic one: that never leaves a value in its place,
  // so a draw of one value from 1..2 would always give 2.
  for (size_t i = list.size() - 1; i >= 1; --i)
    std::swap(list[i], list[static_cast<size_t>(Random(static_cast<int32_t>(i + 1)))]);
  std::copy_n(list.begin(), A.size(), A.begin());
}

}  // namespace

int FillRandomNormal(TDoubleArray& A, double Mean, double StdDev) { return Normal(A, Mean, StdDev); }
int FillRandomNormal(TDouble2DArray& A, double Mean, double StdDev) { return Normal(A, Mean, StdDev); }
int FillRandomNormal(TDouble3DArray& A, double Mean, double StdDev) { return Normal(A, Mean, StdDev); }
int FillRandomNormal(TDouble4DArray& A, double Mean, double StdDev) { return Normal(A, Mean, StdDev); }

int FillRandomUniform(TDoubleArray& A, double Lo, double Hi) { return UniformReal(A, Lo, Hi); }
int FillRandomUniform(TDouble2DArray& A, double Lo, double Hi) { return UniformReal(A, Lo, Hi); }
int FillRandomUniform(TDouble3DArray& A, double Lo, double Hi) { return UniformReal(A, Lo, Hi); }
int FillRandomUniform(TDouble4DArray& A, double Lo, double Hi) { return UniformReal(A, Lo, Hi); }

int FillRandomUniform(TIntArray& A, int Lo, int Hi) { return UniformInt(A, Lo, Hi); }
int FillRandomUniform(TInt2DArray& A, int Lo, int Hi) { return UniformInt(A, Lo, Hi); }
int FillRandomUniform(TInt3DArray& A, int Lo, int Hi) { return UniformInt(A, Lo, Hi); }
int FillRandomUniform(TInt4DArray& A, int Lo, int Hi) { return UniformInt(A, Lo, Hi); }

int FillRandomUniform(TIntArray& A, int Lo, int Hi, bool AllowRepeat) {
  if (A.empty()) return -1;
  if (Lo > Hi) return -2;
  const int64_t range = int64_t{Hi} - Lo + 1;
  if (!AllowRepeat) {
    if (range > 1000000) return -4;
    if (range < static_cast<int64_t>(A.size())) return -3;
  }
  DrawInts(A, Lo, Hi, AllowRepeat);
  return 0;
}

int Resample2DArray(const TDouble2DArray& Source, TDouble2DArray& Dest, double PercentCols, double PercentRows,
                    bool AllowRepeat, TIntArray& ColIx, TIntArray& RowIx) {
  const auto s = Dims(Source);
  if (AnyZero(s)) return -3;
  if (Dest.empty()) return -4;
  if (ColIx.empty() || RowIx.empty()) return -5;
  const int64_t nc = s[0], nr = s[1];
  int result = 0;
  const int64_t nCols = Round(static_cast<double>(nc) * PercentCols / 100);
  if (nCols <= 0 || PercentCols > 100) result = -1;
  const int64_t nRows = Round(static_cast<double>(nr) * PercentRows / 100);
  if (nRows <= 0 || PercentRows > 100) result = -2;
  if (result != 0) return result;

  ColIx.resize(static_cast<size_t>(nCols));
  if (nCols == nc) {
    for (size_t i = 0; i < ColIx.size(); ++i) ColIx[i] = static_cast<int32_t>(i + 1);
  } else {
    // Distinct columns as the integer fill draws them; the list is no larger than the array.
    DrawInts(ColIx, 1, static_cast<int32_t>(nc), false);
  }
  RowIx.resize(static_cast<size_t>(nRows));
  DrawInts(RowIx, 1, static_cast<int32_t>(nr), AllowRepeat);

  Dest.resize(static_cast<size_t>(nCols));
  for (size_t i = 0; i < Dest.size(); ++i) {
    const TDoubleArray& src = Source[static_cast<size_t>(ColIx[i] - 1)];
    TDoubleArray& dst = Dest[i];
    dst.resize(static_cast<size_t>(nRows));
    for (size_t j = 0; j < dst.size(); ++j) {
      const size_t r = static_cast<size_t>(RowIx[j] - 1);
      dst[j] = r < src.size() ? src[r] : 0.0;  // a short (ragged) column reads as zeros
    }
  }
  return 0;
}

}  // namespace qel
