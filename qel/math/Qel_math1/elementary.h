// Decimal and binary logarithms, hyperbolic functions, tangent and cotangent.
//
// sinh and cosh hide the functions of <cmath> inside namespace qel; they are computed by the
// exponential formulas below, not by the library functions.
#pragma once

#include "qel/math/qelnumorix_export.h"

namespace qel {

// ln x / ln 10 and ln x / ln 2; EMathError "logarithm: invalid argument" for x <= 0.
QELNUMORIX_EXPORT double lg(double x);
QELNUMORIX_EXPORT double ld(double x);
// (e^x - 1 / e^x) * 0.5, (e^x + 1 / e^x) * 0.5 and 1 - 2 / (e^2x + 1).
QELNUMORIX_EXPORT double sinh(double x);
QELNUMORIX_EXPORT double cosh(double x);
QELNUMORIX_EXPORT double tgh(double x);
// sin x / cos x; EMathError "tangens overflow" when cos x is exactly 0.
QELNUMORIX_EXPORT double tg(double x);
// cos x / sin x; EMathError "cotangens overflow" when sin x is exactly 0.
QELNUMORIX_EXPORT double cot(double x);

}  // namespace qel
