// Decimal and binary logarithms, hyperbolic functions, tangent and cotangent.
//
// sinh and cosh hide the functions of <cmath> inside namespace qel; they are computed by the
// exponential formulas below, not by the library functions.
#pragma once

namespace qel {

// ln x / ln 10 and ln x / ln 2; EMathError "logarithm: invalid argument" for x <= 0.
double lg(double x);
double ld(double x);
// (e^x - 1 / e^x) * 0.5, (e^x + 1 / e^x) * 0.5 and 1 - 2 / (e^2x + 1).
double sinh(double x);
double cosh(double x);
double tgh(double x);
// sin x / cos x; EMathError "tangens overflow" when cos x is exactly 0.
double tg(double x);
// cos x / sin x; EMathError "cotangens overflow" when sin x is exactly 0.
double cot(double x);

}  // namespace qel
