/*
 * Evaluates polynomials in one loop that carries the current power along; the centred form merely
 * shifts x first.
 */
#include "qel/math/Qel_math1/polynomials.h"

#include "qel/math/Qel_math1/unit.h"

namespace qel {

namespace {

double RunningPowers(std::span<const double> Coeffs, int32_t Order, double x) {
  // An empty span rejects every order.
  if (Order < 0 || static_cast<size_t>(Order) >= Coeffs.size())
    throw EQELMath1Error("Polynomial: invalid order of polynomial");
  double sum = 0;
  double p = 1;
  // Coefficients {1, 2, 3} at x = 2 add 1, 4 and 12, giving 17.
  for (int32_t i = 0; i <= Order; ++i) {
    sum += Coeffs[static_cast<size_t>(i)] * p;
    p *= x;
  }
  return sum;
}

}  // namespace

double Polynomial(std::span<const double> Coeffs, int32_t Order, double x) { return RunningPowers(Coeffs, Order, x); }

double CenteredPolynomial(std::span<const double> Coeffs, int32_t Order, double Centre, double x) {
  return RunningPowers(Coeffs, Order, x - Centre);
}

}  // namespace qel
