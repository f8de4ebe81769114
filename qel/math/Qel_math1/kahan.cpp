/*
 * Accumulates doubles, holding each addition's rounding error in cps and taking it off the next
 * number.
 */
#include "qel/math/Qel_math1/kahan.h"

namespace qel {

TKahanSum::TKahanSum(TComponent* AOwner) : TComponent(AOwner) { Reset(); }

void TKahanSum::Reset() {
  cps = 0.0;
  Sum = 0.0;
}

void TKahanSum::Add(double ANumber) {
  const double y = ANumber - cps;
  const double t = Sum + y;
  cps = (t - Sum) - y;
  Sum = t;
}

}  // namespace qel
