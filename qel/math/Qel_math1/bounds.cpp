/*
 * Tests values and points against intervals and rectangles and clamps them into these. The bounds
 * arrive by value, so Order can exchange reversed ones without touching the caller's variables.
 */
#include "qel/math/Qel_math1/bounds.h"

#include <utility>

namespace qel {

namespace {

template <class T>
void Order(T& lo, T& hi) {
  if (lo > hi) std::swap(lo, hi);
}

template <class T>
T Confine(T x, T lo, T hi) {
  // Has to come first: with lo = 5 and hi = 1, an x of 3 would otherwise be moved to 5. A NaN x
  // fails both comparisons below and is returned as it is.
  Order(lo, hi);
  if (x < lo) return lo;
  if (x > hi) return hi;
  return x;
}

}  // namespace

bool WithinBounds(double x, double lo, double hi) {
  Order(lo, hi);
  return lo <= x && x <= hi;
}

bool WithinBounds(double x, double lo, double hi, double Tolerance) {
  Order(lo, hi);
  return lo - Tolerance <= x && x <= hi + Tolerance;
}

double ConfineValue(double x, double lo, double hi) { return Confine(x, lo, hi); }
float ConfineValue(float x, float lo, float hi) { return Confine(x, lo, hi); }
int32_t ConfineValue(int32_t x, int32_t lo, int32_t hi) { return Confine(x, lo, hi); }

bool WithinRect(const TPointDouble& P, const TRectDouble& R) {
  return WithinBounds(P.X, R.Left, R.Right) && WithinBounds(P.Y, R.Top, R.Bottom);
}

bool ConfinePointToRect(TPointDouble& P, const TRectDouble& R) {
  const double x = P.X;
  const double y = P.Y;
  P.X = Confine(x, R.Left, R.Right);
  P.Y = Confine(y, R.Top, R.Bottom);
  // Compared as values moved, not as doubles: a NaN coordinate stays and is not "changed".
  return (P.X != x && x == x) || (P.Y != y && y == y);
}

}  // namespace qel
