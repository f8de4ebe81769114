// Polynomials given by their coefficients, coefficient i belonging to the power i.
#pragma once

#include <cstdint>
#include <span>

#include "qel/math/qelnumorix_export.h"

namespace qel {

// Sum of Coeffs[i] * x^i for i = 0 .. Order, by running powers. Order outside
// 0 .. Coeffs.size() - 1 raises EQELMath1Error "Polynomial: invalid order of polynomial".
QELNUMORIX_EXPORT double Polynomial(std::span<const double> Coeffs, int32_t Order, double x);
// The same in powers of (x - Centre); invalid orders raise the same message.
QELNUMORIX_EXPORT double CenteredPolynomial(std::span<const double> Coeffs, int32_t Order, double Centre, double x);

}  // namespace qel
