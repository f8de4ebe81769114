// Element-wise sum, difference and product of two dynamic arrays of the same shape.
//
// Shapes follow copy.h. Results: 0 done; -1 an empty input (decided for both inputs before
// their shapes are compared); -2 inputs of different shapes (every size compared). On -1 and
// -2 Dest keeps its size and contents. Dest may be Data1 or Data2: each result comes from the
// input elements at its own indices as they stood on entry. Integers wrap around.
#pragma once

#include "qel/math/Qel_openarrays/unit.h"
#include "qel/math/qelnumorix_export.h"

namespace qel {

// Dest := Data1 + Data2.
QELNUMORIX_EXPORT int AddArrays(const TDoubleArray& Data1, const TDoubleArray& Data2, TDoubleArray& Dest);
QELNUMORIX_EXPORT int AddArrays(const TDouble2DArray& Data1, const TDouble2DArray& Data2, TDouble2DArray& Dest);
QELNUMORIX_EXPORT int AddArrays(const TDouble3DArray& Data1, const TDouble3DArray& Data2, TDouble3DArray& Dest);
QELNUMORIX_EXPORT int AddArrays(const TDouble4DArray& Data1, const TDouble4DArray& Data2, TDouble4DArray& Dest);
QELNUMORIX_EXPORT int AddArrays(const TIntArray& Data1, const TIntArray& Data2, TIntArray& Dest);
QELNUMORIX_EXPORT int AddArrays(const TInt2DArray& Data1, const TInt2DArray& Data2, TInt2DArray& Dest);
QELNUMORIX_EXPORT int AddArrays(const TInt3DArray& Data1, const TInt3DArray& Data2, TInt3DArray& Dest);
QELNUMORIX_EXPORT int AddArrays(const TInt4DArray& Data1, const TInt4DArray& Data2, TInt4DArray& Dest);

// Dest := Data1 - Data2.
QELNUMORIX_EXPORT int SubtractArrays(const TDoubleArray& Data1, const TDoubleArray& Data2, TDoubleArray& Dest);
QELNUMORIX_EXPORT int SubtractArrays(const TDouble2DArray& Data1, const TDouble2DArray& Data2, TDouble2DArray& Dest);
QELNUMORIX_EXPORT int SubtractArrays(const TDouble3DArray& Data1, const TDouble3DArray& Data2, TDouble3DArray& Dest);
QELNUMORIX_EXPORT int SubtractArrays(const TDouble4DArray& Data1, const TDouble4DArray& Data2, TDouble4DArray& Dest);
QELNUMORIX_EXPORT int SubtractArrays(const TIntArray& Data1, const TIntArray& Data2, TIntArray& Dest);
QELNUMORIX_EXPORT int SubtractArrays(const TInt2DArray& Data1, const TInt2DArray& Data2, TInt2DArray& Dest);
QELNUMORIX_EXPORT int SubtractArrays(const TInt3DArray& Data1, const TInt3DArray& Data2, TInt3DArray& Dest);
QELNUMORIX_EXPORT int SubtractArrays(const TInt4DArray& Data1, const TInt4DArray& Data2, TInt4DArray& Dest);

// Dest := Data1 * Data2, element by element (not the matrix product).
QELNUMORIX_EXPORT int MultiplyArraysElemw(const TDoubleArray& Data1, const TDoubleArray& Data2, TDoubleArray& Dest);
QELNUMORIX_EXPORT int MultiplyArraysElemw(const TDouble2DArray& Data1, const TDouble2DArray& Data2,
                                          TDouble2DArray& Dest);
QELNUMORIX_EXPORT int MultiplyArraysElemw(const TIntArray& Data1, const TIntArray& Data2, TIntArray& Dest);
QELNUMORIX_EXPORT int MultiplyArraysElemw(const TInt2DArray& Data1, const TInt2DArray& Data2, TInt2DArray& Dest);

}  // namespace qel
