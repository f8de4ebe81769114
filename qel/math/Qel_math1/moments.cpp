/*
 * Builds the shifted sums of two parallel arrays, two pairs a round in vector lanes. The first
 * pair supplies the shifts, and the lanes are folded into scalars before any leftover pair is
 * added.
 */
#include "qel/math/Qel_math1/moments.h"

#include <cstring>

namespace qel {

namespace {

// Two doubles in one register: the even and the odd pairs' sums.
using PairLanes = double __attribute__((vector_size(16)));

PairLanes LoadPair(const double* p) {
  PairLanes v;
  // Copying the bytes needs no 16-byte alignment, which a double array need not have.
  std::memcpy(&v, p, sizeof v);
  return v;
}

PairLanes LoadPair(const int32_t* p) { return PairLanes{static_cast<double>(p[0]), static_cast<double>(p[1])}; }

template <class T>
TShiftedPairSums PairSums(const T* x, const T* y, size_t n) {
  const double kx = static_cast<double>(x[0]), ky = static_cast<double>(y[0]);
  const PairLanes shiftX = {kx, kx}, shiftY = {ky, ky};
  PairLanes sx = {}, sxx = {}, sy = {}, syy = {}, sxy = {};
  size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    const PairLanes dx = LoadPair(x + i) - shiftX, dy = LoadPair(y + i) - shiftY;
    sx += dx;
    sxx += dx * dx;
    sy += dy;
    syy += dy * dy;
    sxy += dx * dy;
  }
  TShiftedPairSums t(kx, ky);
  t.X = TShiftedSums(kx, sx[0] + sx[1], sxx[0] + sxx[1]);
  t.Y = TShiftedSums(ky, sy[0] + sy[1], syy[0] + syy[1]);
  t.SumXY = sxy[0] + sxy[1];
  // An odd n leaves one pair: for n = 5 the loop takes 0 to 3 and pair 4 enters here.
  if (i < n) t.Add(static_cast<double>(x[i]), static_cast<double>(y[i]));
  return t;
}

}  // namespace

TShiftedPairSums ShiftedPairSumsOf(const double* x, const double* y, size_t n) { return PairSums(x, y, n); }
TShiftedPairSums ShiftedPairSumsOf(const int32_t* x, const int32_t* y, size_t n) { return PairSums(x, y, n); }

}  // namespace qel
