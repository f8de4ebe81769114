/*
 * Computes logarithms, hyperbolic functions, tangent and cotangent from the standard library's
 * log, exp, sin and cos. A logarithm argument of 0 or less, or a divisor of exactly 0, raises
 * EMathError before it is used.
 */
#include "qel/math/Qel_math1/elementary.h"

#include <cmath>

#include "qel/base/Qel_univconst.h"
#include "qel/platform/rtl/exceptions.h"

namespace qel {

double lg(double x) {
  if (x <= 0) throw EMathError("logarithm: invalid argument");
  return std::log(x) / uc_ln10;
}

double ld(double x) {
  if (x <= 0) throw EMathError("logarithm: invalid argument");
  return std::log(x) / uc_ln2;
}

double sinh(double x) {
  const double ex = std::exp(x);
  return (ex - 1.0 / ex) * 0.5;
}

double cosh(double x) {
  const double ex = std::exp(x);
  return (ex + 1.0 / ex) * 0.5;
}

// When the exponential overflows to infinity the quotient is 0 and the result 1.
double tgh(double x) { return 1.0 - 2.0 / (std::exp(2.0 * x) + 1.0); }

double tg(double x) {
  const double c = std::cos(x);
  if (c == 0) throw EMathError("tangens overflow");
  return std::sin(x) / c;
}

double cot(double x) {
  const double s = std::sin(x);
  if (s == 0) throw EMathError("cotangens overflow");
  return std::cos(x) / s;
}

}  // namespace qel
