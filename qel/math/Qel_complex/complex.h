// Complex arithmetic, comparisons with and without a tolerance, and the conversions between
// Cartesian and polar form. Operands are never changed; every routine returns a new record.
#pragma once

#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/types.h"

namespace qel {

struct QELNUMORIX_EXPORT TComplex {
  Extended re = 0;
  Extended im = 0;
};

struct QELNUMORIX_EXPORT TComplexPolar {
  Extended r = 0;    // magnitude
  Extended phi = 0;  // angle in radians
};

inline constexpr TComplex COMPLEX_0{0, 0};
inline constexpr TComplex COMPLEX_1{1, 0};

// Tolerance of the near comparisons, read at every call; the unit's start-up sets it to 1e-15.
// Plain data: a host that changes it must not do so while other threads compare.
extern QELNUMORIX_EXPORT double CpxNearZero;

QELNUMORIX_EXPORT TComplex Cpx(Extended re, Extended im);
// Unscaled: parts beyond about 1e154 overflow.
QELNUMORIX_EXPORT double CpxAbs(const TComplex& a);
QELNUMORIX_EXPORT double CpxAbsSqr(const TComplex& a);
QELNUMORIX_EXPORT TComplex CpxAdd(const TComplex& a, const TComplex& b);
QELNUMORIX_EXPORT TComplex CpxSub(const TComplex& a, const TComplex& b);
// Negation and conjugation subtract from 0, so a part 0 becomes +0, never -0.
QELNUMORIX_EXPORT TComplex CpxNeg(const TComplex& a);
QELNUMORIX_EXPORT TComplex CpxConj(const TComplex& a);
QELNUMORIX_EXPORT TComplex CpxMult(const TComplex& a, const TComplex& b);
// a / b. A divisor whose squared magnitude is 0 (also by underflow) or not finite, or a
// quotient of finite parts that overflows, raises EQELComplexError "CpxDiv: division by zero".
QELNUMORIX_EXPORT TComplex CpxDiv(const TComplex& a, const TComplex& b);

// Exact equality of both parts.
QELNUMORIX_EXPORT bool CpxIsEqual(const TComplex& a, const TComplex& b);
// Both parts differ by less than CpxNearZero.
QELNUMORIX_EXPORT bool CpxIsNearEqual(const TComplex& a, const TComplex& b);
// Both parts are 0 or of magnitude below CpxNearZero.
QELNUMORIX_EXPORT bool CpxIsZero(const TComplex& a);

// r = CpxAbs(a), phi = arctan2(im, re) in (-pi, pi].
QELNUMORIX_EXPORT TComplexPolar ConvertRectToPolar(const TComplex& a);
QELNUMORIX_EXPORT TComplex ConvertPolarToRect(const TComplexPolar& p);

}  // namespace qel
