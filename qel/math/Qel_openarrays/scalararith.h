// One scalar operation on every element of a dynamic array of one to four dimensions: scaling,
// adding a constant, absolute values, reciprocals, and negation of boolean arrays.
//
// Shapes follow copy.h. Results: 0 done, -1 the array (for the forms with a destination: the
// source) is empty; an empty source leaves Dest unchanged. Dest gets the sizes of Src and may
// be Src itself (each element is read before its own result is stored). Integers wrap around
// (32-bit two's complement); doubles are not guarded (an overflow gives an infinity).
#pragma once

#include <cstdint>

#include "qel/math/Qel_openarrays/unit.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// Dest element := x * Factor.
QELNUMORIX_EXPORT int MultiplyArrayByScalar(const TDoubleArray& Src, double Factor, TDoubleArray& Dest);
QELNUMORIX_EXPORT int MultiplyArrayByScalar(const TDouble2DArray& Src, double Factor, TDouble2DArray& Dest);
QELNUMORIX_EXPORT int MultiplyArrayByScalar(const TDouble3DArray& Src, double Factor, TDouble3DArray& Dest);
QELNUMORIX_EXPORT int MultiplyArrayByScalar(const TDouble4DArray& Src, double Factor, TDouble4DArray& Dest);
QELNUMORIX_EXPORT int MultiplyArrayByScalar(const TIntArray& Src, int32_t Factor, TIntArray& Dest);
QELNUMORIX_EXPORT int MultiplyArrayByScalar(const TInt2DArray& Src, int32_t Factor, TInt2DArray& Dest);
QELNUMORIX_EXPORT int MultiplyArrayByScalar(const TInt3DArray& Src, int32_t Factor, TInt3DArray& Dest);
QELNUMORIX_EXPORT int MultiplyArrayByScalar(const TInt4DArray& Src, int32_t Factor, TInt4DArray& Dest);

// x := x * Factor.
QELNUMORIX_EXPORT int MultiplyArrayByScalar(TDoubleArray& Data, double Factor);
QELNUMORIX_EXPORT int MultiplyArrayByScalar(TDouble2DArray& Data, double Factor);
QELNUMORIX_EXPORT int MultiplyArrayByScalar(TDouble3DArray& Data, double Factor);
QELNUMORIX_EXPORT int MultiplyArrayByScalar(TDouble4DArray& Data, double Factor);
QELNUMORIX_EXPORT int MultiplyArrayByScalar(TIntArray& Data, int32_t Factor);
QELNUMORIX_EXPORT int MultiplyArrayByScalar(TInt2DArray& Data, int32_t Factor);
QELNUMORIX_EXPORT int MultiplyArrayByScalar(TInt3DArray& Data, int32_t Factor);
QELNUMORIX_EXPORT int MultiplyArrayByScalar(TInt4DArray& Data, int32_t Factor);

// Dest element := x + Scalar.
QELNUMORIX_EXPORT int AddScalarToArray(const TDoubleArray& Src, double Scalar, TDoubleArray& Dest);
QELNUMORIX_EXPORT int AddScalarToArray(const TDouble2DArray& Src, double Scalar, TDouble2DArray& Dest);
QELNUMORIX_EXPORT int AddScalarToArray(const TDouble3DArray& Src, double Scalar, TDouble3DArray& Dest);
QELNUMORIX_EXPORT int AddScalarToArray(const TDouble4DArray& Src, double Scalar, TDouble4DArray& Dest);
QELNUMORIX_EXPORT int AddScalarToArray(const TIntArray& Src, int32_t Scalar, TIntArray& Dest);
QELNUMORIX_EXPORT int AddScalarToArray(const TInt2DArray& Src, int32_t Scalar, TInt2DArray& Dest);
QELNUMORIX_EXPORT int AddScalarToArray(const TInt3DArray& Src, int32_t Scalar, TInt3DArray& Dest);
QELNUMORIX_EXPORT int AddScalarToArray(const TInt4DArray& Src, int32_t Scalar, TInt4DArray& Dest);

// x := x + Increment.
QELNUMORIX_EXPORT int IncArray(TDoubleArray& Data, double Increment);
QELNUMORIX_EXPORT int IncArray(TDouble2DArray& Data, double Increment);
QELNUMORIX_EXPORT int IncArray(TDouble3DArray& Data, double Increment);
QELNUMORIX_EXPORT int IncArray(TDouble4DArray& Data, double Increment);
QELNUMORIX_EXPORT int IncArray(TIntArray& Data, int32_t Increment);
QELNUMORIX_EXPORT int IncArray(TInt2DArray& Data, int32_t Increment);
QELNUMORIX_EXPORT int IncArray(TInt3DArray& Data, int32_t Increment);
QELNUMORIX_EXPORT int IncArray(TInt4DArray& Data, int32_t Increment);

// x := |x|; the integer -2147483648 stays as it is (its negation wraps around).
QELNUMORIX_EXPORT int AbsValArray(TDoubleArray& Data);
QELNUMORIX_EXPORT int AbsValArray(TDouble2DArray& Data);
QELNUMORIX_EXPORT int AbsValArray(TDouble3DArray& Data);
QELNUMORIX_EXPORT int AbsValArray(TDouble4DArray& Data);
QELNUMORIX_EXPORT int AbsValArray(TIntArray& Data);
QELNUMORIX_EXPORT int AbsValArray(TInt2DArray& Data);
QELNUMORIX_EXPORT int AbsValArray(TInt3DArray& Data);
QELNUMORIX_EXPORT int AbsValArray(TInt4DArray& Data);

// x := 1 / x, or ValueForZero where x is 0 or -0 (NaN stays NaN, infinities become zeros of
// their sign). The four-dimensional member tests only columns, rows and layers for emptiness:
// without time slots it returns 0 and changes nothing.
QELNUMORIX_EXPORT int ReciprocalArray(TDoubleArray& Data, double ValueForZero);
QELNUMORIX_EXPORT int ReciprocalArray(TDouble2DArray& Data, double ValueForZero);
QELNUMORIX_EXPORT int ReciprocalArray(TDouble3DArray& Data, double ValueForZero);
QELNUMORIX_EXPORT int ReciprocalArray(TDouble4DArray& Data, double ValueForZero);

// x := not x: true for an element that is false, false for any other.
QELNUMORIX_EXPORT int InvertArray(TBoolArray& Data);
QELNUMORIX_EXPORT int InvertArray(TBool2DArray& Data);

}  // namespace qel
