/*
 * Computes the mean or median of the values around one position of an array, for double and
 * integer data alike. The exported overloads pass straight to two templates, which return 0 for
 * empty data and otherwise reduce the window gathered by a shared helper, already converted to
 * double.
 */
#include "qel/math/Qel_openarrays/localstats.h"

#include <algorithm>

#include "qel/math/Qel_math1/sort.h"
#include "qel/math/Qel_openarrays/internal/kernels.h"

namespace qel {

namespace {

using namespace openarrays_internal;

// The values of the window, the centre first.
template <class T>
TDoubleArray Window(const std::vector<T>& Data, int CenterIx, int Radius, int LowElem, int HighElem) {
  const Idx n = static_cast<Idx>(Data.size());
  auto clamp = [n](Idx i) { return std::clamp<Idx>(i, 0, n - 1); };
  // A negative radius becomes 0, leaving the centre alone; the upper bound n - 1 still spans the
  // array from any valid centre.
  const Idx r = clamp(Radius), lo = clamp(LowElem), hi = clamp(HighElem);
  TDoubleArray w;
  w.reserve(static_cast<size_t>(2 * r + 1));
  // Added without the lo..hi test, so the window is never empty and the callers can divide by its
  // size.
  w.push_back(static_cast<double>(Data[static_cast<size_t>(clamp(CenterIx))]));
  for (Idx i = 1; i <= r; ++i) {
    // The centre as passed, not clamped; 64-bit so CenterIx + i cannot wrap.
    for (const Idx j : {Idx{CenterIx} - i, Idx{CenterIx} + i})
      if (j >= lo && j <= hi) w.push_back(static_cast<double>(Data[static_cast<size_t>(j)]));
  }
  return w;
}

template <class T>
double Mean(const std::vector<T>& Data, int CenterIx, int Radius, int LowElem, int HighElem) {
  // Must precede Window, whose clamp to 0..n - 1 needs at least one element.
  if (Data.empty()) return 0.0;
  const TDoubleArray w = Window(Data, CenterIx, Radius, LowElem, HighElem);
  double sum = 0;
  for (const double v : w) sum += v;
  return sum / static_cast<double>(w.size());
}

template <class T>
double Median(const std::vector<T>& Data, int CenterIx, int Radius, int LowElem, int HighElem) {
  if (Data.empty()) return 0.0;
  TDoubleArray w = Window(Data, CenterIx, Radius, LowElem, HighElem);
  SortArray(std::span<double>(w), true);
  const size_t m = w.size() / 2;
  // Neighbours cut off at a bound can leave an even count: with 4 values m is 2, and w[1] and w[2]
  // are averaged.
  return w.size() % 2 == 1 ? w[m] : (w[m - 1] + w[m]) / 2;
}

}  // namespace

double LocalMean(const TDoubleArray& Data, int CenterIx, int Radius, int LowElem, int HighElem) {
  return Mean(Data, CenterIx, Radius, LowElem, HighElem);
}
double LocalMean(const TIntArray& Data, int CenterIx, int Radius, int LowElem, int HighElem) {
  return Mean(Data, CenterIx, Radius, LowElem, HighElem);
}
double LocalMedian(const TDoubleArray& Data, int CenterIx, int Radius, int LowElem, int HighElem) {
  return Median(Data, CenterIx, Radius, LowElem, HighElem);
}
double LocalMedian(const TIntArray& Data, int CenterIx, int Radius, int LowElem, int HighElem) {
  return Median(Data, CenterIx, Radius, LowElem, HighElem);
}

}  // namespace qel
