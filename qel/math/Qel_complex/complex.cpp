/*
 * Does complex arithmetic part by part and converts between Cartesian and polar form. The
 * functions share only the tolerance CpxNearZero, which the two near comparisons read. Division
 * alone checks its result and raises; elsewhere an overflow passes on as infinity or NaN.
 */
#include "qel/math/Qel_complex/complex.h"

#include <cmath>

#include "qel/math/Qel_complex/unit.h"

namespace qel {

constinit double CpxNearZero = 1e-15;

TComplex Cpx(Extended re, Extended im) { return {re, im}; }

double CpxAbs(const TComplex& a) { return std::sqrt(a.re * a.re + a.im * a.im); }

double CpxAbsSqr(const TComplex& a) { return a.re * a.re + a.im * a.im; }

TComplex CpxAdd(const TComplex& a, const TComplex& b) { return {a.re + b.re, a.im + b.im}; }

TComplex CpxSub(const TComplex& a, const TComplex& b) { return {a.re - b.re, a.im - b.im}; }

TComplex CpxNeg(const TComplex& a) { return {0 - a.re, 0 - a.im}; }

TComplex CpxConj(const TComplex& a) { return {a.re, 0 - a.im}; }

TComplex CpxMult(const TComplex& a, const TComplex& b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// Multiplies by the conjugate of b: (1, 2) / (3, 4) has d = 25 and gives (0.44, 0.08).
TComplex CpxDiv(const TComplex& a, const TComplex& b) {
  // Floating traps are off, so a failed division would pass on inf or NaN: test explicitly.
  const double d = b.re * b.re + b.im * b.im;
  if (d == 0 || !std::isfinite(d)) throw EQELComplexError("CpxDiv: division by zero");
  const TComplex q{(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
  // An infinite or NaN dividend is let through without raising.
  if (std::isfinite(a.re) && std::isfinite(a.im) && !(std::isfinite(q.re) && std::isfinite(q.im)))
    throw EQELComplexError("CpxDiv: division by zero");
  return q;
}

bool CpxIsEqual(const TComplex& a, const TComplex& b) { return a.re == b.re && a.im == b.im; }

// The test is strict, so a tolerance of 0 makes even equal values differ.
bool CpxIsNearEqual(const TComplex& a, const TComplex& b) {
  const double tol = CpxNearZero;
  return std::fabs(a.re - b.re) < tol && std::fabs(a.im - b.im) < tol;
}

bool CpxIsZero(const TComplex& a) {
  const double tol = CpxNearZero;
  // The separate test for 0 keeps an exact zero accepted when the tolerance is 0.
  auto zero = [tol](double v) { return v == 0 || std::fabs(v) < tol; };
  return zero(a.re) && zero(a.im);
}

TComplexPolar ConvertRectToPolar(const TComplex& a) {
  // + 0.0 turns an imaginary part of -0 into +0: (-1, -0) lies at pi, not at -pi.
  return {CpxAbs(a), std::atan2(a.im + 0.0, a.re)};
}

TComplex ConvertPolarToRect(const TComplexPolar& p) { return {p.r * std::cos(p.phi), p.r * std::sin(p.phi)}; }

}  // namespace qel
